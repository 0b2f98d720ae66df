/*
 * Ties each timer to its handler on one scheduler and seeds random draws from the time of day.
 */
#include "game/handheld.h"

namespace bw {

// The scheduler must outlive this object, because every timer's destructor removes itself from it.
Handheld::Handheld(const Platform& p)
    : TimerStartUp(p.scheduler, 30000, [this] { TimerStartUpTimer(); }),
      TimerOrologio(p.scheduler, 1, [this] { TimerOrologioTimer(); }),
      TimerAvvioGioco(p.scheduler, 1, [this] { TimerAvvioGiocoTimer(); }),
      TimerLingua(p.scheduler, 1, [this] { TimerLinguaTimer(); }),
      TimerSparo(p.scheduler, 1, [this] { TimerSparoTimer(); }),
      TimerNemicoAttacca(p.scheduler, 1, [this] { TimerNemicoAttaccaTimer(); }),
      TimerNemicoFinge(p.scheduler, 1, [this] { TimerNemicoFingeTimer(); }),
      TimerMiss(p.scheduler, 1, [this] { TimerMissTimer(); }),
      TimerHit(p.scheduler, 1, [this] { TimerHitTimer(); }),
      TimerOver(p.scheduler, 1, [this] { TimerOverTimer(); }),
      TimerBonus(p.scheduler, 1, [this] { TimerBonusTimer(); }),
      random_(p.random),
      clock_(p.clock),
      sound_(p.sound),
      store_(p.store) {}

// 00:01:00.500 gives seed 60500; calls within the same millisecond get the same seed.
void Handheld::reseed() { random_.Reseed(clock_.Now().MillisOfDay()); }

}  // namespace bw
