// The arranged scenery's tests' ground: the enemy arrangement's fixture
// course (game/enemy/tests/ArrangeFixture.h: stage 3 looping area A) whose
// enemy-control model carries the "__ssp__" bones below, a collision
// manager for the props, and the story-scene player settable.
//
//   partsT_a__ssp__105 at (0, 0, 10)   kind 15, a connected prop (6, 28)
//   partsT_a__ssp__022 at (5, 0, 20)   kind 22, a drum (7, 0)
//   partsT_a__ssp__097, partsT_a__ssp__599, partsT_a__ssp__spot01: nothing
//   partsT_a__nrm__sample01            an enemy point, no scenery
//
// Every area A builds two objects. Header only.
#pragma once

#include "game/enemy/tests/ArrangeFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "game/collision/CollisionManager.h"
#include "game/object/ArrangeObject.h"
#include "game/object/ObjBase.h"
#include "game/object/props/ObjOsoManager.h"
#include "game/shell/GameLoop.h"

namespace arrangeobjtest {

using M = ov::_sSerial::_sMatrix34;
using arrangetest::placedAt;

inline std::vector<vrbStageTools::ControlBone> courseBones() {
  return {{"partsT_a__ssp__105", placedAt(0, 0, 10)}, {"partsT_a__ssp__022", placedAt(5, 0, 20)},
          {"partsT_a__ssp__097", placedAt(0, 0, 30)}, {"partsT_a__ssp__599", placedAt(0, 0, 40)},
          {"partsT_a__ssp__spot01", placedAt(0, 0, 50)}, {"partsT_a__nrm__sample01", placedAt(0, 0, 300)}};
}

class ArrangeObjectSuite : public arrangetest::ArrangeSuite {
 protected:
  void SetUp() override {
    ArrangeSuite::SetUp();
    useBones(courseBones());
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    resetStatics();
  }
  void TearDown() override {
    g_pFNScene = nullptr;
    ArrangeSuite::TearDown();  // the task manager's end takes the manager and its objects
    EXPECT_EQ(g_pArrangeObjectManager, nullptr);
    EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 0);
    delete_CollisionManager();
    resetStatics();
  }
  static void resetStatics() {
    VRBArrangeObjectManager::s_bChangeInit = false;
    VRBArrangeObjectBase::s_iCalcNum = VRBArrangeObjectBase::s_iDrawNum = 0;
    VRBArrangeObjectBase::s_iCalcNumMax = 80;
    VRBArrangeObjectBase::s_iDrawNumMax = 48;
    VRBArrangeObjectBase::s_iTotalNum = 0;
    g_bStageScorePause = false;
  }
  // Files added to bank 9 by the next useBones.
  std::function<void(vrbStageTools::StageArchive&)> moreFiles;
  // Bank 9 holds a stage-3 control model with these bones instead, and
  // the two static models (kinds 12 and 16).
  void useBones(const std::vector<vrbStageTools::ControlBone>& bones) {
    banks->closeFileXaf(vrbBankManager::BANK_ARRANGE);
    vrbStageTools::StageArchive files = arrangetest::arrangeFiles(bones);
    files.add("mn_butuzou.efo", vrbStageTools::stageModel("butuzou", {"body"}));
    files.add("oso_tt_diffuser.efo", vrbStageTools::stageModel("diffuser", {"body"}));
    if (moreFiles) moreFiles(files);
    std::string error;
    const std::string archive = dir.file("bank_arrange_objects.xaf");
    ASSERT_TRUE(files.pack(dir.file("arrange_objects"), archive, &error)) << error;
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_ARRANGE, archive.c_str()))
        << (console.lines().empty() ? std::string() : console.lines().back());
  }
  // The course as the game starts it: the stage (its area change finds no
  // manager), the manager with the enemy manager, then the arrangement,
  // whose list rebuilds the slots.
  VRBArrangeObjectManager* start() {
    stage->init(3, 0);
    new_VRBArrangeObjectManager();
    new_VRBEnemyArrange();
    return g_pArrangeObjectManager;
  }
  // The manager's counts agree with its lists.
  static void expectCounted(const VRBArrangeObjectManager& m) {
    const int listed = m.slotLength(0) + m.slotLength(1) + m.slotLength(2);
    EXPECT_EQ(m.m_iCount, listed);
    EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, listed);
  }
  static std::vector<VRBArrangeObjectBase*> slotObjects(const VRBArrangeObjectManager& m, int slot) {
    std::vector<VRBArrangeObjectBase*> out;
    for (VRBArrangeObjectBase* o = m.m_pSlotHead[slot]; o != nullptr; o = o->m_pNext) out.push_back(o);
    return out;
  }
  // The registration serial of a prop (its order of creation); -1 when
  // not registered.
  static int serialOf(const TObjBase* prop) {
    if (TObjOsoManager::s_pOsoManager == nullptr) return -1;
    for (const TObjOsoManager::_sCell* c = TObjOsoManager::s_pOsoManager->m_pHead; c != nullptr; c = c->m_pNext) {
      if (c->m_pObject == prop) return c->m_iSerial;
    }
    return -1;
  }
  int builtProps() const {
    int n = 0;
    for (const SStandInCall& c : g_standInLog.calls()) n += c.text.rfind("newObjOso(", 0) == 0 ? 1 : 0;
    return n;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) tasks->execute();
  }
};

}  // namespace arrangeobjtest
