#pragma once
// Everything the game and the clock remember, in one record.
#include <array>
#include <cstdint>

#include "core/settings_store.h"
#include "core/sound_library.h"
#include "panel/layout.h"

namespace bw {

// Tables are indexed from 1 as the handheld's lanes, parts and stages are; index 0 is unused.
template <std::size_t N>
using SegTable = std::array<Seg, N + 1>;
template <std::size_t Lanes, std::size_t N>
using SegGrid = std::array<SegTable<N>, Lanes + 1>;

using SpeedTable = std::array<std::array<int, 11>, 3>;  // [game type 1..2][entry 0..10], ms

struct StatoMacchina {
    SettingsStore* RegIni = nullptr;
    Sample SampleStart = nullptr;
    Sample SampleShoot = nullptr;
    Sample SampleEnemy = nullptr;
    Sample SampleMiss = nullptr;
    Sample SampleOver = nullptr;
    bool SuonoAttivo = false;
    bool PrimaAttivazione = true;
    int MouseX = 0;
    int MouseY = 0;

    std::array<Seg, 6> NumPos{};  // cells 1..5
    std::array<Seg, 10> Num{};    // large glyph of digit 0..9
    std::array<Seg, 10> NumS{};   // small glyph of digit 0..9
    SegTable<3> Miss{};
    SegGrid<3, 3> Nemico{};  // [lane][part A, B, C]
    SegGrid<3, 3> Dente{};   // [lane][fish C, B, A]
    SegTable<3> Lingua{};
    SegTable<5> Occhio{};
    SegTable<3> Omino{};
    SegGrid<3, 4> Sparo{};  // [lane][stage A, B, C, D]

    int Modo = 0;
    int TipoGioco = 0;
    bool GiocoAttivo = false;
    bool TastoPremuto = false;
    bool ComandiAttivi = false;
    bool SparoPronto = false;
    int Punteggio = 0;
    int HiScoreA = 0;
    int HiScoreB = 0;
    int PosOmino = 0;
    int PosLingua = 0;
    int PosNemico = 0;
    int NumMiss = 0;
    std::array<int, 4> Denti{};  // [lane 1..3]
    SpeedTable Velocita{};
    int FaseAvvio = 0;
    int FaseHit = 0;
    int FaseMiss = 0;
    int FaseOver = 0;
    int FaseBonus = 0;
    int FaseSparo = 0;
    int CorsiaSparo = 0;
    int FaseNemico = 0;
};

// Speed table: entry 0 is the shot interval, entries 1..10 the enemy interval.
inline constexpr SpeedTable kVelocita = {{
    {},
    {100, 340, 320, 300, 290, 285, 280, 270, 260, 255, 250},
    {80, 280, 260, 250, 230, 220, 210, 200, 190, 180, 170},
}};

// The speed-table entry of the enemy interval for a score: its hundreds digit plus 1,
// counted within the current thousand.
constexpr int EnemySpeedEntry(int score) {
    int n = score;
    while (n > 990) n -= 1000;
    return n / 100 + 1;
}

}  // namespace bw
