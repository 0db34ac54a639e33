// The level-of-detail quads and the fake background over a fixture ring of
// eight slots, with the level-of-detail database and the stage model made
// with the scene builder and found through the bank manager; the quads and
// the tree as packets queued on render layer 8.
#include <gtest/gtest.h>

// The bank manager's headers come before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/tests/BankFixtures.h"
// Then the rest.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Primitive.h"
#include "game/presentation/tests/PresentationTest.h"
#include "game/shell/debug/DebugContext.h"
#include "game/stage/StageLOD.h"
#include "game/stage/StageManager.h"

namespace stage_lod_test {

namespace {

using banktest::Bytes;
using ov::_sPrimitive;
using ov::scenePacket;
using ov::_sSerial::_sMatrix34;

// Fixture pictures: a known rectangle, each with its own texture name.
constexpr _sm_lod_image picture(const char* texture) {
  return {{{-10, 20, 0}, {-10, 0, 0}, {10, 20, 0}, {10, 0, 0}}, texture};
}
const _sm_lod_image kBehindA = picture("fx_a_lodf");
const _sm_lod_image kAheadA = picture("fx_a_lodb");
const _sm_lod_image kAheadMissing = picture("fx_missing_lodb");
const _sm_lod_tbl kLodA = {&kBehindA, &kAheadA};
const _sm_lod_tbl kLodMissing = {nullptr, &kAheadMissing};

SM_EVENT_DATA_TBL kNoEvents[] = {SM_EVENT_END};
// Area A has both pictures, B none; M's picture ahead names a texture the
// database lacks. The stage model's first area is A.
const _sm_stage_data_tbl kAreaA = {"fixture_stage.efo", "partsT_a", 1, "", kNoEvents, 0, {{"a.ixo", nullptr}}, &kLodA};
const _sm_stage_data_tbl kAreaB = {"fixture_stage.efo", "partsT_b", 1, "", kNoEvents, 0, {{"b.ixo", nullptr}}, nullptr};
const _sm_stage_data_tbl kAreaM = {"fixture_stage.efo",  "partsT_m",  1, "", kNoEvents, 0,
                                   {{"m.ixo", nullptr}}, &kLodMissing};
const _sm_stage_data_tbl* const kFixtureStage[] = {&kAreaA, &kAreaB, nullptr};
// A stage of one area looping onto itself, with A's pictures.
const _sm_stage_data_tbl kAreaL = {"fixture_stage.efo", "partsT_a", 1, "", kNoEvents, 0, {{"", &kAreaL}}, &kLodA};
const _sm_stage_data_tbl* const kLoopStage[] = {&kAreaL, nullptr};

// Slot s placed 1000 x s along x and turned a quarter about y: local +z
// points along world +x.
_sMatrix34 slotMatrix(int s) { return {{{0, 0, 1, 1000.0f * s}, {0, 1, 0, 0}, {-1, 0, 0, 0}}}; }

std::map<std::string, Bytes> files() {
  ov::sdb::SceneBuilder lods("dds_stage01");
  for (const char* name : {"fx_a_lodf", "fx_a_lodb"}) {
    auto* image = lods.addImage(name, ov::dds::dxtHeader('1', 8, 8, 1), {.solid = true, .rgba = {255, 0, 0, 255}});
    lods.addTexture(name, image);
  }
  ov::sdb::SceneBuilder model("fixture_stage");
  auto* material = model.addMaterial("ground", {});
  auto* box = model.addShapeHeader("box", {{model.addBox("box_mesh"), material}});
  for (const char* part : {"partsT_b", "partsT_a"}) {
    model.addBone(model.addSkeleton(std::string("stage_") + part), std::string("root_") + part, {.shapeHeader = box});
  }
  return {{"system/stage/dds_stage01.efo", lods.bytes()}, {"system/stage/fixture_stage.efo", model.bytes()}};
}

class StageLOD : public vrtest::PresentationTest {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override {
    PresentationTest::SetUp();
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->main.m_pSceneManager8 = stack->layer(8);  // the main object's first scene manager
    _sPrimitive::initializeWorkBuffer(0x40000, 0x800);
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", files()).c_str()));
    g_pBankManager = banks.get();
    VRBStageManager::setStageDataTbl(1, kFixtureStage);
    // Every slot holds A at its own place; the defaults of the display.
    for (int s = 0; s < 8; ++s) {
      matrices[s] = slotMatrix(s);
      ring.area[s] = &kAreaA;
      ring.offset[s] = &matrices[s];
    }
    ring.disp = disp;
    newFrame();
  }
  void TearDown() override {
    VRBStageManager::setStageDataTbl(1, nullptr);
    lod.reset();
    g_pBankManager = nullptr;
    banks.reset();
    _sPrimitive::terminateWorkBuffer();
    _sPrimitive::resetCurrentState();
    stack.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    PresentationTest::TearDown();
  }

  void newFrame() {
    stack->drawn();
    _sPrimitive::reset();
    stack->frame();
    first = layer8().getPacketNumber();
  }
  ov::_sSceneManager& layer8() { return *stack->layer(8); }
  // The packets queued since the frame began.
  std::vector<const scenePacket*> queued() {
    std::vector<const scenePacket*> out;
    for (u32 i = first; i < layer8().getPacketNumber(); ++i) out.push_back(layer8().getPacket(i));
    return out;
  }
  VRBStageLOD& made(int stage) {
    lod = std::make_unique<VRBStageLOD>();
    lod->LODInitSet(stage);
    return *lod;
  }
  // The positions of a quad's corners.
  static std::vector<std::array<f32, 3>> corners(const VRBStageLOD::Quad& q) {
    std::vector<std::array<f32, 3>> out;
    for (const auto& v : q.vertex) out.push_back({v.x, v.y, v.z});
    return out;
  }
  // A fixture picture's corners placed by a slot's matrix.
  static std::vector<std::array<f32, 3>> placed(int s) {
    const f32 x0 = 1000.0f * s;
    // Local (x, y, 0) lands at (x0, y, -x).
    return {{x0, 20, 10}, {x0, 0, 10}, {x0, 20, -10}, {x0, 0, -10}};
  }
  ov::_sSerial::_sTexture* texture(const char* name) {
    ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase("dds_stage01.efo", 2);
    return db != nullptr ? db->getTextureByName(name) : nullptr;
  }

  vrtest::TempDir dir{"stage_lod"};
  std::unique_ptr<vrtest::PresentationStack> stack;
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<VRBStageLOD> lod;
  _sMatrix34 matrices[8];
  bool disp[8] = {true, true, true, false, false, false, true, true};
  VRBStageRingView ring;
  u32 first = 0;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

TEST_F(StageLOD, DefaultFlagsShowOffsetThreeAheadAndOffsetMinusThreeBehind) {
  ring.nowSlot = 2;
  VRBStageLOD& l = made(1);
  ASSERT_NE(l.m_pLODDatabase, nullptr);
  l.LODSet(ring);
  // Ahead: offset 3 is slot 5, placed by its own matrix.
  EXPECT_EQ(l.m_front.texture, texture("fx_a_lodb"));
  EXPECT_EQ(corners(l.m_front), placed(5));
  // Behind: offset -3 is slot 7, placed by offset -2's matrix (slot 0).
  EXPECT_EQ(l.m_back.texture, texture("fx_a_lodf"));
  EXPECT_EQ(corners(l.m_back), placed(0));
  for (const VRBStageLOD::Quad* q : {&l.m_front, &l.m_back}) {
    EXPECT_EQ(q->vertex[0].u, 0.0f);
    EXPECT_EQ(q->vertex[1].v, 1.0f);
    EXPECT_EQ(q->vertex[2].u, 1.0f);
    EXPECT_EQ(q->vertex[3].v, 1.0f);
  }

  // Drawn in layer 8: behind, then ahead, textured strips in white with
  // alpha blending and the vertices as placed.
  l.LODDraw();
  const std::vector<const scenePacket*> packets = queued();
  ASSERT_EQ(packets.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const scenePacket& p = *packets[i];
    ASSERT_EQ(p.kind, scenePacket::kPrimitive);
    EXPECT_EQ(p.primitive.count, 4u);
    EXPECT_EQ(p.primitive.attribute->pTexture, i == 0 ? l.m_back.texture : l.m_front.texture);
    EXPECT_TRUE(p.primitive.attribute->bAlphaBlend);
    EXPECT_EQ(p.primitive.attribute->ulColor, 0xFFFFFFFFu);
    EXPECT_EQ(p.primitive.attribute->ulFormat, 0x21u);
    const auto* v = static_cast<const VRBStageLOD::Vertex*>(p.primitive.vertices);
    const std::vector<std::array<f32, 3>> want = placed(i == 0 ? 0 : 5);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ((std::array<f32, 3>{v[k].x, v[k].y, v[k].z}), want[k]) << i << k;
    }
  }
  // The immediate state is left reset.
  EXPECT_EQ(_sPrimitive::pTextureCurrent, nullptr);
  EXPECT_FALSE(_sPrimitive::bEnableAlphaBlendCurrent);

  // The quads keep their places until the next LODSet.
  for (_sMatrix34& m : matrices) m = _sMatrix34::unit;
  newFrame();
  l.LODDraw();
  ASSERT_EQ(queued().size(), 2u);
  EXPECT_EQ(corners(l.m_front), placed(5));
  l.LODSet(ring);
  EXPECT_EQ(corners(l.m_front)[0], (std::array<f32, 3>{-10, 20, 0}));
}

TEST_F(StageLOD, OnlyTheFirstHiddenSlotOfEachDirectionCounts) {
  VRBStageLOD& l = made(1);
  // Every slot ahead displayed: no quad ahead.
  bool all[8] = {true, true, true, true, false, false, true, true};
  ring.disp = all;
  l.LODSet(ring);
  EXPECT_EQ(l.m_front.texture, nullptr);
  EXPECT_NE(l.m_back.texture, nullptr);
  l.LODDraw();
  EXPECT_EQ(queued().size(), 1u);

  // Offset 2 hidden and without a table: no quad ahead, though offset 3 has
  // one; the same behind.
  ring.disp = disp;
  disp[2] = false;
  disp[6] = false;
  ring.area[2] = &kAreaB;
  ring.area[6] = &kAreaB;
  l.LODSet(ring);
  EXPECT_EQ(l.m_front.texture, nullptr);
  EXPECT_EQ(l.m_back.texture, nullptr);
  // An empty hidden slot gives none either.
  ring.area[2] = nullptr;
  l.LODSet(ring);
  EXPECT_EQ(l.m_front.texture, nullptr);
}

TEST_F(StageLOD, AStageWithoutDatabasePlacesTheQuadsAndDrawsNothing) {
  VRBStageLOD& l = made(3);
  EXPECT_EQ(l.m_pLODDatabase, nullptr);
  l.LODSet(ring);
  EXPECT_EQ(corners(l.m_front), placed(3));
  EXPECT_EQ(corners(l.m_back), placed(6));
  EXPECT_EQ(l.m_front.texture, nullptr);
  EXPECT_EQ(l.m_back.texture, nullptr);
  l.LODDraw();
  EXPECT_TRUE(queued().empty());
  EXPECT_STREQ(VRBStageLOD::lodDatabaseName(2), "dds_stage02.efo");
  EXPECT_STREQ(VRBStageLOD::lodDatabaseName(5), "dds_stage05.efo");
  EXPECT_EQ(VRBStageLOD::lodDatabaseName(0), nullptr);
}

TEST_F(StageLOD, ATextureMissingFromTheDatabaseIsReportedOnceAndNotDrawn) {
  VRBStageLOD& l = made(1);
  ring.area[3] = &kAreaM;
  console.clear();
  l.LODSet(ring);
  l.LODSet(ring);
  EXPECT_EQ(l.m_front.texture, nullptr);
  EXPECT_EQ(corners(l.m_front), placed(3));
  int reports = 0;
  for (const std::string& line : console.lines()) reports += line.find("fx_missing_lodb") != std::string::npos;
  EXPECT_EQ(reports, 1);
  l.LODDraw();
  EXPECT_EQ(queued().size(), 1u);  // the quad behind only
}

TEST_F(StageLOD, TheFakeBackgroundLastsOneAreaChange) {
  VRBStageLOD& l = made(1);
  l.FakeBGDispSet(1);
  ASSERT_TRUE(l.m_bFakeBGAvailable);
  EXPECT_TRUE(l.m_fakeBG.isEnableCulling());
  ASSERT_NE(l.m_fakeBG.getRoot(), nullptr);
  // Built from the first skeleton holding the first area's part name.
  EXPECT_STREQ(l.m_fakeBG.getRoot()->getName(), "root_partsT_a");
  l.m_fakeBG.setEnableCulling(false);  // whatever the layer's camera sees

  ring.nowSlot = 1;
  const f32 pos[4] = {10, 2, 30, 90};
  l.FakeBGDispBegin(0, pos, ring);
  EXPECT_TRUE(l.m_bFakeBGDisp);
  EXPECT_EQ(l.m_iFakeBGSlot, 1);
  l.FakeBGDisp(ring);
  EXPECT_FALSE(queued().empty());
  // S.R.T: the position turned by 90 degrees (x -> -z, z -> x) and then by
  // slot 1's quarter turn (x -> -z, z -> x), moved to slot 1.
  const _sMatrix34& w = l.m_fakeBG.mtxBase;
  EXPECT_NEAR(w.m[0][3], 1000 - 10, 1e-3);
  EXPECT_NEAR(w.m[1][3], 2, 1e-3);
  EXPECT_NEAR(w.m[2][3], -30, 1e-3);
  EXPECT_NEAR(w.m[0][0], -1, 1e-6);  // local x along world -x after two quarter turns
  EXPECT_NEAR(w.m[2][2], -1, 1e-6);

  // After the next area change it is still drawn in the same slot.
  ring.nowSlot = 2;
  newFrame();
  l.FakeBGDisp(ring);
  EXPECT_FALSE(queued().empty());
  EXPECT_NEAR(l.m_fakeBG.mtxBase.m[0][3], 990, 1e-3);
  // At the following one it ends.
  ring.nowSlot = 3;
  newFrame();
  l.FakeBGDisp(ring);
  EXPECT_TRUE(queued().empty());
  EXPECT_FALSE(l.m_bFakeBGDisp);
  EXPECT_EQ(l.m_iFakeBGSlot, -1);

  // A null position keeps the offset and the turn; the anchor may lie
  // behind, and an offset beyond the ring wraps.
  l.FakeBGDispBegin(-1, nullptr, ring);
  EXPECT_EQ(l.m_iFakeBGSlot, 2);
  EXPECT_EQ(l.m_fFakeBGPos[2], 30.0f);
  EXPECT_EQ(l.m_fFakeBGAngle, 90.0f);
  l.FakeBGDispBegin(9, nullptr, ring);
  EXPECT_EQ(l.m_iFakeBGSlot, 4);
  l.FakeBGDispBegin(-13, nullptr, ring);
  EXPECT_EQ(l.m_iFakeBGSlot, 6);
  newFrame();
  l.FakeBGDisp(ring);
  EXPECT_FALSE(queued().empty());
  // An anchor on an empty slot is not shown; FakeBGDispEnd hides it.
  ring.area[5] = nullptr;
  l.FakeBGDispBegin(2, nullptr, ring);
  EXPECT_FALSE(l.m_bFakeBGDisp);
  l.FakeBGDispBegin(0, nullptr, ring);
  EXPECT_TRUE(l.m_bFakeBGDisp);
  l.FakeBGDispEnd();
  EXPECT_FALSE(l.m_bFakeBGDisp);
  newFrame();
  l.FakeBGDisp(ring);
  EXPECT_TRUE(queued().empty());
}

TEST_F(StageLOD, OnlyStageOneHasAFakeBackground) {
  VRBStageLOD& l = made(2);
  l.FakeBGDispSet(2);
  EXPECT_FALSE(l.m_bFakeBGAvailable);
  const f32 pos[4] = {1, 2, 3, 4};
  l.FakeBGDispBegin(0, pos, ring);
  EXPECT_FALSE(l.m_bFakeBGDisp);
  EXPECT_EQ(l.m_fFakeBGPos[0], 0.0f);
  l.FakeBGDisp(ring);
  EXPECT_TRUE(queued().empty());

  // Stage 1 whose model lacks the first area's skeleton: reported, not
  // available.
  const _sm_stage_data_tbl* const other[] = {&kAreaM, nullptr};
  VRBStageManager::setStageDataTbl(1, other);
  console.clear();
  l.FakeBGDispSet(1);
  EXPECT_FALSE(l.m_bFakeBGAvailable);
  EXPECT_TRUE(console.contains("no skeleton \"partsT_m\""));
  l.FakeBGDispInit();
  EXPECT_EQ(l.m_iFakeBGSlot, -1);
}

// The stage manager drives both: init loads the database and builds the
// fake background, the placements and the display command recompute the
// quads, put draws them after the slots.
TEST_F(StageLOD, TheStageManagerLoadsPlacesAndDrawsThem) {
  VRBStageManager::setStageDataTbl(1, kLoopStage);
  VRBStageManager manager;
  manager.init(1, 0);
  VRBStageLOD& l = manager.m_lod;
  ASSERT_NE(l.m_pLODDatabase, nullptr);
  EXPECT_TRUE(l.m_bFakeBGAvailable);
  // Both quads from the start, the one behind too though the slots behind
  // are placed after the ones ahead.
  EXPECT_EQ(l.m_front.texture, texture("fx_a_lodb"));
  EXPECT_EQ(l.m_back.texture, texture("fx_a_lodf"));
  const auto quads = [&] {
    int n = 0;
    for (const scenePacket* p : queued()) n += p->kind == scenePacket::kPrimitive;
    return n;
  };
  manager.put();
  EXPECT_EQ(quads(), 2);

  // Every slot ahead shown: the quad ahead goes at once.
  manager.m_pEventStageDisp->command = VRBEventModule::COMMAND_FIRE;
  manager.m_pEventStageDisp->p[0] = 4;
  manager.m_pEventStageDisp->p[1] = 2;
  manager.exec();
  EXPECT_EQ(l.m_front.texture, nullptr);
  EXPECT_EQ(l.m_back.texture, texture("fx_a_lodf"));
  newFrame();
  manager.put();
  EXPECT_EQ(quads(), 1);
  // An area change places them anew from the same flags.
  manager.setDisp(3, 2, false, true);
  EXPECT_EQ(l.m_front.texture, nullptr);
  manager.nextArea();
  EXPECT_EQ(l.m_front.texture, texture("fx_a_lodb"));

  // The fake background through the manager's ring: shown at the current
  // slot, kept one area change, ended at the second.
  const f32 pos[4] = {0, 0, 0, 0};
  manager.FakeBGDispBegin(0, pos);
  EXPECT_EQ(l.m_iFakeBGSlot, manager.m_iNowSlot);
  manager.nextArea();
  manager.put();
  EXPECT_TRUE(l.m_bFakeBGDisp);
  manager.nextArea();
  manager.put();
  EXPECT_FALSE(l.m_bFakeBGDisp);

  // Nothing is drawn while the debug draw stop holds.
  manager.FakeBGDispBegin(0, pos);
  g_ctxDebug.m_bPauseDraw = true;
  newFrame();
  manager.put();
  g_ctxDebug.m_bPauseDraw = false;
  EXPECT_TRUE(queued().empty());
}

}  // namespace

}  // namespace stage_lod_test
