// The chunks and sizes a data instance keeps, the stand-in trunk: a
// trunk's time, branch calls and restart, the status block the game writes,
// and the text values attached to a trunk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "layout/Vud/TesmirTextTable.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

ZvChunk* chunk(std::vector<unsigned char>& bytes) { return reinterpret_cast<ZvChunk*>(bytes.data()); }

TEST(LayoutDataInstance, HoldsItsChunksAndCountsAttachGenerations) {
  std::vector<unsigned char> data(16), resource(16), other(16);
  FnkDataInst instance(chunk(data), 16, false);
  EXPECT_EQ(instance.getData(), chunk(data));
  EXPECT_FALSE(instance.isAsync());
  EXPECT_EQ(instance.getDataSize(), 16u);
  EXPECT_EQ(instance.AttachResource(chunk(resource), 12, 0), 1);
  EXPECT_EQ(instance.getResource(), chunk(resource));
  EXPECT_EQ(instance.getResourceSize(), 12u);
  EXPECT_EQ(instance.AttachResource(nullptr, 0, 0), 0);
  EXPECT_NE(instance.flags & FnkDataInst::FLAG_FAILED, 0u);
  EXPECT_EQ(instance.getResource(), chunk(resource));
  EXPECT_EQ(instance.getResourceSize(), 12u);
  EXPECT_EQ(instance.AttachResource(chunk(other), 16, 0), 2);
  EXPECT_EQ(instance.flags & FnkDataInst::FLAG_FAILED, 0u);
}

TEST(LayoutTrunk, TimeAdvancesByTheStepsOfServerExec) {
  std::vector<unsigned char> data(16);
  FnkDataInst instance(chunk(data), 16, false);
  FnkTrunk trunk(1.0f);
  trunk.ServerExec(1.0f);  // not started: nothing moves
  EXPECT_EQ(trunk.getElapsedTime(), 0.0f);
  EXPECT_EQ(trunk.Restart(), 0);
  EXPECT_EQ(trunk.Start(nullptr, 0), 0);
  ASSERT_EQ(trunk.Start(&instance, 3), 1);
  EXPECT_EQ(trunk.Start(&instance, 3), 0);
  EXPECT_EQ(trunk.getTrunkIndex(), 3u);
  EXPECT_EQ(trunk._status._pDataInst, &instance);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    float step, time;
  };
  for (Row row : {Row{1.0f, 1.0f}, {1.0f, 2.0f}, {0.0f, 2.0f}, {-3.0f, 2.0f}, {nan, 2.0f}, {0.5f, 2.5f}}) {
    trunk.ServerExec(row.step);
    EXPECT_EQ(trunk.getElapsedTime(), row.time) << row.step;
  }
  EXPECT_EQ(trunk._status._frameStep, 0.5f);
  EXPECT_EQ(trunk.Restart(), 1);
  EXPECT_EQ(trunk.getElapsedTime(), 0.0f);
}

TEST(LayoutTrunk, BranchCallsAreRecordedAndTheStatusBlockIsTheGames) {
  std::vector<unsigned char> data(16);
  FnkDataInst instance(chunk(data), 16, false);
  FnkTrunk trunk(1.0f);
  EXPECT_EQ(trunk.SleepBranch(0), 0);  // before the start: recorded, nothing to run
  trunk.Start(&instance, 0);
  EXPECT_EQ(trunk.StartBranch(1, 1), 1);
  EXPECT_EQ(trunk.SleepBranch(-1), 1);
  using Call = FnkTrunk::BranchCall;
  const std::vector<Call> expected = {{Call::SLEEP, 0, 0}, {Call::START, 1, 1}, {Call::SLEEP, -1, 0}};
  EXPECT_EQ(trunk.branchCalls(), expected);

  // A new block: identity placement, colour override 0, white.
  const ZvMatrix& m = trunk._status._coordinate;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  EXPECT_EQ(trunk._status._colorOverride, 0);
  EXPECT_EQ(trunk._status._colorA, 1.0f);
  // The message panels' placement: x scale 1024, y scale and y translation.
  ZvMatrix panel;
  ZvMatrixInit(&panel);
  panel.m[0] = 1024;
  panel.m[5] = 80;
  panel.m[7] = -120;
  ZvMatrixCopy(&trunk._status._coordinate, &panel);
  ZvMatrixCopy(&trunk._status._coordinate, &trunk._status._coordinate);
  EXPECT_EQ(trunk._status._coordinate.m[7], -120.0f);
  EXPECT_EQ(trunk._status._coordinate.m[5], 80.0f);
}

TEST(LayoutTextTable, TheFirstValuesAttachedToATrunkStay) {
  ov::_sFontDef::Variant first[9] = {}, second[2] = {};
  FnkTrunk a(1.0f), b(1.0f);
  tesmir_text_table_palvoren::TesmirTextTable table;
  u32 count = 7;
  EXPECT_EQ(table.getUserData(&a._status, &count), nullptr);
  EXPECT_EQ(count, 0u);
  table.setUserData(&a._status, first, 9);
  table.setUserData(&a._status, second, 2);
  table.setUserData(&b._status, second, 2);
  EXPECT_EQ(table.getUserData(&a._status, &count), first);
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(table.getUserData(&b._status, &count), second);
  EXPECT_EQ(count, 2u);
}

}  // namespace
