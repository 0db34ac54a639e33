// The root of the layout kernel's objects and the kernel's global switches.
//
// _fnkBase: a state word whose high bits mean the same across the kernel
// (running, failed, started, ended, asleep; the low bits are each class's)
// and the class-wide pointer to the system heap, copied from the kernel's
// heap global by every construction.
//
// The kernel globals: initialised flag, runtime mode, system heap, stencil
// buffer and the default module and light servers (the first one set stays
// the default until erased). FnkInitFenwirthSystem while initialised and
// FnkExitFenwirthSystem while not initialised change nothing.
//
// Main thread only; the globals are unguarded.
#pragma once

#include "base/platform/Types.h"
#include "layout/math/ZvHeap.h"

class FnkMomServer;
class FnkLightServer;
class QvTextureSurface;

class _fnkBase {
 public:
  static constexpr u32 FLAG_RUNNING = 0x80000000;
  static constexpr u32 FLAG_FAILED = 0x40000000;
  static constexpr u32 FLAG_STARTED = 0x10000000;
  static constexpr u32 FLAG_ENDED = 0x08000000;
  static constexpr u32 FLAG_ASLEEP = 0x04000000;

  _fnkBase();
  virtual ~_fnkBase() = default;
  _fnkBase(const _fnkBase&) = delete;
  _fnkBase& operator=(const _fnkBase&) = delete;

  bool isFailed() const { return (flags & FLAG_FAILED) != 0; }

  u32 flags = 0;
  static inline ZvHeap* _pHeap = nullptr;
};

extern s32 _gpFnkInit;
extern u32 _gFnkRuntimeMode;
extern ZvHeap* _gpFnkHeap;
extern QvTextureSurface* _gpFnkStencilBuf;
extern FnkMomServer* _gpDefMomServer;
extern FnkLightServer* _gpDefLightServer;

void FnkInitFenwirthSystem(ZvHeap* heap);
void FnkExitFenwirthSystem();
void FnkSetRuntimeMode(u32 mode);
u32 FnkGetRuntimeMode();
// Bytes from the general allocator; the alignment is not used. Null when
// memory ran out.
void* _fnkSystemHeapAlloc(u32 size, u32 alignment);
// Null is ignored.
void _fnkSystemHeapFree(void* block);
void _fnkPrintHeapLog();
void FnkSetStencilBuffer(QvTextureSurface* surface);
QvTextureSurface* _fnkGetStencilBuffer();

// 1 when no default was set (it is now); 0 keeps the existing one.
s32 FnkSetDefaultMomentumServer(FnkMomServer* server);
void FnkEraseDefaultMomentumServer();
FnkMomServer* _fnkGetDefaultMomentumServer();
s32 FnkSetDefaultLightServer(FnkLightServer* server);
void FnkEraseDefaultLightServer();
FnkLightServer* _fnkGetDefaultLightServer();
