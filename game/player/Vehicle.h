// acpVehicle: the ride vehicle that carries the players along the course.
//
// Stand-in: what it leaves out. No models, course splines, collision or
// movement: init, exec and put do nothing. setWaterWave records its calls
// and leaves the shader frame's water as it is.
//
// Main thread only.
#pragma once

#include <vector>

class acpVehicle {
 public:
  acpVehicle() = default;
  virtual ~acpVehicle() = default;

  // Vehicle models and collision.
  void init() {}
  // Moves along the course.
  void exec() {}
  // Queues the vehicle's models.
  void put() {}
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
