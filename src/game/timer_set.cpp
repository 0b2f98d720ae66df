/*
 * Stops nine play and sequence timers together; a caller starts its next timer afterwards, as
 * TimerSparoTimer does with TimerHit.
 */
#include "game/handheld.h"

namespace bw {

void Handheld::BloccaTimers() {
    TimerAvvioGioco.SetEnabled(false);
    TimerLingua.SetEnabled(false);
    TimerSparo.SetEnabled(false);
    TimerNemicoAttacca.SetEnabled(false);
    TimerNemicoFinge.SetEnabled(false);
    TimerHit.SetEnabled(false);
    TimerMiss.SetEnabled(false);
    TimerOver.SetEnabled(false);
    TimerBonus.SetEnabled(false);
}

}  // namespace bw
