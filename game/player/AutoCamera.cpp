#include "game/player/AutoCamera.h"

VRBAutoCamera* g_pAutoCamera = nullptr;

VRBAutoCamera::VRBAutoCamera() { g_pAutoCamera = this; }

VRBAutoCamera::~VRBAutoCamera() {
  if (g_pAutoCamera == this) g_pAutoCamera = nullptr;
}
