// The stage stand-ins: receivers walked in the order they were added and
// unlinked by their destructors, the one-area stage table (and a stage's
// own one installed in its place), the pattern search sh and getShapeNo over
// a database made with the scene builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

namespace {

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (acpLinkList* l = g_pStageManager->head; l != nullptr; l = l->next) {
    out.push_back(static_cast<VRBEventModule*>(l)->name);
  }
  return out;
}

VRBEventModule* receiver(const char* name) {
  auto* m = new VRBEventModule;
  m->name = name;
  g_pStageManager->add(m);
  return m;
}

TEST(StageManager, ReceiversAreWalkedInOrderAndUnlinkedByTheirDestructors) {
  auto* stage = new VRBStageManager;
  EXPECT_EQ(g_pStageManager, stage);
  VRBEventModule* a = receiver("vrbLoadRequest");
  VRBEventModule* b = receiver("vrbLoadCheck");
  VRBEventModule* c = receiver("vrbOso");
  EXPECT_EQ(a->reply, 8);
  EXPECT_EQ(a->command, 8);
  EXPECT_EQ(a->ownerState, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"vrbLoadRequest", "vrbLoadCheck", "vrbOso"}));
  delete b;
  EXPECT_EQ(names(), (std::vector<std::string>{"vrbLoadRequest", "vrbOso"}));
  delete a;
  delete c;
  EXPECT_EQ(stage->count, 0);
  EXPECT_EQ(stage->head, nullptr);
  // A receiver never linked, or one that outlives the stage manager, is
  // deleted without touching a list.
  delete new VRBEventModule;
  VRBEventModule* late = receiver("late");
  delete stage;
  EXPECT_EQ(g_pStageManager, nullptr);
  delete late;
}

TEST(StageManager, OneAreaIsTheStageAndTheCurrentArea) {
  VRBStageManager stage;
  stage.init(3, 2);
  for (int s : {0, 1, 7, -1}) {
    const _sm_stage_data_tbl* const* areas = VRBStageManager::getStageDataTbl(s);
    ASSERT_NE(areas[0], nullptr);
    EXPECT_EQ(areas[1], nullptr);
    EXPECT_EQ(areas[0], stage.m_pNowArea);
  }
  EXPECT_STREQ(stage.m_pNowArea->partName, "standin");
  EXPECT_EQ(stage.m_iStage, 3);
  EXPECT_EQ(stage.m_iArea, 2);

  // A stage's own table replaces the stand-in one until it is taken back.
  const _sm_stage_data_tbl own = {"", "own", 0, "", nullptr, 0, {}, nullptr};
  const _sm_stage_data_tbl* const table[] = {&own, nullptr};
  VRBStageManager::setStageDataTbl(4, table);
  EXPECT_EQ(VRBStageManager::getStageDataTbl(4), table);
  EXPECT_NE(VRBStageManager::getStageDataTbl(3), table);
  VRBStageManager::setStageDataTbl(4, nullptr);
  EXPECT_EQ(VRBStageManager::getStageDataTbl(4)[0], stage.m_pNowArea);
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
      {"b\nignored", "abc", 1},       // the pattern ends at its line feed
      {"c", "ab\nc", -1},            // so does the text
      {"abc", "xxabcxxabc", 2},       // the first occurrence
      {"aab", "aaab", 1},
      {nullptr, "text", -1},
      {"text", nullptr, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(sh(r.pattern, r.text), r.at) << (r.pattern ? r.pattern : "(null)") << " in "
                                           << (r.text ? r.text : "(null)");
  }
}

TEST(PatternSearch, GetShapeNoOverADatabaseOfTheBuilder) {
  ov::sdb::SceneBuilder b("stage1");
  auto* material = b.addMaterial("ground");
  for (const char* name : {"sky_far", "st1_parts01a_01", "st1_parts01a_02", "st1_parts02_01"}) {
    b.addShapeHeader(name, {{b.addQuad(std::string(name) + "_quad"), material}});
  }
  const std::vector<u8> bytes = b.bytes();
  ov::_sSerial::_sSceneDatabase* db = nullptr;
  auto* serializer = new palvoren::Serializer;
  ASSERT_EQ(ov::_sSerial::_sSceneDatabase::deserializeFromMemory(&db, serializer, bytes.data(),
                                                                  static_cast<u32>(bytes.size()), 0, 1),
            ov::_sSerial::_sSceneDatabase::RESULT_DONE);
  ASSERT_NE(db, nullptr);
  struct Row {
    const char* pattern;
    int shape;
  };
  for (Row r : {Row{"parts01a", 1}, {"parts01a_02", 2}, {"parts02", 3}, {"sky", 0}, {"", 0}, {"parts03", -1}}) {
    EXPECT_EQ(getShapeNo(db, r.pattern), r.shape) << r.pattern;
  }
  EXPECT_EQ(getShapeNo(nullptr, "sky"), -1);
  db->kill();
}

}  // namespace
