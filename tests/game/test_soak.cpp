// Twelve hours of play with random inputs at random moments, the machine's invariants checked
// after every tick and every input. Seeded, so a failure replays exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "game/play_rig.h"

namespace bw {
namespace {

using test::PlayRig;

constexpr Millis kHour = 3600 * 1000;

// The invariants; returns what is broken, or "" when all hold.
std::string broken(const Handheld& h) {
    const StatoMacchina& st = h.st;
    const auto on = [](const Timer& t) { return t.Enabled() ? 1 : 0; };
    const int enemy = on(h.TimerNemicoAttacca) + on(h.TimerNemicoFinge);
    const int play = on(h.TimerAvvioGioco) + on(h.TimerLingua) + on(h.TimerSparo) + enemy;
    const int sequences = on(h.TimerHit) + on(h.TimerBonus) + on(h.TimerMiss) + on(h.TimerOver);
    if (enemy > 1) return "both enemy timers on";
    if (sequences > 1) return "two of hit, bonus, miss and game over at once";
    if (sequences > 0 && play > 0) return "a play timer on during hit, bonus, miss or game over";
    // The game-over timer is taken out of the sum because it may run on after the game has ended,
    // in the closing pause. The other play and sequence timers need an active game.
    if (!st.GiocoAttivo && play + sequences - on(h.TimerOver) > 0)
        return "a game timer on outside a game";
    if ((st.ComandiAttivi || st.SparoPronto) && (!st.GiocoAttivo || sequences > 0))
        return "controls on outside play";
    if (st.GiocoAttivo && st.Modo == 0) return "a game with the clock off";
    if (st.Modo < 0 || st.Modo > 5) return "Modo out of range";
    if (st.NumMiss < 0 || st.NumMiss > 3) return "NumMiss out of range";
    for (int lane = 1; lane <= 3; ++lane)
        if (st.Denti[lane] < 0 || st.Denti[lane] > 3) return "Denti out of range";

    if (st.Modo == 0) return "";  // the start-up display lights every segment
    const auto litIn = [&](std::initializer_list<Seg> segs) {
        int n = 0;
        for (Seg s : segs) n += h.panel.Lit(s) ? 1 : 0;
        return n;
    };
    // Counts lit balls over all twelve pictures, three lanes by four stages; each Lit result adds
    // 0 or 1.
    int balls = 0;
    for (int lane = 1; lane <= 3; ++lane)
        for (int stage = 1; stage <= 4; ++stage) balls += h.panel.Lit(st.Sparo[lane][stage]);
    if (balls > 1) return "two balls lit";
    if (st.SparoPronto && balls > 0) return "a ball lit while a new one may be thrown";
    // Tested only while an enemy timer runs. No enemy lit is then as wrong as two, unlike the
    // player and the blocker below, who may be dark.
    if (enemy == 1 && litIn({st.Nemico[1][1], st.Nemico[2][1], st.Nemico[3][1]}) != 1)
        return "not exactly one enemy lit while it acts";
    if (litIn({st.Omino[1], st.Omino[2], st.Omino[3]}) > 1) return "two players";
    if (litIn({st.Lingua[1], st.Lingua[2], st.Lingua[3]}) > 1) return "two blockers";
    return "";
}

TEST(Soak, TwelveHoursOfRandomPlayKeepTheInvariants) {
    SplitMixRandom core;  // reseeded by the game from the virtual time of day
    PlayRig rig(&core);
    rig.Begin();
    // In the program the launcher turns this timer on after PLAY. There is no launcher here, so
    // the test does it.
    rig.h.TimerStartUp.SetEnabled(true);
    std::mt19937 inputs(20261222);
    // A number from 0 to n - 1; both bounds of the distribution are inclusive.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(inputs); };

    const std::uint16_t keys[] = {kKeyCtrl, kKeyAlt, kKeyLeft, kKeyRight, 65};
    const Button buttons[] = {Button::Puls_GameA, Button::Puls_GameB, Button::Puls_Time};
    // Left stands three times in five, so most mouse events use the button that works the panel,
    // with the others mixed in.
    const MouseButton mice[] = {MouseButton::Left, MouseButton::Left, MouseButton::Left,
                                MouseButton::Right, MouseButton::Middle};
    int games = 0, hits = 0, misses = 0, gameOvers = 0, bonuses = 0;
    // A copy, not a reference: count() finds events by comparing the state now with the state
    // after the previous event.
    StatoMacchina last = rig.h.st;
    const auto count = [&] {
        const StatoMacchina& st = rig.h.st;
        games += st.GiocoAttivo && !last.GiocoAttivo;
        gameOvers += !st.GiocoAttivo && last.GiocoAttivo;
        // A rise of exactly 10 is a hit. It is seen because count() runs after every tick and
        // input, before further points can add up.
        hits += st.Punteggio == last.Punteggio + 10;
        misses += st.NumMiss == last.NumMiss + 1;
        bonuses += st.FaseBonus == 1 && last.FaseBonus != 1;
        last = st;
        // Emptied after each event, or the log would grow through all twelve hours.
        rig.log.clear();
    };

    std::uint16_t held = 0;  // the aiming player's key
    Millis nextInput = 0;
    while (rig.sched.Now() < 12 * kHour) {
        const auto due = rig.sched.NextDue();
        std::string what;
        // The earlier of the next timer and the next input goes first, a tie going to the timer.
        // With both at 100 ms, this pass runs the tick and a later one the input, so the
        // invariants are checked between them.
        if (due && *due <= nextInput) {
            rig.sched.AdvanceTo(*due);
            what = "tick";
        } else {
            rig.sched.AdvanceTo(nextInput);
            const int choice = pick(100);
            // Out of 100 draws about 70 go to the aiming player, 20 to random keys and 10 to the
            // panel's buttons.
            if (choice < 70) {
                // A player who aims: towards the enemy's lane, then a throw, one key
                // held at a time.
                const StatoMacchina& st = rig.h.st;
                // Presses and releases alternate, because a press without a release in between
                // would meet the latch. Zero means no key is held.
                if (held) {
                    rig.KeyUp(held);
                    what = "key up " + std::to_string(held);
                    held = 0;
                } else {
                    // One lane per press: from lane 1 to an enemy in lane 3 it takes two right
                    // presses, then the third press throws.
                    held = st.PosOmino < st.PosNemico   ? kKeyRight
                           : st.PosOmino > st.PosNemico ? kKeyLeft
                                                        : kKeyCtrl;
                    rig.KeyDown(held);
                    what = "key down " + std::to_string(held);
                }
            } else if (choice < 90) {
                // These events leave held alone, so a random key-up can free the latch under the
                // aiming player, and a key may go up twice.
                const std::uint16_t key = keys[pick(5)];
                const bool down = pick(2);
                down ? rig.KeyDown(key) : rig.KeyUp(key);
                what = (down ? "key down " : "key up ") + std::to_string(key);
            } else {
                const Button b = buttons[pick(3)];
                const MouseButton m = mice[pick(5)];
                const bool down = pick(2);
                down ? rig.Down(b, m) : rig.Up(b, m);
                what = std::string(down ? "press " : "release ") + std::string(Info(b).name);
            }
            // From 1 to 400 ms. The 1 keeps two inputs from falling on the same moment and makes
            // the time move on.
            nextInput += 1 + pick(400);
        }
        // Checked before count(), and the assertion ends the test at the first fault, so the
        // message names the very event that caused it.
        const std::string fault = broken(rig.h);
        ASSERT_EQ(fault, "") << "after " << what << " at " << rig.sched.Now() << " ms\n"
                             << rig.Describe();
        count();
    }
    // The run played real games, not the clock alone.
    EXPECT_GT(games, 20);
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 30);
    EXPECT_GT(gameOvers, 10);
    EXPECT_GT(bonuses, 5);
    EXPECT_GT(rig.sound.reached, 0);  // sound on: effects went to the library's mix
    std::printf("games %d, hits %d, misses %d, game overs %d, bonuses %d\n", games, hits, misses,
                gameOvers, bonuses);
}

}  // namespace
}  // namespace bw
