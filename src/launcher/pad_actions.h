#pragma once
// What a game controller's inputs do, for every front end: the d-pad and the left stick as
// the arrow keys, the south and east face buttons as Ctrl and Alt, Start, Back and the north
// face button as left clicks on Game A, Game B and Time. The front end reads its controllers
// (SDL on the desktop, the Gamepad API in a page) and reports each input here.
#include <array>
#include <bitset>
#include <cstddef>
#include <vector>

#include "core/dispatcher.h"
#include "game/handheld.h"

namespace bw {

enum class PadInput { DpadLeft, DpadRight, South, East, Start, Back, North, StickLeft, StickRight };
inline constexpr std::size_t kPadInputCount = 9;

class PadActions {
  public:
    // The left stick acts past half-way and lets go once back inside three eighths, so that
    // a stick held near half-way does not chatter between press and release.
    static constexpr int kStickPress = 16384;
    static constexpr int kStickRelease = 12288;

    PadActions(Handheld& handheld, Dispatcher& dispatcher);

    // A press counts only while the handheld's window is active, as a key would reach it;
    // a release always passes, so that every press that acted is matched. Two inputs that
    // stand for one key (the d-pad and the stick) make one press and one release.
    void Press(int pad, PadInput input, bool windowActive);
    void Release(int pad, PadInput input);
    // The left stick's horizontal axis, -32768 (left) to 32767 (right).
    void Stick(int pad, int value, bool windowActive);
    // A controller gone: whatever it held is released.
    void Remove(int pad);

  private:
    enum class Action { Left, Right, Ctrl, Alt, GameA, GameB, Time };
    static constexpr std::size_t kActionCount = 7;
    struct Held {
        int pad;
        std::bitset<kPadInputCount> inputs;
    };

    static Action actionOf(PadInput input);
    std::bitset<kPadInputCount>& heldBy(int pad);
    void act(Action action, bool down);

    Handheld& handheld_;
    Dispatcher& dispatcher_;
    std::vector<Held> held_;
    std::array<int, kActionCount> holds_{};
};

}  // namespace bw
