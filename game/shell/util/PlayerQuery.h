// Which player is in play, for game code that needs one of them.
//
// Main thread only.
#pragma once

class acpPlayer;

// Player 1 when its status is 3 (in play), else player 2 when its status is
// 3, else null; null as well while either player object does not exist.
acpPlayer* getPlayerInPlay();
