#pragma once
// The machine state's invariants, for a self-check after every handler: a handler that
// breaks one is found at once, not by a picture that looks wrong much later.
#include <string>

#include "game/handheld.h"

namespace bw {

// What the first broken invariant is; empty while all hold.
std::string BrokenInvariant(const Handheld& h);

// Writes the broken invariant and the state to stderr and aborts; returns when all hold.
void CheckInvariants(const Handheld& h);

}  // namespace bw
