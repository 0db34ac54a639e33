// Target sights: the plain set (a reticle that pops in and blinks) and the
// timed set (sights that appear one after another, take hits, break, warn
// and time out).
#include "game/player/SightBase.h"

#include <algorithm>
#include <cfloat>

#include "audio/frontend/vrb_audio.h"
#include "game/enemy/EnemyBase.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// Radius given to each collider by initStruct; setRadius replaces it.
constexpr f32 kColliRadius = 6.0f;
constexpr s32 kColliType = 0x10400;  // enemy kind, shots pass through
constexpr s32 kFlagHitInSight = 0x2;
constexpr s32 kFlagReported = 0x10;
// Contains both bits above, 0x2 and 0x10, so a break flagged by the frame step also counts as
// reported and report_for_aisyo refuses to report it again.
constexpr s32 kFlagBroken = 0x12;
constexpr int kHitTrunk = 20;
constexpr int kBreakTrunk = 19;
// The timed set spends this many frames at the end of its time blinking instead of fading through
// its colours.
constexpr int kBlinkFrames = 90;

_sVector3d translation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

_sVector3d rotateSightBase(const _sMatrix34& m, const _sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

_sVector3d add(const _sVector3d& a, const _sVector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

bool isZero(const _sVector3d& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

void sound(u32 id) { vrbAudio_request_add_base(id, 0, false); }

// Clamping comes first because a float outside the range of u8 has no defined conversion. The
// fraction is cut, so 0.5 becomes 127.
u8 channel(f32 v) { return static_cast<u8>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// Yellow for the first part of each period, red for the rest.
_sColor8 blink(bool yellow) { return _sColor8(255, yellow ? 255 : 0, 0, 255); }

// A slot of -1 means that the sight holds none, so callers may pass a sight's slots without
// checking them.
void setVisible(s32 slot, bool visible) {
  if (g_pFenwirth != nullptr && slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->m_slot[slot].bVisible = visible;
}

}  // namespace

// --- the score record ------------------------------------------------------

void VRBSightScore::init() { *this = VRBSightScore(); }

// Books the hit held by the collision module. A player number other than 0 or 1 still raises the
// hit count, but its power is credited to nobody and stays out of the damage shares.
void VRBSightScore::set(VRBCollisionGridModule* m) {
  lastPlayer = m->m_iPlayer;
  if (lastPlayer == 0 || lastPlayer == 1) damage[lastPlayer] += m->m_fPower;
  ++hitCount;
  VRBEnemyBase::getProjectXYZ(&hitPos, &m->m_HitResult.pos, VRBSightBase::kGameCamera, nullptr);
}

// Player 1's share is a fraction of the booked damage: 30 against 10 gives 0.75, and no damage
// gives 0 instead of a division by zero. The screen position runs from -1 at x = 0 through 0 in
// the middle to 1 at the full width.
enemyDeathParam VRBSightScore::makeParam() const {
  enemyDeathParam p{};
  p.flags = static_cast<u16>(flags);
  p.score = static_cast<u16>(score);
  p.hitCount = hitCount;
  const f32 sum = damage[0] + damage[1];
  p.share1P = sum == 0.0f ? 0.0f : damage[0] / sum;
  const f32 half = VRBEnemyBase::getDrawSizeX() / 2;
  p.screenX = half == 0.0f ? 0.0f : (hitPos.x - half) / half;
  p.depth = hitPos.z;
  p.kind = -1;
  return p;
}

// A player of -1 stands for whoever was booked last by set().
void VRBSightScore::report(int player) {
  enemyDeathParam p = makeParam();
  SetEnemyDeathParam(player == -1 ? lastPlayer : player, &p);
}

// --- the plain set ---------------------------------------------------------

VRBSightBase::~VRBSightBase() {
  if (sights != nullptr) VRBSightBase::del();
}

// Frees an earlier array with its slots and colliders first. The count must not be negative, since
// the cast would turn -1 into a huge size; the timed init clamps it for this reason.
void VRBSightBase::allocate(int n) {
  if (sights != nullptr) VRBSightBase::del();
  sights = new SSight[static_cast<size_t>(n)];
  sightNum = n;
  liveNum = n;
}

// Has to run after initStruct, which sets the slot numbers to -1 and would lose slots taken before
// it.
void VRBSightBase::makeSlots() {
  if (g_pFenwirth == nullptr) return;
  for (int i = 0; i < sightNum; ++i) g_pFenwirth->initSight(&sights[i]);
}

// The order matters: the matrix is set before initStruct hands it to the colliders, and setOFF
// comes last so that the new slots stay hidden until setON.
void VRBSightBase::init(_sMatrix34* m) {
  matrix = m;
  position = nullptr;
  allocate(1);
  initStruct();
  makeSlots();
  setOFF();
}

// Follows a point instead of a matrix, and reuses the current array rather than allocating one.
void VRBSightBase::init(_sVector3d* v) {
  position = v;
  matrix = nullptr;
  // Slots held from an earlier init go first, so none is lost.
  if (g_pFenwirth != nullptr) {
    for (int i = 0; i < sightNum; ++i) {
      if (sights[i].reticleSlot >= 0 || sights[i].timerSlot >= 0) g_pFenwirth->delSight(&sights[i]);
    }
  }
  initStruct();
  makeSlots();
  setOFF();
}

// Slots and colliders are given back while the array still exists. Afterwards a reference to a
// sight is dangling, so a caller in the middle of a loop must return at once; the zero count makes
// later loops do nothing.
void VRBSightBase::del() {
  for (int i = 0; i < sightNum; ++i) {
    if (g_pFenwirth != nullptr) g_pFenwirth->delSight(&sights[i]);
    sights[i].colli.terminate();
  }
  delete[] sights;
  sights = nullptr;
  sightNum = 0;
  liveNum = 0;
  valid = false;
}

void VRBSightBase::initStruct() {
  for (int i = 0; i < sightNum; ++i) {
    SSight& s = sights[i];
    s.on = false;
    s.offset = s.pos = s.screenPos = s.layoutPos = s.layoutDir = {0, 0, 0};
    s.baseRadius = s.radius = s.screenRadius = 0;
    s.reticleScale = 0;
    s.reticleSlot = s.timerSlot = -1;
    s.color = _sColor8(255, 255, 255, 255);
    s.type = 0;
    // Life and shown life start equal because the timed step takes a difference between them as a
    // hit.
    s.life = s.lifeMax = s.lifeShown = 1.0f;
    s.colli.init({kColliRadius, kColliType});
    s.colli.setMatrixPtr(matrix, 0);
    // The hit state stays until it is cleared by hand, which the timed step does just before it
    // runs the collider.
    s.colli.m_bAutoHitClear = false;
    s.score.init();
  }
}

void VRBSightBase::setON() {
  valid = true;
  for (int i = 0; i < sightNum; ++i) {
    sights[i].on = true;
    setVisible(sights[i].reticleSlot, true);
    setVisible(sights[i].timerSlot, true);
  }
}

void VRBSightBase::setOFF() {
  valid = false;
  for (int i = 0; i < sightNum; ++i) {
    sights[i].on = false;
    setVisible(sights[i].reticleSlot, false);
    setVisible(sights[i].timerSlot, false);
  }
}

// The base radius is kept apart from the working one so that scaling can start from it afresh;
// here both and the collider are brought to the same value.
void VRBSightBase::setRadius(float r) {
  for (int i = 0; i < sightNum; ++i) {
    sights[i].baseRadius = sights[i].radius = r;
    sights[i].colli.setRadius(r);
  }
}

void VRBSightBase::setColor(_sColor8 c) {
  for (int i = 0; i < sightNum; ++i) sights[i].color = c;
}

void VRBSightBase::setOffset(_sVector3d v) {
  for (int i = 0; i < sightNum; ++i) sights[i].offset = v;
}

// Sets the shown life as well, so the timed step sees no change and plays no hit. A negative value
// is ignored.
void VRBSightBase::initLife(float l) {
  if (l < 0) return;
  for (int i = 0; i < sightNum; ++i) sights[i].life = sights[i].lifeMax = sights[i].lifeShown = l;
}

// Leaves the shown life alone, so the next timed step treats a changed value as a hit: it books
// the score and plays the effect.
void VRBSightBase::setLife(float l) {
  if (l < 0) return;
  for (int i = 0; i < sightNum; ++i) sights[i].life = l;
}

void VRBSightBase::setSightType(int t) {
  if (t > 4) return;
  for (int i = 0; i < sightNum; ++i) sights[i].type = t;
}

// A given point takes precedence over the matrix's translation. The offset is in the matrix's own
// axes: with a quarter turn about y, an offset of (0, 0, 2) moves the point by (2, 0, 0).
_sVector3d VRBSightBase::follow(const _sMatrix34* m, const _sVector3d* v, const _sVector3d& offset) {
  _sVector3d p = m != nullptr ? translation(*m) : _sVector3d{0, 0, 0};
  if (v != nullptr) p = *v;
  // An offset is turned with the matrix; a set without one keeps its point.
  if (!isZero(offset) && m != nullptr) p = add(p, rotateSightBase(*m, offset));
  return p;
}

void VRBSightBase::calc() {
  for (int i = 0; i < sightNum; ++i) {
    SSight& s = sights[i];
    if (!s.on) {
      // Resetting the counter while hidden makes the sound and the pop-in play again at the next
      // setON.
      counter = 0;
      continue;
    }
    if (counter == 0) sound(kSoundAppear);
    s.pos = follow(matrix, position, s.offset);
    getProjectSprite(&s.screenPos, &s.pos, nullptr);
    s.screenRadius = getProjectLength(&s.pos, s.radius, nullptr);
    f32 scale = s.screenRadius;
    // The reticle shrinks to its proper size over ten steps: 10 times the radius at counter 0, 5.5
    // times at 5 and exactly 1 at 10.
    if (counter <= 10) scale *= static_cast<f32>(10 - counter) * 9.0f / 10.0f + 1.0f;
    // Of each seven counts, 0 to 2 are yellow and 3 to 6 red, since 3 / 6 is no longer below one
    // half.
    s.color = blink(static_cast<f32>(getCounter() % 7) / 6.0f < 0.5f);
    if (g_pFenwirth != nullptr) g_pFenwirth->calcSight(&s, scale, 100.0f);
    ++counter;
  }
}

// --- projections -----------------------------------------------------------

float VRBSightBase::getProjectLength(const _sVector3d* p, float len, const _sMatrix34* m) {
  // With a matrix, the point is local to it and goes to world space first; without one it is taken
  // as a world position already.
  const _sVector3d q = m != nullptr ? add(rotateSightBase(*m, *p), translation(*m)) : *p;
  _sVector3d screen;
  VRBEnemyBase::getProjectXYZ(&screen, &q, kGameCamera, nullptr);
  // At or behind the camera a sight has no size on the screen (a negative
  // or endless radius would take every shot).
  if (screen.z <= FLT_EPSILON) return 0.0f;
  return VRBEnemyBase::getProjectLength(&q, len, kGameCamera, nullptr);
}

void VRBSightBase::getProject(_sVector3d* out, const _sVector3d* p, const _sMatrix34* m) {
  VRBEnemyBase::getProject(out, p, kGameCamera, m);
}

void VRBSightBase::getProjectSprite(_sVector3d* out, const _sVector3d* p, const _sMatrix34* m) {
  VRBEnemyBase::getProjectSprite(out, p, kGameCamera, m);
}

// --- the timed set ---------------------------------------------------------

void VRBSightTimeModule::init(_sMatrix34* m, int timeUp, int warnStart, int n, bool withCollision, int type) {
  matrix = m;
  position = nullptr;
  allocate(std::max(n, 0));
  initStruct();
  makeSlots();
  for (int i = 0; i < sightNum; ++i) sights[i].type = type;
  setOFF();
  setTimeUpCount(timeUp);
  setWarnStartCount(warnStart);
  timeUpFrames = 0;
  brokenWait = 0;
  timeUpLength = 10;
  counter = 0;
  scaleStep = 0;
  collision = withCollision;
  soundHitBreak = true;
  effectHitBreak = true;
  timeUpScale = false;
}

// Restarts the clock and the closing shrink while leaving sights, lives, radii and slots as they
// are.
void VRBSightTimeModule::reinit(int timeUp, int warnStart) {
  setTimeUpCount(timeUp);
  setWarnStartCount(warnStart);
  timeUpFrames = 0;
  brokenWait = 0;
  timeUpLength = 10;
  counter = 0;
}

// A sight of type 2 shows its life in fifths, and only a hit that crosses into another fifth gets
// the full effect. With a full life of 100, going from 90 to 85 stays in the same fifth and just
// sounds the small cue, 85 to 70 plays the hit effect, and 25 to 15 leaves less than one fifth and
// plays the break effect without a cue.
void VRBSightTimeModule::hitEffect(SSight& s, int dataNo) {
  int trunk = kHitTrunk;
  u32 cue = soundHitBreak ? kSoundHit : 0;
  if (s.type == 2) {
    const f32 step = s.lifeMax * 0.2f;
    if (static_cast<int>(s.lifeShown / step) == static_cast<int>(s.life / step)) {
      if (soundHitBreak) sound(kSoundSameFifth);
      return;
    }
    if (s.life / step < 1.0f) {
      trunk = kBreakTrunk;
      cue = 0;
    }
  }
  if (cue != 0) sound(cue);
  if (g_pFenwirth == nullptr) return;
  const int slot = g_pFenwirth->set(dataNo, s.layoutPos, _sVector3d{0, 0, 0}, vrbFenwirth::MOVE_EULER, trunk);
  // The effect may get no slot, and the index is checked before it is used to write scale and
  // colour.
  if (slot < 0 || slot >= vrbFenwirth::kSlotNum) return;
  vrbFenwirth::SSlot& fx = g_pFenwirth->m_slot[slot];
  fx.iDrawGroup = 0;
  fx.fScale = s.reticleScale;
  fx.color[0] = s.color.b;
  fx.color[1] = s.color.g;
  fx.color[2] = s.color.r;
  fx.color[3] = s.color.a;
}

// Works in two passes. The first places the sights, runs their colliders and handles changed
// lives; between them the shared clock sounds its cues and may delete the set; the second colours,
// scales and draws what is left.
void VRBSightTimeModule::calc() {
  if (!valid) return;
  const int dataNo = g_pFenwirth != nullptr ? g_pFenwirth->getDataNo("ok_sp_game.fnr", 0) : -1;
  for (int i = 0; i < sightNum; ++i) {
    SSight& s = sights[i];
    const _sMatrix34* m = collision ? s.colli.getMatrixPtr(0) : matrix;
    s.pos = m != nullptr ? translation(*m) : _sVector3d{0, 0, 0};
    // The size is measured at the point without the offset, and the position is then worked out
    // again with it for drawing.
    s.screenRadius = getProjectLength(&s.pos, s.radius, nullptr);
    s.pos = follow(m, nullptr, s.offset);
    getProjectSprite(&s.screenPos, &s.pos, nullptr);
    if (collision) {
      // Clearing first means that the flags and the hit describe this step alone. It also drops
      // the reported mark of the step before.
      s.colli.m_bHit = false;
      s.colli.m_iHitFlags = 0;
      s.colli.calc();
    }
    // The owner lowers the life between steps, through decLife or setLife, and the hit is noticed
    // here. A break made by decLife does not show up, as that lowers both values together; one
    // made by setLife(0) does.
    if (s.life != s.lifeShown) {
      s.score.set(&s.colli);
      hitEffect(s, dataNo);
      s.lifeShown = s.life;
      if (collision && effectHitBreak) {
        if (s.life <= 0) {
          s.colli.m_iHitFlags |= kFlagBroken;
          s.score.report(s.score.lastPlayer);
        } else {
          s.colli.m_iHitFlags |= kFlagHitInSight;
        }
      }
    }
  }
  if (sightNum > 0) {
    const int c = getCounter();
    // Sounds once for each sight as its turn comes: with an interval of 10 and three sights, at
    // counts 0, 10 and 20.
    if (c % s_iSightAppInterval == 0 && c / s_iSightAppInterval < sightNum) sound(kSoundAppear);
    if (liveNum <= 0) {
      if (brokenWait > 20) {
        del();
        return;  // the sights are gone
      }
      ++brokenWait;
    } else {
      const int r = timeUpCount - c;
      if (r < warnStartCount) {
        // The warning quickens as time runs out. With 200 frames left the shift is 5 and it sounds
        // every 32 frames, with 100 left every 8, and below 60 every 4.
        const int shift = std::clamp(r / 60 + 2, 2, 5);
        if (r % (1 << shift) == 0) sound(kSoundAppear);
      }
    }
    if (isTimeUp()) {
      // A frame count of 0 marks the first step after the time is up, so beginTimeUp is called
      // once, and not for a set whose sights are all broken.
      if (timeUpFrames == 0 && liveNum > 0) beginTimeUp();
      if (timeUpFrames >= timeUpLength) {
        del();
        return;  // the sights are gone
      }
      ++timeUpFrames;
    }
    ++counter;
  }
  for (int i = 0; i < sightNum; ++i) {
    SSight& s = sights[i];
    const int c = getCounter();
    if (c < timeUpCount - kBlinkFrames) {
      // Goes from 0 to 1 over the time before the blinking. The colour starts at (0, 0.5, 1),
      // reaches (0, 1, 0.5) halfway, where both branches agree, and ends near (1, 0.7, 0.2).
      const f32 t = static_cast<f32>(c) / static_cast<f32>(timeUpCount - kBlinkFrames);
      if (t < 0.5f) {
        s.color = _sColor8(channel(0.0f), channel(0.5f + t), channel(1.0f - t), 229);
      } else {
        const f32 u = t - 0.5f;
        s.color = _sColor8(channel(2 * u), channel(1.0f - 0.6f * u), channel(0.5f - 0.6f * u), 229);
      }
    } else {
      s.color = blink(static_cast<f32>(c % 11) / 10.0f < 0.5f);
    }
    // Counts from this sight's own turn: with an interval of 10, sight 2 at count 25 is 5 frames
    // old and is drawn at 5.5 times its size.
    const int d = c - i * s_iSightAppInterval;
    if (d < 0) {
      // Not appeared yet: its slots stay hidden.
      setVisible(s.reticleSlot, false);
      setVisible(s.timerSlot, false);
      continue;
    }
    f32 scale = s.screenRadius;
    if (timeUpFrames == 0) {
      if (d <= 10) scale *= static_cast<f32>(10 - d) * 9.0f / 10.0f + 1.0f;
    } else {
      // Closes the sight evenly once the time is up: with a length of 10, frame 5 draws it at half
      // size and frame 10 at nothing.
      scale *= 1.0f - static_cast<f32>(timeUpFrames) / static_cast<f32>(timeUpLength);
    }
    if (timeUpScale) {
      const int k = timeUpCount - counter;
      if (k <= 0) {
        s.baseRadius = s.radius = 0;
      } else if (k < 10) {
        // Dividing by the frames left takes off the same amount each time: a radius of 90 becomes
        // 80 at k = 9, 70 at k = 8 and 0 at k = 1. The base radius is overwritten, so the shrink
        // is lasting.
        s.baseRadius = s.radius = s.baseRadius - s.baseRadius / static_cast<f32>(k);
      }
    }
    // Share of the time used up, in percent: count 300 of 600 gives 50. A time of 0 gives a full
    // 100 and avoids the division.
    const f32 timer = timeUpCount > 0 ? static_cast<f32>(c) / static_cast<f32>(timeUpCount) * 100.0f : 100.0f;
    if (g_pFenwirth != nullptr) g_pFenwirth->calcSight(&s, scale, timer);
  }
}

// True means that the sight is broken, including on later calls, which change nothing more. A hit
// that leaves some life lowers only the life, so the next step books it and plays its effect;
// damage equal to the life breaks the sight.
bool VRBSightTimeModule::decLife(float amount, int n) {
  if (!usable(n)) return false;
  SSight& s = sights[n];
  if (s.life <= 0) return true;
  if (s.life - amount > 0) {
    s.life -= amount;
    return false;
  }
  // The breaking shot is booked here: the shown life drops with the life so
  // the frame step leaves the break (effect and report) to the owner, and
  // that step would otherwise never book it; the owner's report then
  // credits nobody after a one-shot break.
  s.score.set(&s.colli);
  s.life = 0;
  s.on = false;
  // Unlinking the collider goes with hiding the sight, and when the last live one breaks the whole
  // set is switched off.
  s.colli.m_bLinkEnable = false;
  s.lifeShown = 0;
  if (--liveNum <= 0) setOFF();
  return true;
}

VRBCollisionNoModelModule* VRBSightTimeModule::checkCollisionNoModel(int n) {
  if (!usable(n)) return nullptr;
  return sights[n].colli.m_bHit ? &sights[n].colli : nullptr;
}

VRBCollisionNoModelModule* VRBSightTimeModule::get_colli_nomodel_mod(int n) {
  return usable(n) ? &sights[n].colli : nullptr;
}

void VRBSightTimeModule::setSightColliMatrixPointer(_sMatrix34* m, int n) {
  if (usable(n)) sights[n].colli.setMatrixPtr(m, 0);
}

// Multiplies the current radius, so calls add up: 6 scaled by 0.5 twice gives 1.5.
void VRBSightTimeModule::setSightColliScale(float f, int n) {
  if (usable(n)) sights[n].colli.setRadius(sights[n].colli.m_Sphere.m_fRadius * f);
}

bool VRBSightTimeModule::check_hit_in_sight(int n, _sVector3d p) {
  if (!usable(n) || !sights[n].on) return false;
  const SSight& s = sights[n];
  // The sight's sprite position and the game-view pixel share their origin
  // and scale: the game view is the whole window, as wide as the sprite
  // space of its camera.
  const f32 dx = p.x - s.screenPos.x, dy = p.y - s.screenPos.y;
  // Comparing squares avoids the root. The rim itself is outside (3 and 4 away with a radius of 5
  // misses), and a radius of 0, as for a sight behind the camera, takes no shot.
  return dx * dx + dy * dy < s.screenRadius * s.screenRadius;
}

bool VRBSightTimeModule::report_for_aisyo(int n) {
  if (!usable(n)) return false;
  SSight& s = sights[n];
  // The mark stops a second report until the next step clears the flags; the broken flag carries
  // the same bit.
  if ((s.colli.m_iHitFlags & kFlagReported) != 0) return false;
  s.colli.m_iHitFlags |= kFlagReported;
  s.score.report(s.score.lastPlayer);
  return true;
}

bool VRBSightTimeModule::debug_get_pos(int n, _sVector3d& out) {
  if (!usable(n) || !sights[n].on) return false;
  // Gives the collider matrix's own position, without the sight's offset.
  const _sMatrix34* m = sights[n].colli.getMatrixPtr(0);
  if (m == nullptr) return false;
  out = translation(*m);
  return true;
}

int VRBSightTimeModule::get_sight_type(int n) { return usable(n) ? sights[n].type : -1; }

// Acts only while some player is kidnapped. Trigger presses of either player widen the sights
// together, and the clock narrows them again by one step per period.
void VRBSightTimeModule::set_scale_up_down(int slow) {
  bool kidnapped = false;
  for (acpPlayer** p : PlayerAddr) kidnapped = kidnapped || (*p != nullptr && (*p)->isKidnap());
  if (!kidnapped) return;
  for (acpPlayer** p : PlayerAddr) {
    if (*p != nullptr && (*p)->plcheckTrgOnStartB(false)) ++scaleStep;
  }
  // A `slow` of 2 loses one step every 30 frames. The lower bound keeps the remainder below from
  // dividing by zero.
  const int period = std::max(10 * slow + 10, 1);
  if (counter % period == 0 && scaleStep > 0) --scaleStep;
  // No steps give 0.3, one step 0.9, and the factor stops at 2.0 from step 12 on. It is applied to
  // the base radius, so it does not build up from frame to frame.
  const f32 factor = scaleStep == 0 ? 0.3f : std::min(2.0f, 0.8f + 0.1f * static_cast<f32>(scaleStep));
  for (int i = 0; i < sightNum; ++i) {
    sights[i].radius = sights[i].baseRadius * factor;
    if (collision) sights[i].colli.setRadius(sights[i].radius);
  }
}
