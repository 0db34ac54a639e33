// Horsefly flight groups: catching members, the loop on the screen, the
// attack line toward the camera and the members' dives.
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Math2.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionData.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/player/AutoCamera.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sVector3d;
using Manager = TEnemyHorseflyGroupManager;

namespace {
// Screen coordinates: x runs from 340 to 940 and y from 84 to 484.
constexpr float kLoopCentreX = 640.0f, kLoopRadiusX = 300.0f;
constexpr float kLoopCentreY = 284.0f, kLoopRadiusY = 200.0f;
constexpr float kWallLift = 10.0f;  // a path point stays this far off land and walls
constexpr int kAttackTimeUp = 900;

// The world point of the loop at phase t with the rates, at depth z.
_sVector3d loopPoint(float t, float rateX, float rateY, float z) {
  // x and y swing at rates of their own, so unequal rates draw a looping figure instead of a
  // straight line. The loop is fixed to the screen, and its world point therefore moves with the
  // camera.
  const float y = kLoopCentreY + kLoopRadiusY * std::sin(t * rateY);
  const float x = kLoopCentreX + kLoopRadiusX * std::sin(t * rateX);
  _sVector3d p;
  VRBEnemyBase::getUnProjectXYZ(&p, x, y, z, -1, nullptr);
  return p;
}

_sVector3d cameraPos() {
  const _sVector3d* camera = gEnemyManager_getCamPos();
  return camera != nullptr ? *camera : _sVector3d::zero;
}

// This and hitNormal read the result of the collision query made just before, so call them before
// starting another query.
_sVector3d hitPos() { return *vrbGetColliPosRef(); }
_sVector3d hitNormal() {
  const auto& n = vrbGetColliNrmRef()->nrm;
  return {n.x, n.y, n.z};
}
}  // namespace

void EnemyHorsefly_createGroup(int wait) { new TEnemyHorseflyGroup(wait); }
void new_HorseflyGroup(void*) { EnemyHorsefly_createGroup(0); }

void delete_HorseflyGroupAll(void*) {
  Manager* manager = Manager::s_pEnemyHorseflyGroupManager;
  if (manager == nullptr) return;
  // Each group leaves the list as it ends: walk a copy.
  const std::vector<TEnemyHorseflyGroup*> groups = manager->m_listGroup;
  // The qualified call asks the task system to end the group. The group's own terminate, which
  // lets the members go, runs from the destructor.
  for (TEnemyHorseflyGroup* group : groups) group->_sTask::terminate();
}

// A positive wait counts down in initWait before the group starts; zero or less runs init inside
// the constructor, so the group is already in the manager's list when new returns.
TEnemyHorseflyGroup::TEnemyHorseflyGroup(int wait)
    : _acpTask(Manager::s_pEnemyHorseflyGroupManager != nullptr ? LINK_AFTER : LINK_GROUP_TAIL,
               Manager::s_pEnemyHorseflyGroupManager.get()) {
  m_fTgtZ = TEnemyHorsefly::s_fPosTgtZ;
  if (Manager::s_pEnemyHorseflyGroupManager == nullptr) {
    // Ended at the end of the walk (or the next one), never inside its own
    // construction: the creator still holds it.
    ucFlags |= FLAG_KILL;
    return;
  }
  // Must come before init, which reads the phase, the phase rate and both mode timers set here.
  preInit(wait);
  if (wait <= 0) {
    init();
  } else {
    attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyHorseflyGroup::initWait);
  }
}

TEnemyHorseflyGroup::~TEnemyHorseflyGroup() { terminate(); }

void TEnemyHorseflyGroup::preInit(int wait) {
  // A random start from 0 to 999 keeps groups from entering the loop at the same place.
  m_iPhase = static_cast<int>(ov::_sRandom::getRandMT_U32() % 1000u);
  m_iWait = wait;
  m_iModeTimer = 0;
  m_iAttackTimer = s_iModeAttackTimer;
  m_iFlyAroundTimer = s_iModeFlyAroundTimer;
  m_fPhaseRate = 1.0f;
}

// Counts one step per call. A wait of 3 goes to 2, then 1, and the third call hands over to init,
// which runs when the procedure is next called. Without a manager the group ends instead of
// waiting on.
void TEnemyHorseflyGroup::initWait() {
  const int d = m_iWait - 1;
  if (d > 0) {
    m_iWait = d;
  } else {
    m_iWait = -1;
    m_proc[_acpTaskManager::LEVEL_CALC].change(&TEnemyHorseflyGroup::init);
  }
  if (Manager::s_pEnemyHorseflyGroupManager == nullptr) _sTask::terminate();
}

void TEnemyHorseflyGroup::init() {
  Manager* manager = Manager::s_pEnemyHorseflyGroupManager;
  if (manager == nullptr) return;
  m_vecTgtPos = m_vecCenter = _sVector3d::zero;
  m_bCamTarget = true;
  m_vecCamTargetPos = _sVector3d::zero;
  m_fCamTargetRadius = 10.0f;
  m_iCamTargetType = 1;
  m_iCamTargetPriority = 3;
  // Changed in place when the group came through initWait, attached when
  // it starts at once.
  if (m_proc[_acpTaskManager::LEVEL_CALC].pTask != nullptr) {
    m_proc[_acpTaskManager::LEVEL_CALC].change(&TEnemyHorseflyGroup::calc);
  } else {
    attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyHorseflyGroup::calc);
  }
  manager->addGroup(this);
  // Members are caught before the mode is set, because setCalcMode passes the mode's parameters to
  // those in the list at that moment.
  catchHorsefly(s_iMemberNum);
  // Setting the mode to none first makes sure setCalcMode sees a change; for an equal mode it
  // returns without setting the timer.
  m_eCalcMode = CALC_MODE_NONE;
  setCalcMode(CALC_MODE_AROUND);
  calcAround();
  m_iSound = vrbAudio_request3d_keep_add_base(TEnemyHorsefly::s_soundMoveGroup, 0, m_vecCenter, false, true);
}

// Takes free horseflies in the manager's order. With n = 5 and 8 free, the 3 left after the fifth
// are too few, so all 8 join; with 12 free it stops at 5 and leaves 7. With n of zero or less the
// count never matches, and every free one is taken.
void TEnemyHorseflyGroup::catchHorsefly(int n) {
  Manager* manager = Manager::s_pEnemyHorseflyGroupManager;
  if (manager == nullptr) return;
  const std::vector<TEnemyHorsefly*>& flies = manager->m_listFly;
  int count = 0;
  for (size_t i = 0; i < flies.size(); ++i) {
    TEnemyHorsefly* fly = flies[i];
    if (fly->getGroupPtr() != nullptr) continue;
    // The group's list and the horsefly's group pointer must agree, so both are set together;
    // terminate undoes both.
    addList(fly);
    fly->setGroupPtr(this);
    if (++count != n) continue;
    // Fewer than n left free behind: take them too rather than leave a
    // remnant too small for a group of its own.
    int rest = 0;
    for (size_t j = i + 1; j < flies.size(); ++j) rest += flies[j]->getGroupPtr() == nullptr ? 1 : 0;
    if (rest >= n) break;
    count -= rest;
  }
}

void TEnemyHorseflyGroup::calc() {
  if (m_eCalcMode == CALC_MODE_AROUND) {
    calcAround();
  } else if (m_eCalcMode == CALC_MODE_ATTACK) {
    calcAttack();
  }
  if (m_iSound != -1) vrbAudio_update3d_keep_add_base(m_iSound, m_vecCenter);
  // Has to come before calcPos, which divides by the number of members.
  if (m_listFly.empty()) {
    _sTask::terminate();
    return;
  }
  calcPos();
  if (m_bCamTarget) vrbSetAutoCamTarget(m_vecCamTargetPos, m_fCamTargetRadius, m_iCamTargetType, m_iCamTargetPriority);
  // m_iModeCount starts again with each mode, while m_iPhase runs on, so the loop's phase does not
  // jump when the mode changes.
  ++m_iModeCount;
  ++m_iPhase;
}

void TEnemyHorseflyGroup::calcAround() {
  const float t = static_cast<float>(m_iPhase) * m_fPhaseRate;
  _sVector3d p = loopPoint(t, TEnemyHorsefly::s_fDeltaX, TEnemyHorsefly::s_fDeltaY, m_fTgtZ);

  const int mask = g_pStageManager != nullptr ? 0x100 : 0x300;
  // Checks the way from the old target to the new one. If a surface is in between, the path point
  // stops at the hit, lifted off along the normal.
  if (vrbGetCollisionL(p, m_vecTgtPos, mask) != 0) p = hitPos() + kWallLift * hitNormal();

  vrbGetCollisionSearchInit();
  bool found = false;
  float best = 0;
  _sVector3d nearest = p;
  // The point may still lie close to another surface. This goes through the hits within the lift
  // distance and keeps the nearest; squared distances are enough for comparing.
  while (vrbGetCollisionSSearchNext(p, kWallLift, mask) != 0) {
    const float d = lengthSq(hitPos() - p);
    if (!found || d < best) {
      found = true;
      best = d;
      nearest = hitPos() + kWallLift * hitNormal();
    }
  }
  m_vecTgtPos = found ? nearest : p;
  if (m_iModeCount >= m_iModeTimer) setCalcMode(CALC_MODE_ATTACK);
}

// Gives the point on the line from the loop to the camera as it stood lag counts ago, so members
// string out by rank. With count 30, timer 120 and lag 6, k is 24 and the ratio 0.2. The lag is
// cut to the mode count, so k does not go below zero and late ranks wait at the start. Once k
// passes the timer the point stays at the camera.
float TEnemyHorseflyGroup::getAttackCtrlPos(_sVector3d& out, _sVector3d& start, _sVector3d& cam, int lag) const {
  const int m = std::min(lag, m_iModeCount);
  const float t = static_cast<float>(m_iPhase - m) * m_fPhaseRate;
  start = loopPoint(t, TEnemyHorsefly::s_fDeltaAttackX, TEnemyHorsefly::s_fDeltaAttackY, m_fTgtZ);
  cam = cameraPos();
  const int k = m_iModeCount - m;
  const float ratio = m_iModeTimer < k ? 1.0f : static_cast<float>(k) / static_cast<float>(m_iModeTimer);
  out = start + (cam - start) * ratio;
  return ratio;
}

// On the loop the members share one target, and the braking in Fly::steer spreads them out. On the
// attack line the rank becomes the lag.
void TEnemyHorseflyGroup::getTgtPos(_sVector3d& out, int rank) const {
  if (m_eCalcMode == CALC_MODE_ATTACK) {
    _sVector3d start, cam;
    getAttackCtrlPos(out, start, cam, rank);
  } else {
    out = m_vecTgtPos;
  }
}

void TEnemyHorseflyGroup::calcAttack() {
  _sVector3d a, b;
  const float ratio = getAttackCtrlPos(m_vecTgtPos, a, b, 0);
  // The same ratio that ends the escapes in isEnableEscape opens the dives, so a member is not
  // sent to attack while it may still flee.
  if (ratio >= s_fEnableEscapeRatio) {
    const float line = length(a - b);
    // setAttack and termination requests never change the list, but a
    // copy keeps the walk safe whatever a member does.
    for (TEnemyHorsefly* fly : m_listFly.snapshot()) {
      if (fly->isEnding() || fly->isAttacking()) continue;
      _sVector3d foot;
      // Drops the member's position onto the attack line, so progress is measured by where the
      // member really is and not by the group's clock. A foot 30 units along a line of 100 gives r
      // = 0.3.
      ov::_sMath2::getPointToSegment(fly->getPos(), a, b - a, &foot);
      const float r = line > 0 ? length(a - foot) / line : 0.0f;
      if (r >= s_fEnableAttackRatio) {
        fly->setAttack();
      } else if (r >= s_fEnableSoundRatio && fly->m_eAimType != TEnemyHorsefly::AIMPOS_FLYAWAY &&
                 fly->m_iSoundAttack == -1) {
        // Asked for once per member: the stored handle is no longer -1 on later passes if the
        // request gave one.
        fly->m_iSoundAttack =
            vrbAudio_request3d_keep_add_base(TEnemyHorsefly::s_soundMoveUnitAttack, 0, fly->getPos(), false, false);
      }
    }
  }
  // A group that has not finished within 900 counts is given up. The members are told to end, and
  // the group follows from calc when its list is empty.
  if (m_eCalcMode == CALC_MODE_ATTACK && m_iModeCount > kAttackTimeUp) {
    g_dbgConsole.printf("horsefly group time up\n");
    for (TEnemyHorsefly* fly : m_listFly.snapshot()) fly->setTerminate(true);
  }
}

// Needs at least one member. The centre places both the group's sound and its automatic camera
// target.
void TEnemyHorseflyGroup::calcPos() {
  _sVector3d sum = _sVector3d::zero;
  for (const TEnemyHorsefly* fly : m_listFly) sum += fly->getPos();
  m_vecCenter = sum / static_cast<float>(m_listFly.size());
  m_vecCamTargetPos = m_vecCenter;
}

// Keeps s_iInAttack equal to the number of groups on the attack line: leaving the mode takes one
// off, entering adds one. That holds only if mode changes go through here.
void TEnemyHorseflyGroup::setCalcMode(CALC_MODE mode) {
  if (mode == m_eCalcMode) return;
  if (m_eCalcMode == CALC_MODE_ATTACK) --s_iInAttack;
  if (mode == CALC_MODE_AROUND) {
    m_iModeTimer = m_iFlyAroundTimer;
  } else if (mode == CALC_MODE_ATTACK) {
    m_iModeTimer = m_iAttackTimer;
    // Escapes and queued aims are dropped so that members turn to the attack line at once instead
    // of finishing old points first.
    for (TEnemyHorsefly* fly : m_listFly) {
      fly->clearEscape();
      fly->clearAimQueue();
    }
    ++s_iInAttack;
  }
  m_iModeCount = 0;
  m_eCalcMode = mode;
  // Comes after the mode is stored, because setParam reads m_eCalcMode to choose the state.
  setParam();
}

void TEnemyHorseflyGroup::setParam() {
  const int state = m_eCalcMode == CALC_MODE_ATTACK ? 1 : 0;
  for (TEnemyHorsefly* fly : m_listFly) fly->setParamByState(state, false);
}

bool TEnemyHorseflyGroup::isEnableEscape() const {
  if (m_eCalcMode != CALC_MODE_ATTACK) return true;
  // Exactly at the limit an escape is still allowed. With a limit of 0.5 and a timer of 120,
  // counts up to 60 pass and 61 is refused.
  return !(static_cast<float>(m_iModeCount) / static_cast<float>(m_iModeTimer) > s_fEnableEscapeRatio);
}

void TEnemyHorseflyGroup::terminate() {
  if (m_iSound != -1) vrbAudio_release3d_keep_add_base(m_iSound, false);
  m_iSound = -1;
  // Going through setCalcMode gives back this group's place in s_iInAttack if it ends in
  // mid-attack. The list is still filled here, so the members also get the non-attack parameters.
  setCalcMode(CALC_MODE_NONE);
  if (Manager* manager = Manager::s_pEnemyHorseflyGroupManager) {
    // Frees the horseflies that point to this group and leaves those of other groups alone; they
    // can then be caught by a new group.
    for (TEnemyHorsefly* fly : manager->m_listFly) {
      if (fly->getGroupPtr() == this) fly->setGroupPtr(nullptr);
    }
    manager->delGroup(this);
  }
  // Members the manager no longer knows (it went first) are freed too.
  m_listFly.release();
}
