/*
 * Builds a sample enemy's animation and collision files under a bank directory. The distinct
 * animation names in the species' table are matched by word to a motion, whose curves are sampled
 * frame by frame into joint tracks and saved; each collision row then gets a box of triangles.
 * Poses come from the frame number and fixed constants alone. Writing stops at the first failure,
 * and files saved before it stay on disk.
 */
#include "tools/dataset/FixtureSample.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string_view>

#include "anim/tools/AnimWriter.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemySample.h"
#include "tools/dataset/StageSet.h"

namespace dataset {

namespace {

using namespace fixture;
using Quaternion = ov::_sSerial::_sQuaternion;

constexpr f32 kPi = 3.14159265f;
constexpr char kAnimDirectory[] = "stage1/anim/enemy/spider/";
constexpr char kCollisionDirectory[] = "stage1/collision/";

// The chest joint's place on the pelvis, as the recipe has it.
constexpr f32 kChestY = 1.0f, kChestZ = 4.5f;

enum class Motion { kWait, kStep, kLunge, kFlinch, kFall };

// What a file's name says it shows, the first row whose word the name holds.
struct MotionRow {
  // Looked for anywhere in the file name, not just at its start.
  std::string_view word;
  Motion motion;
  // Must be at least 2, since animation() divides by frames - 1.
  s32 frames;
};
//                            word       motion           frames
constexpr MotionRow kMotions[] = {
    {"wait", Motion::kWait, 40},   {"walk", Motion::kStep, 20},  {"run", Motion::kStep, 12},
    {"attack", Motion::kLunge, 20}, {"damage", Motion::kFlinch, 12}, {"dead", Motion::kFall, 30},
};

// The axis must be of unit length, or the quaternion is not. A quarter turn about z, turn(0, 0, 1,
// kPi / 2), gives {0, 0, 0.707, 0.707}.
Quaternion turn(f32 ax, f32 ay, f32 az, f32 radians) {
  const f32 s = std::sin(radians / 2);
  return {ax * s, ay * s, az * s, std::cos(radians / 2)};
}

// Appends one frame to all seven channels, so they stay equally long; call it once per frame and
// in frame order.
void sample(ixo::writer::NodeTrack& track, const ov::_sSerial::_sVector3d& at, const Quaternion& q) {
  track.translationKeys[0].samples.push_back(at.x);
  track.translationKeys[1].samples.push_back(at.y);
  track.translationKeys[2].samples.push_back(at.z);
  track.rotationKeys[0].samples.push_back(q.x);
  track.rotationKeys[1].samples.push_back(q.y);
  track.rotationKeys[2].samples.push_back(q.z);
  track.rotationKeys[3].samples.push_back(q.w);
}

ixo::writer::Animation animation(const std::string& file, const MotionRow& row) {
  // The name stops at the first dot; without a dot, find gives npos and the whole name is kept.
  ixo::writer::Animation anim(file.substr(0, file.find('.')), row.frames, ixo::writer::kCompact);
  anim.nodes.resize(2);
  // References are taken after the resize, and pelvis and chest are not used once "offset" is
  // added below, which could move the elements.
  ixo::writer::NodeTrack& pelvis = anim.nodes[0];
  pelvis.name = "j_pelvis";
  ixo::writer::NodeTrack& chest = anim.nodes[1];
  chest.name = "j_chest";
  const Quaternion still{0, 0, 0, 1};
  for (s32 f = 0; f < row.frames; ++f) {
    const f32 t = static_cast<f32>(f) / static_cast<f32>(row.frames - 1);  // 0 to 1
    // Back at 0 on the last frame, so waits and steps end in the pose they began with.
    const f32 wave = std::sin(2 * kPi * t);
    switch (row.motion) {
      case Motion::kWait:
        sample(pelvis, {0, kSamplePelvisY + 0.6f * wave, 0}, still);
        sample(chest, {0, kChestY, kChestZ}, turn(1, 0, 0, 0.1f * wave));
        break;
      case Motion::kStep:
        // One sway to each side a cycle, but fabs makes the body rise on both.
        sample(pelvis, {0.5f * wave, kSamplePelvisY + 0.4f * std::fabs(wave), 0}, still);
        sample(chest, {0, kChestY, kChestZ}, turn(0, 1, 0, 0.2f * wave));
        break;
      case Motion::kLunge: {
        // Half a sine, 0 to 1 to 0: the chest is at z 7.5 at the middle and at rest at both ends.
        const f32 reach = std::sin(kPi * t);
        sample(pelvis, {0, kSamplePelvisY + reach, 0}, still);
        sample(chest, {0, kChestY + reach, kChestZ + 3.0f * reach}, turn(1, 0, 0, -0.5f * reach));
        break;
      }
      case Motion::kFlinch: {
        // Starts at full recoil, the chest at y 2 and z 2, and eases evenly back to rest.
        const f32 jerk = 1.0f - t;
        sample(pelvis, {0, kSamplePelvisY, -1.5f * jerk}, turn(1, 0, 0, -0.6f * jerk));
        sample(chest, {0, kChestY + jerk, kChestZ - 2.5f * jerk}, turn(1, 0, 0, -0.4f * jerk));
        break;
      }
      case Motion::kFall: {
        // Full at half time and held from there: of 30 frames, 15 to 29 lie still with the pelvis
        // at y 1.5.
        const f32 down = std::min(1.0f, 2.0f * t);
        sample(pelvis, {0, kSamplePelvisY - 2.5f * down, 0}, turn(0, 0, 1, 0.5f * kPi * down));
        sample(chest, {0, kChestY, kChestZ}, turn(1, 0, 0, 0.4f * down));
        break;
      }
    }
  }
  // The ground spider walks on these files by their root: a step carries
  // "offset" ahead, as the spiders' own walks do (the sample itself never
  // walks).
  if (row.motion == Motion::kStep) {
    ixo::writer::NodeTrack& root = anim.nodes.emplace_back();
    root.name = "offset";
    for (s32 f = 0; f < row.frames; ++f) sample(root, {0, 0, kWalkStep * static_cast<f32>(f)}, still);
  }
  return anim;
}

// A box of `size` on a side round the joint, its faces outward.
std::vector<s32> box(f32 size) {
  const f32 h = size / 2;
  using V = vrbColliTools::Vec3;
  vrbColliTools::BlockBuilder b;
  b.group(vrbColliTools::kColourEnemy);
  // Per face: its outward axis and sign; the corners run so that the
  // builder's normal, (V2 - V0) x (V1 - V0), points outward.
  for (int axis = 0; axis < 3; ++axis) {
    for (f32 sign : {-1.0f, 1.0f}) {
      // Corners go round the face in the u, v plane: (-,-), (+,-), (+,+), (-,+).
      V c[4];
      for (int i = 0; i < 4; ++i) {
        f32 p[3];
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        p[axis] = sign * h;
        p[u] = (i == 1 || i == 2) ? h : -h;
        p[v] = (i >= 2) ? h : -h;
        c[i] = {p[0], p[1], p[2]};
      }
      // On the +x face c1 - c0 is +y and c2 - c0 is +y+z, whose cross product is +x. The negative
      // side needs the opposite order.
      if (sign > 0) {
        b.triangle(c[0], c[2], c[1]).triangle(c[0], c[3], c[2]);
      } else {
        b.triangle(c[0], c[1], c[2]).triangle(c[0], c[2], c[3]);
      }
    }
  }
  return b.words();
}

// Judged by the error code, because create_directories also returns false when the directory is
// already there.
bool madeFor(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return !ec;
}

// The set drops names the table repeats and fixes the order of writing.
std::set<std::string> animationFiles() {
  std::set<std::string> files;
  for (const auto& row : Animation_Sample) files.insert(row.file);
  return files;
}

}  // namespace

int fixtureSampleAnimationCount() { return static_cast<int>(animationFiles().size()); }

bool writeFixtureSample(const std::string& bankDirectory, std::string* error) {
  for (const std::string& file : animationFiles()) {
    const MotionRow* row = nullptr;
    for (const MotionRow& r : kMotions) {
      // The first matching row is kept, so a name holding both "walk" and "damage" becomes a step.
      if (row == nullptr && file.find(r.word) != std::string::npos) row = &r;
    }
    const std::string path = bankDirectory + "/" + kAnimDirectory + file;
    // The row is tested first, as animation() dereferences it.
    if (row == nullptr || !madeFor(path) || !ixo::writer::save(animation(file, *row), path.c_str())) {
      if (error != nullptr) *error = row == nullptr ? "no motion for " + file : "cannot write " + path;
      return false;
    }
  }
  for (const auto& row : Collision_Sample) {
    const std::string path = bankDirectory + "/" + kCollisionDirectory + row.m_pFileName;
    VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(box(kSampleBox));
    const bool saved = object != nullptr && madeFor(path) && vrbColliTools::saveObject(object, path);
    // Unlinked before the result is looked at, so a failed save lets the object go too.
    if (object != nullptr) object->unlink();
    if (!saved) {
      if (error != nullptr) *error = "cannot write the collision file " + path;
      return false;
    }
  }
  return true;
}

}  // namespace dataset
