// The render layers without a display: the layer table, the frame's begin
// with the 2D projection's shift, the sort keys, the routing of shadow
// casters and the water keys of end, and the menu actions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/database/ShapeHeader.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/Shader.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/tests/PresentationTest.h"

namespace render_layers_test {

namespace {

using ov::_sSceneManager;
using ov::_sSystem;
using ov::scenePacket;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix44;

using RenderLayers = vrtest::PresentationTest;

TEST_F(RenderLayers, TheLayerTable) {
  struct Row {
    int layer;
    u32 packets;
    int camera;  // slot attached at creation; -1 layer 1's own camera
    bool colour, depth;
    _sColor8 clear;
  };
  const Row rows[] = {
      {11, 1024, 6, true, true, {255, 255, 255, 255}}, {10, 512, 1, true, true, {0, 0, 0, 255}},
      {9, 512, 6, false, false, {255, 255, 255, 255}}, {8, 1024, 1, false, false, {30, 30, 30, 255}},
      {7, 32, 1, false, false, {0, 0, 0, 255}},        {6, 16, 1, false, false, {0, 0, 0, 255}},
      {5, 16, 1, false, false, {128, 0, 0, 255}},      {4, 16, 1, false, false, {0, 0, 0, 255}},
      {3, 16, 1, false, false, {0, 0, 0, 255}},        {2, 64, 1, true, false, {0, 0, 0, 0}},
      {1, 1024, -1, false, false, {0, 0, 0, 255}},
  };
  vrtest::PresentationStack stack;
  EXPECT_EQ(_sSceneManager::get(0), nullptr);
  EXPECT_EQ(_sSceneManager::get(12), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layer);
    _sSceneManager* m = stack.layer(row.layer);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(_sSceneManager::get(row.layer), m);
    EXPECT_EQ(m->getPacketCapacity(), row.packets);
    EXPECT_EQ(m->isEnableClearColor(), row.colour);
    EXPECT_EQ(m->isEnableClearDepth(), row.depth);
    EXPECT_EQ(m->getBackgroundColor(), row.clear);
    const VRBSceneManager::SViewportClearModeInfo* info = g_pSceneManager->getViewportClearModeInfo(row.layer);
    EXPECT_EQ(info->ucClearColor, row.colour);
    EXPECT_EQ(info->ucClearDepth, row.depth);
    EXPECT_EQ(info->color, row.clear);
    // The shader frame gives layer 1 its sprite scissor instead.
    const bool sprites = row.layer == 1;
    EXPECT_EQ(m->pStartCallBack, sprites ? &procSpritePacketListStart : &vrbSMExecutePacketStartCallback);
    EXPECT_EQ(m->pEndCallBack, sprites ? &procSpritePacketListEnd : &vrbSMExecutePacketEndCallback);
    EXPECT_EQ(m->pStartCallBackData, sprites ? nullptr : m);
    EXPECT_EQ(m->pEndCallBackData, sprites ? nullptr : m);
    if (row.camera >= 0) {
      EXPECT_EQ(m->getAttachedCamera(), stack.cameras().getCamera(row.camera));
    } else {
      ASSERT_NE(m->getAttachedCamera(), nullptr);
      EXPECT_EQ(m->getAttachedCamera()->eProjKind, ov::_sCamera::PROJ_ORTHO);
    }
    EXPECT_EQ(g_pSceneManager->getName(row.layer), nullptr);
  }
  // The cameras' attach leaves the creation cameras of layers 6, 7 and 9.
  stack.cameras().m_iRequestIndex = 2;
  stack.frame();
  EXPECT_EQ(stack.layer(6)->getAttachedCamera(), stack.cameras().getCamera(1));
  EXPECT_EQ(stack.layer(7)->getAttachedCamera(), stack.cameras().getCamera(1));
  EXPECT_EQ(stack.layer(9)->getAttachedCamera(), stack.cameras().getCamera(6));

  EXPECT_EQ(g_pSceneManager->getViewportClearModeInfo(-1), nullptr);
  EXPECT_EQ(g_pSceneManager->getPerfInfo(12), nullptr);
  EXPECT_EQ(g_pSceneManager->create(8, 16), nullptr);  // exists already
  EXPECT_EQ(g_pSceneManager->create(0, 16), nullptr);
  EXPECT_FALSE(console.contains("ERROR"));
}

TEST_F(RenderLayers, TheLayersLeaveTheTableWithTheirObject) {
  {
    vrtest::PresentationStack stack;
    EXPECT_NE(_sSceneManager::get(5), nullptr);
  }
  for (u32 n = 1; n <= 11; ++n) EXPECT_EQ(_sSceneManager::get(n), nullptr) << n;
}

TEST_F(RenderLayers, LayersMadeBeforeTheCamerasHaveNoneAndSaySo) {
  g_pAcpMain = nullptr;
  VRBSceneManager layers;
  EXPECT_EQ(layers.m_pSceneManager[11]->getAttachedCamera(), nullptr);
  EXPECT_NE(layers.m_pSceneManager[1]->getAttachedCamera(), nullptr);
  EXPECT_TRUE(console.contains("before the camera manager"));
  layers.begin();  // without a shader frame the 2D projection stays
}

TEST_F(RenderLayers, BeginCountsThePacketsOfTheFrameBeforeAndBeginsTheLists) {
  vrtest::PresentationStack stack;
  stack.frame();
  for (int n = 1; n <= 11; ++n) EXPECT_TRUE(stack.layer(n)->isBeginPacketList()) << n;
  auto nothing = [](void*) {};
  for (int i = 0; i < 300; ++i) stack.layer(8)->addCallBack(256, nothing, nullptr);
  stack.layer(1)->addCallBack(256, nothing, nullptr);
  // Layer 3 holds 16: 15 queued leave room for one of the draw's three pass
  // markers.
  while (stack.layer(3)->getPacketNumber() < 15) stack.layer(3)->addCallBack(256, nothing, nullptr);
  stack.draw();
  // The draw added its markers to the lists it executed.
  EXPECT_EQ(stack.layer(8)->getPacketNumber(), 304u);
  EXPECT_EQ(stack.layer(3)->getPacketNumber(), 16u);
  stack.frame();
  // The counts are the game's own packets; layers 8 and 10 also hold the
  // shader frame's viewport packet.
  EXPECT_EQ(g_pSceneManager->getPerfInfo(8)->ulPacketNumber, 301u);
  EXPECT_EQ(g_pSceneManager->getPerfInfo(1)->ulPacketNumber, 1u);
  EXPECT_EQ(g_pSceneManager->getPerfInfo(10)->ulPacketNumber, 1u);
  EXPECT_EQ(g_pSceneManager->getPerfInfo(3)->ulPacketNumber, 15u);
  EXPECT_EQ(stack.layer(8)->getPacketNumber(), 1u);  // the new frame's viewport packet
  EXPECT_TRUE(stack.layer(1)->isEnableOrthoScale());
  EXPECT_EQ(stack.layer(1)->ulOrthoScaleWidth, 1360u);
  EXPECT_EQ(stack.layer(1)->ulOrthoScaleHeight, 768u);
}

// The picture spans the whole window: layer 1's camera takes the saved 2D
// projection as it is, centred on the window, whatever the frame offset
// (the riders facing the rear no longer move the 2D layer into a half).
TEST_F(RenderLayers, BeginPutsBackTheSaved2DProjectionWhateverTheFrameOffset) {
  struct Row {
    u32 width, height;
    f32 offset;
  };
  vrtest::PresentationStack stack;
  // The saved projection starts as the projection of layer 1's camera.
  ov::_sCamera* camera = stack.layer(1)->getAttachedCamera();
  EXPECT_EQ(g_pShader->m_mtxSaved2DProjection, camera->mtxProj);
  _sMatrix44 saved;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) saved.m[r][c] = static_cast<f32>(r * 4 + c + 1);
  }
  g_pShader->m_mtxSaved2DProjection = saved;
  for (Row row : {Row{1360, 768, 0.5f}, Row{2048, 768, 1}, Row{2048, 768, 0}, Row{1024, 384, 1}}) {
    SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << ", offset " << row.offset);
    _sSystem::ulWindowSizeX = row.width;
    _sSystem::ulWindowSizeY = row.height;
    g_pShader->m_fFrameOffset = row.offset;
    camera->mtxProj = _sMatrix44::unit;
    g_pSceneManager->begin();
    EXPECT_EQ(camera->mtxProj, saved);
    // The layer's snapshot of the frame takes it.
    EXPECT_EQ(stack.layer(1)->mtxProj, saved);
    stack.drawn();
  }
  // Without a camera on layer 1 nothing is copied.
  stack.layer(1)->attachCamera(nullptr);
  camera->mtxProj = _sMatrix44::unit;
  g_pSceneManager->begin();
  EXPECT_TRUE(stack.layer(1)->isBeginPacketList());
  EXPECT_EQ(camera->mtxProj, _sMatrix44::unit);
  // A shader frame made without layers saves the identity.
  VRBSceneManager* layers = g_pSceneManager;
  g_pSceneManager = nullptr;
  EXPECT_EQ(acpShader().m_mtxSaved2DProjection, _sMatrix44::unit);
  g_pSceneManager = layers;
}

TEST_F(RenderLayers, SortKeys) {
  struct Row {
    f32 depth;
    u32 attribute, group, low;
    u64 key;
  };
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const Row rows[] = {
      {0.5f, 1, 3, 5, 0x100030002C000000ull},         // attribute 1, group 3, low 5, depth 67108864
      {0.25f, 2, 0, 0, 0x20000C0000000000ull},        // 100663296 in bits 43 to 17
      {0.25f, 2, 7, 0x20003, 0x20007C0000000003ull},  // low keeps 17 bits
      {1.0f, 0, 0, 0, 0x0000000008000000ull},         // an opaque depth of 1 carries into the low field
      {-0.5f, 2, 0, 0, 0x2000180000000000ull},        // a transparent one below 0 into the group field
      {0.0f, 0, 0x10000, 0, 0x1000000000000000ull},   // group bits 16 to 19 add into the attribute
      {-0.5f, 0, 0, 0, 0},                            // a negative product counts as 0
      {nan, 1, 0, 0, 0x1000000000000000ull},          // so does NaN
  };
  for (const Row& row : rows) {
    EXPECT_EQ(VRBSceneManager::getSortKey(row.depth, row.attribute, row.group, row.low), row.key)
        << row.depth << " " << row.attribute << " " << row.group << " " << row.low;
  }
}

// Shape headers made with the scene builder, models on them queued into
// layer 8 of a begun frame, then end.
class EndOfFrame : public vrtest::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->frame();
  }
  void TearDown() override {
    stack.reset();
    g_pShaderWater = nullptr;
    PresentationTest::TearDown();
  }

  // A new shape header of `states.size()` quads, one state each.
  ov::sdb::_sShapeHeader* header(const std::vector<ov::sdb::_sState*>& states) {
    std::vector<ov::sdb::Part> shapes;
    for (ov::sdb::_sState* s : states) shapes.push_back({b.addQuad("quad" + std::to_string(++made)), s});
    ov::sdb::_sShapeHeader* h = b.addShapeHeader("header" + std::to_string(made), shapes);
    h->initialize();
    return h;
  }
  ov::_sModel* model(ov::sdb::_sShapeHeader* h) {
    models.push_back(std::make_unique<ov::_sStandardModel>());
    models.back()->initialize(h);
    models.back()->entryWorldMatrix(&world);
    return models.back().get();
  }
  ov::_sModel* model(const std::vector<ov::sdb::_sState*>& states) { return model(header(states)); }
  ov::sdb::_sState* state() { return b.addMaterial("state" + std::to_string(++made)); }
  // How many packets of layer n draw the model.
  int packetsOf(int n, const ov::_sModel* m) const {
    int count = 0;
    for (u32 i = 0; i < stack->layer(n)->getPacketNumber(); ++i) {
      const scenePacket* p = stack->layer(n)->getPacket(i);
      count += p->kind == scenePacket::kShapeList && p->shape.model == m;
    }
    return count;
  }

  std::unique_ptr<vrtest::PresentationStack> stack;
  ov::sdb::SceneBuilder b{"shadows"};
  std::vector<std::unique_ptr<ov::_sStandardModel>> models;
  ov::_sSerial::_sMatrix34 world = ov::_sSerial::_sMatrix34::unit;
  int made = 0;
};

void* word(const ShadowUserData& d) { return const_cast<ShadowUserData*>(&d); }

TEST_F(EndOfFrame, CastersGoOncePerFrameToTheShadowLayersTheirDescriptorNames) {
  ov::_sModel* selfShadowing = model({state()});
  selfShadowing->pUserData = word(SUD_SCSR);
  ov::sdb::_sState* noSelf = state();
  noSelf->pUserData = word(SUD_SCSR_NS);
  ov::_sModel* byState = model({state(), noSelf});
  byState->pUserData = word(SUD_NDSR);  // the model's own descriptor casts nothing
  ov::_sModel* receiver = model({state()});
  receiver->pUserData = word(SUD_NDSR);
  ov::_sModel* plain = model({state()});
  for (int i = 0; i < 10; ++i) stack->layer(8)->addModel(selfShadowing);
  for (int i = 0; i < 3; ++i) stack->layer(8)->addModel(byState);
  stack->layer(8)->addModel(receiver);
  stack->layer(8)->addModel(plain);
  g_pSceneManager->end();

  struct Row {
    const ov::_sModel* model;
    int layer11, layer10, layer9;
  };
  for (Row row : {Row{selfShadowing, 1, 0, 0}, {byState, 0, 1, 1}, {receiver, 0, 0, 0}, {plain, 0, 0, 0}}) {
    EXPECT_EQ(packetsOf(11, row.model), row.layer11) << row.model;
    EXPECT_EQ(packetsOf(10, row.model), row.layer10) << row.model;
    EXPECT_EQ(packetsOf(9, row.model), row.layer9) << row.model;
  }
  EXPECT_EQ(g_pSceneManager->m_iShadowCasterNum, 2);
  // The list is per frame: the next end starts it again.
  stack->drawn();
  stack->frame();
  stack->layer(8)->addModel(selfShadowing);
  g_pSceneManager->end();
  EXPECT_EQ(packetsOf(11, selfShadowing), 1);
  EXPECT_EQ(g_pSceneManager->m_iShadowCasterNum, 1);
}

TEST_F(EndOfFrame, WaterPacketsSortFirstAmongTheTransparentOnes) {
  ov::_sShader water(1, "water", nullptr, nullptr), other(2, "other", nullptr, nullptr);
  ov::sdb::_sState* waterState = state();
  waterState->pShader = &water;
  ov::sdb::_sState* otherState = state();
  otherState->pShader = &other;
  ov::_sModel* lake = model({state(), waterState});
  ov::_sModel* rock = model({otherState});
  ov::_sModel* unset = model({state()});  // no shader at all
  // After the shader frame's own packet of the frame.
  const u32 first = stack->layer(8)->getPacketNumber();
  for (ov::_sModel* m : {lake, rock, unset}) stack->layer(8)->addModel(m);
  const u64 before[3] = {stack->layer(8)->getPacket(first + 0)->sortKey, stack->layer(8)->getPacket(first + 1)->sortKey,
                         stack->layer(8)->getPacket(first + 2)->sortKey};

  // Before the shader frame found the water shaders nothing changes.
  g_pSceneManager->end();
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(stack->layer(8)->getPacket(first + i)->sortKey, before[i]) << i;

  g_pShaderWater = &water;
  g_pSceneManager->end();
  EXPECT_EQ(stack->layer(8)->getPacket(first + 0)->sortKey, 0x2000000000000000ull);
  EXPECT_EQ(stack->layer(8)->getPacket(first + 1)->sortKey, before[1]);
  EXPECT_EQ(stack->layer(8)->getPacket(first + 2)->sortKey, before[2]);
  EXPECT_LT(stack->layer(8)->getPacket(first + 0)->sortKey, VRBSceneManager::getSortKey(0.99f, 2, 0, 0));
}

TEST_F(EndOfFrame, TheCasterListDropsModelsBeyondItsCapacityAndSaysSoOnce) {
  ov::sdb::_sShapeHeader* h = header({state()});
  std::vector<ov::_sModel*> casters;
  for (int i = 0; i < VRBSceneManager::kShadowCasters + 2; ++i) casters.push_back(model(h));
  for (ov::_sModel* m : casters) g_pSceneManager->add_shape_model(m, true);
  g_pSceneManager->add_shape_model(casters[0], true);  // already in: nothing
  EXPECT_EQ(g_pSceneManager->m_iShadowCasterNum, VRBSceneManager::kShadowCasters);
  EXPECT_EQ(stack->layer(11)->getPacketNumber(), static_cast<u32>(VRBSceneManager::kShadowCasters));
  EXPECT_EQ(packetsOf(11, casters.back()), 0);
  int said = 0;
  for (const std::string& line : console.lines()) said += line.find("shadow casters of this frame") != std::string::npos;
  EXPECT_EQ(said, 1);
  g_pSceneManager->add_shape_model(nullptr, false);
}

TEST_F(RenderLayers, MenuActionsApplyALayersRecord) {
  vrtest::PresentationStack stack;
  s32 layer = 5;
  VRBSceneManager::SViewportClearModeInfo* r = g_pSceneManager->getViewportClearModeInfo(layer);
  *r = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 77, {1, 2, 3, 4}};
  VRBSceneManager::setViewportClearModeDM(&layer);
  VRBSceneManager::setAlphaTestETCDM(&layer);
  VRBSceneManager::setForcedPunch(&layer);
  _sSceneManager* m = stack.layer(layer);
  EXPECT_TRUE(m->isEnableClearColor());
  EXPECT_FALSE(m->isEnableClearDepth());
  EXPECT_EQ(m->getBackgroundColor(), (_sColor8{1, 2, 3, 4}));
  const bool switches[8] = {m->getDisableAlphaTestOpaque(),       m->getDisableAlphaTestPunchThrough(),
                            m->getDisableAlphaTestTransparent(),  m->getDisableDepthTestOpaque(),
                            m->getDisableDepthTestPunchThrough(), m->getDisableDepthTestTransparent(),
                            m->getDisableDepthWriteOpaque(),      m->getDisableDepthWritePunchThrough()};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(switches[i], i % 2 == 0) << i;
  EXPECT_TRUE(m->getEnableForcedPunchThrough());
  EXPECT_EQ(m->getForcedPunchThroughThresholdNumber(), 77u);
  for (s32 bad : {0, 12, -1}) VRBSceneManager::setForcedPunch(&bad);
  VRBSceneManager::setViewportClearModeDM(nullptr);
}

}  // namespace

}  // namespace render_layers_test
