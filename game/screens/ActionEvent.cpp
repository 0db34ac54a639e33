// The push event's phases and its camera-space models.
#include "game/screens/ActionEvent.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "platform/arcade/input/Interface.h"

namespace {

constexpr f32 kAePi = 3.14159265358979f;
constexpr f32 kAeQuarter = kAePi / 2.0f;

// Share of the target reached, for the gauge's fill: 30 of 60 gives 0.5 and 75 of 60 stays at 1.
// Raising the target to at least 1 keeps the division defined.
f32 aeShare(int pushes, int target) {
  return std::min(1.0f, static_cast<f32>(pushes) / static_cast<f32>(std::max(target, 1)));
}

bool aePushed(unsigned long port) { return _sInterface::getStickAY(port) > acpActionEvent::kPushLevel; }

}  // namespace

const ov::_sSerial::_sVector3d acpActionEvent::kBase[2] = {{-3.0f, 3.4f, -14.0f}, {3.0f, 3.4f, -14.0f}};

acpActionEvent::acpActionEvent() {
  for (int p = 0; p < 2; ++p) {
    for (int r = 0; r < MODEL_NUM; ++r) {
      // The matrices are registered once, here. put() later rewrites their contents without
      // registering them again.
      m_matrix[p][r] = ov::_sSerial::_sMatrix34::unit;
      m_model[p][r].entryWorldMatrix(&m_matrix[p][r]);
      m_model[p][r].enableUseViewMatrix(false);
    }
  }
}

void acpActionEvent::init(int pushTime, int a, int b) {
  m_iPushTime = pushTime > 0 ? pushTime : 1;
  m_iParamA = a;
  m_iParamB = b;
  m_iPhase = PHASE_READY;
  m_iCount = kReadyFrames;
  m_bSuccess1P = m_bSuccess2P = false;
  m_iTarget1P = m_iTarget2P = kTarget;
  m_iPush1P = m_iPush2P = 0;
  if (acpCameraManager* cameras = acpCameraManager::getMain()) {
    cameras->select(acpCameraManager::CAMERA_GAME_EVENT, false, true);
  }
}

void acpActionEvent::exec() {
  switch (m_iPhase) {
    case PHASE_READY:
      // Remainders 11 to 29 show the marks, so each 30 counts hold 19 visible frames and 11 blank
      // ones. The first frame, at 180, has remainder 0 and is blank.
      if (m_iCount % 30 > 10) {
        for (int p = 0; p < 2; ++p) put(p, MODEL_READY, kBase[p], 0.0f);
      }
      if (--m_iCount < 0) {
        m_iPhase = PHASE_PUSH;
        m_iCount = m_iPushTime;
      }
      return;
    case PHASE_PUSH: {
      // Runs from 0 to exactly 1: with a push time of 300, count 300 gives 0, 150 gives 0.5 and
      // the last frame, at 0, gives 1.
      const f32 elapsed = 1.0f - static_cast<f32>(m_iCount) / static_cast<f32>(m_iPushTime);
      put1P(elapsed, aeShare(m_iPush1P, m_iTarget1P));
      put2P(elapsed, aeShare(m_iPush2P, m_iTarget2P));
      // Counted after the gauges are queued, so a push shows on the bar one frame later. The test
      // is on the level, so a stick held up adds one per frame.
      if (aePushed(kPort1P)) ++m_iPush1P;
      if (aePushed(kPort2P)) ++m_iPush2P;
      if (--m_iCount < 0) {
        m_iPhase = PHASE_RESULT;
        m_iCount = kReadyFrames;
        // Judged after the last frame's pushes are added, so a push on that frame still counts.
        m_bSuccess1P = m_iPush1P >= m_iTarget1P;
        m_bSuccess2P = m_iPush2P >= m_iTarget2P;
      }
      return;
    }
    case PHASE_RESULT: {
      put1P(1.0f, aeShare(m_iPush1P, m_iTarget1P));
      put2P(1.0f, aeShare(m_iPush2P, m_iTarget2P));
      const bool success[2] = {m_bSuccess1P, m_bSuccess2P};
      for (int p = 0; p < 2; ++p) {
        ov::_sSerial::_sVector3d at = kBase[p];
        // Moves the mark from z -14 to -13.9, in front of the dial, which ends at -13.95.
        at.z += kMarkLift;
        put(p, success[p] ? MODEL_SUCCESS : MODEL_FAILURE, at, 0.0f);
      }
      if (--m_iCount < 0) {
        m_iPhase = PHASE_IDLE;
        m_iCount = 0;
        if (acpCameraManager* cameras = acpCameraManager::getMain()) {
          cameras->select(acpCameraManager::CAMERA_GAME, true, false);
        }
      }
      return;
    }
    default: return;
  }
}

void acpActionEvent::putGauge(int player, float elapsed, float fill) {
  const ov::_sSerial::_sVector3d& base = kBase[player];
  put(player, MODEL_BASE_A, base, 0.0f);
  put(player, MODEL_BASE_B, base, 0.0f);
  put(player, MODEL_TURNED, base, kAeQuarter);
  // The bar's origin is the base plus (-0.6, 0, 0) turned a quarter turn.
  put(player, MODEL_GAUGE, {base.x, base.y - kGaugeDrop, base.z}, kAeQuarter, fill);
  put(player, MODEL_DIAL, {base.x, base.y, base.z + kDialLift * elapsed}, -2.0f * kAePi * elapsed);
}

void acpActionEvent::put(int player, int role, const ov::_sSerial::_sVector3d& pos, float angle, float scaleX) {
  const f32 c = std::cos(angle);
  const f32 s = std::sin(angle);
  // The scale multiplies the first column, so it acts along the model's own x before the turn. At
  // a quarter turn with scaleX 0.5 that column is about (0, 0.5, 0): the gauge grows upward on
  // screen.
  m_matrix[player][role] = {{{c * scaleX, -s, 0.0f, pos.x}, {s * scaleX, c, 0.0f, pos.y}, {0.0f, 0.0f, 1.0f, pos.z}}};
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pSceneManager8 != nullptr) {
    g_pAcpMain->m_pSceneManager8->addModel(&m_model[player][role]);
  }
}
