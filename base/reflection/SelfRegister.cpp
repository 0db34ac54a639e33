/*
 * Chains registrars built before an object system exists, and later runs doRegister on each from
 * the head.
 */
#include "base/reflection/SelfRegister.h"

namespace palvoren {

SelfRegister* SelfRegister::_pRoot = nullptr;

SelfRegister::SelfRegister() {
  if (Object::getObjectSystem() == nullptr) {
    pNext = _pRoot;
    _pRoot = this;
  }
}

void SelfRegister::registerAll() {
  for (SelfRegister* r = _pRoot; r != nullptr; r = r->pNext) r->doRegister();
}

}  // namespace palvoren
