// The ride elephant's attacks: the trample and the tusk sweep.
#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "game/player/PlayerShotLocal.h"
#include "game/player/Vehicle.h"
#include "game/shell/GameLoop.h"

using shotlocal::M34;
using shotlocal::V3;

namespace {

constexpr float kBlastDamage = 50.0f;
constexpr float kBlastAhead = 35.0f;
// The tusk sweep's cues on a hit, by a random bit.
constexpr u32 kTuskCues[2] = {0x40c0201, 0x40c0202};

// The vehicle's position and orientation (the identity at the origin
// without a vehicle).
V3 vehiclePos() { return g_pVehicle != nullptr ? g_pVehicle->m_vPos : V3::zero; }
M34 vehicleTurn() { return g_pVehicle != nullptr ? g_pVehicle->m_mtxWorld : M34::unit; }

}  // namespace

// Stores the two delays and radii for execElephantBomb, which the task system then runs at the
// calc level. The object frees its caller of any follow-up: it terminates itself at the second
// blast.
tskElephantBomb::tskElephantBomb(int firstDelay, int secondDelay, float firstRadius, float secondRadius)
    : _acpTask(LINK_GROUP_TAIL),
      m_iFirstDelay(firstDelay),
      m_iSecondDelay(secondDelay),
      m_fFirstRadius(firstRadius),
      m_fSecondRadius(secondRadius) {
  shotlocal::record(PlayerShotRecord::ElephantBomb,
                    {static_cast<double>(firstDelay), static_cast<double>(secondDelay), firstRadius, secondRadius});
  attachProc(_acpTaskManager::LEVEL_CALC, &tskElephantBomb::execElephantBomb);
}

void tskElephantBomb::execElephantBomb() {
  // A reference, so the decrement below lands in the member of the current state. The second delay
  // therefore starts counting only on the call after the first blast.
  int& delay = m_iState == 0 ? m_iFirstDelay : m_iSecondDelay;
  // A delay of n blasts on the nth call; 0 and 1 both blast on the first.
  if (--delay > 0) return;
  // Ahead of the vehicle as it is now: it has moved since the first blast.
  m_vBlast = vehiclePos() + shotmath::rotate(vehicleTurn(), {0, 0, kBlastAhead});
  gEnemyManager_damageEnemy(kBlastDamage, &m_vBlast, m_iState == 0 ? m_fFirstRadius : m_fSecondRadius);
  if (m_iState == 0) {
    m_iState = 1;
  } else {
    terminate();
  }
}

// The blasts fall on calc calls 5 and 38 (5 + 33), both with radius 60.
void ElephantAttack() { new tskElephantBomb(5, 33, 60.0f, 60.0f); }

tskElephantShot::tskElephantShot(int firstDelay, int secondDelay, float length, float height, float centre,
                                 float width, float stepLength)
    : _acpTask(LINK_GROUP_TAIL),
      m_fStepLength(stepLength),
      m_fLength(length),
      m_fHeight(height),
      m_vStep{-stepLength, 0, 0},
      m_iPhaseCount(static_cast<int>(length / stepLength)),
      m_iFirstDelay(firstDelay),
      m_iSecondDelay(secondDelay) {
  shotlocal::record(PlayerShotRecord::ElephantShot, {static_cast<double>(firstDelay), static_cast<double>(secondDelay),
                                                     length, height, centre, width, stepLength});
  // Points 0 and 1 start at x = +half and sweep towards -x; points 2 and 3 start at -half and
  // sweep back. Each pair lies width / 2 either side of centre in y.
  const float half = length * 0.5f, side = width * 0.5f;
  m_vPoint[0] = {half, centre + side, height};
  m_vPoint[1] = {half, centre - side, height};
  m_vPoint[2] = {-half, centre + side, height};
  m_vPoint[3] = {-half, centre - side, height};
  for (int i = 0; i < 2; ++i) m_vStart[i] = m_vEnd[i] = V3::zero;
  const acpPlayer* two = g_pPlayer2;
  const bool second = IsBothPlayerInPlay() || (two != nullptr && (two->status == 3 || two->status == 4));
  shotlocal::setUpCheck(*this, -1, 50.0f, g_PlayerShotCounter++);
  m_iFlags = second ? 5 : 1;
  attachProc(_acpTaskManager::LEVEL_CALC, &tskElephantShot::calcElephant);
  attachProc(_acpTaskManager::LEVEL_DRAW, &tskElephantShot::drawElephant);
}

// Each step builds both segments from the vehicle's present position and turn, so the sweep
// follows a moving vehicle.
void tskElephantShot::calcElephant() {
  if (shotlocal::paused()) return;
  const V3 at = vehiclePos();
  const M34 turn = vehicleTurn();
  // The tusk points go through the transpose of the vehicle's turn.
  auto world = [&](const V3& p) { return at + shotmath::rotateT(turn, p); };
  if (m_iPhase == 0) {
    // Unlike the bomb's delay, a delay of n here lets n calls pass, and the sweep starts on call n
    // + 1.
    if (m_iFirstDelay > 0) {
      --m_iFirstDelay;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      m_vStart[i] = world(m_vPoint[i]);
      // The segment spans four steps while the point advances one, so successive segments overlap
      // by three. With step 10 and x = 50, it runs from 50 to 10, the next from 40 to 0.
      m_vEnd[i] = world(m_vPoint[i] + m_vStep * 4.0f);
      m_vPoint[i] = m_vPoint[i] + m_vStep;
    }
    // Tested after the step, so even a count truncated to 0 gives one step. The last step of this
    // phase still reaches the hit test below.
    if (--m_iPhaseCount < 1) {
      m_iPhase = 1;
      m_iPhaseCount = static_cast<int>(m_fLength / m_fStepLength);
    }
  } else {
    if (m_iSecondDelay > 0) {
      --m_iSecondDelay;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      m_vStart[i] = world(m_vPoint[2 + i]);
      m_vEnd[i] = world(m_vPoint[2 + i] - m_vStep * 4.0f);
      m_vPoint[2 + i] = m_vPoint[2 + i] - m_vStep;
    }
    // The closing step of the return sweep ends the task without a hit test.
    if (--m_iPhaseCount < 1) {
      terminate();
      return;
    }
  }
  calcHitElephant();
}

void tskElephantShot::calcHitElephant() {
  int type = getCollisionL(m_vEnd[0], m_vStart[0]);
  // The second tusk is queried only when the first hit nothing, so one step plays at most one cue.
  if (type == 0) type = getCollisionL(m_vEnd[1], m_vStart[1]);
  if (type == 0) return;
  vrbAudio_request_add_base(kTuskCues[ov::_sRandom::getRandMT_U32() & 1u], 0, false);
  // A hit whose flags carry kThrough lets the sweep go on; any other hit ends the task.
  if ((nlGetColliHitFlag() & static_cast<u32>(shotlocal::kThrough)) == 0) terminate();
}
