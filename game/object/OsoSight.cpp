/*
 * Breakables register with g_pOsoManager on construction and deregister on destruction, each time
 * only if it exists.
 */
#include "game/object/OsoSight.h"

#include "game/object/ArrangeObject.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

TOsoBase::TOsoBase(int kind) : m_iKind(kind) {
  if (g_pOsoManager != nullptr) g_pOsoManager->entry(this);
}

TOsoBase::~TOsoBase() {
  if (g_pOsoManager != nullptr) g_pOsoManager->leave(this);
}
