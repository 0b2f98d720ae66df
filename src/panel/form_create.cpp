// Creation of the main window's logic: tables, speed table, initial readout, store, flags.
#include "game/handheld.h"

namespace bw {

namespace {
Seg seg(Seg first, int offset) { return SegAt(Index(first) + static_cast<std::size_t>(offset)); }
}  // namespace

void Handheld::FormCreate() {
    // 1. The three miss marks look alike.
    panel.SetPicture(Seg::Im_Miss2, Seg::Im_Miss1);
    panel.SetPicture(Seg::Im_Miss3, Seg::Im_Miss1);

    // 2. The panel tables.
    for (int d = 0; d <= 9; ++d) st.Num[d] = seg(Seg::Im_Num0, d);
    for (int d = 0; d <= 9; ++d) st.NumS[d] = seg(Seg::Im_Num0S, d);
    st.NumPos = {Seg{}, Seg::Im_NumPos1, Seg::Im_NumPos2, Seg::Im_NumPos3, Seg::Im_NumPos4,
                 Seg::Im_NumPos5};
    st.Miss = {Seg{}, Seg::Im_Miss1, Seg::Im_Miss2, Seg::Im_Miss3};
    for (int lane = 1; lane <= 3; ++lane) {
        // Each lane's segments stand together in the layout, in the tables' order.
        for (int part = 1; part <= 3; ++part)
            st.Nemico[lane][part] = seg(Seg::Im_Nemico1A, (lane - 1) * 3 + part - 1);
        for (int pos = 1; pos <= 3; ++pos)
            st.Dente[lane][pos] = seg(Seg::Im_Dente1C, (lane - 1) * 3 + pos - 1);
    }
    st.Lingua = {Seg{}, Seg::Im_Lingua1, Seg::Im_Lingua2, Seg::Im_Lingua3};
    for (int lane = 1; lane <= 3; ++lane)
        for (int stage = 1; stage <= 4; ++stage)
            st.Sparo[lane][stage] = seg(Seg::Im_Sparo1A, (lane - 1) * 4 + stage - 1);
    st.Omino = {Seg{}, Seg::Im_Omino1, Seg::Im_Omino2, Seg::Im_Omino3};
    st.Occhio = {Seg{}, Seg::Im_Occhio1, Seg::Im_Occhio2, Seg::Im_Occhio3, Seg::Im_Lacrime1,
                 Seg::Im_Lacrime2};

    // 3. The speed table.
    st.Velocita = kVelocita;

    // 4. 8 in every cell.
    for (int k = 1; k <= 4; ++k) MostraCifra(k, 8);
    MostraCifraPiccola(8);

    // 5. The store, and the high scores it holds (the in-memory 0 as default).
    st.RegIni = &store_;
    st.RegIni->Open(kRegistryKey);
    st.HiScoreA = st.RegIni->ReadInteger("", "HiscoreA", st.HiScoreA);
    st.HiScoreB = st.RegIni->ReadInteger("", "HiscoreB", st.HiScoreB);

    // 6. The flags.
    st.Modo = 0;
    st.GiocoAttivo = false;
    st.TastoPremuto = false;
    st.ComandiAttivi = false;
    st.SparoPronto = false;
}

}  // namespace bw
