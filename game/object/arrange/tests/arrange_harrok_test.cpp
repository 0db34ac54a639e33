// The story scenes' arrangement on a stage model's bones: built from the
// bones the scene player hands over, run only while a scene is requested or
// playing, listed nearest first, skipped behind the camera, deleted on
// request, and nothing without a manager.
#include "game/object/arrange/tests/ArrangeObjectFixture.h"
// (the fixture first: its writers before the window headers)
#include "game/object/arrange/tests/PlantFixture.h"

#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "game/layout/FNScene.h"
#include "game/presentation/CameraManager.h"

namespace arrangeobjtest {
namespace arrange_harrok_test {
namespace {

// Each test starts with a scene already requested, the camera at the origin looking down -z, and
// an empty skeleton that bone() fills. No manager exists yet, so a test must create one before
// arrange() can build anything. The base TearDown clears g_pFNScene before the scene member dies.
class Harrok : public ArrangeObjectSuite {
 protected:
  void SetUp() override {
    ArrangeObjectSuite::SetUp();
    const std::string scratch = dir.path();
    // The base SetUp has already packed bank 9 without the plant files, so the hook is set first
    // and useBones then packs the bank again with them.
    moreFiles = [scratch](vrbStageTools::StageArchive& files) { planttest::PlantFiles{}.addTo(files, scratch); };
    useBones(courseBones());
    acpCamera* c = stack->cameras().getCamera(acpCameraManager::CAMERA_GAME);
    c->vPosition = {0, 0, 0};
    c->vTarget = {0, 0, -1};
    c->vUp = {0, 1, 0};
    c->setPerspective(0.8f, 4.0f / 3.0f, 1, 2000);
    c->setLookAt();
    stack->cameras().m_iCurrentIndex = acpCameraManager::CAMERA_GAME;
    skeleton = builder.addSkeleton("stage");
    g_pFNScene = &scene;
    scene.m_bIdle = false;
  }
  ov::_sSerial::_sBone* bone(const std::string& name, float x, float y, float z) {
    ov::_sSerial::_sBone* b = builder.addBone(skeleton, name);
    b->mtxLocal = placedAt(x, y, z);
    return b;
  }
  // The scene player's set-up: each bone with the scene's matrix, then done.
  void arrange(const std::vector<ov::_sSerial::_sBone*>& bones, M placement = M::unit) {
    // The matrix is a by-value parameter, so its address is good only until arrange() returns.
    for (ov::_sSerial::_sBone* b : bones) gHarrokCreateArrangeObject(b, &placement);
    gHarrokCreateArrangeObjectDone();
  }
  static int kindAt(const std::vector<VRBArrangeObjectBase*>& list, size_t i) {
    return i < list.size() ? list[i]->m_iKind : -1;
  }

  ov::sdb::SceneBuilder builder{"stage"};
  ov::_sSerial::_sSkeleton* skeleton = nullptr;
  vrbFNScene scene;
};

// The creation order -50, -5, -500 is not sorted by distance, so the order checked below comes
// from the manager.
TEST_F(Harrok, ObjectsRunNearestFirstAndNotBehindTheCamera) {
  new_VRBArrangeObjectManagerHarrok();
  VRBArrangeObjectManagerHarrok* m = g_pArrangeObjectManagerHarrok;
  ASSERT_NE(m, nullptr);
  // Kind 12 static models at view depths -50, -5, -500 and 20 behind; the
  // last one is placed by the scene's matrix.
  arrange({bone("set__ssp__102", 0, 0, -50), bone("set__ssp__102", 1, 0, -5), bone("set__ssp__102", 0, 0, -500)});
  // The bone stays at the origin, so z 20 comes wholly from this matrix. No done call follows,
  // which leaves the list at the size set for three objects.
  M behind = placedAt(0, 0, 20);
  gHarrokCreateArrangeObject(bone("set__ssp__102", 0, 0, 0), &behind);
  EXPECT_EQ(m->m_iCount, 4);
  EXPECT_EQ(m->m_iRunListSize, 4) << "sized at the done call";
  EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 4);
  m->ctrl();
  m->calc();
  const std::vector<VRBArrangeObjectBase*> list = m->runList();
  ASSERT_EQ(list.size(), 3u) << "grown for the late one, which stands behind";
  EXPECT_FLOAT_EQ(list[0]->m_matWorld.m[2][3], -5);
  EXPECT_FLOAT_EQ(list[1]->m_matWorld.m[2][3], -50);
  EXPECT_FLOAT_EQ(list[2]->m_matWorld.m[2][3], -500);
  // One count for each object that got its calc turn. It must be read before draw(), which sets
  // both counters back to zero.
  EXPECT_EQ(VRBArrangeObjectBase::s_iCalcNum, 3);
  m->draw();
  EXPECT_EQ(VRBArrangeObjectBase::s_iCalcNum, 0);
  EXPECT_EQ(VRBArrangeObjectBase::s_iDrawNum, 0);
}

TEST_F(Harrok, ADeleteRequestEndsTheObjectsAtTheNextControlStep) {
  new_VRBArrangeObjectManagerHarrok();
  VRBArrangeObjectManagerHarrok* m = g_pArrangeObjectManagerHarrok;
  arrange({bone("set__ssp__102", 0, 0, -50), bone("set__ssp__001", 0, 0, -30)});
  EXPECT_EQ(m->m_iCount, 2);
  frames(1);
  EXPECT_EQ(m->runList().size(), 2u);
  gHarrokDeleteArrangeObject();
  EXPECT_EQ(m->m_iCount, 2) << "at the next control step";
  frames(1);
  EXPECT_EQ(m->m_iCount, 0);
  EXPECT_EQ(m->m_pHead, nullptr);
  EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 0);
  ASSERT_NE(m->m_pRunList, nullptr) << "the run list stays";
  // The array outlives its objects, so its first entry must be null or it would still point at an
  // ended one.
  EXPECT_EQ(m->m_pRunList[0], nullptr);
  // If the request stayed raised, objects arranged for a later scene would be deleted at the
  // following control step.
  EXPECT_EQ(m->m_bDeleteReq, 0);
}

TEST_F(Harrok, OnlyGroupsZeroToFourBuildAndNothingHappensWithoutAManager) {
  gHarrokCreateArrangeObject(bone("set__ssp__102", 0, 0, -5), nullptr);
  gHarrokCreateArrangeObjectDone();
  gHarrokDeleteArrangeObject();
  delete_VRBArrangeObjectManagerHarrok();
  EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 0);
  EXPECT_EQ(g_standInLog.count("gHarrokCreateArrangeObject"), 1) << "the calls still say so";

  new_VRBArrangeObjectManagerHarrok();
  VRBArrangeObjectManagerHarrok* m = g_pArrangeObjectManagerHarrok;
  // 502 and 602 lie beyond group 4, 097 decodes to a kind the factory does not build, 1 has too
  // few digits and "set" has no key. That leaves 402: group 4 starts at 98, and 98 + 2 = 100.
  arrange({bone("set__ssp__502", 0, 0, -5), bone("set__ssp__602", 0, 0, -5), bone("set__ssp__097", 0, 0, -5),
           bone("set__ssp__1", 0, 0, -5), bone("set", 0, 0, -5), bone("set__ssp__402", 0, 0, -5)});
  EXPECT_EQ(m->m_iCount, 1) << "kind 100, a coin jar, from group 4 only";
  EXPECT_EQ(m->m_pHead->m_iKind, 100);
  EXPECT_EQ(VRBArrangeObject_decodeKind("set__ssp__502"), 139) << "a pedestal on the course";
  delete_VRBArrangeObjectManagerHarrok();
  EXPECT_EQ(g_pArrangeObjectManagerHarrok, nullptr);
  EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 0);
  delete_VRBArrangeObjectManagerHarrok();
}

TEST_F(Harrok, PlantsOnTheSceneModelAnimateButNeverReact) {
  new_VRBArrangeObjectManagerHarrok();
  VRBArrangeObjectManagerHarrok* m = g_pArrangeObjectManagerHarrok;
  arrange({bone("set__ssp__001", 0, 0, -60)});
  auto* p = dynamic_cast<TAOGrass*>(m->m_pHead);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_pElem, &g_ElemDummy);
  // At speed 1 the frame number equals the steps the plant was run: 1 after the first frame, 1 + 5
  // = 6 after five more.
  p->m_fSpeed = 1;
  frames(1);
  EXPECT_EQ(p->m_bInScreen, 1);
  EXPECT_FLOAT_EQ(p->m_fFrame, 1);
  // A hit and a push are set by hand. The flag still standing at the end shows that nothing
  // consumed it.
  p->m_colli.m_bHit = true;
  p->m_body.m_vecCorrect = {1, 0, 0};
  frames(5);
  EXPECT_FLOAT_EQ(p->m_fFrame, 6);
  EXPECT_EQ(p->m_iAnimID, PLANT_ANIM_LOOP);
  EXPECT_TRUE(p->m_colli.m_bHit);
}

TEST_F(Harrok, WhileAScenePlaysOnlyThisManagerRunsAndOtherwiseItRestsEmpty) {
  new_VRBArrangeObjectManagerHarrok();
  VRBArrangeObjectManagerHarrok* h = g_pArrangeObjectManagerHarrok;
  // The course builds two objects in each of three area slots, so with the one plant s_iTotalNum
  // becomes 7 while this manager counts 6.
  VRBArrangeObjectManager* course = start();
  ASSERT_NE(course, nullptr);
  arrange({bone("set__ssp__001", 0, 0, -60)});
  auto* p = dynamic_cast<TAOGrass*>(h->m_pHead);
  ASSERT_NE(p, nullptr);
  p->m_fSpeed = 1;
  frames(3);
  EXPECT_FLOAT_EQ(p->m_fFrame, 3);
  EXPECT_EQ(h->runList().size(), 1u);
  // The plant is not deleted when the scene goes idle; it just leaves the run list, so p can still
  // be read.
  scene.m_bIdle = true;
  frames(3);
  EXPECT_FLOAT_EQ(p->m_fFrame, 3) << "not run without a scene";
  EXPECT_TRUE(h->runList().empty());
  EXPECT_EQ(course->m_iCount, VRBArrangeObjectBase::s_iTotalNum - 1);
}

}  // namespace
}  // namespace arrange_harrok_test
}  // namespace arrangeobjtest
