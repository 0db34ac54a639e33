// acpActionEvent: the timed two-player push event. After a blinking ready
// phase both players push their sticks as often as they can while a dial
// turns through the time; each player's gauge fills with the pushes, and at
// the end each gets a success or a failure mark. Nothing in the game
// creates it; an owner would drive it:
//
//   acpActionEvent event;               // sixteen camera-space models
//   event.init(300, 0, 0);              // 300 frames of pushing; camera 4
//   while (event.m_iPhase != acpActionEvent::PHASE_IDLE) event.exec();
//   // camera 2 again; m_bSuccess1P and m_bSuccess2P hold the outcome
//
// Phases: ready (countdown 180 to 0, 181 frames, the ready marks shown
// while countdown % 30 > 10), pushing (push time + 1 frames; a frame whose
// stick A y is above 0x4000 counts one push, port 2 for player 1 and port 4
// for player 2), results (181 frames), then idle. A player succeeds with at
// least 60 pushes.
//
// Models: per player eight standard models drawn without the view matrix,
// by role (ModelRole). The event names no file for their shapes: the owner
// binds them (for instance vrbBankManager::initModel on m_model[p][role])
// before the event draws anything; an unbound model is queued and draws
// nothing. Each model's matrix is the event's own (m_matrix).
//
// Units: camera space (x right, y up, the viewer on +z), radians, frames.
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"

class acpActionEvent {
 public:
  enum Phase : s32 { PHASE_IDLE = 0, PHASE_READY = 1, PHASE_PUSH = 2, PHASE_RESULT = 3 };
  enum ModelRole : int {
    MODEL_FAILURE = 0,
    MODEL_READY = 1,
    MODEL_SUCCESS = 2,
    MODEL_BASE_A = 3,
    MODEL_BASE_B = 4,
    MODEL_DIAL = 5,
    MODEL_TURNED = 6,  // a quarter turn about the view axis
    MODEL_GAUGE = 7,
    MODEL_NUM = 8,
  };
  static constexpr int kReadyFrames = 180;   // the countdown of the ready and result phases
  static constexpr int kTarget = 60;         // pushes for success
  static constexpr s16 kPushLevel = 0x4000;  // stick A y above this is a push
  static constexpr unsigned long kPort1P = 2;
  static constexpr unsigned long kPort2P = 4;
  static constexpr f32 kMarkLift = 0.1f;           // the result marks' step toward the viewer
  static constexpr f32 kDialLift = 0.05f;          // the dial's step toward the viewer at the end of the time
  static constexpr f32 kGaugeDrop = 0.6f;          // the gauge's origin below the base
  static const ov::_sSerial::_sVector3d kBase[2];  // (-3, 3.4, -14) and (3, 3.4, -14)

  // The sixteen models with the view matrix off, each on its own matrix;
  // idle.
  acpActionEvent();
  ~acpActionEvent() = default;
  acpActionEvent(const acpActionEvent&) = delete;
  acpActionEvent& operator=(const acpActionEvent&) = delete;

  // Starts the ready phase. A push time of 0 or less is taken as 1 (the
  // elapsed share divides by it). a and b are kept. Camera 4 is selected
  // (the previous one remembered), initialised and made active.
  void init(int pushTime, int a, int b);
  // One frame of the phase (see above). At the end of the results the
  // current camera goes inactive and camera 2 is selected.
  void exec();
  void terminate() {}

  // Queue one player's gauge: the two base parts, the turned part, the
  // gauge bar scaled along its x by fill (0 to 1) and the dial turned by
  // -2 pi x elapsed (0 to 1) and lifted by 0.05 x elapsed.
  void put1P(float elapsed, float fill) { putGauge(0, elapsed, fill); }
  void put2P(float elapsed, float fill) { putGauge(1, elapsed, fill); }

  s32 m_iPhase = PHASE_IDLE;
  s32 m_iPushTime = 1;
  s32 m_iCount = 0;
  s32 m_iParamA = 0;
  s32 m_iParamB = 0;
  s32 m_iTarget1P = kTarget;
  s32 m_iPush1P = 0;
  s32 m_iTarget2P = kTarget;
  s32 m_iPush2P = 0;
  bool m_bSuccess1P = false;
  bool m_bSuccess2P = false;
  ov::_sStandardModel m_model[2][MODEL_NUM];
  ov::_sSerial::_sMatrix34 m_matrix[2][MODEL_NUM];

 private:
  void putGauge(int player, float elapsed, float fill);
  // Places a model at pos turned by angle about the view axis, its local x
  // scaled by scaleX, and queues it on the game's scene manager.
  void put(int player, int role, const ov::_sSerial::_sVector3d& pos, float angle, float scaleX = 1.0f);
};
