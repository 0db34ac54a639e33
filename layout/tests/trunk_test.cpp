// Trunks over writer-made layouts, stepped frame by frame headless with the
// recording module kind: start delay, end time and notices, re-creation by
// repeats and chains, the branch operations by id, restart, seeking, the
// end latch, and two trunks sharing one data instance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "layout/tests/TrunkFixtures.h"

namespace trunk_test {

namespace {

using namespace trunktest;
using momtest::Hook;

using Trunks = TrunkSuite;

// One leaf control with a recording module under branch `branch` words.
std::string layout(const std::string& trunk, const std::string& branch = "", const std::string& leaf = "") {
  // The texts are put into the trunk, branch and leaf lines as further words. Module id 12 is the
  // recording kind, whose log the tests read.
  return "trunk " + trunk + "\n  branch " + branch + "\n    leaf kind=7 probability=100 " + leaf +
         "\n      momentumList\n        momentum moduleId=12\n";
}

TEST_F(Trunks, StartDelayCountsStepsAndBadStepsCountAsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* trunk;
    float step;
    int runsOn;  // the call that sets running and steps the branches
  };
  // A delay of 5 is used up by five calls and the sixth runs. A delay of 2 in steps of 0.5 takes
  // four calls and runs in the fifth. A step of -1 or NaN counts as 0, so a delay of 1 is never
  // used up and runsOn is 0.
  for (Row row : {Row{"startDelay=0", 1, 1}, Row{"startDelay=5", 1, 6}, Row{"startDelay=2", 0.5f, 5},
                  Row{"startDelay=1", -1, 0}, Row{"startDelay=1", nan, 0}}) {
    SCOPED_TRACE(std::string(row.trunk) + " step " + std::to_string(row.step));
    trunks.clear();
    // The hook counts cover the whole log, so calls from the row before would look like branches
    // that step too early.
    momtest::log().clear();
    FnkTrunk& t = start(layout(row.trunk));
    for (int call = 1; call <= 8; ++call) {
      t.ServerExec(row.step);
      const bool running = (t.flags & FnkTrunk::FLAG_RUNNING) != 0;
      EXPECT_EQ(running, row.runsOn != 0 && call >= row.runsOn) << call;
      EXPECT_EQ(hooks(Hook::EXEC_1ST) != 0, running) << "branches step in the call that starts running";
    }
  }
}

TEST_F(Trunks, ElapsedTimeMovesInPostExecAndTheEndTimeEndsTheTrunk) {
  FnkTrunk& t = start(layout("endTime=3"));
  // The first frame is split into its three passes, in the order the frame helper also needs:
  // exec, draw, post-exec.
  t.ServerExec(1);
  EXPECT_EQ(t.getElapsedTime(), 0.0f) << "the exec pass does not move the time";
  t.ServerDraw();
  t.ServerPostExec();
  EXPECT_EQ(t.getElapsedTime(), 1.0f);
  frame(t);
  EXPECT_EQ(t.flags & FnkTrunk::FLAG_ENDED, 0u);
  frame(t);
  EXPECT_NE(t.flags & FnkTrunk::FLAG_ENDED, 0u) << "the third post-exec after running began";
  EXPECT_EQ(t.getBranch(0), nullptr) << "the branches are gone";
  frame(t);
  // An ended trunk no longer moves its time, so it stays at the end time however many frames
  // follow.
  EXPECT_EQ(t.getElapsedTime(), 3.0f);

  trunks.clear();
  FnkTrunk& endless = start(layout(""));
  frames(endless, 50);
  EXPECT_EQ(endless.flags & FnkTrunk::FLAG_ENDED, 0u) << "no end time by default (-1)";
  EXPECT_EQ(endless.getElapsedTime(), 50.0f);
  // A step of 0 runs the passes but adds nothing to the time.
  frame(endless, 0.0f);
  EXPECT_EQ(endless.getElapsedTime(), 50.0f);
}

TEST_F(Trunks, TimedNoticesAreReportedOnceAndWaitForACallback) {
  const std::string text =
      "trunk\n"
      "  notice time=0 value1=10\n"
      "  notice time=1 value1=11 value2=5\n"
      "  notice time=1 value1=12\n"
      "  notice time=4 value1=13\n"
      "  branch\n";
  FnkTrunk& t = start(text);
  frame(t);
  // The second field is the trunk's time when the notice is reported, not the time in its record.
  // Notices are looked at once the frame has moved the time to 1, so those for 0 and for 1 come
  // together, in the order of the records.
  EXPECT_EQ(of(FNK_MESSAGE_NOTICE),
            (std::vector<Message>{{0, 1, 10, 0}, {0, 1, 11, 5}, {0, 1, 12, 0}}));
  frames(t, 2);
  EXPECT_EQ(of(FNK_MESSAGE_NOTICE).size(), 3u) << "none twice";
  // The fourth frame brings the time to 4, which is the time of the last notice.
  frame(t);
  EXPECT_EQ(of(FNK_MESSAGE_NOTICE).back(), (Message{0, 4, 13, 0}));

  messages().clear();
  FnkTrunk& quiet = another();
  // Without a callback the notices that fall due are neither sent nor marked as reported, so they
  // are still waiting when a callback is set.
  quiet.SetMessageCallBack(nullptr);
  frames(quiet, 3);
  EXPECT_TRUE(messages().empty());
  quiet.SetMessageCallBack(&record);
  frame(quiet);
  EXPECT_EQ(of(FNK_MESSAGE_NOTICE).size(), 4u) << "the waiting ones fire once a callback is set";
  // The notice for time 0 carries 4, the time at which it could at last be sent.
  EXPECT_EQ(of(FNK_MESSAGE_NOTICE)[0], (Message{0, 4, 10, 0}));
}

TEST_F(Trunks, RepeatCountsCreateABranchAgainAfterItsEnd) {
  struct Row {
    int repeat;
    size_t created;  // in 10 frames
  };
  // The count is the number of creations in total, with 0 meaning one as well, and -1 repeats
  // without end. The first creation comes at the start, and each later frame creates again the
  // branch that ended in the frame before: 1 + 9 makes 10.
  for (Row row : {Row{0, 1}, Row{1, 1}, Row{3, 3}, Row{-1, 10}}) {
    SCOPED_TRACE(row.repeat);
    trunks.clear();
    messages().clear();
    // A life of 0 ends the branch in the frame it first runs. The notice value makes each creation
    // send a message, which is what gets counted.
    FnkTrunk& t = start("trunk\n  branch flags=0x21 life=0 noticeValue1=7 repeat=" + std::to_string(row.repeat) + "\n");
    frames(t, 10);
    EXPECT_EQ(of(FNK_MESSAGE_BRANCH).size(), row.created);
  }
}

TEST_F(Trunks, ChainsCreateTheirTargetsAndHandOverTheTopLeafsMatrix) {
  // Branch 0 ends in its first post-exec; its chain aims at branch 1.
  struct Row {
    u32 chainFlags;
    u32 targetFlags;  // 0x21: running from the start; 0x20: missing
    size_t targetCreations;
  };
  // Chain flag 1 decides about a target that is already there: with it the running branch is
  // created again (2 messages), without it the branch is left alone (1). A missing target is
  // created in both cases.
  for (Row row : {Row{0, 0x21, 1}, Row{1, 0x21, 2}, Row{0, 0x20, 1}, Row{1, 0x20, 1}}) {
    SCOPED_TRACE(std::to_string(row.chainFlags) + " " + std::to_string(row.targetFlags));
    trunks.clear();
    messages().clear();
    FnkTrunk& t = start(
        "trunk\n"
        "  branch life=0\n"
        "    chain targetBranch=1 flags=" + std::to_string(row.chainFlags) + "\n"
        "  branch life=-1 noticeValue1=1 flags=" + std::to_string(row.targetFlags) + "\n");
    frames(t, 4);
    EXPECT_EQ(of(FNK_MESSAGE_BRANCH).size(), row.targetCreations);
    EXPECT_NE(t.getBranch(1), nullptr);
  }

  // The hand-over: the ended branch's top leaf matrix, its rotation kept
  // only with keep rotation.
  for (u32 keep : {0u, 1u}) {
    SCOPED_TRACE(keep);
    trunks.clear();
    FnkTrunk& t = start(
        "trunk\n"
        "  branch life=2\n"
        "    chain targetBranch=1 flags=2 keepRotation=" + std::to_string(keep) + "\n"
        "    leaf kind=7 probability=100\n"
        "  branch flags=0 life=-1\n"
        "    leaf kind=7 probability=100\n");
    ZvMatrix placed;
    ZvMatrixInit(&placed);
    ZvMatrixTranslateXYZ(&placed, 5, 6, 7);
    ZvMatrixRotateZ(&placed, 16384);
    // The trunk's coordinate is set before the first frame, so the leaf of branch 0 takes over
    // this place and turn, and they reach the target through the chain.
    t._status._coordinate = placed;
    frames(t, 2);
    // The end and the removal are two steps: the branch is marked as ended here, and the chain
    // runs in the next frame.
    ASSERT_TRUE(t.getBranch(0)->hasEnded());
    frame(t);
    ASSERT_EQ(t.getBranch(0), nullptr) << "not repeated";
    const _fnkBranch* target = t.getBranch(1);
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target->_localFlags & _fnkBranch::LOCAL_HANDOVER, 0u);
    const ZvMatrix& m = target->_status._placement;
    EXPECT_EQ(m.m[3], 5.0f);
    EXPECT_EQ(m.m[7], 6.0f);
    EXPECT_EQ(m.m[11], 7.0f);
    // Without keep rotation the target gets the identity's 1 and 0 in these places. The position
    // is handed over in both cases.
    EXPECT_NEAR(m.m[0], keep != 0 ? placed.m[0] : 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[1], keep != 0 ? placed.m[1] : 0.0f, 1e-6f);
  }
}

TEST_F(Trunks, ChainAndSourceIndexesBeyondTheTableAreSkipped) {
  FnkTrunk& t = start(
      "trunk\n"
      "  branch life=0\n"
      "    chain targetBranch=9 flags=3\n"
      "  branch coordinateMode=2 sourceBranch=40\n"
      "    leaf kind=7 probability=100\n");
  // The table has two branches, so target 9 and source 40 are outside it. Branch 0 must still be
  // removed after its chain is skipped, and branch 1 must still make its leaf.
  frames(t, 5);
  EXPECT_EQ(t.getBranch(0), nullptr);
  ASSERT_NE(t.getBranch(1), nullptr);
  EXPECT_EQ(count(t, 1), 1u);
}

TEST_F(Trunks, BranchOperationsById) {
  FnkTrunk& t = start(
      "trunk\n"
      "  branch id=4 noticeValue1=0 flags=0x21\n"
      "    leaf kind=7 probability=100\n"
      "      momentumList\n"
      "        momentum moduleId=12 param=1\n"
      "  branch id=5 noticeValue1=1 flags=0x20\n"
      "    leaf kind=7 probability=100\n"
      "  branch id=4 noticeValue1=2 flags=0x20\n");
  // Branch 0 alone has the running-from-the-start flag, and it is created by the start itself,
  // before any frame.
  ASSERT_EQ(of(FNK_MESSAGE_BRANCH).size(), 1u);
  // -1 with no restart creates the missing ones only.
  EXPECT_EQ(t.StartBranch(-1, 0), 1);
  EXPECT_EQ(of(FNK_MESSAGE_BRANCH), (std::vector<Message>{{1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 2, 0}}));
  // The result tells whether anything was created. With nothing left to create, and no restart
  // asked for, it is 0.
  EXPECT_EQ(t.StartBranch(-1, 0), 0);
  const _fnkBranch* before = t.getBranch(1);
  // The second argument asks for a restart, so a branch that is there is created again instead of
  // being passed over.
  EXPECT_EQ(t.StartBranch(5, 1), 1);
  EXPECT_EQ(of(FNK_MESSAGE_BRANCH).back().value1, 1) << "re-created";
  EXPECT_EQ(of(FNK_MESSAGE_BRANCH).size(), 4u);
  EXPECT_EQ(t.StartBranch(77, 1), 0);
  (void)before;

  // Asleep: neither stepped nor drawn.
  EXPECT_EQ(t.SleepBranch(4), 1);
  EXPECT_EQ(t.SleepBranch(77), 0);
  frames(t, 3);
  // No frame was run before the branches were put to sleep, so the log can be expected to hold no
  // call at all.
  EXPECT_EQ(hooks(Hook::EXEC_1ST) + hooks(Hook::DRAW_1ST), 0u);
  EXPECT_EQ(count(t, 0), 0u);
  EXPECT_NE(t.getBranch(0)->flags & _fnkBase::FLAG_ASLEEP, 0u);
  EXPECT_EQ(t.ResumeBranch(-1), 1);
  frame(t);
  EXPECT_EQ(hooks(Hook::EXEC_1ST), 1u);
  EXPECT_EQ(hooks(Hook::DRAW_1ST), 1u);

  // Running: exact ids only.
  EXPECT_EQ(t.IsBranchRunning(4), 1);
  // For StartBranch and ResumeBranch -1 stands for all branches; here it is an id like another,
  // and no branch has it.
  EXPECT_EQ(t.IsBranchRunning(-1), 0);
  EXPECT_EQ(t.IsBranchRunning(6), 0);

  // Finish: ends through the chains' path; the id's branches only.
  EXPECT_EQ(t.FinishBranch(5), 1);
  EXPECT_TRUE(t.getBranch(1)->hasEnded());
  EXPECT_FALSE(t.getBranch(0)->hasEnded());
  // An ended branch no longer counts as running, although it is still in the table until the next
  // frame.
  EXPECT_EQ(t.IsBranchRunning(5), 0);
  frame(t);
  EXPECT_EQ(t.getBranch(1), nullptr) << "the chain step removes it";
  // The branch is gone from the table, so there is nothing left with this id to finish.
  EXPECT_EQ(t.FinishBranch(5), 0);
}

TEST_F(Trunks, FinishBranchLeavesABranchWithACameraLeaf) {
  FnkTrunk& t = start(
      "trunk\n"
      "  branch id=1\n"
      "    leaf kind=7 probability=100\n"
      "    leaf kind=5 probability=100\n"
      "  branch id=1\n"
      "    leaf kind=7 probability=100\n"
      "    leaf kind=7 probability=100\n");
  frame(t);
  // The second leaf control hangs below the first, so its camera leaf is in list 1 and not in list
  // 0.
  ASSERT_EQ(count(t, 0, 1), 1u);
  // The camera leaf is not in the first list: the first branch ends too.
  EXPECT_EQ(t.FinishBranch(1), 1);
  EXPECT_TRUE(t.getBranch(0)->hasEnded());

  trunks.clear();
  FnkTrunk& u = start(
      "trunk\n"
      "  branch id=1\n"
      "    leaf kind=5 probability=100 countMin=2\n"
      "  branch id=1\n"
      "    leaf kind=7 probability=100\n");
  frame(u);
  ASSERT_EQ(count(u, 0), 2u);
  // The call still answers 1, because the second branch of the id was ended while the one with
  // camera leaves was passed over.
  EXPECT_EQ(u.FinishBranch(1), 1);
  EXPECT_FALSE(u.getBranch(0)->hasEnded()) << "a camera leaf among the first leaves";
  EXPECT_TRUE(u.getBranch(1)->hasEnded());
}

TEST_F(Trunks, StopCreationStopsRepeatsButNotFirstGenerations) {
  // The first control makes a leaf every frame without end. The second makes its first leaf at
  // time 3, which falls after creation has been stopped.
  FnkTrunk& t = start(
      "trunk\n"
      "  branch id=2\n"
      "    leaf kind=7 probability=100 interval=1 window=-1\n"
      "    leaf kind=7 probability=100 startTime=3\n");
  frame(t);
  frame(t);
  EXPECT_EQ(count(t, 0), 2u);
  EXPECT_EQ(t.StopCreation(2), 1);
  EXPECT_EQ(t.StopCreation(3), 0);
  // Four more frames pass time 3, so the second control comes due while creation is stopped.
  frames(t, 4);
  EXPECT_EQ(count(t, 0), 2u) << "no repeats";
  EXPECT_EQ(count(t, 0, 1), 1u) << "the first generation still comes";
  EXPECT_EQ(t.ResumeCreation(-1), 1);
  frame(t);
  // One leaf is added, not five: the generations left out while creation was stopped are not made
  // up for.
  EXPECT_EQ(count(t, 0), 3u);
}

TEST_F(Trunks, ModuleControlAndListSwitchReachTheirTargetsOnly) {
  FnkTrunk& t = start(
      "trunk\n"
      "  branch id=1\n"
      "    leaf kind=7 probability=100 id=3\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 controlId=8\n"
      "        momentum moduleId=12 controlId=9\n"
      "      momentumList id=6\n"
      "        momentum moduleId=12\n"
      "    leaf kind=7 probability=100 id=4\n"
      "      momentumList id=6\n"
      "        momentum moduleId=12 controlId=8\n"
      "  branch id=2\n"
      "    leaf kind=7 probability=100 id=3\n"
      "      momentumList\n"
      "        momentum moduleId=12 controlId=8\n");
  frame(t);
  momtest::log().clear();
  // Branch id, control id, then the code and the index that are passed on to the module. The
  // recording module logs the code in the field used for steps, so 20 is looked for there.
  t.SetMomentumControlId(1, 8, 20, 21);
  std::vector<std::pair<const _fnkMomBase*, float>> controlled;
  for (const momtest::Call& c : momtest::log()) {
    if (c.hook == Hook::CONTROL) controlled.emplace_back(c.module, c.step);
  }
  const _fnkLeaf* first = t.getBranch(0)->leafList(0);
  const _fnkLeaf* second = t.getBranch(0)->leafList(1);
  // Left out are the module with control id 9 next to the first one and the module with control id
  // 8 under branch id 2.
  ASSERT_EQ(controlled.size(), 2u) << "control id 8 of branch id 1 only";
  EXPECT_EQ(controlled[0].first, first->_pMomentum);
  EXPECT_EQ(controlled[1].first, second->_pMomentum);
  EXPECT_EQ(controlled[0].second, 20.0f);

  // Branch id, leaf id and list id must fit together. The leaf with id 4 also has a list 6 but
  // must keep the list it has.
  t.SetCurrentMomlistId(1, 3, 6);
  EXPECT_EQ(first->_momlistId, -1) << "the switch waits for the next exec";
  EXPECT_EQ(env->GetAttribute()->color.a, 1.0f);
  frame(t);
  EXPECT_EQ(first->_momlistId, 6);
  EXPECT_EQ(second->_momlistId, -1) << "another leaf id";
  EXPECT_EQ(t.getBranch(1)->leafList(0)->_momlistId, -1) << "another branch id";
}

// A failed branch (a hierarchy deeper than 256 leaf controls) has no leaves
// to run or wait for, but a positive life in its record still keeps it
// running and holds the trunk's end.
TEST_F(Trunks, AFailedBranchCountsByItsRecordsLifeAlone) {
  for (const char* life : {"5", "0"}) {
    SCOPED_TRACE(life);
    trunks.clear();
    std::string text = "trunk\n  branch id=4\n    leaf kind=7 probability=100 lifeMin=2\n";
    text += std::string("  branch id=9 flags=0x101 life=") + life + "\n";
    // The leaf lines are nested one below the other, so 257 of them go one past the limit of 256
    // and make the branch fail.
    for (int i = 0; i < 257; ++i) text += "    leaf kind=7 probability=100\n";
    FnkTrunk& t = start(text);
    frame(t);
    ASSERT_TRUE(t.getBranch(1)->isFailed());
    const bool held = std::string(life) != "0";
    EXPECT_EQ(t.IsBranchRunning(9), held ? 1 : 0);
    EXPECT_EQ(t.IsEnd(), 0) << "the first branch's leaf runs";
    // Four frames are enough for the first branch's leaf, with its life of 2, to end. From then on
    // the trunk's end depends on the failed branch alone.
    frames(t, 4);
    EXPECT_EQ(t.IsEnd(), held ? 0 : 1);
  }
}

TEST_F(Trunks, RestartSetFrameAndTheEndLatch) {
  // A trunk that was never started has nothing to restart and does not count as ended.
  FnkTrunk idle(1.0f);
  EXPECT_EQ(idle.Restart(), 0);
  EXPECT_EQ(idle.IsEnd(), 0);

  FnkTrunk& t = start(
      "trunk startDelay=2 endTime=3\n"
      "  notice time=1 value1=1\n"
      "  branch\n"
      "    leaf kind=7 probability=100 lifeMin=2\n");
  // Having no leaves yet is not an end: the trunk must have been seen running before it can report
  // one.
  EXPECT_EQ(t.IsEnd(), 0) << "never seen running";
  // The delay of 2 takes two frames. The third is the first that runs the branch, and the leaf
  // with a life of 2 is then still there.
  frames(t, 3);
  EXPECT_EQ(t.IsEnd(), 0);
  frames(t, 2);
  EXPECT_EQ(t.IsEnd(), 1) << "the leaf ran and ended";
  frames(t, 3);
  // This flag comes from the end time, unlike the answer of IsEnd above, which came from the
  // leaf's end.
  ASSERT_NE(t.flags & FnkTrunk::FLAG_ENDED, 0u);
  ASSERT_EQ(of(FNK_MESSAGE_NOTICE).size(), 1u);

  EXPECT_EQ(t.Restart(), 1);
  EXPECT_EQ(t.flags & FnkTrunk::FLAG_ENDED, 0u);
  EXPECT_EQ(t.getElapsedTime(), 0.0f);
  // A single exec must be enough to run again; with the delay of 2 counted anew it would take
  // three.
  t.ServerExec(1);
  EXPECT_NE(t.flags & FnkTrunk::FLAG_RUNNING, 0u) << "no second start delay";
  t.ServerDraw();
  t.ServerPostExec();
  frames(t, 2);
  // Time has passed 1 for a second time by now, so a restart that forgot the reports would send
  // the notice again.
  EXPECT_EQ(of(FNK_MESSAGE_NOTICE).size(), 1u) << "reported notices stay reported";

  // A seek: the branch clock and the trunk time jump to the frame.
  FnkTrunk& s = another();
  frames(s, 4);
  s.setFrame(2.0f);
  EXPECT_EQ(s.getElapsedTime(), 2.0f);
  // Seeking steps the trunk internally. The step is put to 0 afterwards so that nothing moves on
  // before the next real frame.
  EXPECT_EQ(s._status._frameStep, 0.0f) << "left with a zero step";
  EXPECT_EQ(s.getBranch(0)->_status._counter, 2.0f);
  s.setFrame(1.0f);  // before the start delay: nothing
  // Frame 1 is less than the start delay of 2, so the request is ignored and the time stays where
  // the earlier seek left it.
  EXPECT_EQ(s.getElapsedTime(), 2.0f);
}

// The walk goes to the next sibling, else to the child, for at most the
// branch's leaf control count steps.
TEST_F(Trunks, SearchFindsTheFirstLeafOfALeafIdWithinTheControlCount) {
  // Two leaf controls allow two steps. With one parent they are the parent and its child, the
  // model. With two parents both steps go to the siblings, and the model would need a third.
  for (int parents : {1, 2}) {
    SCOPED_TRACE(parents);
    trunks.clear();
    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, datatest::modelChunk("m")});
    load("trunk\n"
         "  branch id=3 flags=0x101\n"
         "    leaf kind=7 probability=100 id=1 countMin=" + std::to_string(parents) + "\n"
         "    leaf kind=0 probability=100 id=2\n"
         "      resource list=1 slot=0\n",
         &r);
    FnkTrunk& t = another();
    frame(t);
    // The walk goes down only where there is no further sibling, so the last sibling's child is
    // the one it could reach.
    const _fnkLeaf* last = t.getBranch(0)->leafList(0);
    while (last->_pNext != nullptr) last = last->_pNext;
    ASSERT_NE(last->_pChild, nullptr);
    ASSERT_NE(last->_pChild->_status._pObject, nullptr);
    EXPECT_EQ(t.searchQvObject3D(3, 2), parents == 1 ? last->_pChild->_status._pObject : nullptr)
        << "two siblings use up the two steps";
    EXPECT_EQ(t.searchQvObject3D(3, 1), nullptr) << "not a model leaf";
    EXPECT_EQ(t.searchQvObject3D(4, 2), nullptr);
    EXPECT_EQ(t.searchQvObject3D(-1, 2), nullptr) << "no wildcard";
    EXPECT_EQ(t._getObjectPtr(3), nullptr) << "the top leaf is not a model";
    // This and the texture calls answer 1 with two parents as well, where the search above finds
    // nothing, so they do not depend on that walk.
    EXPECT_EQ(t.ChangeCurrertModel(3, 2, 1), 1);
    EXPECT_EQ(t.ChangeCurrertTexture(3, 2, -1), 1);
    // The index is cut to a signed byte: 300 selects 44, 130 (-126) nothing.
    EXPECT_EQ(t.ChangeCurrertTexture(3, 2, 300), 1);
    EXPECT_EQ(t.getBranch(0)->currentTexture(1), 44);
    // The answer is 1 although nothing changes: it tells that the control was found, not that the
    // index was accepted.
    EXPECT_EQ(t.ChangeCurrertTexture(3, 2, 130), 1);
    EXPECT_EQ(t.getBranch(0)->currentTexture(1), 44);
  }
  // The first leaf of the id answers even when it is not a model.
  {
    trunks.clear();
    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, datatest::modelChunk("m")});
    load("trunk\n"
         "  branch id=3 flags=0x101\n"
         "    leaf kind=7 probability=100 id=2\n"
         "    leaf kind=0 probability=100 id=2\n"
         "      resource list=1 slot=0\n",
         &r);
    FnkTrunk& t = another();
    frame(t);
    ASSERT_NE(t.getBranch(0)->leafList(0)->_pChild, nullptr);
    // Makes sure that a model of this id exists, so that the null below comes from the search
    // stopping at the first leaf.
    ASSERT_NE(t.getBranch(0)->leafList(0)->_pChild->_status._pObject, nullptr);
    EXPECT_EQ(t.searchQvObject3D(3, 2), nullptr);
  }
  FnkTrunk idle(1.0f);
  EXPECT_EQ(idle.ChangeCurrertModel(3, 2, 1), 0) << "no data instance";
}

TEST_F(Trunks, StartRefusesWhatHasNoRecord) {
  // Entry 0 is a trunk and entry 1 is an empty place in the table, so index 1 is within the table
  // and still cannot be started.
  load("trunk\n  branch\nnoTrunk\n");
  FnkTrunk a(1.0f), b(1.0f), c(1.0f);
  EXPECT_EQ(a.Start(nullptr, 0), 0);
  EXPECT_EQ(a.Start(instance.get(), 1), 0) << "an empty entry";
  EXPECT_EQ(a.Start(instance.get(), 7), 0) << "past the table";
  // A refused start must leave the trunk as it was made, with no flag set.
  EXPECT_EQ(a.flags, 0u);
  EXPECT_EQ(b.Start(instance.get(), 0, nullptr, &server), 1);
  // A trunk that has been started refuses a second start; Restart is the way to begin again.
  EXPECT_EQ(b.Start(instance.get(), 0, nullptr, &server), 0);
  EXPECT_TRUE(b.IsEnableRunCounter());
  // The three passes may also be called on a trunk that never started: they do nothing, and its
  // time stays 0.
  a.ServerExec(1);
  a.ServerDraw();
  a.ServerPostExec();
  EXPECT_EQ(a.StartBranch(-1, 1), 0);
  EXPECT_EQ(a.getElapsedTime(), 0.0f);
}

// The shared cursors are selected again by every step: two trunks of one
// instance stepped alternately do what each does alone.
TEST_F(Trunks, TwoTrunksOfOneInstanceSteppedAlternately) {
  // The two trunks differ in their branches, counts, intervals and lives, so a cursor left on the
  // other trunk's record would change the leaf counts.
  const std::string text =
      "trunk\n"
      "  branch\n"
      "    leaf kind=7 probability=100 interval=2 window=-1 lifeMin=3\n"
      "      momentumList\n"
      "        momentum moduleId=12 param=4,2.0\n"
      "trunk\n"
      "  branch life=5 repeat=-1\n"
      "    leaf kind=7 probability=100 countMin=3 interval=1 window=-1 lifeMin=2\n"
      "  branch\n"
      "    leaf kind=7 probability=100 countMin=2\n"
      "    leaf kind=7 probability=100 countMin=4 startTime=2 lifeMin=3\n";
  // Leaf counts of every list of every branch, frame by frame.
  auto shape = [](const FnkTrunk& t) {
    std::vector<u32> out;
    for (u32 b = 0; b < 2; ++b) {
      for (u32 i = 0; i < 2; ++i) out.push_back(count(t, b, i));
    }
    return out;
  };
  auto run = [&](bool first, bool second) {
    trunks.clear();
    // Loaded anew for each run, so that no run sees data touched by an earlier one.
    load(text);
    FnkTrunk* a = first ? &another(0) : nullptr;
    FnkTrunk* b = second ? &another(1) : nullptr;
    std::vector<std::vector<u32>> seen;
    for (int f = 0; f < 12; ++f) {
      // When both run, trunk 0 is stepped and recorded before trunk 1 in each frame, so its shapes
      // stand at the even places and those of trunk 1 at the odd ones.
      if (a != nullptr) frame(*a), seen.push_back(shape(*a));
      if (b != nullptr) frame(*b), seen.push_back(shape(*b));
    }
    return seen;
  };
  const auto together = run(true, true);
  const auto firstAlone = run(true, false);
  const auto secondAlone = run(false, true);
  ASSERT_EQ(together.size(), 24u);
  for (int f = 0; f < 12; ++f) {
    // Frame 5 of the first trunk, for example, is entry 10 of the joint run and entry 5 of its run
    // alone.
    EXPECT_EQ(together[2 * f], firstAlone[f]) << f;
    EXPECT_EQ(together[2 * f + 1], secondAlone[f]) << f;
  }
  // If both trunks had the same shapes, mixing them up would pass the comparisons above.
  EXPECT_NE(firstAlone, secondAlone);
}

}  // namespace

}  // namespace trunk_test
