#pragma once
// X11 reports a held key as a stream of release and press pairs. Asked to, the server
// sends only the presses, so no release of a held key can ever be mistaken for a real one
// (the toolkit tells them apart only when both are already queued, which a busy machine
// does not guarantee, and a mistaken release lets the cat move again).
namespace bw {

// On the X11 platform, asks the server for held keys without releases; elsewhere nothing.
void AskForDetectableAutoRepeat();

}  // namespace bw
