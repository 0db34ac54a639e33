// What the seat, air and screen managers share: the in-game test that gates
// their requests, the poll of their stage-event mailboxes and the call log
// of their requests. Each manager
// owns one mailbox named after its class (new_EventModule); the stage
// manager fires it with the command word 1 and the parameters p0-p7, and the
// manager polls it once per frame. The managers never write the reply word, so they never hold the
// ride's script.
//
// Main thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class VRBEventModule;

// A manager's log of the requests made to it, for the tests that need the
// arguments the ride board cannot show: "name(a, b, c)" with the arguments
// as passed. A null log keeps nothing (the default: a running cabinet never
// grows one).
using vrbRideCallLog = std::vector<std::string>;
void vrbRideLogCall(vrbRideCallLog* log, const char* name, std::initializer_list<int> args);

// True while a game runs: the coin object's in-game flag (false without a
// coin object).
bool vrbRideInGame();

// True when the stage manager fired the mailbox since the last poll; the
// command word goes back to idle either way. False for a null mailbox.
bool vrbRidePollEvent(VRBEventModule* event);
