// VRBCollisionCheckModule: the asking side of a collision query, embedded
// in (or a base of) whatever asks: shots, enemies, objects. The bodies hit
// read its mask, flags, power, shot id and user word when a hit is reported
// to them.
//
// Plain data, main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

class VRBCollisionModule;

class VRBCollisionCheckModule {
 public:
  // Flag bits.
  static constexpr s32 FLAG_REPORT = 1;   // report hits to the bodies hit
  static constexpr s32 FLAG_PLAYER1 = 2;  // the asker is player 1
  static constexpr s32 FLAG_PLAYER2 = 4;  // the asker is player 2

  // The collision manager's queries with this module (CollisionManager.h);
  // 0, or nothing, without a collision manager.
  int getCollisionL(const ov::_sSerial::_sVector3d& end, const ov::_sSerial::_sVector3d& start) const;
  int getCollisionV(const ov::_sSerial::_sVector3d& point) const;
  int getCollisionSSearchNext(const ov::_sSerial::_sVector3d& centre, f32 radius) const;
  int getCollisionCCHSearchNext(const ov::_sSerial::_sVector3d& centre, f32 radius) const;
  void getCollisionSearchInit() const;

  VRBCollisionModule* m_pModule = nullptr;  // the asker's own body, skipped by segment and vertical queries
  s32 m_iType = -1;                         // collision type mask; -1 all
  s32 m_iFlags = 0;
  bool m_bGrid = true;        // query the grid cells
  bool m_bLand = true;        // query the land cell
  bool m_bFirstOnly = false;  // stop at the nearest hit, passable or not
  f32 m_fPower = 0;           // damage a reported hit carries
  s32 m_iShotID = 0;
  u32 m_uUserWord = 0;
};
