// The spider boss's life: construction, the set-up of each variant, its
// frame and drawing, termination, destruction and the sound items.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/layout/FNScene.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/SeatManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Runs the spider boss as a task: init() builds one of four variants from its row of
// BossSpiderData and attaches calc() and draw(). The variant number then decides where the boss
// stands, how it enters, how its camera behaves and which phase it starts in. calc() lets the
// modules work first and moves on to the lanterns, legs, mushrooms and missiles. The static flags
// and times are shared by every instance, and init() resets only two of them. The destructor goes
// through beginTerminateFunc(), which clears the chain and seat handles it has dealt with.
s32 TEnemyBossSpider::s_iType = 0;
bool TEnemyBossSpider::s_bSpiderChildrenAppeared = false;
bool TEnemyBossSpider::s_bEnableSightON = false;
// init() leaves this flag and the times below as they are, so a value changed during one boss
// carries over to the next.
bool TEnemyBossSpider::s_bEnableFootSound = true;
s32 TEnemyBossSpider::s_iSightTimeArm = 375;
s32 TEnemyBossSpider::s_iSightTimeBody = 360;
s32 TEnemyBossSpider::s_iSightTimeBeforeJump = 360;
s32 TEnemyBossSpider::s_iSightTimeLast = 300;
s32 TEnemyBossSpider::s_iJumpFrameNumber = 150;

namespace {

// The phase each variant starts in.
constexpr int kSpiderFirstPhase[kBossSpiderVariants] = {0, 16, 1, 13};

// The translation sits in the fourth column, one component per row.
_sVector3d spiderTranslation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

float spiderDistance(const _sVector3d& a, const _sVector3d& b) {
  const _sVector3d d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

TEnemyBossSpider::TEnemyBossSpider(const Mat34& matrix, const VRBEnemyOptionData* option, int variant)
    : _acpTask<TEnemyBossSpider>(LINK_GROUP_HEAD), m_Collision(this), m_Modules(this) {
  init(matrix, option, variant);
}

// variant indexes BossSpiderData and kSpiderFirstPhase unchecked, so it must lie between 0 and
// kBossSpiderVariants - 1. m_iVariant has to be set before placement() runs, which reads it.
void TEnemyBossSpider::init(const Mat34& matrix, const VRBEnemyOptionData*, int variant) {
  // 1: own state (the members' initial values) and the script's flags.
  m_iVariant = variant;
  m_bDraw = true;
  m_bPhaseAdvance = false;
  m_fWalkBaseSpeed = kWalkBaseSpeed;
  s_bEnableSightON = false;
  s_bSpiderChildrenAppeared = false;

  // 2
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyBossSpider::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyBossSpider::draw);

  // 3: model and tables of the variant; the boss picks its own damage and
  // death sequences.
  const VRBEnemySpeciesData<VRBEnemyCollisionModelModule>& row = BossSpiderData[variant];
  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(row.kind);
  VRBEnemySOModule& body = so();
  body.initSceneObject(row.model, row.animationCount, row.animations);
  body.initSequence(row.sequenceCount, row.sequences);
  body.setSeqNameTbl(const_cast<const char**>(row.sequenceNames));
  body.m_bDamageDeath = false;

  // 4
  const Mat34 placed = placement(matrix);
  body.setWorldMatrix(&placed);
  move().m_vPos = spiderTranslation(placed);

  // 5
  m_Collision.init(static_cast<u32>(row.collisionCount), row.collisions, true);
  // Added with an OR after init(), so the flags already there are kept.
  if (variant == VARIANT_STAGE5_LAST) m_Collision.m_CheckModule.m_iFlags |= kLastCheckFlag;

  // 6
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  if (variant == VARIANT_WAIT) {
    camera.m_iDefaultPriority = 0;
    camera.setPriority(0);
  } else {
    camera.m_iDefaultPriority = kCameraPriority;
    camera.setPriority(kCameraPriority);
    camera.m_bUseBone = true;
    camera.setBoneIDByName(kCameraBone);
    camera.m_fRadius = kCameraRadius;
  }

  // 7
  VRBEnemyMoveModule& mv = move();
  // The two stage 5 rows of BossSpiderData hold the same values. What separates those variants is
  // decided in code: in this switch, in placement(), in the check flag above and in the first
  // phase.
  switch (variant) {
    case VARIANT_FIRST:
      body.setSequenceForce(BOSS_SPIDER_SEQ_APPEAR_SHOW01, -1, 0);
      mv.setEnableGravity(false);
      mv.m_bSideCollision = false;
      mv.m_bGroundCollision = false;
      break;
    case VARIANT_STAGE5:
      m_Modules.m_LifeModule.m_iSecondLimit = kSecondCountStage5;
      m_fWalkBaseSpeed = kWalkBaseSpeedStage5;
      break;
    case VARIANT_STAGE5_LAST:
      body.setSequenceForce(BOSS_SPIDER_SEQ_APPEAR_STAGE5_LAST, -1, 0);
      mv.setEnableGravity(false);
      mv.m_bSideCollision = false;
      mv.m_bGroundCollision = false;
      // m_bPhaseAdvance and s_bEnableSightON were cleared at the top of init(); a reset placed
      // below this switch would undo both values.
      m_bPhaseAdvance = true;
      m_Modules.m_LifeModule.m_fLife = kLastLife;
      s_bEnableSightON = true;
      // Queued behind the forced entrance, whose two steps each play once, so the jump attack
      // comes after it.
      body.enqueueSequence(BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5);
      break;
    default: break;  // the waiting spider keeps its only sequence
  }

  // 8
  body.m_bRootMotionOnce = true;
  m_Modules.m_BodyModule.initSphere(kBodyRadius);

  // 9
  m_Modules.m_PhaseModule.setPhase(kSpiderFirstPhase[variant]);

  // 10
  m_pChainHandler = new CChainHandler(this);
  // The chains hang on joints looked up by name in the boss's own model, so initSceneObject() must
  // come first.
  m_pChainHandler->init(kChainBossSpiderSize, Chain_BossSpider);
  m_pLanterns = nullptr;
  m_hLanterns = 0;
  m_bLanternsMade = false;
  TFlyingObject::s_iNumber = 0;

  // 11
  initMushroom();
  if (variant == VARIANT_WAIT) m_Modules.setDispSwitch(false);
  m_bWallLandingDone = false;
  initMenu();

  // 12
  if (variant != VARIANT_WAIT) initLeg();

  // 13
  m_hFootSound = vrbAudio_get3d_keep_with_cue_add_base(kFootStep, kFootCue);
}

// The first and the last stage 5 variant stand at the area's origin, the waiting one at its
// arrangement point, and the other stage 5 one at the factory's own matrix, moved onto the
// collision hit.
_sMatrix34 TEnemyBossSpider::placement(const Mat34& matrix) const {
  // Without a stage the factory's matrix stands for the area's origin.
  const Mat34 area = g_pStageManager != nullptr ? g_pStageManager->getNowOffsetMatrix() : matrix;
  if (m_iVariant == VARIANT_WAIT) {
    Mat34 m = area;
    if (VRBEnemyArrange_getMatrix(&m, kWaitPoint, 1, TEnemyArrange::kFar) == 0) {
      g_dbgConsole.errPrintf("bossSpider: no arrangement point [%s]: at the area's origin\n", kWaitPoint);
    }
    return m;
  }
  if (m_iVariant == VARIANT_STAGE5) {
    Mat34 m = matrix;
    // A hit replaces only the translation, so the rotation is kept. Without a hit the matrix is
    // returned unchanged.
    if (vrbGetCollisionV(spiderTranslation(m), -1) != 0) {
      const _sVector3d hit = *vrbGetColliPosRef();
      m.m[0][3] = hit.x, m.m[1][3] = hit.y, m.m[2][3] = hit.z;
    }
    return m;
  }
  return area;
}

void TEnemyBossSpider::calc() {
  // The modules run first, so the steps below work with the position and ground state they leave
  // for this frame.
  m_Modules.calc();

  // The waiting spider leaves once a story scene is under way.
  if (m_iVariant == VARIANT_WAIT && g_pFNScene != nullptr && !g_pFNScene->m_bIdle) setTerminate(true);

  if (m_iVariant == VARIANT_FIRST) lanterns();

  // The counter goes up further down, after this test, so a count starting at 0 sets the flag on
  // frames 0 to kSnapFrames - 1.
  if (m_iVariant == VARIANT_STAGE5 && m_iFrameCounter < kSnapFrames) move().m_bStickOnce = true;

  calcLeg();
  calcMushroom();
  calcSpiderMissile();
  ++m_iFrameCounter;

  if (s_bEnableFootSound && move().m_bOnGround) {
    vrbAudio_update3d_foot_add_base(m_hFootSound, move().m_vPos, move().m_fSpeed);
  }
}

// Makes the lantern set at most once per boss, then breaks each lantern the boss comes near. The
// raw pointer is checked through its task handle first, because the set can end by itself and
// leave the pointer stale. m_bLanternsMade stays true after that, so no second set appears.
void TEnemyBossSpider::lanterns() {
  // The lanterns are a task of their own that ends with the last one broken.
  if (m_pLanterns != nullptr && ov::_sIdManager::get(m_hLanterns) == nullptr) m_pLanterns = nullptr;
  if (m_pLanterns == nullptr) {
    if (!m_bLanternsMade && std::strstr(get_stage_part_name(0), kLanternArea) != nullptr) {
      m_pLanterns = new_Tourou(this);
      // A failed creation leaves this false, so the next frame tries again.
      m_bLanternsMade = m_pLanterns != nullptr;
      m_hLanterns = m_bLanternsMade ? static_cast<u32>(m_pLanterns->ulHandle) : 0u;
    }
    return;
  }
  const _sVector3d& at = move().m_vPos;
  for (int i = 0; i < m_pLanterns->getCount(); ++i) {
    if (!m_pLanterns->isAlive(i)) continue;
    const _sMatrix34& lantern = *m_pLanterns->getMatrix(i);
    // Only a distance strictly below fTourouDist breaks a lantern. Offsets of 3, 4 and 0 give a
    // distance of 5, for example.
    if (spiderDistance(spiderTranslation(lantern), at) >= fTourouDist) continue;
    new_FlyingObject(this, lantern);
    m_pLanterns->breakLantern(i);
  }
}

void TEnemyBossSpider::draw() { m_Modules.draw(); }

void TEnemyBossSpider::addMenu(const char* path) {
  // The debug menu's paths are named and dropped: this build registers no
  // menu for the boss.
  char name[128];
  std::snprintf(name, sizeof(name), "%s|BossSpider", path);
}

// Gives the camera back the bone chosen in init(), in case an attack has moved it to another.
void TEnemyBossSpider::endAttackFunc() { m_Modules.m_CameraModule.setBoneIDByName(kCameraBone); }

// Deleting the handler ends its chain tasks through its destructor. The pointer is cleared because
// the destructor of the boss comes here again, and deleting null does nothing.
void TEnemyBossSpider::endChains() {
  delete m_pChainHandler;
  m_pChainHandler = nullptr;
}

void TEnemyBossSpider::beginTerminateFunc() {
  endChains();
  terminateMushroom();
  terminateSpiderMissile();
  // A vibration of its own still running ends with it; one another request
  // has replaced since is not the boss's to stop.
  if (g_pSeatManager != nullptr) {
    if (m_hSeatSwing > 0 && g_pSeatManager->m_iVibId == m_hSeatSwing) SpecialCtrlSetSeatSwingStop(m_hSeatSwing);
    // The id is compared with the one noted by keepSeatSwing(), while the stop call takes the
    // handle itself.
    if (m_hOptionSeatSwing > 0 && g_pSeatManager->m_iVibId == m_iOptionSeatSwingSeatId &&
        g_pSeatManager->m_iVibFrames == -1) {
      SpecialCtrlSetSeatSwingStop(m_hOptionSeatSwing);
    }
  }
  // With both at -1 a second pass fails the tests for a handle above 0 and stops nothing.
  m_hSeatSwing = m_hOptionSeatSwing = -1;
}

// Notes the seat manager's current vibration id beside the handle, so it must be called before
// another request changes that id.
void TEnemyBossSpider::keepSeatSwing(s32 handle) {
  m_hOptionSeatSwing = handle;
  m_iOptionSeatSwingSeatId = g_pSeatManager != nullptr ? g_pSeatManager->m_iVibId : 0;
}

// Items 6 and 7 share one code, and an item without a case, such as 1 or 8, gives -1.
int TEnemyBossSpider::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  switch (static_cast<int>(item)) {
    case 0: return 0x475100;
    case 5: return 0x412480F;
    case 6:
    case 7: return 0x475107;
    case 9: return 0x475108;
    case 10: return 0x475109;
    case 11: return 0x47510A;
    default: return -1;
  }
}

TEnemyBossSpider::~TEnemyBossSpider() {
  beginTerminateFunc();
  if (m_hFootSound != 0) vrbAudio_release3d_keep_add_base(m_hFootSound, false);
  m_hFootSound = 0;
}
