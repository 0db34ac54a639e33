// Water spider A: its action table, the follow-ups of its attack starts,
// its AI and approach, its death with the splash at the water surface, its
// sounds, its model set-up and its factories.
#include "game/enemy/group/EnemySpiderWA.h"

#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderData.h"
#include "game/layout/Fenwirth.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

bool TEnemySpiderWA::s_bDebug = false;
float TEnemySpiderWA::s_fAttackDistanceNear = 80;
float TEnemySpiderWA::s_fAttackDistanceFar = 100;
float TEnemySpiderWA::s_fAttackDstDistance = 28.5f;
float TEnemySpiderWA::s_fAttackBezier0Y = 15;
float TEnemySpiderWA::s_fAttackBezier1Y = 0;
float TEnemySpiderWA::s_fDeathSpdLength = 0.2f;
float TEnemySpiderWA::s_fDeathSpdY = 2;

namespace {
// Sequences of water spider A's data set.
enum : int {
  kWaWait = 0,
  kWaWalk = 4,
  kWaWalkBack = 5,
  kWaPoseP05L = 6,
  kWaPoseP05R = 7,
  kWaRun = 8,
  kWaTurnRight = 9,
  kWaTurnLeft = 10,
  // The groups of four run parallel: side i has its start at 22 + i, second start at 26 + i, catch
  // at 34 + i, hit at 38 + i and release at 42 + i. Side 1 thus uses 23, 27, 35, 39 and 43.
  // esbProcessSequenceFunc relies on this spacing.
  kWaStartFirst = 22,   // 22 to 25: the first starts
  kWaStartSecond = 26,  // 26 to 29: the second starts
  kWaStart90 = 30,      // 30 to 33
  kWaStart90Last = 33,
  kWaCatch = 34,  // 34 to 37
  kWaCatchLast = 37,
  kWaHit = 38,
  kWaRelease = 42,
  kWaPoseFirst = 46,
  kWaPoseCount = 4,
  kWaDamageAir = 52,
  kWaDeadFirst = 53,
  kWaDeadCount = 9,
};
constexpr float kWaHeadHeight = 10.0f;  // the line from the camera ends this far above the spider
constexpr float kWaSphere = 12.0f;
constexpr float kWaMotSpeed = 1.2f;
constexpr float kWaCameraDistance = 100000.0f;
constexpr int kWaWaitPriority = 2;
constexpr int kWaAppearAttackPriority = 5;

u32 waDraw() { return ov::_sRandom::getRandMT_U32(); }
}  // namespace

TEnemySpiderWA::TEnemySpiderWA(const _sMatrix34& matrix, const VRBEnemyOptionData* option)
    : TEnemySpiderBase(TYPE_WA, SpiderData[TYPE_WA], matrix, option) {
  m_iLifetimeLimit = kLifetimeFrames;
  // Set up at once inside the base's constructor, the set-up reached only
  // the base's hooks: the lifetime and the model set-up follow here.
  VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  // The flag tells that the set-up has already run in the base's constructor. Called from here,
  // attachModelFunc resolves to this class's own version.
  if (life.m_bLifetime) {
    life.m_iLifetime = kLifetimeFrames;
    attachModelFunc();
  }
}

// Turns an action number into a sequence. Several cases draw at random, so two calls with the same
// action may give different sequences; an unlisted action gives the wait.
int TEnemySpiderWA::Act2Seq(int action) {
  switch (action) {
    case 2: return m_iWalkSeq;
    case 3: return kWaWalkBack;
    case 4: return kWaTurnRight;
    case 5: return kWaTurnLeft;
    case 6:
    case 9: return kWaRun;
    case 8: return kWaStartFirst + static_cast<int>(waDraw() & 3u);
    case 11: {
      // A negative result means that no pose is kept, and one of 46 to 49 is drawn.
      const int kept = keptDamagePose(kWaPoseFirst, kWaPoseCount);
      return kept >= 0 ? kept : kWaPoseFirst + static_cast<int>(waDraw() & 3u);
    }
    case 12: return kWaDamageAir;
    // The remainder by 9 gives 0 to 8, so the sequences are 53 to 61.
    case 22: return kWaDeadFirst + static_cast<int>(waDraw() % kWaDeadCount);
    default: return kWaWait;
  }
}

// Runs the legs at a rate that follows the actual movement, and queues the rest of an attack as
// soon as its start is played, in the order catch, hit, release.
void TEnemySpiderWA::esbProcessSequenceFunc(int sequence) {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (sequence == kWaWalk || sequence == kWaWalkBack) {
    // The playing rate follows the forward movement: 2 units a frame ask for a rate of 2.4 with
    // the factor 1.2, and a spider at rest stops its legs.
    so.requestFrameSpeed(m_vecMove.z * m_fMotSpeed, sequence);
  } else if (sequence == kWaTurnRight || sequence == kWaTurnLeft) {
    so.requestFrameSpeed(m_vecRot.y * m_fMotSpeed, sequence);
  } else if (sequence >= kWaStartFirst && sequence < kWaStartSecond) {
    // Two times in three a second start: the same side, or the other side
    // whose catch, hit and release then follow.
    int i = sequence - kWaStartFirst;
    // Sequence 23 has i = 1. Case 0 queues 27, 35, 39, 43; case 1 changes i to 0 and queues 26,
    // 34, 38, 42; otherwise 35, 39, 43 follow directly.
    switch (waDraw() % 3u) {
      case 0: so.enqueueSequence(sequence + 4); break;
      case 1:
        // Swaps within the pairs 0 and 1, 2 and 3. i must change before the catch, hit and release
        // below are queued, as they use it too.
        i = (i & 1) == 0 ? i + 1 : i - 1;
        so.enqueueSequence(kWaStartSecond + i);
        break;
      default: break;
    }
    so.enqueueSequence(kWaCatch + i);
    so.enqueueSequence(kWaHit + i);
    so.enqueueSequence(kWaRelease + i);
  } else if (sequence >= kWaStart90 && sequence <= kWaStart90Last) {
    // Only 0 or 2 is drawn, so the follow-ups are 34, 38, 42 or 36, 40, 44.
    const int i = 2 * static_cast<int>(waDraw() & 1u);
    so.enqueueSequence(kWaCatch + i);
    so.enqueueSequence(kWaHit + i);
    so.enqueueSequence(kWaRelease + i);
  }
}

// Once one of the two poses has looped, the walk is put back to the plain one; Act2Seq hands it
// out at the next request for action 2.
void TEnemySpiderWA::esbAnimLoopFunc() {
  const int current = m_Modules.m_SOModule.getCurrentSequence();
  if (current == kWaPoseP05L || current == kWaPoseP05R) m_iWalkSeq = kWaWalk;
}

// Death is final and is not left for the wait. A spider already waiting keeps its mode count.
void TEnemySpiderWA::backToWait() {
  if (m_eAIMode == DEATH || m_eAIMode == TO_WAIT) return;
  m_eAIMode = TO_WAIT;
  m_iAIModeCnt = 0;
}

// Makes no check itself: both callers in ebProcessAIFunc ask gEnemyManager_canInAttack first. An
// approach still running is closed before the attack begins.
void TEnemySpiderWA::attackIfAllowed() {
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  if (attack.isToAttack()) attack.endToAttack();
  attack.beginAttack();
}

// One step of the AI a call. Waiting leads straight into an approach; the approach ends in an
// attack, in ATTACK_WAIT when the manager refuses, or in a new approach when the spider is off the
// screen. A finished attack or appearance returns to the wait, which closes the circle.
void TEnemySpiderWA::ebProcessAIFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  const _sVector3d camera = *gEnemyManager_getCamPos();
  switch (m_eAIMode) {
    case NONE:
    case TO_WAIT: attack.beginToAttack(); break;
    case TO_ATTACK: {
      // Only the offset is fixed for an approach. Adding the camera anew each frame makes the
      // destination travel with it.
      m_vecDstPos = m_vecDstOffset + camera;
      const float dx = camera.x - move.m_vPos.x, dz = camera.z - move.m_vPos.z;
      // Height is left out, so a spider far below the camera can still be in the band: dx 54 and
      // dz 72 give 90, whatever the difference in y.
      const float r = std::sqrt(dx * dx + dz * dz);
      const bool reached = AImoveToWorldPos(m_vecDstPos, false);
      const bool inBand = r >= s_fAttackDistanceNear && r <= s_fAttackDistanceFar;
      // Arriving or being in the band is enough, but the spider must also stand on the ground.
      // Until then the approach goes on.
      if (!(reached || inBand) || !move.m_bOnGround) break;
      if (!gEnemyManager_canInAttack(this)) {
        setAIMode(ATTACK_WAIT);
        break;
      }
      if (isInScreen(&move.m_vPos, 0, 0, -1, 0.0f)) {
        const _sVector3d head = move.m_vPos + _sVector3d{0.0f, kWaHeadHeight, 0.0f};
        // The line ends 10 above the spider's position, not at its feet. If something blocks it
        // the mode stays as it is, and the test is made again next frame.
        if (m_Collision.m_CheckModule.getCollisionL(camera, head) == 0) attackIfAllowed();
      } else {
        if (attack.isToAttack()) attack.endToAttack();
        attack.beginToAttack();  // a new destination
      }
      break;
    }
    case ATTACK_WAIT:
      if (!isInScreen(&move.m_vPos, 0, 0, -1, 0.0f)) break;
      if (gEnemyManager_canInAttack(this)) {
        attackIfAllowed();
      } else {
        m_vecDstPos = m_vecDstOffset + camera;
        // If the check toward the destination hits something, the point found takes the
        // destination's place.
        if (m_Collision.m_CheckModule.getCollisionV(m_vecDstPos) != 0) m_vecDstPos = *vrbGetColliPosRef();
        AImoveToWorldPos(m_vecDstPos, false);
      }
      break;
    case ATTACK:
      // The attack lasts as long as its queued sequences keep the model in action.
      if (!so.isInAction()) {
        endAttack();
        backToWait();
      }
      break;
    case DEATH:
      if (attack.isToAttack()) attack.endToAttack();
      endAttack();
      break;
    case APPEAR:
      if (so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_SHOW) backToWait();
      break;
    case APPEARATTACK:
      // Set again each frame of this mode, above the priority 2 given in attachModelFunc.
      if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(kWaAppearAttackPriority);
      if (so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_APPEAR_ATTACK) backToWait();
      break;
    default: break;
  }
  // Counted after the switch, so a mode entered through backToWait shows 1, not 0, at the next
  // call.
  ++m_iAIModeCnt;
  ++m_iAICnt;
}

void TEnemySpiderWA::beginToAttackFunc() {
  // The middle of the band, 90 with the values above, leaves 10 to spare on either side when the
  // camera moves.
  m_fDstDistPlus = (s_fAttackDistanceNear + s_fAttackDistanceFar) / 2;
  // Subtracting half the base centres the draw: 0 gives minus half the base, 0.5 gives no turn.
  m_fToAttackParam = ov::_sRandom::getRandMT_F32() * s_fToAttackRotBase - s_fToAttackRotBase / 2;
  aimApproach();  // with camera priority 3 and target mode 0
}

void TEnemySpiderWA::beginDeathFunc() {
  beginDeathWith(s_fDeathSpdLength, s_fDeathSpdY);
  m_bWaterCheck = true;
}

void TEnemySpiderWA::shiftDiveFunc(bool underwater) {
  const _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  // The probe starts 300 above the spider, so that it meets the surface from above even when the
  // body is already under water.
  const _sVector3d above = {pos.x, pos.y + kSplashProbeHeight, pos.z};
  if (vrbGetCollisionV(above, kWaterSurface) == 0) return;  // no water under it
  const _sVector3d surface = *vrbGetColliPosRef();
  const int piece =
      splashPiece(underwater, m_Modules.m_LifeModule.isAlive(), m_Modules.m_SOModule.getCurrentSequence());
  // The effect is placed on the surface, while the sound below is played at the spider's own
  // position.
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(piece, surface);
  vrbAudio_request3d_add_base(kSplashCue, 0, pos, false, false);
}

// Going under dead gives 4 and alive 2. Coming up gives 4 during a catch such as 35 and 2
// otherwise, even for a dead body.
int TEnemySpiderWA::splashPiece(bool underwater, bool alive, int sequence) {
  const bool deadBody = underwater && !alive;
  const bool surfacingCatch = !underwater && sequence >= kWaCatch && sequence <= kWaCatchLast;
  return deadBody || surfacingCatch ? kSplashBig : kSplashSmall;
}

int TEnemySpiderWA::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) { return getSoundCodeForWA(item); }

int TEnemySpiderWA::getSoundCodeForWA(VRBEnemySoundModule::ITEM_SE item) {
  switch (item) {
    case VRBEnemySoundModule::SE_FIRST: return 0x12f4205;
    case VRBEnemySoundModule::SE_ATTACK: return 0xff4206;
    case VRBEnemySoundModule::SE_ATTACK_HIT: return 0x4131800;
    case VRBEnemySoundModule::SE_HIT: return 0xff4811;
    case VRBEnemySoundModule::SE_HIT_STAGE1:
    case VRBEnemySoundModule::SE_HIT_STAGE2: return 0xff4209;
    case VRBEnemySoundModule::SE_DEATH: return 0xff420d;
    // An item without a sound of its own gives -1.
    default: return -1;
  }
}

// Gives the walk sequence and leg factor their starting values, which Act2Seq and
// esbProcessSequenceFunc read. The constructor calls it itself when the base was already set up.
void TEnemySpiderWA::attachModelFunc() {
  m_iWalkSeq = kWaWalk;
  m_fMotSpeed = kWaMotSpeed;
  m_Modules.m_BodyModule.initSphere(kWaSphere);
  if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(kWaWaitPriority);
  m_Modules.m_CameraModule.m_fDistanceLimit = kWaCameraDistance;
}

VRBEnemyBase* new_SpiderWaterA(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemySpiderWA(matrix, option);
}

VRBEnemyBase* new_SpiderWaterA(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_SpiderWaterA(gEnemyManager_getCreateMatrixFromPos(position), option);
}
