// The chain decoration object stepped frame by frame on the game task
// system: settling (held against a twin chain run by hand with a known
// number of settling seconds), attach loss, the factories' rows, and the
// inert object of a missing model or node.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The fixtures first: they order the writer's and the window's headers.
#include "game/object/tests/ChainModels.h"

#include "game/object/ObjChain.h"

namespace chain_object_test {

namespace {

using objtest::at;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

class ChainObject : public objtest::ModelTreeSuite {
 protected:
  void SetUp() override {
    ModelTreeSuite::SetUp();
    bank.add("system/model/si_strip.efo", objtest::skeletonModel("si_strip", objtest::stripNodes()));
    for (const objtest::ChainModel& m : objtest::kChainModels) {
      const bool bareFur = !withFur7() && std::string(m.root) == "j_fur5_L";
      bank.add(std::string("system/model/") + m.file,
               bareFur ? objtest::skeletonModel(
                             "tt_cobalt_spider_fur",
                             {{"j_base"}, {"j_fur5_L", "j_base", {0, 1, 0}}, {"j_fur6_L", "j_fur5_L", {0, -1, 0}}})
                       : objtest::chainModel(m));
    }
    ASSERT_TRUE(bank.open());
  }

  // Whether the fur model carries "j_fur7_L".
  virtual bool withFur7() const { return true; }

  // A strip chain with the values every test uses.
  TObjChain* strip() {
    auto* chain = new TObjChain("si_strip.efo", "j_s1", false);
    chain->m_chain.setPramAllChain(0.1f, 0.1f, 0.1f, 0.2f, 2, 2, 3, 0.5f);
    return chain;
  }

  // A twin of the strip chain's tree and links, stepped by hand after each
  // frame of the object with a given number of settling seconds; its links
  // must then stand where the object's do.
  struct Twin {
    ov::_sTree tree;
    VrbObjModuleChain chain;
    M root = M::unit;
  };
  void makeTwin(Twin* twin) {
    ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase("si_strip.efo", 1);
    twin->tree.initialize(stack->layer(8), db);
    twin->chain.initRoot(&twin->tree, "j_s1", &twin->root, false);
    twin->chain.setPramAllChain(0.1f, 0.1f, 0.1f, 0.2f, 2, 2, 3, 0.5f);
  }
  void expectFrame(Twin* twin, TObjChain* object, int settlings) {
    twin->root = object->m_body.m_matWorld;
    twin->chain.calcFrontUpdate();
    twin->tree.mtxBase = twin->root;
    twin->tree.update();
    for (int i = 0; i < settlings; ++i) twin->chain.idleSec(1.0f);
    twin->chain.calcLearUpdate();
    int link = 0;
    for (VrbObjModuleChain *a = &twin->chain, *b = &object->m_chain; a != nullptr; a = a->m_pNext, b = b->m_pNext) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(a->m_matWorld, b->m_matWorld) << "link " << link++ << ", settled " << settlings << " times";
    }
  }
};

TEST_F(ChainObject, SettlesAfterTheHoldAndOnSceneJumpsAndTurns) {
  M follow = at(5, 0, 0);
  TObjChain* chain = strip();
  EXPECT_EQ(chain->setAttach(&follow, -1, TObjBase::ATTACHMODE_END), chain->m_iID);
  TObjChain* loose = strip();  // no attach matrix: never settles
  Twin twin, looseTwin;
  makeTwin(&twin);
  makeTwin(&looseTwin);
  EXPECT_EQ(chain->m_body.m_iHoldCount, 1);

  step();
  EXPECT_EQ(chain->m_body.m_iHoldCount, 0);
  expectFrame(&twin, chain, 1);
  expectFrame(&looseTwin, loose, 0);
  loose->m_body.m_matWorld = at(50, 0, 0);  // a jump of its own
  sceneIdle(false);
  step();
  expectFrame(&twin, chain, 0);
  expectFrame(&looseTwin, loose, 0);

  struct Row {
    const char* what;
    bool scene;
    M follow;
    int settlings;
  };
  const M turn = getQuaternionMatrix({0, 1, 0}, 0.33f);  // beyond 0.1 pi
  const Row rows[] = {
      {"no scene: a jump of 20 stays", false, at(25, 0, 0), 0},
      {"scene: a jump of exactly 8 stays", true, at(33, 0, 0), 0},
      {"scene: a jump past 8 settles", true, at(41.01f, 0, 0), 1},
      {"scene: a small move stays", true, at(41, 0, 0), 0},
      {"scene: a turn settles", true,
       [&] {
         M m = turn;
         m.m[0][3] = 41;
         return m;
       }(),
       1},
      {"scene: a jump and a turn back settle twice", true, at(30, 0, 0), 2},
      {"scene: a turn of 0.3 stays", true,
       [&] {
         M m = getQuaternionMatrix({0, 1, 0}, 0.3f);
         m.m[0][3] = 30;
         return m;
       }(),
       0},
      // About the root's own X: only its Z axis turns; then about its Z.
      {"scene: the Z axis alone turned settles", true,
       [&] {
         M m = getQuaternionMatrix({0, 1, 0}, 0.3f) * getQuaternionMatrix({1, 0, 0}, 0.4f);
         m.m[0][3] = 30;
         return m;
       }(),
       1},
      {"scene: the X axis alone turned settles", true,
       [&] {
         M m = getQuaternionMatrix({0, 1, 0}, 0.3f) * getQuaternionMatrix({1, 0, 0}, 0.4f) *
               getQuaternionMatrix({0, 0, 1}, 0.4f);
         m.m[0][3] = 30;
         return m;
       }(),
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sceneIdle(!row.scene);
    follow = row.follow;
    step();
    expectFrame(&twin, chain, row.settlings);
  }

  // Gun-strap and camera marks are never settled again.
  for (bool* mark : {&chain->m_body.m_bGunStrap1, &chain->m_body.m_bFollowCamera}) {
    *mark = true;
    follow = at(follow.m[0][3] + 20, 0, 0);
    step();
    expectFrame(&twin, chain, 0);
    *mark = false;
  }
}

TEST_F(ChainObject, AttachLossEndsTheObjectAtTheNextCheck) {
  TObjBase* owner = new_ObjBase(nullptr);
  M follow = at(0, 10, 0);
  TObjChain* owned = strip();
  owned->setAttach(&follow, owner->m_iID, TObjBase::ATTACHMODE_END);
  TObjChain* endless = strip();
  endless->setAttach(&follow, -1, TObjBase::ATTACHMODE_END);
  const int ownedId = owned->m_iID, endlessId = endless->m_iID;
  steps(3);
  owner->terminate();
  step();  // the owner no longer resolves: the body lets go
  EXPECT_TRUE(alive(ownedId));
  EXPECT_TRUE(owned->m_bAttachLost);
  step();  // the next alive check ends it
  EXPECT_FALSE(alive(ownedId));
  steps(10);
  EXPECT_TRUE(alive(endlessId));
  EXPECT_FALSE(endless->m_bAttachLost);
  EXPECT_EQ(TObjChain::s_iCount, 1);
}

TEST_F(ChainObject, FactoriesSetTheirRows) {
  TObjBase* owner = new_ObjBase(nullptr);
  M follow = at(0, 50, 0);
  struct Row {
    const char* what;
    TObjChain* chain;
    int jointMode, bodyMode, linkMode;
    float linkR;
    float values[8];
  };
  const int hairId = new_ObjChain_MireHair(&follow, owner->m_iID);
  const int furId = new_ObjChain_stage1_Boss_Arm(&follow, owner->m_iID);
  const int mantisId = new_ObjChain_stage3_Boss_Hige(&follow, owner->m_iID);
  TObjChain* butterfly = new_ObjChain_stage5_Boss_Hige(&follow, owner->m_iID);
  const int strapId = new_ObjChain_ArmsGunDecoration01(&follow);
  auto object = [](int id) { return static_cast<TObjChain*>(static_cast<TObjBase*>(ov::_sIdManager::get(u32(id)))); };
  ASSERT_NE(butterfly, nullptr);
  for (int id : {hairId, furId, mantisId, strapId}) ASSERT_NE(object(id), nullptr) << id;
  const Row rows[] = {
      {"hair", object(hairId), 0, 1, 1, 0.3f, {0.1f, 0, 0.1f, 0.4f, 10, 4, 12, 0.5f}},
      {"fur", object(furId), 0, 0, 2, 0.0f, {0.1f, 0, 1, 0, 1, 2, 4, 0.5f}},
      {"mantis", object(mantisId), 5, 1, 2, 0.3f, {0.1f, 0.3f, 20, 0, 16, 4, 12, 0.5f}},
      {"butterfly", butterfly, 0, 1, 2, 0.3f, {0.1f, 0.1f, 20, 0.1f, 16, 4, 12, 0.5f}},
      {"strap", object(strapId), 0, 0, 1, 0.0f, {0.1f, 0.02f, 0.1f, 0, 0.3f, 2, 2, 0.5f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(row.chain->hasChain());
    EXPECT_EQ(row.chain->m_body.m_iCollisionMode, row.bodyMode);
    EXPECT_EQ(row.chain->m_body.m_pAttachMatrix, &follow);
    int links = 0;
    for (VrbObjModuleChain* l = &row.chain->m_chain; l != nullptr; l = l->m_pNext, ++links) {
      EXPECT_EQ(l->m_iJointMode, row.jointMode);
      EXPECT_EQ(l->m_iCollisionMode, row.linkMode);
      EXPECT_EQ(l->m_fCollisionR, row.linkR);
      const float got[8] = {l->m_fMass,     l->m_fDamping, l->m_fAngularDamping, l->m_fPull,
                            l->m_fStretchK, l->m_fTargetK, l->m_fTargetD,        l->m_fRestitution};
      for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], row.values[i]) << "value " << i;
    }
    EXPECT_EQ(links, 3);
    EXPECT_EQ(row.chain->m_fAliveTime, TObjBase::kEndless);
  }
  // Owned with attach mode 1; the strap follows for ever with mode 0.
  EXPECT_EQ(object(hairId)->m_eAttachMode, TObjBase::ATTACHMODE_END);
  EXPECT_EQ(object(hairId)->m_body.m_iAttachOwnerID, owner->m_iID);
  EXPECT_EQ(object(strapId)->m_eAttachMode, TObjBase::ATTACHMODE_NONE);
  EXPECT_EQ(object(strapId)->m_body.m_iAttachOwnerID, -1);

  // The hair: its offset, lighter gravity, the hold of one frame.
  TObjChain* hair = object(hairId);
  M expected = M::unit;
  const float rowsOf[3][4] = {{0, 0.9763f, 0.2164f, 0.6875f}, {0, -0.2164f, 0.9763f, -1.1452f}, {1, 0, 0, 0}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) expected.m[r][c] = rowsOf[r][c];
  }
  expectNear(hair->m_body.m_matAttachOffset, expected, 1e-4f);
  EXPECT_EQ(hair->m_body.m_iHoldCount, 1);
  for (VrbObjModuleChain* l = &hair->m_chain; l != nullptr; l = l->m_pNext) EXPECT_EQ(l->m_vGravity.y, -40.0f);
  EXPECT_EQ(object(mantisId)->m_chain.m_vGravity.y, -98.0f);

  // The fur: the inverse bind pose of j_fur7_L (at (0.5, -2, 0)), then
  // Rz(60), held three frames while no scene plays.
  TObjChain* fur = object(furId);
  M fur7 = at(-0.5f, 2, 0);
  expectNear(fur->m_body.m_matAttachOffset, getQuaternionMatrix({0, 0, 1}, 3.14159265f / 3) * fur7, 1e-5f);
  EXPECT_EQ(fur->m_body.m_iHoldCount, 3);
  sceneIdle(false);
  const int sceneFurId = new_ObjChain_stage1_Boss_Arm(&follow, owner->m_iID);
  EXPECT_EQ(object(sceneFurId)->m_body.m_iHoldCount, 1);
  sceneIdle(true);

  // The antennae: a quarter turn about y before the owner's axes.
  expectNear(butterfly->m_body.m_matAttachOffset, getQuaternionMatrix({0, 1, 0}, 3.14159265f / 2), 1e-6f);
  expectNear(object(strapId)->m_body.m_matAttachOffset, at(0, -0.199f, 3.648f), 1e-6f);

  // The fur's hold: still for two frames while its owner lives, settled in
  // the third.
  const V start = {fur->m_chain.m_matWorld.m[0][3], fur->m_chain.m_matWorld.m[1][3], fur->m_chain.m_matWorld.m[2][3]};
  steps(2);
  EXPECT_EQ(fur->m_body.m_matWorld, M::unit);
  EXPECT_EQ(fur->m_body.m_iHoldCount, 1);
  step();
  EXPECT_EQ(fur->m_body.m_iHoldCount, 0);
  EXPECT_GT(fur->m_chain.m_matWorld.m[1][3], start.y + 40.0f);
}

TEST_F(ChainObject, MissingModelsAndNodesMakeAnInertObject) {
  struct Row {
    const char* model;
    const char* node;
  };
  for (const Row& row : {Row{"si_none.efo", "j_s1"}, Row{"si_strip.efo", "j_none"}}) {
    SCOPED_TRACE(row.model);
    console.clear();
    TObjBase* owner = new_ObjBase(nullptr);
    M follow = at(0, 10, 0);
    auto* chain = new TObjChain(row.model, row.node, true);
    chain->setAttach(&follow, owner->m_iID, TObjBase::ATTACHMODE_END);
    EXPECT_FALSE(chain->hasChain());
    EXPECT_EQ(chain->m_chain.m_pNext, nullptr);
    EXPECT_TRUE(
        console.contains(std::string("TObjChain: no single node \"") + row.node + "\" in \"" + row.model + "\""));
    const int id = chain->m_iID;
    steps(2);
    EXPECT_EQ(chain->m_body.m_matWorld, follow);  // the body still follows
    owner->terminate();
    steps(3);  // the owner goes, the body lets go, the check ends it
    EXPECT_FALSE(alive(id));
  }
}

class ChainObjectBareFur : public ChainObject {
 protected:
  bool withFur7() const override { return false; }
};

TEST_F(ChainObjectBareFur, AFurModelWithoutItsBindNodeTakesTheIdentityAsItsInverse) {
  M follow = M::unit;
  const int id = new_ObjChain_stage1_Boss_Arm(&follow, -1);
  auto* fur = static_cast<TObjChain*>(static_cast<TObjBase*>(ov::_sIdManager::get(u32(id))));
  ASSERT_NE(fur, nullptr);
  EXPECT_TRUE(fur->hasChain());
  expectNear(fur->m_body.m_matAttachOffset, getQuaternionMatrix({0, 0, 1}, 3.14159265f / 3), 1e-6f);
}

TEST_F(ChainObject, DebugSpawnerHoldsAFurChainBeforeTheCamera) {
  pose(2, {0, 0, 0}, {0, 0, -10}, 1.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
  TObjChain* chain = new_ObjChain(nullptr);
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(chain->hasChain());
  steps(5);
  expectNear(V{chain->m_body.m_matWorld.m[0][3], chain->m_body.m_matWorld.m[1][3], chain->m_body.m_matWorld.m[2][3]},
             V{0, 0, -30}, 1e-4f);
}

}  // namespace

}  // namespace chain_object_test
