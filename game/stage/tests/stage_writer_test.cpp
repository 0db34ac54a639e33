// The stage-data writer: course splines read back in both forms (the eye's
// straight line, the link node), the ground grid's cells, the model's
// skeletons, and the same bytes for the same arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "anim/AnimDatabase.h"
#include "base/reflection/Serializer.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionType.h"
#include "game/collision/VRBPal.h"
#include "game/collision/tests/CollisionWorld.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/stage/tools/StageWriter.h"
#include "testkit/TempDir.h"

namespace stage_writer_test {

namespace {

using vrbStageTools::SplineForm;

TEST(StageWriter, CourseSplinesRunStraightAndCarryTheLink) {
  ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
  const vrbStageTools::Link link = vrbStageTools::linkAhead(600.0f, 90.0f);
  EXPECT_NEAR(link.rotation.y, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(link.rotation.w, std::sqrt(0.5f), 1e-6f);
  // From the area's origin, and from a start behind it.
  for (const auto& [form, from] : {std::pair{SplineForm::kCompact, 0.0f}, std::pair{SplineForm::kEditor, 0.0f},
                                   std::pair{SplineForm::kCompact, -200.0f}}) {
    SCOPED_TRACE(std::string(form == SplineForm::kCompact ? "compact" : "editor") + " from " + std::to_string(from));
    const vrbStageTools::Bytes bytes = vrbStageTools::courseSpline("course", 600.0f, 61, link, form, from);
    EXPECT_EQ(bytes, vrbStageTools::courseSpline("course", 600.0f, 61, link, form, from));
    ixo::AnimDatabase* db = ixo::AnimDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->_pSceneProperty->_frameNumber, 61);
    ASSERT_EQ(db->_cameraPropertyVector.getSize(), 1);
    const ixo::CameraProperty& camera = *db->_cameraPropertyVector[0];
    for (int frame : {0, 30, 60}) {
      EXPECT_FLOAT_EQ(camera.calcChannel(0, static_cast<float>(frame), camera._position.x), 0.0f);
      EXPECT_FLOAT_EQ(camera.calcChannel(1, static_cast<float>(frame), camera._position.y), 10.0f);
      EXPECT_FLOAT_EQ(camera.calcChannel(2, static_cast<float>(frame), camera._position.z), from + 10.0f * frame);
    }
    if (form == SplineForm::kCompact) {
      EXPECT_EQ(db->_sceneNodePropertyVector.getSize(), 0);
      ASSERT_EQ(db->_sceneNodePrimitiveVector.getSize(), 1);
      const ixo::SceneNodePropertyPrimitive& node = db->_sceneNodePrimitiveVector[0];
      EXPECT_EQ(node._translation, link.position);
      EXPECT_NEAR(node._quaternion.y, 23170, 1);  // sqrt(0.5) x 32767
      EXPECT_NEAR(node._quaternion.w, 23170, 1);
    } else {
      EXPECT_EQ(db->_sceneNodePrimitiveVector.getSize(), 0);
      ASSERT_EQ(db->_sceneNodePropertyVector.getSize(), 1);
      EXPECT_EQ(db->_sceneNodePropertyVector[0]->_translation, link.position);
      EXPECT_EQ(db->_sceneNodePropertyVector[0]->_quaternion, link.rotation);
    }
  }
  // A course that starts behind its area's origin runs as far from there.
  {
    const vrbStageTools::Bytes bytes =
        vrbStageTools::courseSpline("behind", 600.0f, 61, link, SplineForm::kCompact, -600.0f);
    ixo::AnimDatabase* db = ixo::AnimDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0);
    ASSERT_NE(db, nullptr);
    const ixo::CameraProperty& camera = *db->_cameraPropertyVector[0];
    for (int frame : {0, 30, 60}) {
      EXPECT_FLOAT_EQ(camera.calcChannel(2, static_cast<float>(frame), camera._position.z), 10.0f * frame - 600.0f);
    }
  }
  ixo::AnimDatabase::terminate();
}

TEST(StageWriter, GroundCoversTheCourseAndTheArchivePacks) {
  vrtest::TempDir dir("stagewriter");
  vrbStageTools::StageArchive archive;
  archive.addGround("field/g/ground.pvo", 600.0f, 100.0f);
  archive.add("field/g/model.efo", vrbStageTools::stageModel("model", {"partsX_a", "partsX_b"}));
  std::string error;
  ASSERT_TRUE(archive.pack(dir.path(), dir.file("g.xaf"), &error)) << error;
  EXPECT_FALSE(vrtest::readFile(dir.file("g.xaf")).empty());

  palvoren::Serializer reader;
  auto* ground = static_cast<VRBPal::CollisionDivObject*>(
      reader.deserialize(dir.file("stage_files/field/g/ground.pvo").c_str()));
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->m_fGridStartX, -100.0f);
  EXPECT_EQ(ground->m_fGridStartZ, -100.0f);
  EXPECT_EQ(ground->m_iGridNumX, 2);
  EXPECT_EQ(ground->m_iGridNumZ, 8);  // -100 to 700
  for (s32 i = 0; i < ground->m_DataTbl.getSize(); ++i) EXPECT_NE(ground->m_DataTbl[i], nullptr) << i;
  ground->unlink();

  // An archive that cannot be written says why.
  EXPECT_FALSE(archive.pack(dir.file("g.xaf"), dir.file("h.xaf"), &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// A ground shape's walls reach every cell they cross, its water lies over
// the grass of the cells in the stretch only.
TEST(StageWriter, GroundShapeStandsWallsAndFencesAndLaysWater) {
  using vrbColliTools::kColourGround, vrbColliTools::kColourThrough, vrbColliTools::kColourWall,
      vrbColliTools::kColourWater;
  vrtest::TempDir dir("stagewriter");
  vrbStageTools::GroundShape shape;
  shape.length = 600.0f;
  shape.walls.push_back({kColourWall, 60.0f, 50.0f, 60.0f, 450.0f, 0.0f, 80.0f});
  shape.walls.push_back({kColourThrough, -100.0f, 150.0f, 0.0f, 150.0f, 0.0f, 6.0f});
  shape.waterFrom = 300.0f;
  shape.waterTo = 400.0f;
  vrbStageTools::StageArchive archive;
  archive.addGround("g/ground.pvo", shape);
  std::string error;
  ASSERT_TRUE(archive.write(dir.path(), &error)) << error;
  palvoren::Serializer reader;
  auto* ground = static_cast<VRBPal::CollisionDivObject*>(reader.deserialize(dir.file("g/ground.pvo").c_str()));
  ASSERT_NE(ground, nullptr);
  auto holds = [&](int x, int z, u32 colour) {
    const VRBPal::CollisionObject* cell = ground->m_DataTbl[x + z * ground->m_iGridNumX];
    if (cell == nullptr) return false;
    for (s32 i = 0; i < cell->m_Data.getSize(); ++i) {
      if (static_cast<u32>(cell->m_Data[i]) == colour) return true;
    }
    return false;
  };
  // Cells are 100 wide from -100: column 1 is x 0 to 100, row z + 1 is z*100
  // to z*100 + 100.
  struct Cell {
    int x, z;
    u32 colour;
    bool held;
  } const cells[] = {
      {1, 1, kColourWall, true},  {1, 3, kColourWall, true},  {1, 5, kColourWall, true},
      {0, 3, kColourWall, false}, {1, 6, kColourWall, false}, {0, 2, kColourThrough, true},
      {1, 2, kColourThrough, false}, {0, 4, kColourWater, true}, {1, 4, kColourWater, true},
      {0, 3, kColourWater, false}, {1, 5, kColourWater, false}, {0, 4, kColourGround, true},
      {0, 3, kColourGround, true},  {1, 5, kColourGround, true},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(holds(c.x, c.z, c.colour), c.held) << "cell " << c.x << ", " << c.z << " colour " << std::hex << c.colour;
  }
  ground->unlink();
}

// FNV-1a of a file's bytes.
u64 fingerprint(const std::vector<u8>& bytes) {
  u64 h = 14695981039346656037ull;
  for (u8 b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Grounds without ramps keep the bytes they had before ramps existed: a
// plain grid, and one with walls, a fence and water as the fixture course
// stands them.
TEST(StageWriter, GroundsWithoutRampsKeepTheirBytes) {
  using vrbColliTools::kColourThrough, vrbColliTools::kColourWall;
  vrbStageTools::GroundShape walled;
  walled.length = 600.0f;
  walled.walls.push_back({kColourWall, 60.0f, 0.0f, 60.0f, 600.0f, 0.0f, 80.0f});
  walled.walls.push_back({kColourWall, -60.0f, 600.0f, -60.0f, 0.0f, 0.0f, 80.0f});
  walled.walls.push_back({kColourThrough, -100.0f, 150.0f, 100.0f, 150.0f, 0.0f, 6.0f});
  walled.waterFrom = 300.0f;
  walled.waterTo = 400.0f;
  vrtest::TempDir dir("stagewriter");
  vrbStageTools::StageArchive archive;
  archive.addGround("plain.pvo", 600.0f, 100.0f);
  archive.addGround("narrow.pvo", 250.0f, 40.0f);
  archive.addGround("walled.pvo", walled);
  std::string error;
  ASSERT_TRUE(archive.write(dir.path(), &error)) << error;
  struct Golden {
    const char* file;
    size_t size;
    u64 fingerprint;
  } const goldens[] = {
      {"plain.pvo", 3840, 0x7ab09803405703b7ull},
      {"narrow.pvo", 4288, 0xb2c8090de612b773ull},
      {"walled.pvo", 10848, 0x42dbfe7fbbfcf826ull},
  };
  for (const Golden& g : goldens) {
    const std::vector<u8> bytes = vrtest::readFile(dir.file(g.file));
    EXPECT_EQ(bytes.size(), g.size) << g.file;
    EXPECT_EQ(fingerprint(bytes), g.fingerprint) << g.file;
  }
}

// A course with a rise across a cell border, a fall that ends on one, and
// a dip under its water: the land module's own vertical query answers the
// ground's height on and off the ramps, the water's level surface over the
// highest ground of the stretch, and the drawn profile the same heights.
class GroundSlope : public vrtest::CollisionWorld {
 protected:
  GroundSlope() {
    ground.m_iType = vrbColli::KIND_LAND;
    water.m_iType = vrbColli::KIND_WATER;
  }
  // Writes the shape as the stage file "g/<name>.pvo" and links a land
  // module over it (m_land), to be asked through `ground` and `water`.
  void link(const vrbStageTools::GroundShape& shape, const char* name) {
    const std::string path = std::string("g/") + name + ".pvo";
    vrbStageTools::StageArchive archive;
    archive.addGround(path, shape);
    std::string error;
    ASSERT_TRUE(archive.write(m_dir.path(), &error)) << error;
    palvoren::Serializer reader;
    palvoren::Object* file = reader.deserialize(m_dir.file(path).c_str());
    ASSERT_NE(file, nullptr);
    m_land = std::make_unique<VRBCollisionLandModule>(file, name);
    file->unlink();
    ASSERT_TRUE(m_land->isLinked());
  }
  vrtest::TempDir m_dir{"stagewriter"};
  std::unique_ptr<VRBCollisionLandModule> m_land;
  VRBCollisionCheckModule ground, water;
  static vrbStageTools::GroundShape shape() {
    vrbStageTools::GroundShape s;
    s.length = 600.0f;
    s.waterFrom = 300.0f;
    s.waterTo = 400.0f;
    s.ramps = {{170.0f, 230.0f, 12.0f}, {260.0f, 300.0f, -12.0f}, {320.0f, 340.0f, -4.0f}, {360.0f, 380.0f, 4.0f}};
    return s;
  }
};

TEST_F(GroundSlope, TheLandModuleAnswersTheRampsHeightsAndTheProfileAgrees) {
  const vrbStageTools::GroundShape slope = shape();
  ASSERT_NO_FATAL_FAILURE(link(slope, "slope"));
  VRBCollisionLandModule& land = *m_land;
  // The height found straight below a point 20 above `y`, NaN for none.
  auto below = [&](const VRBCollisionCheckModule& check, f32 x, f32 z, f32 y) {
    return land.getCollisionV(&check, {x, y + 20.0f, z}, nullptr) != 0 ? s_nlColliResult.pos.y : std::nanf("");
  };
  struct Point {
    const char* where;
    f32 x, z, height;
  } const points[] = {
      {"before the rise", -50.0f, 100.0f, 0.0f},
      {"the rise's foot", 50.0f, 170.0f, 0.0f},
      {"a quarter up", 50.0f, 185.0f, 3.0f},
      {"a hair below a cell border", -20.0f, 199.99f, 5.998f},
      {"on the cell border", -20.0f, 200.0f, 6.0f},
      {"three quarters up", 99.0f, 215.0f, 9.0f},
      {"the rise's top", 0.0f, 230.0f, 12.0f},
      {"the level top", -99.0f, 245.0f, 12.0f},
      {"halfway down", 0.0f, 280.0f, 6.0f},
      {"the fall's foot on a cell border", 0.0f, 300.0f, 0.0f},
      {"halfway into the dip", 30.0f, 330.0f, -2.0f},
      {"the dip's bed", 30.0f, 350.0f, -4.0f},
      {"past the water", 0.0f, 500.0f, 0.0f},
      {"the far end", 0.0f, 699.0f, 0.0f},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.where);
    EXPECT_NEAR(below(ground, p.x, p.z, p.height), p.height, 1e-3f);
    EXPECT_NEAR(vrbStageTools::groundHeight(slope, p.z), p.height, 1e-3f);
  }
  // The rise replaces the level ground: just under its top nothing is
  // found below.
  EXPECT_TRUE(std::isnan(below(ground, 0.0f, 245.0f, -19.5f)));
  // The water is level over the dip, kWaterDepth above the stretch's
  // highest ground, and only over the stretch.
  EXPECT_EQ(vrbStageTools::waterHeight(slope), vrbStageTools::kWaterDepth);
  for (f32 z : {305.0f, 330.0f, 350.0f, 395.0f}) {
    EXPECT_NEAR(below(water, 10.0f, z, 0.0f), vrbStageTools::kWaterDepth, 1e-5f) << z;
  }
  EXPECT_TRUE(std::isnan(below(water, 10.0f, 250.0f, 12.0f)));
  // The drawn ground's stretches run end to end over the grid, cut at the
  // ramps' ends, and the collision answers their heights in between.
  const std::vector<vrbStageTools::GroundStretch> profile = vrbStageTools::groundProfile(slope);
  ASSERT_EQ(profile.size(), 2 * slope.ramps.size() + 1);
  EXPECT_EQ(profile.front().z0, -100.0f);
  EXPECT_EQ(profile.back().z1, 700.0f);
  for (size_t i = 0; i < profile.size(); ++i) {
    const vrbStageTools::GroundStretch& s = profile[i];
    if (i > 0) {
      EXPECT_EQ(s.z0, profile[i - 1].z1) << i;
    }
    for (f32 t : {0.1f, 0.5f, 0.9f}) {
      const f32 z = s.z0 + (s.z1 - s.z0) * t, y = s.y0 + (s.y1 - s.y0) * t;
      EXPECT_NEAR(below(ground, -40.0f, z, y), y, 1e-3f) << z;
    }
  }
}

// Open water: the land module finds a deck's height on it (across a cell
// border, where the writer cut it) and the sea bed off the decks, and the
// sea's level everywhere, over the decks too.
TEST_F(GroundSlope, ASeaHasItsBedItsDecksAndItsLevelEverywhere) {
  vrbStageTools::GroundShape sea;
  sea.length = 600.0f;
  sea.halfWidth = 300.0f;
  sea.sea = vrbStageTools::GroundSea{-20.0f, -60.0f, {{-70.0f, 200.0f, 70.0f, 350.0f, 0.0f}}};
  ASSERT_NO_FATAL_FAILURE(link(sea, "sea"));
  VRBCollisionLandModule& land = *m_land;
  auto below = [&](const VRBCollisionCheckModule& check, f32 x, f32 z) {
    return land.getCollisionV(&check, {x, 50.0f, z}, nullptr) != 0 ? s_nlColliResult.pos.y : std::nanf("");
  };
  struct Point {
    const char* where;
    f32 x, z, ground;
  } const points[] = {
      {"the deck, left of the border", -60.0f, 250.0f, 0.0f},
      {"the deck, right of the border", 60.0f, 340.0f, 0.0f},
      {"the deck's far cell", 10.0f, 210.0f, 0.0f},
      {"beside the deck", 100.0f, 250.0f, -60.0f},
      {"behind the course's start", -250.0f, -250.0f, -60.0f},
      {"past the deck", 0.0f, 400.0f, -60.0f},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.where);
    EXPECT_NEAR(below(ground, p.x, p.z), p.ground, 1e-4f);
    EXPECT_NEAR(below(water, p.x, p.z), -20.0f, 1e-4f);
  }
  EXPECT_EQ(vrbStageTools::waterHeight(sea), -20.0f);
}

// A sea without water of its own, its course starting behind the origin:
// its grid reaches from halfWidth before that start, with the bed and the
// decks and no water anywhere.
TEST_F(GroundSlope, ASeaWithoutWaterKeepsItsBedAndDecksFromItsStart) {
  vrbStageTools::GroundShape sea;
  sea.length = 600.0f;
  sea.halfWidth = 150.0f;
  sea.start = -600.0f;
  sea.sea = vrbStageTools::GroundSea{-20.0f, -60.0f, {{-70.0f, -400.0f, 70.0f, -270.0f, 0.0f}}, false};
  ASSERT_NO_FATAL_FAILURE(link(sea, "sea"));
  VRBCollisionLandModule& land = *m_land;
  struct Point {
    const char* where;
    f32 x, z, ground;
  } const points[] = {
      {"the deck", 10.0f, -300.0f, 0.0f},
      {"just inside the grid's first cell", -140.0f, -745.0f, -60.0f},
      {"beside the deck", 100.0f, -300.0f, -60.0f},
      {"the grid's last cell", 140.0f, 145.0f, -60.0f},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.where);
    EXPECT_NE(land.getCollisionV(&ground, {p.x, 50.0f, p.z}, nullptr), 0);
    EXPECT_NEAR(s_nlColliResult.pos.y, p.ground, 1e-4f);
    EXPECT_EQ(land.getCollisionV(&water, {p.x, 50.0f, p.z}, nullptr), 0);
  }
  EXPECT_EQ(land.getCollisionV(&ground, {0.0f, 50.0f, -760.0f}, nullptr), 0) << "before the grid";
  const std::vector<vrbStageTools::GroundStretch> profile = vrbStageTools::groundProfile(sea);
  ASSERT_EQ(profile.size(), 1u);
  EXPECT_EQ(profile[0].z0, -750.0f);
  EXPECT_EQ(profile[0].z1, 150.0f);
}

// A shape whose ramps cannot make one ground is refused with the reason,
// and nothing is written for it.
TEST(StageWriter, RampsThatCannotMakeAGroundAreRefused) {
  struct Case {
    const char* name;
    std::vector<vrbStageTools::GroundRamp> ramps;
    const char* says;
    std::optional<vrbStageTools::GroundSea> sea = std::nullopt;
  } const cases[] = {
      {"backwards", {{200.0f, 150.0f, 5.0f}}, "does not run forward"},
      {"empty", {{200.0f, 200.0f, 5.0f}}, "does not run forward"},
      {"overlapping", {{100.0f, 200.0f, 5.0f}, {150.0f, 250.0f, -5.0f}}, "out of order or overlapping"},
      {"out of order", {{300.0f, 350.0f, 5.0f}, {100.0f, 150.0f, -5.0f}}, "out of order or overlapping"},
      {"an infinite rise", {{100.0f, 150.0f, std::numeric_limits<f32>::infinity()}}, "not finite"},
      {"a NaN end", {{100.0f, std::nanf(""), 5.0f}}, "not finite"},
      {"ramps under a sea", {{100.0f, 150.0f, 5.0f}}, "ramps under a sea", vrbStageTools::GroundSea{-20.0f, -60.0f, {}}},
      {"a NaN sea level", {}, "not finite", vrbStageTools::GroundSea{std::nanf(""), -60.0f, {}}},
      {"an infinite deck", {}, "not finite",
       vrbStageTools::GroundSea{-20.0f, -60.0f, {{0.0f, 0.0f, std::numeric_limits<f32>::infinity(), 10.0f, 0.0f}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vrtest::TempDir dir("stagewriter");
    vrbStageTools::GroundShape shape;
    shape.length = 600.0f;
    shape.ramps = c.ramps;
    shape.sea = c.sea;
    EXPECT_NE(vrbStageTools::groundFault(shape), nullptr);
    vrbStageTools::StageArchive archive;
    archive.addGround("g/bad.pvo", shape);
    std::string error;
    EXPECT_FALSE(archive.write(dir.path(), &error));
    EXPECT_NE(error.find("g/bad.pvo"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(vrtest::readFile(dir.file("g/bad.pvo")).empty());
  }
}

}  // namespace

}  // namespace stage_writer_test
