// The digit cells: four large and one small, each showing one glyph or nothing.
#include "game/handheld.h"

namespace bw {

void Handheld::MostraCifra(int k, int d) { panel.SetPicture(st.NumPos[k], st.Num[d]); }

void Handheld::MostraCifraPiccola(int d) { panel.SetPicture(st.NumPos[5], st.NumS[d]); }

void Handheld::PulisciCifra(int k) { panel.SetPicture(st.NumPos[k], std::nullopt); }

void Handheld::TrasformaScore(int& n) {
    if (n > 9990) {
        n -= 10000;
        (st.TipoGioco == 1 ? st.HiScoreA : st.HiScoreB) = 9990;
    }
    // Only a hand-edited store gives a negative number; the glyphs stop at 0..9, so it
    // reads as 0 while the variable keeps its value.
    const int v = n < 0 ? 0 : n;
    if (v < 10) {
        PulisciCifra(1);
        PulisciCifra(2);
        PulisciCifra(3);
        MostraCifra(4, v);
    }
    if (v >= 10 && v < 100) {
        PulisciCifra(1);
        PulisciCifra(2);
        MostraCifra(3, v / 10);
        MostraCifra(4, v % 10);
    }
    if (v > 90 && v < 1000) {
        PulisciCifra(1);
        MostraCifra(2, v / 100);
        MostraCifra(3, (v / 10) % 10);
        MostraCifra(4, v % 10);
    }
    if (v > 990) {
        MostraCifra(1, (v / 1000) % 10);
        MostraCifra(2, (v / 100) % 10);
        MostraCifra(3, (v / 10) % 10);
        MostraCifra(4, v % 10);
    }
}

}  // namespace bw
