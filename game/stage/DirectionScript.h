// The direction script's data and the functions its callback directions
// call. The script itself is new_DirectionStageEvent (Direction.h): each
// event id names a fixed list of entries (directions with their set-up
// values, immediate actions and region, screen or game-state conditions)
// that one interpreter creates in order when the event fires.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/stage/Direction.h"

// The script's seat-change flag: 1 from the start; some events clear and
// set it, others move the seat only while it is set.
extern u8 g_bChangeSeat;

// The environment sound tables of the script's events.
extern const __dir_sound_data dir_sound_data_stage2_boat[1];
extern const __dir_sound_data dir_sound_data_stage2_crash[3];
extern const __dir_sound_data dir_sound_data_stage3_waterfall[2];
extern const __dir_sound_data dir_sound_data_stage3_side[2];
extern const __dir_sound_data dir_sound_data_stage3_water[2];

// The direction event of each story scene (-1 none), by scene number.
constexpr int kSceneDirections = 118;
extern const s32 scene_direction[kSceneDirections];
// The same, -1 for a scene number outside the table.
int getSceneDirection(int scene);

// Callbacks of the script's function-call directions. "Both players" is
// player 1, then player 2, each only when it exists.
void DirChangeOar();       // gun mode 2 for both players
void PlayerGunset();       // gun mode 1
void PlayerPachinkoSet();  // gun mode 3
void PlayerHPGaugeON();    // the HP gauge's back layout shown
void PlayerHPGaugeOFF();   // ... and restored
void PlayerToHarrok();     // g_GameStatus 1
void PlayerReturnHarrok();  // g_GameStatus 0 while the story-scene player is idle, else 2
void SetElephantSE_L();
void SetElephantSE_R();
// The ending layout with branch 2 (good) or 1 (bad) asleep, running through
// the pauses and freed 330 frames later; the scene frame overlay hidden.
void SetSpecialGoodEnding();
void SetSpecialBadEnding();
// The plant boss, 200 ahead and 10 up of the ride vehicle.
void CreatPlant();
// The teamwork reaction code 0-3 of the players in play.
int g_GetPlayerAISHOU();
