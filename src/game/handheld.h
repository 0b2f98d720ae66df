#pragma once
// The handheld itself: machine state, LCD panel and the eleven timers, with every handler
// of the game and the clock. No toolkit here: the front end forwards input and time.
#include <cstdint>

#include "core/random.h"
#include "core/settings_store.h"
#include "core/sound_library.h"
#include "core/timer.h"
#include "core/wall_clock.h"
#include "game/machine_state.h"
#include "panel/panel_model.h"

namespace bw {

enum class MouseButton { Left, Right, Middle };

// Virtual-key codes of the keys that act.
inline constexpr std::uint16_t kKeyCtrl = 17;
inline constexpr std::uint16_t kKeyAlt = 18;
inline constexpr std::uint16_t kKeyLeft = 37;
inline constexpr std::uint16_t kKeyRight = 39;

inline constexpr const char* kRegistryKey = "Software\\Quillmoss\\Brindlewick";

struct Platform {
    Scheduler& scheduler;
    RandomSource& random;
    const WallClock& clock;
    SoundLibrary& sound;
    SettingsStore& store;
};

class Handheld {
public:
    explicit Handheld(const Platform& platform);
    Handheld(const Handheld&) = delete;
    Handheld& operator=(const Handheld&) = delete;

    StatoMacchina st;
    PanelModel panel;

    // The eleven timers, all disabled at creation.
    Timer TimerStartUp;
    Timer TimerOrologio;
    Timer TimerAvvioGioco;
    Timer TimerLingua;
    Timer TimerSparo;
    Timer TimerNemicoAttacca;
    Timer TimerNemicoFinge;
    Timer TimerMiss;
    Timer TimerHit;
    Timer TimerOver;
    Timer TimerBonus;

    // Creation of the main window: tables, speed table, the 8s, the store, the flags.
    void FormCreate();

    // Show operations.
    void MostraMiss();
    void MostraDente(int lane);
    void MostraLingua();
    void MostraOmino();
    void MostraNemico(int pose);
    void MostraTuttoMiss(bool lit);
    void MostraTuttoNemico(bool lit);
    void MostraTuttoDenti(bool lit);
    void MostraTuttoLingua(bool lit);
    void MostraTuttoOcchio(bool lit);
    void MostraTuttoOmino(bool lit);
    void MostraTuttoSparo(bool lit);
    void PulisciSchermo();

    // Readout.
    void MostraCifra(int k, int d);
    void MostraCifraPiccola(int d);
    void PulisciCifra(int k);
    void TrasformaScore(int& n);

    // Timer set.
    void BloccaTimers();

    // Clock.
    void AttivaModo();
    void TimerOrologioTimer();
    void Puls_TimeMouseDown(MouseButton button);
    void Puls_TimeMouseUp(MouseButton button);
    void TimerStartUpTimer();

    // Game start.
    void Puls_GameAMouseDown(MouseButton button);
    void Puls_GameAMouseUp(MouseButton button);
    void Puls_GameBMouseDown(MouseButton button);
    void Puls_GameBMouseUp(MouseButton button);
    void AvviaGioco();
    void TimerAvvioGiocoTimer();

    // Player controls and shot.
    void FormKeyDown(std::uint16_t key);
    void FormKeyUp(std::uint16_t key);
    void TimerSparoTimer();
    void TimerLinguaTimer();
    void MuoviLingua();
    void RestartBlockerTimer();

    // Enemy cycle.
    void GeneraNemico();
    void TimerNemicoAttaccaTimer();
    void TimerNemicoFingeTimer();

    // Hit, speed-up and bonus.
    void TimerHitTimer();
    void CalcolaVelocitaNemico();
    void TimerBonusTimer();

    // Miss and game over.
    void ProcErrore();
    void TimerMissTimer();
    void TimerOverTimer();

    // Sound: set-up at PLAY (true when the start sample loaded), playing, shut-down.
    bool SoundSetUp(int output);
    void Suona(Sample sample);
    void SoundShutDown();

private:
    void reseed();
    void setLit(Seg s, bool lit) { panel.SetLit(s, lit); }
    void pressGameButton(MouseButton button, Button picture, int gameType);
    void refillFish();
    void enemyPose(int pose);
    void bonusFrame(Sample sample, int blockerLane, bool occhio2Lit);
    void storeHighScore();

    // An enemy of this game has been shown: a ball scores only on one (a lane left from
    // the previous game, or none at all, is not a target).
    bool enemyInGame_ = false;
    // The in-memory high score of the game type played is ahead of the store: a record
    // whose write failed, or the 9990 that a score wrapping past 9990 left.
    bool highScoreUnsaved_ = false;
    // The game over has tried to write the record once already.
    bool recordWriteTried_ = false;

    RandomSource& random_;
    const WallClock& clock_;
    SoundLibrary& sound_;
    SettingsStore& store_;
};

}  // namespace bw
