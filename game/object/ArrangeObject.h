// Arranged scenery: the arranged-object manager of play
// (game/object/arrange/ArrangeObjectManager.h), the plants
// (game/object/arrange/ArrangePlant.h), the arrangement manager of the story
// scenes' stage model (game/object/arrange/ArrangeObjectManagerHarrok.h) and
// the breakable-scenery manager task (g_pOsoManager,
// game/object/breakable/OsoManager.h), included here for their includers.
//
// The course manager's new, delete and area change also add their call to
// the stand-in log ("new_VRBArrangeObjectManager()",
// "delete_VRBArrangeObjectManager()",
// "VRBArrangeObjectManager_changeArea(mode)").
//
// Main thread only.
#pragma once

#include "game/object/arrange/ArrangeObjectManager.h"
#include "game/object/arrange/ArrangeObjectManagerHarrok.h"
#include "game/object/arrange/ArrangePlant.h"
#include "game/object/breakable/OsoManager.h"
