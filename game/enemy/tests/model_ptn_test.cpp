// The model pattern classes on the species' fixture bank ("su_flea.efo",
// four one-box models): the instanced batch and its limits, the flip-book's
// play modes and random start, and the flying pieces' set-up draws and
// flight against hand values; what each queues in the main render layer.
#include <gtest/gtest.h>

// The species' bank first: its scene database headers must come before the
// window system's, which define names they use.
#include "game/enemy/tests/SpeciesModels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabase.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyAxisRotation.h"
#include "game/enemy/EnemyModelParticle.h"
#include "game/enemy/EnemyModelPtn.h"
#include "game/enemy/tests/ModelQueue.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

namespace enemytest {

namespace model_ptn_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using Models = std::vector<const ov::_sModel*>;

_sMatrix34 placed(float x, float y, float z) { return _sMatrix34{{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}}}; }

class ModelPtn : public testing::Test {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  void SetUp() override {
    ASSERT_TRUE(bank.open());
    db = g_pBankManager->getSceneDatabase("su_flea.efo", 0);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->getShapeHeaderNumber(), 4);
    g_pAcpMain = &main;
    *g_dbgConsole.getDebugOutFlag() = true;
    console.clear();
  }
  void TearDown() override {
    *g_dbgConsole.getDebugOutFlag() = false;
    g_pAcpMain = nullptr;
  }
  int said(const std::string& line) const {
    const std::vector<std::string> lines = console.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  SpeciesBank bank;
  ov::_sSerial::_sSceneDatabase* db = nullptr;
  acpMain main;
  ModelQueue queue{main};
  vrtest::ConsoleCapture console;
};

TEST_F(ModelPtn, ABatchVariantTakesOneLessThanItsLimitAndDrawsOnlyWhenItHoldsSome) {
  VRBModelPtnInst batch;
  batch.init(db, 1, 3, 128);  // models 1, 2 and 3
  ASSERT_EQ(batch.getVariantNum(), 3);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(batch.getVariant(v)->getShapeHeader(), db->getShapeHeader(v + 1)) << v;
    EXPECT_EQ(batch.getVariant(v)->getInstanceMaxNumber(), 128u) << v;
    EXPECT_EQ(batch.getVariant(v)->getWorldMatrix(), batch.getVariant(v)->getInstanceWorldMatrixList()) << v;
  }
  for (int i = 0; i < 128; ++i) {
    const _sMatrix34 m = placed(static_cast<float>(i), 0, 0);
    batch.addModel(2, &m);
  }
  EXPECT_EQ(batch.getInstanceNum(2), 127);
  EXPECT_EQ(said("ModelPtnInst:over max 128\n"), 1);
  EXPECT_EQ(batch.getInstance(2, 126)->m[0][3], 126.0f);  // copies, in order
  const _sMatrix34 m = placed(5, 6, 7);
  for (int bad : {3, -1}) batch.addModel(bad, &m);
  EXPECT_EQ(said("illegal index 3\n"), 1);
  EXPECT_EQ(said("illegal index -1\n"), 1);

  batch.draw();
  EXPECT_EQ(queue.models(), (Models{batch.getVariant(2)}));
  batch.addModel(0, &m);
  queue.clear();
  batch.draw();
  EXPECT_EQ(queue.models(), (Models{batch.getVariant(0), batch.getVariant(2)}));

  batch.clearInstance();
  for (int v = 0; v < 3; ++v) EXPECT_EQ(batch.getInstanceNum(v), 0) << v;
  queue.clear();
  batch.draw();
  EXPECT_TRUE(queue.models().empty());
}

// The swarm's order in a frame: the batch of the frame before is queued,
// then emptied and refilled on other pages. The engine draws the queued
// models after that walk: they still hold what they were queued with.
TEST_F(ModelPtn, AQueuedBatchKeepsItsInstancesWhileTheNextIsFilled) {
  VRBModelPtnInst batch;
  batch.init(db, 1, 3, 8);
  const _sMatrix34 a = placed(1, 2, 3), b = placed(4, 5, 6);
  batch.addModel(0, &a);
  batch.addModel(0, &b);
  batch.draw();
  ASSERT_EQ(queue.models().size(), 1u);
  const ov::_sModel* queued = queue.models()[0];
  batch.clearInstance();
  batch.addModel(1, &b);
  EXPECT_EQ(queued->getInstanceNumber(), 2u);
  EXPECT_EQ(queued->getInstanceWorldMatrixList()[1].m[0][3], 4.0f);
  EXPECT_EQ(batch.getInstanceNum(0), 0);
  EXPECT_EQ(batch.getInstanceNum(1), 1);
  // The next frame queues the pages filled since.
  queue.clear();
  batch.draw();
  EXPECT_EQ(queue.models(), (Models{batch.getVariant(1)}));
}

// The start page is the first 32-bit draw modulo n; then each mode's walk.
TEST_F(ModelPtn, FlipBooksStartAtTheDrawAndWalkByTheirMode) {
  ov::_sRandom::initRandMT(1234);
  const u32 first = ov::_sRandom::getRandMT_U32();
  struct Row {
    const char* name;
    int mode;
    int start;
    std::vector<int> walk;  // pages after each update
  };
  const Row rows[] = {
      {"stop at the end", VRBModelPtnChg::PLAY_STOP, 3, {3, 3}},
      {"loop wraps", VRBModelPtnChg::PLAY_LOOP, 3, {0, 1, 2, 3, 0}},
      {"ping-pong turns at each end", VRBModelPtnChg::PLAY_PINGPONG, 0, {1, 2, 3, 2, 1, 0, 1}},
      {"any other mode runs on", 7, 2, {3, 4, 5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ov::_sRandom::initRandMT(1234);
    VRBModelPtnChg book(db, 0, 4, placed(1, 2, 3), static_cast<VRBModelPtnChg::PLAY_MODE>(r.mode));
    EXPECT_EQ(book.getIndex(), static_cast<int>(first % 4));
    book.m_iNow = r.start;
    std::vector<int> walk;
    for (size_t i = 0; i < r.walk.size(); ++i) {
      book.update();
      walk.push_back(book.getIndex());
    }
    EXPECT_EQ(walk, r.walk);
  }
}

TEST_F(ModelPtn, AFlipBookDrawsItsCurrentPageAtItsOwnMatrix) {
  VRBModelPtnChg book(db, 0, 4, placed(1, 2, 3), VRBModelPtnChg::PLAY_LOOP);
  book.m_iNow = 2;
  book.m_Matrix.m[0][3] = 9;  // the owner moves the book
  book.draw();
  ASSERT_EQ(queue.models(), (Models{book.getModel(2)}));
  EXPECT_EQ(book.getModel(2)->getShapeHeader(), db->getShapeHeader(2));
  EXPECT_EQ(book.getModel(2)->getWorldMatrix(), &book.m_Matrix);
  // An unbounded book past its pages shows nothing rather than reading past them.
  book.m_iNow = 4;
  queue.clear();
  book.draw();
  EXPECT_TRUE(queue.models().empty());
}

TEST_F(ModelPtn, ABookOfNoPagesIsRefusedAndAOnePagePingPongStaysOnIt) {
  VRBModelPtnChg empty(db, 0, 0, placed(0, 0, 0), VRBModelPtnChg::PLAY_LOOP);
  EXPECT_EQ(said("ModelPtnChg:no model\n"), 1);
  empty.update();
  empty.draw();
  EXPECT_EQ(empty.getIndex(), 0);
  EXPECT_TRUE(queue.models().empty());

  VRBModelPtnChg one(db, 0, 1, placed(0, 0, 0), VRBModelPtnChg::PLAY_PINGPONG);
  for (int i = 0; i < 3; ++i) {
    one.update();
    EXPECT_EQ(one.getIndex(), 0) << i;
  }
}

// Seven draws a piece in the order r1..r7, replayed from the same seed.
TEST_F(ModelPtn, ExplosionPiecesTakeTheirSevenDrawsInOrder) {
  ov::_sRandom::initRandMT(99);
  float r[2][7];
  for (auto& piece : r) {
    for (float& x : piece) x = ov::_sRandom::getRandMT_F32();
  }
  ov::_sRandom::initRandMT(99);
  VRBModelParticleExplosion burst;
  const _sVector3d base{0.5f, -1.0f, 2.0f};
  burst.init(db, 1, 2, placed(10, 20, 30), base);
  ASSERT_EQ(burst.getPieceNum(), 2u);
  for (u32 i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& s = *burst.getState(i);
    const float* d = r[i];
    EXPECT_EQ(s.vPosition, (_sVector3d{10, 20, 30}));
    EXPECT_FLOAT_EQ(s.vVelocity.x, 0.5f + d[0]);
    EXPECT_FLOAT_EQ(s.vVelocity.y, -1.0f + d[1] + 1.0f);
    EXPECT_FLOAT_EQ(s.vVelocity.z, 2.0f + d[2]);
    EXPECT_FLOAT_EQ(s.fSpin, d[3] * 0.6f + 0.3f);
    const float len = std::sqrt(d[4] * d[4] + d[5] * d[5] + d[6] * d[6]);
    EXPECT_NEAR(s.vAxis.x, d[4] / len, 1e-6f);
    EXPECT_NEAR(s.vAxis.y, d[5] / len, 1e-6f);
    EXPECT_NEAR(s.vAxis.z, d[6] / len, 1e-6f);
    EXPECT_EQ(burst.getPieces().getPiece(i)->getShapeHeader(), db->getShapeHeader(static_cast<s32>(i) + 1));
  }
  burst.draw();
  EXPECT_EQ(queue.models(), (Models{burst.getPieces().getPiece(0), burst.getPieces().getPiece(1)}));
}

TEST_F(ModelPtn, AnExplosionPieceFallsMovesAndTurnsAboutItsOwnAxis) {
  VRBModelParticleExplosion burst;
  burst.init(db, 0, 1, placed(0, 0, 0), {0, 0, 0});
  auto& s = *burst.getState(0);
  // Zero base velocity and r2 = 0: the piece leaves at 1.0 upward.
  s.vVelocity = {0.25f, 1.0f, -0.5f};
  s.vAxis = {0, 0, 1};
  s.fSpin = 0.5f;
  // A piece already turned a quarter about y: its own z axis is world x.
  _sMatrix34& m = *burst.getPieces().getPieceMatrix(0);
  m = _sMatrix34{{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}}};
  burst.calc();
  EXPECT_FLOAT_EQ(s.vVelocity.y, 1.0f - 7.0f * 0.027222222f);
  EXPECT_EQ(s.vPosition, (_sVector3d{0.25f, s.vVelocity.y, -0.5f}));
  EXPECT_EQ(m.m[0][3], 0.25f);
  EXPECT_EQ(m.m[1][3], s.vVelocity.y);
  EXPECT_EQ(m.m[2][3], -0.5f);
  // rotation x Rz(0.5): the local x axis turns toward the local y axis.
  const float c = std::cos(0.5f), sn = std::sin(0.5f);
  const float want[3][3] = {{0, 0, 1}, {sn, c, 0}, {-c, sn, 0}};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.m[r][k], want[r][k], 1e-6f) << r << "," << k;
  }
  for (int i = 1; i < 60; ++i) burst.calc();
  EXPECT_NEAR(s.vVelocity.y, 1.0f - 60 * 0.190556f, 1e-4f);
  EXPECT_NEAR(s.vVelocity.y, -10.43f, 1e-2f);
}

TEST(AxisRotation, MatchesTheQuarterTurnsAndKeepsItsAxis) {
  const _sVector3d x{1, 0, 0};
  struct Row {
    _sVector3d axis;
    _sVector3d want;  // the image of x after a quarter turn
  };
  for (const Row& r : {Row{{0, 0, 1}, {0, 1, 0}}, Row{{0, 1, 0}, {0, 0, -1}}, Row{{1, 0, 0}, {1, 0, 0}}}) {
    const _sVector3d got = vrbRotate(vrbAxisRotation(r.axis, 1.5707964f), x);
    EXPECT_NEAR(got.x, r.want.x, 1e-6f);
    EXPECT_NEAR(got.y, r.want.y, 1e-6f);
    EXPECT_NEAR(got.z, r.want.z, 1e-6f);
  }
}

}  // namespace

}  // namespace model_ptn_test
}  // namespace enemytest
