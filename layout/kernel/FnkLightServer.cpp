/*
 * Keeps an array of light packs and moves a current position through it. Push copies the current
 * pack into the next one, and Pop copies an earlier pack into the next one, following the saved
 * links; light values are copied, while the light objects stay with their pack. PublishID,
 * SetPermission and GetLight work on the current pack, whereas Release names its pack by index.
 * ServerExec must rewind the position each frame, or the packs run out.
 */
#include "layout/kernel/FnkLightServer.h"

#include <new>

#include "engine/core/Debug.h"
#include "layout/render/QvLight.h"

using ov::_sDebug;

FnkLightServer::FnkLightServer() {
  // Cleared before the packs are made, so that a failure while making them is kept.
  flags &= ~(FLAG_FAILED | FLAG_RUNNING);
  SetStackCount(kDefaultStackCount);
}

FnkLightServer::~FnkLightServer() { _AllRelease(); }

void FnkLightServer::fail(const char* why) {
  flags |= FLAG_FAILED;
  _sDebug::putConsole("%s", why);
}

// Meant for packs just created: the light pointers are overwritten without deleting what they
// held. On failure the remaining pointers are still null, which _AllRelease can delete.
s32 FnkLightServer::Init() {
  for (s32 p = 0; p < _packCount; ++p) {
    _FnkLightPack& pack = _pPacks[p];
    pack.saved = nullptr;
    pack.ambient = new (std::nothrow) QvLight;
    pack.ambientInUse = 0;
    if (pack.ambient == nullptr) {
      flags |= FLAG_FAILED;
      return 0;
    }
    for (s32 i = 0; i < kLights; ++i) {
      pack.light[i] = new (std::nothrow) QvLight;
      pack.inUse[i] = 0;
      pack.permission[i] = 1;
      if (pack.light[i] == nullptr) {
        flags |= FLAG_FAILED;
        return 0;
      }
    }
  }
  return 1;
}

// A count of zero or less fails the server just as lack of memory does. Making new packs later
// does not clear that failure.
void FnkLightServer::SetStackCount(s32 count) {
  _AllRelease();
  _pPacks = count > 0 ? new (std::nothrow) _FnkLightPack[static_cast<size_t>(count)] : nullptr;
  if (_pPacks == nullptr) {
    _packCount = 0;
    fail("[Fnk][Err] FnkLightServer: no light packs");
    return;
  }
  _packCount = count;
  _pCurrentPack = &_pPacks[0];
  _currentIndex = 0;
  Init();
}

void FnkLightServer::_AllRelease() {
  if (_pPacks != nullptr) {
    for (s32 p = 0; p < _packCount; ++p) {
      delete _pPacks[p].ambient;
      for (QvLight* light : _pPacks[p].light) delete light;
    }
  }
  delete[] _pPacks;
  _pPacks = nullptr;
  _pCurrentPack = nullptr;
  _currentIndex = 0;
}

// Only the position goes back; the first pack keeps its lights and marks from the frame before.
void FnkLightServer::ServerExec() {
  if (isFailed()) return;
  _pCurrentPack = &_pPacks[0];
  _currentIndex = 0;
}

bool FnkLightServer::nextPack() {
  // With 20 packs, 19 pushes and pops together fit in a frame; the next one would need index 20
  // and fails.
  if (_currentIndex + 1 >= _packCount) {
    fail("FnkLightServer Stack Over");
    return false;
  }
  ++_currentIndex;
  _pCurrentPack = &_pPacks[_currentIndex];
  return true;
}

// Copies values, never light pointers, since two packs sharing a light would both delete it.
void FnkLightServer::copyPack(_FnkLightPack* destination, const _FnkLightPack* source, _FnkLightPack* saved) {
  if (destination->ambient != nullptr && source->ambient != nullptr) {
    destination->ambient->_color = source->ambient->_color;
    destination->ambient->_lightKind = 0;
  }
  destination->ambientInUse = source->ambientInUse;
  destination->saved = saved;
  for (s32 i = 0; i < kLights; ++i) {
    QvLight* to = destination->light[i];
    const QvLight* from = source->light[i];
    if (to == nullptr || from == nullptr) continue;
    destination->inUse[i] = source->inUse[i];
    destination->permission[i] = source->permission[i];
    to->_lightKind = from->_lightKind;
    for (int k = 0; k < 3; ++k) to->_vector[k] = from->_vector[k];
    to->_color = from->_color;
    to->_color2 = from->_color2;
  }
}

s32 FnkLightServer::Push() {
  if (isFailed()) return 0;
  _FnkLightPack* below = _pCurrentPack;
  if (!nextPack()) return 0;
  copyPack(_pCurrentPack, below, below);
  return 1;
}

// The new pack takes over the restored pack's own saved link, so nested pops keep moving outward.
// Two pushes fill packs 1 and 2; the first pop makes pack 3 from pack 1, the second makes pack 4
// from pack 0, and a third finds no link and returns 0.
s32 FnkLightServer::Pop() {
  if (isFailed() || _currentIndex == 0 || _pCurrentPack->saved == nullptr) return 0;
  const _FnkLightPack* restored = _pCurrentPack->saved;
  if (!nextPack()) return 0;
  copyPack(_pCurrentPack, restored, restored->saved);
  return 1;
}

// Hands out the lowest free id that is permitted. The mark belongs to the current pack alone, so
// after a Pop the marks are those of the restored pack.
s32 FnkLightServer::PublishID() {
  if (isFailed() || _pCurrentPack == nullptr) return -1;
  for (s32 i = 0; i < kLights; ++i) {
    if (_pCurrentPack->light[i] != nullptr && _pCurrentPack->permission[i] != 0 && _pCurrentPack->inUse[i] == 0) {
      _pCurrentPack->inUse[i] = 1;
      return i;
    }
  }
  return -1;
}

s32 FnkLightServer::CheckAmbientID() const {
  if (isFailed()) return 0;
  return _pCurrentPack == nullptr || _pCurrentPack->ambientInUse == 0 ? 1 : 0;
}

void FnkLightServer::SetPermission(s32 id, u32 value) {
  if (isFailed() || _pCurrentPack == nullptr) return;
  if (id < 0 || id >= kLights) {
    _sDebug::putConsole("[Fnk][Err] FnkLightServer::SetPermission: light id %d is not 0 to 7", id);
    return;
  }
  _pCurrentPack->permission[id] = value;
}

// Does not ask whether the id was published.
QvLight* FnkLightServer::GetLight(s32 id) const {
  if (isFailed() || _pCurrentPack == nullptr) return nullptr;
  if (id < 0) {
    _sDebug::putConsole("[Fnk][Err] FnkLightServer::GetLight: light id %d", id);
    return nullptr;
  }
  return id < kLights ? _pCurrentPack->light[id] : _pCurrentPack->ambient;
}

// Frees the id in the named pack only; copies made by earlier pushes keep their mark. A light
// keeps its colour, while the ambient light is set to black.
void FnkLightServer::Release(s32 id, s32 packIndex) {
  if (isFailed()) return;
  if (packIndex < 0 || packIndex >= _packCount || id < 0) {
    _sDebug::putConsole("[Fnk][Err] FnkLightServer::Release: light %d of pack %d", id, packIndex);
    return;
  }
  _FnkLightPack& pack = _pPacks[packIndex];
  if (id < kLights) {
    pack.inUse[id] = 0;
    return;
  }
  if (pack.ambient != nullptr) pack.ambient->_color = {0, 0, 0, 1};
  pack.ambientInUse = 0;
}

// Leaves the in-use and permission marks alone.
void FnkLightServer::_InitLightPack(_FnkLightPack* pack) {
  if (pack == nullptr) return;
  if (pack->ambient != nullptr) {
    pack->ambient->_color = {1, 1, 1, 1};
    pack->ambient->_lightKind = 0;
  }
  for (QvLight* light : pack->light) {
    if (light == nullptr) continue;
    light->_lightKind = 2;
    light->_vector[0] = 0;
    light->_vector[1] = 0;
    light->_vector[2] = -1;
    light->_color = {1, 1, 1, 1};
    light->_color2 = {1, 1, 1, 1};
  }
}
