// The arranged plants' fixtures, made with the project's writers: a
// two-bone skinned model (skeleton with blend bones "j_root" and "j_tip",
// the tip 10 up), loop, shot and crush animations (60, 20 and 30 frames)
// turning both nodes about z, and a collision object on the leaves. The
// turns are sampled per frame, so frame f of a track is exactly
// angle(f) as far as the 16-bit rotation samples go.
//
//   PlantFiles f;                    // kind 1's files (si_plant_a)
//   f.addTo(archive);                // into a bank archive
//
// Header only.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/tools/AnimWriter.h"
#include "engine/database/Bone.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/object/arrange/ArrangePlant.h"
#include "game/stage/tools/StageWriter.h"

namespace planttest {

using M = ov::_sSerial::_sMatrix34;
using V = ov::_sSerial::_sVector3d;
using Q = ov::_sSerial::_sQuaternion;

inline constexpr float kTwoPi = 6.2831853f;

// The turn (radians about z) of node `node` (0 root, 1 tip) in animation a
// (0 loop, 1 shot, 2 crush) at frame f.
inline float plantAngle(int a, int node, int f) {
  const float amp[3][2] = {{0.1f, 0.2f}, {0.3f, 0.5f}, {0.6f, 0.4f}};
  const int frames[3] = {60, 20, 30};
  return amp[a][node] * std::sin(kTwoPi * static_cast<float>(f) / static_cast<float>(frames[a]) + 0.3f * node);
}
inline Q turnZ(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

inline const V kTipAt = {0, 10, 0};

// The bones' inverse bind matrices as the model stores them.
inline M invBind(int bone) {
  M m = M::unit;
  m.m[1][3] = bone == 0 ? 1.5f : -10.0f;
  m.m[0][3] = bone == 0 ? 0.25f : 0.0f;
  return m;
}

// blendBones: how many bones carry a blend index (chained, each 10 above
// the last).
inline std::vector<u8> plantModel(const std::string& skeletonName, int blendBones = 2) {
  ov::sdb::SceneBuilder b(skeletonName);
  auto* green = b.addMaterial("leaf", {.diffuse = {40, 200, 60, 255}, .emission = {20, 120, 30, 255}});
  ov::sdb::Mesh stem = b.addBox("stem", {.format = "PNW2", .size = {2, 10, 2}, .blend = {0, 0, 255, 0}});
  ov::sdb::Mesh leaves = b.addBox("leaves", {.format = "PNW2", .size = {12, 4, 12}, .blend = {1, 1, 255, 0}});
  auto* skin = b.addShapeHeader(skeletonName, {{stem, green}, {leaves, green}});
  auto* skeleton = b.addSkeleton(skeletonName);
  std::string parent;
  for (int i = 0; i < blendBones; ++i) {
    const std::string name = i == 0 ? "j_root" : i == 1 ? "j_tip" : "j_extra" + std::to_string(i);
    ov::sdb::_sBone* bone = b.addBone(skeleton, name,
                                      {.parent = parent, .shapeHeader = i == 0 ? skin : nullptr, .blendIndex = i,
                                       .translation = i == 0 ? V{0, 0, 0} : kTipAt});
    bone->mtxDefault = invBind(i < 2 ? i : 1);
    parent = name;
  }
  return b.bytes();
}

// Animation a of the fixture (frames 60, 20, 30); extraNodes more animated
// nodes after the two.
inline ixo::writer::Animation plantAnimation(const std::string& name, int a, int extraNodes = 0, int frames = 0) {
  const int lengths[3] = {60, 20, 30};
  ixo::writer::Animation anim(name, frames > 0 ? frames : lengths[a]);
  const int nodes = 2 + extraNodes;
  for (int n = 0; n < nodes; ++n) {
    ixo::writer::NodeTrack& t = anim.nodes.emplace_back();
    t.name = n == 0 ? "j_root" : n == 1 ? "j_tip" : "j_extra" + std::to_string(n);
    t.translation = n == 0 ? V{0, 0, 0} : kTipAt;
    t.rotation = turnZ(0.05f * static_cast<float>(n + 1));  // the default pose
    for (int f = 0; f < anim.frames; ++f) {
      const Q q = turnZ(plantAngle(a, n < 2 ? n : 1, f));
      t.rotationKeys[2].samples.push_back(q.z);
      t.rotationKeys[3].samples.push_back(q.w);
    }
  }
  // A node without animation is not an animator.
  ixo::writer::NodeTrack& still = anim.nodes.emplace_back();
  still.name = "j_still";
  return anim;
}

inline std::vector<u8> fileBytes(const std::string& path) {
  std::vector<u8> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(static_cast<u8>(c));
    std::fclose(f);
  }
  return bytes;
}

// A square of leaves 12 wide across the x-y plane around the tip.
inline std::vector<u8> leavesCollision(const std::string& scratchPath) {
  vrbColliTools::BlockBuilder b;
  b.group(vrbColliTools::kColourThrough);
  b.triangle({-6, 4, 0}, {6, 4, 0}, {6, 16, 0});
  b.triangle({-6, 4, 0}, {6, 16, 0}, {-6, 16, 0});
  palvoren::Object* object = vrbColliTools::makeCollisionObject(b.words());
  const bool saved = vrbColliTools::saveObject(object, scratchPath);
  object->unlink();
  return saved ? fileBytes(scratchPath) : std::vector<u8>{};
}

// A plant kind's files for a bank archive: the model at its kind-table
// path, the animations and the collision file beside it.
struct PlantFiles {
  int kind = 1;
  int blendBones = 2;
  int extraNodes = 0;
  int loopFrames = 0;  // 0: 60
  bool shot = true, crush = true, loop = true, model = true;

  void addTo(vrbStageTools::StageArchive& files, const std::string& scratchDir) const {
    const SArrangeObject& d = *SAO_TBL[static_cast<size_t>(kind)];
    if (model) files.add(d.model, plantModel(d.skeleton, blendBones));
    // Beside the model: found by their names' ends.
    const std::string folder = std::string("plants/") + d.skeleton + "/";
    const bool want[3] = {loop, shot, crush};
    for (int a = 0; a < kPlantAnimNum; ++a) {
      if (!want[a] || (a > 0 && std::string(d.anims[a]) == d.anims[0])) continue;
      const std::string name = std::string(d.anims[a]).substr(0, std::string(d.anims[a]).size() - 4);
      files.add(folder + d.anims[a], ixo::writer::bytes(plantAnimation(name, a, extraNodes, a == 0 ? loopFrames : 0)));
    }
    if (d.collision != nullptr) files.add(folder + d.collision, leavesCollision(scratchDir + "/" + d.collision));
  }
};

}  // namespace planttest
