// Game A and Game B: the buttons, the set-up of a new game and its two-step start.
#include "game/handheld.h"

namespace bw {

void Handheld::pressGameButton(MouseButton button, Button picture, int gameType) {
    if (button != MouseButton::Left) return;
    panel.SetShown(picture, false);
    if (st.Modo == 0) {  // the first press only turns the clock on
        st.Modo = 1;
        AttivaModo();
        return;
    }
    if (st.GiocoAttivo) return;
    TimerOver.SetEnabled(false);  // a finished game's return to the clock is cancelled
    st.TipoGioco = gameType;
    AvviaGioco();
}

void Handheld::Puls_GameAMouseDown(MouseButton button) {
    pressGameButton(button, Button::Puls_GameA, 1);
}

void Handheld::Puls_GameBMouseDown(MouseButton button) {
    pressGameButton(button, Button::Puls_GameB, 2);
}

void Handheld::Puls_GameAMouseUp(MouseButton button) {
    if (button == MouseButton::Left) panel.SetShown(Button::Puls_GameA, true);
}

void Handheld::Puls_GameBMouseUp(MouseButton button) {
    if (button == MouseButton::Left) panel.SetShown(Button::Puls_GameB, true);
}

void Handheld::refillFish() {
    for (int lane = 1; lane <= 3; ++lane) {
        st.Denti[lane] = 3;
        MostraDente(lane);
    }
}

void Handheld::AvviaGioco() {
    // 1. The live time stops.
    TimerOrologio.SetEnabled(false);
    // 2. The variant's high score and label.
    if (st.TipoGioco == 1) {
        TrasformaScore(st.HiScoreA);
        setLit(Seg::Im_GameA, true);
        setLit(Seg::Im_GameB, false);
    } else {
        TrasformaScore(st.HiScoreB);
        setLit(Seg::Im_GameA, false);
        setLit(Seg::Im_GameB, true);
    }
    // 3. The clock's labels go; the note sign is lit in every game, sound or not.
    setLit(Seg::Im_Time1, false);
    setLit(Seg::Im_Time2, false);
    setLit(Seg::Im_Alarm, false);
    setLit(Seg::Im_Date, false);
    setLit(Seg::Im_Chrono, false);
    setLit(Seg::Im_TimeAM, false);
    setLit(Seg::Im_TimePM, false);
    setLit(Seg::Im_Nota, true);
    setLit(Seg::Im_Campana, false);
    setLit(Seg::Im_TimePP, false);
    // 4. to 7. The panel of a new game.
    PulisciCifra(5);
    MostraTuttoNemico(false);
    enemyInGame_ = false;
    setLit(st.Occhio[1], true);
    setLit(st.Occhio[2], true);
    refillFish();
    // 8. and 9. The variant's speeds; the enemy starts at entry 2.
    TimerSparo.SetInterval(st.Velocita[st.TipoGioco][0]);
    TimerNemicoAttacca.SetInterval(st.Velocita[st.TipoGioco][2]);
    TimerNemicoFinge.SetInterval(TimerNemicoAttacca.Interval());
    // 10. to 12. No misses; blocker and player in the middle lane.
    st.NumMiss = 0;
    MostraMiss();
    st.PosLingua = 2;
    MostraLingua();
    st.PosOmino = 2;
    MostraOmino();
    // 13. to 16. The game runs; the jingle; controls come 3000 ms later.
    st.GiocoAttivo = true;
    Suona(st.SampleStart);
    st.FaseAvvio = 1;
    TimerAvvioGioco.SetInterval(3000);
    TimerAvvioGioco.SetEnabled(true);
}

void Handheld::TimerAvvioGiocoTimer() {
    switch (st.FaseAvvio) {
        case 1:  // 3000 ms: score 0, controls on, the blocker starts
            st.Punteggio = 0;
            TrasformaScore(st.Punteggio);
            st.ComandiAttivi = true;
            st.SparoPronto = true;
            RestartBlockerTimer();
            TimerAvvioGioco.SetInterval(400);
            break;
        case 2:  // 400 ms later: the first enemy
            GeneraNemico();
            TimerAvvioGioco.SetEnabled(false);
            break;
        default: break;
    }
    ++st.FaseAvvio;
}

}  // namespace bw
