// Stage data for fixtures and the data set: the files one course area needs,
// made with the project's writers, and the archive the bank manager opens.
//
//   vrbStageTools::StageArchive stage;
//   stage.add("field/stage3/stage3.efo", vrbStageTools::stageModel("stage3", {"partsT_a", "partsT_b"}));
//   stage.add("field/stage3/a0.ixo",
//             vrbStageTools::courseSpline("a0", 600.0f, 60, vrbStageTools::linkAhead(600.0f, 90.0f)));
//   stage.addGround("field/stage3/a.pvo", 600.0f);
//   std::string error;
//   stage.pack(workDirectory, archivePath, &error);   // then vrbBankManager::openFileXaf
//
// - A stage model is a scene database with one skeleton per part name, each
//   of one bone carrying a box shape (the skeleton, bone and shape header
//   names start with the part name).
// - A course spline is an animation database of `frames` frames with one
//   camera whose eye runs straight from (0, 10, start) to (0, 10, start +
//   length) (a course may start behind its area's origin), and
//   one scene node, the first, carrying the link transform: where the next
//   area starts, in the compact form (a scene-node record) or the editor
//   form (a scene-node property) only.
// - A ground grid is a ground collision division (".pvo") under a course
//   of that length: from -halfWidth to +halfWidth across and from
//   start - halfWidth to start + length + halfWidth along (the course's
//   start, 0 unless the shape moves it), in cells of halfWidth, level at
//   y = 0 unless the ground shape gives ramps. A ground shape may add
//   ramps along the course (the ground's height linear across each, level
//   between them), walls (solid ones, or THROUGH fences that shots and
//   vertical queries pass) and a stretch of water: over the cells whose
//   middle lies in it a level water surface kWaterDepth above the highest
//   ground of the stretch (a ford the land vehicles cross on its bed).
//   The ground is cut at every cell border and ramp end, so that a
//   vertical query, which looks in the one cell under it, finds every
//   piece of it there. Without ramps a grid keeps the bytes it had before
//   ramps existed. A ground shape with a sea is open water instead: a sea
//   bed and a water surface over every cell, and level decks (rectangles,
//   cut at the cell borders) where the ground stands above the water; a
//   sea without its own water keeps the bed and the decks only, for an area
//   that floats on the still water of another area's grid under it.
//
// - An enemy-control model is a scene database with one skeleton of the
//   model's name whose root bones carry the given names and local
//   matrices: the arrangement points of a stage.
//
// Files come out the same for the same arguments. Errors: empty bytes, or
// false with a message. Not for the game itself: it allocates freely. Main
// thread only (the object system), with the reflection library started.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/tools/CollisionWriter.h"

namespace vrbStageTools {

using Bytes = std::vector<u8>;

// Where the next area starts, seen from the start of this one.
struct Link {
  ov::_sSerial::_sVector3d position{0.0f, 0.0f, 0.0f};
  ov::_sSerial::_sQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

// `ahead` along +z, turned by `yawDegrees` about the vertical axis (90
// takes +z to +x).
Link linkAhead(f32 ahead, f32 yawDegrees);

enum class SplineForm { kCompact, kEditor };

Bytes stageModel(const std::string& name, const std::vector<std::string>& parts);

// One arrangement point of an enemy-control model.
struct ControlBone {
  std::string name;
  ov::_sSerial::_sMatrix34 local = ov::_sSerial::_sMatrix34::unit;
};
Bytes enemyControlModel(const std::string& name, const std::vector<ControlBone>& bones);
// The eye starts `from` along z (0: at the area's origin) and runs `length`
// from there.
Bytes courseSpline(const std::string& name, f32 length, s32 frames, const Link& link,
                   SplineForm form = SplineForm::kCompact, f32 start = 0.0f);

// An upright wall of the ground grid from (x0, z0) to (x1, z1), y0 to y1,
// facing the right of that line seen from above; cut into pieces of a
// quarter cell so that every cell it crosses holds its part.
struct GroundWall {
  u32 colour;  // a material colour (vrbColliTools::kColourWall, kColourThrough)
  f32 x0, z0, x1, z1, y0, y1;
};

inline constexpr f32 kWaterDepth = 0.5f;

// A ramp along the course: from z = from to z = to the ground's height
// changes linearly by `rise` (below 0: down) and keeps its new height
// after it. The ramps of a shape run in order along the course, each
// longer than 0, none overlapping the next.
struct GroundRamp {
  f32 from, to, rise;
};

// A level deck of a sea: from x0 to x1 across, from z0 to z1 along, at y.
struct GroundDeck {
  f32 x0, z0, x1, z1, y;
};

// Open water over the whole grid: its surface at `level`, its bed (ground)
// at `bed`, and the decks above it.
struct GroundSea {
  f32 level = 0.0f, bed = 0.0f;
  std::vector<GroundDeck> decks;
  bool water = true;  // false: the bed and the decks only (level unused)
};

struct GroundShape {
  f32 length = 0.0f;
  f32 halfWidth = 100.0f;
  f32 start = 0.0f;  // where the course begins along z
  // The walls stand at their own heights, not on the ground: one crossing
  // a rise reaches into the ground, where nothing meets it.
  std::vector<GroundWall> walls;
  // Water along the course from waterFrom to waterTo; none when empty.
  f32 waterFrom = 0.0f, waterTo = 0.0f;
  std::vector<GroundRamp> ramps;  // none: a level ground
  // Set: open water in place of the level ground, the ramps and the stretch
  // of water (a sea takes no ramps).
  std::optional<GroundSea> sea;
};

// A stretch of the ground along the course from z0 to z1, its height
// running linearly from y0 to y1.
struct GroundStretch {
  f32 z0, z1, y0, y1;
};

// Why the shape cannot be written (its ramps out of order, overlapping,
// empty or not finite), or null when it can.
const char* groundFault(const GroundShape& shape);
// The ground's height at z along the course: 0 before the first ramp.
f32 groundHeight(const GroundShape& shape, f32 z);
// The ground from one end of the grid to the other, cut at the ramps'
// ends: the stretches a drawn ground repeats. One level stretch without
// ramps.
std::vector<GroundStretch> groundProfile(const GroundShape& shape);
// The height of the water's level surface (kWaterDepth above the highest
// ground from waterFrom to waterTo; a sea's level).
f32 waterHeight(const GroundShape& shape);
// The triangles of the ground grid, by cell, as the file holds them: for
// tests that link the ground straight into a collision manager. A shape
// with a fault gives a builder without triangles.
vrbColliTools::DivisionBuilder groundRows(const GroundShape& shape);

// Files by bank path (the first component is the archive's top directory).
class StageArchive {
 public:
  void add(const std::string& path, Bytes bytes) { m_files[path] = std::move(bytes); }
  void addGround(const std::string& path, f32 length, f32 halfWidth = 100.0f) {
    GroundShape shape;
    shape.length = length;
    shape.halfWidth = halfWidth;
    addGround(path, shape);
  }
  void addGround(const std::string& path, const GroundShape& shape) { m_grounds[path] = shape; }
  bool has(const std::string& path) const { return m_files.count(path) != 0 || m_grounds.count(path) != 0; }
  size_t size() const { return m_files.size() + m_grounds.size(); }

  // Writes the files by their bank paths under `directory` (made when
  // missing); false with the reason in *error.
  bool write(const std::string& directory, std::string* error) const;
  // Writes the files under `workDirectory` (made when missing) and packs
  // them into `archivePath`; false with the reason in *error.
  bool pack(const std::string& workDirectory, const std::string& archivePath, std::string* error) const;

 private:
  std::map<std::string, Bytes> m_files;
  std::map<std::string, GroundShape> m_grounds;
};

}  // namespace vrbStageTools
