// The scene player's add-on models: the model sets of a scene's stage set
// and its sky, the extra model, and the constant tables that say which
// anchors, plants and decorations each scene has. Shared by the scene
// player's files and its tests.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Tree.h"

// A model set: trees of the stage model's skeletons (a stage set) or
// standard models (the sky set, model 0 only), each standard model entered
// with its own world matrix.
struct vrbFNSceneModelSet {
  static constexpr int kTreeNum = 32;
  static constexpr int kModelNum = 8;
  vrbFNSceneModelSet() {
    for (int i = 0; i < kModelNum; ++i) model[i].entryWorldMatrix(&matrix[i]);
  }
  ov::_sTree tree[kTreeNum];
  ov::_sStandardModel model[kModelNum];
  ov::_sSerial::_sMatrix34 matrix[kModelNum] = {};
  s32 count = 0;  // trees (stage set) or models (sky set) in use
};

struct vrbFNSceneModels {
  static constexpr int kSetNum = 10;
  vrbFNSceneModels() { extra.entryWorldMatrix(&extraMatrix); }
  vrbFNSceneModelSet set[kSetNum];
  // The title grass of scene 23 or the night sky of scenes 73 to 88.
  ov::_sStandardModel extra;
  // The sky set's model and the extra model loaded by their last loads: only
  // then are they dressed or queued (placed, they are only given a matrix).
  bool skyLoaded = false;
  bool extraLoaded = false;
  ov::_sSerial::_sMatrix34 extraMatrix = ov::_sSerial::_sMatrix34::unit;
};

namespace fnscene {

// One anchor entry of a scene: the name picks the stage model's skeletons
// (by substring) and names the plant bones; shadow 1 makes the set's trees
// shadow casters and receivers, 0 receivers only. A scene's entries end at
// the first empty name.
struct StageEntry {
  char name[20];
  u8 shadow;
};
inline constexpr int kStageEntries = 10;
// The scene's ten entries (all empty outside 0..100).
const StageEntry* stageData(int scene);

// The layout object of an add-on part in a scene: (branch, resource) of
// the scene trunk's searchQvObject3D; branch 0 when the part has none in
// that scene.
struct PartObject {
  int branch, resource;
};
PartObject partObject(int part, int scene);

// The sky kind of a stage: 1 for stage 1, 2 for stages 2, 3 and 5, 4 for
// stage 7, 1 for any other.
int skyKind(int stage);

}  // namespace fnscene

// The arranged objects of one anchor: every bone of the stage's
// enemy-control model ("enemyctrl/stageNN/stageNN.efo", stage 7 using
// stage 5's) named "<name>__ssp__<anything>" takes its default matrix from
// its local one and is handed to the arrangement with the placement. A model
// the bank has not loaded, or a stage outside 0 to 99, arranges nothing.
void gFNSceneMakePlant(int stageNo, const char* name, ov::_sSerial::_sMatrix34* placement);
