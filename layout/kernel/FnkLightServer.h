// FnkLightServer: a per-frame stack of light packs (an ambient light and
// eight lights each) that a trunk pushes before drawing its branches and pops
// afterwards, with light ids handed out and released.
//
// The stack only grows within a frame: every push and every pop takes the
// next pack (a pop copies the state saved below the current pack), and only
// ServerExec starts again at the first. Taking a pack past the last fails the
// server for good ("FnkLightServer Stack Over" on the engine console); a
// failed server does nothing and answers 0 (-1 for PublishID, null lights).
//
// The server owns its packs and their lights and deletes them when packs are
// forgotten. Light ids outside 0 to 7 for the per-light operations, negative
// ids, and pack indexes not below the count are refused (reported), never
// used to index. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"

class QvLight;

class FnkLightServer : public _fnkBase {
 public:
  static constexpr s32 kDefaultStackCount = 20;
  static constexpr s32 kLights = 8;

  struct _FnkLightPack {
    QvLight* ambient = nullptr;
    QvLight* light[kLights] = {};
    _FnkLightPack* saved = nullptr;  // the pack this one's state came from
    u32 ambientInUse = 0;
    u32 inUse[kLights] = {};
    u32 permission[kLights] = {};
  };

  // 20 packs, each initialised; the first current.
  FnkLightServer();
  ~FnkLightServer() override;

  // Gives every pack its lights: none in use, all permitted. 1, or 0 (and
  // failed) when memory ran out.
  s32 Init();
  // Forgets every pack and makes `count` new ones.
  void SetStackCount(s32 count);
  // Once per frame, before any push: back to the first pack.
  void ServerExec();
  s32 Push();
  s32 Pop();
  s32 PublishID();
  s32 CheckAmbientID() const;
  s32 GetCurrentStackNum() const { return isFailed() ? 0 : _currentIndex; }
  void SetPermission(s32 id, u32 value);
  // Light id of the current pack; ids above 7 give the ambient light.
  QvLight* GetLight(s32 id) const;
  void Release(s32 id, s32 packIndex);
  void SetLight(s32) {}
  // Ambient white of kind 0; lights of kind 2 pointing down -Z, white.
  static void _InitLightPack(_FnkLightPack* pack);
  // Deletes every light and the packs.
  void _AllRelease();

  s32 getStackCount() const { return _packCount; }
  const _FnkLightPack* getPack(s32 index) const {
    return _pPacks != nullptr && index >= 0 && index < _packCount ? &_pPacks[index] : nullptr;
  }
  const _FnkLightPack* getCurrentPack() const { return _pCurrentPack; }

 private:
  // Takes the next pack; false (and failed) past the last.
  bool nextPack();
  static void copyPack(_FnkLightPack* destination, const _FnkLightPack* source, _FnkLightPack* saved);
  void fail(const char* why);

  _FnkLightPack* _pPacks = nullptr;
  _FnkLightPack* _pCurrentPack = nullptr;
  s32 _packCount = kDefaultStackCount;
  s32 _currentIndex = 0;
};
