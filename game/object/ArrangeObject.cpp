#include "game/object/ArrangeObject.h"

#include <algorithm>

#include "game/shell/util/StandInLog.h"

VRBOsoManager* g_pOsoManager = nullptr;

void new_VRBArrangeObjectManager() { g_standInLog.add(nullptr, "new_VRBArrangeObjectManager()"); }
void delete_VRBArrangeObjectManager() { g_standInLog.add(nullptr, "delete_VRBArrangeObjectManager()"); }
void new_VRBArrangeObjectManagerHarrok() {}
void delete_VRBArrangeObjectManagerHarrok() {}
void VRBArrangeObjectManager_changeArea(int mode) { g_standInLog.add(nullptr, "VRBArrangeObjectManager_changeArea(%d)", mode); }

namespace {
float g_fFrameSpeedTimes = 1.0f;
}  // namespace

void VRBArrangeObject_setFrameSpeedTimes(float times) { g_fFrameSpeedTimes = times; }
float VRBArrangeObject_getFrameSpeedTimes() { return g_fFrameSpeedTimes; }

VRBOsoManager::VRBOsoManager() { g_pOsoManager = this; }

VRBOsoManager::~VRBOsoManager() {
  if (g_pOsoManager == this) g_pOsoManager = nullptr;
}

int VRBOsoManager::setOso(int, const ov::_sSerial::_sMatrix34&) { return ++m_iCount; }

void VRBOsoManager::entry(TOsoBase* oso) { m_handles.push_back(oso); }

void VRBOsoManager::leave(TOsoBase* oso) { std::erase(m_handles, oso); }
