// Render packets on the recording driver: sort keys as tables, what a model
// queues, the drawing order with logging callbacks and models, the
// transparent pass, ignored and appended packets, the checked pool and list,
// the occlusion query and the direct-render state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/RecordedDraw.h"

namespace scene_packet_test {

namespace {

using namespace ov::sdb;
using ov::_sModel;
using ov::_sRender;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sStandardModel;
using ov::_sSystem;
using ov::GLRecorder;
using ov::scenePacket;
using ov::_sSerial::_sMatrix34;
using Log = std::vector<std::string>;

// The class takes the top four bits of the key, so it outweighs everything else and 15 is the
// largest class.
constexpr u64 kClass = u64{1} << 60;
// The group has the 16 bits 44 to 59, between the class and the part shared by state and depth.
constexpr u64 kGroup = u64{1} << 44;
// A depth of 1 is scaled to 2^27. In opaque classes the 17-bit state sits right above it, bits 27
// to 43. In transparent classes the inverted depth moves up by 17 and the state takes the low 17
// bits.
constexpr u64 kDepthUnit = u64{1} << 27;

TEST(SortKey, OpaqueAndTransparentDepthsGroupsAndStates) {
  struct Case {
    const char* what;
    f32 depth;
    u32 sortClass, group, state;
    u64 key;
  };
  // Each layer has three classes, and the third, 2 or 5 here, is transparent. Depth 0.25 in class
  // 2 is stored as 0.75 x 2^27 shifted by 17, so the farther shape gets the smaller key. State
  // 0x20001 loses its top bit and counts as 1.
  const Case cases[] = {
      {"opaque: depth front to back", 0.5f, 0, 0, 0, kDepthUnit / 2},
      {"opaque: state above depth", 0.5f, 0, 0, 5, kDepthUnit / 2 + 5 * kDepthUnit},
      {"cut-out with a group", 0.25f, 1, 3, 0, kClass + 3 * kGroup + kDepthUnit / 4},
      {"transparent: back to front, state below depth", 0.25f, 2, 0, 5,
       2 * kClass + ((kDepthUnit / 4 * 3) << 17) + 5},
      {"layer 1's transparent class is back to front too", 0.0f, 5, 0, 0, 5 * kClass + (kDepthUnit << 17)},
      {"layer 1's opaque class is front to back", 0.0f, 3, 0, 0, 3 * kClass},
      {"the state keeps 17 bits", 0.0f, 0, 0, 0x20001, kDepthUnit},
      {"NaN depth counts as 0", std::numeric_limits<f32>::quiet_NaN(), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_sSceneManager::getSortKey(c.depth, c.sortClass, c.group, c.state), c.key) << c.what;
  }
}

// A manager 1 with a camera at z 10 looking down -z (near 1, far 100), its
// list begun; models of the builder's headers; logging through callbacks.
class ScenePacketTest : public vrtest::RecordedDraw {
 protected:
  // The camera is complete before the manager begins its list, because the begin takes the
  // snapshot that packet depths come from. Models can be queued as soon as the constructor is
  // done.
  ScenePacketTest() : b("packets") {
    camera.vPosition = {0, 0, 10};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    manager.initialize(1);
    manager.attachCamera(&camera);
    manager.beginPacketList();
    _sScene::pCurrentSceneManager = &manager;
    opaque = b.addMaterial("opaque");
    cut = b.addMaterial("cut", {.fillType = 1});
    glass = b.addMaterial("glass", {.fillType = 2});
    // Shapes of one fill type stand next to each other, in runs of 2, 1 and 2; the packets
    // expected of this header follow from that order.
    mixed = b.addShapeHeader("mixed", {{b.addQuad("o1"), opaque},
                                       {b.addQuad("o2"), opaque},
                                       {b.addQuad("c1"), cut},
                                       {b.addQuad("t1"), glass},
                                       {b.addQuad("t2"), glass}});
    solid = b.addShapeHeader("solid", {{b.addQuad("s"), opaque}});
    clear = b.addShapeHeader("clear", {{b.addQuad("g"), glass}});
    for (_sShapeHeader* h : {mixed, solid, clear}) EXPECT_TRUE(h->initialize());
    // Overflow flag and log are static and would otherwise carry over from the test before.
    _sScene::bPacketOverflow = false;
    g_log.clear();
  }
  // Everything reset here outlives the fixture: the current manager, the shared packet pool, the
  // overflow switch and the pass flag. The manager is ended while it is still the current one.
  ~ScenePacketTest() override {
    manager.terminate();
    _sScene::pCurrentSceneManager = nullptr;
    _sScene::initializePacket();
    _sScene::bPacketOverflowIgnore = false;
    _sSystem::ulFlags &= ~_sSystem::FLAG_TRANSPARENT_PASS;
  }

  // A model named `name` on a header at world z, logging its name when drawn.
  _sStandardModel& model(const char* name, _sShapeHeader* header, f32 z) {
    // The model is given the address of `world`, so the entry must never move; a deque leaves
    // existing elements in place when one is added at the end.
    Placed& p = models.emplace_back();
    p.world = _sMatrix34::unit;
    // Row 2, column 3 is the z translation. With the camera at z 10 looking down -z, a model at z
    // lies 10 - z in front of it.
    p.world.m[2][3] = z;
    p.model = std::make_unique<_sStandardModel>();
    p.model->initialize(header);
    p.model->entryWorldMatrix(&p.world);
    p.model->setName(name);
    // The model is its own callback data, which lets logName() read the name without any other
    // link.
    p.model->setCallBack(&logName, p.model.get());
    return *p.model;
  }
  // Closes the list after drawing so that a test can begin it again. The packets and their number
  // remain readable until then, and several tests look at them after this call.
  void execute() {
    manager.executePacketList();
    manager.initializePacketList();
  }

  static void logName(void* model) {
    const bool transparent = (_sSystem::ulFlags & _sSystem::FLAG_TRANSPARENT_PASS) != 0;
    g_log.push_back(std::string(static_cast<_sModel*>(model)->getName()) + (transparent ? " T" : ""));
    // The same entry goes among the GL calls, so a test can also check whether it came before or
    // after a particular draw.
    GLRecorder::active()->calls.push_back(g_log.back());
  }
  static void logText(void* text) {
    const bool transparent = (_sSystem::ulFlags & _sSystem::FLAG_TRANSPARENT_PASS) != 0;
    g_log.push_back(std::string(static_cast<const char*>(text)) + (transparent ? " T" : ""));
    GLRecorder::active()->calls.push_back(g_log.back());
  }
  // Each queued packet's class, first shape and count.
  std::vector<std::array<u32, 3>> queued() const {
    std::vector<std::array<u32, 3>> out;
    for (u32 i = 0; i < manager.getPacketNumber(); ++i) {
      // Read in list order: the order of queueing before a sort, the drawing order after one. The
      // shape fields are looked at for model packets only.
      const scenePacket* p = manager.getPacket(i);
      out.push_back({_sSceneManager::getPacketSortAttr(p), p->shape.first, p->shape.count});
    }
    return out;
  }

  struct Placed {
    _sMatrix34 world;
    std::unique_ptr<_sStandardModel> model;
  };
  // Static because the callbacks are plain functions with no access to the fixture object.
  static inline Log g_log;
  SceneBuilder b;
  ov::_sCamera camera;
  _sSceneManager manager;
  _sState *opaque, *cut, *glass;
  _sShapeHeader *mixed, *solid, *clear;
  std::deque<Placed> models;
  vrtest::ConsoleCapture console;
};

TEST_F(ScenePacketTest, WhatAModelQueues) {
  struct Case {
    const char* what;
    bool forcedAlpha, stateSort, classSortOff, hidden;
    std::vector<std::array<u32, 3>> packets;  // class, first shape, count
  };
  // Read {2, 3, 2} as class 2, starting at shape 3, two shapes. Forced alpha and switched-off
  // class sorting change the class but keep the runs; state sort splits them, as each shape then
  // needs its own key.
  const Case cases[] = {
      {"one packet per fill-type run", false, false, false, false, {{0, 0, 2}, {1, 2, 1}, {2, 3, 2}}},
      {"forced alpha queues every run in class 2", true, false, false, false, {{2, 0, 2}, {2, 2, 1}, {2, 3, 2}}},
      {"state sort queues one packet per shape", false, true, false, false,
       {{0, 0, 1}, {0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {2, 4, 1}}},
      {"class sorting off: all class 2", false, false, true, false, {{2, 0, 2}, {2, 2, 1}, {2, 3, 2}}},
      {"a hidden model queues nothing", false, false, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ends the frame of the previous case; the switches are then set before the new begin.
    manager.initializePacketList();
    manager.setEnableStateSort(c.stateSort);
    manager.enableSortAttr(!c.classSortOff);
    manager.beginPacketList();
    _sStandardModel& m = model("m", mixed, 0);
    m.enableForcedAlpha(c.forcedAlpha);
    m.enableHide(c.hidden);
    manager.addModel(&m);
    EXPECT_EQ(queued(), c.packets);
    // The flag tells whether the model put anything into the list, so a hidden model must not
    // carry it.
    EXPECT_EQ((m.ulFlags & _sModel::FLAG_QUEUED) != 0, !c.hidden);
  }
  // State sort puts each shape's state number in its key; the model's depth
  // (its centre 10 in front of a camera with far 100) in every key.
  manager.initializePacketList();
  manager.setEnableStateSort(true);
  manager.enableSortAttr(true);
  manager.beginPacketList();
  // Just the low 17 bits fit into the key, so this state counts as 3.
  opaque->slSortKey = 0x20003;
  glass->slSortKey = 7;
  manager.addModel(&model("m", mixed, 0));
  // The centre is 10 away and far is 100, so the depth is 0.1; times 2^27 that is 13421773. The
  // expectation uses the same float arithmetic as the key, because an exact comparison leaves no
  // room for rounding.
  const u64 d = static_cast<u64>(0.1f * 134217728.0f);
  EXPECT_EQ(manager.getPacket(0)->sortKey, d + 3 * kDepthUnit);
  // The transparent key stores 1 - depth, so the factor is 0.9, and the state number 7 lies below
  // it in the low bits.
  EXPECT_EQ(manager.getPacket(4)->sortKey, 2 * kClass + (static_cast<u64>((1.0f - 0.1f) * 134217728.0f) << 17) + 7);
  // Only the key is inverted; the packet itself keeps the plain depth.
  EXPECT_FLOAT_EQ(manager.getPacket(4)->shape.depth, 0.1f);
}

TEST_F(ScenePacketTest, CallbackTypesHaveTheirExactKeys) {
  // Types 0 to 4 open layers 1 to 5 at class 3 x (type + 1). Type 257 starts the transparent
  // class. Type 258 gets the highest group and full depth, which puts it at the end of class 0.
  // Types without a rule, such as 5 and 300, get key 0.
  const std::pair<u32, u64> types[] = {
      {0, 3 * kClass},  {1, 6 * kClass},       {2, 9 * kClass},
      {3, 12 * kClass}, {4, 15 * kClass},      {256, 0},
      {257, 2 * kClass}, {258, 0xFFFF * kGroup + kDepthUnit}, {259, 3 * kClass},
      {300, 0},         {5, 0},
  };
  for (const auto& [type, key] : types) {
    manager.addCallBack(type, &logText, nullptr);
    EXPECT_EQ(manager.getPacket(manager.getPacketNumber() - 1)->sortKey, key) << type;
    EXPECT_EQ(manager.getPacket(manager.getPacketNumber() - 1)->kind, u32{scenePacket::kCallBack});
  }
}

TEST_F(ScenePacketTest, DepthAndStateOrder) {
  // Queued far first: opaque draws nearer first, transparent farther first.
  manager.addModel(&model("opaque far", solid, -20));
  // Distances are 30 for z -20 and 10 for z 0, so the depths are 0.3 and 0.1. Both kinds are
  // queued in the reverse of the order they should be drawn in.
  manager.addModel(&model("opaque near", solid, 0));
  manager.addModel(&model("glass near", clear, 0));
  manager.addModel(&model("glass far", clear, -20));
  execute();
  EXPECT_EQ(g_log, (Log{"opaque near", "opaque far", "glass far T", "glass near T"}));

  // With state sort the state number decides first, the depth among equals.
  g_log.clear();
  _sState* second = b.addMaterial("second");
  second->slSortKey = 2;
  opaque->slSortKey = 1;
  _sShapeHeader* other = b.addShapeHeader("other", {{b.addQuad("x"), second}});
  ASSERT_TRUE(other->initialize());
  manager.setEnableStateSort(true);
  // execute() has closed the list, so the second half needs its own begin.
  manager.beginPacketList();
  // At distance 5 this is the nearest of the three, yet it must come last, because state 2
  // outweighs any depth.
  manager.addModel(&model("state 2 near", other, 5));
  manager.addModel(&model("state 1 far", solid, -30));
  manager.addModel(&model("state 1 near", solid, 0));
  execute();
  EXPECT_EQ(g_log, (Log{"state 1 near", "state 1 far", "state 2 near"}));
}

TEST_F(ScenePacketTest, EqualKeysAndTheMarkers) {
  // Three packets of one key, nothing else: the sort reverses them.
  for (int i = 0; i < 3; ++i) manager.addCallBack(300, &logText, nullptr);
  const scenePacket* queuedOrder[3] = {manager.getPacket(0), manager.getPacket(1), manager.getPacket(2)};
  // Called directly, without executing, so the list holds these three packets and no markers.
  // Equal keys do not keep the order of queueing; where the order matters, the keys have to
  // differ.
  manager.sortPacket();
  EXPECT_EQ(manager.getPacket(0), queuedOrder[2]);
  EXPECT_EQ(manager.getPacket(1), queuedOrder[1]);
  EXPECT_EQ(manager.getPacket(2), queuedOrder[0]);

  // Two type-256 callbacks: opaque marker, second, first, transparent marker,
  // layer-1 marker.
  manager.initializePacketList();
  manager.beginPacketList();
  manager.addCallBack(256, &logText, const_cast<char*>("first"));
  manager.addCallBack(256, &logText, const_cast<char*>("second"));
  execute();
  // Two callbacks plus the three markers that executing adds.
  ASSERT_EQ(manager.getPacketNumber(), 5u);
  const scenePacket::Procedure expected[] = {&_sSceneManager::callbackOpaqueProc, &logText, &logText,
                                             &_sSceneManager::callbackTransparentProc,
                                             &_sSceneManager::callbackOpaqueProc};
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(manager.getPacket(i)->callback.proc, expected[i]) << i;
  EXPECT_EQ(g_log, (Log{"second", "first"}));
}

TEST_F(ScenePacketTest, LayersTheTransparentPassIgnoredAndAppendedPackets) {
  ov::_sPrimitive::initializeWorkBuffer(0x1000, 16);
  // Primitives go into the manager this static pointer names, so it has to be set before the first
  // drawPrimitive().
  ov::_sPrimitive::pSceneManagerCurrent = &manager;
  // Queued from the highest class down, so the log below can come out right only through the sort.
  manager.addCallBack(2, &logText, const_cast<char*>("type 2 (class 9)"));
  manager.addCallBack(1, &logText, const_cast<char*>("type 1 (class 6)"));
  manager.addModel(&model("glass (class 2)", clear, 0));
  manager.addModel(&model("opaque (class 0)", solid, 0));
  // Screen-space primitives: without blending class 3, with it class 5.
  const ov::_sPolyVertexP point = {10, 10, 0.5f};
  ov::_sPrimitive::drawPrimitive(&point, 1, ov::_sAttribute::kScreen2D, _sScene::PRIM_POINTS, 1);
  EXPECT_EQ(_sSceneManager::getPacketSortAttr(manager.getPacket(manager.getPacketNumber() - 1)), 3u);
  // Blending moves the same primitive from layer 1's opaque class 3 to its transparent class 5.
  // The switch is static and is undone by resetCurrentState() at the end.
  ov::_sPrimitive::bEnableAlphaBlendCurrent = true;
  ov::_sPrimitive::drawPrimitive(&point, 1, ov::_sAttribute::kScreen2D, _sScene::PRIM_POINTS, 1);
  EXPECT_EQ(_sSceneManager::getPacketSortAttr(manager.getPacket(manager.getPacketNumber() - 1)), 5u);
  // A callback that appends another: it runs in the same pass, at the end.
  manager.addCallBack(300, [](void* m) {
    logText(const_cast<char*>("appending"));
    // Type 259 would sort into class 3, ahead of the type-1 callback. It is added after the sort,
    // though, so it stays at the end of the list and is logged last.
    static_cast<_sSceneManager*>(m)->addCallBack(259, &logText, const_cast<char*>("appended"));
  }, &manager);
  // An ignored packet is skipped and stays.
  manager.addModel(&model("ignored", solid, 0));
  _sSceneManager::enablePacketIgnore(manager.getPacket(manager.getPacketNumber() - 1), true);
  // Eight by now: three callbacks, three models of one shape each and two primitives. Executing
  // adds three markers and the appended callback, which makes 12, and the ignored packet is still
  // among them.
  const u32 queuedNumber = manager.getPacketNumber();

  recorder.calls.clear();
  execute();
  // The transparent pass holds exactly while class 2 draws.
  EXPECT_EQ(g_log, (Log{"appending", "opaque (class 0)", "glass (class 2) T", "type 1 (class 6)", "type 2 (class 9)",
                        "appended"}));
  EXPECT_EQ(manager.getPacketNumber(), queuedNumber + 3 + 1);
  // Both primitives were drawn, in their classes: the class-5 one before the
  // type-1 callback of class 6.
  EXPECT_EQ(recorder.countOf("glBegin"), 2u);
  // Position of the nth matching call, counted from 0. A call that is absent yields the size of
  // the list, so EXPECT_LT fails when its left side was never recorded.
  const auto at = [&](const std::string& call, int nth) {
    int seen = 0;
    for (size_t i = 0; i < recorder.calls.size(); ++i) {
      if (recorder.calls[i] == call && seen++ == nth) return i;
    }
    return recorder.calls.size();
  };
  // The points are drawn in class order, so the second glBegin belongs to the blended primitive of
  // class 5.
  EXPECT_LT(at(GLRecorder::text("glBegin", GL_POINTS), 1), at("type 1 (class 6)", 0));
  // The first glBegin is the class-3 primitive, which must wait until the transparent class of
  // layer 0 is done.
  EXPECT_LT(at("glass (class 2) T", 0), at(GLRecorder::text("glBegin", GL_POINTS), 0));
  EXPECT_EQ(_sSystem::ulFlags & _sSystem::FLAG_TRANSPARENT_PASS, 0u);
  ov::_sPrimitive::terminateWorkBuffer();
  ov::_sPrimitive::resetCurrentState();
}

TEST_F(ScenePacketTest, TheQuicksortOrdersLikeAPlainSort) {
  // A fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937 random(7);
  manager.createPacketList(3000);
  manager.beginPacketList();
  for (int round = 0; round < 4; ++round) {
    manager.initializePacketList();
    manager.beginPacketList();
    // Four rounds of 2500 packets would exceed the shared pool of 4096, so it is emptied for each
    // round.
    _sScene::initializePacket();
    std::vector<u64> keys;
    const u32 spread = round == 0 ? 3 : 1000000;  // many equal keys, then few
    for (int i = 0; i < 2500; ++i) {
      // The callback may be null because the list is sorted here but never executed.
      manager.addCallBack(300, nullptr, nullptr);
      scenePacket* p = manager.getPacket(manager.getPacketNumber() - 1);
      // Overwrites the key with a random part below 2^60. Round 3 adds a falling number from 2500
      // to 1, so no two keys are equal and neighbours with the same random part start out in
      // descending order.
      p->sortKey = (static_cast<u64>(random() % spread) << 40) + (round == 3 ? 2500 - i : 0);
      keys.push_back(p->sortKey);
    }
    manager.sortPacket();
    std::sort(keys.begin(), keys.end());
    // Compares keys, not packets, so the order among equal keys is left open here. ASSERT stops at
    // the first difference instead of reporting thousands.
    for (u32 i = 0; i < keys.size(); ++i) ASSERT_EQ(manager.getPacket(i)->sortKey, keys[i]) << round << " " << i;
  }
}

TEST_F(ScenePacketTest, PoolAndListAreChecked) {
  struct Case {
    const char* what;
    u32 capacity;
    bool ignore;
    u32 adds, kept;
    // Number of console lines for the whole case: three dropped packets give one report, or none
    // with the ignore switch.
    size_t reports;
  };
  // In the last case the list has room for 5000, so it is the pool that runs out: 4100 adds, 4096
  // kept, 4 dropped.
  const Case cases[] = {
      {"a full list drops, reported once", 2, false, 5, 2, 1},
      {"a full list with the ignore switch", 2, true, 5, 2, 0},
      {"the shared pool of 4096", 5000, false, 4100, 4096, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _sScene::initializePacket();
    // Cleared per case, so that finding it set afterwards proves an overflow in this case, also
    // where nothing is reported.
    _sScene::bPacketOverflow = false;
    _sScene::bPacketOverflowIgnore = c.ignore;
    manager.createPacketList(c.capacity);
    manager.initializePacketList();
    manager.beginPacketList();
    // Comes after the list has been created, so that only lines from the adds are counted.
    console.clear();
    for (u32 i = 0; i < c.adds; ++i) manager.addCallBack(256, nullptr, nullptr);
    EXPECT_EQ(manager.getPacketNumber(), c.kept);
    EXPECT_TRUE(_sScene::bPacketOverflow);
    EXPECT_EQ(console.lines().size(), c.reports);
  }
}

TEST_F(ScenePacketTest, TheOcclusionQuerySurroundsTheList) {
  recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_occlusion_query";
  // Run again because the extension string has changed; occlusion queries must be known before the
  // manager is asked to create one.
  ov::g_glh_helper.init_extensions();
  recorder.setResult(ov::GLEntry::glGetQueryObjectuivARB, 77);
  recorder.calls.clear();
  manager.setOcclusionQuery(true);
  ASSERT_EQ(recorder.callsOf("glGenQueriesARB").size(), 1u);
  // No list has been executed with the query yet, so there is no result to hand out.
  EXPECT_EQ(manager.getOcclusionResult(), 0u);
  const u32 id = manager.ulOcclusionQueryID;
  recorder.calls.clear();
  execute();
  // The query has to open before the first GL call of the list, or samples drawn earlier would be
  // missing from the result.
  EXPECT_EQ(recorder.calls.front(), GLRecorder::text("glBeginQueryARB", GL_SAMPLES_PASSED_ARB, id));
  EXPECT_EQ(recorder.count(GLRecorder::text("glEndQueryARB", GL_SAMPLES_PASSED_ARB)), 1u);
  EXPECT_EQ(manager.getOcclusionResult(), 77u);

  // A user procedure replaces the drawing; the query still ends.
  recorder.setResult(ov::GLEntry::glGetQueryObjectuivARB, 5);
  manager.setUserExecutePacketList(&logText, const_cast<char*>("user"));
  // The earlier execute() closed the list. Nothing is queued this time, so the log can hold
  // nothing but the user procedure's entry.
  manager.beginPacketList();
  recorder.calls.clear();
  execute();
  EXPECT_EQ(g_log, Log{"user"});
  EXPECT_EQ(recorder.countOf("glEndQueryARB"), 1u);
  EXPECT_EQ(manager.getOcclusionResult(), 5u);

  manager.setOcclusionQuery(false);
  // "ptr" is how the recorder writes a pointer argument, so the text matches whatever address was
  // passed.
  EXPECT_EQ(recorder.count(GLRecorder::text("glDeleteQueriesARB", 1, "ptr")), 1u);
  EXPECT_EQ(manager.getOcclusionResult(), 0u);
  EXPECT_FALSE(_sScene::createOcclusionQuery(nullptr));
}

TEST_F(ScenePacketTest, DirectRenderSetsAndRestoresTheState) {
  recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_shader_objects";
  ov::g_glh_helper.init_extensions();
  ov::_sCamera ortho;
  ortho.eProjKind = ov::_sCamera::PROJ_ORTHO;
  struct Case {
    const char* what;
    bool transparentPass, noDepthBuffer;
    ov::_sCamera* camera;
    bool depthTest, depthWrite, blend;
    u32 threshold;
  };
  const Case cases[] = {
      {"opaque pass", false, false, &camera, true, true, false, 254},
      {"transparent pass", true, false, &camera, true, false, true, 4},
      {"an orthographic camera", false, false, &ortho, true, true, false, 254},
      {"a manager without depth buffer", false, true, &camera, false, true, false, 254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A bias other than 0, so that the zero found after initializeDirectRender() must have been
    // written by it.
    _sRender::setDepthBias(3, 0.5f);
    // Replaces just the pass bit and keeps the other system flags, since cases with and without it
    // follow each other.
    _sSystem::ulFlags = c.transparentPass ? _sSystem::ulFlags | _sSystem::FLAG_TRANSPARENT_PASS
                                          : _sSystem::ulFlags & ~_sSystem::FLAG_TRANSPARENT_PASS;
    manager.enableDepthBuffer(!c.noDepthBuffer);
    manager.attachCamera(c.camera);
    // Values that direct rendering does not use; the white colour and the scale of 1 checked below
    // must overwrite them.
    constants->uvScale[0] = {3, 3, 0, 0};
    constants->constantColor = {0, 0, 0, 0};
    _sScene::initializeDirectRender();
    EXPECT_EQ(_sRender::getCullMode(), _sScene::CULL_NONE);
    EXPECT_FALSE(_sRender::getEnableDepthTest());
    EXPECT_FALSE(_sRender::getEnableAlphaBlend());
    EXPECT_FALSE(_sRender::getEnablePunchThrough());
    EXPECT_FALSE(_sRender::getEnableFog());
    EXPECT_EQ(_sRender::getDepthBias(), 0);
    u32 mode, src, dst;
    _sRender::getBlendMode(&mode, &src, &dst);
    EXPECT_EQ(src, u32{_sScene::BLEND_SRC_ALPHA});
    EXPECT_EQ(dst, u32{_sScene::BLEND_INV_SRC_ALPHA});
    EXPECT_EQ(constants->constantColor, (ov::_sSerial::_sVector4d{1, 1, 1, 1}));
    EXPECT_EQ(constants->uvScale[0], (ov::_sSerial::_sVector4d{1, 1, 0, 0}));
    EXPECT_EQ(recorder.count(GLRecorder::text("glDisable", GL_LIGHTING)), 1u);

    // Separates the two halves, so the program reset counted below belongs to
    // terminateDirectRender().
    recorder.calls.clear();
    // Returns to the state of the pass in progress rather than to what was set before. The
    // transparent pass keeps the depth test but stops depth writes, blends and uses threshold 4;
    // the opaque pass writes depth and uses 254. A manager without depth buffer loses only the
    // test.
    _sScene::terminateDirectRender();
    EXPECT_EQ(_sRender::getCullMode(), _sScene::CULL_FRONT);
    EXPECT_EQ(_sRender::getEnableDepthTest(), c.depthTest);
    EXPECT_EQ(_sRender::getEnableWriteDepth(), c.depthWrite);
    EXPECT_EQ(_sRender::getEnableAlphaBlend(), c.blend);
    u32 threshold = 0;
    EXPECT_TRUE(_sRender::getEnablePunchThrough(&threshold));
    EXPECT_EQ(threshold, c.threshold);
    EXPECT_EQ(recorder.count(GLRecorder::text("glUseProgramObjectARB", 0u)), 1u);
    // Leaves an empty record for the next case, which again expects exactly one glDisable of
    // lighting.
    recorder.calls.clear();
  }
  // `ortho` dies with this test body, while the fixture still ends the manager afterwards, so the
  // manager gets the fixture's camera back.
  manager.attachCamera(&camera);
}

}  // namespace

}  // namespace scene_packet_test
