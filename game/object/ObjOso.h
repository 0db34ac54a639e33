// The props and breakable scenery the direction script creates: the frog
// boss stage's flying gun, the signboard and the stalactites.
//
// Each records its call in the stand-in log (game/shell/util/StandInLog.h).
// The breakables go through the breakable-scenery manager (g_pOsoManager):
// without one they say so on the game console and make nothing.
//
// Stand-in: what it leaves out. No breakable is built (the manager only
// counts what it was asked for) and the gun is a still sphere prop
// ("ny_fal.efo", radius 4) depending on the owner: no launch or spin.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

// A flying gun prop depending on the owner task (-1: free).
void new_ObjOsoSphere_BossFrogGun(int ownerId);
// The signboard set (logged "new_OsoKanban()").
void new_OsoKanban();
// A small and a large stalactite at the matrix (logged with its
// translation).
void new_OsoShounyuM(ov::_sSerial::_sMatrix34 matrix);
void new_OsoDainyuM(ov::_sSerial::_sMatrix34 matrix);
