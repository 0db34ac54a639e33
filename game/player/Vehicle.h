// acpVehicle: the ride vehicle that carries the players along the course.
//
// Stand-in: what it leaves out. No models, collision or movement: init and
// put do nothing, exec counts its frames, the course spline and area matrix
// the stage manager hands over are only kept, reset only counts, and the
// fields the cameras read keep what their writers (tests, for now) put
// there. setWaterWave records
// its calls and leaves the shader frame's water as it is.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/shell/util/Angle.h"

class acpVehicle {
 public:
  // The collision grid's centre follows m_vEyePos while the vehicle exists.
  acpVehicle();
  virtual ~acpVehicle();
  acpVehicle(const acpVehicle&) = delete;
  acpVehicle& operator=(const acpVehicle&) = delete;

  // Vehicle models and collision.
  void init() {}
  // Moves along the course; the stand-in only counts its frames.
  void exec() { ++m_iFrames; }
  // Queues the vehicle's models.
  void put() {}

  // The course spline to follow (a bank path; null: none). The stand-in
  // keeps the name.
  void setSplineFile(const char* name) { m_strSpline = name != nullptr ? name : ""; }
  // Back on the course at its current distance; the stand-in counts.
  void reset() { ++m_iResets; }

  // The course spline's name and the area matrix (where the current area
  // lies in the world), both written by the stage manager.
  std::string m_strSpline;
  ov::_sSerial::_sMatrix34 m_mtxArea = ov::_sSerial::_sMatrix34::unit;
  int m_iResets = 0;  // resets so far
  // The course point of this frame (world).
  ov::_sSerial::_sVector3d m_vCoursePos = ov::_sSerial::_sVector3d::zero;
  // The riders' eye in the world, recomputed every frame from the course
  // point, the orientation and the eye offset.
  ov::_sSerial::_sVector3d m_vEyePos = ov::_sSerial::_sVector3d::zero;
  // Pitch, yaw and roll, 65536 units to a turn.
  acpAngle m_angle = acpAngle::zero;
  // The world orientation: rotation, zero translation.
  ov::_sSerial::_sMatrix34 m_mtxWorld = ov::_sSerial::_sMatrix34::unit;
  // The copy of the world orientation exec takes each frame.
  ov::_sSerial::_sMatrix34 m_mtxReference = ov::_sSerial::_sMatrix34::unit;
  // Frames the vehicle moved (the stand-in's only trace of its course).
  int m_iFrames = 0;
};

extern acpVehicle* g_pVehicle;

// Loads a water-wave preset into the shader frame's water values when the
// mode is 1.
void setWaterWave(int mode, int preset);

struct WaterWaveCall {
  int mode;
  int preset;
};
// The calls so far, oldest first; clearWaterWaveCalls empties the list.
const std::vector<WaterWaveCall>& getWaterWaveCalls();
void clearWaterWaveCalls();
