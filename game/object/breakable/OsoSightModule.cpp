/*
 * Shows aiming circles over a breakable piece and keeps their life. initSight allocates them
 * switched off; calc wakes them when the game camera comes near, projects them to the screen, runs
 * their colliders and hands them to g_pFenwirth with colour, size and gauge. Between calc calls
 * the piece reads hits with checkCollisionNoModel and spends life with setHitData, which relies on
 * the screen positions and distance of the last calc. terminateSight drops the circles when none
 * is left alive or the fade at close range is over.
 */
#include "game/object/breakable/OsoSightModule.h"

#include <algorithm>
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjBase.h"
#include "game/object/breakable/Oso.h"
#include "game/presentation/CameraManager.h"
#include "platform/arcade/game/AirManager.h"

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The distances are copied by the constructor and s_fLifeMax is read by initSight, so a change
// reaches later set-ups only; s_iSightAppInterval is read live.
int VRBOsoSightModule::s_iStartDist = 160;
int VRBOsoSightModule::s_iWarnStartDist = 160;
int VRBOsoSightModule::s_iCollideDist = 40;
int VRBOsoSightModule::s_iAfterCollidedDist = 39;
float VRBOsoSightModule::s_fLifeMax = 30.0f;
int VRBOsoSightModule::s_iSightAppInterval = 5;

namespace {

constexpr s32 kOsoSphereType = 0x10400;  // enemy, passed through by shots
constexpr float kOsoHitStep = 10.0f;     // life a shot takes

u8 osoChannel(float v) { return static_cast<u8>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

_sVector3d osoTranslation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

}  // namespace

VRBOsoSightModule::VRBOsoSightModule()
    : m_iCollideDist(s_iCollideDist),
      m_iAfterCollidedDist(s_iAfterCollidedDist),
      m_iWarnStartDist(s_iWarnStartDist),
      m_iStartDist(s_iStartDist) {
  counter = -1;
}

VRBOsoSightModule::~VRBOsoSightModule() { terminateSight(); }

void VRBOsoSightModule::initSight(int count, int timeUpCount, bool withCollision) {
  if (sights != nullptr) terminateSight();
  count = std::max(count, 0);
  allocate(count);
  liveNum = count;
  m_bCollision = withCollision;
  for (int i = 0; i < sightNum; ++i) {
    SSight& s = sights[i];
    s.life = s_fLifeMax + m_fExtraLife;
    s.lifeMax = s_fLifeMax;
    s.on = false;
    s.offset = {0, 0, 0};
    s.type = 1;
    s.radius = m_bWide ? 60.0f : 6.0f;
    s.color = _sColor8::green;
    if (withCollision) {
      s.colli.init({s.radius, kOsoSphereType});
      // A hit has to last until the owner reads it; calc clears it by hand.
      s.colli.m_bAutoHitClear = false;
    }
  }
  makeSlots();
  valid = true;
  counter = 0;
  m_iCollidedFrames = 0;
  m_iTimeUpCount = timeUpCount;
  m_iLastHitSight = -1;
}

void VRBOsoSightModule::terminateSight() {
  if (sights != nullptr) VRBSightBase::del();
  sightNum = 0;
  liveNum = 0;
  m_iNoSightCounter = 0;
  valid = false;
}

void VRBOsoSightModule::calc() {
  const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
  if (camera == nullptr || matrix == nullptr || m_pOwner == nullptr) return;
  const _sVector3d at = osoTranslation(*matrix);
  const float dx = camera->vPosition.x - at.x, dz = camera->vPosition.z - at.z;
  // Height is ignored and the fraction dropped: offsets of 30 and 40 give 50.
  m_iDist = static_cast<int>(std::sqrt(dx * dx + dz * dz));
  if (m_iDist > m_iStartDist) return;
  if (sightNum == 0) ++m_iNoSightCounter;

  for (int i = 0; i < sightNum; ++i) {
    SSight& s = sights[i];
    s.on = true;
    s.pos = s.offset.x == 0 && s.offset.y == 0 && s.offset.z == 0 ? at : follow(matrix, nullptr, s.offset);
    m_pOwner->getProjectSprite(&s.screenPos, &s.pos, nullptr);
    s.screenRadius = m_pOwner->getProjectLength(&s.pos, s.radius, &_sMatrix34::unit);
    if (m_bCollision) {
      s.colli.m_bHit = false;
      s.colli.m_fPower = 0;
      s.colli.calc();
    }
    s.reticleScale = 0.7f;
  }

  if (sightNum > 0) {
    // One cue per sight, 5 frames apart: three sights sound at counter 0, 5 and 10, and at 15 the
    // second test fails.
    if (counter % s_iSightAppInterval == 0 && counter / s_iSightAppInterval < sightNum) {
      vrbAudio_request_add_base(0x31000, 0, false);
    }
    // Needed in this same call: the loop above has just switched the sights on again, and dropping
    // them brings getValidNumber back to 0.
    if (liveNum < 1) {
      terminateSight();
      return;
    }
    if (m_iDist <= m_iCollideDist) {
      // Tested before the increment, so the fade below reaches size 0 on the last counted frame
      // and the sights go on the next call.
      if (m_iCollidedFrames >= m_iVanishFrames) terminateSight();
      const float dy = camera->vPosition.y - at.y;
      m_fDist3d = std::sqrt(dx * dx + dy * dy + dz * dz);
      ++m_iCollidedFrames;
    }
    ++counter;
  }
  if (sightNum == 0) return;

  for (int k = 0; k < sightNum; ++k) {
    SSight& s = sights[k];
    if (m_iDist > m_iWarnStartDist) {
      // m is 0 at the start distance and 1 at m_iColorRefDist. The two ramps join at 0.5, where
      // both give (0.5, 1, 0).
      const float m = static_cast<float>(m_iStartDist - m_iDist) / static_cast<float>(m_iStartDist - m_iColorRefDist);
      float c0, c1, c2;
      if (m < 0.5f) {
        c0 = 1 - m, c1 = m + 0.5f, c2 = 0;
      } else {
        const float u = m - 0.5f;
        c0 = 0.5f - 0.6f * u, c1 = 1 - 0.6f * u, c2 = 2 * u;
      }
      s.color = _sColor8(osoChannel(c0), osoChannel(c1), osoChannel(c2), 255);
    } else {
      // Of every 7 frames, 3 show the first colour and 4 the second, as 3 / 6 is no longer below
      // 0.5.
      const float phase = static_cast<float>(counter % 7) / 6.0f;
      s.color = phase < 0.5f ? _sColor8(0, 255, 255, 255) : _sColor8(0, 0, 255, 255);
    }
    const int t = counter - s_iSightAppInterval * k;
    if (t < 0) continue;
    float f = 1.0f;
    if (m_iCollidedFrames > 0) {
      f = 1.0f - static_cast<float>(m_iCollidedFrames) / static_cast<float>(m_iVanishFrames);
    } else if (t <= 10) {
      // The circle shrinks into place: t = 5 gives 5.5 times the size, t = 10 gives 1.
      f = static_cast<float>(10 - t) * 9.0f / 10.0f + 1.0f;
    }
    // Start distance 160 and collide distance 40 give 50 at distance 100; closer than the collide
    // distance it passes 100.
    const float gauge = 100.0f - static_cast<float>(m_iDist - m_iCollideDist) /
                                     static_cast<float>(m_iStartDist - m_iCollideDist) * 100.0f;
    if (g_pFenwirth != nullptr) g_pFenwirth->calcSight(&s, s.screenRadius * f, gauge);
  }
}

void VRBOsoSightModule::setHitData() {
  // From the collide distance inward shots no longer take life.
  if (m_pOwner == nullptr || m_iCollideDist >= m_iDist) return;
  _sVector3d at;
  m_pOwner->getProject(&at, &m_pOwner->hitPosition(), nullptr);
  int hit = -1;
  for (int i = 0; i < sightNum && hit < 0; ++i) {
    const SSight& s = sights[i];
    const float dx = s.screenPos.x - at.x, dy = s.screenPos.y - at.y;
    // The first circle holding the point takes the shot; a hit on the model outside the circles
    // costs no life.
    if (s.on && dx * dx + dy * dy < s.screenRadius * s.screenRadius) hit = i;
  }
  if (hit < 0) return;
  SSight& s = sights[hit];
  // Read before the life drops: 55 gives 5 and shows the effect, 45 gives 4 and does not, so it
  // plays on every other shot.
  if (static_cast<int>(s.life) / 10 % 2 == 1 && g_pFenwirth != nullptr) {
    const int data = g_pFenwirth->getDataNo("ok_sp_game.fnr", 0);
    const int slot = g_pFenwirth->set(data, s.layoutPos, _sVector3d{0, 0, 0}, vrbFenwirth::MOVE_EULER, 18);
    if (slot >= 0 && slot < vrbFenwirth::kSlotNum) {
      vrbFenwirth::SSlot& fx = g_pFenwirth->m_slot[slot];
      fx.iDrawGroup = 0;
      fx.color[0] = s.color.b;
      fx.color[1] = s.color.g;
      fx.color[2] = s.color.r;
      fx.color[3] = s.color.a;
    }
  }
  s.life -= kOsoHitStep;
  if (s.life <= 0) {
    --liveNum;
    // Switched off at once because takeShots asks getValidNumber right after this call.
    s.on = false;
    if (g_pAirManager != nullptr) g_pAirManager->set(kAirBlast, m_pOwner->m_iType == VRBOso::TYPE_DAINYU ? 15 : 5);
  }
  m_iLastHitSight = hit;
  const int type = m_pOwner->m_iType;
  const u32 cue = type == VRBOso::TYPE_SHOUNYU || type == VRBOso::TYPE_DAINYU ? kCueShounyuHit
                  : type == VRBOso::TYPE_KANBAN                               ? kCueKanbanHit
                                                                              : kCueOtherHit;
  vrbAudio_request_add_base(cue, 0, false);
}

VRBCollisionNoModelModule* VRBOsoSightModule::checkCollisionNoModel(int n) {
  if (!m_bCollision || n < 0 || n >= sightNum || !sights[n].colli.m_bHit) return nullptr;
  // Points into the sight array, so it must not be kept past terminateSight.
  return &sights[n].colli;
}

void VRBOsoSightModule::setSightColliMatrixPointer(_sMatrix34* m, int n) {
  // Has an effect only after initSight with collision on; before that there is no sight to take
  // the matrix.
  if (m_bCollision && n >= 0 && n < sightNum) sights[n].colli.setMatrixPtr(m, 0);
}

int VRBOsoSightModule::getValidNumber() const {
  // 0 can also mean that the sights have not woken yet, so a caller has to check the distance too.
  int n = 0;
  for (int i = 0; sights != nullptr && i < sightNum; ++i) n += sights[i].on ? 1 : 0;
  return n;
}

bool VRBOsoSightModule::isFirstShown() const { return valid && sights != nullptr && sightNum > 0 && sights[0].on; }
