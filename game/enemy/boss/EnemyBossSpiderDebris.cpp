// The debris of a broken lantern. An attacking set's pieces fly to points
// in front of the camera, hang there with timed sights and then dive at the
// riders; a falling set's pieces only drop. Each piece is a node of one tree
// whose world matrix the set writes itself (the tree is not updated after
// it is placed), and a collision entry under that matrix.
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/VRBPal.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/boss/EnemyBossSpiderProps.h"
#include "game/layout/Fenwirth.h"
#include "game/player/AutoCamera.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace spiderprops {
// Both are defined in EnemyBossSpiderLantern.cpp and declared again here by hand, so a parameter
// list changed there alone shows up only when linking.
VRBPal::CollisionObject* collisionObject(const char* path);
bool buildTree(ov::_sTree& tree, const char* model, const char* skeleton, const _sMatrix34& matrix);
}  // namespace spiderprops

namespace {

constexpr f32 kRegionMargin = 200.0f;
constexpr f32 kRegionTop = 100.0f;
constexpr f32 kRegionDepth = 10.0f;
constexpr int kSightFirst = 30;      // frames of age before piece 0's sight opens
constexpr int kSightStep = 5;        // and the next piece's, later by this
constexpr int kSightTimeUp = 108;    // piece 0's time-up count
constexpr int kSightTimeUpStep = 15;
constexpr int kSightWarn = 40;
constexpr f32 kSightRadius = 10.0f;
constexpr f32 kSmallSightLife = 20.0f;  // below: the small sight
constexpr int kSpinUpFrames = 10;
// The three factors multiply a piece's spin in place, so repeated use compounds. The negative one
// turns the spin the other way and makes it a fifth faster: 0.05 becomes -0.06.
constexpr f32 kSpinApproach = 1.01f;
constexpr f32 kSpinAttack = 1.1f;
constexpr f32 kSpinShot = -1.2f;
constexpr f32 kSpinRange = 0.1f;
constexpr f32 kFallSide = 0.1f;
constexpr f32 kFallRise = 0.3f;
constexpr f32 kDamageMargin = 100.0f;
constexpr int kSetPiece = 1;
constexpr int kStartAir = 4;
constexpr int kStartAirFrames = 15;
constexpr int kBreakAir[2] = {12, 13};  // by the shooting player
constexpr int kBreakAirFrames = 5;
constexpr int kBigPieces = 2;           // pieces 0 and 1 score more
constexpr int kBigScore = 10;
constexpr int kSmallScore = 5;
constexpr int kMovingPieces = 5;        // the base (index 5) stays where it is
constexpr f32 kCameraWeight = 10.0f;
constexpr int kCameraFlags = 1;
constexpr int kCameraKind = 5;

f32 random(f32 low, f32 high) { return low + (high - low) * ov::_sRandom::getRandMT_F32(); }

_sVector3d translation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// The rotation part of m applied to v.
_sVector3d turn(const _sMatrix34& m, const _sVector3d& v) {
  // The translation column is left out on purpose. Directions and differences of points go through
  // here, and callers add the eye position themselves where they need a point.
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

f32 length(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// m's rotation turned about its own axes by the angle: axis 0 x, 1 y, 2 z.
void rotateLocal(_sMatrix34& m, int axis, f32 angle) {
  // Mixing two columns multiplies the rotation on the right, which is what makes the turn local.
  // Column 3, the position, is never touched. Axis 1, for example, mixes columns 2 and 0.
  const f32 c = std::cos(angle), s = std::sin(angle);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  for (int r = 0; r < 3; ++r) {
    const f32 ca = m.m[r][a], cb = m.m[r][b];
    m.m[r][a] = ca * c + cb * s;
    m.m[r][b] = cb * c - ca * s;
  }
}

struct Eye {
  _sVector3d pos;
  const _sMatrix34* view;  // world to camera
  const _sMatrix34* inv;   // camera to world
  f32 nearZ, farZ;
};

Eye eye() {
  const _sVector3d* pos = gEnemyManager_getCamPos();
  const _sMatrix34* view = gEnemyManager_getViewMatrix();
  const _sMatrix34* inv = gEnemyManager_getViewMatrixInv();
  const acpCamera* camera = gEnemyManager_getCam();
  // Without a camera the eye sits at the origin with unit matrices and a depth range of 0 to 1, so
  // callers need no null checks.
  Eye e{_sVector3d::zero, &_sMatrix34::unit, &_sMatrix34::unit, 0.0f, 1.0f};
  // Position and both matrices are taken together or not at all, since a view matrix mixed with a
  // default inverse would send the stored offsets to wrong places.
  if (pos != nullptr && view != nullptr && inv != nullptr) {
    e.pos = *pos;
    e.view = view;
    e.inv = inv;
  }
  if (camera != nullptr) {
    e.nearZ = camera->fNear;
    e.farZ = camera->fFar;
  }
  return e;
}

}  // namespace

// Attacking sets that still hold the attack slot. The constructor takes the slot and countDown()
// gives it back.
s32 TFlyingObject::s_iNumber = 0;
s32 TFlyingObject::s_iFrameAttack = 180;
s32 TFlyingObject::s_iFrameMoveWait = 20;
s32 TFlyingObject::s_iFrameMoveToAttackPos = 100;
bool TFlyingObject::s_bDraw = true;
bool TFlyingObject::s_bDisp = false;
_sVector3d TFlyingObject::s_vecAttackRegionTop = {0, 0, 0};
_sVector3d TFlyingObject::s_vecAttackRegionBottom = {0, 0, 0};

// The owner's task id is kept beside the pointer so that calc() can find out that the owner is
// gone without touching the pointer.
TFlyingObject::TFlyingObject(VRBEnemyBase* owner, int n)
    : VRBCollisionModelModule(n), m_pOwner(owner), m_ulOwnerTask(owner != nullptr ? owner->getTaskID() : 0) {
  const f32 w = static_cast<f32>(ov::_sSystem::ulWindowSizeX);
  const f32 h = static_cast<f32>(ov::_sSystem::ulWindowSizeY);
  s_vecAttackRegionTop = {kRegionMargin, kRegionTop, kRegionDepth};
  // The region spans the left half of the window less its margins. At 1920 x 1080 the points lie
  // between x 200 and 760 and between y 100 and 880.
  s_vecAttackRegionBottom = {w / 2 - kRegionMargin, h - kRegionMargin, kRegionDepth};
  // One set attacks at a time: a lantern broken while another set holds the slot gives a set that
  // only falls.
  m_iRole = s_iNumber > 0 ? ROLE_FALL : ROLE_ATTACK;
  if (m_iRole == ROLE_ATTACK) {
    ++s_iNumber;
    vrbAudio_request_add_base(kCueStart, 0, false);
  }
}

TFlyingObject::~TFlyingObject() {
  // The pointer is still null when init() was never run. The sights hold pointers to the node
  // matrices, so they go while the tree still stands.
  for (u32 i = 0; m_pPiece != nullptr && i < m_uPieceNum; ++i) {
    SPiece& piece = m_pPiece[i];
    if (piece.sights()) piece.sight.del();
    if (piece.sound != 0) vrbAudio_release3d_keep_add_base(piece.sound, false);
    piece.sound = 0;
  }
  countDown();
  // The entries point at the tree's matrices: they go before it.
  VRBCollisionGridModule::terminate();
}

// Reached from calc() when the attack is over and again from the destructor; the flag keeps one
// set from giving the slot back twice.
void TFlyingObject::countDown() {
  if (m_iRole != ROLE_ATTACK || m_bCounted) return;
  m_bCounted = true;
  if (s_iNumber > 0) --s_iNumber;
}

void TFlyingObject::init(const _sMatrix34& matrix, const char* skeleton, int count, const SDataTable* table) {
  m_pTable = table;
  // There can be no more pieces than collision entries, because piece i, table row i and entry i
  // share one index. A null table gives an empty set.
  m_uPieceNum = table != nullptr && count > 0 ? static_cast<u32>(count < m_iDataNum ? count : m_iDataNum) : 0;
  m_pPiece.reset(new SPiece[m_uPieceNum > 0 ? m_uPieceNum : 1]);
  spiderprops::buildTree(m_tree, kModel, skeleton, matrix);
  const Eye e = eye();
  const f32 range = e.farZ - e.nearZ;
  // The region's depth as a fraction of the camera range. With near 1 and far 1001 it is (10 - 1)
  // / 1000 = 0.009. A zero range gives 0 instead of a division by zero.
  const f32 depth = range != 0.0f ? (kRegionDepth - e.nearZ) / range : 0.0f;
  for (u32 i = 0; i < m_uPieceNum; ++i) {
    const SDataTable& row = table[i];
    SPiece& piece = m_pPiece[i];
    ov::_sNode* node = m_tree.getNodeByName(row.node);
    // The type test guards the cast below. A piece without its node keeps its index, so the
    // numbering of the pieces after it does not shift.
    if (node == nullptr || !node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
      g_dbgConsole.errPrintf("%s: no node \"%s\": that piece is left out\n", kModel, row.node != nullptr ? row.node : "");
      piece.state = STATE_HIT;
      setEnable(static_cast<int>(i), false);
      continue;
    }
    piece.node = static_cast<ov::_sSceneNode*>(node);
    initObject(spiderprops::collisionObject(row.collision), static_cast<int>(i));
    // The entry reads the node's own world matrix, the same one stepPiece() writes, so body and
    // picture cannot part.
    initMatrixPtr(&piece.node->mtxW, static_cast<int>(i));
    const bool tuned = i < static_cast<u32>(kFlyingObjectBossSpiderSize);
    piece.alive = true;
    piece.life = tuned ? foa[i].life : row.life;
    piece.damage = tuned ? foa[i].damage : row.damage;
    const _sVector3d at = translation(piece.node->mtxW);
    if (m_iRole == ROLE_ATTACK) piece.sound = vrbAudio_request3d_keep_add_base(kCueFly, 0, at, false, false);
    piece.spin = {random(-kSpinRange, kSpinRange), random(-kSpinRange, kSpinRange), random(-kSpinRange, kSpinRange)};
    piece.target = {random(s_vecAttackRegionTop.x, s_vecAttackRegionBottom.x),
                    random(s_vecAttackRegionTop.y, s_vecAttackRegionBottom.y), depth};
    // A row of foa with attack 0 makes its piece fall even in an attacking set. Pieces past the
    // end of foa attack whenever the set does.
    const bool attacks = m_iRole == ROLE_ATTACK && (!tuned || foa[i].attack != 0);
    if (!attacks) {
      piece.fall = {random(-kFallSide, kFallSide), random(0.0f, kFallRise), random(-kFallSide, kFallSide)};
      piece.state = STATE_FALL_START;
    } else {
      piece.state = STATE_AIM;
      // Later pieces get more time, as they also dive later: piece 3 has 15 * 3 + 108 = 153.
      piece.sight.init(&piece.node->mtxW, kSightTimeUpStep * static_cast<int>(i) + kSightTimeUp, kSightWarn, 1, false,
                       0);
      piece.sight.initLife(piece.life);
      piece.sight.setRadius(kSightRadius);
      piece.sight.setSightType(piece.life < kSmallSightLife ? 1 : 2);
      piece.hasSight = true;
    }
    piece.frame = 0;
  }
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(kSetPiece, translation(matrix));
  if (m_iRole == ROLE_ATTACK) {
    VRBEnemyBase::SpecialCtrlSetAir(kStartAir, kStartAirFrames);
    VRBEnemyBase::SpecialCtrlSetSeatSwing(7, 1, 1, 30);
  }
  // The procedures are attached last, when the pieces and the tree they work on are in place.
  attachProc(_acpTaskManager::LEVEL_CALC, &TFlyingObject::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TFlyingObject::draw);
}

void TFlyingObject::terminateSelf() {
  // The flag stops a later calc() from working on a set that has already asked to end. The cast
  // picks the task's terminate() over the collision module's.
  m_bEnded = true;
  static_cast<ov::_sTask*>(this)->terminate();
}

void TFlyingObject::calc() {
  if (m_bEnded) return;
  // The pointer may dangle once the owner's task has ended, so the id is looked up instead. Id 0
  // means the set was made without an owner and does not depend on one.
  if (m_ulOwnerTask != 0 && ov::_sIdManager::get(m_ulOwnerTask) == nullptr) {
    m_pOwner = nullptr;
    terminateSelf();
    return;
  }
  bool anyAlive = false;
  for (u32 i = 0; i < m_uPieceNum; ++i) {
    SPiece& piece = m_pPiece[i];
    if (piece.sights() && !piece.sightOn && m_iAge > kSightFirst + kSightStep * static_cast<int>(i)) {
      piece.sight.setON();
      piece.sightOn = true;
    }
    // Pieces are hidden here and not where they die, so one that was shot or has hit disappears at
    // the next calc(). The set likewise ends one calc() after its last piece died.
    if (!piece.alive && piece.node != nullptr) piece.node->ulNodeFlags |= ov::_sNode::NODE_FLAG_HIDE;
    anyAlive = anyAlive || piece.alive;
  }
  if (!anyAlive || m_iAge > kLifeFrames) {
    terminateSelf();
    return;
  }

  m_bAttacking = false;
  // Pieces from index 5 on are never stepped, yet they count as alive above. An unshot base
  // therefore keeps the set going until kLifeFrames.
  for (u32 i = 0; i < m_uPieceNum && i < static_cast<u32>(kMovingPieces); ++i) {
    SPiece& piece = m_pPiece[i];
    if (!piece.alive) continue;
    if (piece.sights()) {
      piece.sight.calc();
      piece.sight.setLife(piece.life);
    }
    if (piece.sound != 0) vrbAudio_update3d_keep_add_base(piece.sound, translation(piece.node->mtxW));
    // This leans on the order of the state enum: a state inserted before or after STATE_ATTACK
    // changes what counts as attacking. It is read before the step, so a piece that hits in this
    // frame still counts.
    if (piece.state <= STATE_ATTACK) m_bAttacking = true;
    stepPiece(piece, static_cast<int>(i));
  }
  for (u32 i = 0; i < m_uPieceNum; ++i) {
    SPiece& piece = m_pPiece[i];
    // One place releases the flying sound for pieces that were shot and pieces that hit, since
    // neither path does it itself.
    if (!piece.alive && piece.sound != 0) {
      vrbAudio_release3d_keep_add_base(piece.sound, false);
      piece.sound = 0;
    }
    ++piece.frame;
  }

  if (m_bAttacking) {
    if (m_pOwner != nullptr && m_pOwner->m_pModules != nullptr) {
      _sVector3d at = m_pOwner->m_pModules->m_MoveModule.m_vPos;
      at.y += kCameraRaise;
      vrbSetAutoCamTarget(at, kCameraWeight, kCameraFlags, kCameraKind);
    }
  } else if (m_iRole == ROLE_ATTACK) {
    // The slot is freed as soon as no piece attacks, though the set may live on, so the next
    // broken lantern can attack again. ROLE_DONE makes this happen once.
    countDown();
    m_iRole = ROLE_DONE;
  }
  updateLink();
  ++m_iAge;
}

void TFlyingObject::stepPiece(SPiece& piece, int i) {
  const Eye e = eye();
  _sMatrix34& m = piece.node->mtxW;
  _sVector3d pos = translation(m);
  switch (piece.state) {
    case STATE_AIM: {
      VRBEnemyBase::getProjectXYZ(&piece.projected, &pos, -1, nullptr);
      _sVector3d target;
      VRBEnemyBase::getUnProjectXYZFromNear(&target, piece.target.x, piece.target.y, piece.projected.z - e.nearZ,
                                            nullptr);
      // The goal is stored relative to the eye in camera axes. Turned back with each frame's
      // inverse view matrix, it keeps its place on the screen while the ride moves.
      piece.offset = turn(*e.view, target - e.pos);
      piece.state = STATE_APPROACH;
      [[fallthrough]];
    }
    case STATE_APPROACH: {
      const _sVector3d target = e.pos + turn(*e.inv, piece.offset);
      f32 t = static_cast<f32>(piece.frame) / static_cast<f32>(s_iFrameMoveToAttackPos > 0 ? s_iFrameMoveToAttackPos : 1);
      // The squared ratio is a share of the gap that is left, not of the whole path. With 100
      // frames, frame 10 closes 1% of it and frame 50 closes 25%; from frame 100 on the piece sits
      // on its point.
      t = t * t;
      if (t > 1.0f) t = 1.0f;
      pos = pos + (target - pos) * t;
      if (t >= 1.0f) piece.spin = piece.spin * kSpinApproach;
      // The dives are staggered by index. With the default times piece 0 leaves after frame 100
      // and piece 3 after frame 3 * 20 + 100 = 160.
      if (piece.frame > i * s_iFrameMoveWait + s_iFrameMoveToAttackPos) {
        piece.state = STATE_AIM_ATTACK;
        piece.frame = 0;
      }
      break;
    }
    case STATE_AIM_ATTACK: {
      _sVector3d target;
      // The dive ends at the same screen point but at the depth worked out in init(), close in
      // front of the camera.
      VRBEnemyBase::getUnProject(&target, &piece.target, nullptr);
      piece.offset = turn(*e.view, target - e.pos);
      piece.state = STATE_ATTACK;
      [[fallthrough]];
    }
    case STATE_ATTACK: {
      const _sVector3d target = e.pos + turn(*e.inv, piece.offset);
      const f32 f = static_cast<f32>(piece.frame) / static_cast<f32>(s_iFrameAttack > 0 ? s_iFrameAttack : 1);
      const _sVector3d toTarget = target - e.pos;
      const f32 reach = length(toTarget);
      // The piece is put on the line from the eye to the goal at its present distance, so it grows
      // on one spot of the screen. With the eye exactly on the goal there is no line, and the goal
      // itself is used.
      const _sVector3d start = reach > 0.0f ? e.pos + toTarget * (length(pos - e.pos) / reach) : target;
      pos = start + (target - start) * (f < 1.0f ? f : 1.0f);
      // The frame count was reset in the step before and is 1 at the first dive step, so the
      // factor applies nine times: the spin ends up about 2.36 times as fast.
      if (piece.frame < kSpinUpFrames) piece.spin = piece.spin * kSpinAttack;
      if (f >= 1.0f || length(pos - e.pos) < kHitDistance) {
        piece.state = STATE_HIT;
        _sVector3d screen, region;
        VRBEnemyBase::getProjectXYZ(&screen, &pos, -1, nullptr);
        VRBEnemyBase::toFenwirthRegion(&region, &screen, kDamageMargin);
        // The damage carries the place of impact, projected to the screen and converted to a
        // region, so it has to be worked out from the new position.
        gEnemyManager_requestDamage(piece.damage, static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(0), nullptr, region,
                                    0.0f);
        vrbAudio_request_add_base(kCueHit, 0, false);
        if (piece.sights()) piece.sight.del();
        piece.alive = false;
      }
      break;
    }
    case STATE_FALL_START:
      piece.state = STATE_FALL;
      // The count restarts so that kFallFrames is measured from the first falling step.
      piece.frame = 0;
      [[fallthrough]];
    case STATE_FALL:
      pos = pos + piece.fall;
      // Gravity acts after the move, so a piece first rises by its random start speed and then
      // drops faster each frame.
      piece.fall.y -= kFallGravity;
      if (piece.frame >= kFallFrames) piece.alive = false;
      break;
    default: break;
  }
  m.m[0][3] = pos.x;
  m.m[1][3] = pos.y;
  m.m[2][3] = pos.z;
  // The turns do not commute: another order of the axes gives another tumble.
  rotateLocal(m, 1, piece.spin.y);
  rotateLocal(m, 0, piece.spin.x);
  rotateLocal(m, 2, piece.spin.z);
}

int TFlyingObject::getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start,
                                 void* data) {
  const auto* entry = static_cast<const SData*>(data);
  if (entry != nullptr && !entry->isEnable()) return 0;
  return VRBCollisionModelModule::getCollisionL(check, end, start, data);
}

// The collision manager asks every body near the shot and then reports the
// hits nearest first: a piece reacts when it is reported, so a shot takes
// life from the piece it meets, never from one hidden behind it.
void TFlyingObject::reportHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data) {
  // The base goes first because the code below and breakPiece() read m_fPower, m_iPlayer and
  // m_HitResult, which nothing here sets.
  VRBCollisionModelModule::reportHit(check, direction, data);
  const auto* entry = static_cast<const SData*>(data);
  if (check == nullptr || entry == nullptr || (check->m_iFlags & VRBCollisionCheckModule::FLAG_REPORT) == 0) return;
  if ((check->m_iFlags & (VRBCollisionCheckModule::FLAG_PLAYER1 | VRBCollisionCheckModule::FLAG_PLAYER2)) == 0) return;
  const int i = entry->getID();
  // The entry's id is the piece index given in init(). A piece that already died takes no further
  // hit, so it cannot score twice.
  if (i < 0 || static_cast<u32>(i) >= m_uPieceNum || !m_pPiece[i].alive) return;
  SPiece& piece = m_pPiece[i];
  piece.life -= m_fPower;
  // The score is noted at each hit, before the life test, because breakPiece() reports it and then
  // deletes the sight.
  if (piece.sights()) piece.sight.sights[0].score.set(this);
  HitComboOso(this);
  piece.spin = piece.spin * kSpinShot;
  if (piece.life > 0.0f) {
    vrbAudio_request_add_base(kCueHit, 0, false);
    return;
  }
  breakPiece(piece, i, check, direction);
}

void TFlyingObject::breakPiece(SPiece& piece, int i, const VRBCollisionCheckModule*, const Vec3& direction) {
  setEnable(i, false);
  piece.alive = false;
  if (piece.sights()) {
    piece.sight.sights[0].score.report(m_iPlayer);
    piece.sight.del();
  }
  const _sVector3d at = {m_HitResult.pos.x, m_HitResult.pos.y, m_HitResult.pos.z};
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectPV(kSetPiece, at, direction);
  vrbAudio_request_add_base(kCueBreak, 0, false);
  // The player number indexes a table of two, so any other value gets no air blast.
  if (m_iPlayer == 0 || m_iPlayer == 1) VRBEnemyBase::SpecialCtrlSetAir(kBreakAir[m_iPlayer], kBreakAirFrames);
  if (g_pScoreManager != nullptr) g_pScoreManager->setScoreOther(this, i < kBigPieces ? kBigScore : kSmallScore);
}

void TFlyingObject::draw() {
  // The whole tree is submitted; dead pieces stay out of the picture through the hide flag that
  // calc() sets.
  if (s_bDraw) m_tree.addScene();
}

TFlyingObject* new_FlyingObject(VRBEnemyBase* owner, const _sMatrix34& matrix) {
  // The set is a task, so a current task manager is checked for before anything is built. Callers
  // must be ready for null.
  if (_acpTaskManager::getCurrentTaskManagerPtr() == nullptr) {
    g_dbgConsole.errPrintf("new_FlyingObject: no game task manager\n");
    return nullptr;
  }
  auto* debris = new TFlyingObject(owner, kFlyingObjectBossSpiderSize);
  debris->init(matrix, TFlyingObject::kSkeleton, kFlyingObjectBossSpiderSize, FlyingObject_BossSpider);
  return debris;
}
