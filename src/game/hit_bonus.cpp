// A ball on the enemy: the hit's flashes, its 10 points and the new speed, and at every
// thousand points the bonus, after which every lane has its fish back.
#include "game/handheld.h"

namespace bw {

void Handheld::TimerHitTimer() {
    switch (st.FaseHit) {
        case 1:
            MostraTuttoNemico(false);
            Suona(st.SampleEnemy);
            TimerHit.SetInterval(175);
            break;
        case 2:
            MostraNemico(1);
            Suona(st.SampleShoot);
            TimerHit.SetInterval(250);
            break;
        case 3:
            MostraTuttoNemico(false);
            Suona(st.SampleEnemy);
            break;
        case 4:
            MostraNemico(1);
            Suona(st.SampleShoot);
            break;
        case 5:  // the last wait: twice the enemy interval before this hit's points
            MostraTuttoNemico(false);
            Suona(st.SampleEnemy);
            TimerHit.SetInterval(2 * TimerNemicoAttacca.Interval());
            break;
        case 6:  // play resumes with the points
            GeneraNemico();
            RestartBlockerTimer();
            TimerHit.SetEnabled(false);
            st.ComandiAttivi = true;
            st.SparoPronto = true;
            st.Punteggio += 10;
            // Past 9990 the score wraps and the variant's record becomes 9990 in memory;
            // game over stores it.
            if (st.Punteggio > 9990) highScoreUnsaved_ = true;
            TrasformaScore(st.Punteggio);
            CalcolaVelocitaNemico();
            break;
        default: break;
    }
    ++st.FaseHit;
}

void Handheld::CalcolaVelocitaNemico() {
    TimerNemicoAttacca.SetInterval(st.Velocita[st.TipoGioco][EnemySpeedEntry(st.Punteggio)]);
    TimerNemicoFinge.SetInterval(TimerNemicoAttacca.Interval());
    if (st.Punteggio % 1000 == 0) {  // every thousand, 0 after the wrap included
        BloccaTimers();
        MostraTuttoNemico(false);
        st.ComandiAttivi = false;
        st.SparoPronto = false;
        st.FaseBonus = 1;
        TimerBonus.SetInterval(750);
        TimerBonus.SetEnabled(true);
    }
}

void Handheld::bonusFrame(Sample sample, int blockerLane, bool occhio2Lit) {
    Suona(sample);
    st.PosLingua = blockerLane;
    MostraLingua();
    setLit(Seg::Im_Occhio2, occhio2Lit);
    setLit(Seg::Im_Occhio3, !occhio2Lit);
}

void Handheld::TimerBonusTimer() {
    switch (st.FaseBonus) {
        case 1:
            bonusFrame(st.SampleShoot, 1, false);
            TimerBonus.SetInterval(500);
            break;
        case 2: bonusFrame(st.SampleEnemy, 2, true); break;
        case 3: bonusFrame(st.SampleShoot, 3, false); break;
        case 4: bonusFrame(st.SampleEnemy, 1, true); break;
        case 5: bonusFrame(st.SampleShoot, 2, false); break;
        case 6: bonusFrame(st.SampleEnemy, 3, true); break;
        case 7: bonusFrame(st.SampleShoot, 1, false); break;
        case 8: bonusFrame(st.SampleEnemy, 2, true); break;
        case 9: bonusFrame(st.SampleShoot, 3, false); break;
        case 10:  // the fish come back and play resumes
            setLit(Seg::Im_Occhio2, true);
            setLit(Seg::Im_Occhio3, false);
            refillFish();
            RestartBlockerTimer();
            GeneraNemico();
            st.ComandiAttivi = true;
            st.SparoPronto = true;
            TimerBonus.SetEnabled(false);
            break;
        default: break;
    }
    ++st.FaseBonus;
}

}  // namespace bw
