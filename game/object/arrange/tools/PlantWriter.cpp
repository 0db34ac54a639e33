/*
 * Writes the files of a test plant: a skinned model with a stem and a crown, its animations, and a
 * collision square on the leaves. PlantFiles::addTo takes the file names from the plant table and
 * puts the chosen files into a stage archive, calling the other writers for their bytes. Model and
 * animations share bone names and offsets, and plantAngle gives the keys, so a test can work out a
 * pose from the same functions and compare it with what the plant computes.
 */
#include "game/object/arrange/tools/PlantWriter.h"

#include <cmath>
#include <cstdio>

#include "engine/database/Bone.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/object/arrange/ArrangePlant.h"

namespace vrbPlantTools {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kFrames[kPlantAnimNum] = {60, 20, 30};
// Root and tip amplitudes of the loop, the shot and the crush; the tip's
// turn runs ahead of the root's, so the crown sways wider than the stem.
constexpr float kAmplitude[kPlantAnimNum][2] = {{0.15f, 0.25f}, {0.3f, 0.5f}, {0.6f, 0.4f}};
constexpr float kPhase[2] = {0.5f, 0.8f};

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<u8> fileBytes(const std::string& path) {
  std::vector<u8> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(static_cast<u8>(c));
    std::fclose(f);
  }
  return bytes;
}

// Used for skeleton and animation alike, so that node n carries the name of bone n; the third bone
// is "j_extra2".
std::string boneName(int i) { return i == 0 ? "j_root" : i == 1 ? "j_tip" : "j_extra" + std::to_string(i); }

}  // namespace

// Frame 0 of the loop turns the root by 0.15 * sin(0.5), about 0.072. The divisor is the standard
// length even for a shortened loop, so a loop of 4 frames holds the first 4 keys of the 60. There
// are amplitudes for nodes 0 and 1 only.
float plantAngle(int a, int node, int f) {
  return kAmplitude[a][node] *
         std::sin(kTwoPi * static_cast<float>(f) / static_cast<float>(kFrames[a]) + kPhase[node]);
}

Q turnZ(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

M invBind(int bone) {
  M m = M::unit;
  // The stem box rises from the root; the crown sits on the tip.
  m.m[1][3] = bone == 0 ? 5.0f : 2.0f;
  return m;
}

std::vector<u8> plantModel(const std::string& skeletonName, int blendBones) {
  ov::sdb::SceneBuilder b(skeletonName);
  // Skinned by two matrices a vertex: the lit two-weight program (0x10A),
  // the only kind that skins.
  auto* stemMat = b.addMaterial("stem", {.ambient = {120, 80, 40, 255}, .diffuse = {120, 80, 40, 255},
                                         .specular = {0, 0, 0, 255}, .shaderDesc = 0x10A});
  auto* leafMat = b.addMaterial("leaf", {.ambient = {40, 180, 60, 255}, .diffuse = {40, 180, 60, 255},
                                         .specular = {0, 0, 0, 255}, .shaderDesc = 0x10A});
  // The stem names matrix 0 twice and the leaves matrix 1 twice, so each box moves stiffly with
  // one bone. The leaves therefore need at least two blend bones.
  ov::sdb::Mesh stem = b.addBox("stem", {.format = "PNW2", .size = {2, 10, 2}, .blend = {0, 0, 255, 0}});
  ov::sdb::Mesh leaves = b.addBox("leaves", {.format = "PNW2", .size = {12, 4, 12}, .blend = {1, 1, 255, 0}});
  auto* skin = b.addShapeHeader(skeletonName, {{stem, stemMat}, {leaves, leafMat}});
  auto* skeleton = b.addSkeleton(skeletonName);
  std::string parent;
  for (int i = 0; i < blendBones; ++i) {
    const std::string name = boneName(i);
    ov::sdb::_sBone* bone = b.addBone(skeleton, name,
                                      {.parent = parent, .shapeHeader = i == 0 ? skin : nullptr, .blendIndex = i,
                                       .translation = i == 0 ? V{0, 0, 0} : kTipAt});
    // Bones past the tip reuse its bind; the tests rely on this when they expect those bones to
    // follow the last animated one.
    bone->mtxDefault = invBind(i < 2 ? i : 1);
    parent = name;
  }
  return b.bytes();
}

ixo::writer::Animation plantAnimation(const std::string& name, int a, int extraNodes, int frames) {
  // A frame count of 0 stands for the animation's standard length.
  ixo::writer::Animation anim(name, frames > 0 ? frames : kFrames[a]);
  for (int n = 0; n < 2 + extraNodes; ++n) {
    ixo::writer::NodeTrack& t = anim.nodes.emplace_back();
    t.name = boneName(n);
    t.translation = n == 0 ? V{0, 0, 0} : kTipAt;
    t.rotation = turnZ(0.05f * static_cast<float>(n + 1));  // the default pose
    for (int f = 0; f < anim.frames; ++f) {
      // Extra nodes take the tip's angles, as there are no amplitudes beyond node 1.
      const Q q = turnZ(plantAngle(a, n < 2 ? n : 1, f));
      // A turn about z has no x or y part, so z and w are the two components that need keys.
      t.rotationKeys[2].samples.push_back(q.z);
      t.rotationKeys[3].samples.push_back(q.w);
    }
  }
  // A node without animation is no animator.
  anim.nodes.emplace_back().name = "j_still";
  return anim;
}

std::vector<u8> leavesCollision(const std::string& scratchPath) {
  // A square of leaves 12 wide across the x-y plane around the tip.
  vrbColliTools::BlockBuilder b;
  b.group(vrbColliTools::kColourThrough);
  b.triangle({-6, 4, 0}, {6, 4, 0}, {6, 16, 0});
  b.triangle({-6, 4, 0}, {6, 16, 0}, {-6, 16, 0});
  palvoren::Object* object = vrbColliTools::makeCollisionObject(b.words());
  // The object is saved to a scratch file and read back as bytes. It is unlinked whether or not
  // the save worked, and a failed save returns no bytes.
  const bool saved = vrbColliTools::saveObject(object, scratchPath);
  object->unlink();
  return saved ? fileBytes(scratchPath) : std::vector<u8>{};
}

void PlantFiles::addTo(vrbStageTools::StageArchive& files, const std::string& scratchDir,
                       const std::string& prefix) const {
  const SArrangeObject& d = *SAO_TBL[static_cast<size_t>(kind)];
  if (model) files.add(prefix + d.model, plantModel(d.skeleton, blendBones));
  const std::string folder = prefix + "plants/" + d.skeleton + "/";
  const bool want[kPlantAnimNum] = {loop, shot, crush};
  for (int a = 0; a < kPlantAnimNum; ++a) {
    const std::string file = d.anims[a];
    // The rope and the vine name the loop's file for their shot too; without this test the shot's
    // keys would be added under the loop's name.
    if (!want[a] || (a > 0 && file == d.anims[0])) continue;
    const std::string name = file.substr(0, file.size() - 4);
    // Cuts the four characters of ".ixo" for the name inside the file. loopFrames reaches the loop
    // alone; the shot and the crush pass 0 and keep their lengths.
    files.add(folder + file, ixo::writer::bytes(plantAnimation(name, a, extraNodes, a == 0 ? loopFrames : 0)));
  }
  if (d.collision != nullptr) files.add(folder + d.collision, leavesCollision(scratchDir + "/" + d.collision));
}

}  // namespace vrbPlantTools
