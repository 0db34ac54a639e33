// vrbPlantTools: the arranged plants' files made with the project's writers,
// for tests, benchmarks and the program's data: a two-bone skinned model
// (skeleton with blend bones "j_root" and "j_tip", the tip kTipAt up, a stem
// bound to the root and a crown of leaves to the tip), loop, shot and crush
// animations (60, 20 and 30 frames) turning both nodes about z, and a
// collision object on the leaves. The turns are sampled per frame, so frame
// f of a track is turnZ(plantAngle(a, node, f)) as far as the 16-bit
// rotation samples go.
//
//   vrbPlantTools::PlantFiles f;             // kind 1's files (si_plant_a)
//   f.addTo(archive, scratchDir, "arrange/");  // into a bank archive
//
// Main thread only; needs the object system started.
#pragma once

#include <string>
#include <vector>

#include "anim/tools/AnimWriter.h"
#include "engine/math/Matrix.h"
#include "game/stage/tools/StageWriter.h"

namespace vrbPlantTools {

using M = ov::_sSerial::_sMatrix34;
using V = ov::_sSerial::_sVector3d;
using Q = ov::_sSerial::_sQuaternion;

inline const V kTipAt = {0, 10, 0};

// The turn (radians about z) of node `node` (0 root, 1 tip) in animation a
// (0 loop, 1 shot, 2 crush) at frame f.
float plantAngle(int a, int node, int f);
Q turnZ(float angle);
// The bones' inverse bind matrices as the model stores them (0 root, 1
// the tip and every bone after it).
M invBind(int bone);

// The model; blendBones bones carry a blend index (chained, each kTipAt
// above the last).
std::vector<u8> plantModel(const std::string& skeletonName, int blendBones = 2);
// Animation a (frames 60, 20, 30 unless given); extraNodes more animated
// nodes after the two, and one node without animation last.
ixo::writer::Animation plantAnimation(const std::string& name, int a, int extraNodes = 0, int frames = 0);
// The leaves' collision file; written at scratchPath and read back (empty
// when it could not be written).
std::vector<u8> leavesCollision(const std::string& scratchPath);

// A plant kind's files for a bank archive: the model at its kind-table
// path, the animations and the collision file beside it, under `prefix`.
struct PlantFiles {
  int kind = 1;
  int blendBones = 2;
  int extraNodes = 0;
  int loopFrames = 0;  // 0: 60
  bool shot = true, crush = true, loop = true, model = true;

  void addTo(vrbStageTools::StageArchive& files, const std::string& scratchDir,
             const std::string& prefix = "") const;
};

}  // namespace vrbPlantTools
