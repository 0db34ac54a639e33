// What the seat, air and screen managers share: the in-game test that gates
// their requests, and their stage-event mailboxes. Each manager owns one
// mailbox named after its class; the stage manager fires it with the
// command word 1 and the parameters p0-p7, and the manager polls it once per
// frame. The managers never write the reply word, so they never hold the
// ride's script.
//
// Main thread only.
#pragma once

class VRBEventModule;

// True while a game runs: the coin object's in-game flag (false without a
// coin object).
bool vrbRideInGame();

// A new mailbox named `name` (a string that outlives it), linked into the
// stage manager's receiver list when there is one; idle reply and command.
VRBEventModule* vrbRideOpenEvent(const char* name);

// True when the stage manager fired the mailbox since the last poll; the
// command word goes back to idle either way. False for a null mailbox.
bool vrbRidePollEvent(VRBEventModule* event);
