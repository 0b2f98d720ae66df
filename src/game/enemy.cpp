// The enemy: a new appearance, then an attack (ten ticks, a fish taken at the ninth) or a
// feint (six ticks). The two share FaseNemico, advanced before each tick acts.
#include "game/handheld.h"

namespace bw {

namespace {
// Random(5): 0 or 1 attacks, 2, 3 or 4 feints.
constexpr int kAttackDraws = 2;
}  // namespace

void Handheld::enemyPose(int pose) {
    MostraNemico(pose);
    Suona(st.SampleEnemy);
}

void Handheld::GeneraNemico() {
    reseed();
    st.PosNemico = random_.Random(3) + 1;
    enemyInGame_ = true;
    MostraNemico(1);
    Suona(st.SampleEnemy);
    const bool attack = random_.Random(5) < kAttackDraws;
    st.FaseNemico = 1;
    if (attack)
        TimerNemicoAttacca.SetEnabled(true);
    else
        TimerNemicoFinge.SetEnabled(true);
}

void Handheld::TimerNemicoAttaccaTimer() {
    ++st.FaseNemico;
    switch (st.FaseNemico) {
        case 2: enemyPose(2); break;
        case 3: enemyPose(1); break;
        case 4: enemyPose(2); break;
        case 5: enemyPose(1); break;
        case 6: enemyPose(2); break;
        case 7: enemyPose(1); break;
        case 8: enemyPose(2); break;
        case 9: enemyPose(1); break;
        case 10:  // the fish is taken; a lane a hit left empty stays at 0
            MostraNemico(2);
            if (st.Denti[st.PosNemico] > 0) --st.Denti[st.PosNemico];
            MostraDente(st.PosNemico);
            Suona(st.SampleEnemy);
            break;
        case 11:  // an empty lane is a miss; otherwise a feint, in a lane drawn anew
            if (st.Denti[st.PosNemico] == 0) {
                ProcErrore();
            } else {
                reseed();
                st.PosNemico = random_.Random(3) + 1;
                MostraNemico(1);
                Suona(st.SampleEnemy);
                st.FaseNemico = 1;
                TimerNemicoFinge.SetEnabled(true);
                TimerNemicoAttacca.SetEnabled(false);
            }
            break;
        default: break;
    }
}

void Handheld::TimerNemicoFingeTimer() {
    ++st.FaseNemico;
    switch (st.FaseNemico) {
        case 2: enemyPose(2); break;
        case 3: enemyPose(1); break;
        case 4: enemyPose(2); break;
        case 5: enemyPose(1); break;
        case 6: enemyPose(2); break;
        case 7:
            TimerNemicoFinge.SetEnabled(false);
            GeneraNemico();
            break;
        default: break;
    }
}

}  // namespace bw
