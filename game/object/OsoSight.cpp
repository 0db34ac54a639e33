#include "game/object/OsoSight.h"

#include "game/object/ArrangeObject.h"

int VRBOsoSightModule::getValidNumber() const {
  int n = 0;
  for (int i = 0; sights != nullptr && i < sightNum; ++i) n += sights[i].on ? 1 : 0;
  return n;
}

bool VRBOsoSightModule::isFirstShown() const { return valid && sights != nullptr && sightNum > 0 && sights[0].on; }

TOsoBase::TOsoBase(int kind) : m_iKind(kind) {
  if (g_pOsoManager != nullptr) g_pOsoManager->entry(this);
}

TOsoBase::~TOsoBase() {
  if (g_pOsoManager != nullptr) g_pOsoManager->leave(this);
}
