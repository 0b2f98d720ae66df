/*
 * Plays the handheld by its own input handlers while a virtual scheduler supplies the time, so a
 * test decides each draw and moment. PlayRandom answers the game's draws, and RecordingSound and
 * PanelLog write to one shared log, which keeps sounds and panel changes in their true order. A
 * test calls Begin, then StartGame, then the moves; these check their preconditions with require,
 * which throws, while broken invariants only add a test failure and let the run go on. The readers
 * at the end take what they report from the lit segments and the log, and Describe adds the
 * machine's state and timers.
 */
#include "game/play_rig.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "game/self_check.h"

namespace bw::test {

namespace {

void require(bool ok, const char* what) {
    if (!ok) throw std::logic_error(what);
}

// The policy is called only when the queue is empty, so a policy that counts, like the blocker's
// cycle, does not move on while queued values are used.
int popOr(std::deque<int>& queue, const std::function<int()>& policy) {
    if (queue.empty()) return policy();
    const int v = queue.front();
    queue.pop_front();
    return v;
}

int popOr(std::deque<int>& queue, int fallback) {
    return popOr(queue, [fallback] { return fallback; });
}

// Cuts the three-character prefix: "Im_GameA" becomes "GameA".
std::string shortName(Seg s) {
    return std::string(Info(s).name.substr(3));
}

int litLane(const PanelModel& panel, const SegTable<3>& table) {
    int found = 0;
    for (int lane = 1; lane <= 3; ++lane) {
        if (!panel.Lit(table[lane])) continue;
        // -1 counts as found, so a third lit lane leaves it at -1.
        found = found ? -1 : lane;
    }
    return found;
}

}  // namespace

// The seed is recorded but does not affect the draws; what matters is that the next draw knows it
// follows a reseed.
void PlayRandom::Reseed(std::uint32_t seed) {
    reseeds.push_back(seed);
    afterReseed_ = true;
    afterEnemyLane_ = false;
}

int PlayRandom::Random(int n) {
    const bool afterReseed = afterReseed_;
    const bool afterEnemyLane = afterEnemyLane_;
    // Both marks hold for one draw only, so they are cleared before this draw sets its own.
    afterReseed_ = afterEnemyLane_ = false;
    int v = 0;
    switch (n) {
        case 3:
            if (afterReseed) {
                // Scripts name lanes 1 to 3 while the game draws 0 to 2, so lane 3 is returned as
                // 2.
                v = popOr(enemyLanes, nextEnemyLane) - 1;
                afterEnemyLane_ = true;
            } else if (nextBlockerLane) {
                v = popOr(blockerLanes, nextBlockerLane) - 1;
            } else {
                v = popOr(blockerLanes, [this] { return blockerCycle_++ % 3 + 1; }) - 1;
            }
            break;
        case 15:
            require(afterReseed, "the blocker's wait was drawn without a reseed");
            // Turns the wait back into the draw behind it: 200 ms gives 0 and 3000 ms gives 14. A
            // wait between two multiples of 200 is rounded down.
            v = popOr(blockerWaits, wait) / 200 - 1;
            break;
        case 5:
            require(afterEnemyLane, "attack or feint was not drawn right after the enemy's lane");
            v = popOr(choices, choice);
            break;
        default: throw std::logic_error("unexpected Random(n)");
    }
    // Catches a script's mistake, such as lane 0, which would be returned as -1.
    require(v >= 0 && v < n, "scripted draw outside 0..n-1");
    return v;
}

Sample RecordingSound::FSOUND_Sample_Load(int index, const char* name, unsigned mode, int len) {
    const Sample s = real_.FSOUND_Sample_Load(index, name, mode, len);
    // A failed load gets no name. The name is the file's without folder and extension, which is
    // what Plays looks for.
    if (s) names_.emplace_back(s, std::filesystem::path(name).stem().string());
    return s;
}

int RecordingSound::FSOUND_PlaySound(int channel, Sample sample) {
    std::string name = "?";
    // The search runs to the end so that the newest name wins if a freed sample's handle is given
    // out again.
    for (const auto& [s, n] : names_)
        if (s == sample) name = n;
    // The play is logged before it is known whether a channel was free; only `reached` tells that.
    log_.push_back("play " + name);
    const int got = real_.FSOUND_PlaySound(channel, sample);
    if (got >= 0) ++reached;
    return got;
}

void PanelLog::SegmentChanged(Seg s) {
    if (Info(s).group == Group::ReadoutCell) {
        const auto p = panel_.Picture(s);
        log_.push_back(std::string(Info(s).name) + "=" +
                       (p ? std::string(1, Info(*p).name[6]) : std::string("_")));
        return;
    }
    log_.push_back((panel_.Lit(s) ? "+" : "-") + std::string(Info(s).name));
}

void PanelLog::ButtonChanged(Button b) {
    log_.push_back((panel_.Shown(b) ? "show " : "hide ") + std::string(Info(b).name));
}

// The handheld is given the scheduler, draws, clock, sound and store, which are declared before it
// and so outlive it. With a source of its own, the scripts in `random` have no effect. The default
// enemy lane is the one after the blocker's: 1 gives 2, and 3 gives 1.
PlayRig::PlayRig(RandomSource* source)
    : store(dir.path() / "Quillmoss" / "Brindlewick.reg"),
      h({sched, source ? *source : random, clock, sound, store}) {
    // Enemies stand away from the blocker unless a test says otherwise, so a ball thrown
    // as an enemy appears reaches it.
    random.nextEnemyLane = [this] { return h.st.PosLingua % 3 + 1; };
    h.panel.SetObserver(&panelLog);
    sched.SetAfterTick([this] { CheckInvariants("a tick"); });
}

void PlayRig::CheckInvariants(const char* after) const {
    if (const std::string broken = BrokenInvariant(h); !broken.empty())
        ADD_FAILURE() << "after " << after << " at " << sched.Now() << " ms: " << broken;
}

PlayRig::~PlayRig() {
    // The log's observer is declared after the handheld and destroyed before it, so it is taken
    // off first; the shutdown then runs while the sound objects still exist.
    h.panel.SetObserver(nullptr);
    h.SoundShutDown();
}

// Uses a second store on the same file, so the value reaches the handheld only through the file,
// as it would between two runs.
void PlayRig::SeedStore(const std::string& name, int value) {
    FileSettingsStore other(store.File());
    other.Open(kRegistryKey);
    other.WriteInteger("", name, value);
}

int PlayRig::StoredValue(const std::string& name, int absent) const {
    FileSettingsStore other(store.File());
    other.Open(kRegistryKey);
    return other.ReadInteger("", name, absent);
}

std::string PlayRig::StoreText() const {
    std::ifstream in(store.File());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void PlayRig::Begin(bool sound) {
    h.FormCreate();
    if (!sound) return;
    require(h.SoundSetUp(kOutputWindowsMM), "the start sample did not load from ./SOUND");
    // Set only once the samples have loaded; without sound it is left as FormCreate made it.
    h.st.SuonoAttivo = true;
}

void PlayRig::Down(Button b, MouseButton m) {
    switch (b) {
        case Button::Puls_GameA: h.Puls_GameAMouseDown(m); break;
        case Button::Puls_GameB: h.Puls_GameBMouseDown(m); break;
        case Button::Puls_Time: h.Puls_TimeMouseDown(m); break;
        default: throw std::logic_error("not a clickable button");
    }
    CheckInvariants("a button");
}

void PlayRig::Up(Button b, MouseButton m) {
    switch (b) {
        case Button::Puls_GameA: h.Puls_GameAMouseUp(m); break;
        case Button::Puls_GameB: h.Puls_GameBMouseUp(m); break;
        case Button::Puls_Time: h.Puls_TimeMouseUp(m); break;
        default: throw std::logic_error("not a clickable button");
    }
    CheckInvariants("a button");
}

void PlayRig::At(Millis t) {
    log.clear();
    sched.AdvanceTo(origin + t);
}

// Jumps from one due time to the next, so no tick is skipped over. If `done` holds at the start,
// neither the time nor the log changes. A tick due exactly at the limit still runs; having no
// timer due at all throws at once.
void PlayRig::RunUntil(const std::function<bool()>& done, Millis limit) {
    const Millis end = sched.Now() + limit;
    while (!done()) {
        const auto next = sched.NextDue();
        require(next && *next <= end, "RunUntil: the awaited state did not come in time");
        log.clear();
        sched.AdvanceTo(*next);
    }
}

void PlayRig::StartGame(int type) {
    if (h.st.Modo == 0) {
        Press(Button::Puls_Time);
        sched.AdvanceBy(1);  // the clock's first tick
    }
    log.clear();
    // Taken before the press, so the events of the press itself are at T() = 0 and open the log.
    origin = sched.Now();
    Press(type == 1 ? Button::Puls_GameA : Button::Puls_GameB);
    require(h.st.GiocoAttivo && h.st.TipoGioco == type, "the game did not start");
}

// The loops end only when the keys really move the player, so the commands must be active;
// HitEnemy and EmptyLaneWithAHit check that first.
void PlayRig::MovePlayerTo(int lane) {
    while (h.st.PosOmino > lane) Key(kKeyLeft);
    while (h.st.PosOmino < lane) Key(kKeyRight);
}

void PlayRig::HitEnemy() {
    require(h.st.ComandiAttivi && h.st.SparoPronto, "HitEnemy: no ball can be thrown");
    const int lane = h.st.PosNemico;
    require(lane != h.st.PosLingua, "HitEnemy: the blocker stands in the enemy's lane");
    MovePlayerTo(lane);
    Throw();
    // A ball takes four steps, one each shot interval, and the fourth one hits.
    sched.AdvanceBy(4 * Millis{h.TimerSparo.Interval()});
    require(h.TimerHit.Enabled() && h.st.FaseHit == 1, "HitEnemy: the ball did not hit");
}

void PlayRig::FinishHit() {
    RunUntil([this] { return !h.TimerHit.Enabled(); }, 10000);
}

void PlayRig::FinishBonus() {
    RunUntil([this] { return !h.TimerBonus.Enabled(); }, 10000);
}

void PlayRig::ScoreTo(int score) {
    // Each hit is played to its end, bonus included, before the next. The score has to be met
    // exactly: one that steps over `score` runs on until the limit of 1100 hits throws.
    for (int hits = 0; h.st.Punteggio != score; ++hits) {
        require(hits < 1100, "ScoreTo: the score is never reached");
        HitEnemy();
        FinishHit();
        if (h.TimerBonus.Enabled()) FinishBonus();
    }
}

void PlayRig::KeepBlockerOutOf(int lane) {
    // Picks the lowest lane that is neither `lane` nor the blocker's own. For lane 2, a blocker in
    // 1 goes to 3 and one in 3 goes to 1. The policy stays in force until it is replaced.
    random.nextBlockerLane = [this, lane] {
        for (int other = 1; other <= 3; ++other)
            if (other != lane && other != h.st.PosLingua) return other;
        return lane;  // unreachable: two lanes are never both taken
    };
}

void PlayRig::EmptyLaneWithAHit(int lane) {
    KeepBlockerOutOf(lane);
    random.nextEnemyLane = [lane] { return lane; };
    random.choice = kAttack;
    const StatoMacchina& st = h.st;
    // After the seventh tick of the attack that will take the lane's last fish.
    RunUntil(
        [&] {
            return st.Denti[lane] == 1 && st.PosNemico == lane && h.TimerNemicoAttacca.Enabled() &&
                   st.FaseNemico == 8;
        },
        120000);
    // Seven ticks have run, so the timer's due time is the eighth, and one interval more is the
    // ninth.
    const Millis ninth = h.TimerNemicoAttacca.Due() + h.TimerNemicoAttacca.Interval();
    const Millis shot = h.TimerSparo.Interval();
    // The ball's last step comes half a shot interval after the ninth tick, well before
    // the tenth (enemy intervals are longer than a shot interval).
    sched.AdvanceTo(ninth - 4 * shot + shot / 2);
    require(st.ComandiAttivi && st.SparoPronto, "EmptyLaneWithAHit: no ball can be thrown");
    MovePlayerTo(lane);
    Throw();
    sched.AdvanceTo(ninth);
    require(st.Denti[lane] == 0, "EmptyLaneWithAHit: the ninth tick took no fish");
    sched.AdvanceTo(ninth + shot / 2);
    require(h.TimerHit.Enabled() && st.FaseHit == 1, "EmptyLaneWithAHit: the ball did not hit");
    // Puts back the rig's defaults, not policies the test had set before the call.
    random.nextEnemyLane = [this] { return h.st.PosLingua % 3 + 1; };
    random.choice = kFeint;
    random.nextBlockerLane = nullptr;
}

void PlayRig::PlayToGameOver() {
    // These two policies stay set afterwards, so a later game in the same rig would also have its
    // enemies attack lane 1.
    random.nextEnemyLane = [] { return 1; };
    random.choice = kAttack;
    RunUntil([this] { return !h.st.GiocoAttivo; }, 10LL * 60 * 1000);
}

std::string PlayRig::Readout() const {
    std::string out;
    for (int k = 1; k <= 5; ++k) {
        const auto p = h.panel.Picture(h.st.NumPos[k]);
        // The digit is the seventh character of the picture's name; a cell without a picture gives
        // '_'.
        out += p ? Info(*p).name[6] : '_';
    }
    return out;
}

std::string PlayRig::Labels() const {
    std::string out;
    for (Seg s : {Seg::Im_GameA, Seg::Im_GameB, Seg::Im_Time1, Seg::Im_Time2, Seg::Im_Alarm,
                  Seg::Im_Date, Seg::Im_Chrono, Seg::Im_Nota, Seg::Im_Campana, Seg::Im_TimePP,
                  Seg::Im_TimeAM, Seg::Im_TimePM}) {
        if (!h.panel.Lit(s)) continue;
        if (!out.empty()) out += ' ';
        out += shortName(s);
    }
    return out;
}

std::string PlayRig::SideScene() const {
    std::string out;
    for (int i = 1; i <= 5; ++i) {
        if (!h.panel.Lit(h.st.Occhio[i])) continue;
        if (!out.empty()) out += ' ';
        out += shortName(h.st.Occhio[i]);
    }
    return out;
}

int PlayRig::EnemyLane() const {
    // The first entry of each lane is the body; the other two are the arms that EnemyPose tells
    // apart.
    SegTable<3> bodies{};
    for (int lane = 1; lane <= 3; ++lane) bodies[lane] = h.st.Nemico[lane][1];
    // An arm lit without its body would be a fault too.
    for (int lane = 1; lane <= 3; ++lane)
        if (!h.panel.Lit(bodies[lane]) &&
            (h.panel.Lit(h.st.Nemico[lane][2]) || h.panel.Lit(h.st.Nemico[lane][3])))
            return -1;
    return litLane(h.panel, bodies);
}

int PlayRig::EnemyPose() const {
    const int lane = EnemyLane();
    // With no enemy, or a faulty picture, there is no single lane whose arms could be read.
    if (lane <= 0) return 0;
    const bool b = h.panel.Lit(h.st.Nemico[lane][2]);
    const bool c = h.panel.Lit(h.st.Nemico[lane][3]);
    return b == c ? 0 : (b ? 1 : 2);
}

int PlayRig::Fish(int lane) const {
    int lit = 0;
    for (int pos = 1; pos <= 3; ++pos) {
        if (!h.panel.Lit(h.st.Dente[lane][pos])) continue;
        // Lit fish must follow one another from position 1. With 1 and 3 lit, `lit` is still 1 at
        // position 3 where 2 is needed, so the result is -1.
        if (lit != pos - 1) return -1;
        ++lit;
    }
    return lit;
}

int PlayRig::BlockerLane() const {
    return litLane(h.panel, h.st.Lingua);
}

int PlayRig::PlayerLane() const {
    return litLane(h.panel, h.st.Omino);
}

std::string PlayRig::Ball() const {
    std::string out;
    for (int lane = 1; lane <= 3; ++lane)
        for (int stage = 1; stage <= 4; ++stage)
            if (h.panel.Lit(h.st.Sparo[lane][stage]))
                out += std::to_string(lane) + static_cast<char>('A' + stage - 1);
    return out;
}

int PlayRig::MissMarks() const {
    int n = 0;
    for (int i = 1; i <= 3; ++i) n += h.panel.Lit(h.st.Miss[i]) ? 1 : 0;
    return n;
}

// Counts since the log was last cleared, which At and each step of RunUntil do.
int PlayRig::Plays(const std::string& sample) const {
    int n = 0;
    for (const auto& e : log) n += e == "play " + sample ? 1 : 0;
    return n;
}

std::string PlayRig::Describe() const {
    std::ostringstream out;
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const Seg s = SegAt(i);
        if (h.panel.Lit(s)) out << shortName(s) << ' ';
    }
    out << "| readout " << Readout();
    const StatoMacchina& st = h.st;
    out << " | Modo " << st.Modo << " TipoGioco " << st.TipoGioco << " GiocoAttivo "
        << st.GiocoAttivo << " TastoPremuto " << st.TastoPremuto << " ComandiAttivi "
        << st.ComandiAttivi << " SparoPronto " << st.SparoPronto << " Punteggio " << st.Punteggio
        << " HiScore " << st.HiScoreA << '/' << st.HiScoreB << " lanes " << st.PosOmino
        << st.PosLingua << st.PosNemico << st.CorsiaSparo << " NumMiss " << st.NumMiss << " Denti "
        << st.Denti[1] << st.Denti[2] << st.Denti[3] << " Fasi " << st.FaseAvvio << ','
        << st.FaseHit << ',' << st.FaseMiss << ',' << st.FaseOver << ',' << st.FaseBonus << ','
        << st.FaseSparo << ',' << st.FaseNemico << " | timers";
    for (const Timer* t : {&h.TimerStartUp, &h.TimerOrologio, &h.TimerAvvioGioco, &h.TimerLingua,
                           &h.TimerSparo, &h.TimerNemicoAttacca, &h.TimerNemicoFinge, &h.TimerMiss,
                           &h.TimerHit, &h.TimerOver, &h.TimerBonus}) {
        out << ' ' << t->Interval();
        // The due time is given only for a running timer, so a stopped one shows its interval
        // alone.
        if (t->Enabled()) out << '@' << t->Due();
    }
    return out.str();
}

}  // namespace bw::test
