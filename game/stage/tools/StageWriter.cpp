#include "game/stage/tools/StageWriter.h"

#include <sys/stat.h>
#include <algorithm>
#include <cmath>

#include "anim/tools/AnimWriter.h"
#include "base/files/tools/XafWriter.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/collision/tools/CollisionWriter.h"

namespace vrbStageTools {

Link linkAhead(f32 ahead, f32 yawDegrees) {
  const f32 half = yawDegrees * 3.1415927f / 360.0f;
  return {{0.0f, 0.0f, ahead}, {0.0f, std::sin(half), 0.0f, std::cos(half)}};
}

Bytes stageModel(const std::string& name, const std::vector<std::string>& parts) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {});
  for (const std::string& part : parts) {
    auto* header = b.addShapeHeader(part + "_box", {{b.addBox(part + "_box"), material}});
    auto* skeleton = b.addSkeleton(part);
    b.addBone(skeleton, part + "_bone", {.shapeHeader = header});
  }
  return b.bytes();
}

Bytes enemyControlModel(const std::string& name, const std::vector<ControlBone>& bones) {
  ov::sdb::SceneBuilder b(name);
  auto* skeleton = b.addSkeleton(name);
  for (const ControlBone& bone : bones) {
    ov::_sSerial::_sBone* made = b.addBone(skeleton, bone.name);
    if (made == nullptr) return {};
    made->mtxLocal = bone.local;
    made->translation = {bone.local.m[0][3], bone.local.m[1][3], bone.local.m[2][3]};
  }
  return b.bytes();
}

Bytes courseSpline(const std::string& name, f32 length, s32 frames, const Link& link, SplineForm form) {
  ixo::writer::Animation spline(name, frames,
                                form == SplineForm::kCompact ? ixo::writer::kCompact : ixo::writer::kEditor);
  ixo::writer::NodeTrack& node = spline.nodes.emplace_back();
  node.name = name + "_link";
  node.translation = link.position;
  node.rotation = link.rotation;
  ixo::writer::CameraTrack& camera = spline.cameras.emplace_back();
  camera.name = name + "_camera";
  camera.position = {0.0f, 10.0f, 0.0f};
  camera.target = {0.0f, 10.0f, 1.0f};
  camera.fovY = 0.8f;
  // The eye's z, sampled per frame: a straight line from 0 to the length.
  const s32 last = frames > 1 ? frames - 1 : 1;
  for (s32 f = 0; f < frames; ++f) {
    camera.keys[2].samples.push_back(length * static_cast<f32>(f) / static_cast<f32>(last));
  }
  return ixo::writer::bytes(spline);
}

namespace {

bool makeDirectories(const std::string& path) {
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = at == std::string::npos ? path : path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0) {
      struct stat st {};
      if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    if (at == std::string::npos) return true;
  }
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && !makeDirectories(path.substr(0, slash))) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// One level plane per cell, so that every cell of the division holds ground.
bool writeGround(const std::string& path, const GroundShape& shape) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && !makeDirectories(path.substr(0, slash))) return false;
  const f32 step = shape.halfWidth > 0.0f ? shape.halfWidth : 1.0f;
  const int across = 2;
  const int along = static_cast<int>(std::ceil((shape.length + 2.0f * step) / step));
  vrbColliTools::DivisionBuilder b(-step, -step, step, step, across, along);
  for (int z = 0; z < along; ++z) {
    for (int x = 0; x < across; ++x) {
      const f32 x0 = -step + step * static_cast<f32>(x), z0 = -step + step * static_cast<f32>(z);
      b.plane(vrbColliTools::kColourGround, 0.0f, x0, z0, x0 + step, z0 + step);
      const f32 middle = z0 + step * 0.5f;
      if (middle >= shape.waterFrom && middle < shape.waterTo) {
        b.plane(vrbColliTools::kColourWater, kWaterDepth, x0, z0, x0 + step, z0 + step);
      }
    }
  }
  // A triangle lives in the cell of its centroid only: short pieces keep a
  // long wall in every cell it crosses.
  for (const GroundWall& w : shape.walls) {
    const f32 length = std::hypot(w.x1 - w.x0, w.z1 - w.z0);
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / (step * 0.25f))));
    for (int i = 0; i < pieces; ++i) {
      const f32 a = static_cast<f32>(i) / static_cast<f32>(pieces), e = static_cast<f32>(i + 1) / static_cast<f32>(pieces);
      b.wall(w.colour, w.x0 + (w.x1 - w.x0) * a, w.z0 + (w.z1 - w.z0) * a, w.x0 + (w.x1 - w.x0) * e,
             w.z0 + (w.z1 - w.z0) * e, w.y0, w.y1);
    }
  }
  VRBPal::CollisionDivObject* ground = b.build();
  if (ground == nullptr) return false;
  const bool saved = vrbColliTools::saveObject(ground, path);
  ground->unlink();
  return saved;
}

}  // namespace

bool StageArchive::write(const std::string& directory, std::string* error) const {
  for (const auto& [path, bytes] : m_files) {
    if (!writeFile(directory + "/" + path, bytes)) {
      if (error != nullptr) *error = "cannot write " + directory + "/" + path;
      return false;
    }
  }
  for (const auto& [path, ground] : m_grounds) {
    if (!writeGround(directory + "/" + path, ground)) {
      if (error != nullptr) *error = "cannot write the ground grid " + directory + "/" + path;
      return false;
    }
  }
  return true;
}

bool StageArchive::pack(const std::string& workDirectory, const std::string& archivePath, std::string* error) const {
  const std::string source = workDirectory + "/stage_files";
  if (!write(source, error)) return false;
  char message[256] = {};
  if (!brevo::xaf::packDirectory(source.c_str(), archivePath.c_str(), {}, message, sizeof message)) {
    if (error != nullptr) *error = message;
    return false;
  }
  return true;
}

}  // namespace vrbStageTools
