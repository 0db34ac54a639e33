#include "game/player/Vehicle.h"

acpVehicle* g_pVehicle = nullptr;

namespace {

std::vector<WaterWaveCall>& waterWaveCalls() {
  static std::vector<WaterWaveCall> calls;
  return calls;
}

}  // namespace

void setWaterWave(int mode, int preset) { waterWaveCalls().push_back({mode, preset}); }

const std::vector<WaterWaveCall>& getWaterWaveCalls() { return waterWaveCalls(); }

void clearWaterWaveCalls() { waterWaveCalls().clear(); }
