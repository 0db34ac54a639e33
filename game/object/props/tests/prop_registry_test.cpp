// The prop registry stepped frame by frame on the game task system: counts
// a frame behind, cells forgotten as their props end, the registry ending
// itself and coming back with its serials running on, stale handles, and
// the last-prop calls with and without a registry.
#include <gtest/gtest.h>

#include "game/object/props/ObjOsoManager.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/tests/ObjectFixture.h"

namespace prop_registry_test {

namespace {

using Registry = TObjOsoManager;
using V = ov::_sSerial::_sVector3d;

eOBJOSOTYPE type(int t) { return static_cast<eOBJOSOTYPE>(t); }

class PropRegistry : public objtest::ObjectSuite {
 protected:
  // A sphere without a model standing for a prop.
  TObjBase* prop(int t, int variant = 0) {
    auto* object = new TObjSphere("none.efo", 1.0f, TObjSphere::SHADE_NONE);
    Registry::s_add(object->m_iID, type(t), variant, &object->m_Core, object);
    return object;
  }
};

TEST_F(PropRegistry, CountsLagAFrameAndTheRegistryEndsAfterTheLastProp) {
  ASSERT_EQ(Registry::s_pOsoManager, nullptr);
  const int total = Registry::s_iCountTotal;
  TObjBase* a = prop(1);
  TObjBase* b = prop(1);
  TObjBase* c = prop(5);
  ASSERT_NE(Registry::s_pOsoManager, nullptr);
  EXPECT_EQ(Registry::s_iCount, 3);
  EXPECT_EQ(Registry::s_iCountTotal, total + 3);
  EXPECT_EQ(Registry::s_pOsoManager->m_pHead->m_pObject, c);
  EXPECT_EQ(Registry::s_pOsoManager->m_pHead->m_iSerial, total + 2);
  EXPECT_EQ(Registry::s_getObjOsoNum(type(1)), 0);  // not counted before the registry's frame
  step();
  EXPECT_EQ(Registry::s_getObjOsoNum(type(1)), 2);
  EXPECT_EQ(Registry::s_getObjOsoNum(type(5)), 1);
  EXPECT_EQ(Registry::s_getObjOsoNum(type(0)), 0);
  for (int outside : {-1, 14, 1000}) EXPECT_EQ(Registry::s_getObjOsoNum(type(outside)), 0) << outside;

  a->setTerminate(true);
  step();  // a ends after this walk; the registry counted it alive
  EXPECT_EQ(Registry::s_getObjOsoNum(type(1)), 2);
  step();
  EXPECT_EQ(Registry::s_getObjOsoNum(type(1)), 1);
  EXPECT_EQ(Registry::s_iCount, 2);

  b->setTerminate(true);
  c->setTerminate(true);
  step();
  ASSERT_NE(Registry::s_pOsoManager, nullptr);
  step();  // the cells go, the registry ends itself after this walk
  EXPECT_EQ(Registry::s_pOsoManager, nullptr);
  EXPECT_EQ(Registry::s_iCount, 0);

  // A later prop makes a new registry whose serials run on.
  prop(2);
  ASSERT_NE(Registry::s_pOsoManager, nullptr);
  EXPECT_EQ(Registry::s_pOsoManager->m_pHead->m_iSerial, total + 3);
  EXPECT_EQ(Registry::s_getObjOsoNum(type(2)), 0);
}

TEST_F(PropRegistry, AStaleHandleCountsAsDead) {
  int value = 0;
  const u32 stale = ov::_sIdManager::create(&value);
  ov::_sIdManager::destroy(stale);
  const u32 reused = ov::_sIdManager::create(&value);  // the slot again, another generation
  ASSERT_NE(reused, stale);
  Registry::s_add(static_cast<int>(stale), type(3), 0, nullptr, nullptr);
  Registry::s_add(static_cast<int>(reused), type(3), 0, nullptr, nullptr);
  EXPECT_TRUE(Registry::s_isLastAlive());
  step();
  EXPECT_EQ(Registry::s_getObjOsoNum(type(3)), 1);
  EXPECT_EQ(Registry::s_iCount, 1);
  ov::_sIdManager::destroy(reused);
  EXPECT_FALSE(Registry::s_isLastAlive());
  step();
  EXPECT_EQ(Registry::s_pOsoManager, nullptr);
}

TEST_F(PropRegistry, TheLastPropIsAdjustedWhileItLives) {
  auto* sphere = new TObjSphere("none.efo", 1.0f, TObjSphere::SHADE_NONE);
  Registry::s_add(sphere->m_iID, type(1), 0, &sphere->m_Core, sphere);
  EXPECT_TRUE(Registry::s_isLastAlive());
  Registry::s_setLastAliveTime(5.0f);
  V v{1, 2, 3};
  Registry::s_setLastVelocity(v);
  ov::_sSerial::_sMatrix34 m = objtest::at(4, 5, 6);
  Registry::s_setLastWorldMat(m);
  EXPECT_EQ(sphere->m_fAliveTime, 5.0f);
  EXPECT_EQ(sphere->m_Core.m_vVelocity, v);
  EXPECT_EQ(sphere->m_Core.m_matWorld.m[1][3], 5.0f);

  sphere->setTerminate(true);
  step();
  EXPECT_FALSE(Registry::s_isLastAlive());
  Registry::s_setLastAliveTime(9.0f);  // the prop is gone: nothing
  EXPECT_TRUE(console.lines().empty());
  step();
}

TEST_F(PropRegistry, WithoutARegistryTheLastPropCallsSaySoAndDoNothing) {
  ASSERT_EQ(Registry::s_pOsoManager, nullptr);
  V v{1, 2, 3};
  ov::_sSerial::_sMatrix34 m = objtest::at(1, 1, 1);
  EXPECT_FALSE(Registry::s_isLastAlive());
  Registry::s_setLastAliveTime(1.0f);
  Registry::s_setLastVelocity(v);
  Registry::s_setLastWorldMat(m);
  EXPECT_EQ(Registry::s_getObjOsoNum(type(1)), 0);
  for (const char* text : {"EM:NO MANAGER IN bool TObjOsoManager::s_isLastAlive()",
                           "EM:NO MANAGER IN bool TObjOsoManager::s_setLastAliveTime()",
                           "EM:NO MANAGER IN void TObjOsoManager::s_setLastVelocity(_sVector3d &vec)",
                           "EM:NO MANAGER IN void TObjOsoManager::s_setLastWorldMat(_sMatrix34 &mat)"}) {
    EXPECT_TRUE(console.contains(text)) << text;
  }

  // A registry with an empty list: the last prop counts as dead, silently.
  console.clear();
  new Registry;
  EXPECT_FALSE(Registry::s_isLastAlive());
  Registry::s_setLastVelocity(v);
  EXPECT_TRUE(console.lines().empty());
  step();
  EXPECT_EQ(Registry::s_pOsoManager, nullptr);
}

}  // namespace

}  // namespace prop_registry_test
