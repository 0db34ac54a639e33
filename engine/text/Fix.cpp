#include "engine/text/Fix.h"

#include "engine/runtime/System.h"

namespace ov {

namespace {

vud::Long g_originX = 0;
vud::Long g_originY = 0;
_sFix::FIX_ENCODING_TYPE g_idEncoding = _sFix::FIX_ENCODING_SJIS;

bool isOn() { return (_sSystem::ulFlags & _sSystem::FLAG_FIX_READY) != 0; }

}  // namespace

void _sFix::initialize(bool, const char*) {
  if (isOn()) {
    return;
  }
  _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
}

void _sFix::terminate() {
  if (!isOn()) {
    return;
  }
  _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
}

void _sFix::execute() {
  if (!isOn()) {
    return;
  }
  // Nothing can be queued yet, so there is nothing to draw.
}

void _sFix::setPosition(vud::Long x, vud::Long y) {
  g_originX = x;
  g_originY = y;
}

void _sFix::getPosition(vud::Long* x, vud::Long* y) {
  if (x != nullptr) *x = g_originX;
  if (y != nullptr) *y = g_originY;
}

void _sFix::setEncoding(FIX_ENCODING_TYPE encoding) { g_idEncoding = encoding; }

_sFix::FIX_ENCODING_TYPE _sFix::getEncoding() { return g_idEncoding; }

}  // namespace ov
