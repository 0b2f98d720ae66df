/*
 * Turns controller inputs into the handheld's key and mouse handlers, run through the dispatcher.
 * Each pad's held inputs are kept as bits in held_, while holds_ counts, over all pads, the held
 * inputs behind each action. Only a count leaving or reaching zero calls act, so the bits and the
 * counts must change together.
 */
#include "launcher/pad_actions.h"

#include <algorithm>

namespace bw {

namespace {

std::size_t slot(PadInput input) {
    return static_cast<std::size_t>(input);
}

}  // namespace

PadActions::PadActions(Handheld& handheld, Dispatcher& dispatcher)
    : handheld_(handheld), dispatcher_(dispatcher) {}

PadActions::Action PadActions::actionOf(PadInput input) {
    switch (input) {
        case PadInput::DpadLeft:
        case PadInput::StickLeft: return Action::Left;
        case PadInput::DpadRight:
        case PadInput::StickRight: return Action::Right;
        case PadInput::South: return Action::Ctrl;
        case PadInput::East: return Action::Alt;
        case PadInput::Start: return Action::GameA;
        case PadInput::Back: return Action::GameB;
        case PadInput::North: return Action::Time;
    }
    // Reached only by a value outside the enumerators; all nine have a case above.
    return Action::Time;
}

// Adds an empty record for a pad not seen before. That may move the vector's storage, so the
// returned reference holds only until another pad is added or one is removed.
std::bitset<kPadInputCount>& PadActions::heldBy(int pad) {
    const auto it =
        std::find_if(held_.begin(), held_.end(), [pad](const Held& h) { return h.pad == pad; });
    if (it != held_.end()) return it->inputs;
    return held_.emplace_back(Held{pad, {}}).inputs;
}

void PadActions::Press(int pad, PadInput input, bool windowActive) {
    auto& held = heldBy(pad);
    // A press refused while the window is inactive leaves no bit, so its later release is ignored
    // as well.
    if (held[slot(input)] || !windowActive) return;
    held[slot(input)] = true;
    const auto a = static_cast<std::size_t>(actionOf(input));
    // With the d-pad and then the stick held left, the count goes 0, 1, 2 and only the first press
    // acts; letting go goes 2, 1, 0 and only the last release acts.
    if (holds_[a]++ == 0) act(actionOf(input), true);
}

void PadActions::Release(int pad, PadInput input) {
    auto& held = heldBy(pad);
    if (!held[slot(input)]) return;
    held[slot(input)] = false;
    const auto a = static_cast<std::size_t>(actionOf(input));
    if (--holds_[a] == 0) act(actionOf(input), false);
}

// Releases come before presses so that a swing from -20000 to 20000 lets go of left first;
// otherwise the key latch in FormKeyDown would swallow the move right. At -13000 neither left test
// holds, so left stays as it was.
void PadActions::Stick(int pad, int value, bool windowActive) {
    if (value > -kStickRelease) Release(pad, PadInput::StickLeft);
    if (value < kStickRelease) Release(pad, PadInput::StickRight);
    if (value < -kStickPress) Press(pad, PadInput::StickLeft, windowActive);
    if (value > kStickPress) Press(pad, PadInput::StickRight, windowActive);
}

void PadActions::Remove(int pad) {
    // Must run before the erase: Release needs the pad's bits to lower the shared counts, and
    // would add the record again afterwards.
    for (std::size_t i = 0; i < kPadInputCount; ++i) Release(pad, PadInput(i));
    std::erase_if(held_, [pad](const Held& h) { return h.pad == pad; });
}

void PadActions::act(Action action, bool down) {
    Handheld& h = handheld_;
    const auto key = [&h, down](std::uint16_t code) {
        down ? h.FormKeyDown(code) : h.FormKeyUp(code);
    };
    dispatcher_.Dispatch([&] {
        switch (action) {
            case Action::Left: key(kKeyLeft); break;
            case Action::Right: key(kKeyRight); break;
            case Action::Ctrl: key(kKeyCtrl); break;
            case Action::Alt: key(kKeyAlt); break;
            case Action::GameA:
                down ? h.Puls_GameAMouseDown(MouseButton::Left)
                     : h.Puls_GameAMouseUp(MouseButton::Left);
                break;
            case Action::GameB:
                down ? h.Puls_GameBMouseDown(MouseButton::Left)
                     : h.Puls_GameBMouseUp(MouseButton::Left);
                break;
            case Action::Time:
                down ? h.Puls_TimeMouseDown(MouseButton::Left)
                     : h.Puls_TimeMouseUp(MouseButton::Left);
                break;
        }
    });
}

}  // namespace bw
