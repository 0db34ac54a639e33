// The sights of props and breakable scenery that the players shoot: the
// breakables (the stalactites and the signboard set,
// game/object/breakable/OsoShounyu.h and OsoKanban.h, included here for
// their users) carry theirs and join the handle table of the
// breakable-scenery manager (g_pOsoManager) while both live.
//
//   for (int i = 0; i < g_pOsoManager->getOsoNum(); ++i)
//     for (VRBOsoSightModule& m : g_pOsoManager->getOso(i)->sightModules()) ...
//
// The frog boss's gas bottle and the plant boss's drum can are game objects
// of their own with timed sights (game/object/props/ObjOsoGasbombe.h and
// ObjOsoDrumcan.h, included here for their users).
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/breakable/Oso.h"
#include "game/object/breakable/OsoKanban.h"
#include "game/object/breakable/OsoShounyu.h"
#include "game/object/breakable/OsoSightModule.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/object/props/ObjOsoGasbombe.h"
#include "game/player/SightBase.h"

