// The LCD model: initial display, show operations and the readout.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/core_rig.h"

namespace bw {
namespace {

// Drives the handheld's core with no window: a test writes fields of the machine state, calls one
// of the show operations and reads the panel back by segment name. The Panel fixture creates the
// handheld first, so a test begins with the whole display lit and has to account for that. S turns
// a name into a segment and throws on an unknown one, so a misspelt name fails the test instead of
// checking the wrong segment. ChangeLog listens to the panel where the number of reports matters,
// and Readout reuses the fixture for a table of score cases.
Seg S(const char* name) {
    const auto s = FindSegment(name);
    if (!s) throw std::invalid_argument(name);
    return *s;
}

// Counts what the panel reports, to prove that unchanged states cause no redraw.
struct ChangeLog final : PanelObserver {
    // An entry appears only with the first report for its segment, so an empty map means that
    // nothing was reported.
    std::map<Seg, int> segments;
    std::map<Button, int> buttons;
    void SegmentChanged(Seg s) override { ++segments[s]; }
    void ButtonChanged(Button b) override { ++buttons[b]; }
};

class Panel : public ::testing::Test {
protected:
    // Runs before every test and leaves the display lit, so a segment found dark later was turned
    // off by the call under test.
    void SetUp() override { rig.h.FormCreate(); }
    bool lit(const char* name) const { return rig.h.panel.Lit(S(name)); }
    // What a readout cell shows: "" for nothing, "8" for the large 8, "8s" for the small 8.
    std::string cell(int k) const {
        // NumPos is indexed from 1, so k runs from 1 to 5. A cell without a picture has no value
        // here and must return before the dereference below.
        const auto p = rig.h.panel.Picture(rig.h.st.NumPos[k]);
        if (!p) return "";
        const std::string_view n = Info(*p).name;  // Im_NumD or Im_NumDS
        // Drops the six characters of "Im_Num": "Im_Num8" gives "8" and "Im_Num8S" gives "8S".
        return std::string(n.substr(6));
    }
    // Cell 5 is left out because it takes the small digits; tests check it separately.
    std::vector<std::string> cells() const { return {cell(1), cell(2), cell(3), cell(4)}; }
    test::CoreRig rig;
};

TEST_F(Panel, AfterCreationEverySegmentIsLitAndTheReadoutShowsEights) {
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const Seg s = SegAt(i);
        // Checks both directions: display segments must be lit, and glyph sources, which only lend
        // their pictures to the readout cells, must be dark.
        EXPECT_EQ(rig.h.panel.Lit(s), !IsGlyphSource(s)) << Info(s).name;
        if (!IsGlyphSource(s)) {
            EXPECT_TRUE(rig.h.panel.Shows(s)) << Info(s).name;
        }
    }
    EXPECT_EQ(cells(), (std::vector<std::string>{"8", "8", "8", "8"}));
    EXPECT_EQ(cell(5), "8S");
    // The second and third marks have no picture of their own in use; they show that of the first.
    EXPECT_EQ(rig.h.panel.Picture(S("Im_Miss2")), S("Im_Miss1"));
    EXPECT_EQ(rig.h.panel.Picture(S("Im_Miss3")), S("Im_Miss1"));
    // A button counts as shown while it is not held down, so this says that none starts out
    // pressed.
    for (std::size_t b = 0; b < kButtonCount; ++b) EXPECT_TRUE(rig.h.panel.Shown(Button(b)));
}

TEST_F(Panel, CreationLeavesTheFlagsAndReadsNoScoreFromAnEmptyStore) {
    const StatoMacchina& st = rig.h.st;
    EXPECT_EQ(st.Modo, 0);
    // The four flags share one check, so a failure says that one of them is set but not which.
    EXPECT_FALSE(st.GiocoAttivo || st.TastoPremuto || st.ComandiAttivi || st.SparoPronto);
    EXPECT_EQ(st.HiScoreA, 0);
    EXPECT_EQ(st.HiScoreB, 0);
    // Compares addresses: the state must point at the rig's own store, not at a copy.
    EXPECT_EQ(st.RegIni, &rig.store);
    EXPECT_EQ(st.Velocita, kVelocita);
    EXPECT_TRUE(st.PrimaAttivazione);
}

TEST_F(Panel, TablesHoldTheSegmentsInTheirIndexOrder) {
    const StatoMacchina& st = rig.h.st;
    const char* lanes = "123";
    for (int lane = 1; lane <= 3; ++lane) {
        const std::string l(1, lanes[lane - 1]);
        EXPECT_EQ(st.Nemico[lane][1], S(("Im_Nemico" + l + "A").c_str()));
        EXPECT_EQ(st.Nemico[lane][2], S(("Im_Nemico" + l + "B").c_str()));
        EXPECT_EQ(st.Nemico[lane][3], S(("Im_Nemico" + l + "C").c_str()));
        // Nemico counts its parts A, B, C but Dente counts its fish C, B, A, so Dente[2][1] is
        // Im_Dente2C. MostraDente depends on this order: the fish at index 1 is the last to go.
        EXPECT_EQ(st.Dente[lane][1], S(("Im_Dente" + l + "C").c_str()));  // fish C first
        EXPECT_EQ(st.Dente[lane][3], S(("Im_Dente" + l + "A").c_str()));
        // Stages 1 to 4 map to the letters A to D, so stage 3 in lane 2 is Im_Sparo2C.
        for (int stage = 1; stage <= 4; ++stage)
            EXPECT_EQ(st.Sparo[lane][stage], S(("Im_Sparo" + l + char('A' + stage - 1)).c_str()));
        EXPECT_EQ(st.Lingua[lane], S(("Im_Lingua" + l).c_str()));
        EXPECT_EQ(st.Omino[lane], S(("Im_Omino" + l).c_str()));
        EXPECT_EQ(st.Miss[lane], S(("Im_Miss" + l).c_str()));
    }
    // One table holds two kinds of segment: indexes 1 to 3 are Occhio, 4 and 5 are Lacrime.
    const char* occhio[] = {"Im_Occhio1", "Im_Occhio2", "Im_Occhio3", "Im_Lacrime1", "Im_Lacrime2"};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(st.Occhio[i], S(occhio[i - 1]));
    for (int d = 0; d <= 9; ++d) {
        EXPECT_EQ(st.Num[d], S(("Im_Num" + std::to_string(d)).c_str()));
        EXPECT_EQ(st.NumS[d], S(("Im_Num" + std::to_string(d) + "S").c_str()));
    }
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(st.NumPos[k], S(("Im_NumPos" + std::to_string(k)).c_str()));
}

TEST_F(Panel, MostraMissLightsOneMarkPerMissAndIgnoresOtherCounts) {
    struct Case { int misses; bool m1, m2, m3; };
    // The order matters. Creation leaves all three marks lit, so the row for 0 proves that they go
    // dark, and each later row adds one mark.
    const Case cases[] = {{0, false, false, false}, {1, true, false, false},
                          {2, true, true, false},   {3, true, true, true}};
    for (const Case& c : cases) {
        rig.h.st.NumMiss = c.misses;
        rig.h.MostraMiss();
        EXPECT_EQ(lit("Im_Miss1"), c.m1) << c.misses;
        EXPECT_EQ(lit("Im_Miss2"), c.m2) << c.misses;
        EXPECT_EQ(lit("Im_Miss3"), c.m3) << c.misses;
    }
    // Relies on the last row above having left all three marks lit; a count of 4 or -1 must not
    // darken any of them.
    for (int other : {4, -1}) {
        rig.h.st.NumMiss = other;
        rig.h.MostraMiss();  // leaves 1 lit, 2 and 3 as the last valid call left them
        EXPECT_TRUE(lit("Im_Miss1") && lit("Im_Miss2") && lit("Im_Miss3")) << other;
    }
}

TEST_F(Panel, MostraDenteTouchesOnlyItsLaneAndRemovesFishAFirst) {
    // Creation lit every fish. Without this the checks on lanes 1 and 3 would fail, since
    // MostraDente(2) leaves those lanes as they are.
    rig.h.MostraTuttoDenti(false);
    struct Case { int left; bool c, b, a; };
    const Case cases[] = {{3, true, true, true}, {2, true, true, false}, {1, true, false, false},
                          {0, false, false, false}};
    for (const Case& k : cases) {
        rig.h.st.Denti[2] = k.left;
        rig.h.MostraDente(2);
        EXPECT_EQ(lit("Im_Dente2C"), k.c) << k.left;
        EXPECT_EQ(lit("Im_Dente2B"), k.b) << k.left;
        EXPECT_EQ(lit("Im_Dente2A"), k.a) << k.left;
        for (const char* other : {"Im_Dente1C", "Im_Dente1B", "Im_Dente1A", "Im_Dente3C",
                                  "Im_Dente3B", "Im_Dente3A"})
            EXPECT_FALSE(lit(other)) << other;
    }
    // The loop ended with the lane dark, where a count of -1 treated as 0 would go unnoticed. With
    // one fish left, treating it as 0 would darken C and treating it as 3 would light B, so either
    // mistake shows.
    rig.h.st.Denti[2] = 1;
    rig.h.MostraDente(2);
    rig.h.st.Denti[2] = -1;  // a count outside 0..3 changes nothing
    rig.h.MostraDente(2);
    EXPECT_TRUE(lit("Im_Dente2C"));
    EXPECT_FALSE(lit("Im_Dente2B"));
}

TEST_F(Panel, LaneFiguresShowOnlyInTheirLane) {
    struct Case { int pos; bool l1, l2, l3; };
    // Unlike the miss marks, a lane outside 1 to 3 darkens all three figures. The row for 0
    // follows a lit lane 3 and so proves the darkening; the row for 4 starts dark and proves that
    // nothing lights.
    const Case cases[] = {{1, true, false, false}, {2, false, true, false},
                          {3, false, false, true}, {0, false, false, false},
                          {4, false, false, false}};
    for (const Case& c : cases) {
        rig.h.st.PosLingua = c.pos;
        rig.h.st.PosOmino = c.pos;
        rig.h.MostraLingua();
        rig.h.MostraOmino();
        EXPECT_EQ(std::vector<bool>({lit("Im_Lingua1"), lit("Im_Lingua2"), lit("Im_Lingua3")}),
                  std::vector<bool>({c.l1, c.l2, c.l3})) << c.pos;
        EXPECT_EQ(std::vector<bool>({lit("Im_Omino1"), lit("Im_Omino2"), lit("Im_Omino3")}),
                  std::vector<bool>({c.l1, c.l2, c.l3})) << c.pos;
    }
}

TEST_F(Panel, MostraNemicoShowsTheBodyWithTheArmOfThePose) {
    struct Case { int pos, pose; const char* litParts; };  // the lit ones among lane 1..3 A, B, C
    // Part A is the body and goes with both poses; pose 1 adds B and pose 2 adds C. Position 3
    // with pose 2 therefore lights 3A and 3C, and position 0 lights nothing whatever the pose.
    const Case cases[] = {{3, 2, "Im_Nemico3A Im_Nemico3C"}, {3, 1, "Im_Nemico3A Im_Nemico3B"},
                          {1, 1, "Im_Nemico1A Im_Nemico1B"}, {2, 2, "Im_Nemico2A Im_Nemico2C"},
                          {0, 1, ""}};
    for (const Case& c : cases) {
        rig.h.st.PosNemico = c.pos;
        rig.h.MostraNemico(c.pose);
        // Gathers the lit parts of all lanes in table order, so a part left over from the previous
        // case makes the text differ as surely as a missing one.
        std::string shown;
        for (int lane = 1; lane <= 3; ++lane)
            for (int part = 1; part <= 3; ++part)
                if (rig.h.panel.Lit(rig.h.st.Nemico[lane][part]))
                    shown += (shown.empty() ? "" : " ") + std::string(Info(rig.h.st.Nemico[lane][part]).name);
        EXPECT_EQ(shown, c.litParts) << c.pos << "/" << c.pose;
    }
}

TEST_F(Panel, PulisciSchermoDarkensTheGameAndLeavesTheClockSegments) {
    rig.h.PulisciSchermo();
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const Seg s = SegAt(i);
        const Group g = Info(s).group;
        // These groups stay lit only because creation lit them: PulisciSchermo must neither darken
        // them nor, as the cell checks below show, change the digits in the readout.
        const bool clockPart = g == Group::ModeLabel || g == Group::Icon || g == Group::Colon ||
                               g == Group::TimeLabel || g == Group::ReadoutCell;
        if (IsGlyphSource(s)) continue;
        EXPECT_EQ(rig.h.panel.Lit(s), clockPart) << Info(s).name;
    }
    EXPECT_EQ(cells(), (std::vector<std::string>{"8", "8", "8", "8"}));
    EXPECT_EQ(cell(5), "8S");
}

TEST_F(Panel, UnchangedStatesReportNothingAndAChangeReportsItsSegmentOnce) {
    ChangeLog log;
    // Attached after creation, so the changes made while the handheld was set up are not counted.
    rig.h.panel.SetObserver(&log);
    rig.h.MostraTuttoNemico(true);  // already lit
    rig.h.MostraCifra(1, 8);        // already shows 8
    rig.h.panel.SetShown(Button::Puls_Fire, true);
    EXPECT_TRUE(log.segments.empty());
    EXPECT_TRUE(log.buttons.empty());
    rig.h.st.PosNemico = 2;
    rig.h.MostraNemico(1);
    std::map<Seg, int> expected;
    // All nine parts were lit, and lane 2 with pose 1 keeps 2A and 2B, so exactly seven change. A
    // version that darkened everything and then lit the pose again would also report 2A and 2B and
    // fail here.
    for (const char* n : {"Im_Nemico1A", "Im_Nemico1B", "Im_Nemico1C", "Im_Nemico2C",
                          "Im_Nemico3A", "Im_Nemico3B", "Im_Nemico3C"})
        expected[S(n)] = 1;
    EXPECT_EQ(log.segments, expected);
    rig.h.panel.SetShown(Button::Puls_Fire, false);
    EXPECT_EQ(log.buttons, (std::map<Button, int>{{Button::Puls_Fire, 1}}));
    // The log is local to this test while the panel lives on in the fixture, so the panel must let
    // go of it before it is destroyed.
    rig.h.panel.SetObserver(nullptr);
}

struct ScoreCase {
    int game;         // TipoGioco
    int hiA, hiB;     // before
    // Chooses the field that is handed over: "Punteggio", "HiScoreA", and any other text means
    // HiScoreB.
    const char* var;  // which variable is passed
    int n;
    // Cells 1 to 4 from left to right; "" is a blank cell.
    std::vector<std::string> cells;
    int nAfter, hiAAfter, hiBAfter;
};

// GoogleTest calls this to name the parameter in its messages, for example "Punteggio=990".
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.var << "=" << c.n; }

// Deriving from Panel brings in its SetUp and helpers, so each score case starts from a newly
// created handheld.
class Readout : public Panel, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(Readout, TrasformaScoreWritesRightAlignedAndWraps) {
    const ScoreCase& c = GetParam();
    StatoMacchina& st = rig.h.st;
    st.TipoGioco = c.game;
    st.HiScoreA = c.hiA;
    st.HiScoreB = c.hiB;
    // A reference, not a copy: the call can change the field through it. When a record is passed,
    // n and that record are one variable, so nAfter must equal the record's own expected value in
    // the table.
    int& n = std::string(c.var) == "Punteggio" ? st.Punteggio
             : std::string(c.var) == "HiScoreA" ? st.HiScoreA
                                                : st.HiScoreB;
    n = c.n;
    rig.h.TrasformaScore(n);
    // The cells held 8s from creation, so a "" here proves that unused leading cells are cleared
    // and not merely left alone.
    EXPECT_EQ(cells(), c.cells);
    EXPECT_EQ(cell(5), "8S");  // never touched
    EXPECT_EQ(n, c.nAfter);
    EXPECT_EQ(st.HiScoreA, c.hiAAfter);
    EXPECT_EQ(st.HiScoreB, c.hiBAfter);
}

// Passing 9999 takes 10000 off the variable and sets the current game's record to 9990. In game 1,
// HiScoreB at 25000 becomes 15000 while HiScoreA becomes 9990, and the cells show the last four
// digits, 5000. In game 2, HiScoreB at 12345 is itself the current record, so the 9990 replaces
// what was left and is what the cells show.
INSTANTIATE_TEST_SUITE_P(
    Cases, Readout,
    ::testing::Values(
        ScoreCase{1, 50, 60, "Punteggio", 0, {"", "", "", "0"}, 0, 50, 60},
        ScoreCase{1, 50, 60, "Punteggio", 10, {"", "", "1", "0"}, 10, 50, 60},
        ScoreCase{1, 50, 60, "Punteggio", 90, {"", "", "9", "0"}, 90, 50, 60},
        ScoreCase{1, 50, 60, "Punteggio", 100, {"", "1", "0", "0"}, 100, 50, 60},
        ScoreCase{1, 50, 60, "Punteggio", 990, {"", "9", "9", "0"}, 990, 50, 60},
        ScoreCase{1, 50, 60, "Punteggio", 1000, {"1", "0", "0", "0"}, 1000, 50, 60},
        ScoreCase{1, 50, 60, "Punteggio", 9990, {"9", "9", "9", "0"}, 9990, 50, 60},
        // The score that passes 9990 goes on from 0 and the variant's record stands at 9990.
        ScoreCase{1, 50, 60, "Punteggio", 10000, {"", "", "", "0"}, 0, 9990, 60},
        ScoreCase{2, 50, 60, "Punteggio", 10000, {"", "", "", "0"}, 0, 50, 9990},
        // A hand-edited record above 9990 shows as 9990 and becomes 9990.
        ScoreCase{2, 50, 12345, "HiScoreB", 12345, {"9", "9", "9", "0"}, 9990, 50, 9990},
        // Hand-edited records between the steps' ranges: each step that applies writes in
        // turn, so a later one overwrites the cells an earlier one wrote.
        ScoreCase{1, 95, 60, "HiScoreA", 95, {"", "0", "9", "5"}, 95, 95, 60},
        ScoreCase{2, 50, 995, "HiScoreB", 995, {"0", "9", "9", "5"}, 995, 50, 995},
        // A negative record (hand-edited) reads as 0 and keeps its value.
        ScoreCase{1, -40, 60, "HiScoreA", -40, {"", "", "", "0"}, -40, -40, 60},
        // The other variant's record far above 9990 still shows digits only.
        ScoreCase{1, 0, 25000, "HiScoreB", 25000, {"5", "0", "0", "0"}, 15000, 9990, 15000}));

TEST_F(Panel, CellOperationsWriteOneCellEach) {
    rig.h.MostraCifra(1, 0);
    rig.h.PulisciCifra(2);
    rig.h.MostraCifra(3, 7);
    // Takes only a digit, since it writes to cell 5. Cell 4 is not written by any call here and
    // keeps its 8 from creation.
    rig.h.MostraCifraPiccola(4);
    EXPECT_EQ(cells(), (std::vector<std::string>{"0", "", "7", "8"}));
    EXPECT_EQ(cell(5), "4S");
    // Clearing works on the small cell too, although MostraCifra and MostraCifraPiccola use
    // different glyphs.
    rig.h.PulisciCifra(5);
    EXPECT_EQ(cell(5), "");
}

}  // namespace
}  // namespace bw
