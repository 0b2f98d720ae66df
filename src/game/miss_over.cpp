// A lane without fish: the miss on the side scene, then more play or, at the third miss,
// game over with the record and, 30 s later, the clock.
#include "game/handheld.h"

namespace bw {

void Handheld::ProcErrore() {
    BloccaTimers();
    st.ComandiAttivi = false;
    st.SparoPronto = false;
    MostraTuttoSparo(false);  // a ball in flight vanishes
    st.FaseMiss = 1;
    TimerMiss.SetInterval(1);
    TimerMiss.SetEnabled(true);
}

void Handheld::TimerMissTimer() {
    switch (st.FaseMiss) {
        case 1:
            setLit(Seg::Im_Occhio2, false);
            setLit(Seg::Im_Occhio3, true);
            TimerMiss.SetInterval(480);
            break;
        case 2: setLit(Seg::Im_Lacrime1, true); break;
        case 3:
            setLit(Seg::Im_Lacrime1, false);
            setLit(Seg::Im_Lacrime2, true);
            break;
        case 4: setLit(Seg::Im_Lacrime2, false); break;
        case 5: setLit(Seg::Im_Lacrime1, true); break;
        case 6:
            setLit(Seg::Im_Lacrime1, false);
            setLit(Seg::Im_Lacrime2, true);
            break;
        case 7: setLit(Seg::Im_Lacrime2, false); break;
        case 8: setLit(Seg::Im_Lacrime1, true); break;
        case 9:
            setLit(Seg::Im_Lacrime1, false);
            setLit(Seg::Im_Lacrime2, true);
            TimerMiss.SetInterval(700);
            break;
        case 10:  // the end of a life
            ++st.NumMiss;
            MostraMiss();
            setLit(Seg::Im_Occhio3, false);
            setLit(Seg::Im_Lacrime2, false);
            setLit(Seg::Im_Occhio2, true);
            if (st.NumMiss >= 3) {
                Suona(st.SampleOver);
                st.FaseOver = 1;
                recordWriteTried_ = false;
                TimerOver.SetInterval(2500);
                TimerOver.SetEnabled(true);
            } else {
                GeneraNemico();
                refillFish();
                RestartBlockerTimer();
                st.ComandiAttivi = true;
                st.SparoPronto = true;
            }
            TimerMiss.SetEnabled(false);
            break;
        default: break;
    }
    if (st.FaseMiss < 10) Suona(st.SampleMiss);
    ++st.FaseMiss;
}

void Handheld::storeHighScore() {
    if (st.TipoGioco == 1)
        st.RegIni->WriteInteger("", "HiScoreA", st.HiScoreA);
    else
        st.RegIni->WriteInteger("", "HiScoreB", st.HiScoreB);
    highScoreUnsaved_ = false;
}

void Handheld::TimerOverTimer() {
    switch (st.FaseOver) {
        case 1:  // 2500 ms after the last miss: the record, then the closing pause
            if (st.TipoGioco == 1 && st.Punteggio > st.HiScoreA) {
                st.HiScoreA = st.Punteggio;
                highScoreUnsaved_ = true;
            }
            if (st.TipoGioco == 2 && st.Punteggio > st.HiScoreB) {
                st.HiScoreB = st.Punteggio;
                highScoreUnsaved_ = true;
            }
            // A failing write throws and abandons the step; the timer stays on, so the step
            // runs again 2.5 s later and writes once more. If that fails too, it runs a
            // third time 2.5 s after that, writes nothing and ends the game, the record
            // kept in memory.
            if (highScoreUnsaved_) {
                if (recordWriteTried_) highScoreUnsaved_ = false;
                recordWriteTried_ = true;
                storeHighScore();
            }
            st.GiocoAttivo = false;
            st.Modo = 5;  // so the next Time press shows Time1
            st.FaseOver = 2;
            TimerOver.SetInterval(30000);
            break;
        case 2:  // 30 s later: back to the clock
            st.Modo = 1;
            AttivaModo();
            TimerOver.SetEnabled(false);
            break;
        default: break;
    }
}

}  // namespace bw
