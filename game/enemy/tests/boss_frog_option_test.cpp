// The frog boss's option commands and sequence hooks: each command's timing
// (a table), the blows, the timed hold, the sight and sub-phase commands,
// the jump onto the boat and the move to the water, the frog swarm, the
// jump arc, the gas bottle, the last-frame hold of a finished sequence, the
// sinking after DAMAGE_ALL01, the turn toward the riders and the deck
// alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "anim/Animation.h"
#include "audio/frontend/vrb_request_log.h"
#include "engine/math/Math2.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFrogManager.h"
#include "game/enemy/tests/FrogFixture.h"
#include "game/object/ObjOso.h"
#include "game/object/OsoSight.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/Direction.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {
namespace frog_option_test {
namespace {

using ov::_sSerial::_sVector3d;
using F = TEnemyBossFrog;
namespace fb = frogboss;

// Counts the logged add requests that carry this id. The count runs from the last clear of the
// log, so a test either clears first or compares running totals, as the swarm test does with 1 and
// then 2.
int cues(u32 id) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) {
    n += std::string(e.call) == "vrbAudio_request_add_base" && e.id == id ? 1 : 0;
  }
  return n;
}

float length(const _sVector3d& v) { return std::sqrt(ov::_sSerial::dot(v, v)); }

// The directions a stage event chained.
int directions() {
  // Walks the chain from s_pLast through m_pNext and counts what is linked at this moment. Entries
  // stay counted until the chain is emptied, so a test compares the count before and after a
  // command rather than reading it as that command's own.
  int n = 0;
  for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) ++n;
  return n;
}

// What a call leaves on a fresh seat manager and the board: the seat's
// target pose, its vibration and the code sent.
struct Seat {
  int target, state, frames, pendType;
  unsigned pendCode;
  // Compares the five fields together, so a seat result is checked by performing the expected call
  // on another fresh manager and comparing the two Seat values.
  bool operator==(const Seat&) const = default;
};

class FrogOptions : public FrogRig {
 protected:
  // The log is switched on and emptied before the frog is made, so requests made while the frog is
  // built are recorded too. A test that needs an exact count from zero clears the log again.
  void SetUp() override {
    FrogRig::SetUp();
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
    f = frog();
  }
  // The frog is ended first and a frame run after it, since an ended task leaves during a frame.
  // Only then are the log and the rig under it taken down.
  void TearDown() override {
    if (f != nullptr) end(f);
    frame();
    vrbRequestLog_enable(false);
    FrogRig::TearDown();
  }
  // The step's clock as a frame of the model leaves it: the animation went
  // from `previous` to `current`, `stepFrame` frames into the step, in its
  // loop `loop`.
  void clock(float previous, float current, int stepFrame, int loop = 0) {
    // Writes the clock fields directly, so no frame runs and the pose does not change. A record at
    // frame f is passed when the span from previous to current reaches over it: 9.5 to 10.5 passes
    // 10, and so does 10 to 11, but 10.5 to 11.5 does not.
    VRBEnemySOModule& so = f->so();
    so.m_previous.frame = previous;
    so.m_current.frame = current;
    so.m_iFramesInStep = stepFrame;
    so.m_iLoopCount = loop;
  }
  // Sends one record whose argument is a pointer straight to the frog's option handler, for the
  // commands that read a parameter block. The record lives on the stack for this call. Commands
  // with an integer argument go through command() instead.
  void pointer(int number, const void* argument, float at = 0) {
    SAnimOptionData record{};
    record.frame = at;
    record.command = number;
    record.argument.p = argument;
    f->ebProcessAnimOptionDataFunc(&record);
  }
  template <class Call>
  Seat seatAfter(const Call& call) {
    // Both the seat manager and the board's send parameters start afresh before the call, so two
    // results differ only through what their calls did. The new manager stays in the global
    // pointer and is deleted by the next use of this helper.
    delete g_pSeatManager;
    g_pSeatManager = new vrbSeatManager;
    g_pSeatManager->exec();
    m_cbord->resetSendParam();
    call();
    return Seat{g_pSeatManager->m_iTarget, g_pSeatManager->m_iVibState, g_pSeatManager->m_iVibFrames,
                m_cbord->m_iPendType, m_cbord->m_uPendCode};
  }
  // The cast is unchecked and relies on the slot CAMERA_GAME holding an acpCameraGame.
  acpCameraGame& ride() {
    return *static_cast<acpCameraGame*>(rig->cameras().getCamera(acpCameraManager::CAMERA_GAME));
  }
  // Stays null until SetUp has made the frog, which is why TearDown tests it before ending it.
  F* f = nullptr;
};

TEST_F(FrogOptions, EachCommandActsAtItsTiming) {
  const _sVector3d drift = {0, 0, -1};
  // In a case, f is the frame written in the record, while previous, current, stepFrame and loop
  // are the clock the command sees. Commands differ in which of these they go by: 34 goes by the
  // animation span, 19 and 18 by step frame 0, and 17 also by the loop number.
  struct Case {
    const char* what;
    int command;
    float f;
    float previous, current;
    int stepFrame, loop;
    bool acts;
  };
  const Case cases[] = {
      {"cue as the animation passes f", 34, 10, 9.5f, 10.5f, 5, 0, true},
      {"cue from exactly f", 34, 10, 10, 11, 5, 0, true},
      {"cue before f", 34, 10, 8, 9, 5, 0, false},
      {"cue past f", 34, 10, 10.5f, 11.5f, 5, 0, false},
      {"gravity on the step's first frame", 19, 0, 0, 1, 0, 0, true},
      {"gravity later", 19, 0, 0, 1, 1, 0, false},
      {"tongue let go every frame", 29, 0, 20, 21, 20, 2, true},
      {"goal as the first loop passes f", 17, 10, 9.5f, 10.5f, 9, 0, true},
      {"goal in a later loop", 17, 10, 9.5f, 10.5f, 69, 1, false},
      {"drift every frame for f < 0", 30, -1, 3, 4, 3, 0, true},
      {"drift at f", 30, 10, 9.5f, 10.5f, 9, 0, true},
      {"drift away from f", 30, 10, 3, 4, 3, 0, false},
      {"base index on the first frame", 18, 0, 0, 1, 0, 0, true},
      {"base index later", 18, 0, 5, 6, 5, 0, false},
  };
  const u32 cue = 0x9511704;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrbRequestLog_clear();
    // Each observed field is put to the opposite of what its command leaves, so a change can come
    // only from this case. The base index starts at -1 and the phase is TONGUE, for which command
    // 18 picks base 2.
    f->move().m_bGravity = false;
    f->m_bTongueAttach = true;
    f->m_bPhaseGoal = false;
    f->move().m_vMove = _sVector3d::zero;
    f->m_iBaseIndex = -1;
    f->phases().m_iPhase = F::PHASE_TONGUE;
    clock(c.previous, c.current, c.stepFrame, c.loop);
    // The drift takes a pointer to its vector, the cue takes its sound id as an integer, and the
    // other commands here are sent with 0.
    if (c.command == 30) {
      pointer(c.command, &drift, c.f);
    } else {
      command(f, c.command, c.f, c.command == 34 ? static_cast<s32>(cue) : 0);
    }
    bool acted = false;
    switch (c.command) {
      case 34: acted = cues(cue) == 1; break;
      case 19: acted = f->move().m_bGravity; break;
      case 29: acted = !f->m_bTongueAttach; break;
      case 17: acted = f->m_bPhaseGoal; break;
      // The drift vector is one unit long and the move was zeroed above, so half a unit separates
      // a drift from none. Its direction is left unchecked here.
      case 30: acted = length(f->move().m_vMove) > 0.5f; break;
      case 18: acted = f->m_iBaseIndex == 2; break;
      default: break;
    }
    EXPECT_EQ(acted, c.acts);
  }
}

// Which frame a blow strikes at follows from the running sequence and the command. The same
// command 5 hits at 40 in a bite and at 0 in the jump: a clock from -0.5 to 0.5 hits in
// SEQ_ATTACK_JUMP and misses in SEQ_ATTACK_BITE_C.
TEST_F(FrogOptions, BlowsStrikeAtTheirFrameWhateverTheRecordSays) {
  struct Case {
    const char* what;
    int sequence, command;
    float previous, current;
    bool hits;
  };
  const Case cases[] = {
      {"a bite at 40", fb::SEQ_ATTACK_BITE_C, 5, 39.5f, 40.5f, true},
      {"a bite not at 0", fb::SEQ_ATTACK_BITE_C, 5, -0.5f, 0.5f, false},
      {"the tongue at 40", fb::SEQ_ATTACK_TONGUE_R, 5, 39.5f, 40.5f, true},
      {"the bite on the move at 40", fb::SEQ_ATTACK_BITEMV_L, 5, 39.5f, 40.5f, true},
      {"the last attack at 40", fb::SEQ_ATTACK_LAST, 5, 39.5f, 40.5f, true},
      {"the jump at 0", fb::SEQ_ATTACK_JUMP, 5, -0.5f, 0.5f, true},
      {"the jump not at 40", fb::SEQ_ATTACK_JUMP, 5, 39.5f, 40.5f, false},
      {"left half at 34", fb::SEQ_ATTACK_BOTH_RIK, 6, 33.5f, 34.5f, true},
      {"right half at 34", fb::SEQ_ATTACK_BOTH_MIREL, 7, 33.5f, 34.5f, true},
      {"a half not at 0", fb::SEQ_ATTACK_BOTH_RIK, 6, -0.5f, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f->so().setSequenceForce(c.sequence, -1, 0);
    VRBEnemyAttackModule& attack = f->m_Modules.m_AttackModule;
    // The flag stays set after a hit, so without this reset a later case would pass on an earlier
    // case's blow.
    attack.m_bHitDone = false;
    clock(c.previous, c.current, 10);
    command(f, c.command, 77);  // the record's frame is not used
    EXPECT_EQ(attack.m_bHitDone, c.hits);
    EXPECT_FALSE(attack.isAttack()) << "the attack ended";
  }
}

TEST_F(FrogOptions, TheHalfBlowsHitTheirHalfsPlayerAsHeavyBlows) {
  // The players' loss and the seat's code a blow leaves.
  struct Hit {
    float one, two;
    Seat seat;
  };
  // Puts life, damage pauses, sights and the damage window back before the blow, so that one
  // case's hit does not change the next. The losses are read after seatAfter has run the call: a
  // player left at 80 gives a loss of 20.
  const auto hit = [this](const auto& call) {
    one.hp = two.hp = 100.0f;
    acpPlayer::s_fLife = 100.0f;
    one.damagePause = two.damagePause = 0;
    one.sightOn = two.sightOn = 1;
    g_pEnemyManager->m_iDamageWindow = TEnemyManager::kImmunityFrames;
    Hit h{};
    h.seat = seatAfter(call);
    h.one = 100.0f - one.hp;
    h.two = 100.0f - two.hp;
    return h;
  };
  // The seat's answer to the frog's heavy blow (type 4) and its plain one.
  const Seat heavy = seatAfter([] { g_pSeatManager->setType(5); });
  const Seat plain = seatAfter([] { g_pSeatManager->setType(3); });
  // If the two answers were equal, comparing a blow's seat with either of them would prove
  // nothing, so the test stops here.
  ASSERT_FALSE(heavy == plain);
  struct Case {
    const char* what;
    int sequence, command;
    int side;  // 1 or 2: that player alone loses life; 0 not checked
    bool heavy;
  };
  const Case cases[] = {
      {"6: the left half", fb::SEQ_ATTACK_BOTH_RIK, 6, 1, true},
      {"7: the right half", fb::SEQ_ATTACK_BOTH_MIREL, 7, 2, true},
      {"5: the plain blow", fb::SEQ_ATTACK_JUMP, 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f->so().setSequenceForce(c.sequence, -1, 0);
    f->m_Modules.m_AttackModule.m_bHitDone = false;
    // Moves the clock over the frame at which the sequence strikes: -0.5 to 0.5 for the jump's
    // plain blow at 0, and 33.5 to 34.5 for the half blows at 34.
    clock(c.command == 5 ? -0.5f : 33.5f, c.command == 5 ? 0.5f : 34.5f, 10);
    const Hit h = hit([&] { command(f, c.command); });
    EXPECT_EQ(h.seat, c.heavy ? heavy : plain);
    if (c.side != 0) {
      // Comparing truth values checks both directions at once. With side 1 the first player must
      // have lost life, and the next line demands that the second has lost none.
      EXPECT_EQ(h.one > 0, c.side == 1) << h.one;
      EXPECT_EQ(h.two > 0, c.side == 2) << h.two;
    }
  }
}

// The hold advances on the first call after its frame, not on it: with f = 90 the calls 0 to 90
// hold and call 91 advances. Zero and negative frames hold without end. An argument of 17 also
// sets the phase goal when the hold advances.
TEST_F(FrogOptions, TheTimedHoldAdvancesOnceItsTimerPassesItsFrame) {
  struct Case {
    float f;
    s32 a;
    int advanceCall;  // the call (0 the first frame) that advances; -1 never
  };
  const Case cases[] = {{90, 0, 91}, {180, 17, 181}, {0, 0, -1}, {-5, 17, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    f->m_bPhaseGoal = false;
    int advanced = -1;
    // The limit of 200 lies beyond the longest finite case, 181, so a hold that has not advanced
    // by then leaves -1, which is what the endless cases ask for.
    for (int call = 0; call < 200 && advanced < 0; ++call) {
      // Cleared before each call so that a set flag belongs to this call, and the call number
      // recorded is the exact one that advanced.
      f->so().m_bAdvanceNow = false;
      clock(0, 0, call);
      command(f, fb::CMD_HOLD, c.f, c.a);
      if (call == 0) {
        EXPECT_TRUE(f->so().m_bHoldAtEnd);
      }
      if (f->so().m_bAdvanceNow) advanced = call;
      // Checked on each call, so a goal raised early during the hold fails as surely as one that
      // is missing at the end. For an argument of 0 the goal must stay down even on the advancing
      // call.
      EXPECT_EQ(f->m_bPhaseGoal, advanced >= 0 && c.a == 17) << call;
    }
    EXPECT_EQ(advanced, c.advanceCall);
  }
}

TEST_F(FrogOptions, SightAndSubPhaseCommands) {
  VRBEnemyPhaseModule& ph = f->phases();
  ph.setPhase(F::PHASE_OAR);
  ph.setSubPhase(F::SUBPHASE_PREPARE_EVENT);
  // Preparing the OAR event draws one of the neighbouring bite sequences at random, so the test
  // accepts the range from BITE_C to BITE_R. The sights can be awaited only once such an attack is
  // running.
  ASSERT_GE(f->so().getCurrentSequence(), fb::SEQ_ATTACK_BITE_C);
  ASSERT_LE(f->so().getCurrentSequence(), fb::SEQ_ATTACK_BITE_R);
  command(f, fb::CMD_WAIT_SIGHTS);
  EXPECT_EQ(f->subPhase(), F::SUBPHASE_IN_EVENT) << "the sights opened and the event began";
  EXPECT_EQ(f->sights().getNumber(), 1);
  // 32 sets the sub-phase only while no event runs.
  clock(0, 0, 0);
  command(f, fb::CMD_SUBPHASE, 0, F::SUBPHASE_PREPARE_EVENT);
  EXPECT_EQ(f->subPhase(), F::SUBPHASE_IN_EVENT);
  // The result is set before the event is ended, since the end uses it to choose the next
  // sub-phase. With the event over, the same command 32 that was ignored above takes effect.
  ph.setEventResult(false);
  ph.endEvent();
  command(f, fb::CMD_SUBPHASE, 0, F::SUBPHASE_INIT);
  EXPECT_EQ(f->subPhase(), F::SUBPHASE_INIT);

  // 18: the base index by phase (and in FROG by animation).
  struct Case {
    int phase, animationStep, base;
  };
  // In FROG the sequence step decides: step 0 gives base 1 and step 2 gives base 2. The other
  // phases run here at step 0 of the same sequence and still get 2 or 0, so their base comes from
  // the phase.
  const Case cases[] = {{F::PHASE_FROG, 0, 1}, {F::PHASE_FROG, 2, 2}, {F::PHASE_TONGUE, 0, 2}, {F::PHASE_JUMP, 0, 2},
                        {F::PHASE_TONGUE_2, 0, 2}, {F::PHASE_OAR, 0, 0}, {F::PHASE_BITE, 0, 0}, {F::PHASE_LAST, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    // Written to the field rather than through setPhase, so that the phase number changes and
    // nothing else is started.
    ph.m_iPhase = c.phase;
    f->so().setSequenceForce(fb::SEQ_ATTACK_FROG, -1, c.animationStep);
    f->m_iBaseIndex = -1;
    clock(0, 0, 0);
    command(f, fb::CMD_BASE_INDEX);
    EXPECT_EQ(f->m_iBaseIndex, c.base);
  }
}

// Command frames are counted from the step's start. Frame 0 replaces the move and stops the
// rocking, frames 1 to 59 go one unit toward the base with collision off, and frame 60 turns both
// collisions on again.
TEST_F(FrogOptions, TheMoveToTheWaterHeadsForTheBaseOneUnitAFrame) {
  f->m_iBaseIndex = 0;
  f->m_bShipRocking = true;
  f->m_iShipCounter = 33;
  const _sVector3d b = f->m_vBasePoint[0];
  const _sVector3d p = f->move().m_vPos;
  const _sVector3d d = b - p;
  // The frog must start more than a unit away, or the short last stretch tested at the end would
  // apply here as well.
  ASSERT_GT(length(d), 2.0f);
  f->move().m_vMove = {5, 5, 5};
  clock(0, 0, 0);
  command(f, fb::CMD_MOVE_TO_WATER);
  // On the first frame the move is the whole way to the base plus one unit in the same direction.
  // For a base 100 away it would be 101 long. The (5, 5, 5) set before is replaced, not added to.
  const _sVector3d want = d + d * (1.0f / length(d));
  EXPECT_NEAR(f->move().m_vMove.x, want.x, 1e-4f);
  EXPECT_NEAR(f->move().m_vMove.y, want.y, 1e-4f);
  EXPECT_NEAR(f->move().m_vMove.z, want.z, 1e-4f);
  EXPECT_FALSE(f->m_bShipRocking);
  EXPECT_EQ(f->m_iShipCounter, 0);
  EXPECT_FALSE(f->move().m_bGravity);
  EXPECT_FALSE(f->move().m_bSideCollision || f->move().m_bGroundCollision);
  for (int frameNo : {1, 59}) {
    // Cleared so that the length measured below is this call's step alone.
    f->move().m_vMove = _sVector3d::zero;
    clock(0, 0, frameNo);
    command(f, fb::CMD_MOVE_TO_WATER);
    EXPECT_NEAR(length(f->move().m_vMove), 1.0f, 1e-5f);
    EXPECT_FALSE(f->move().m_bGroundCollision) << frameNo;
  }
  clock(0, 0, 60);
  command(f, fb::CMD_MOVE_TO_WATER);
  EXPECT_TRUE(f->move().m_bSideCollision && f->move().m_bGroundCollision);
  // Within a unit the rest of the way is taken whole.
  f->move().m_vPos = b + _sVector3d{0.5f, 0, 0};
  f->move().m_vMove = _sVector3d::zero;
  clock(0, 0, 61);
  command(f, fb::CMD_MOVE_TO_WATER);
  EXPECT_EQ(f->move().m_vMove, (_sVector3d{-0.5f, 0, 0}));
}

// The offset's first number is scaled along the current base direction and the next three are
// added in world axes. The last becomes a rate: 60 frames give 1/60. The reset puts the target
// back to zero and uses a negative rate, -1/50 for 50 frames.
TEST_F(FrogOptions, TheViewOffsetsMoveTheRideOnlyWithAVehicle) {
  f->m_iBaseIndex = 1;
  const float offset[5] = {50, 0, 10, 0, 60};  // along the base direction, x, y, z, frames
  clock(-0.5f, 0.5f, 0);
  pointer(fb::CMD_VIEW_OFFSET, offset);  // no vehicle: nothing to move
  command(f, fb::CMD_VIEW_OFFSET_RESET, 0, 50);
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  // A null argument must leave the vehicle as it was, so both target and rate are still zero
  // before the real record is sent.
  pointer(fb::CMD_VIEW_OFFSET, nullptr);  // a record without its numbers
  EXPECT_EQ(vehicle.m_vOffsetTarget, _sVector3d::zero);
  EXPECT_EQ(vehicle.m_fOffsetRate, 0.0f);
  pointer(fb::CMD_VIEW_OFFSET, offset);
  const _sVector3d want = f->m_vBaseDir[1] * 50.0f + _sVector3d{0, 10, 0};
  EXPECT_NEAR(vehicle.m_vOffsetTarget.x, want.x, 1e-4f);
  EXPECT_NEAR(vehicle.m_vOffsetTarget.y, want.y, 1e-4f);
  EXPECT_NEAR(vehicle.m_vOffsetTarget.z, want.z, 1e-4f);
  EXPECT_FLOAT_EQ(vehicle.m_fOffsetRate, 1.0f / 60.0f);
  command(f, fb::CMD_VIEW_OFFSET_RESET, 0, 50);
  EXPECT_EQ(vehicle.m_vOffsetTarget, _sVector3d::zero);
  EXPECT_FLOAT_EQ(vehicle.m_fOffsetRate, -1.0f / 50.0f);
  // The vehicle is a local of this test, while TearDown still runs a frame, so the global pointer
  // is cleared before the object goes out of scope.
  g_pVehicle = nullptr;
}

// The command works in stages. Step frame 0 places the frog at its landing point, step frame 50
// starts the alignment, and the rocking begins once the animation passes its landing share. Each
// stage is driven by its own clock call below.
TEST_F(FrogOptions, TheJumpOntoTheBoatLandsAndStartsTheRocking) {
  struct Case {
    int phase;
    float distance;
  };
  addBoat();
  for (const Case& c : {Case{F::PHASE_APPEAR, 50}, Case{F::PHASE_TONGUE, 65}}) {
    SCOPED_TRACE(c.phase);
    f->phases().m_iPhase = c.phase;
    f->m_iBaseIndex = 0;
    // Set as if the boat were still rocking from an earlier landing, so that the clearing on frame
    // 0 can be seen.
    f->m_bShipRocking = true;
    f->m_iShipCounter = 40;
    f->so().setSequenceForce(fb::SEQ_SHOW01, -1, 0);
    clock(0, 0, 0);
    command(f, fb::CMD_JUMP_ONTO_BOAT);
    EXPECT_FALSE(f->m_bShipRocking) << "the next jump stops the rocking";
    EXPECT_EQ(f->m_iShipCounter, 0);
    EXPECT_EQ(f->m_vJumpStart.y, f->m_vBasePoint[0].y - 50.0f);
    // Raised 100 and dropped onto the deck.
    const _sVector3d want = f->m_vInitialCamera + f->m_vBaseDir[0] * c.distance;
    EXPECT_NEAR(f->m_vLandingPoint.x, want.x, 1e-3f);
    EXPECT_NEAR(f->m_vLandingPoint.y, kDeckY, 1e-3f);
    EXPECT_NEAR(f->m_vLandingPoint.z, want.z, 1e-3f);
    EXPECT_EQ(f->move().m_vPos, f->m_vLandingPoint);
    EXPECT_FALSE(f->move().m_bGroundCollision);
    EXPECT_FALSE(f->m_bGroundAlign);
    clock(0, 0, 50);
    command(f, fb::CMD_JUMP_ONTO_BOAT);
    EXPECT_TRUE(f->m_bGroundAlign) << "aligned from step frame 50";
    EXPECT_FALSE(f->move().m_bGroundCollision);
    // 90 / 121 of the jump's animation (60 frames in the fixture).
    clock(43, 44, 51);
    command(f, fb::CMD_JUMP_ONTO_BOAT);
    EXPECT_TRUE(f->move().m_bGroundCollision);
    EXPECT_FALSE(f->m_bShipRocking);
    // An empty wave before the landing call shows that the values read afterwards were started by
    // it. The same reset further down makes a second start visible as a total other than 0.
    ride().m_shakeWave = CCameraShakeWave{};
    clock(44, 45, 52);
    const Seat rocked = seatAfter([&] { command(f, fb::CMD_JUMP_ONTO_BOAT); });
    EXPECT_TRUE(f->m_bShipRocking);
    EXPECT_EQ(rocked, seatAfter([] { VRBEnemyBase::SpecialCtrlSetSeatSwing(8, 1, 2, 2); })) << "seat swing (8, 1, 2, 2)";
    EXPECT_EQ(ride().m_shakeWave.m_iTotal, 30) << "the wave shake (30, 15, (1, 4, 1))";
    EXPECT_FLOAT_EQ(ride().m_shakeWave.m_fStep, ov::_sMath::PI / 4);
    EXPECT_EQ(ride().m_shakeWave.m_vAmplitude, (_sVector3d{1, 4, 1}));
    // Once rocking, later frames start nothing more.
    ride().m_shakeWave = CCameraShakeWave{};
    clock(45, 46, 53);
    command(f, fb::CMD_JUMP_ONTO_BOAT);
    EXPECT_EQ(ride().m_shakeWave.m_iTotal, 0);
  }
}

// Frame 0 creates the spawner with 20 frogs at the frog's position. The sound comes again at frame
// 240 and the splash at frame 400, so the two follow different timings. The step ends only after
// the spawner reports that it has finished.
TEST_F(FrogOptions, TheSwarmReleasesTwentyFrogsAndEndsWithTheSpawner) {
  clock(0, 0, 0);
  command(f, fb::CMD_SWARM);
  ASSERT_NE(FrogManager::my, nullptr);
  EXPECT_TRUE(FrogManager::my->isStartAttack());
  EXPECT_EQ(FrogManager::my->m_iAttackNum, 20);
  EXPECT_EQ(FrogManager::my->m_vPos, f->move().m_vPos);
  // Set piece 12 (the splash of frogs jumping in) on the water the frog
  // stands over; the test bank has no layout for it, so the ask shows as
  // the bank's miss.
  const std::string splash = "cannot find [ mn_frogjump01.fnr ]";
  EXPECT_EQ(cues(0x48520f), 1) << "frame 0";
  EXPECT_EQ(said(splash), 1) << "frame 0";
  // Frames between the two marks must add neither sound nor splash, so the totals from frame 0 are
  // unchanged after this loop.
  for (int n : {60, 119, 199}) {
    clock(0, 0, n);
    command(f, fb::CMD_SWARM);
  }
  EXPECT_EQ(cues(0x48520f), 1);
  EXPECT_EQ(said(splash), 1);
  clock(0, 0, 240);
  command(f, fb::CMD_SWARM);
  EXPECT_EQ(cues(0x48520f), 2);
  clock(0, 0, 400);
  command(f, fb::CMD_SWARM);
  EXPECT_EQ(said(splash), 2) << "frame 400";
  // Without water under the frog, no splash.
  f->move().m_vPos.x = kWaterEdgeX + 50;
  clock(0, 0, 600);
  command(f, fb::CMD_SWARM);
  EXPECT_EQ(said(splash), 2);
  EXPECT_FALSE(f->so().m_bAdvanceAtEnd);
  // Finishing is forced here instead of letting the frogs run out. The command then lets the step
  // end, but the spawner itself leaves during the following frame, which is why the pointer is
  // checked after frame().
  FrogManager::my->m_bFinish = true;
  clock(0, 0, 241);
  command(f, fb::CMD_SWARM);
  EXPECT_TRUE(f->so().m_bAdvanceAtEnd);
  frame();
  EXPECT_EQ(FrogManager::my, nullptr) << "deleted";
}

// The jump is one curve from the base to the riders, shared by two commands. The take-off covers
// its first half by animation progress and the arc covers the second half by the sight counter, so
// both must agree at the halfway value of 0.5.
TEST_F(FrogOptions, TheJumpArcReachesTheRidersAsTheSightsRunOut) {
  f->m_iBaseIndex = 0;
  clock(0, 0, 0);
  command(f, fb::CMD_JUMP_HOLD);
  EXPECT_EQ(f->m_vJumpStart, f->m_vBasePoint[0]);
  // The hold moves the frog to a point 10 below the base it will jump from. The start of the curve
  // is the base point itself, without that drop.
  _sVector3d want = f->m_vBasePoint[0] - f->move().m_vPos - _sVector3d{0, 10, 0};
  EXPECT_EQ(f->move().m_vMove, want);

  const _sVector3d offset = {0, -10, -40}, up1 = {0, 80, 0}, up2 = {0, 50, 0};
  _sVector3d target;
  f->getPlayerPos(&target, &offset, false);
  // Gives the move expected at progress t. The curve is evaluated at the square root of t, so 0.25
  // lands on its parameter 0.5 and 0.5 on about 0.707. Subtracting the current position turns the
  // point into a move.
  const auto at = [&](float t) {
    _sVector3d p;
    VRBEnemyBase::getBezierPos(&p, &f->m_vJumpStart, &target, std::sqrt(t), &up1, &up2);
    return p - f->move().m_vPos;
  };
  const auto expectMove = [&](const _sVector3d& v, const char* what) {
    EXPECT_NEAR(f->move().m_vMove.x, v.x, 1e-3f) << what;
    EXPECT_NEAR(f->move().m_vMove.y, v.y, 1e-3f) << what;
    EXPECT_NEAR(f->move().m_vMove.z, v.z, 1e-3f) << what;
  };
  // The take-off: halfway at the end of its animation (60 frames).
  clock(29, 30, 30);
  command(f, fb::CMD_JUMP_TAKE_OFF);
  expectMove(at(0.25f), "the take-off's middle");
  clock(0, 0, 1);
  command(f, fb::CMD_JUMP_ARC);
  expectMove(at(0.5f), "held halfway without sights");
  // With sights: from the halfway point to the riders at the time-up.
  f->phases().setPhase(F::PHASE_JUMP);
  // Opens sights with a time of 120, then sets the counter by hand: 0 gives progress 0.5 and 120
  // gives 1. At 121 the progress is held at 1 and the step advances, so the time-up frame itself
  // still belongs to the jump.
  f->sights().initSight(fb::Sight_BossFrog_Jump[0].count, fb::Sight_BossFrog_Jump[0].rows, 120);
  f->sights().setCounter(0);
  command(f, fb::CMD_JUMP_ARC);
  expectMove(at(0.5f), "the sights open: the parameter is the root of a half");
  EXPECT_FALSE(f->so().m_bAdvanceNow);
  f->sights().setCounter(120);
  command(f, fb::CMD_JUMP_ARC);
  expectMove(at(1.0f), "the time-up: at the target");
  EXPECT_FALSE(f->so().m_bAdvanceNow);
  f->sights().setCounter(121);
  command(f, fb::CMD_JUMP_ARC);
  expectMove(at(1.0f), "past it");
  EXPECT_TRUE(f->so().m_bAdvanceNow);
}

// The throw, the sights, the wait and the blast act on one bottle, found through the handle the
// frog keeps. The bottle gathers the props from the throw until the blast's frame releases them.
TEST_F(FrogOptions, TheGasBottleIsThrownOnceAnnouncedAndTimed) {
  struct Case {
    bool secondPlays;
    int minimum;
  };
  u32 first = 0;
  for (const Case& c : {Case{true, 260}, Case{false, 290}}) {
    SCOPED_TRACE(c.minimum);
    two.status = c.secondPlays ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
    g_standInLog.clear();
    clock(-0.5f, 0.5f, 1);
    command(f, fb::CMD_GAS_THROW);
    ASSERT_NE(f->m_ulGasbombeHandle, 0u);
    // The handle is looked up on each use, since a bottle that has ended yields null. Casting a
    // null pointer keeps it null, so the check after the cast is enough.
    auto* gas = static_cast<TObjOsoGasbombe*>(static_cast<TObjBase*>(ov::_sIdManager::get(f->m_ulGasbombeHandle)));
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(gas->m_iAutoCamKind, 4);
    EXPECT_EQ(gas->m_Life.m_fEnemyPow, 1000.0f);
    EXPECT_EQ(gas->m_pfnDeath, &F::bossFrogBombeCallback);
    // The 450 frames are scaled by the difficulty and then raised to the minimum. A scaled time of
    // 240 would become 260 with two riders and 290 with one.
    const int time = std::max(VRBEnemySightModule::getAdjustSightTime(450), c.minimum);
    EXPECT_EQ(f->m_iGasSightTime, time);
    EXPECT_EQ(gas->m_Sight.timeUpCount, time);
    EXPECT_FALSE(TObjOsoGasbombe::s_bSightOn);
    EXPECT_TRUE(TObjOsoGasbombe::s_bGather);
    EXPECT_TRUE(f->m_bGasEventAnnounced);
    if (first != 0) {
      // The new throw marks the old bottle as ended, and its id disappears when a frame has run.
      frame();
      EXPECT_EQ(ov::_sIdManager::get(first), nullptr) << "the second bottle ended the first";
    }
    first = f->m_ulGasbombeHandle;
  }
  // 39 opens the bottle's sights and an event, once.
  f->phases().setPhase(F::PHASE_LAST);
  clock(-0.5f, 0.5f, 1);
  command(f, fb::CMD_GAS_SIGHTS);
  EXPECT_TRUE(TObjOsoGasbombe::s_bSightOn);
  EXPECT_TRUE(f->m_bGasSightOn);
  EXPECT_TRUE(f->phases().isInEvent());
  auto* gas = static_cast<TObjOsoGasbombe*>(static_cast<TObjBase*>(ov::_sIdManager::get(f->m_ulGasbombeHandle)));
  ASSERT_NE(gas, nullptr);
  EXPECT_EQ(gas->m_iAutoCamKind, 1);
  // 41 waits out the gas sight time.
  clock(0, 1, f->m_iGasSightTime);
  command(f, fb::CMD_GAS_WAIT);
  EXPECT_FALSE(f->so().m_bAdvanceNow);
  clock(0, 1, f->m_iGasSightTime + 1);
  command(f, fb::CMD_GAS_WAIT);
  EXPECT_TRUE(f->so().m_bAdvanceNow && f->so().m_bAdvanceAtEnd);
  // 40 fails the running event every frame.
  clock(3, 4, 4);
  command(f, fb::CMD_GAS_BLAST, 40);
  EXPECT_FALSE(f->phases().isInEvent());
  EXPECT_FALSE(f->phases().getEventResult());
  EXPECT_TRUE(TObjOsoGasbombe::s_bGather) << "the impact waits for its frame";
  clock(39.5f, 40.5f, 40);
  command(f, fb::CMD_GAS_BLAST, 40);
  EXPECT_FALSE(TObjOsoGasbombe::s_bGather) << "the props pushed away";
  two.status = acpPlayer::STATUS_PLAY;
}

TEST_F(FrogOptions, TheBottleTurnsTheSeatToItsSideAndOnlyTheFirstIsAnnounced) {
  // The bottle starts within 30 of the ride camera; the view is taken from
  // the scene camera set 100 beside it, looking down -z.
  acpCameraManager& cameras = rig->cameras();
  const s32 selected = cameras.m_iCurrentIndex;
  cameras.m_iCurrentIndex = acpCameraManager::CAMERA_SCENE;
  acpCamera* view = cameras.getCamera(acpCameraManager::CAMERA_SCENE);
  ASSERT_NE(view, nullptr);
  TDirection::AllClear();
  frame();
  struct Case {
    float viewX;
    int seat;
  };
  int announced = -1;
  for (const Case& c : {Case{100, 3}, Case{-100, 5}, Case{100, 3}}) {
    SCOPED_TRACE(c.viewX);
    // With an unrotated view the bottle near x = 0 lies to the left of a camera at x = 100, which
    // gives seat position 3. From x = -100 it lies to the right and gives 5. The third case
    // repeats the first to show that the side is chosen anew per throw.
    view->vPosition = {c.viewX, 0, 0};
    view->m_mtxViewInv = ov::_sSerial::_sMatrix34::unit;
    view->m_mtxViewInv.m[0][3] = c.viewX;
    clock(-0.5f, 0.5f, 1);
    const Seat got = seatAfter([&] { command(f, fb::CMD_GAS_THROW); });
    EXPECT_EQ(got, seatAfter([&] { VRBEnemyBase::SpecialCtrlSetSeatPos(c.seat, 1); }));
    // The first throw records how many directions are chained, and later throws must leave that
    // count unchanged. The chain was emptied before the loop, so a positive count comes from the
    // first throw.
    if (announced < 0) {
      announced = directions();
      EXPECT_GT(announced, 0) << "direction event 80";
    } else {
      EXPECT_EQ(directions(), announced) << "event 80 only for the first bottle";
    }
  }
  cameras.m_iCurrentIndex = selected;

  // Without a task manager to join the bottle is not made: said once, and
  // the rest of the throw is done.
  const u32 previous = f->m_ulGasbombeHandle;
  ASSERT_NE(previous, 0u);
  const int system = _acpTaskManager::getSystem();
  // The two task systems are numbered 0 and 1, so this names the other one, which has no manager.
  // The real system is selected again straight after the command, before another frame runs.
  const int spare = 1 - system;
  _acpTaskManager::setCurrentSystem(spare);
  ASSERT_EQ(_acpTaskManager::getCurrentTaskManagerPtr(), nullptr);
  // Set to values the throw has to change, which shows that it completes its remaining work when
  // no bottle was made.
  f->m_iGasSightTime = 0;
  f->m_bGasSightOn = true;
  TObjOsoGasbombe::s_bSightOn = true;
  clock(-0.5f, 0.5f, 1);
  command(f, fb::CMD_GAS_THROW);
  _acpTaskManager::setCurrentSystem(system);
  EXPECT_EQ(said("cannot create gasbombe.."), 1);
  EXPECT_GE(f->m_iGasSightTime, 260) << "the gas sight time set";
  EXPECT_FALSE(f->m_bGasSightOn);
  EXPECT_FALSE(TObjOsoGasbombe::s_bSightOn);
  EXPECT_EQ(f->m_ulGasbombeHandle, previous) << "no handle to a bottle never made";
  // 39 with no bottle left: the sights and the event open, nothing read.
  frame();
  f->phases().setPhase(F::PHASE_LAST);
  clock(-0.5f, 0.5f, 1);
  command(f, fb::CMD_GAS_SIGHTS);
  EXPECT_TRUE(f->m_bGasSightOn);
  TDirection::AllClear();
  frame();
}

// Reaching the end raises the finished flag, sets the animation's speed to 0 and leaves it one
// frame before its end frame. The sequence stays current, so a later phase step decides what
// follows.
TEST_F(FrogOptions, AFinishedSequenceHoldsItsLastFrame) {
  f->so().setSequenceForce(fb::SEQ_DAMAGE02, -1, 0);
  f->m_bSequenceFinished = false;
  // The limit of 70 frames turns a sequence that does not finish into a failed check below rather
  // than an endless loop.
  for (int n = 0; n < 70 && !f->m_bSequenceFinished; ++n) frame();
  EXPECT_TRUE(f->m_bSequenceFinished);
  EXPECT_EQ(f->so().getCurrentSequence(), fb::SEQ_DAMAGE02) << "not back to the wait";
  ixo::Animation* anim = f->so().getAnimation(f->so().getCurrentAnimation());
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->_speed, 0.0f);
  EXPECT_EQ(f->so().getCurrentFrame(), anim->_endFrame - 1.0f);
  frame();
  EXPECT_EQ(f->so().getCurrentSequence(), fb::SEQ_DAMAGE02);
}

TEST_F(FrogOptions, LeavingTheHeavyFallSinksTheFrogBelowItsBase) {
  f->m_iBaseIndex = 1;
  f->so().setSequenceForce(fb::SEQ_DAMAGE_ALL01, -1, 0);
  // Cleared after the heavy fall has begun, so the move read below comes from leaving that
  // sequence. Leaving it takes the frog to its current base and 100 further down, whichever
  // sequence comes next in this call.
  f->move().m_vMove = _sVector3d::zero;
  f->so().setSequenceForce(fb::SEQ_SHOW01, -1, 0);
  const _sVector3d want = f->m_vBasePoint[1] - f->move().m_vPos + _sVector3d{0, -100, 0};
  EXPECT_EQ(f->move().m_vMove, want);
}

// A call turns the frog by a fixed 512 / 65536 of a full turn, about 2.8 degrees. In LAST it turns
// only during the last attack and not during SHOW01, so both phase and sequence are part of the
// condition. The sign is left open.
TEST_F(FrogOptions, TheFrogTurnsTowardTheRidersInItsPhases) {
  struct Case {
    int phase, sequence;
    bool turns;
  };
  const Case cases[] = {{F::PHASE_APPEAR, fb::SEQ_SHOW01, true},     {F::PHASE_FROG, fb::SEQ_ATTACK_FROG, true},
                        {F::PHASE_LAST, fb::SEQ_ATTACK_LAST, true},  {F::PHASE_LAST, fb::SEQ_SHOW01, false},
                        {F::PHASE_OAR, fb::SEQ_ATTACK_BITE_C, false}, {F::PHASE_JUMP, fb::SEQ_ATTACK_JUMP, false}};
  // The frog faces away from the camera.
  ov::_sSerial::_sMatrix34 away = *f->so().getWorldMatrix(0);
  // Negating the first and third columns is a half turn about the vertical axis. It keeps the
  // matrix a proper rotation, where negating one column alone would mirror the model.
  for (int r = 0; r < 3; ++r) away.m[r][0] = -away.m[r][0], away.m[r][2] = -away.m[r][2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    f->so().setWorldMatrix(&away);
    f->phases().m_iPhase = c.phase;
    f->so().setSequenceForce(c.sequence, -1, 0);
    f->move().m_vRot = _sVector3d::zero;
    f->ebProcessSequenceFunc();
    const float turn = f->move().m_vRot.y;
    if (c.turns) {
      EXPECT_NEAR(std::fabs(turn), 512.0f / 65536.0f * 2.0f * 3.14159265f, 1e-4f);
    } else {
      EXPECT_EQ(turn, 0.0f);
    }
  }
}

TEST_F(FrogOptions, TheDeckAlignmentRunsOnlyOnTheGround) {
  ov::_sTree* body = f->so().getTree(0);
  ASSERT_NE(body, nullptr);
  // Tilted: the up axis 30 degrees over to +x.
  const float s = 0.5f, c = 0.8660254f;
  body->mtxBase = {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, -50}}};
  // The ground normal points straight up, so it is the direction the tilted up axis has to
  // approach.
  f->move().m_GroundHit.nrm = {0, 1, 0};
  const ov::_sSerial::_sMatrix34 tilted = body->mtxBase;
  for (bool align : {false, true}) {
    for (bool ground : {false, true}) {
      SCOPED_TRACE(testing::Message() << "align " << align << " ground " << ground);
      // The combination that aligns changes the matrix, so the tilt is put back before each one
      // and the comparison below starts from the same pose.
      body->mtxBase = tilted;
      f->m_bGroundAlign = align;
      f->move().m_bOnGround = ground;
      f->ebProcessMotionFunc();
      const bool moved = !(body->mtxBase == tilted);
      EXPECT_EQ(moved, align && ground);
      if (moved) {
        // A tenth of the way to the normal, the scale of each column kept.
        const _sVector3d up = {body->mtxBase.m[0][1], body->mtxBase.m[1][1], body->mtxBase.m[2][1]};
        // The second column is the up axis. A tenth of the way from (-0.5, 0.866, 0) to (0, 1, 0)
        // is (-0.45, 0.879, 0), which becomes (-0.456, 0.890, 0) at unit length. One call
        // therefore reduces the tilt from 30 to about 27 degrees.
        const _sVector3d want = _sVector3d{-s, c, 0} + (_sVector3d{0, 1, 0} - _sVector3d{-s, c, 0}) * 0.1f;
        const _sVector3d wantUnit = want * (1.0f / length(want));
        EXPECT_NEAR(up.x, wantUnit.x, 1e-4f);
        EXPECT_NEAR(up.y, wantUnit.y, 1e-4f);
        EXPECT_NEAR(body->mtxBase.m[2][2], 1.0f, 1e-4f) << "the front along -z kept";
      }
    }
  }
}

}  // namespace
}  // namespace frog_option_test
}  // namespace enemytest
