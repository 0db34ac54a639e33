// The enemy set-up's waves: starting one by kind, and keeping it topped up.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/ai/EnemyAiFactories.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/VehicleAlly.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

enum Kind : int {
  kDango = 1,
  kDangoWhite = 2,
  kDragonfly = 3,
  kFish = 4,
  kFlea = 5,
  kFrog = 6,
  kGerris = 7,
  kHorsefly = 8,
  kLethocerus = 9,
  kLeech = 10,
  kSpider = 13,
  kSpider360p = 15,
  kSpider360amenbo = 16,
  kWaterSpiderA = 18,
  kWaterSpiderB = 19,
  kSpiderWC = 30,
};
constexpr int kNoGroup = 255;  // byte 1 of word 3 that names no group
constexpr float kHorseflyRise = 20.0f;
// A garbled event is refused or cut rather than followed: a wave beyond the
// registry's reserve would make enemies without end, and an offset or extra
// value that is not finite or lies beyond any course would put enemies
// where nothing is finite.
constexpr int kWaveMax = TEnemyManager::kReserve;
constexpr float kFarthest = 1.0e6f;

float wordSetupWave(const int* p, int n) { return std::bit_cast<float>(p[n]); }
bool placeable(const int* p) {
  // Words 4 to 7 are the offset and the extra value. The comparison is negated so that a NaN, for
  // which <= is false, is refused too.
  for (int n = 4; n < 8; ++n) {
    if (!(std::abs(wordSetupWave(p, n)) <= kFarthest)) return false;
  }
  return true;
}
// Arrangement entry `base + j`, wrapping as the stage's words do rather
// than overflowing.
int entryAfter(int base, int j) { return static_cast<int>(static_cast<unsigned>(base) + static_cast<unsigned>(j)); }
// Byte 0 is the lowest: 0x0002FF01 gives 1, 255 and 2 for n of 0, 1 and 2. The mask drops the sign
// bits that the shift brings in.
int byteOf(int value, int n) { return (value >> (8 * n)) & 0xFF; }
bool spiderFamily(int kind) { return kind >= kSpider && kind <= kWaterSpiderA; }

_sMatrix34 placedAt(const _sVector3d& at) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = at.x;
  m.m[1][3] = at.y;
  m.m[2][3] = at.z;
  return m;
}

// The attack positions' formation for an angle in degrees.
int formationOf(float a) {
  // The two side ranges go first, so the third test only catches what lies beyond them: 90 gives
  // 3, -90 gives 2, 180 gives 1 and 10 gives 0. The bounds are open, so 20 itself gives 0 and 135
  // gives 1.
  if (a > -135.0f && a < -20.0f) return 2;
  if (a > 20.0f && a < 135.0f) return 3;
  if (a > 20.0f || a < -20.0f) return 1;
  return 0;
}

void createAt(int kind, const _sVector3d& at, int count, const VRBEnemyOptionData* option = nullptr) {
  for (int n = 0; n < count; ++n) gEnemyManager_createEnemy(kind, at, option);
}

// One water strider in the group of byte 1 of word 3 (none for 255).
void gerrisInGroup(VRBEnemySetup* setup, const int* p, const _sVector3d& at) {
  const int group = byteOf(p[3], 1);
  if (group == kNoGroup) return;
  VRBEnemyBase::beginGroupID(group);
  setup->createEnemy(kGerris, at, 0, -1);
  VRBEnemyBase::endGroupID();
}

}  // namespace

// Takes the event's words as kind, size, refill count, option, three offset floats and an extra
// float, though several kinds give word 2 or 3 a meaning of their own. m_iWaveSize and m_iRefill
// are left for refill, which tops the wave up later.
void VRBEnemySetup::startWave(const int* p) {
  const int kind = p[0];
  if (!placeable(p)) {
    g_dbgConsole.errPrintf("enemy setup: wave of kind %d refused: offset out of range\n", kind);
    // With no refills left, refill only waits until no enemy is alive and then clears ownerState,
    // so a refused wave still comes to its end.
    m_iWaveSize = 0;
    m_iRefill = 0;
    return;
  }
  // Negative sizes are kept because the spider kinds use their magnitude; the counting loops of
  // the other kinds make nothing for them. The symmetric bounds let the sign be flipped without
  // overflow.
  m_iWaveSize = std::clamp(p[1], -kWaveMax, kWaveMax);
  if (m_iWaveSize != p[1]) g_dbgConsole.errPrintf("enemy setup: wave of %d cut to %d\n", p[1], m_iWaveSize);
  m_iRefill = p[2];
  const int option = p[3];
  const _sVector3d offset{wordSetupWave(p, 4), wordSetupWave(p, 5), wordSetupWave(p, 6)};
  const _sVector3d at = spawnPoint(p);
  const int size = m_iWaveSize;
  switch (kind) {
    case kDango:
    case kDangoWhite:
      // The variety and offset travel in class statics, since no option record is passed, and must
      // be set before the first creation.
      TEnemyDango::s_eVarietyCreate = option;
      TEnemyDango::s_vCreateOffset = offset;
      for (int n = 0; n < size; ++n) gEnemyManager_createEnemy(kind, placedAt(offset), nullptr);
      return;
    case kDragonfly:
      if (option >= 0) {
        TEnemyDragonfly::s_eVarietyCreate = option;
        TEnemyDragonfly::s_vCreateCameraOffsetPos = offset;
        if (gEnemyManager_isNoEnemyAlive()) createAt(kind, at, size);
      } else if (option == -1) {
        TEnemyDragonfly::sSetAllAIMODE(8);
      }
      return;
    case kFish:
      if (option >= 0) {
        using F = TEnemyFishMicro;
        F::s_eVarietyCreate = option;
        F::s_vCreateCameraOffsetPos = offset;
        F::s_fWaitTime = 0;
        F::s_fApperDepth = offset.z;
        F::s_iPrvokeNum = static_cast<int>(wordSetupWave(p, 7));
        // The waves of varieties 1 and 4: five and two of them. A wave too
        // small for that would divide by zero; it becomes one fish a wave.
        const int waves = option == 1 ? 5 : option == 4 ? 2 : 0;
        for (int i = 0; i < size; ++i) {
          if (waves > 0) {
            // For variety 1 and size 10 there are 10 / 5 = 2 fish a wave, so i of 0 and 1 fall in
            // wave 0 and i of 8 and 9 in wave 4. Size 3 would give 3 / 5 = 0, which is raised to
            // 1.
            const int wave = i / std::max(1, size / waves);
            F::s_fWaitTime = static_cast<float>(wave);
            F::s_vCreateCameraOffsetPos.x = wave % 2 != 0 ? -std::abs(offset.x) : std::abs(offset.x);
          }
          gEnemyManager_createEnemy(kind, at, nullptr);
        }
      } else if (option == -2) {
        TEnemyFishMicro::sSetAllAIMODE(3);
      }
      return;
    case kFlea:
    case kFrog:
      // Word 2 is a type or group parameter for these kinds, not a count; left in place, refill
      // would make that many more enemies.
      m_iRefill = 0;
      for (int j = 0; j < size; ++j) {
        const char* key = nullptr;
        int parameter = -1;
        VRBEnemyArrange_getStrKey(kind, entryAfter(option, j), &key, &parameter);
        _sMatrix34 m = _sMatrix34::unit;
        const int found = key != nullptr ? VRBEnemyArrange_getMatrix(&m, key, 1, TEnemyArrange::kFar) : 0;
        FleaManager::SOptionData flea;
        TEnemyFrog::SOptionData frog;
        VRBEnemyOptionData* record = &flea;
        if (kind == kFlea) {
          flea.iType = p[2];
        } else {
          frog.iGroupParam = p[2];
          record = &frog;
        }
        record->setSequenceSetType(static_cast<VRBEnemyOptionData::SEQSETTYPE>(parameter == -1 ? 2 : 1));
        record->setSequenceParam(parameter);
        record->setOptDataStr(key);
        if (found <= 0) {
          g_dbgConsole.errPrintf("cannot found createEnemy(type:%d arrangeID:%d)\n", kind, entryAfter(option, j));
          continue;
        }
        gEnemyManager_createEnemy(kind, m, record);
        if (found > 1) g_dbgConsole.errPrintf("found plural(%d) data createEnemy\n", found);
      }
      return;
    case kHorsefly:
      if (option >= 0) {
        for (int n = 0; n < size; ++n) createEnemy(kind, _sVector3d::zero, option, -1);
      } else if (option == -3) {
        TEnemyHorsefly::SOptionData aimed;
        aimed.m_eAimType = TEnemyHorsefly::AIMPOS_BACK;
        aimed.m_vecAim = offset;
        aimed.m_fAimParam = wordSetupWave(p, 7);
        createAt(kind, *gEnemyManager_getAttackPosition(0) + _sVector3d{0, kHorseflyRise, 0}, size, &aimed);
      } else if (option == -2) {
        TEnemyHorsefly::SOptionDataVehicle ally;
        createAt(kind, TVehicleAlly::getVecPos(), size, &ally);
      } else {
        createAt(kind, at, size);
      }
      return;
    case kLethocerus: {
      using L = TEnemyLethocerus;
      L::hit_count_reset = true;
      // The plain offset is the fallback: a failed lookup clears enecon_id and leaves vpos as set
      // here.
      L::vpos = offset;
      L::iAirID = byteOf(option, 2);
      L::enecon_id = p[2];
      if (L::enecon_id != 0) {
        const char* key = nullptr;
        VRBEnemyArrange_getStrKey(kind, L::enecon_id, &key, nullptr);
        if (key == nullptr) {
          g_dbgConsole.errPrintf("Lethocerus EneCon ID Error (%d)\n", L::enecon_id);
          L::enecon_id = 0;
        } else if (_sVector3d bone; VRBEnemyArrange_getPosition(&bone, key, 1, TEnemyArrange::kFar) > 0) {
          L::vpos = bone;
        } else {
          g_dbgConsole.errPrintf("Lethocerus EneCon Error (%s)\n", key);
          L::enecon_id = 0;
        }
      }
      // Word 2 was the arrangement id, so it must not remain as a refill count.
      m_iRefill = 0;
      for (int n = 0; n < size; ++n) {
        L::debug_flag = 1;
        L::app_side_now = byteOf(option, 0);
        VRBEnemyBase::beginGroupID(byteOf(option, 1));
        gEnemyManager_createEnemy(kind, at, nullptr);
        VRBEnemyBase::endGroupID();
      }
      return;
    }
    case kLeech:
      if (option >= 0) {
        TEnemyLeech::s_eVarietyCreate = option;
        float* v = TEnemyLeech::s_vCreateOffset;
        v[0] = offset.x, v[1] = offset.y, v[2] = offset.z, v[3] = wordSetupWave(p, 7);
        createAt(kind, offset, size);
      } else if (option == -1) {
        TEnemyLeech::sSetAllAIMODE(9);
      }
      return;
    case kSpiderWC:
      for (int i = 0; i < size; ++i) {
        TEnemySpiderWC::EnemySpiderWC_Index = i;
        TEnemySpiderWC::EnemySpiderWC_Group = option;
        gEnemyManager_createEnemy(kind, at, nullptr);
      }
      return;
    case kGerris:
      // With group byte 255 the whole wave is handed to group_root; without a group_root the loop
      // below breaks at once and makes nothing.
      if (byteOf(option, 1) == kNoGroup && group_root != nullptr) {
        group_root->manager_create_group(kNoGroup, kGerris, byteOf(option, 0), p[2]);
        return;
      }
      TEnemyGerris::type_attack = byteOf(option, 0);
      [[fallthrough]];
    case kWaterSpiderB:
      gEnemyManager_setAttackPositionFormation(formationOf(wordSetupWave(p, 7)), -1.0f);
      [[fallthrough]];
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case kWaterSpiderA: {
      int count = size;
      // Stored back as positive, since refill compares the number alive with m_iWaveSize.
      if (count < 0) m_iWaveSize = count = -count;
      // These two values make the wave a top-up: with size 6 and a group count of 4, two enemies
      // are made. A full group leaves 0 or less and the loop does not run. As m_iRefill is then
      // negative, refill adds none.
      if (p[2] == -1 || p[2] == -2) {
        // The group is word 4 read as a float and truncated, as word 7 is
        // read elsewhere.
        count -= gEnemyManager_getEnemyNumByGroupID(static_cast<int>(wordSetupWave(p, 4)), true);
        m_iWaveSize = count;
      }
      for (int i = 0; i < count; ++i) {
        if (kind == kGerris) {
          if (byteOf(option, 1) == kNoGroup) break;
          gerrisInGroup(this, p, at);
          continue;
        }
        // Option 40 gives successive spiders the entries 40, 41, 42; an option below 1, or kind
        // 19, gives each of them the option itself.
        const int entry = entryAfter(option, spiderFamily(kind) && option >= 1 ? i : 0);
        createEnemy(kind, at, entry, kind == kSpider360p || kind == kSpider360amenbo ? 14 : kind);
      }
      return;
    }
    default:
      createAt(kind, at, size);
      return;
  }
}

// Makes at most one enemy a call, and only while fewer than m_iWaveSize are alive, so a depleted
// wave fills up over several calls. It reads the event's words again, so they must stay as
// startWave took them until the refills are used up.
void VRBEnemySetup::refill() {
  if (m_iRefill <= 0) {
    if (gEnemyManager_isNoEnemyAlive()) m_pEvent->ownerState = 0;
    return;
  }
  if (gEnemyManager_getEnemyNumAlive() >= m_iWaveSize) return;
  const int* p = m_pEvent->p;
  const int kind = p[0];
  const _sVector3d at = spawnPoint(p);
  if (kind == kGerris) {
    gerrisInGroup(this, p, at);
  } else if (spiderFamily(kind) && p[3] > 0) {
    // Entries of any words wrap rather than overflow.
    const int made = entryAfter(p[2], -m_iRefill);
    const int extra = static_cast<int>(wordSetupWave(p, 7));
    int entry;
    // startWave has bounded words 6 and 7, so their conversions to int cannot overflow.
    switch (static_cast<int>(wordSetupWave(p, 6))) {
      case 2:
        entry = extra;
        break;
      case 3:
        entry = entryAfter(extra, made);
        break;
      case 4:
        // Word 7 of 0 would take a modulo by zero (taken as 1) and of -1
        // may overflow: both leave 0.
        entry = entryAfter(p[3], extra == 0 || extra == -1 ? 0 : made % extra);
        break;
      default:
        // Goes on after the first wave: word 3 of 10 and a size of 4 used 10 to 13, so the refills
        // take 14, 15 and so on. The size is clamped before abs, which cannot represent the
        // magnitude of the smallest int.
        entry = entryAfter(entryAfter(p[3], std::abs(std::clamp(p[1], -kWaveMax, kWaveMax))), made);
        break;
    }
    // The smallest int has no positive counterpart, so abs of it would be undefined; entry 0 takes
    // its place.
    createEnemy(kind, at, entry == std::numeric_limits<int>::min() ? 0 : std::abs(entry), -1);
  } else if (spiderFamily(kind)) {
    createEnemy(kind, at, p[3] == std::numeric_limits<int>::min() ? 0 : std::abs(p[3]), -1);
  } else {
    createEnemy(kind, at, 0, -1);
  }
  --m_iRefill;
}
