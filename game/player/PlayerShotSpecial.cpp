// The oar stroke and the slingshot pellet.
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/BulletMark.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "game/player/PlayerShotLocal.h"
#include "game/screens/GameParam.h"

using shotlocal::M34;
using shotlocal::V3;

namespace {

// Oar swing cues by (player & 1) x 3 + aim band.
constexpr u32 kSwingCues[6] = {0x40d0205, 0x40d0204, 0x40d0203, 0x40c0202, 0x40c0201, 0x40c0200};
// Oar positional hit cues by (random & 1) x 3 + aim band.
constexpr u32 kOarHitCues[6] = {0x40c0200, 0x40c0201, 0x40c0202, 0x40d0203, 0x40d0204, 0x40d0205};
// The enemy cue of an oar hit by the striking player (player 1, other).
constexpr u32 kOarEnemyCues[2] = {0x4124812, 0x412481d};
// Slingshot launch cues by aim band.
constexpr u32 kLaunchCues[3] = {0x9191400, 0x9191401, 0x9191402};

// Tested as a bit of the collision type in calcHitOar, so a type such as 0x10400 counts as an
// enemy whatever its other bits are.
constexpr s32 kEnemyKind = 0x400;

// Reads the flag of the hit just found, so call it only after a getCollisionL that returned a
// type. With the kThrough bit set the shot flies on; without it the shot ends at the hit.
bool through() { return (nlGetColliHitFlag() & static_cast<u32>(shotlocal::kThrough)) != 0; }

}  // namespace

// Sets up one of two shapes in world space. A thrown oar is a point that flies along the aim; a
// swung one is four corner lines sweeping downward plus a fifth line thrusting along the aim. The
// calc step moves them, so start delay and life count in unpaused frames.
tskPlayerShotOar::tskPlayerShotOar(int startDelay, int life, float reach, float width, float depth, float speed,
                                   int player, bool thrown, int gunMode)
    : _acpTask(LINK_GROUP_TAIL),
      m_bThrown(thrown),
      m_iLife(life),
      m_iStartDelay(startDelay),
      m_iPlayer(player),
      m_iGunMode(gunMode) {
  shotlocal::record(PlayerShotRecord::Oar,
                    {static_cast<double>(startDelay), static_cast<double>(life), reach, width, depth, speed,
                     static_cast<double>(player), thrown ? 1.0 : 0.0, static_cast<double>(gunMode)});
  const M34 R = shotlocal::cameraOrientation();
  const V3 a = shotlocal::aim(player);
  const V3& origin = shotlocal::origin(player);
  for (int i = 0; i < 5; ++i) m_vStart[i] = m_vEnd[i] = V3::zero;
  // The aim is in camera space, so it is scaled to the speed first and then turned to world. The
  // vehicle's displacement is added because the shot starts from a moving vehicle and would
  // otherwise fall behind it.
  m_vForward = shotmath::rotate(R, shotmath::scaledTo(a, speed)) + shotlocal::vehicleVelocity();
  if (thrown) {
    m_vThrowPos = origin;
  } else {
    // Gives the sweep a length of about `speed`, split evenly between down and -z: a speed of
    // 1.414 yields k = -1 and the camera-space step (0, -1, -1).
    const float k = speed / -1.414f;
    m_vSweep = shotmath::rotate(R, {0, k, k});
    // Height is dropped from the aim before scaling, so the paddle starts `reach` away
    // horizontally however steeply the player aims. The offset below then lifts it by 10, and the
    // corners add 1 more.
    const V3 h = shotmath::scaledTo({a.x, 0, a.z}, reach);
    const V3 o = {h.x, 10.0f, h.z};
    m_fHalfWidth = width * 0.5f;
    m_fHalfDepth = depth * 0.5f;
    const V3 corners[4] = {{-m_fHalfWidth, 1, m_fHalfDepth},
                           {-m_fHalfWidth, 1, -m_fHalfDepth},
                           {m_fHalfWidth, 1, -m_fHalfDepth},
                           {m_fHalfWidth, 1, m_fHalfDepth}};
    for (int i = 0; i < 4; ++i) m_vStart[i] = m_vEnd[i] = shotmath::rotate(R, corners[i] + o) + origin;
    m_vStart[4] = m_vEnd[4] = shotmath::rotate(R, {0, 0.2f, -10.0f}) + origin;
  }
  shotlocal::setUpCheck(*this, player, g_GameParam.getPlayerAttackRate() * 30.0f * 5.0f, 0);
  attachProc(_acpTaskManager::LEVEL_CALC, &tskPlayerShotOar::calcOar);
  attachProc(_acpTaskManager::LEVEL_DRAW, &tskPlayerShotOar::drawOar);
  m_iBand = shotlocal::aimBand(player);
  // The row comes from the player's low bit and the column from the band, so player 1 with band 2
  // reads entry 5, the last one. The band must stay within 0 to 2.
  m_uSwingCue = kSwingCues[(player & 1) * 3 + m_iBand];
  m_iSwingCueDelay = 5;
}

// The swing cue counts down ahead of the start delay, so it sounds on the fifth unpaused step even
// if the stroke has not begun to move. A pause freezes cue, delay and age together.
void tskPlayerShotOar::calcOar() {
  if (shotlocal::paused()) return;
  if (m_iSwingCueDelay > 0 && --m_iSwingCueDelay == 0) vrbAudio_request_add_base(m_uSwingCue, 0, false);
  if (m_iStartDelay >= 1) {
    --m_iStartDelay;
    return;
  }
  // The age is raised before the test, so a life of 3 gives three moving steps and the fourth ends
  // the task.
  if (++m_iAge > m_iLife) {
    terminate();
    return;
  }
  if (m_bThrown) {
    m_vThrowPos = m_vThrowPos + m_vForward;
  } else {
    // Each corner line is five sweep steps long, two of them over the
    // previous frame's, so the paddle's path has no gaps.
    for (int i = 0; i < 4; ++i) {
      m_vStart[i] = m_vEnd[i] - m_vSweep * 2.0f;
      m_vEnd[i] = m_vEnd[i] + m_vSweep * 3.0f;
    }
    // The thrust line is four steps long and advances two per frame, so half of it overlaps the
    // last one: with a step of 1 it covers -2 to 2, then 0 to 4.
    m_vStart[4] = m_vEnd[4] - m_vForward * 2.0f;
    m_vEnd[4] = m_vEnd[4] + m_vForward * 2.0f;
  }
  calcHitOar();
}

void tskPlayerShotOar::calcHitOar() {
  int type = 0;
  if (m_bThrown) {
    // The extra hundredth makes this line overlap the next frame's, so nothing slips between two
    // steps.
    type = getCollisionL(m_vThrowPos + m_vForward * 1.01f, m_vThrowPos);
  } else {
    // The first line that hits ends the search, so one frame yields at most one hit; the thrust
    // line is tried only when all four corners miss.
    for (int i = 0; i < 4 && type == 0; ++i) type = getCollisionL(m_vEnd[i], m_vStart[i]);
    if (type == 0) type = getCollisionL(m_vEnd[4], m_vStart[4]);
  }
  if (type == 0) return;
  // Flag and position come from global getters that describe a hit, so both are taken before the
  // cues are requested.
  const bool stop = !through();
  const V3 hit = *vrbGetColliPosRef();
  if ((type & kEnemyKind) != 0) vrbAudio_request_add_base(kOarEnemyCues[m_iPlayer == 0 ? 0 : 1], 0, false);
  const u32 r = ov::_sRandom::getRandMT_U32();
  // The random low bit picks one of two rows of three, the band the entry in it: a set bit with
  // band 1 reads entry 4.
  vrbAudio_request3d_add_base(kOarHitCues[(r & 1u) * 3u + static_cast<u32>(m_iBand)], 0, hit, false, false);
  if (stop) terminate();
}

tskPlayerShotPachinko::tskPlayerShotPachinko(float speed, int launchDelay, int life, float height, int player,
                                             int gunMode)
    : _acpTask(LINK_GROUP_TAIL), m_iLife(life), m_iLaunchDelay(launchDelay), m_iPlayer(player), m_iGunMode(gunMode) {
  shotlocal::record(PlayerShotRecord::Pachinko, {speed, static_cast<double>(launchDelay), static_cast<double>(life),
                                                 height, static_cast<double>(player), static_cast<double>(gunMode)});
  const M34 R = shotlocal::cameraOrientation();
  const V3& origin = shotlocal::origin(player);
  m_vStep = shotmath::rotate(R, shotmath::scaledTo(shotlocal::aim(player), speed)) + shotlocal::vehicleVelocity();
  m_vStart[0] = origin;
  m_vStart[1] = origin + shotmath::rotate(R, {0, height, 0});
  m_vStart[2] = origin + shotmath::rotate(R, {0, -0.25f * height, 0});
  for (int i = 0; i < 3; ++i) m_vEnd[i] = m_vStart[i] + m_vStep;
  m_Segment.start = m_vStart[0];
  m_Segment.end = m_vEnd[0];
  acpPlayer::addList(&m_Segment);
  shotlocal::setUpCheck(*this, player, g_GameParam.getPlayerAttackRate() * 100.0f, 0);
  attachProc(_acpTaskManager::LEVEL_CALC, &tskPlayerShotPachinko::calcPachinko);
  attachProc(_acpTaskManager::LEVEL_DRAW, &tskPlayerShotPachinko::drawPachinko);
  vrbAudio_request_add_base(kLaunchCues[shotlocal::aimBand(player)], 0, false);
}

// The list was given the address of a member, so the entry has to go before this object's memory
// does.
tskPlayerShotPachinko::~tskPlayerShotPachinko() { acpPlayer::delList(&m_Segment); }

void tskPlayerShotPachinko::calcPachinko() {
  if (shotlocal::paused()) return;
  if (m_iLaunchDelay >= 1) {
    // The flash starts when the countdown reaches 2, two steps before the pellet's first hit test:
    // a delay of 5 starts it on the third step. A delay of 2 or less skips that value and shows no
    // flash.
    if (--m_iLaunchDelay == 2) m_iFlashSlot = shotlocal::startFlash("ny_slingshot00.fnr", shotlocal::muzzle(m_iPlayer), m_vStep);
    return;
  }
  if (++m_iAge > m_iLife) {
    terminate();
    return;
  }
  // Publishing and testing come before the advance, so the first test covers the stretch that
  // begins at the origin.
  m_Segment.start = m_vStart[0];
  m_Segment.end = m_vEnd[0];
  calcHitPachinko();
  for (int i = 0; i < 3; ++i) {
    m_vStart[i] = m_vEnd[i];
    m_vEnd[i] = m_vEnd[i] + m_vStep;
  }
}

void tskPlayerShotPachinko::calcHitPachinko() {
  int type = getCollisionL(m_vEnd[1], m_vStart[1]);
  if (type == 0) type = getCollisionL(m_vEnd[2], m_vStart[2]);
  if (type == 0) return;
  V3 across;
  // The mark needs a direction across the plane of incidence, which a head-on hit lacks. Such a
  // hit leaves no mark but still plays the hit effect below.
  if (shotmath::markDirection(m_Segment.end - m_Segment.start, nlGetColliNrm(), &across)) {
    TBulletMarkManager::addBulletMark(across, type);
  }
  if (g_pFenwirth != nullptr) g_pFenwirth->beginWeaponHitEffectP(3, type & 0xFF, *vrbGetColliPosRef());
  if (!through()) terminate();
}
