/*
 * Builds placeholder stage files in memory and writes them out as a directory tree or a packed
 * archive. Models and course splines become bytes at once, while ground shapes stay descriptions
 * until StageArchive::write turns them into collision grids. All ground code shares one grid
 * (gridStep, gridFrom, gridAlong) and one way of cutting it at ramp ends (cuts), so the drawn
 * profile, the water level and the collision triangles agree. The ramp code relies on ordered
 * ramps that do not overlap, so groundFault has to pass before cuts or groundHeight mean anything.
 */
#include "game/stage/tools/StageWriter.h"

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "anim/tools/AnimWriter.h"
#include "base/files/tools/XafWriter.h"
#include "engine/database/tools/SceneBuilder.h"

namespace vrbStageTools {

// A quaternion about y holds the sine and cosine of half the angle, hence 360 and not 180 in the
// conversion to radians: 90 degrees gives half = 0.785 and the rotation (0, 0.707, 0, 0.707). The
// position stays on +z whatever the turn, since the turn applies to the next area and not to the
// way there.
Link linkAhead(f32 ahead, f32 yawDegrees) {
  const f32 half = yawDegrees * 3.1415927f / 360.0f;
  return {{0.0f, 0.0f, ahead}, {0.0f, std::sin(half), 0.0f, std::cos(half)}};
}

// All parts share one material, but each gets its own box, shape header and skeleton, so that a
// part can be found by its name alone.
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
    // One bone that cannot be added voids the whole model, so a caller gets either all its points
    // or empty bytes.
    if (made == nullptr) return {};
    made->mtxLocal = bone.local;
    // The translation repeats the last column of the local matrix; the two have to change together
    // or the bone would hold two different places.
    made->translation = {bone.local.m[0][3], bone.local.m[1][3], bone.local.m[2][3]};
  }
  return b.bytes();
}

// The link node and the camera carry fixed values except for the eye's z, which gets one sample
// per frame. The form picks the writer's compact or editor layout for the same content.
Bytes courseSpline(const std::string& name, f32 length, s32 frames, const Link& link, SplineForm form, f32 start) {
  ixo::writer::Animation spline(name, frames,
                                form == SplineForm::kCompact ? ixo::writer::kCompact : ixo::writer::kEditor);
  ixo::writer::NodeTrack& node = spline.nodes.emplace_back();
  node.name = name + "_link";
  node.translation = link.position;
  node.rotation = link.rotation;
  ixo::writer::CameraTrack& camera = spline.cameras.emplace_back();
  camera.name = name + "_camera";
  camera.position = {0.0f, 10.0f, start};
  camera.target = {0.0f, 10.0f, start + 1.0f};
  camera.fovY = 0.8f;
  // The eye's z, sampled per frame: a straight line from the start over the
  // length.
  const s32 last = frames > 1 ? frames - 1 : 1;
  // Dividing by frames - 1 puts the last sample exactly at start + length: 600 over 601 frames
  // steps by 1 and ends at 600. A single frame divides by 1 instead of 0 and stays at the start.
  for (s32 f = 0; f < frames; ++f) {
    camera.keys[2].samples.push_back(start + length * static_cast<f32>(f) / static_cast<f32>(last));
  }
  return ixo::writer::bytes(spline);
}

namespace {

// Makes each leading part of the path in turn: "a/b/c" makes "a", "a/b", then "a/b/c". The search
// starts at index 1 so that the slash of an absolute path does not give an empty first part.
bool makeDirectories(const std::string& path) {
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = at == std::string::npos ? path : path.substr(0, at);
    // mkdir also fails when the directory is already there, so a failure counts only if the path
    // is not a directory afterwards.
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
  // Empty bytes skip fwrite, as an empty vector's data may be null, and leave an empty file.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports errors that show only when the buffer is flushed.
  return std::fclose(f) == 0 && written;
}

// The grid: cells of halfWidth, two across, from halfWidth before the
// course's start along.
f32 gridStep(const GroundShape& shape) { return shape.halfWidth > 0.0f ? shape.halfWidth : 1.0f; }
f32 gridFrom(const GroundShape& shape) { return shape.start - gridStep(shape); }
// Counts the cells that cover the course plus one cell before and one after, rounded up: length
// 600 with step 100 gives 8 cells, length 650 gives 9, so the grid may reach past the nominal end.
int gridAlong(const GroundShape& shape) {
  const f32 step = gridStep(shape);
  return static_cast<int>(std::ceil((shape.length + 2.0f * step) / step));
}

// z0, the ramps' ends strictly between z0 and z1 in order, then z1.
std::vector<f32> cuts(const GroundShape& shape, f32 z0, f32 z1) {
  std::vector<f32> at = {z0};
  for (const GroundRamp& r : shape.ramps) {
    for (f32 end : {r.from, r.to}) {
      // Comparing with the last cut drops ends before z0 and the doubled point where two ramps
      // touch: ramps 120 to 150 and 150 to 180 cut 100 to 200 at 120, 150 and 180. No strip of
      // zero length arises.
      if (end > at.back() && end < z1) at.push_back(end);
    }
  }
  at.push_back(z1);
  return at;
}

bool writeGround(const std::string& path, const GroundShape& shape) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && !makeDirectories(path.substr(0, slash))) return false;
  VRBPal::CollisionDivObject* ground = groundRows(shape).build();
  if (ground == nullptr) return false;
  const bool saved = vrbColliTools::saveObject(ground, path);
  // The result is kept in saved first, because the built object is let go of whether or not the
  // save worked.
  ground->unlink();
  return saved;
}

}  // namespace

// The text returned is the end of a sentence that StageArchive::write begins with the grid's path,
// so a new message has to read on from there.
const char* groundFault(const GroundShape& shape) {
  if (shape.sea && !shape.ramps.empty()) return "has ramps under a sea";
  if (!std::isfinite(shape.start)) return "has a start that is not finite";
  if (shape.sea) {
    const GroundSea& sea = *shape.sea;
    bool finite = std::isfinite(sea.level) && std::isfinite(sea.bed);
    for (const GroundDeck& d : sea.decks) {
      finite = finite && std::isfinite(d.x0) && std::isfinite(d.z0) && std::isfinite(d.x1) && std::isfinite(d.z1) &&
               std::isfinite(d.y);
    }
    if (!finite) return "has a sea that is not finite";
  }
  f32 end = -std::numeric_limits<f32>::infinity();
  for (const GroundRamp& r : shape.ramps) {
    if (!std::isfinite(r.from) || !std::isfinite(r.to) || !std::isfinite(r.rise)) return "has a ramp that is not finite";
    // The negated comparison refuses ramps of zero length as well, which groundHeight would
    // otherwise divide by.
    if (!(r.to > r.from)) return "has a ramp that does not run forward along the course";
    // A ramp may start exactly where the one before ends; only a start before that end is refused.
    if (r.from < end) return "has ramps out of order or overlapping";
    end = r.to;
  }
  return nullptr;
}

// Adds the full rise of each ramp already passed and a linear share of the one z lies on. With
// ramps 100 to 200 rising 10 and 300 to 400 rising -4, z = 150 gives 5, 250 gives 10, 350 gives 8
// and 500 gives 6. Stopping at the first ramp ahead is right only because the ramps are in order.
f32 groundHeight(const GroundShape& shape, f32 z) {
  f32 height = 0.0f;
  for (const GroundRamp& r : shape.ramps) {
    if (z <= r.from) break;
    if (z < r.to) return height + r.rise * ((z - r.from) / (r.to - r.from));
    height += r.rise;
  }
  return height;
}

std::vector<GroundStretch> groundProfile(const GroundShape& shape) {
  const f32 step = gridStep(shape);
  const f32 from = gridFrom(shape);
  const std::vector<f32> at = cuts(shape, from, from + step * static_cast<f32>(gridAlong(shape)));
  std::vector<GroundStretch> stretches;
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    stretches.push_back({at[i], at[i + 1], groundHeight(shape, at[i]), groundHeight(shape, at[i + 1])});
  }
  return stretches;
}

// Ground that is linear between cuts has its highest point at a cut, so looking at the cuts is
// enough. Water from 0 to 300 over a ramp from 100 to 200 rising 10 lies at 10.5.
f32 waterHeight(const GroundShape& shape) {
  if (shape.sea) return shape.sea->level;
  f32 highest = -std::numeric_limits<f32>::infinity();
  for (f32 z : cuts(shape, shape.waterFrom, shape.waterTo)) highest = std::max(highest, groundHeight(shape, z));
  return highest + kWaterDepth;
}

// Per cell the sea bed, the parts of the decks inside the cell and the
// water surface.
static void seaRows(vrbColliTools::DivisionBuilder& b, const GroundSea& sea, f32 step, f32 from, int across,
                    int along) {
  for (int z = 0; z < along; ++z) {
    for (int x = 0; x < across; ++x) {
      const f32 x0 = -step + step * static_cast<f32>(x), z0 = from + step * static_cast<f32>(z);
      const f32 x1 = x0 + step, z1 = z0 + step;
      b.plane(vrbColliTools::kColourGround, sea.bed, x0, z0, x1, z1);
      for (const GroundDeck& d : sea.decks) {
        const f32 dx0 = std::max(d.x0, x0), dx1 = std::min(d.x1, x1);
        const f32 dz0 = std::max(d.z0, z0), dz1 = std::min(d.z1, z1);
        // Only an overlap with some area makes a piece; a deck that merely touches the cell's
        // border adds nothing. A deck from -50 to 50 across and 50 to 150 along, on cells of 100
        // bordering at 0 and 100, becomes four pieces of 50 by 50.
        if (dx1 > dx0 && dz1 > dz0) b.plane(vrbColliTools::kColourGround, d.y, dx0, dz0, dx1, dz1);
      }
      if (sea.water) b.plane(vrbColliTools::kColourWater, sea.level, x0, z0, x1, z1);
    }
  }
}

// Per cell the ground in strips between its borders and the ramps' ends
// (one strip, the level plane, where no ramp ends), then its water.
vrbColliTools::DivisionBuilder groundRows(const GroundShape& shape) {
  const f32 step = gridStep(shape);
  const int across = 2;
  const int along = gridAlong(shape);
  const f32 from = gridFrom(shape);
  vrbColliTools::DivisionBuilder b(-step, from, step, step, across, along);
  // The fault check comes before any use of the ramps; the builder returned here has its grid set
  // up but no triangles.
  if (groundFault(shape) != nullptr) return b;
  const f32 water = waterHeight(shape);
  if (shape.sea) seaRows(b, *shape.sea, step, from, across, along);
  for (int z = 0; z < along && !shape.sea; ++z) {
    for (int x = 0; x < across; ++x) {
      const f32 x0 = -step + step * static_cast<f32>(x), z0 = from + step * static_cast<f32>(z);
      const f32 x1 = x0 + step;
      const std::vector<f32> at = cuts(shape, z0, z0 + step);
      for (size_t i = 0; i + 1 < at.size(); ++i) {
        const f32 y0 = groundHeight(shape, at[i]), y1 = groundHeight(shape, at[i + 1]);
        b.quad(vrbColliTools::kColourGround, {x0, y0, at[i]}, {x1, y0, at[i]}, {x1, y1, at[i + 1]},
               {x0, y1, at[i + 1]});
      }
      const f32 middle = z0 + step * 0.5f;
      // The range is half open, so an empty stretch takes no cell. With cells of 100, water from
      // 100 to 250 covers the cell from 100 to 200 (middle 150) but not the next (middle 250).
      if (middle >= shape.waterFrom && middle < shape.waterTo) {
        b.plane(vrbColliTools::kColourWater, water, x0, z0, x1, z0 + step);
      }
    }
  }
  // A triangle lives in the cell of its centroid only: short pieces keep a
  // long wall in every cell it crosses.
  for (const GroundWall& w : shape.walls) {
    const f32 length = std::hypot(w.x1 - w.x0, w.z1 - w.z0);
    // A wall of 600 on cells of 100 gives 24 pieces of 25; a wall of no length still gives one
    // piece.
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / (step * 0.25f))));
    for (int i = 0; i < pieces; ++i) {
      // Both ends come from whole-number fractions of the wall, so one piece's end equals the next
      // one's start and no gap opens from added rounding.
      const f32 a = static_cast<f32>(i) / static_cast<f32>(pieces), e = static_cast<f32>(i + 1) / static_cast<f32>(pieces);
      b.wall(w.colour, w.x0 + (w.x1 - w.x0) * a, w.z0 + (w.z1 - w.z0) * a, w.x0 + (w.x1 - w.x0) * e,
             w.z0 + (w.z1 - w.z0) * e, w.y0, w.y1);
    }
  }
  return b;
}

// Stops at the first failure and leaves the files already written in place. Plain files go first,
// then the grids, each in path order.
bool StageArchive::write(const std::string& directory, std::string* error) const {
  for (const auto& [path, bytes] : m_files) {
    if (!writeFile(directory + "/" + path, bytes)) {
      if (error != nullptr) *error = "cannot write " + directory + "/" + path;
      return false;
    }
  }
  for (const auto& [path, ground] : m_grounds) {
    // Checked before writing because groundRows answers a fault with an empty builder, which could
    // not tell the caller the reason.
    if (const char* fault = groundFault(ground); fault != nullptr) {
      if (error != nullptr) *error = "the ground grid " + path + " " + fault;
      return false;
    }
    if (!writeGround(directory + "/" + path, ground)) {
      if (error != nullptr) *error = "cannot write the ground grid " + directory + "/" + path;
      return false;
    }
  }
  return true;
}

bool StageArchive::pack(const std::string& workDirectory, const std::string& archivePath, std::string* error) const {
  // The packer takes a whole directory, so the files get a folder of their own, apart from
  // whatever else the work directory holds, such as the archive itself.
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
