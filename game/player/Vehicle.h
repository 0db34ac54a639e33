// acpVehicle: the ride vehicle that carries the players along the course.
//
// Stand-in: what it leaves out. No models, course splines, collision or
// movement: init, exec and put do nothing.
//
// Main thread only.
#pragma once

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
