// The frog's phase and sub-phase machine: which phase follows which, what
// each phase starts when it prepares an event and which sights it opens.
#include <algorithm>

#include "engine/math/Random.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/boss/EnemyBossFrogLocal.h"
#include "game/player/Player.h"
#include "game/stage/Direction.h"
#include "game/stage/StageRatio.h"


// Runs the fight as two nested state machines, phase and sub-phase, both held in the phase module.
// calcPhaseFunc first decides whether the phase is over and, if so, has setNextPhase request the
// successor; otherwise it moves an initial or finished sub-phase on to preparing the next attack.
// Preparing starts a body sequence, waiting opens the sights and begins the event, and the event's
// end leaves its outcome in m_bPhaseGoal and m_bEventEnded. calcPhaseFunc reads these two flags
// and clears both when it leaves a phase.
static_assert(sizeof(frogboss::BossFrog_PhaseNameTbl) / sizeof(frogboss::BossFrog_PhaseNameTbl[0]) == TEnemyBossFrog::PHASE_NUM);
static_assert(sizeof(frogboss::BossFrog_SubPhaseNameTbl) / sizeof(frogboss::BossFrog_SubPhaseNameTbl[0]) == TEnemyBossFrog::SUBPHASE_NUM);
static_assert(sizeof(frogboss::BossFrog_PhaseSights) / sizeof(frogboss::BossFrog_PhaseSights[0]) == TEnemyBossFrog::PHASE_NUM);

namespace frogboss {

constexpr int kLastEvent = 79;  // the direction event on the way to the last phase

bool inPlay(const acpPlayer* p) { return p != nullptr && p->isInPlay(); }
bool bothInPlay() { return inPlay(g_pPlayer1) && inPlay(g_pPlayer2); }

// The modulo is taken while the draw is still unsigned, so the result stays within 0 to 2 and can
// be added to the first of three consecutive sequences. A draw of 4294967295 gives 0; cast to int
// first, it would give -1.
int randomOf3() { return static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u); }

void setStageRatio(float ratio) {
  if (g_pStageRatio != nullptr) g_pStageRatio->setStageRatio(ratio);
}

bool validPhase(int p) { return p >= 0 && p < TEnemyBossFrog::PHASE_NUM; }

}  // namespace frogboss

void TEnemyBossFrog::calcPhaseFunc() {
  VRBEnemyPhaseModule& ph = phases();
  const int p = ph.getPhase();
  bool advance = false;
  bool toLast = false;
  switch (p) {
    case PHASE_APPEAR:
      advance = m_bSequenceFinished;
      break;
    case PHASE_OAR:
    case PHASE_OAR2:
      advance = ph.getEventSuccessCount() > 0;
      break;
    case PHASE_TONGUE:
    case PHASE_BITE:
    case PHASE_TONGUE_2:
      // The tongue and bite phases need two successes before the shared goal test below applies to
      // them.
      if (ph.getEventSuccessCount() < 2) break;
      [[fallthrough]];
    case PHASE_FROG:
    case PHASE_JUMP:
    case PHASE_2P:
      if (ph.isInEvent()) break;
      if (m_bPhaseGoal) {
        // These two phases lead to the last one, but only with at least two events counted and the
        // latest one won. A goal reached at a count of 1 is dropped again, so another success is
        // needed.
        if (p == PHASE_2P || p == PHASE_TONGUE_2) {
          if (ph.getEventCount() >= 2 && ph.getEventResult()) {
            advance = toLast = true;
          } else if (ph.getEventCount() < 2) {
            m_bPhaseGoal = false;
          }
        } else {
          advance = true;
        }
      }
      // A rider who left after an event ends the two-player attacks.
      if (!advance && p == PHASE_2P && m_bEventEnded && !frogboss::bothInPlay()) advance = true;
      break;
    case PHASE_LAST:
      advance = m_Modules.m_LifeModule.m_fLife <= 0.0f;
      break;
    default:
      break;
  }
  if (advance) {
    if (toLast) new_DirectionStageEvent(frogboss::kLastEvent);
    setNextPhase(toLast);
    // Without this a goal earned in the old phase could end the next one too. The return keeps the
    // old phase's sub-phase from moving on in the same call.
    m_bPhaseGoal = m_bEventEnded = false;
    return;
  }

  switch (ph.getSubPhase()) {
    case SUBPHASE_INIT:
      // From INIT these two phases prepare at once; the other cases wait until the body plays a
      // normal sequence or has finished its current one.
      if (p == PHASE_JUMP || p == PHASE_2P) {
        ph.setSubPhase(SUBPHASE_PREPARE_EVENT);
        break;
      }
      [[fallthrough]];
    case SUBPHASE_FINISH_EVENT_SUCCESS:
    case SUBPHASE_FINISH_EVENT_FAIL:
      if (so().getCurrentSequenceCategory() == VRB_SEQ_CATEGORY_NORMAL || m_bSequenceFinished) {
        m_bSequenceFinished = false;
        ph.setSubPhase(SUBPHASE_PREPARE_EVENT);
      }
      break;
    default:
      break;
  }
}

void TEnemyBossFrog::setNextPhase(bool toLast) {
  const int p = phase();
  int next = p;
  if (toLast) {
    next = PHASE_LAST;
  } else {
    switch (p) {
      case PHASE_APPEAR:
        next = PHASE_OAR;
        setNoDamageMode(false);
        move().setEnableGravity(true);
        break;
      case PHASE_OAR:
        next = PHASE_OAR2;
        break;
      case PHASE_OAR2:
      case PHASE_TONGUE_2:
        // An even count picks the tongue, an odd one the bite: 240 gives TONGUE, 241 gives BITE.
        next = (getCount() & 1u) == 0 ? PHASE_TONGUE : PHASE_BITE;
        break;
      case PHASE_TONGUE:
      case PHASE_BITE:
        next = PHASE_FROG;
        frogboss::setStageRatio(91);
        break;
      case PHASE_FROG:
        next = PHASE_JUMP;
        // startPhaseAttack has no case for the jump phase, so its attack is queued here along with
        // the phase change.
        so().enqueueSequence(frogboss::SEQ_ATTACK_JUMP);
        frogboss::setStageRatio(92);
        break;
      case PHASE_JUMP:
        next = frogboss::bothInPlay() ? PHASE_2P : PHASE_TONGUE_2;
        frogboss::setStageRatio(93);
        break;
      case PHASE_2P:
        next = PHASE_TONGUE_2;
        break;
      case PHASE_LAST:
      case PHASE_END:
        next = PHASE_END;
        break;
      default:
        return;
    }
  }
  phases().setPhaseRequest(next);
}

void TEnemyBossFrog::initPhaseFunc(int p) {
  // The phase module's construction enters phase -1, no phase of the fight.
  if (!frogboss::validPhase(p)) return;
  switch (p) {
    case PHASE_APPEAR:
    case PHASE_OAR:
    case PHASE_TONGUE:
    case PHASE_BITE:
    case PHASE_TONGUE_2:
    case PHASE_END:
      move().setEnableGravity(true);
      break;
    case PHASE_OAR2:
      // Queued on entry; startPhaseAttack draws again only while one of these sequences is at
      // animation 1.
      so().enqueueSequence(frogboss::SEQ_ATTACK_BITE2_C + frogboss::randomOf3());
      break;
    case PHASE_FROG:
      so().clearStack();
      so().enqueueSequence(frogboss::SEQ_ATTACK_FROG);
      break;
    default:
      break;
  }
  phases().setSubPhase(SUBPHASE_INIT);
}

void TEnemyBossFrog::initSubPhaseFunc(int s) {
  // Protects openPhaseSights, which indexes its table by phase without a check of its own.
  if (!frogboss::validPhase(phase())) return;
  if (s == SUBPHASE_PREPARE_EVENT) {
    startPhaseAttack();
  } else if (s == SUBPHASE_WAIT_BEGIN_EVENT) {
    openPhaseSights();
  }
}

void TEnemyBossFrog::startPhaseAttack() {
  VRBEnemySOModule& body = so();
  const int p = phase();
  // The second and later attacks of a phase skip the wind-up step.
  const int firstStep = phases().getEventCount() > 0 ? 1 : 0;
  switch (p) {
    case PHASE_OAR:
      body.setSequenceForce(frogboss::SEQ_ATTACK_BITE_C + frogboss::randomOf3(), -1, 0);
      break;
    case PHASE_OAR2: {
      const int current = body.getCurrentSequence();
      if (current >= frogboss::SEQ_ATTACK_BITE2_C && current <= frogboss::SEQ_ATTACK_BITE2_R && body.getCurrentSequenceAnimation() == 1) {
        body.setSequenceForce(frogboss::SEQ_ATTACK_BITE2_C + frogboss::randomOf3(), -1, 0);
      }
      break;
    }
    case PHASE_TONGUE:
    case PHASE_TONGUE_2:
      body.setSequenceForce(frogboss::SEQ_ATTACK_TONGUE_C + frogboss::randomOf3(), -1, firstStep);
      break;
    case PHASE_BITE:
      body.setSequenceForce(frogboss::SEQ_ATTACK_BITEMV_C + frogboss::randomOf3(), -1, firstStep);
      break;
    case PHASE_2P: {
      // Counted up before the choice, so the two attacks alternate: 1 takes MIREL, 2 takes RIK, 3
      // takes MIREL again.
      ++m_iTwoPlayerCounter;
      const int sequence = (m_iTwoPlayerCounter & 1) == 0 ? frogboss::SEQ_ATTACK_BOTH_RIK : frogboss::SEQ_ATTACK_BOTH_MIREL;
      if (body.getCurrentSequence() == frogboss::SEQ_WAIT_ON_LAND) {
        body.setSequenceForce(sequence, -1, 0);
      } else {
        body.enqueueSequence(sequence);
      }
      break;
    }
    case PHASE_LAST:
      if (body.getCurrentSequence() == frogboss::SEQ_ATTACK_LAST) {
        body.resetCurrentSequence();
      } else {
        body.setSequenceForce(frogboss::SEQ_ATTACK_LAST, -1, 0);
      }
      break;
    default:
      break;
  }
}

void TEnemyBossFrog::openPhaseSights() {
  const frogboss::PhaseSights& row = frogboss::BossFrog_PhaseSights[phase()];
  if (row.sets == nullptr) return;
  // Counted phases choose by successes: none gives set 1, one gives set 2, and further ones stay
  // at 2.
  const int set = row.bySuccesses ? std::min(phases().getEventSuccessCount() + 1, 2) : row.fixedSet;
  if (set < 0 || set >= row.setNum) return;
  int time = VRBEnemySightModule::getAdjustSightTime(row.time[set]);
  // The minimum comes after the adjustment: in the jump phase an adjusted time of 100 becomes 120
  // with both players in play and 150 otherwise.
  time = std::max(time, frogboss::bothInPlay() ? row.minBoth : row.minOne);
  sights().initSight(row.sets[set].count, row.sets[set].rows, time);
  phases().beginEvent(-1);
}

void TEnemyBossFrog::beginEventFunc() {
  // An event that begins in another sub-phase leaves that sub-phase as it is.
  if (subPhase() == SUBPHASE_WAIT_BEGIN_EVENT) phases().setSubPhase(SUBPHASE_IN_EVENT);
}

void TEnemyBossFrog::endEventFunc() {
  if (phases().getEventResult()) {
    phases().setSubPhase(SUBPHASE_FINISH_EVENT_SUCCESS);
    // A later failed event does not take this back; it stays set until calcPhaseFunc drops it.
    m_bPhaseGoal = true;
  } else {
    phases().setSubPhase(SUBPHASE_FINISH_EVENT_FAIL);
  }
  m_bEventEnded = true;
}

void TEnemyBossFrog::setSeatPosByPhase() {
  // phase        0  1   2   3  4  5  6  7  8  9   10
  constexpr int kSeat[PHASE_NUM] = {1, -1, -1, 0, 1, 2, 3, 4, 4, -1, -1};
  const int p = phase();
  // A seat of -1 leaves the seat position alone, as in both oar phases, LAST and END.
  if (!frogboss::validPhase(p) || kSeat[p] < 0) return;
  SpecialCtrlSetSeatPos(kSeat[p], 0);
}
