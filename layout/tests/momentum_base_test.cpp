// The effect module base driven through leaves with the recording kind: the
// calling window and the order of hooks, the step and counters, parameter
// senders, and the colour and translation operations the kinds share.
#include <gtest/gtest.h>

#include "layout/kernel/FnkMomBase.h"
#include "layout/render/QvCamera.h"
#include "layout/tests/LeafFixtures.h"

namespace momentum_base_test {

namespace {

using leaftest::LeafSuite;
using namespace momtest;

using ModuleBase = LeafSuite;

// One leaf per row: the record's flags, its window, and whether the module
// asks for draw calls.
TEST_F(ModuleBase, TheCallingWindowDecidesWhichHooksRun) {
  // Each record differs from a neighbour in one thing. Bit 1 of flags keeps Exec and Draw coming
  // outside the window, windowEnd=-1 leaves the window open, and param=0x1 makes the recording
  // module ask for draw calls.
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 windowStart=10 windowEnd=20 param=0x1\n"
      "        momentum moduleId=12 flags=1 windowStart=10 windowEnd=20 param=0x1\n"
      "        momentum moduleId=12 windowStart=10 windowEnd=-1\n"
      "        momentum moduleId=12 flags=1 windowStart=10 windowEnd=20\n");
  _fnkLeaf* l = leaf(0);
  ASSERT_FALSE(l->isFailed());
  // 25 frames at step 1 give local times 0 to 24, which leaves four frames past the window's end
  // at 20 for the finish and after hooks.
  for (int f = 0; f < 25; ++f) frame(l);
  const _fnkMomBase* plain = module(l, 0);
  const _fnkMomBase* keep = module(l, 1);
  const _fnkMomBase* open = module(l, 2);
  const _fnkMomBase* noDraw = module(l, 3);

  // Both window ends are inclusive, so the now hook runs at 10 and still at 20, and the finish
  // hook comes once at 21, the first time past the end. range(1, 0) is the empty list: without the
  // keep-calling bit nothing follows the finish.
  EXPECT_EQ(times(plain, EXEC_1ST), range(10, 10));
  EXPECT_EQ(times(plain, EXEC_NOW), range(10, 20));
  EXPECT_EQ(times(plain, EXEC_FINISHED), range(21, 21));
  EXPECT_EQ(times(plain, EXEC_AFTER), range(1, 0));
  EXPECT_EQ(times(plain, EXEC), range(10, 20));
  EXPECT_EQ(times(plain, DRAW_1ST), range(10, 10));
  EXPECT_EQ(times(plain, DRAW_NOW), range(10, 20));
  EXPECT_EQ(times(plain, DRAW_FINISHED), range(21, 21));
  EXPECT_EQ(times(plain, DRAW), range(10, 20));

  // With the keep-calling bit Exec also runs before the window, from 0, and after it. The frame at
  // 21 gets both the finish hook and the first after hook.
  EXPECT_EQ(times(keep, EXEC), range(0, 24));
  EXPECT_EQ(times(keep, EXEC_AFTER), range(21, 24));
  EXPECT_EQ(times(keep, EXEC_FINISHED), range(21, 21));
  EXPECT_EQ(times(keep, DRAW), range(0, 24));
  EXPECT_EQ(times(keep, DRAW_AFTER), range(21, 24));

  // With no end the now hook goes on to the last frame played, and the finish hook has no time at
  // which it could run.
  EXPECT_EQ(times(open, EXEC_NOW), range(10, 24));
  EXPECT_EQ(times(open, EXEC_FINISHED), range(1, 0));

  // This record matches the keep-calling one except for the missing param=0x1, so the missing draw
  // hooks come from the request alone and not from the window.
  for (Hook h : {DRAW_1ST, DRAW_NOW, DRAW_FINISHED, DRAW_AFTER, DRAW}) {
    EXPECT_TRUE(times(noDraw, h).empty()) << "no draw request, no draw hook " << h;
  }
  EXPECT_EQ(times(noDraw, EXEC), range(0, 24));

  // The hooks of one frame come in side order: every exec side, then every
  // draw side, each in chain order, with the same step.
  std::vector<Hook> frame10;
  // At time 10 three modules give first, now and plain Exec, nine hooks in all, and the two that
  // ask for draw add six more. The open module is left out to keep the expected list short.
  for (const Call& c : log()) {
    if (c.localTime == 10.0f && c.module != open) frame10.push_back(c.hook);
  }
  EXPECT_EQ(frame10, (std::vector<Hook>{EXEC_1ST, EXEC_NOW, EXEC, EXEC_1ST, EXEC_NOW, EXEC, EXEC_1ST, EXEC_NOW, EXEC,
                                        DRAW_1ST, DRAW_NOW, DRAW, DRAW_1ST, DRAW_NOW, DRAW}));
}

// The draw side reuses what the exec side of the same frame decided about the window, so
// _serverExec has to run before _serverDraw.
TEST_F(ModuleBase, TheDrawSideFollowsTheExecSidesWindowBitAndLateModulesGetOnlyExec) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 flags=5 windowStart=10 windowEnd=20 param=0x1\n");
  // flags=5 joins keep calling (1) with time base (4). A time-base record steps by this value, and
  // a seek takes it off the start time.
  trunk._timeBase = 1.0f;
  _fnkLeaf* l = leaf(0);
  _fnkMomBase* m = module(l, 0);
  // Inside at exec time; the draw side keeps to that even when the time has
  // moved on before it runs.
  m->_localTime = 15.0f;
  ZvMatrix x = unit();
  m->_serverExec(&x, 1.0f);
  m->_localTime = 40.0f;
  m->_serverDraw(&x, 1.0f);
  // Time 40 lies far past the end at 20, so a draw side that tested the window itself would not
  // have called the now hook here.
  EXPECT_EQ(times(m, DRAW_NOW), std::vector<float>{40.0f});

  // Back to time 30 - time base: past the window before any first hook, a
  // keep-calling module gets Exec and Draw every frame and nothing else.
  log().clear();
  l->initializeState(30.0f);
  EXPECT_EQ(m->_localTime, 29.0f);
  m->_callState |= _fnkMomBase::CALL_WANTS_DRAW;  // initialisation cleared the request
  for (int f = 0; f < 3; ++f) frame(l);
  EXPECT_EQ(times(m, EXEC), range(29, 31));
  EXPECT_EQ(times(m, DRAW), range(29, 31));
  // Three Exec and three Draw calls fill the log. A first or finish hook fired late, after the
  // seek had jumped over the window, would raise the count.
  EXPECT_EQ(log().size(), 6u) << "no first, now, finish or after hook";
}

TEST_F(ModuleBase, StepsFollowTheLocalRateExceptForTimeBaseRecords) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7 startTime=0\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 windowStart=0\n"
      "        momentum moduleId=12 flags=4 windowStart=0\n");
  // The two steps differ so that the log shows which one a module used: 1 times the leaf's rate
  // for the normal record, 2 for the time-base one.
  trunk._frameStep = 1.0f;
  trunk._timeBase = 2.0f;
  _fnkLeaf* l = leaf(0);
  _fnkMomBase* normal = module(l, 0);
  _fnkMomBase* based = module(l, 1);
  // The rate is set through a module but kept in the leaf's status, so it slows the leaf's own
  // time as well: two frames of 0.5 bring _time to 1.
  normal->SetLocalTimeRate(0.5f);
  frame(l);
  frame(l);
  EXPECT_EQ(times(normal, EXEC), (std::vector<float>{0.0f, 0.5f})) << "local time 0 in the first frame";
  EXPECT_EQ(times(based, EXEC), (std::vector<float>{0.0f, 2.0f}));
  for (const Call& c : log()) EXPECT_EQ(c.step, c.module == normal ? 0.5f : 2.0f);
  EXPECT_EQ(l->_time, 1.0f);
  EXPECT_EQ(l->_childAccumulator, 1.0f);
  EXPECT_EQ(l->_getTimeRate(), 0.5f);

  // The reset stops the rate from being applied without overwriting the stored number. The next
  // frame is a full step again, from 1 to 2.
  normal->ResetLocalTimeRate();
  EXPECT_EQ(l->_status._timeRate, 0.5f) << "the rate stays stored";
  frame(l);
  EXPECT_EQ(l->_time, 2.0f);
  EXPECT_EQ(normal->_localTime, 2.0f);

  // Seek: the time-base record starts at t - time base.
  l->initializeState(30.0f);
  // 30 less the time base of 2 gives 28, while the normal record and the leaf itself restart from
  // 0 whatever time is asked for.
  EXPECT_EQ(based->_localTime, 28.0f);
  EXPECT_EQ(normal->_localTime, 0.0f);
  EXPECT_EQ(l->_time, 0.0f);
}

TEST_F(ModuleBase, CountersFromBranchClockControlStartWindowAndLocalTime) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7 startTime=5\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 windowStart=3\n"
      "        momentum moduleId=12 windowStart=-2\n");
  _fnkLeaf* l = leaf(0);
  // No frame is run in this test; the branch counter and the local times are written by hand, so
  // each counter can be worked out from these numbers alone.
  branch._counter = 50.0f;
  struct Row {
    u32 module;
    float mine, leafCounter, momentum;
  };
  // The leaf counter is 50 - 5 = 45, and the momentum counter takes the window start off that: 45
  // - 3 = 42, or 45 + 2 = 47 for the negative start. The module's own counter treats a negative
  // start as 0, so local time 7 gives 7 - 3 = 4 in the first row but 7, not 9, in the second.
  for (Row r : {Row{0, 4.0f, 45.0f, 42.0f}, Row{1, 7.0f, 45.0f, 47.0f}}) {
    _fnkMomBase* m = module(l, r.module);
    m->_localTime = 7.0f;
    EXPECT_EQ(m->GetMyCounter(), r.mine);
    EXPECT_EQ(m->GetBranchCounter(), 50.0f);
    EXPECT_EQ(m->GetLeafGTCounter(), r.leafCounter);
    EXPECT_EQ(m->GetMomGTCounter(), r.momentum);
    EXPECT_EQ(m->GetGTCounter(_fnkMomBase::GT_MY), r.mine);
    EXPECT_EQ(m->GetGTCounter(_fnkMomBase::GT_BRANCH), 50.0f);
    EXPECT_EQ(m->GetGTCounter(_fnkMomBase::GT_LEAF), r.leafCounter);
    EXPECT_EQ(m->GetGTCounter(_fnkMomBase::GT_MOMENTUM), r.momentum);
    EXPECT_EQ(m->GetGTCounter(static_cast<_fnkMomBase::GT_COUNTER>(4)), 0.0f) << "outside the table";
    EXPECT_EQ(m->GetGTCounter(static_cast<_fnkMomBase::GT_COUNTER>(-1)), 0.0f);
  }
}

TEST_F(ModuleBase, SentValuesHoldForOneFrameAndALoneSenderFails) {
  // 2.5 as float bits: 0x40200000.
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 param=0x2,0x40200000,7\n"
      "        momentum moduleId=12 param=0x2,0x40200000,8\n"
      "        momentum moduleId=12\n"
      "    leaf kind=7\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12\n"
      "        momentum moduleId=12 param=0x2\n");
  _fnkLeaf* l = leaf(0);
  auto* target = static_cast<RecordingMomentum*>(module(l, 2));
  // The exec and post-exec steps are called separately here, because the sent value can be seen
  // only between them: ServerPostExec ends the hold.
  instance->SetCurrentLeafData(0);
  ZvMatrix c = unit();
  l->ServerExec(&c);
  EXPECT_TRUE(target->received) << "the value arrives in the frame it is sent";
  EXPECT_EQ(target->receivedValue, 2.5f);
  EXPECT_EQ(target->receivedId, 8u) << "both senders reach the same target, the later one last";
  // The first sender passes over the second, which is itself a sender, and settles on the third
  // module.
  EXPECT_EQ(module(l, 0)->SendParamTarget(), target);
  EXPECT_FALSE(module(l, 0)->isFailed());
  l->ServerPostExec();
  EXPECT_FALSE(target->received) << "and is gone after the frame";

  // In this leaf the sender is last in the chain and the module before it does not serve as a
  // target. The failure stays with the sender; its neighbour and the leaf go on.
  _fnkLeaf* lone = leaf(1);
  frame(lone);
  EXPECT_TRUE(module(lone, 1)->isFailed());
  EXPECT_FALSE(module(lone, 0)->isFailed());
  EXPECT_FALSE(lone->isFailed());
}

TEST_F(ModuleBase, ColoursBlendByMode) {
  load("trunk\n  branch\n    leaf kind=7\n      momentumList id=0\n        momentum moduleId=12\n");
  const _fnkMomBase* m = module(leaf(0), 0);
  const QvColorReal a{0.5f, 0.25f, 1.0f, 0.5f};
  const QvColorReal b{0.5f, 0.5f, 0.5f, 1.0f};
  struct Row {
    s32 mode;
    bool bNull;
    QvColorReal expect;
  };
  // out starts as (1, 2, 3, 4).
  for (Row r : {Row{0, false, {0.25f, 0.125f, 0.5f, 0.5f}}, Row{0, true, {0.5f, 0.5f, 3.0f, 2.0f}},
                Row{1, false, {1.0f, 0.75f, 1.5f, 1.5f}}, Row{1, true, {1.5f, 2.25f, 4.0f, 4.5f}},
                Row{2, false, {0.0f, 0.25f, -0.5f, 0.5f}}, Row{2, true, {0.5f, 1.75f, 2.0f, 3.5f}},
                Row{3, false, {1.0f, 2.0f, 3.0f, 4.0f}}}) {
    SCOPED_TRACE(r.mode);
    QvColorReal out{1.0f, 2.0f, 3.0f, 4.0f};
    // Mode 0 multiplies, mode 1 adds, mode 2 takes a from b, and mode 3 leaves out alone. A null b
    // means the present out stands in for it: green in mode 2 is 2 - 0.25 = 1.75. Nothing is
    // clamped, so -0.5 and 4.5 are valid results.
    m->SetColor(&out, static_cast<_fnkMomBase::COLOR_BLEND_MODE>(r.mode), &a, r.bNull ? nullptr : &b);
    EXPECT_EQ(out.r, r.expect.r);
    EXPECT_EQ(out.g, r.expect.g);
    EXPECT_EQ(out.b, r.expect.b);
    EXPECT_EQ(out.a, r.expect.a);
  }
}

TEST_F(ModuleBase, TranslationVectorsByType) {
  load("trunk\n  branch\n    leaf kind=7\n      momentumList id=0\n        momentum moduleId=12\n");
  const _fnkMomBase* m = module(leaf(0), 0);
  // The camera looks with its x axis along the world's y.
  QvCamera* camera = env->_pCurrentCamera;
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(camera->_pCamera, nullptr);
  // The rows of the view matrix are the camera's axes in world space, so turning v from camera to
  // world uses the transpose: (1, 0, 0) becomes (0, 1, 0). Applying the matrix directly would give
  // (0, -1, 0).
  camera->_pCamera->mtxView = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}}};

  const KfVector v{1, 0, 0, 0};
  struct Row {
    s32 type;
    float x, y, z;
  };
  // The start: rotated 90 degrees about z, at (5, 5, 5).
  for (Row r : {Row{0, 5, 6, 5}, Row{1, 6, 5, 5}, Row{2, 1, 0, 0}, Row{3, 5, 6, 5}, Row{4, 0, 1, 0},
                Row{5, 5, 5, 5}, Row{6, 5, 5, 5}}) {
    SCOPED_TRACE(r.type);
    ZvMatrix start = at(5, 5, 5);
    ZvMatrixRotateZ(&start, 16384);
    ZvMatrix x = start;
    m->CalcTranslateVectorMain(&x, static_cast<_fnkMomBase::TRANS_VEC_TYPE>(r.type), &v, 0);
    EXPECT_NEAR(x.m[3], r.x, 1e-5f);
    EXPECT_NEAR(x.m[7], r.y, 1e-5f);
    EXPECT_NEAR(x.m[11], r.z, 1e-5f);
    ZvMatrix d = start;
    m->CalcTranslateVectorDraw(&d, static_cast<_fnkMomBase::TRANS_VEC_TYPE>(r.type), &v, 0);
    // The comparison is bytewise, since an untouched matrix has no rounding to allow for.
    EXPECT_EQ(std::memcmp(&d, &start, sizeof d), 0) << "the draw variant moves nothing";
  }

  // Without a current camera types 3 and 4 change nothing.
  env->_pCurrentCamera = nullptr;
  for (s32 type : {3, 4}) {
    ZvMatrix x = at(5, 5, 5);
    m->CalcTranslateVectorMain(&x, static_cast<_fnkMomBase::TRANS_VEC_TYPE>(type), &v, 0);
    EXPECT_EQ(x.m[3], 5.0f);
    EXPECT_EQ(x.m[7], 5.0f);
  }
  // The pointer was cleared just for the loop above; putting it back leaves the environment as the
  // fixture set it up.
  env->_pCurrentCamera = camera;
}

TEST_F(ModuleBase, ControlIdsKeepAffectionDebugAndListSearch) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7\n"
      "      momentumList id=4\n"
      "        momentum moduleId=12 controlId=3 flags=10\n"
      "        momentum moduleId=12 controlId=5\n");
  _fnkLeaf* l = leaf(0);
  // Control id 3 matches the first record only, hence the single log entry. For a control call the
  // log's step and localTime fields carry the two values passed, not times.
  l->_setMomentumControlId(3, 11, 22);
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].module, module(l, 0));
  EXPECT_EQ(log()[0].step, 11.0f);
  EXPECT_EQ(log()[0].localTime, 22.0f);
  EXPECT_EQ(module(l, 0)->_isKeepAffection(), 1);
  EXPECT_EQ(module(l, 1)->_isKeepAffection(), 0);
  EXPECT_FALSE(module(l, 0)->IsDebug()) << "the trunk is not in debug mode";
  trunk._debugMode = 1;
  // IsDebug needs both the trunk's debug mode and the record's own flag, which is why the second
  // module stays false with the trunk's mode on.
  EXPECT_TRUE(module(l, 0)->IsDebug());
  EXPECT_FALSE(module(l, 1)->IsDebug());
  // The id starts at -1 so that the 4 read back must have been written by the search.
  s32 id = -1;
  EXPECT_EQ(module(l, 1)->searchMomentumListID(&id), 1);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(module(l, 0)->getTesmirTextTableResourceNumber(), 0u) << "not a text leaf";
}

}  // namespace

}  // namespace momentum_base_test
