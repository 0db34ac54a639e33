#include "game/player/Vehicle.h"

#include "game/collision/CollisionManager.h"

acpVehicle* g_pVehicle = nullptr;

acpVehicle::acpVehicle() { vrbSetCollisionCenterSource(&m_vEyePos); }

acpVehicle::~acpVehicle() {
  if (vrbGetCollisionCenterSource() == &m_vEyePos) vrbSetCollisionCenterSource(nullptr);
}

namespace {

std::vector<WaterWaveCall>& waterWaveCalls() {
  static std::vector<WaterWaveCall> calls;
  return calls;
}

}  // namespace

void setWaterWave(int mode, int preset) { waterWaveCalls().push_back({mode, preset}); }

const std::vector<WaterWaveCall>& getWaterWaveCalls() { return waterWaveCalls(); }

void clearWaterWaveCalls() { waterWaveCalls().clear(); }
