// The stage manager's receivers, walked in the order they were added and
// unlinked by their destructors or by the manager that outlives them; the
// stand-ins: the one-area stage table (and a stage's own one installed in
// its place), the pattern search sh and getShapeNo over a database made with
// the scene builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageTable.h"

namespace stage_test {

namespace {

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (acpLinkList* l = g_pStageManager->head; l != nullptr; l = l->next) {
    out.push_back(static_cast<VRBEventModule*>(l)->name);
  }
  return out;
}

TEST(StageManager, ReceiversAreWalkedInOrderAndUnlinkedByTheirDestructors) {
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  auto* stage = new VRBStageManager;
  EXPECT_EQ(g_pStageManager, stage);
  VRBEventModule* a = new_EventModule("vrbLoadRequest");
  VRBEventModule* b = new_EventModule("vrbLoadCheck");
  VRBSoundEventModule* c = new_SoundEventModule("vrbSound");
  for (VRBEventModule* m : {a, b, static_cast<VRBEventModule*>(c)}) {
    EXPECT_EQ(m->reply, 8);
    EXPECT_EQ(m->command, 8);
    EXPECT_EQ(m->ownerState, 0);
    EXPECT_EQ(std::vector<s32>(m->p, m->p + 8), std::vector<s32>(8, 0));
  }
  EXPECT_FALSE(c->debug);
  const std::vector<std::string> own = {"vrbStageManager", "vrbStageDisp", "vrbStageCourseNext"};
  auto with = [&own](std::vector<std::string> more) {
    std::vector<std::string> all = own;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  EXPECT_EQ(names(), with({"vrbLoadRequest", "vrbLoadCheck", "vrbSound"}));
  delete_EventModule(b);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(names(), with({"vrbLoadRequest", "vrbSound"}));
  delete_EventModule(a);
  delete_EventModule(c);
  EXPECT_EQ(names(), own);
  EXPECT_TRUE(console.lines().empty()) << testing::PrintToString(console.lines());

  // A receiver that outlives its manager is unlinked by the manager, with a
  // line naming it, and later deleted without touching any list, also while
  // a new manager exists.
  VRBEventModule* late = new_EventModule("late");
  VRBWaitEventList* held = new VRBWaitEventList(nullptr, 2);
  stage->m_waitList.add(held);  // the manager frees what it still holds
  delete stage;
  EXPECT_EQ(g_pStageManager, nullptr);
  EXPECT_TRUE(console.contains("receiver [ late ] still linked as the stage manager ends"));
  EXPECT_EQ(late->state, acpLinkList::STATE_REMOVED);
  auto* next = new VRBStageManager;
  delete_EventModule(late);
  EXPECT_EQ(names(), own);
  EXPECT_EQ(next->count, 3);
  delete next;

  // Without a stage manager a receiver stays unlinked, and says so.
  console.clear();
  VRBEventModule* alone = new_EventModule("alone");
  EXPECT_EQ(alone->state, acpLinkList::STATE_FRESH);
  EXPECT_TRUE(console.contains("receiver [ alone ] made without a stage manager"));
  delete_EventModule(alone);
  *g_dbgConsole.getDebugOutFlag() = false;
}

TEST(StageManager, TheStageContentIsTheStageAndTheCurrentArea) {
  VRBStageManager stage;
  stage.init(3, 2);
  for (int s = 0; s < VRBStageManager::kStageTables; ++s) {
    EXPECT_EQ(VRBStageManager::getStageDataTbl(s), tbl_stage[s]) << s;
  }
  for (int s : {-1, 9}) EXPECT_EQ(VRBStageManager::getStageDataTbl(s), nullptr) << s;
  for (int n : {-1, 0, 7, 8}) EXPECT_EQ(VRBStageManager::getStageID(n), n >= 0 && n < 8 ? n : -1) << n;
  EXPECT_EQ(stage.m_pNowArea, tbl_stage[3][2]);
  EXPECT_EQ(stage.m_iStage, 3);
  EXPECT_EQ(stage.m_iArea, 2);

  // A stage's own table replaces the content's until it is taken back.
  const _sm_stage_data_tbl own = {"", "own", 0, "", nullptr, 0, {}, nullptr};
  const _sm_stage_data_tbl* const table[] = {&own, nullptr};
  VRBStageManager::setStageDataTbl(8, table);
  EXPECT_EQ(VRBStageManager::getStageDataTbl(8), table);
  EXPECT_NE(VRBStageManager::getStageDataTbl(3), table);
  stage.init(8, 0);
  EXPECT_EQ(stage.m_pNowArea, &own);
  // A stage outside 0-8 is refused: the stage set up before stays.
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  stage.init(9, 0);
  *g_dbgConsole.getDebugOutFlag() = false;
  EXPECT_TRUE(console.contains("stage 9 refused"));
  EXPECT_EQ(stage.m_iStage, 8);
  EXPECT_EQ(stage.m_pNowArea, &own);
  VRBStageManager::setStageDataTbl(8, nullptr);
  EXPECT_EQ(VRBStageManager::getStageDataTbl(8), tbl_stage[4]);
}

TEST(PatternSearch, ShTable) {
  struct Row {
    const char* pattern;
    const char* text;
    int at;
  };
  const Row rows[] = {
      {"parts01", "st1_parts01a_02", 4},
      {"parts01a_02", "st1_parts01a_02", 4},
      {"st1", "st1_parts01a_02", 0},
      {"_02", "st1_parts01a_02", 12},
      {"parts02", "st1_parts01a_02", -1},
      {"", "anything", 0},
      {"", "", 0},
      {"a", "", -1},
      {"long pattern", "long", -1},
      {"b\nignored", "abc", 1},  // the pattern ends at its line feed
      {"c", "ab\nc", -1},        // so does the text
      {"abc", "xxabcxxabc", 2},  // the first occurrence
      {"aab", "aaab", 1},
      {nullptr, "text", -1},
      {"text", nullptr, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(sh(r.pattern, r.text), r.at)
        << (r.pattern ? r.pattern : "(null)") << " in " << (r.text ? r.text : "(null)");
  }
}

TEST(PatternSearch, ShapesAndSkeletonsOfADatabaseOfTheBuilder) {
  ov::sdb::SceneBuilder b("stage1");
  auto* material = b.addMaterial("ground");
  for (const char* name : {"sky_far", "st1_parts01a_01", "st1_parts01a_02", "st1_parts02_01"}) {
    auto* header = b.addShapeHeader(name, {{b.addQuad(std::string(name) + "_quad"), material}});
    b.addBone(b.addSkeleton(name), "root", {.shapeHeader = header});
  }
  const std::vector<u8> bytes = b.bytes();
  ov::_sSerial::_sSceneDatabase* db = nullptr;
  auto* serializer = new palvoren::Serializer;
  ASSERT_EQ(ov::_sSerial::_sSceneDatabase::deserializeFromMemory(&db, serializer, bytes.data(),
                                                                 static_cast<u32>(bytes.size()), 0, 1),
            ov::_sSerial::_sSceneDatabase::RESULT_DONE);
  ASSERT_NE(db, nullptr);
  struct Counted {
    const char* pattern;
    int first;
    int count;
  };
  for (Counted r : {Counted{"parts01a", 1, 2},
                    {"parts01a_02", 2, 1},
                    {"parts02", 3, 1},
                    {"sky", 0, 1},
                    {"", 0, 4},
                    {"parts03", -1, 0},
                    {"_01\nignored", 1, 2}}) {
    EXPECT_EQ(getShapeNo(db, r.pattern), r.first) << r.pattern;
    EXPECT_EQ(getShapeNum(db, r.pattern), r.count) << r.pattern;
    EXPECT_EQ(getSkeletonNo(db, r.pattern), r.first) << r.pattern;
    EXPECT_EQ(getSkeletonNum(db, r.pattern), r.count) << r.pattern;
  }
  EXPECT_EQ(getShapeNo(nullptr, "sky"), -1);
  EXPECT_EQ(getSkeletonNo(nullptr, "sky"), -1);
  EXPECT_EQ(getSkeletonNum(nullptr, "sky"), 0);
  db->kill();
}

}  // namespace

namespace {

TEST(StageManager, DisplayAndCourseNextCommands) {
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  VRBStageManager stage;
  // "vrbStageDisp" 1 (2, 1, 1): two slots ahead, one behind, the far models.
  stage.m_pEventStageDisp->command = 1;
  stage.m_pEventStageDisp->p[0] = 2;
  stage.m_pEventStageDisp->p[1] = 1;
  stage.m_pEventStageDisp->p[2] = 1;
  stage.exec();
  EXPECT_EQ(std::vector<bool>(stage.m_bDisp, stage.m_bDisp + 8),
            (std::vector<bool>{true, true, false, false, false, false, false, true}));
  EXPECT_TRUE(stage.m_bFarDisp);
  EXPECT_EQ(stage.m_pEventStageDisp->command, 8);

  // "vrbStageCourseNext" 1 with word 0 = 3: branch 1 at the third area
  // change while enemies live, or at the first one when none live; each
  // time one wait is released.
  struct Row {
    int alive;
    int changeOfRequest;
  };
  enemytest::EnemyPlay play;
  for (Row row : {Row{4, 3}, {0, 1}}) {
    play.setAlive(row.alive);
    stage.m_iCourseReq = -1;
    stage.m_pEventCourseNext->command = 1;
    stage.m_pEventCourseNext->p[0] = 3;
    stage.exec();
    EXPECT_EQ(stage.m_iCourseNextHold, 3);
    int requestedAt = 0;
    for (int change = 1; change <= 4 && requestedAt == 0; ++change) {
      stage.calcCourseChangeByNextArea();
      if (stage.m_iCourseReq == 1) {
        requestedAt = change;
        EXPECT_EQ(stage.m_pEventStageManager->reply, VRBEventModule::REPLY_RELEASE);
        EXPECT_EQ(stage.m_iCourseNextHold, 0);
      }
    }
    EXPECT_EQ(requestedAt, row.changeOfRequest) << row.alive << " alive";
    stage.m_pEventStageManager->reply = VRBEventModule::IDLE;
  }

  // Requests outside the four branches are refused.
  stage.m_iCourseReq = 2;
  stage.course_change(4);
  stage.course_change(-1);
  EXPECT_EQ(stage.m_iCourseReq, 2);
  EXPECT_TRUE(console.contains("course branch 4 refused"));
  *g_dbgConsole.getDebugOutFlag() = false;
}

}  // namespace

}  // namespace stage_test
