// A boss's weak-point sights: set-up, the hit test and the end of a set.
// The frame step is in EnemySightModuleCalc.cpp.
#include "game/enemy/boss/EnemySightModule.h"

#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkTrunk.h"

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kBranchBreak = 19;
constexpr int kBranchStep = 20;
// The steps compare whole multiples: 110 and 95 both lie in step 3, 85 in step 2.
constexpr f32 kLifeStep = 30.0f;  // a step effect each time life crosses a multiple
constexpr int kAirBreak = 10;     // frames of air for a break
constexpr int kAirLast = 30;      // and for the last one

void cue(u32 id) { vrbAudio_request_add_base(id, 0, false); }

// Whether two hit records hold the same shot: the same query (shot id,
// player and segment) reported in the same frame.
bool sameShot(const VRBCollisionGridModule& a, const VRBCollisionGridModule& b) {
  return a.m_iHitFrame == b.m_iHitFrame && a.m_iShotID == b.m_iShotID && a.m_iPlayer == b.m_iPlayer &&
         a.m_vecHitDir == b.m_vecHitDir;
}

// The air blower at the seat of player 0 or 1; none for anyone else.
int airType(int player) {
  return player == 0 || player == 1 ? VRBEnemyBase::kDeathAirType[player] : -1;
}

}  // namespace

VRBEnemySightModule::VRBEnemySightModule(VRBEnemyBase* owner)
    : m_pOwner(owner), m_pBoss(dynamic_cast<VRBEnemyBossBase*>(owner)) {
  // These two members belong to the base class, so they are assigned in the body and not in the
  // initialiser list.
  counter = -1;
  valid = false;
}

VRBEnemySightModule::~VRBEnemySightModule() {
  if (sights != nullptr) terminateSight();
}

VRBEnemyCollisionModule* VRBEnemySightModule::collision() const {
  return m_pOwner != nullptr && m_pOwner->m_pModules != nullptr ? m_pOwner->m_pModules->m_pCollisionModule : nullptr;
}

void VRBEnemySightModule::initSight(int n, const SSightData* rows, int timeUpCount) {
  // Sights still up would lose their arrays, spheres and HUD slots.
  if (sights != nullptr) terminateSight();
  // A negative count or a missing table gives an empty set, which still becomes valid and starts
  // its counter.
  if (n < 0 || (n > 0 && rows == nullptr)) n = 0;
  allocate(n);
  m_pJoint = std::make_unique<SJoint[]>(static_cast<size_t>(n));
  const VRBEnemySOModule* so = m_pOwner->m_pModules != nullptr ? &m_pOwner->m_pModules->m_SOModule : nullptr;
  for (int i = 0; i < n; ++i) {
    const SSightData& row = rows[i];
    SSight& s = sights[i];
    SJoint& j = m_pJoint[i];
    int type = row.type;
    if (type < 0 || type >= TYPE_NUM) {
      g_dbgConsole.errPrintf("VRBEnemySightModule: no sight type %d\n", type);
      // The fallback keeps the index inside s_TypeTable.
      type = TYPE_NORMAL;
    }
    s.on = true;
    // Later checks see only the stored type: a TYPE_MANTIS_LAST row gives life 160 but is flagged
    // and sounds as TYPE_LARGE.
    s.type = s_TypeTable[type].storedType;
    s.life = s.lifeMax = s.lifeShown = s_TypeTable[type].life;
    if (m_fExtraSightLife != 0) s.life = s.lifeShown = s.life + m_fExtraSightLife;
    j.row = &row;
    if (so != nullptr && m_pOwner->m_bModel && row.joint != nullptr) {
      so->getNodeID(row.joint, &j.tree, &j.node);
      j.joint = so->getNodeWorldMatrix(row.joint);
    } else {
      g_dbgConsole.errPrintf("cannot find node[%s] in %s\n", row.joint != nullptr ? row.joint : "",
                             m_pOwner->getName());
    }
    if (j.joint != nullptr) j.matrix = *j.joint;
    s.offset = {row.offset[0], row.offset[1], row.offset[2]};
    s.baseRadius = s.radius = row.radius * s_fSightScale;
    // With a screen radius of 0 the strict comparison in setHitData cannot succeed, so the sight
    // takes no damage until a radius is set.
    s.screenRadius = 0;
    s.pos = s.screenPos = {0, 0, 0};
    s.layoutPos = s.layoutDir = {0, 0, 0};
    s.reticleScale = 0;
    s.reticleSlot = s.timerSlot = -1;
    s.color = _sColor8::green;
    j.sphere.init({s.radius, kSphereType});
    // The sphere gets the address of the matrix in its own record; the record array is never
    // resized, so that address holds until terminateSight.
    j.sphere.setMatrixPtr(&j.matrix, 0);
    j.sphere.m_bAutoHitClear = false;
    j.sphere.m_bLinkEnable = j.joint != nullptr;
    if (g_pFenwirth != nullptr) g_pFenwirth->initSight(&s);
    s.score.init();
  }
  valid = true;
  counter = 0;
  m_iTimeUpFrames = 0;
  // The beep start is overwritten for each set, so a caller who wants another value must store it
  // after initSight.
  m_iTimeUpCount = m_iBeepStart = timeUpCount;
  m_iHitSight = -1;
  m_iLastDamageFrame = -1;
  m_iWarning = 0;
  m_iBrokenFrames = 0;
  scaleStep = 0;
}

void VRBEnemySightModule::terminateSight() {
  m_pJoint.reset();
  // The base's del frees each sight's HUD slots and the sights.
  del();
  m_iNoSightCounter = 0;
}

// Applies the shot held by the owner's collision module to at most one sight. The hit position is
// projected and compared with the sights' screen circles; the sight found loses the shot's power,
// and the result goes back into the module's hit flags, which playSounds reads at the end.
void VRBEnemySightModule::setHitData() {
  VRBEnemyCollisionModule* c = collision();
  if (c == nullptr || sights == nullptr) return;
  const int now = static_cast<int>(VRBEnemyBase::getCount());
  // Nothing is damaged once the time is up, or when a sight already took damage in this frame.
  if (counter >= m_iTimeUpCount || m_iLastDamageFrame == now) return;
  _sVector3d hit;
  const _sVector3d at = c->m_HitResult.pos;
  VRBEnemyBase::getProjectSprite(&hit, &at, -1, nullptr);
  int i = 0;
  for (; i < sightNum; ++i) {
    const SSight& s = sights[i];
    const f32 dx = s.screenPos.x - hit.x, dy = s.screenPos.y - hit.y;
    // Comparing squares avoids a root; a hit exactly on the edge misses. Where circles overlap,
    // the lowest index wins.
    if (s.on && s.screenRadius * s.screenRadius > dx * dx + dy * dy) break;
  }
  if (i == sightNum) return;
  SSight& s = sights[i];
  s.score.set(c);
  const f32 life = s.life - c->m_fPower;
  int branch = -1;
  if (life <= 0.0f) {
    s.life = 0.0f;
    branch = kBranchBreak;
  } else {
    s.life = life;
    // lifeShown is the life at the last effect, not at the last hit. From 120, hits of 10 give an
    // effect at 110 (step 4 to 3), none at 100 or 90, and the next at 80 (step 3 to 2).
    if (static_cast<int>(s.lifeShown / kLifeStep) > static_cast<int>(life / kLifeStep)) branch = kBranchStep;
  }
  if (branch >= 0) {
    startEffect(s, branch);
    s.lifeShown = s.life;
  }
  c->m_iHitFlags |= s.type == TYPE_LARGE ? VRBEnemyCollisionModule::HITKIND_SIGHT | VRBEnemyCollisionModule::HITKIND_LARGE
                                         : VRBEnemyCollisionModule::HITKIND_SIGHT;
  // The exact comparison works because a life at or below zero was set to 0.0f above.
  if (s.life == 0.0f) breakSight(s, *c);
  // Only a sight broken by this hit gets here with its flag off; its sphere leaves the collision
  // so that later shots no longer meet it.
  if (!s.on && m_pJoint != nullptr) {
    m_pJoint[i].sphere.m_bLinkEnable = false;
    m_pJoint[i].sphere.unlink();
  }
  // The index and frame are stored before the boss's hook, so the hook can already ask for the
  // sight that was hit.
  m_iHitSight = i;
  m_iLastDamageFrame = now;
  if (m_pBoss != nullptr) m_pBoss->hitSightFunc();
  if (c->m_iPlayer == 0 || c->m_iPlayer == 1) {
    if (acpPlayer* p = *PlayerAddr[c->m_iPlayer]) p->hitCombo(m_pOwner);
  }
  playSounds(s, *c);
}

void VRBEnemySightModule::takeCrossedSpheres() {
  VRBEnemyCollisionModule* c = collision();
  if (c == nullptr || sights == nullptr || m_pJoint == nullptr) return;
  for (int i = 0; i < sightNum; ++i) {
    VRBCollisionNoModelModule& sphere = m_pJoint[i].sphere;
    if (!sphere.m_bHit || !sameShot(sphere, *c)) continue;
    // The hit is dropped before the damage test, so a sphere gives it up even when another sight
    // has used this frame's damage.
    sphere.m_bHit = false;
    sphere.m_iHitFlags = 0;
    // Tested again for each sphere because setHitData below may have just set the frame. The loop
    // goes on so that the remaining spheres lose their hits too.
    if (m_iLastDamageFrame == static_cast<int>(VRBEnemyBase::getCount())) continue;
    // The test projects the module's hit position: the sphere's, for once.
    const _sVector3d body = c->m_HitResult.pos;
    c->m_HitResult.pos = sphere.m_HitResult.pos;
    setHitData();
    // The body's own hit position is put back for whatever reads the module after this test.
    c->m_HitResult.pos = body;
  }
}

void VRBEnemySightModule::startEffect(SSight& s, int branch) {
  if (g_pFenwirth == nullptr) return;
  const int data = g_pFenwirth->getDataNo("ok_sp_game.fnr", 0);
  const int slot = g_pFenwirth->set(data, s.layoutPos, _sVector3d{0, 0, 0}, vrbFenwirth::MOVE_EULER, branch);
  // Without a slot only the effect is missing; the caller still applies the damage.
  if (slot < 0 || slot >= vrbFenwirth::kSlotNum) return;
  vrbFenwirth::SSlot& fx = g_pFenwirth->m_slot[slot];
  // Bulk deletion and bulk show and hide apply to it.
  fx.bKeep = false;
  if (fx.pTrunk != nullptr) {
    _fnkTrunkStatus& status = fx.pTrunk->_status;
    status._colorOverride = 1;
    status._colorR = s.color.r / 255.0f;
    status._colorG = s.color.g / 255.0f;
    status._colorB = s.color.b / 255.0f;
    status._colorA = s.color.a / 255.0f;
  }
  fx.fScale = s.reticleScale;
  // The slot stores its colour as blue, green, red, alpha, while the trunk status above takes
  // separate channels scaled to 0 to 1.
  fx.color[0] = s.color.b;
  fx.color[1] = s.color.g;
  fx.color[2] = s.color.r;
  fx.color[3] = s.color.a;
}

// Marks the sight as gone and sets the break flags that playSounds depends on, so it has to run
// before the sounds.
void VRBEnemySightModule::breakSight(SSight& s, VRBEnemyCollisionModule& c) {
  s.on = false;
  --liveNum;
  // The seat comes from the score record's last player; for anyone but player 0 or 1 it is -1 and
  // no air is blown.
  const int air = airType(s.score.lastPlayer);
  // liveNum is already reduced here, so zero means this was the last sight: it gets 30 frames of
  // air instead of 10, a seat swing and the extra HITKIND_LAST flag.
  if (liveNum <= 0) {
    c.m_iHitFlags |= VRBEnemyCollisionModule::HITKIND_BREAK | VRBEnemyCollisionModule::HITKIND_LAST;
    if (air >= 0) VRBEnemyBase::SpecialCtrlSetAir(air, kAirLast);
    VRBEnemyBase::SpecialCtrlSetSeatSwing(9, 3, 120, 100);
  } else {
    c.m_iHitFlags |= VRBEnemyCollisionModule::HITKIND_BREAK;
    if (air >= 0) VRBEnemyBase::SpecialCtrlSetAir(air, kAirBreak);
  }
  s.score.report(-1);
}

void VRBEnemySightModule::playSounds(const SSight& s, const VRBEnemyCollisionModule& c) {
  const bool player = c.m_iPlayer == 0 || c.m_iPlayer == 1;
  // A break replaces the hit cue unless the kUserWordHitCue bit is set. Player 1 breaking a normal
  // sight with that bit plays kSoundBreakNormal, then kSoundHit[1]. TYPE_SMALL has no break cue.
  if ((c.m_iHitFlags & VRBEnemyCollisionModule::HITKIND_BREAK) != 0) {
    if (s.type == TYPE_NORMAL) cue(kSoundBreakNormal);
    if (s.type == TYPE_LARGE) cue(kSoundBreakLarge);
    if ((c.m_uUserWord & kUserWordHitCue) != 0 && player) cue(kSoundHit[c.m_iPlayer]);
  } else if (player) {
    cue(kSoundHit[c.m_iPlayer]);
  }
}

void VRBEnemySightModule::beginTimeUp() {
  if (m_pBoss != nullptr) m_pBoss->beginSightTimeUpFunc();
}

// Counts flags, which initSight sets for the whole set at once: right after a set-up with three
// rows the result is 3.
int VRBEnemySightModule::getValidNumber() const {
  int n = 0;
  for (int i = 0; sights != nullptr && i < sightNum; ++i) n += sights[i].on ? 1 : 0;
  return n;
}

VRBSightBase::SSight* VRBEnemySightModule::getSight(int n) {
  return sights != nullptr && n >= 0 && n < sightNum ? &sights[n] : nullptr;
}

VRBSightBase::SSight* VRBEnemySightModule::getEnableSight() {
  for (int i = 0; sights != nullptr && i < sightNum; ++i) {
    if (sights[i].on) return &sights[i];
  }
  return nullptr;
}

VRBSightBase::SSight* VRBEnemySightModule::getHitSightData() { return getSight(m_iHitSight); }

VRBEnemySightModule::SJoint* VRBEnemySightModule::getHitEnemySightData() {
  // getSight also rejects the -1 that stands for no hit, so the record array is never indexed with
  // it.
  return m_pJoint != nullptr && getSight(m_iHitSight) != nullptr ? &m_pJoint[m_iHitSight] : nullptr;
}

bool VRBEnemySightModule::isLastDamageInSight() const {
  // Damage in frame 100 gives true in frame 101 only. Without the first test, the initial -1 would
  // read as damage when the count is 0.
  return m_iLastDamageFrame >= 0 && static_cast<int>(VRBEnemyBase::getCount()) == m_iLastDamageFrame + 1;
}

void VRBEnemySightModule::setSightScoreEach(int score, int n) {
  if (SSight* s = getSight(n)) s->score.setScore(score);
}

void VRBEnemySightModule::setSightScore(int score) {
  for (int i = 0; sights != nullptr && i < sightNum; ++i) sights[i].score.setScore(score);
}

int VRBEnemySightModule::getAdjustSightTime(int frames) {
  // With a rate of 1.5, 300 frames become 450, while 600 become 900 and are cut to 720.
  const int t = static_cast<int>(static_cast<f32>(frames) * g_GameParam.getBossSightTimeRate());
  return t < kMaxSightTime ? t : kMaxSightTime;
}
