// The game object base stepped frame by frame: lives in seconds, the
// attach-loss rules, terminate requests from other tasks, the global end
// and the end with a story scene, run modes, camera targets, projections
// through the frame's camera, and where new objects are linked.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/object/ObjAiAM.h"
#include "game/object/tests/ObjectFixture.h"

namespace object_base_test {

namespace {

using objtest::at;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// What a test object saw, kept by the test so that it outlives the object.
struct Seen {
  int calcs = 0;  // calculations past the alive check
  int draws = 0;
  std::vector<bool> calcOnNow, drawOnNow;
};

class TTestObject : public TObjBase, public TObjKindCount<TTestObject> {
 public:
  explicit TTestObject(Seen* seen, float weight = kAutoCamWeightActive) : m_pSeen(seen), m_fWeight(weight) {}
  TTestObject(ov::_sTask* after, Seen* seen) : TObjBase(after), m_pSeen(seen), m_fWeight(kAutoCamWeightActive) {}
  void calc() override {
    if (!alivetimer()) return;
    ++m_pSeen->calcs;
    m_pSeen->calcOnNow.push_back(m_bCalcOnNow);
    procAutoCamTarget(m_fWeight);
  }
  void draw() override {
    ++m_pSeen->draws;
    m_pSeen->drawOnNow.push_back(m_bDrawOnNow);
  }

  Seen* m_pSeen;
  float m_fWeight;
};

// A plain game task whose calculation runs a test's action each frame.
class TActor : public _acpTask<TActor> {
 public:
  using Action = void (*)(TActor&);
  explicit TActor(Action action) : _acpTask<TActor>(LINK_GROUP_TAIL), m_action(action) {
    attachProc(_acpTaskManager::LEVEL_CALC, &TActor::calc);
  }
  void calc() {
    ++m_iFrame;
    m_action(*this);
  }
  Action m_action;
  int m_iFrame = 0;
  TObjBase* m_pTarget = nullptr;
};

class ObjectBase : public objtest::ObjectSuite {
 protected:
  // The frame (1-based) in which the object ends, stepping at most `limit`
  // frames; 0 when it lives through them.
  int endFrame(int id, int limit) {
    for (int f = 1; f <= limit; ++f) {
      step();
      if (!alive(id)) return f;
    }
    return 0;
  }
};

TEST_F(ObjectBase, LivesEndByTimeInSinglePrecisionSteps) {
  struct Row {
    float life;
    int end;  // 0: never within the frames stepped
  };
  // 1/60 is taken off as 0.016666668 per check.
  const Row rows[] = {{TObjBase::kEndless, 0}, {0.01f, 1}, {0.5f, 30}, {10.0f, 600}};
  for (const Row& row : rows) {
    Seen seen;
    auto* object = new TTestObject(&seen);
    object->m_fAliveTime = row.life;
    EXPECT_EQ(endFrame(object->m_iID, 700), row.end) << row.life;
    // The ending check returns at once: the kind's calculation never ran
    // in that frame, and nothing was drawn after it.
    if (row.end > 0) {
      EXPECT_EQ(seen.calcs, row.end - 1) << row.life;
      EXPECT_EQ(seen.draws, row.end - 1) << row.life;
    } else {
      object->setTerminate(true);
      step();
    }
  }
}

TEST_F(ObjectBase, AttachLossByModeAndLife) {
  struct Row {
    int mode;
    float life;
    int end;  // frame of the end, 0: alive after 400 frames
  };
  // The loss is seen by the check of frame 11. Mode 2 turns an endless or
  // longer life into 1.0 and counts down from that check (61 checks);
  // 0.5 stays 0.5.
  const Row rows[] = {
      {0, TObjBase::kEndless, 0}, {0, 0.5f, 30},  {0, 5.0f, 300},  {1, TObjBase::kEndless, 11}, {1, 0.5f, 11},
      {1, 5.0f, 11},              {2, -1.0f, 71}, {2, 0.5f, 30},   {2, 5.0f, 71},               {3, -1.0f, 11},
      {3, 0.5f, 11},              {3, 5.0f, 11},  {-1, -1.0f, 11}, {-1, 0.5f, 11},              {-1, 5.0f, 11},
  };
  for (const Row& row : rows) {
    Seen seen;
    auto* object = new TTestObject(&seen);
    object->m_eAttachMode = TObjBase::ATTACHMODE(row.mode);
    object->m_fAliveTime = row.life;
    const int id = object->m_iID;
    steps(10);
    ASSERT_TRUE(alive(id));
    object->m_bAttachLost = true;
    const int end = endFrame(id, 390);
    EXPECT_EQ(end == 0 ? 0 : end + 10, row.end) << row.mode << " " << row.life;
    if (end == 0) {
      object->setTerminate(true);
      step();
    }
  }
}

TEST_F(ObjectBase, TerminateRequestsCountersAndGlobalEnds) {
  const int all = TObjBase::s_iCountAllObj, sum = TObjBase::s_iCountAllObjSum;
  const int kind = TTestObject::s_iCount, kindTotal = TTestObject::s_iCountTotal;
  Seen seen;
  auto* object = new TTestObject(&seen);
  const int id = object->m_iID;
  EXPECT_EQ(TObjBase::s_iCountAllObj, all + 1);
  EXPECT_EQ(TObjBase::s_iCountAllObjSum, sum + 1);
  EXPECT_EQ(TTestObject::s_iCount, kind + 1);
  EXPECT_EQ(TTestObject::s_iCountTotal, kindTotal + 1);

  // Another task, after the object in the walk, asks for the end in frame 3.
  auto* actor = new TActor([](TActor& a) {
    if (a.m_iFrame == 3) a.m_pTarget->setTerminate(true);
  });
  actor->m_pTarget = object;
  steps(3);
  EXPECT_TRUE(alive(id));
  EXPECT_EQ(seen.draws, 3) << "it still draws in the frame of the request";
  step();
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(seen.calcs, 3);
  EXPECT_EQ(seen.draws, 3);
  EXPECT_EQ(TObjBase::s_iCountAllObj, all);
  EXPECT_EQ(TObjBase::s_iCountAllObjSum, sum + 1);
  EXPECT_EQ(TTestObject::s_iCount, kind);
  EXPECT_EQ(TTestObject::s_iCountTotal, kindTotal + 1);
  actor->terminate();

  // Every object ends at its next check once the global end is set.
  std::vector<int> ids;
  Seen many;
  for (int i = 0; i < 3; ++i) ids.push_back((new TTestObject(&many))->m_iID);
  step();
  TObjBase::s_bTerminateAll = true;
  step();
  for (const int each : ids) EXPECT_FALSE(alive(each));
  EXPECT_EQ(many.calcs, 3);
  TObjBase::s_bTerminateAll = false;

  // The end with a story scene: only on a check made while a scene runs.
  Seen withScene, without;
  auto* scripted = new TTestObject(&withScene);
  scripted->m_bEndWithScene = true;
  const int scriptedId = scripted->m_iID, otherId = (new TTestObject(&without))->m_iID;
  steps(5);
  EXPECT_TRUE(alive(scriptedId));
  sceneIdle(false);
  step();
  EXPECT_FALSE(alive(scriptedId));
  EXPECT_TRUE(alive(otherId));
  sceneIdle(true);
}

TEST_F(ObjectBase, RunModeTwoWorksOnlyInFramesItsOwnerSetsAgain) {
  for (const int mode : {2, 0}) {
    Seen seen;
    // The owner runs before the object and switches it on in frames 1 and 3.
    auto* owner = new TActor([](TActor& a) {
      if (a.m_iFrame == 1 || a.m_iFrame == 3) a.m_pTarget->m_bCalcOn = a.m_pTarget->m_bDrawOn = true;
    });
    auto* object = new TTestObject(&seen);
    owner->m_pTarget = object;
    object->m_iRunMode = mode;
    if (mode == 0) object->m_bCalcOn = object->m_bDrawOn = false;
    steps(5);
    const std::vector<bool> want =
        mode == 2 ? std::vector<bool>{true, false, true, false, false} : std::vector<bool>(5, true);
    EXPECT_EQ(seen.calcOnNow, want) << mode;
    EXPECT_EQ(seen.drawOnNow, want) << mode;
    object->setTerminate(true);
    owner->terminate();
    step();
  }
}

TEST_F(ObjectBase, CameraTargetsTimedUntimedAndNone) {
  const _sMatrix34 place = at(4, 5, -6);
  Seen seen;
  auto* timed = new TTestObject(&seen);
  timed->m_pAutoCamMatrix = &place;
  timed->m_iAutoCamKind = 3;
  timed->m_bAutoCamTimed = true;
  timed->m_fAutoCamDelay = 0.5f;
  timed->m_fAutoCamTime = 1.0f;
  std::vector<int> frames;
  for (int f = 1; f <= 150; ++f) {
    step();
    const auto targets = takeTargets();
    ASSERT_LE(targets.size(), 1u);
    if (!targets.empty()) frames.push_back(f);
  }
  ASSERT_EQ(frames.size(), 61u);
  EXPECT_EQ(frames.front(), 31);
  EXPECT_EQ(frames.back(), 91);
  timed->setTerminate(true);
  step();
  takeTargets();

  // Untimed: every frame, with the weight of the kind.
  TObjAnim* prop = new_ObjAnim("si_bram.efo", "tt_bram_st3_a.ixo");
  prop->m_iMode = 2;  // no animation file: it would end as played through
  _sMatrix34 held = at(7, 8, 9);
  prop->m_core.setAttach(&held, -1);
  prop->m_iAutoCamKind = 2;  // the body's world matrix is its target
  TObjAiAM* crew = new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN01, TObjAiAM::eAiAMTYPE_SUB(1));
  crew->m_pAutoCamMatrix = &place;
  crew->m_iAutoCamKind = 4;
  for (int f = 0; f < 3; ++f) {
    step();
    const auto targets = takeTargets();
    ASSERT_EQ(targets.size(), 2u);
    for (const VRBAutoCamera::Target& t : targets) {
      if (t.cls == 2) {
        EXPECT_EQ(t.weight, TObjBase::kAutoCamWeightAnim);
        EXPECT_EQ(t.position, (_sVector3d{7, 8, 9}));
      } else {
        EXPECT_EQ(t.cls, 4);
        EXPECT_EQ(t.weight, TObjBase::kAutoCamWeightActive);
        EXPECT_EQ(t.position, (_sVector3d{4, 5, -6}));
        EXPECT_EQ(t.flags, 0);
      }
    }
  }
  prop->m_iAutoCamKind = 0;
  crew->m_iAutoCamKind = -1;
  step();
  EXPECT_TRUE(takeTargets().empty());
  prop->m_iAutoCamKind = 1;
  prop->m_pAutoCamMatrix = nullptr;
  step();
  EXPECT_TRUE(takeTargets().empty());
}

TEST_F(ObjectBase, ProjectionsThroughTheFramesCamera) {
  constexpr float kPi = 3.14159265358979f;
  // The game camera at the origin looking down -z with tan(fov / 2) = 1.
  pose(2, {0, 0, 0}, {0, 0, -50}, kPi / 2, 4.0f / 3.0f, 1, 1001);
  latch(2);
  _sVector3d out;
  const _sVector3d axis{0, 0, -100};
  TObjBase::getProject(&out, &axis, nullptr);
  EXPECT_NEAR(out.x, 512, 1e-3f);
  EXPECT_NEAR(out.y, 384, 1e-3f);
  EXPECT_NEAR(out.z, 100 / 16777215.0f, 1e-9f);
  // x = 512 + 512 x / (aspect d), y = 384 - 384 y / d.
  const _sVector3d off{30, -20, -60};
  TObjBase::getProject(&out, &off, nullptr);
  EXPECT_NEAR(out.x, 512 + 512 * 30 / (4.0f / 3.0f * 60), 1e-2f);
  EXPECT_NEAR(out.y, 384 + 384 * 20 / 60.0f, 1e-2f);

  // In the camera plane clip w is 0 and is held at 2^-23.
  const _sVector3d plane{3, 2, 0};
  TObjBase::getProject(&out, &plane, nullptr);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
  EXPECT_EQ(out.z, 1.1920929e-7f / 16777215.0f);

  // The path and the story-scene cameras are used while latched; others not.
  pose(3, {0, 0, 0}, {50, 0, 0}, kPi / 2, 4.0f / 3.0f, 1, 1001);
  pose(5, {0, 0, 0}, {0, 0, 50}, kPi / 2, 4.0f / 3.0f, 1, 1001);
  pose(4, {0, 0, 0}, {0, 50, 0}, kPi / 2, 4.0f / 3.0f, 1, 1001);
  struct Row {
    int latched;
    _sVector3d ahead;  // the point on that camera's axis
  };
  for (const Row& row : {Row{3, {80, 0, 0}}, Row{5, {0, 0, 80}}, Row{4, {0, 0, -80}}, Row{1, {0, 0, -80}}}) {
    latch(row.latched);
    TObjBase::getProject(&out, &row.ahead, nullptr);
    EXPECT_NEAR(out.x, 512, 1e-2f) << row.latched;
    EXPECT_NEAR(out.y, 384, 1e-2f) << row.latched;
    EXPECT_NEAR(out.z, 80 / 16777215.0f, 1e-9f) << row.latched;
  }
  latch(2);

  // On screen: in front and strictly inside the view less the margins. At
  // depth 96 a unit of x is 4 pixels, of y 4 pixels.
  struct Screen {
    _sVector3d point;
    int mx, my;
    bool in;
  };
  const Screen cases[] = {
      {{0, 0, -96}, 0, 0, true},      {{0, 0, 96}, 0, 0, false},        // behind
      {{-125, 0, -96}, 10, 0, true},  {{-126, 0, -96}, 8, 0, false},    // x 12 against the margin 10 / 8
      {{-126, 0, -96}, 8, 0, false},  {{-126, 0, -96}, 7, 0, true},     // x 8: not strictly inside 8
      {{0, 94, -96}, 0, 7, true},     {{0, 94, -96}, 8, 8, false},      // y 8
      {{127, 0, -96}, 0, 0, true},    {{127, 0, -96}, 5, 0, false},     // x 1020 against 1024 - 5
      {{0, -95, -96}, 0, 0, true},    {{0, -95, -96}, 0, 5, false},     // y 764 against 768 - 5
  };
  for (const Screen& c : cases) {
    EXPECT_EQ(TObjBase::isInScreen(c.point, c.mx, c.my), c.in) << c.point.x << " " << c.point.y << " " << c.mx;
  }

  // Length: length x (H / 2) / (tan(fov / 2) x depth).
  const _sVector3d origin{0, 0, 0};
  const _sMatrix34 placed = at(0, 0, -100);
  EXPECT_NEAR(TObjBase::getProjectLength(&origin, 2.0f, &placed), 2.0f * 384 / 100, 1e-4f);
  const _sVector3d deep{0, 0, -40};
  EXPECT_NEAR(TObjBase::getProjectLength(&deep, 5.0f, nullptr), 5.0f * 384 / 40, 1e-4f);
  EXPECT_TRUE(std::isfinite(TObjBase::getProjectLength(&plane, 1.0f, nullptr)));
}

TEST_F(ObjectBase, PlacementInTheCurrentSystemAndAfterAGivenTask) {
  Seen seen;
  auto* first = new TTestObject(&seen);
  auto* second = new TTestObject(&seen);
  auto* third = new TTestObject(&seen);
  EXPECT_EQ(first->pNext, second);
  EXPECT_EQ(second->pNext, third);
  auto* between = new TTestObject(first, &seen);
  EXPECT_EQ(first->pNext, between);
  EXPECT_EQ(between->pNext, second);
  EXPECT_EQ(second->m_szName, std::to_string(second->m_iID));

  // With the layout system current, it joins that system's top manager.
  _acpTaskManager layouts;
  layouts.initialize(1);
  _acpTaskManager::setCurrentSystem(1);
  auto* inLayouts = new TTestObject(&seen);
  _acpTaskManager::setCurrentSystem(0);
  EXPECT_EQ(inLayouts->pManager, ov::_sTaskManager::pInstanceList[_acpTaskManager::getTaskManagerID(1)]);
  EXPECT_EQ(first->pManager, ov::_sTaskManager::pInstanceList[_acpTaskManager::getTaskManagerID(0)]);

  // The debug spawner: a bare object given ten seconds, which its empty
  // calculation never counts down.
  TObjBase* spawned = new_ObjBase(nullptr);
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->m_fAliveTime, 10.0f);
  EXPECT_EQ(third->pNext, spawned);
  EXPECT_EQ(endFrame(spawned->m_iID, 700), 0);
}

}  // namespace

}  // namespace object_base_test
