/*
 * Tests the machine state against a fixed list of rules and stops the program at the first one
 * broken. BrokenInvariant only reads the handheld and returns the first failure as text;
 * CheckInvariants turns that text into a state dump and an abort. Call it between handlers, since
 * one that is halfway through may break a rule for a moment.
 */
#include "game/self_check.h"

#include <cstdio>
#include <cstdlib>

namespace bw {

namespace {

int enabledCount(std::initializer_list<const Timer*> timers) {
    int n = 0;
    for (const Timer* t : timers) n += t->Enabled() ? 1 : 0;
    return n;
}

bool inRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

}  // namespace

std::string BrokenInvariant(const Handheld& h) {
    const StatoMacchina& st = h.st;
    if (enabledCount({&h.TimerNemicoAttacca, &h.TimerNemicoFinge}) > 1)
        return "both enemy timers run";
    const int sequences = enabledCount({&h.TimerHit, &h.TimerBonus, &h.TimerMiss, &h.TimerOver});
    if (sequences > 1) return "more than one of the hit, bonus, miss and game-over timers runs";
    const int play = enabledCount({&h.TimerAvvioGioco, &h.TimerLingua, &h.TimerSparo,
                                   &h.TimerNemicoAttacca, &h.TimerNemicoFinge});
    if (sequences > 0 && play > 0)
        return "a play timer runs beside a hit, bonus, miss or game over";
    // Outside a game TimerOver is the one counted timer that may run, so it is taken off again:
    // TimerOver alone gives 0 + 1 - 1 = 0 and passes, TimerHit alone gives 0 + 1 - 0 = 1 and
    // fails.
    if (!st.GiocoAttivo && play + sequences - enabledCount({&h.TimerOver}) > 0)
        return "a game timer runs outside a game";
    if (!inRange(st.Punteggio, 0, 9990) || st.Punteggio % 10 != 0)
        return "score " + std::to_string(st.Punteggio) + " is not 0..9990 in steps of 10";
    for (int lane = 1; lane <= 3; ++lane)
        if (!inRange(st.Denti[lane], 0, 3))
            return "lane " + std::to_string(lane) + " holds " + std::to_string(st.Denti[lane]) +
                   " fish";
    // TimerOver counts as a sequence too, so neither flag may stay on during game over, even while
    // GiocoAttivo is still set.
    if ((st.ComandiAttivi || st.SparoPronto) && (!st.GiocoAttivo || sequences > 0))
        return "controls are on outside play";
    if (!inRange(st.NumMiss, 0, 3)) return "miss count " + std::to_string(st.NumMiss);
    if (st.GiocoAttivo && st.Modo == 0) return "a game runs with the clock never turned on";
    return {};
}

void CheckInvariants(const Handheld& h) {
    const std::string broken = BrokenInvariant(h);
    if (broken.empty()) return;
    const StatoMacchina& st = h.st;
    std::fprintf(stderr,
                 "Brindlewick self-check: %s (Modo %d, GiocoAttivo %d, ComandiAttivi %d, "
                 "SparoPronto %d, Punteggio %d, NumMiss %d, FaseHit %d, FaseBonus %d, "
                 "FaseMiss %d, FaseOver %d)\n",
                 broken.c_str(), st.Modo, st.GiocoAttivo, st.ComandiAttivi, st.SparoPronto,
                 st.Punteggio, st.NumMiss, st.FaseHit, st.FaseBonus, st.FaseMiss, st.FaseOver);
    std::abort();
}

}  // namespace bw
