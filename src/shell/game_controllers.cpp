#include "shell/game_controllers.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "shell/sdl_library.h"

namespace bw {

using sdl::Sdl;

namespace {

// A device names itself: keep its name from writing control sequences to a terminal.
std::string printable(const char* name) {
    std::string out = name ? name : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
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
    if (watch_) return;
    watch_ = std::make_unique<JoystickWatch>();
    connect(watch_.get(), &JoystickWatch::Changed, this, &GameControllers::Rescan);
    if (watch_->AnyPresent()) Rescan();
}

void GameControllers::Rescan() {
    if (!startSdl()) return;
    settle_.setRemainingTime(kSettleMs);
    openAll();
    Poll();
}

bool GameControllers::startSdl() {
    if (sdlStarted_) return true;
    static bool reported = false;
    const sdl::Api* api = Sdl();
    if (api && api->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        sdlStarted_ = true;
    } else if (!std::exchange(reported, true)) {
        std::fprintf(stderr, "Game controllers cannot be used: %s\n",
                     api ? api->SDL_GetError() : "libSDL2-2.0.so.0 cannot be opened");
    }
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
    const auto it = std::find_if(pads_.begin(), pads_.end(),
                                 [instanceId](const Pad& p) { return p.id == instanceId; });
    if (it == pads_.end()) return;
    // A controller pulled out mid-press leaves nothing held down. SDL lets go of its
    // buttons and stick first; this keeps the count of holds right whatever it sends.
    actions_.Remove(it->id);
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
    Pad* pad = find(instanceId);
    if (!pad) return;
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
    down ? actions_.Press(pad->id, *input, window_.isActiveWindow()) : actions_.Release(pad->id, *input);
}

void GameControllers::stick(int instanceId, int value) {
    if (Pad* pad = find(instanceId)) actions_.Stick(pad->id, value, window_.isActiveWindow());
}

}  // namespace bw
