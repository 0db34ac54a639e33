// The props and breakable scenery the direction script creates: the frog
// boss stage's flying gun, the signboard and the stalactites (real:
// game/object/breakable/OsoManager.h, included here for the scripts); and
// the props that shootable objects drop (newObjOso, real:
// game/object/props/PropFactory.h, included here for its callers).
//
// Each records its call in the stand-in log (game/shell/util/StandInLog.h).
//
// The bosses' props (real, included here for their users): the plant
// boss's drum can and its dolly (game/object/props/ObjOsoDrumcan.h), the
// frog boss's gas bottle (game/object/props/ObjOsoGasbombe.h), its thrown
// spheres and crates and its stage's flying gun
// (game/object/props/PropBossFrog.h), and the spider boss's mushrooms
// (game/object/props/ObjOsoMushroom.h).
//
// A factory with no game task manager to join makes nothing and says so.
//
// The breakables' creators (new_OsoKanban, new_OsoShounyuM, new_OsoDainyuM)
// live with the breakable-scenery manager (game/object/breakable/OsoManager.h,
// included here).
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/breakable/OsoManager.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/object/props/ObjOsoGasbombe.h"
#include "game/object/props/ObjOsoManager.h"
#include "game/object/props/ObjOsoMushroom.h"
#include "game/object/props/PropBossFrog.h"
#include "game/object/props/PropFactory.h"

