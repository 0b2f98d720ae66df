// Show operations: each sets every segment of its group explicitly, in table order.
#include "game/handheld.h"

namespace bw {

namespace {
// Position tables are 1-based, so 0 and anything above 3 mean no lane.
bool inLane(int pos) { return pos >= 1 && pos <= 3; }
}  // namespace

// A count outside 0..3 leaves the marks as they were. With NumMiss at 2, marks 1 and 2 are lit and
// 3 goes out.
void Handheld::MostraMiss() {
    if (st.NumMiss < 0 || st.NumMiss > 3) return;
    for (int i = 1; i <= 3; ++i) setLit(st.Miss[i], i <= st.NumMiss);
}

// The lane must be 1..3, as it indexes the tables unchecked. With two fish left, C and B stay lit
// and A goes out.
void Handheld::MostraDente(int lane) {
    const int left = st.Denti[lane];
    if (left < 0 || left > 3) return;
    // Position 1 is fish C, so a lane loses fish A first, then B, then C.
    for (int pos = 1; pos <= 3; ++pos) setLit(st.Dente[lane][pos], pos <= left);
}

// A PosLingua outside 1..3 matches no lane, so all three go dark.
void Handheld::MostraLingua() {
    for (int lane = 1; lane <= 3; ++lane) setLit(st.Lingua[lane], lane == st.PosLingua);
}

void Handheld::MostraOmino() {
    for (int lane = 1; lane <= 3; ++lane) setLit(st.Omino[lane], lane == st.PosOmino);
}

// Part 1 is lit in either pose; pose 1 adds part 2 and any other value adds part 3. The other
// lanes are cleared in the same pass, so a move needs no separate erase.
void Handheld::MostraNemico(int pose) {
    for (int lane = 1; lane <= 3; ++lane) {
        const bool here = lane == st.PosNemico && inLane(st.PosNemico);
        setLit(st.Nemico[lane][1], here);
        setLit(st.Nemico[lane][2], here && pose == 1);
        setLit(st.Nemico[lane][3], here && pose != 1);
    }
}

void Handheld::MostraTuttoMiss(bool lit) {
    for (int i = 1; i <= 3; ++i) setLit(st.Miss[i], lit);
}

void Handheld::MostraTuttoNemico(bool lit) {
    for (int lane = 1; lane <= 3; ++lane)
        for (int part = 1; part <= 3; ++part) setLit(st.Nemico[lane][part], lit);
}

void Handheld::MostraTuttoDenti(bool lit) {
    for (int lane = 1; lane <= 3; ++lane)
        for (int pos = 1; pos <= 3; ++pos) setLit(st.Dente[lane][pos], lit);
}

void Handheld::MostraTuttoLingua(bool lit) {
    for (int lane = 1; lane <= 3; ++lane) setLit(st.Lingua[lane], lit);
}

// Slots 1 to 3 hold the Im_Occhio segments and slots 4 and 5 the Im_Lacrime ones, so both kinds
// switch together.
void Handheld::MostraTuttoOcchio(bool lit) {
    for (int i = 1; i <= 5; ++i) setLit(st.Occhio[i], lit);
}

void Handheld::MostraTuttoOmino(bool lit) {
    for (int lane = 1; lane <= 3; ++lane) setLit(st.Omino[lane], lit);
}

void Handheld::MostraTuttoSparo(bool lit) {
    for (int lane = 1; lane <= 3; ++lane)
        for (int stage = 1; stage <= 4; ++stage) setLit(st.Sparo[lane][stage], lit);
}

// Clears the play field and miss marks only. Mode labels, icons and digit cells keep their state;
// PulisciCifra empties a large digit cell.
void Handheld::PulisciSchermo() {
    MostraTuttoMiss(false);
    MostraTuttoNemico(false);
    MostraTuttoDenti(false);
    MostraTuttoLingua(false);
    MostraTuttoOcchio(false);
    MostraTuttoOmino(false);
    MostraTuttoSparo(false);
}

}  // namespace bw
