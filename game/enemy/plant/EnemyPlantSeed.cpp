// One seed: its set-up, modes, rise, pause and flight at the view, strike,
// death and end.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/plant/EnemyPlantSeed.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/BankManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

const VRBEnemySpeciesData<VRBEnemyCollisionNoModelModule> EnemySeedData = {
    TEnemySeed::kKind, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr};

namespace {

constexpr float kPiSeed = std::numbers::pi_v<float>;
constexpr float deg(float d) { return d * (kPiSeed / 180.0f); }

// The screen sides of the flight's end, as fractions of the game view:
// x from, x to, and the swerve's sign (a seed aimed left swerves left).
struct SeedSide {
  float x0, x1, sign;
};
// Fractions of the view's width: on a view 1000 pixels wide the first row gives an x from 30 to
// 230, the second from 770 to 970.
constexpr SeedSide kSides[2] = {{0.03f, 0.23f, 1.0f}, {0.77f, 0.97f, -1.0f}};
constexpr float kTargetY0 = 0.70f, kTargetY1 = 0.90f;

float randomUnit() { return ov::_sRandom::getRandMT_F32(); }

int layoutNo(const char* name) { return g_pBankManager != nullptr ? g_pBankManager->getFNDataNo(name, 0) : -1; }

}  // namespace

TEnemySeed::TEnemySeed(const _sVector3d& from, const _sVector3d& to, int frames, float life)
    : VRBEnemySpecies(EnemySeedData) {
  // Pushes the seed on the front of the list; live_prev keeps its null default, which marks the
  // head.
  live_next = s_live;
  if (s_live != nullptr) s_live->live_prev = this;
  s_live = this;
  model.entryWorldMatrix(&model_matrix);
  init(from, to, frames, life);
}

TEnemySeed::~TEnemySeed() {
  // Comes first because the sight and the glow were both handed the address of model_matrix, which
  // dies with this object.
  endEffects();
  if (manager != nullptr) manager->destMember(this);
  manager = nullptr;
  // Each neighbour is joined to the other, and the head moves on only when it was this seed, so a
  // first, middle, last or sole entry all unlink correctly.
  if (live_prev != nullptr) live_prev->live_next = live_next;
  if (live_next != nullptr) live_next->live_prev = live_prev;
  if (s_live == this) s_live = live_next;
  // The shot sphere follows the model's matrix, which goes first.
  m_Collision.initMatrixPtr(nullptr, 0);
}

void TEnemySeed::init(const _sVector3d& from, const _sVector3d& to, int frames, float life) {
  delay = frames;
  if (g_pBankManager != nullptr) g_pBankManager->initModel(&model, kModel, 0);
  model_matrix = _sMatrix34::unit;
  model_matrix.m[0][3] = from.x;
  model_matrix.m[1][3] = from.y;
  model_matrix.m[2][3] = from.z;

  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  m_Collision.init({kShotRadius, kShotType});
  m_Collision.initMatrixPtr(&model_matrix, 0);

  sight_radius = 10.0f;
  sight_on = 0;
  initMenu();
  attachProcs();

  m_Modules.m_CameraModule.setPriority(3);
  m_Modules.m_LifeModule.setLifeMax(life, true);
  m_Modules.m_BodyModule.initSphere(kBodyRadius);

  position = from;
  start = from;
  angle.x = deg(randomUnit() * 360.0f);
  angle.y = deg(randomUnit() * 360.0f);
  angle.z = deg(randomUnit() * 360.0f);
  spare_angle = deg(randomUnit() * 360.0f);
  scale = {1, 1, 1};
  hover = to;
  spare_random = static_cast<s32>(ov::_sRandom::getRandMT_U32() % 300u);
  mode_frames = 0;
  mode = MODE_RISE;
  manager = nullptr;
  sound_handle = 0;
  total_frames = 0;
  m_Modules.m_MoveModule.m_vPos = position;

  // The flight ends low on one side of the view, 20 units in front of the
  // camera; it starts from the top edge above that point.
  const float W = getDrawSizeX(), H = getDrawSizeY();
  const SeedSide& side = kSides[ov::_sRandom::getRandMT_U32() & 1u];
  const float x = W * (side.x0 + (side.x1 - side.x0) * randomUnit());
  const float y = H * (kTargetY0 + (kTargetY1 - kTargetY0) * randomUnit());
  const acpCamera* camera = gEnemyManager_getCam();
  const float range = camera != nullptr ? camera->fFar - camera->fNear : 0.0f;
  // The depth is a fraction of the near-to-far range: with near 1 and far 1001, 20 units become
  // 0.02. Without a camera or a positive range it stays 0.
  const float depth = range > 0.0f ? kScreenDepth / range : 0.0f;
  screen_target = {x, y, depth};
  screen_start = {x, 0.0f, depth};

  // Across the line of sight, so the swerve reads as a sideways sweep.
  const _sVector3d eye = camera != nullptr ? camera->vPosition : _sVector3d::zero;
  // The cross product with the up axis is always horizontal. It vanishes when the eye is straight
  // above or below the launch point, and the zero direction then means no swerve.
  const _sVector3d across = ov::_sSerial::cross(eye - from, {0, 1, 0});
  const float l = ov::_sSerial::length(across);
  swerve_dir = l > 0.0f ? across * (1.0f / l) : _sVector3d::zero;
  // An amplitude of 1 to 10 world units; the side's sign picks the direction along swerve_dir.
  swerve_amp = (1.0f + 9.0f * randomUnit()) * side.sign;

  effect_slot = g_pFenwirth != nullptr ? g_pFenwirth->set(layoutNo(kGlow), &model_matrix, true) : -1;
}

void TEnemySeed::draw() { addModel(&model); }

void TEnemySeed::endGlow() {
  if (effect_slot >= 0 && g_pFenwirth != nullptr) g_pFenwirth->del(effect_slot);
  // Resetting to -1 makes a repeated call harmless: a strike or a death ends the glow, and the
  // destructor comes through here again.
  effect_slot = -1;
}

void TEnemySeed::endEffects() {
  if (sight_on != 0) {
    sight.del();
    sight_on = 0;
  }
  endGlow();
  if (sound_handle != 0) vrbAudio_release_keep_add_base(sound_handle, false);
  sound_handle = 0;
}

void TEnemySeed::beginDeathFunc() {
  if (g_pFenwirth != nullptr) {
    const float crashScale = kCrashScale;
    g_pFenwirth->set(layoutNo(kCrash), position, _sVector3d::zero, &crashScale, vrbFenwirth::MOVE_POS_DIR, 0);
  }
  endEffects();
  mode_frames = 0;
  // The next AI step finds this mode and asks for termination; the motion step leaves the model
  // where it is.
  mode = MODE_END;
}

int TEnemySeed::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  // An inclusive range test, so it depends on the order of the enum's values.
  if (item >= VRBEnemySoundModule::SE_HIT_NODAMAGE && item <= VRBEnemySoundModule::SE_SIGHT_BREAK_LAST) {
    return kHitCode;
  }
  return item == VRBEnemySoundModule::SE_DEATH ? kDeathCode : -1;
}

void TEnemySeed::ebProcessPrevFunc() {
  ++total_frames;
  ++mode_frames;
}

void TEnemySeed::strike() {
  const float W = getDrawSizeX(), H = getDrawSizeY();
  m_Modules.m_AttackModule.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE{0}, VRBEnemyAttackModule::POSTYPE_SCREEN,
                                     {0.5f * W, 0.5f * H, 0.0f}, 0.0f);
  endEffects();
}

void TEnemySeed::ebProcessAIFunc() {
  const float life = m_Modules.m_LifeModule.m_fLife;
  if (sight_on != 0) {
    sight.setLife(life);
    sight.setRadius(sight_radius);
    sight.calc();
  }
  switch (mode) {
    case MODE_RISE:
      // Strictly greater, so the rise still holds when mode_frames equals delay and the motion
      // step can reach the hover point exactly.
      if (mode_frames > delay) {
        sight_on = 1;
        sight.init(&model_matrix, kSightTime, 1, 1, false, 2);
        sight.initLife(life);
        sight_radius = 5.0f;
        sight.setRadius(sight_radius);
        // Chosen once, from the life left at the end of the rise: 20 gives type 2, while a seed
        // already shot down to 15 gives type 1.
        sight.setSightType(life > kStrongLife ? 2 : 1);
        sight.setON();
        mode_frames = 0;
        mode = MODE_PAUSE;
      }
      break;
    case MODE_PAUSE:
      // The floor of 5 holds until the scale passes about 1.43; at the full scale of 4 the radius
      // is 14. The sight receives it on the next call, since setRadius runs above the switch.
      sight_radius = std::max(5.0f, 3.5f * scale.x);
      if (mode_frames > 1) {
        // The flight path is measured from hover, so taking the actual position here avoids a jump
        // at its first frame.
        hover = position;
        mode_frames = 0;
        mode = MODE_FLIGHT;
      }
      break;
    case MODE_FLIGHT:
      sight_radius = std::max(5.0f, 3.5f * scale.x);
      // The handle check keeps the cue from being requested again while one is held.
      if (sound_handle == 0 && mode_frames >= kFlightCueFrame) {
        sound_handle = vrbAudio_request_keep_add_base(kFlightCue, 0, false, true);
      }
      if (mode_frames >= kFlightFrames) {
        strike();
        mode_frames = 0;
        mode = MODE_STRUCK;
      }
      break;
    case MODE_STRUCK:
      mode_frames = 0;
      mode = MODE_END;
      break;
    case MODE_END:
      // Asked for once: the mode moves on to MODE_WAIT, which falls to the default case.
      setTerminate(true);
      mode_frames = 0;
      mode = MODE_WAIT;
      break;
    default: break;
  }
}

// Reading the push also clears it, so a second call in the same step would return zero; callers
// that need it twice keep a copy.
_sVector3d TEnemySeed::takePush() {
  VRBBodyCollisionModule& body = m_Modules.m_BodyModule;
  const _sVector3d p = body.m_vecCorrect;
  body.m_vecLastCorrect = body.m_vecCorrect;
  body.m_vecCorrect = {0, 0, 0};
  return p;
}

void TEnemySeed::buildMatrix() {
  const float cx = std::cos(angle.x), sx = std::sin(angle.x);
  const float cy = std::cos(angle.y), sy = std::sin(angle.y);
  const float cz = std::cos(angle.z), sz = std::sin(angle.z);
  const _sMatrix34 rz = {{{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}}};
  const _sMatrix34 ry = {{{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}}};
  const _sMatrix34 rx = {{{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}}};
  // With the translation in the last column, vectors multiply on the right: the model turns about
  // x first, then y, then z.
  _sMatrix34 m = rz * ry * rx;
  const float s[3] = {scale.x, scale.y, scale.z};
  for (int r = 0; r < 3; ++r) {
    // Scaling whole columns stretches the model along its own axes before it is turned.
    for (int c = 0; c < 3; ++c) m.m[r][c] *= s[c];
  }
  m.m[0][3] = position.x;
  m.m[1][3] = position.y;
  m.m[2][3] = position.z;
  model_matrix = m;
  m_Modules.m_MoveModule.m_vPos = position;
}

void TEnemySeed::ebProcessMotionFunc() {
  // The seed places its model itself: the framework's transform is skipped.
  m_Modules.m_MoveModule.m_bSkipOnce = true;
  switch (mode) {
    case MODE_RISE: {
      // Only hover takes the push, because position is rebuilt from start and hover each frame.
      // The push therefore shows in proportion to the rise: about 71% of it at half the delay.
      hover += takePush();
      // A delay of zero or less would divide by zero or run backwards; 1 puts the seed straight at
      // its hover point.
      const float s = delay > 0 ? static_cast<float>(mode_frames) / static_cast<float>(delay) : 1.0f;
      // Eases out: fast off the tip, settling at the hover point.
      position = start + (hover - start) * std::sin(deg(90.0f) * s);
      angle.z += deg(10.0f);
      angle.y += deg(10.0f);
      spare_angle += deg(1.0f);
      break;
    }
    case MODE_PAUSE: {
      const _sVector3d p = takePush();
      position += p;
      hover += p;
      angle.z += deg(10.0f);
      angle.y += deg(10.0f);
      break;
    }
    case MODE_FLIGHT: {
      const _sVector3d p = takePush();
      position += p;
      hover += p;
      const float t = static_cast<float>(mode_frames) / static_cast<float>(kFlightFrames);
      // The aim slides down from the view's top edge; un-projected through
      // this frame's camera, it keeps the seed coming at a moving view.
      const _sVector3d q = screen_start + (screen_target - screen_start) * (t * t);
      _sVector3d w;
      getUnProject(&w, &q, nullptr);
      // w is rebuilt from the screen each frame, so this shift lasts one frame; hover carries the
      // push on, with a weight that fades as 1 - sqrt(t).
      w += p;
      // The square root covers ground early, about 71% by frame 30. The sine is zero at both ends
      // and full at the middle, so the swerve bends the path without moving its start or end.
      position = hover + (w - hover) * std::sqrt(t) + swerve_dir * (swerve_amp * std::sin(deg(180.0f) * t));
      // The spin quickens from 3 degrees a frame at the start to 33 at the end.
      const float d = deg(3.0f + 30.0f * t);
      angle.y += d;
      angle.z += 0.1f * d;
      angle.x += 0.1f * d;
      spare_angle += deg(1.0f);
      // Size stays 1 up to frame 15, then grows evenly: 2 at frame 30, 4 at frame 60.
      const float k = std::min(4.0f, std::max(1.0f, 4.0f * t));
      scale = {k, k, k};
      break;
    }
    // Returns before buildMatrix, so the model keeps its last placement once the flight or the
    // seed's life is over.
    default: return;
  }
  buildMatrix();
}
