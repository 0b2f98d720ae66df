#include "shell/game_controllers.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/sdl_library.h"

namespace bw {

using sdl::Sdl;

namespace {

// A device names itself: keep its name from writing control sequences to a terminal. Every
// control character, C0, DEL and C1 (U+0080 to U+009F), and every byte that is not part of
// a well-formed UTF-8 character (a lone 0x9B is a terminal's CSI) becomes '?'.
std::string printable(const char* name) {
    const std::string_view in = name ? name : "";
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
        const unsigned char lead = byte(i);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xc2 && lead < 0xe0 ? 2
                                   : lead >= 0xe0 && lead < 0xf0 ? 3
                                   : lead >= 0xf0 && lead < 0xf5 ? 4
                                                                 : 0;
        std::uint32_t code = length == 1 ? lead : lead & (0x7fu >> length);
        bool wellFormed = length != 0 && i + length <= in.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            wellFormed = (byte(i + k) & 0xc0) == 0x80;
            code = code << 6 | (byte(i + k) & 0x3fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either.
        wellFormed = wellFormed && !(length == 3 && code < 0x800) &&
                     !(length == 4 && (code < 0x10000 || code > 0x10ffff)) &&
                     !(code >= 0xd800 && code < 0xe000);
        if (!wellFormed) {
            out += '?';
            ++i;
            continue;
        }
        const bool control = code < 0x20 || (code >= 0x7f && code < 0xa0);
        out += control ? std::string_view("?") : in.substr(i, length);
        i += length;
    }
    return out;
}

}  // namespace

struct GameControllers::Pad {
    SDL_GameController* handle = nullptr;
    SDL_JoystickID id = -1;
};

GameControllers::GameControllers(Handheld& handheld, Dispatcher& dispatcher, const QWidget& window)
    : actions_(handheld, dispatcher), window_(window) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &GameControllers::Poll);
}

GameControllers::~GameControllers() {
    for (Pad& pad : pads_) Sdl()->SDL_GameControllerClose(pad.handle);
    if (sdlStarted_) Sdl()->SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int GameControllers::OpenCount() const {
    return static_cast<int>(pads_.size());
}

void GameControllers::Start() {
    Start(std::make_unique<JoystickWatch>(JoystickWatch::SourceHere()));
}

void GameControllers::Start(std::unique_ptr<JoystickWatch> watch) {
    if (watch_) return;
    watch_ = std::move(watch);
    if (!watch_->Watching()) {
        tellUnavailable(watch_->source() == JoystickWatch::Source::Udev
                            ? "udev's device monitor cannot be opened"
                            : "no udev daemon runs and /dev/input cannot be watched");
        return;
    }
    connect(watch_.get(), &JoystickWatch::Changed, this, &GameControllers::Rescan);
    if (watch_->AnyPresent()) Rescan();
}

// Once for the program's run, whatever the cause.
void GameControllers::tellUnavailable(const char* why) {
    static bool told = false;
    if (!std::exchange(told, true))
        std::fprintf(stderr, "Game controllers cannot be used: %s\n", why);
}

void GameControllers::Rescan() {
    if (!startSdl()) return;
    settle_.setRemainingTime(kSettleMs);
    openAll();
    Poll();
}

bool GameControllers::startSdl() {
    if (sdlStarted_) return true;
    // Without udev's daemon SDL's own use of udev finds nothing: it reads the input
    // folder's devices itself instead.
    if (watch_ && watch_->source() == JoystickWatch::Source::Folder)
        qputenv("SDL_JOYSTICK_DISABLE_UDEV", "1");
    const sdl::Api* api = Sdl();
    if (api && api->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        sdlStarted_ = true;
    else
        tellUnavailable(api ? api->SDL_GetError() : "libSDL2-2.0.so.0 cannot be opened");
    return sdlStarted_;
}

// SDL announces the controllers present when its subsystem starts, but not to a second
// user of a subsystem already running: look at every device each time.
void GameControllers::openAll() {
    for (int i = 0, n = Sdl()->SDL_NumJoysticks(); i < n; ++i) open(i);
}

void GameControllers::open(int deviceIndex) {
    const sdl::Api& api = *Sdl();
    const SDL_JoystickID id = api.SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || find(id) || ignored_.count(id)) return;
    if (!api.SDL_IsGameController(deviceIndex)) {
        ignored_.insert(id);
        char guid[33];
        api.SDL_JoystickGetGUIDString(api.SDL_JoystickGetDeviceGUID(deviceIndex), guid,
                                      sizeof guid);
        std::fprintf(stderr,
                     "Game controller \"%s\" ignored: no known button mapping for it (GUID %s; "
                     "SDL_GAMECONTROLLERCONFIG can give one)\n",
                     printable(api.SDL_JoystickNameForIndex(deviceIndex)).c_str(), guid);
        return;
    }
    if (SDL_GameController* handle = api.SDL_GameControllerOpen(deviceIndex))
        pads_.push_back({handle, id});
}

void GameControllers::close(int instanceId) {
    ignored_.erase(instanceId);
    // A controller pulled out mid-press leaves nothing held down. SDL lets go of its
    // buttons and stick first; this keeps the count of holds right whatever it sends.
    if (find(instanceId)) actions_.Remove(instanceId);
    // The releases' handlers may have run the event loop, which may have closed it already.
    const auto it = std::find_if(pads_.begin(), pads_.end(),
                                 [instanceId](const Pad& p) { return p.id == instanceId; });
    if (it == pads_.end()) return;
    Sdl()->SDL_GameControllerClose(it->handle);
    pads_.erase(it);
}

GameControllers::Pad* GameControllers::find(int instanceId) {
    for (Pad& pad : pads_)
        if (pad.id == instanceId) return &pad;
    return nullptr;
}

void GameControllers::Poll() {
    if (!sdlStarted_) return;
    SDL_Event e;
    while (Sdl()->SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_JOYDEVICEADDED: open(e.jdevice.which); break;
            case SDL_JOYDEVICEREMOVED: close(e.jdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN: button(e.cbutton.which, e.cbutton.button, true); break;
            case SDL_CONTROLLERBUTTONUP: button(e.cbutton.which, e.cbutton.button, false); break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick(e.caxis.which, e.caxis.value);
                break;
            default: break;
        }
    }
    updatePolling();
}

void GameControllers::updatePolling() {
    if (pads_.empty() && settle_.hasExpired())
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

void GameControllers::button(int instanceId, int sdlButton, bool down) {
    if (!find(instanceId)) return;
    std::optional<PadInput> input;
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: input = PadInput::DpadLeft; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: input = PadInput::DpadRight; break;
        case SDL_CONTROLLER_BUTTON_A: input = PadInput::South; break;
        case SDL_CONTROLLER_BUTTON_B: input = PadInput::East; break;
        case SDL_CONTROLLER_BUTTON_START: input = PadInput::Start; break;
        case SDL_CONTROLLER_BUTTON_BACK: input = PadInput::Back; break;
        case SDL_CONTROLLER_BUTTON_Y: input = PadInput::North; break;
        default: return;
    }
    // The pad is looked up afresh for each input and not touched after the handler: a
    // handler that shows a message box runs the event loop, whose poll may open or close
    // controllers meanwhile.
    down ? actions_.Press(instanceId, *input, window_.isActiveWindow())
         : actions_.Release(instanceId, *input);
}

void GameControllers::stick(int instanceId, int value) {
    if (find(instanceId)) actions_.Stick(instanceId, value, window_.isActiveWindow());
}

}  // namespace bw
