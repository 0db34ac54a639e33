// newObjOso: every prop the scenery hangs up or a breaking object drops,
// made from one table by prop type and variant (a negative variant: a
// random one of the type's random range). The factory builds the row's
// class (sphere, crate, coin, hanging rope, effect object, or a burning
// sphere carrying its fire), sets its model offset, crash effect and sound,
// hit points, the props it drops and the row's extras, applies the type's
// launch profile, places it at `matrix` (free with owner -1, for 30 s) or
// hangs it on `attachMatrix` for the owner task (matrix relative to it, so
// the model origin lands at attachMatrix x matrix; null: it moves freely
// and ends with the owner), and registers it in the prop registry. A
// rope's masses are moved to attachMatrix x matrix whenever an attach
// matrix is given; its first mass is the body placed and registered (none
// for a rope whose model is missing). Of a burning object only the sphere
// is registered and returned.
//
//   TObjBase* fruit = newObjOso(eOBJOSOTYPE(1), -1, place, nullptr, -1);
//   TObjBase* jar = newObjOso(eOBJOSOTYPE(5), 3, local, &bone, owner);   // four coins inside
//
// Types 0, 8 and above 12, and type 11 past variant 2, make nothing and say
// so; a variant without a row takes the type's fallback row (types 9 and
// 10 say so first). Each call logs
// "newObjOso(type, variant, x, y, z, attach, owner)" with the matrix's
// translation for the scripts' tests.
//
// Main thread only, with a game task manager to join.
#pragma once

#include "engine/math/Matrix.h"
#include "game/object/props/ObjOsoManager.h"

class TObjBase;

TObjBase* newObjOso(eOBJOSOTYPE type, int variant, ov::_sSerial::_sMatrix34 matrix,
                    ov::_sSerial::_sMatrix34* attachMatrix, int ownerId);
// The same with a random variant.
TObjBase* newObjOso(eOBJOSOTYPE type, ov::_sSerial::_sMatrix34 matrix, ov::_sSerial::_sMatrix34* attachMatrix,
                    int ownerId);
