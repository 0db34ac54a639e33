/*
 * Holds the layout kernel's global switches behind plain functions. FnkInitFenwirthSystem stores
 * the heap, and each _fnkBase constructed afterwards copies it into the class-wide pointer, so an
 * object built earlier sees only what the global held then.
 */
#include "layout/kernel/FnkBase.h"

#include <new>

s32 _gpFnkInit = 0;
u32 _gFnkRuntimeMode = 0;
ZvHeap* _gpFnkHeap = nullptr;
QvTextureSurface* _gpFnkStencilBuf = nullptr;
FnkMomServer* _gpDefMomServer = nullptr;
FnkLightServer* _gpDefLightServer = nullptr;

_fnkBase::_fnkBase() { _pHeap = _gpFnkHeap; }

void FnkInitFenwirthSystem(ZvHeap* heap) {
  if (_gpFnkInit != 0) return;
  _gpFnkInit = 1;
  _gFnkRuntimeMode = 0;
  _gpFnkHeap = heap;
  _gpFnkStencilBuf = nullptr;
}

// Clears the heap and the flag only: the default servers stay set, and the mode and stencil buffer
// keep their values until set again or reset by the next init.
void FnkExitFenwirthSystem() {
  if (_gpFnkInit == 0) return;
  _gpFnkHeap = nullptr;
  _gpFnkInit = 0;
}

void FnkSetRuntimeMode(u32 mode) { _gFnkRuntimeMode = mode; }
u32 FnkGetRuntimeMode() { return _gFnkRuntimeMode; }

// Allocated as u8[], so the block must go back through _fnkSystemHeapFree, whose delete[] matches.
void* _fnkSystemHeapAlloc(u32 size, u32) { return new (std::nothrow) u8[size]; }
void _fnkSystemHeapFree(void* block) { delete[] static_cast<u8*>(block); }
void _fnkPrintHeapLog() {}

void FnkSetStencilBuffer(QvTextureSurface* surface) { _gpFnkStencilBuf = surface; }
QvTextureSurface* _fnkGetStencilBuffer() { return _gpFnkStencilBuf; }

s32 FnkSetDefaultMomentumServer(FnkMomServer* server) {
  if (_gpDefMomServer != nullptr) return 0;
  _gpDefMomServer = server;
  return 1;
}
void FnkEraseDefaultMomentumServer() { _gpDefMomServer = nullptr; }
FnkMomServer* _fnkGetDefaultMomentumServer() { return _gpDefMomServer; }

s32 FnkSetDefaultLightServer(FnkLightServer* server) {
  if (_gpDefLightServer != nullptr) return 0;
  _gpDefLightServer = server;
  return 1;
}
void FnkEraseDefaultLightServer() { _gpDefLightServer = nullptr; }
FnkLightServer* _fnkGetDefaultLightServer() { return _gpDefLightServer; }
