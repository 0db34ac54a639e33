// Arranged scenery: the arranged-object manager of play (real:
// game/object/arrange/ArrangeObjectManager.h, included here for its
// includers), the arrangement manager of the story scenes' stage model and
// the breakable-scenery manager task (g_pOsoManager; real:
// game/object/breakable/OsoManager.h, included here for its includers).
//
// The course manager's new, delete and area change also add their call to
// the stand-in log ("new_VRBArrangeObjectManager()",
// "delete_VRBArrangeObjectManager()",
// "VRBArrangeObjectManager_changeArea(mode)").
//
// Stand-in: what it leaves out. No plants and no arrangement on the story
// scenes' stage model: the story scenes' arrangement manager's calls do
// nothing (delete is safe when none exists).
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/math/Matrix.h"
#include "game/object/arrange/ArrangeObjectManager.h"
#include "game/object/breakable/OsoManager.h"
#include "game/shell/TaskSystem.h"

void new_VRBArrangeObjectManagerHarrok();
void delete_VRBArrangeObjectManagerHarrok();
// The story scenes' arrangement on the stage model's bones. Stand-in:
// nothing is arranged yet; each call adds a line to the stand-in log:
// "gHarrokCreateArrangeObject(bone name, x, y, z)" with the bone as the
// line's object and the placement's translation, then
// "gHarrokCreateArrangeObjectDone()" once a scene's bones are handed over
// and "gHarrokDeleteArrangeObject()" for the deletion request.
namespace ov::_sSerial {
class _sBone;
}  // namespace ov::_sSerial
void gHarrokCreateArrangeObject(ov::_sSerial::_sBone* bone, ov::_sSerial::_sMatrix34* matrix);
void gHarrokCreateArrangeObjectDone();
void gHarrokDeleteArrangeObject();
// The arranged plants' animation speed factor (1 normal; the action
// trials' instructions slow them to a third). Stand-in: the last factor is
// kept and read back, nothing slows yet.
void VRBArrangeObject_setFrameSpeedTimes(float times);
float VRBArrangeObject_getFrameSpeedTimes();
