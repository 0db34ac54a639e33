/*
 * Flies the players' machine-gun bullets and answers how close the nearest live shot passes to a
 * point. A bullet fixes its step once, when constructed, from the aim ray, the camera's
 * orientation and the vehicle's velocity; each unpaused frame then moves it one step and tests the
 * stretch just covered. The player manager's list holds a pointer to the bullet's own segment,
 * which the distance query reads, so the segment has to leave the list before the bullet is
 * destroyed.
 */
#include "game/player/PlayerShot.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Math2.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/BulletMark.h"
#include "game/player/Player.h"
#include "game/player/PlayerShotLocal.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"

using ov::_sSerial::_sVector3d;
using shotlocal::M34;
using shotlocal::V3;

s32 g_PlayerShotCounter = 0;

namespace shotlocal {

namespace {
std::vector<PlayerShotRecord>& records() {
  static std::vector<PlayerShotRecord> list;
  return list;
}
}  // namespace

void record(PlayerShotRecord::Kind kind, std::initializer_list<double> args) { records().push_back({kind, args}); }

bool paused() { return g_ctxDebug.isUpdatePaused() || g_bContinuePause; }

// Without a game camera the unit matrix leaves the aim unrotated. The cast is unchecked, so the
// CAMERA_GAME entry must be an acpCameraGame.
M34 cameraOrientation() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  const auto* game = cameras != nullptr
                         ? static_cast<const acpCameraGame*>(cameras->getCamera(acpCameraManager::CAMERA_GAME))
                         : nullptr;
  return game != nullptr ? game->m_mtxBase : M34::unit;
}

V3 vehicleVelocity() { return g_pVehicle != nullptr ? g_pVehicle->m_vVelocity : V3::zero; }

V3 aim(int player) {
  // A number other than 1 falls back to the first player's entry.
  const f32(&a)[3] = gan_v[player == 1 ? 1 : 0];
  return {a[0], a[1], a[2]};
}

V3* muzzle(int player) { return player == 1 ? &gan_pos2P : &gan_pos1P; }
const V3& origin(int player) { return player == 1 ? col_pos2P : col_pos1P; }

float windowHeight() { return static_cast<float>(ov::_sSystem::ulWindowSizeY); }

int aimBand(int player) {
  const float h = windowHeight();
  // Truncation makes the bands: with h 720, y 300 gives 2.12 and band 2, y 0 gives 1.5 and band 1,
  // y -300 gives 0.88 and band 0. The clamp covers an aim beyond the screen.
  const int band = h > 0.0f ? static_cast<int>(1.49f * aim(player).y / h + 1.5f) : 1;
  return band < 0 ? 0 : band > 2 ? 2 : band;
}

void setUpCheck(VRBCollisionCheckModule& check, int player, float power, s32 shotId) {
  check.m_pModule = nullptr;
  check.m_iType = kShotMask;
  // Bit 0 is set for every shooter; player 0 adds 2 and player 1 adds 4.
  check.m_iFlags = player == 0 ? 3 : player == 1 ? 5 : 1;
  check.m_bGrid = true;
  check.m_bLand = true;
  check.m_bFirstOnly = false;
  check.m_fPower = power;
  check.m_iShotID = shotId;
  check.m_uUserWord = 0;
}

int startFlash(const char* name, V3* pos, const V3& dir) {
  if (g_pFenwirth == nullptr) return -1;
  const int slot = g_pFenwirth->set(g_pFenwirth->getDataNo(name, 0), pos, dir, vrbFenwirth::MOVE_PPOS_DIR, 0);
  if (slot < 0 || slot >= vrbFenwirth::kSlotNum) return -1;
  g_pFenwirth->m_slot[slot].iDrawGroup = 0;
  return slot;
}

}  // namespace shotlocal

const std::vector<PlayerShotRecord>& getPlayerShotRecords() { return shotlocal::records(); }
void clearPlayerShotRecords() { shotlocal::records().clear(); }

tskPlayerShotGun::tskPlayerShotGun(float speed, int life, float spread, int player, int gunMode)
    : _acpTask(LINK_GROUP_TAIL), m_iLife(life), m_iPlayer(player), m_iGunMode(gunMode) {
  // Recorded before stage 6 triples the speed, so the list shows the speed as passed in.
  shotlocal::record(PlayerShotRecord::Gun, {speed, static_cast<double>(life), spread, static_cast<double>(player),
                                            static_cast<double>(gunMode)});
  V3 v = shotlocal::aim(player);
  // A draw of 0.75 with spread 8 shifts the aim by 4; a draw of 0.5 leaves it alone.
  v.x += ov::_sRandom::getRandMT_F32() * 2.0f * spread - spread;
  v.y += ov::_sRandom::getRandMT_F32() * 2.0f * spread - spread;
  if (pGameLoop != nullptr && pGameLoop->m_iStage == 6) speed *= 3.0f;
  // Scaling follows the scatter, so the spread bends the direction without changing the speed.
  v = shotmath::point(shotlocal::cameraOrientation(), shotmath::scaledTo(v, speed));
  m_iMuzzleSlot[0] = shotlocal::startFlash("ny_machinegun00.fnr", shotlocal::muzzle(player), v);
  m_iMuzzleSlot[1] = shotlocal::startFlash("ny_machinegun01.fnr", shotlocal::muzzle(player), v);
  // The vehicle's velocity joins only now, so the flashes above take the direction relative to the
  // vehicle.
  m_vStep = v + shotlocal::vehicleVelocity();
  m_vPos = shotlocal::origin(player);
  m_Segment.start = m_vPos;
  m_Segment.end = m_vPos + m_vStep;
  acpPlayer::addList(&m_Segment);
  shotlocal::setUpCheck(*this, player, g_GameParam.getPlayerAttackRate() * 10.0f, g_PlayerShotCounter++);
  attachProc(_acpTaskManager::LEVEL_CALC, &tskPlayerShotGun::calcGun);
  attachProc(_acpTaskManager::LEVEL_DRAW, &tskPlayerShotGun::drawGun);
  m_iCueDelay = static_cast<int>(ov::_sRandom::getRandMT_U32() % 2u);
  const float h = shotlocal::windowHeight();
  // An aim a quarter of the screen height above the middle gives 750.
  m_iCueAim = h > 0.0f ? static_cast<int>((shotlocal::aim(player).y / h + 0.5f) * 1000.0f) : 500;
  if (m_iCueDelay == 0) vrbAudio_request_add_gun_ics(m_iCueAim, m_iPlayer);
}

tskPlayerShotGun::~tskPlayerShotGun() { acpPlayer::delList(&m_Segment); }

void tskPlayerShotGun::calcGun() {
  if (shotlocal::paused()) return;
  if (m_iCueDelay != 0 && --m_iCueDelay == 0) vrbAudio_request_add_gun_ics(m_iCueAim, m_iPlayer);
  // Counting first and comparing with > gives exactly m_iLife moves: a life of 3 moves on three
  // frames and ends on the fourth.
  if (++m_iAge > m_iLife) {
    terminate();
    return;
  }
  m_Segment.start = m_vPos;
  m_Segment.end = m_vPos + m_vStep;
  // The next segment starts where this one ends, so the path has no gaps between frames.
  m_vPos = m_Segment.end;
  calcHitGun();
}

void tskPlayerShotGun::calcHitGun() {
  const int type = getCollisionL(m_Segment.end, m_Segment.start);
  if (type == 0) return;
  V3 across;
  if (shotmath::markDirection(m_Segment.end - m_Segment.start, nlGetColliNrm(), &across)) {
    TBulletMarkManager::addBulletMark(across, type);
  }
  const V3 hit = *vrbGetColliPosRef();
  gEnemyManager_addImpactPosition(hit, m_iPlayer);
  if (g_pFenwirth != nullptr) g_pFenwirth->beginWeaponHitEffectP(1, type & 0xFF, hit);
  // A passable surface still gets its mark and effect, but the bullet flies on from the segment's
  // end next frame.
  if ((nlGetColliHitFlag() & static_cast<u32>(shotlocal::kThrough)) == 0) terminate();
}

float acpPlayer::getDistToNearestBullet(const _sVector3d& point, _sVector3d& offset) {
  float best = 1000000.0f;
  bool found = false;
  V3 along = V3::zero, nearest = V3::zero;
  if (g_pPlayerManager != nullptr) {
    for (const acpCollisionData* s : g_pPlayerManager->m_shotList) {
      const V3 d = s->end - s->start;
      // A segment without length has no direction and would divide by zero when normalised below.
      if (!(ov::_sSerial::dot(d, d) > FLT_EPSILON)) continue;
      V3 q;
      ov::_sMath2::getPointToSegment(point, s->start, d, &q);
      const V3 o = q - point;
      const float m = ov::_sSerial::dot(o, o);
      // Both sides are squared distances, so the starting value of 1000000 ignores shots 1000
      // units away or more.
      if (m < best) {
        best = m;
        nearest = o;
        along = d;
        found = true;
      }
    }
  }
  // offset is left untouched in this case, so callers must check the result before using it.
  if (!found) return 1000000.0f;
  const V3 u = along * (1.0f / ov::_sSerial::length(along));
  // Removes the part along the path, leaving the sideways offset: nearest (-3, -4, 0) with u (1,
  // 0, 0) gives (0, -4, 0), while the returned distance is still 5.
  offset = nearest - u * ov::_sSerial::dot(nearest, u);
  return std::sqrt(best);
}
