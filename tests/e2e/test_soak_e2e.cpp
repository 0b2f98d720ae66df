// The real program under random use for a while: keys, the handheld's buttons with every
// mouse button, drags, the right-click menu's About and Reset Hiscores, with sound on SDL's
// disk driver and the machine state's self-check on. It must stay up, show no message box,
// keep its memory flat and keep the settings file whole. BRINDLEWICK_SOAK_SECONDS sets the
// length (`make soak` runs ten minutes), BRINDLEWICK_SOAK_SEED replays a run's choices.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "e2e/close_box.h"
#include "e2e/x11_driver.h"

namespace bw::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr QSize kScreen{1024, 768};
constexpr QPoint kBody{30, 300};  // a spot of the body without a control
constexpr QPoint kGameA{417, 75}, kGameB{463, 75}, kTime{124, 77};
// The menu opens below and right of the click when it fits; its items from the click.
constexpr QPoint kMenuAbout{40, 10}, kMenuReset{40, 104};
constexpr QSize kMenuSize{260, 160};

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

long residentKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int visibleWindowsNamed(const std::string& title) {
    std::string pattern = "^";
    for (char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    const std::string out = Run({"xdotool", "search", "--onlyvisible", "--name", pattern + "$"});
    std::istringstream in(out);
    int n = 0;
    for (std::string id; in >> id;) ++n;
    return n;
}

class Soak {
  public:
    Soak(Window handheld, unsigned seed)
        : handheld_(std::move(handheld)), random_(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    void Act() {
        const int choice = Pick(100);
        if (choice < 45)
            key();
        else if (choice < 70)
            button();
        else if (choice < 80)
            drag();
        else if (choice < 95)
            menu();
        else
            Sleep(std::chrono::milliseconds(200 + Pick(1500)));  // let the sequences run
        Sleep(std::chrono::milliseconds(5 + Pick(100)));
    }

    // Lets go of held keys and buttons, closes what the last action left open.
    void Settle() {
        for (const std::string& k : held_) KeyUp(k);
        held_.clear();
        closeAbout();
        Focus(handheld_.id);
    }

    int actions[4] = {};  // keys, buttons, drags, menus

  private:
    QPoint at(QPoint local) const { return handheld_.geometry.topLeft() + local; }

    void key() {
        ++actions[0];
        // Keys that do nothing on the handheld, but none that acts in a menu left open by a
        // right click slow to show: Space and Return would trigger its chosen item, Exit too.
        static const char* const keys[] = {"Left", "Right", "Control_L", "Alt_L", "Control_R",
                                           "a",    "b",     "F12",       "Up",    "Down"};
        const std::string k = keys[Pick(10)];
        const int how = Pick(4);
        if (how < 2) {
            Key(k);
        } else if (how == 2 && held_.size() < 3) {
            KeyDown(k);
            held_.push_back(k);
        } else if (!held_.empty()) {
            const std::size_t i = static_cast<std::size_t>(Pick(static_cast<int>(held_.size())));
            KeyUp(held_[i]);
            held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    void button() {
        ++actions[1];
        const QPoint targets[] = {kGameA, kGameB, kTime};
        const QPoint p = at(targets[Pick(3)]);
        const int mouse = Pick(10) < 8 ? 1 : 2;  // the right button is the menu's
        MouseMove(p);
        MouseDown(mouse);
        if (Pick(3) == 0) Sleep(std::chrono::milliseconds(Pick(1500)));  // held a while
        MouseUp(mouse);
    }

    void drag() {
        ++actions[2];
        const QRect g = handheld_.geometry;
        const int maxX = kScreen.width() - g.width(), maxY = kScreen.height() - g.height();
        const QPoint to(Pick(maxX + 1), Pick(maxY + 1));
        const QPoint from = at(kBody);
        MouseMove(from);
        MouseDown(1);
        for (int step = 1; step <= 4; ++step) MouseMove(from + (to - g.topLeft()) * step / 4);
        MouseUp(1);
        handheld_.geometry = GeometryOf(handheld_.id);
        Focus(handheld_.id);
    }

    void menu() {
        const QPoint p = at(kBody);
        if (p.x() + kMenuSize.width() > kScreen.width() ||
            p.y() + kMenuSize.height() > kScreen.height())
            return;  // it would open elsewhere: no blind clicks into it
        ++actions[3];
        Click(p, 3);
        Sleep(300ms);
        switch (Pick(3)) {
            case 0:  // About, closed again
                Click(p + kMenuAbout);
                if (WaitForWindow("About the author...", 3s)) aboutOpen_ = true;
                Sleep(std::chrono::milliseconds(Pick(800)));
                closeAbout();
                break;
            case 1: Click(p + kMenuReset); break;
            default: Click(outside()); break;  // dismissed
        }
        Focus(handheld_.id);
    }

    void closeAbout() {
        if (!aboutOpen_) return;
        if (const auto about = FindWindow("About the author...")) PressCloseBox(about->id);
        aboutOpen_ = false;
    }

    // A point of the screen that the handheld does not cover.
    QPoint outside() const {
        const QPoint corner(kScreen.width() - 4, kScreen.height() - 4);
        return handheld_.geometry.contains(corner) ? QPoint(300, 3) : corner;
    }

    Window handheld_;
    std::mt19937 random_;
    std::vector<std::string> held_;
    bool aboutOpen_ = false;
};

TEST(Soak, RandomUseKeepsTheProgramUpItsMemoryFlatAndItsSettingsWhole) {
    const auto length = std::chrono::seconds(envNumber("BRINDLEWICK_SOAK_SECONDS", 30));
    const auto seed = static_cast<unsigned>(
        envNumber("BRINDLEWICK_SOAK_SEED", static_cast<long>(std::random_device{}() & 0x7fffffff)));
    std::printf("soak: %lld s, seed %u\n", static_cast<long long>(length.count()), seed);

    Options o;
    o.withSound = true;
    o.settings = SettingsWith({{"SoundMode", 0}, {"FirstRun", 1}, {"HiScoreA", 120}}) +
                 "\"Unrelated\"=\"kept\"\n";
    o.env = {{"SDL_AUDIODRIVER", "disk"},
             {"SDL_DISKAUDIOFILE", "mix.raw"},
             {"BRINDLEWICK_SELF_CHECK", "1"}};
    Program program(o);
    const Window handheld = program.PlayThroughLauncher();
    Focus(handheld.id);
    Soak soak(handheld, seed);

    const auto start = Clock::now();
    auto nextLook = start;
    std::vector<std::pair<long, long>> rss;  // seconds since the start, kB
    while (Clock::now() - start < length) {
        soak.Act();
        if (Clock::now() < nextLook) continue;
        nextLook += 10s;
        ASSERT_TRUE(program.Running()) << program.Stderr();
        const long s =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        rss.emplace_back(s, residentKb(program.Pid()));
        // Message boxes carry the handheld's title; store errors and the sound error too.
        ASSERT_EQ(visibleWindowsNamed(kMainTitle), 1) << "a message box at " << s << " s";
        ASSERT_FALSE(FindWindow("Error")) << "an error box at " << s << " s";
    }
    soak.Settle();
    ASSERT_TRUE(program.Running()) << program.Stderr();
    rss.emplace_back(length.count(), residentKb(program.Pid()));

    std::printf("soak: %d keys, %d button presses, %d drags, %d menus\nsoak: resident memory",
                soak.actions[0], soak.actions[1], soak.actions[2], soak.actions[3]);
    for (const auto& [s, kb] : rss) std::printf(" %lds=%ldkB", s, kb);
    std::printf("\n");
    EXPECT_EQ(program.Stderr().find("self-check"), std::string::npos) << program.Stderr();

    // Memory after the first minute: the last sample against the first one past 60 s.
    const auto minute = std::find_if(rss.begin(), rss.end(), [](auto& r) { return r.first >= 60; });
    if (minute != rss.end() && rss.back().first - minute->first >= 120) {
        const long growth = rss.back().second - minute->second;
        std::printf("soak: growth after the first minute %ld kB\n", growth);
        EXPECT_LT(growth, 1024);
    }

    const std::filesystem::path mix = program.WorkDir() / "mix.raw";
    EXPECT_TRUE(std::filesystem::exists(mix) && std::filesystem::file_size(mix) > 0)
        << "the sound did not reach SDL's disk driver";

    const std::string settings = program.SettingsText();
    EXPECT_NE(settings.find("\"Unrelated\"=\"kept\"\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"SoundMode\"=\"0\"\n"), std::string::npos) << settings;

    Focus(handheld.id);
    Key("Escape");  // the menu's Exit
    EXPECT_EQ(program.WaitForExit(10s), std::optional<int>(0)) << program.Stderr();
}

}  // namespace
}  // namespace bw::e2e
