// The stage-data writer: course splines read back in both forms (the eye's
// straight line, the link node), the ground grid's cells, the model's
// skeletons, and the same bytes for the same arguments.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/AnimDatabase.h"
#include "base/reflection/Serializer.h"
#include "game/collision/VRBPal.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/stage/tools/StageWriter.h"
#include "testkit/TempDir.h"

namespace {

using vrbStageTools::SplineForm;

TEST(StageWriter, CourseSplinesRunStraightAndCarryTheLink) {
  ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
  const vrbStageTools::Link link = vrbStageTools::linkAhead(600.0f, 90.0f);
  EXPECT_NEAR(link.rotation.y, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(link.rotation.w, std::sqrt(0.5f), 1e-6f);
  for (SplineForm form : {SplineForm::kCompact, SplineForm::kEditor}) {
    SCOPED_TRACE(form == SplineForm::kCompact ? "compact" : "editor");
    const vrbStageTools::Bytes bytes = vrbStageTools::courseSpline("course", 600.0f, 61, link, form);
    EXPECT_EQ(bytes, vrbStageTools::courseSpline("course", 600.0f, 61, link, form));
    ixo::AnimDatabase* db = ixo::AnimDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->_pSceneProperty->_frameNumber, 61);
    ASSERT_EQ(db->_cameraPropertyVector.getSize(), 1);
    const ixo::CameraProperty& camera = *db->_cameraPropertyVector[0];
    for (int frame : {0, 30, 60}) {
      EXPECT_FLOAT_EQ(camera.calcChannel(0, static_cast<float>(frame), camera._position.x), 0.0f);
      EXPECT_FLOAT_EQ(camera.calcChannel(1, static_cast<float>(frame), camera._position.y), 10.0f);
      EXPECT_FLOAT_EQ(camera.calcChannel(2, static_cast<float>(frame), camera._position.z), 10.0f * frame);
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

}  // namespace
