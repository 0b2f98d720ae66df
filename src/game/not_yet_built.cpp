// Placeholder bodies so the tree links while the game and clock sequences are written.
// This file goes away when they land.
#include "game/handheld.h"

namespace bw {
void Handheld::AttivaModo() {}
void Handheld::TimerOrologioTimer() {}
void Handheld::Puls_TimeMouseDown(MouseButton) {}
void Handheld::Puls_TimeMouseUp(MouseButton) {}
void Handheld::TimerStartUpTimer() {}
void Handheld::Puls_GameAMouseDown(MouseButton) {}
void Handheld::Puls_GameAMouseUp(MouseButton) {}
void Handheld::Puls_GameBMouseDown(MouseButton) {}
void Handheld::Puls_GameBMouseUp(MouseButton) {}
void Handheld::AvviaGioco() {}
void Handheld::TimerAvvioGiocoTimer() {}
void Handheld::FormKeyDown(std::uint16_t) {}
void Handheld::FormKeyUp(std::uint16_t) {}
void Handheld::TimerSparoTimer() {}
void Handheld::TimerLinguaTimer() {}
void Handheld::MuoviLingua() {}
void Handheld::RestartBlockerTimer() {}
void Handheld::GeneraNemico() {}
void Handheld::TimerNemicoAttaccaTimer() {}
void Handheld::TimerNemicoFingeTimer() {}
void Handheld::TimerHitTimer() {}
void Handheld::CalcolaVelocitaNemico() {}
void Handheld::TimerBonusTimer() {}
void Handheld::ProcErrore() {}
void Handheld::TimerMissTimer() {}
void Handheld::TimerOverTimer() {}
}  // namespace bw
