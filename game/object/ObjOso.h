// The props and breakable scenery the direction script creates: the frog
// boss stage's flying gun, the signboard and the stalactites; and the props
// that shootable objects drop (newObjOso).
//
// Each records its call in the stand-in log (game/shell/util/StandInLog.h).
// The breakables go through the breakable-scenery manager (g_pOsoManager):
// without one they say so on the game console and make nothing.
//
// Stand-in: what it leaves out. No breakable is built (the manager only
// counts what it was asked for) and the gun is a still sphere prop
// ("ny_fal.efo", radius 4) depending on the owner: no launch or spin; no
// dropped prop is built.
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

// The prop kinds newObjOso builds (1 to 12).
enum eOBJOSOTYPE : int {};

class TObjBase;
// A prop of the type and variant (negative: random) at the matrix, attached
// to `attach` for the owner when attach is not null. Logged as
// "newObjOso(type, variant, x, y, z, attach, owner)" with the matrix's
// translation and attach "null" or "set"; builds nothing and returns null.
TObjBase* newObjOso(eOBJOSOTYPE type, int variant, ov::_sSerial::_sMatrix34 matrix,
                    ov::_sSerial::_sMatrix34* attach, int ownerId);
