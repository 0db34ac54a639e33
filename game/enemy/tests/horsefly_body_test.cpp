// The horsefly's body: where it starts, what its options give, how it
// faces, when it is drawn, how it dies and what it scores.
#include "game/enemy/tests/LayoutLookups.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/enemy/tests/HorseflyFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"

namespace enemytest {

namespace horsefly_body_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Most tests here write a horsefly's fields directly and call one method, so a result does not
// depend on the flight. Those about dying and the clock run whole frames.
class HorseflyBody : public HorseflyFixture {
 protected:
  // Columns 0 to 2 are the matrix's axes and column 3 is its translation.
  static _sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
  static void expectNear(const _sVector3d& a, const _sVector3d& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
  }
  // The life step ends the enemy in the next frame.
  void kill(Fly* f) {
    // A horsefly starts with a life of 1, so 10 is more than enough. The damage is only noted here
    // and the frame takes it off. The body stays for a while afterwards, so callers may still read
    // f.
    f->m_Modules.m_LifeModule.m_fDamage = 10;
    frame();
  }
};

TEST_F(HorseflyBody, StartsWithinTenOfItsPointAsKindEight) {
  for (const _sVector3d& p : {_sVector3d{0, 0, -80}, _sVector3d{100, -5, 30}, _sVector3d{-7, 40, -300}}) {
    // The start is spread about the point, so one horsefly would prove little. Twenty at each of
    // three distant points also show that the spread is relative to the point given.
    for (int n = 0; n < 20; ++n) {
      Fly* f = fly(p.x, p.y, p.z);
      const _sVector3d d = f->getPos() - p;
      EXPECT_LE(std::fabs(d.x), 10.0f);
      EXPECT_LE(std::fabs(d.y), 10.0f);
      EXPECT_LE(std::fabs(d.z), 10.0f);
      // setPose reads the motion from the gap between these two positions, so a new horsefly must
      // start with them equal or it would seem to be moving already.
      EXPECT_EQ(f->m_Modules.m_MoveModule.m_vPos, f->getPos());
      EXPECT_TRUE(f->m_Modules.m_MoveModule.m_bFree);
      EXPECT_EQ(f->getKind(), 8);
      EXPECT_EQ(f->getLife(), 1.0f);
      EXPECT_EQ(f->m_iEscapeItvl, 30);  // may escape at once
    }
  }
  // The position form places it through the manager's creation matrix.
  Fly* f = static_cast<Fly*>(new_Horsefly(_sVector3d{5, 6, -70}, nullptr));
  // The spread is up to 10 on each axis, so the farthest corner of that box lies 10 * sqrt(3),
  // about 17.32, from the point.
  EXPECT_LE(length(f->getPos() - _sVector3d{5, 6, -70}), 10.0f * std::sqrt(3.0f) + 1e-3f);
}

TEST_F(HorseflyBody, OptionsSetTheBaseAimOrTheScriptDefaultsApply) {
  Fly::SOptionData back;
  back.m_eAimType = Fly::AIMPOS_BACK;
  back.m_vecAim = {4, 5, 6};
  back.m_fAimParam = 7;
  const Fly::SOptionDataVehicle vehicle;
  const Fly::SOptionDataNone none;
  TEnemyFrog::SOptionData frog;
  struct Row {
    const char* name;
    const VRBEnemyOptionData* option;
    Fly::AIMPOS_TYPE user;  // the script aim in force
    Fly::AIMPOS_TYPE base;
    _sVector3d vector;
    float param;
    bool aimAtScriptPoint;  // m_vecAim and the target at the script's point
  };
  const _sVector3d script{1, 2, 3};
  // A record of the horsefly's own kind wins over the script, even when it says none. A null or
  // foreign record falls back to the script's aim. Only the 3D aim also moves m_vecAim and the
  // target to the script's point; the 2D aim stores the same vector and leaves them at zero.
  const Row rows[] = {
      {"no option", nullptr, Fly::AIMPOS_NONE, Fly::AIMPOS_NONE, _sVector3d::zero, 0, false},
      {"the vehicle preset", &vehicle, Fly::AIMPOS_3D, Fly::AIMPOS_VEHICLE, _sVector3d::zero, 0, false},
      {"a filled record", &back, Fly::AIMPOS_NONE, Fly::AIMPOS_BACK, {4, 5, 6}, 7, false},
      {"the none preset over a script aim", &none, Fly::AIMPOS_3D, Fly::AIMPOS_NONE, _sVector3d::zero, 0, false},
      {"another species' record: the script", &frog, Fly::AIMPOS_3D, Fly::AIMPOS_3D, script, 0.5f, true},
      {"no option: the script", nullptr, Fly::AIMPOS_2D, Fly::AIMPOS_2D, script, 0.5f, false},
  };
  for (const Row& r : rows) {
    // These statics are read while the horsefly is being created, so they are written before
    // fly(). They keep their values between rows, so every row sets all three.
    Fly::s_AimTypeUser = r.user;
    Fly::s_vecOptionParam = script;
    Fly::s_fOptionParam = 0.5f;
    Fly* f = fly(0, 0, -80, r.option);
    EXPECT_EQ(f->m_eAimTypeBase, r.base) << r.name;
    // Creation fills only the base aim. The aim in force is still none, whatever the option or the
    // script said.
    EXPECT_EQ(f->m_eAimType, Fly::AIMPOS_NONE) << r.name;
    EXPECT_EQ(f->m_vecOptionParam, r.vector) << r.name;
    EXPECT_EQ(f->m_fOptionParam, r.param) << r.name;
    EXPECT_EQ(f->m_vecAim, r.aimAtScriptPoint ? script : _sVector3d::zero) << r.name;
    if (r.aimAtScriptPoint) {
      EXPECT_EQ(f->m_vecTgtPos, script) << r.name;
    }
  }
}

TEST_F(HorseflyBody, FacesItsOwnMotionOrTheCamera) {
  const _sMatrix34& camera = *gEnemyManager_getViewMatrixInv();
  struct Row {
    const char* name;
    float depth;
    _sVector3d move, reference;
    bool facesCamera;
    _sVector3d heading;  // with !facesCamera
    bool still;
  };
  // The heading is the move less the reference motion: (1, 0, 2) less (0, 0, 2) leaves (1, 0, 0).
  // A short remainder such as 0.2, or a depth of 20, gives the camera's axes instead. A remainder
  // of exactly zero gives the fixed heading (0, 0, -1) and a console line.
  const Row rows[] = {
      {"far, along +x", 80, {1, 0, 0}, _sVector3d::zero, false, {1, 0, 0}, false},
      {"far, less the reference motion", 80, {1, 0, 2}, {0, 0, 2}, false, {1, 0, 0}, false},
      {"far, climbing: up is Z", 80, {0, 1, 0}, _sVector3d::zero, false, {0, 1, 0}, false},
      {"within 30 of the camera plane", 20, {1, 0, 0}, _sVector3d::zero, true, {}, false},
      {"almost still", 80, {0.2f, 0, 0}, _sVector3d::zero, true, {}, false},
      {"still", 80, {1, 0, 0}, {1, 0, 0}, false, {0, 0, -1}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fly* f = fly();
    // The place is written after creation to drop the random start offset, so the depth is exact.
    f->m_vecPos = {0, 0, -r.depth};
    f->m_vecOffsetSpd = r.reference;
    f->m_Modules.m_MoveModule.m_vPos = f->m_vecPos + r.move;
    console.clear();
    f->setPose();
    const _sMatrix34& m = f->m_pPtnChg->m_Matrix;
    expectNear(column(m, 3), f->getPos(), "translation");
    // The matrix carries a scale of 0.2, so the checks below multiply its columns by 5 to get unit
    // axes back.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(length(column(m, c)), 0.2f, 1e-5f) << c;
    if (r.facesCamera) {
      for (int c = 0; c < 3; ++c) expectNear(column(m, c) * 5.0f, column(camera, c), "camera axis");
    } else {
      expectNear(column(m, 2) * 5.0f, r.heading, "heading");
    }
    EXPECT_EQ(said("horsefly pos oldpos..."), r.still ? 1 : 0);
  }
}

TEST_F(HorseflyBody, DrawnIntoTheBatchOnlyAliveAndOnScreen) {
  Fly* f = fly();
  f->m_vecPos = {0, 0, -80};
  struct Row {
    const char* name;
    _sVector3d pos;
    float life;
    bool culling;
    int drawn;
  };
  const Row rows[] = {
      {"alive, on screen", {0, 0, -80}, 1, true, 1},
      {"dead", {0, 0, -80}, 0, true, 0},
      {"behind the camera", {0, 0, 80}, 1, true, 0},
      {"behind the camera, culling off", {0, 0, 80}, 1, false, 1},
  };
  for (const Row& r : rows) {
    f->m_vecPos = r.pos;
    f->m_Modules.m_LifeModule.m_fLife = r.life;
    VRBEnemySOModule::s_bEnableCulling = r.culling;
    // The batch adds up instances, so it is emptied before each draw; otherwise a row would count
    // the draws of the rows before it.
    swarm()->m_ptnInst.clearInstance();
    f->draw();
    EXPECT_EQ(swarm()->m_ptnInst.getInstanceNum(f->m_pPtnChg->getIndex()), r.drawn) << r.name;
  }
  f->m_Modules.m_LifeModule.m_fLife = 1;
}

TEST_F(HorseflyBody, TheLastOfAGroupEndsTheSwarmFreeOnesDieAsUsual) {
  g_pFenwirth = new vrbFenwirth();
  LayoutLookups lookups;
  // The order of creation decides who belongs to the group. These two are free when it is made and
  // are taken in; the loner comes after it and stays free.
  Fly* first = fly();
  Fly* last = fly();
  new Group(0);
  Fly* loner = fly();
  // The request log is never cleared in this test, so this count and the two below are running
  // totals: one more than before means one new event.
  const auto allDead = [&] {
    int n = 0;
    for (const vrbRequestLogEntry& e : requests.of("vrbAudio_request3d_add_base")) n += e.id == 0x006F0100u ? 1 : 0;
    return n;
  };
  // The effects started, near or far by the camera's distance.
  const auto deaths = [&] { return lookups.count("ny_dead_fly.fnr") + lookups.count("ny_dead_flyn.fnr"); };
  const auto swarmEnds = [&] { return lookups.count("ny_dead_flyall.fnr") + lookups.count("ny_dead_flyalln.fnr"); };
  kill(first);
  EXPECT_EQ(first->getBeginDeathCtrlBit() & 0x41u, 0u);
  EXPECT_EQ(allDead(), 0);
  EXPECT_EQ(swarmEnds(), 0u);
  EXPECT_EQ(deaths(), 1u);

  // With the group's last member the swarm's end replaces the single death: swarmEnds goes from 0
  // to 1 while deaths stays at 1. The free horsefly afterwards raises deaths to 2 and sets no
  // control bits.
  kill(last);
  EXPECT_EQ(last->getBeginDeathCtrlBit() & 0x41u, 0x41u);
  EXPECT_EQ(allDead(), 1);
  EXPECT_EQ(swarmEnds(), 1u);
  EXPECT_EQ(deaths(), 1u);

  kill(loner);
  EXPECT_EQ(loner->getBeginDeathCtrlBit(), 0u);
  EXPECT_EQ(allDead(), 1);
  EXPECT_EQ(swarmEnds(), 1u);
  EXPECT_EQ(deaths(), 2u);
  // The global has to go back to null after the delete, or a later test would find a dangling
  // pointer.
  delete g_pFenwirth;
  g_pFenwirth = nullptr;
}

TEST_F(HorseflyBody, ADeadHorseflyStaysSixtyFramesThenEnds) {
  Fly* f = fly();
  const u32 handle = f->ulHandle;
  kill(f);
  EXPECT_EQ(f->m_iFrame, 0);
  const _sVector3d where = f->getPos();
  int frames = 0;
  // The limit of 100 turns a body that never goes into a failed check instead of an endless loop.
  // alive comes first, so f is not read after its task has ended.
  while (alive(f, handle) && frames < 100) {
    EXPECT_EQ(f->getPos(), where);
    frame();
    ++frames;
  }
  EXPECT_GE(frames, 61);
  EXPECT_LE(frames, 63);
}

TEST_F(HorseflyBody, ScoresFiveInStageThree) {
  usrGameLoop loop;
  pGameLoop = &loop;
  struct Row {
    int stage, score;
  };
  // The score is fixed when the horsefly is created, so each row needs a new one after the stage
  // is set.
  for (const Row& r : {Row{1, 1}, Row{3, 5}, Row{4, 1}}) {
    loop.m_iStage = r.stage;
    EXPECT_EQ(fly()->m_Modules.m_ScoreModule.m_iScore, r.score) << r.stage;
  }
  // The loop is a local object, so the global must not outlive it. With no loop at all the score
  // is the ordinary 1.
  pGameLoop = nullptr;
  EXPECT_EQ(fly()->m_Modules.m_ScoreModule.m_iScore, 1);
}

TEST_F(HorseflyBody, SoundCodesAndTheAttackBuzz) {
  Fly* f = fly();
  using SE = VRBEnemySoundModule;
  EXPECT_EQ(f->getSoundCodeFunc(SE::SE_ATTACK_HIT), 0x04131802);
  EXPECT_EQ(f->getSoundCodeFunc(SE::SE_DEATH), 0x00FF4817);
  EXPECT_EQ(f->getSoundCodeFunc(SE::SE_ATTACK), -1);
  EXPECT_EQ(f->getSoundCodeFunc(SE::SE_HIT), -1);
  f->beginSound();
  f->beginSound();  // held: no second
  EXPECT_EQ(requests.of("vrbAudio_request3d_keep_add_base").size(), 1u);
  // Ending the attack gives up the held sound, so the next beginSound would be free to ask again.
  // The fly-away aim is set to show that it keeps silent all the same: the count stays at 1.
  f->endAttackFunc();
  EXPECT_EQ(f->m_iSoundAttack, -1);
  f->m_eAimType = Fly::AIMPOS_FLYAWAY;
  f->beginSound();
  EXPECT_EQ(requests.of("vrbAudio_request3d_keep_add_base").size(), 1u);
}

// The probe shows a horsefly's own place and speed (it flies itself), the
// aim in force, and its frame clock.
TEST_F(HorseflyBody, TheProbeShowsTheFlightAndItsFrameClock) {
  Fly* f = fly(0, 0, -80);
  // Ten frames make the clock run, so the match with m_iFrame below is not merely zero against
  // zero.
  frames(10);
  const SpeciesState s = probe(*f);
  EXPECT_EQ(s.position, f->getPos());
  EXPECT_EQ(s.velocity, f->m_vecSpd);
  EXPECT_EQ(s.mode, f->m_eAimType);
  EXPECT_EQ(s.clock("frame"), f->m_iFrame);
  EXPECT_GT(s.clock("frame"), 0);
  EXPECT_FLOAT_EQ(s.life, 1.0f);
  EXPECT_TRUE(s.alive);
}

}  // namespace

}  // namespace horsefly_body_test
}  // namespace enemytest
