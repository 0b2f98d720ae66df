// The clock between games: five modes shifted by the Time button, and the live time.
#include "game/handheld.h"

namespace bw {

void Handheld::AttivaModo() {
    switch (st.Modo) {
        case 1:  // Time1: entered from anywhere, so it sets every label itself
            PulisciSchermo();
            setLit(Seg::Im_GameA, false);
            setLit(Seg::Im_GameB, false);
            setLit(Seg::Im_Time1, true);
            setLit(Seg::Im_Time2, false);
            setLit(Seg::Im_Alarm, false);
            setLit(Seg::Im_Date, false);
            setLit(Seg::Im_Chrono, false);
            setLit(Seg::Im_TimeAM, false);
            setLit(Seg::Im_TimePM, false);
            setLit(Seg::Im_Nota, false);
            setLit(Seg::Im_Campana, false);
            setLit(Seg::Im_TimePP, true);
            PulisciCifra(5);
            // The first tick comes at once and fills the digits.
            TimerOrologio.SetInterval(1);
            TimerOrologio.SetEnabled(true);
            break;
        case 2:  // Time2: the same live time as Time1
            setLit(Seg::Im_Time1, false);
            setLit(Seg::Im_Time2, true);
            break;
        case 3:  // Alarm: always 12:00 AM
            setLit(Seg::Im_Time2, false);
            setLit(Seg::Im_Alarm, true);
            setLit(Seg::Im_TimePM, false);
            setLit(Seg::Im_TimeAM, true);
            TimerOrologio.SetEnabled(false);
            MostraCifra(1, 1);
            MostraCifra(2, 2);
            MostraCifra(3, 0);
            MostraCifra(4, 0);
            break;
        case 4: {  // Date: read once on entry
            setLit(Seg::Im_Alarm, false);
            setLit(Seg::Im_TimeAM, false);
            setLit(Seg::Im_Date, true);
            const LocalDateTime today = clock_.Now();
            if (today.month < 10) {
                PulisciCifra(1);
                MostraCifra(2, today.month);
            } else {
                MostraCifra(1, 1);
                MostraCifra(2, today.month - 10);
            }
            if (today.day < 10) {
                PulisciCifra(3);
                MostraCifra(4, today.day);
            } else {
                MostraCifra(3, today.day / 10);
                MostraCifra(4, today.day % 10);
            }
            break;
        }
        case 5:  // Chrono: zeros that never run
            setLit(Seg::Im_Date, false);
            setLit(Seg::Im_Chrono, true);
            for (int k = 1; k <= 4; ++k) MostraCifra(k, 0);
            MostraCifraPiccola(0);
            break;
        default:  // 0: the clock is not on yet
            break;
    }
}

void Handheld::TimerOrologioTimer() {
    TimerOrologio.SetInterval(1000);
    const LocalDateTime now = clock_.Now();
    int hour = now.hour;
    // 12:00 to 12:59 is afternoon; midnight's hour reads 12 AM.
    const bool afternoon = hour >= 12;
    if (hour == 0) hour = 12;
    if (hour > 12) hour -= 12;
    if (afternoon) {
        setLit(Seg::Im_TimePM, true);
        setLit(Seg::Im_TimeAM, false);
    } else {
        setLit(Seg::Im_TimeAM, true);
        setLit(Seg::Im_TimePM, false);
    }
    if (hour < 10) {
        PulisciCifra(1);
        MostraCifra(2, hour);
    } else {
        MostraCifra(1, 1);
        MostraCifra(2, hour - 10);
    }
    if (now.minute < 10) {
        MostraCifra(3, 0);
        MostraCifra(4, now.minute);
    } else {
        MostraCifra(3, now.minute / 10);
        MostraCifra(4, now.minute % 10);
    }
}

void Handheld::Puls_TimeMouseDown(MouseButton button) {
    if (button != MouseButton::Left) return;
    panel.SetShown(Button::Puls_Time, false);
    if (st.GiocoAttivo) return;
    TimerOver.SetEnabled(false);  // a finished game's return to Time1 is no longer due
    ++st.Modo;
    if (st.Modo == 6) st.Modo = 1;
    AttivaModo();
}

void Handheld::Puls_TimeMouseUp(MouseButton button) {
    if (button == MouseButton::Left) panel.SetShown(Button::Puls_Time, true);
}

void Handheld::TimerStartUpTimer() {
    if (st.Modo == 0) {
        st.Modo = 1;
        AttivaModo();
    }
    TimerStartUp.SetEnabled(false);
}

}  // namespace bw
