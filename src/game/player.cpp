// The player's side: keys with their single latch, the ball's flight and the blocker.
#include "game/handheld.h"

namespace bw {

void Handheld::FormKeyDown(std::uint16_t key) {
    // 1. The fire buttons look pressed in every state.
    if (key == kKeyCtrl) panel.SetShown(Button::Puls_Fire, false);
    if (key == kKeyAlt) panel.SetShown(Button::Puls_Fire2, false);
    // 2. Throw. The latch is taken even when no ball can be thrown.
    if ((key == kKeyCtrl || key == kKeyAlt) && st.ComandiAttivi && !st.TastoPremuto) {
        st.TastoPremuto = true;
        if (st.SparoPronto) {
            st.SparoPronto = false;
            Suona(st.SampleShoot);
            setLit(st.Sparo[st.PosOmino][1], true);
            st.CorsiaSparo = st.PosOmino;
            st.FaseSparo = 1;
            TimerSparo.SetEnabled(true);
        }
    }
    // 3. and 4. Moves; one at an edge lane takes the latch all the same.
    if (key == kKeyLeft) {
        panel.SetShown(Button::Puls_Left, false);
        if (st.ComandiAttivi && !st.TastoPremuto) {
            st.TastoPremuto = true;
            if (st.PosOmino > 1) {
                --st.PosOmino;
                MostraOmino();
            }
        }
    }
    if (key == kKeyRight) {
        panel.SetShown(Button::Puls_Right, false);
        if (st.ComandiAttivi && !st.TastoPremuto) {
            st.TastoPremuto = true;
            if (st.PosOmino < 3) {
                ++st.PosOmino;
                MostraOmino();
            }
        }
    }
}

void Handheld::FormKeyUp(std::uint16_t key) {
    if (key == kKeyCtrl) panel.SetShown(Button::Puls_Fire, true);
    if (key == kKeyAlt) panel.SetShown(Button::Puls_Fire2, true);
    if (key == kKeyLeft) panel.SetShown(Button::Puls_Left, true);
    if (key == kKeyRight) panel.SetShown(Button::Puls_Right, true);
    st.TastoPremuto = false;  // any key's release frees the latch
}

void Handheld::TimerSparoTimer() {
    const int lane = st.CorsiaSparo;
    switch (st.FaseSparo) {
        case 1:  // A dark; the blocker in the lane now absorbs the ball
            setLit(st.Sparo[lane][1], false);
            if (st.PosLingua == lane) {
                st.SparoPronto = true;
                TimerSparo.SetEnabled(false);
            } else {
                setLit(st.Sparo[lane][2], true);
            }
            break;
        case 2:
            setLit(st.Sparo[lane][2], false);
            setLit(st.Sparo[lane][3], true);
            break;
        case 3:
            setLit(st.Sparo[lane][3], false);
            setLit(st.Sparo[lane][4], true);
            break;
        case 4:  // D dark; the enemy standing in the lane now is hit
            setLit(st.Sparo[lane][4], false);
            TimerSparo.SetEnabled(false);
            if (lane == st.PosNemico && enemyInGame_) {
                BloccaTimers();
                st.ComandiAttivi = false;
                st.FaseHit = 1;
                TimerHit.SetInterval(50);
                TimerHit.SetEnabled(true);
            } else {
                st.SparoPronto = true;
            }
            break;
        default: break;
    }
    ++st.FaseSparo;
}

void Handheld::TimerLinguaTimer() {
    TimerLingua.SetEnabled(false);  // so the next wait starts afresh with its new interval
    MuoviLingua();
}

void Handheld::MuoviLingua() {
    const int from = st.PosLingua;
    do {
        st.PosLingua = random_.Random(3) + 1;  // no reseed before this draw
    } while (st.PosLingua == from);
    MostraLingua();
    RestartBlockerTimer();
}

void Handheld::RestartBlockerTimer() {
    reseed();
    TimerLingua.SetInterval(200 * (random_.Random(15) + 1));
    TimerLingua.SetEnabled(true);
}

}  // namespace bw
