#include "game/object/props/PropFactory.h"

#include "engine/math/Random.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjEffect.h"
#include "game/object/ObjMsdRope.h"
#include "game/object/props/ObjOsoCoin.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
#include "game/object/props/PropFactoryTable.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using namespace props;

u32 factoryLow16() { return ov::_sRandom::getRandMT_U32() & 0xFFFFu; }
float factoryRnd() { return ov::_sRandom::getRandMT_F32(); }

void noOso(int type, int variant) { g_dbgConsole.errPrintf("EM:NO OSO Number %d, %d\n", type, variant); }
void noCreate(int type, int variant) { g_dbgConsole.errPrintf("EM:NO CREATE OSO Number %d, %d\n", type, variant); }

// A death slot's count, drawing where its rule asks.
int deathCount(const OsoDeath& d) {
  switch (d.rule) {
    case OsoCount::kOneOrTwo: return 1 + static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
    case OsoCount::kOneToFour: return 1 + static_cast<int>(ov::_sRandom::getRandMT_U32() & 3u);
    case OsoCount::kFixed: break;
  }
  return d.count;
}

// What the built object offers the factory's later steps.
struct Built {
  TObjBase* object = nullptr;
  VrbObjModulePhysicsCore* core = nullptr;
  VrbObjModuleLife* life = nullptr;
  TObjSphere* sphere = nullptr;
  TObjUpright* upright = nullptr;
};

// The row's shadow call, the construction, the offset and the life.
Built buildRow(OsoClass klass, const OsoRow& row) {
  Built b;
  if (row.model != nullptr && g_pBankManager != nullptr) {
    if (row.shade == OsoShade::kReceiver) setStateShadowReceiver(row.model, true);
    if (row.shade == OsoShade::kCasterOff) setStateShadowCaster(row.model, false);
  }
  const float offsetY = row.offsetY == kOffsetRadius ? -row.radius : row.offsetY;
  if (klass == OsoClass::kUpright) {
    b.upright = new TObjUpright(row.model, row.radius);
    b.upright->setLife(row.crash, row.sound, row.hp);
    b.object = b.upright;
    b.core = &b.upright->m_Core;
    b.life = &b.upright->m_Life;
  } else {
    const auto shade = row.shade == OsoShade::kNormal ? TObjSphere::SHADE_CASTER_RECEIVER : TObjSphere::SHADE_NONE;
    b.sphere = new TObjSphere(row.model, row.radius, shade);
    b.sphere->setLife(row.crash, row.sound, row.hp);
    b.object = b.sphere;
    b.core = &b.sphere->m_Core;
    b.life = &b.sphere->m_Life;
  }
  b.core->m_vModelOffset = {0.0f, offsetY, 0.0f};
  return b;
}

void applyDeath(const Built& b, const OsoDeath& death) {
  if (death.type < 0) return;
  b.life->setDeathOso(0, death.type, death.variant, deathCount(death));
}

void applyExtras(const Built& b, const OsoRow& row) {
  if (row.detach) b.life->m_bAttachOffOnHit = true;
  if (b.sphere != nullptr && row.tiltMax > 0.0f) {
    b.sphere->m_iTiltMode = 1;
    b.sphere->m_fTiltRadiusMin = row.tiltMin;
    b.sphere->m_fTiltRadiusMax = row.tiltMax;
  }
}

// The launch: draws in the order velocity x, velocity z, spin x, y, z,
// restitution.
void applyProfile(const Built& b, OsoProfile profile) {
  if (profile == OsoProfile::kNone) return;
  const OsoLaunch launch = launchOf(profile);
  VrbObjModulePhysicsCore& core = *b.core;
  if (launch.thrown) {
    const float vx = 20 * factoryRnd() - 10;
    const float vz = 20 * factoryRnd() - 10;
    core.m_vVelocity = {vx, 30.0f, vz};
    const float wx = 2 * factoryRnd() - 1;
    const float wy = 2 * factoryRnd() - 1;
    const float wz = 2 * factoryRnd() - 1;
    core.m_vAngVelocity = {wx, wy, wz};
  }
  core.setCollisionMode(kLaunchCollisionMode);
  core.setCollisionType(kLaunchCollisionType);
  core.m_bSlopeSlip = true;
  if (launch.probeHeight > 0.0f) core.m_fCollisionStartLength = launch.probeHeight;
  const float restitution =
      launch.restitutionScale != 0.0f ? launch.restitutionScale * factoryRnd() + launch.restitutionBase
                                      : launch.restitutionBase;
  core.m_fMass = launch.mass;
  core.m_fDamping = launch.damping;
  core.m_fAngularDamping = launch.angularDamping;
  core.m_fRestitution = restitution;
  b.object->m_fAliveTime = kFreeLife;
}

// Type 5: the variant's group, its coins by the place in the group.
Built buildJar(int variant) {
  const OsoJarGroup* group = &kJarFallback;
  for (const OsoJarGroup& g : kJarGroups) {
    if (variant >= g.first && variant < g.first + g.rows) group = &g;
  }
  const OsoRow row = {group->model, kJarRadius, kJarOffsetY, OsoShade::kNormal, group->crash, group->sound, group->hp};
  Built b = buildRow(OsoClass::kSphere, row);
  OsoDeath coins = kJarFallbackCoins;
  if (group != &kJarFallback) coins = group->rows == 6 ? kJarCoins[static_cast<size_t>(variant - group->first)] : OsoDeath{};
  if (coins.rule == OsoCount::kOneOrTwo && group != &kJarFallback) {
    ov::_sRandom::getRandMT_U32();  // two draws thrown away before the coin count
    ov::_sRandom::getRandMT_U32();
  }
  applyDeath(b, coins);
  return b;
}

// Type 9: a hanging string, its masses moved to the placement (the attach
// matrix's, when one is given, even for a free rope).
Built buildRope(int built, int type, int variant, const _sMatrix34& matrix, const _sMatrix34* attachMatrix) {
  const bool own = built >= 0 && built < static_cast<int>(kRopes.size());
  if (!own) noOso(type, variant);
  const OsoRope& row = own ? kRopes[static_cast<size_t>(built)] : kRopeFallback;
  auto* rope = new TObjMsdRope(row.model, row.root);
  setHangingRopeSettings(rope);
  rope->m_msd.preTranslateAllMass(attachMatrix != nullptr ? *attachMatrix * matrix : matrix);
  VrbObjModuleMass* first = rope->firstMass();
  if (first != nullptr && !own) first->m_iHoldCount = kRopeFallbackHold;
  rope->m_fAliveTime = kFreeLife;
  Built b;
  b.object = rope;
  b.core = first;  // null for a rope without masses: nothing to place
  return b;
}

// Type 10: a looping effect on its carrier.
Built buildEffect(int built, int type, int variant) {
  const char* file = built >= 0 && built < static_cast<int>(kEffects.size()) ? kEffects[static_cast<size_t>(built)]
                                                                             : nullptr;
  if (file == nullptr) {
    noOso(type, variant);
    file = kEffectFallback;
  }
  auto* effect = new TObjEffect(file, kEffectRadius);
  effect->m_fAliveTime = TObjBase::kEndless;
  Built b;
  b.object = effect;
  b.core = &effect->m_Core;
  return b;
}

// Type 11: the burning sphere and the fire riding at its model origin,
// shown while the sphere shows (run mode 2, the owner's draw flag).
Built buildBurning(int built) {
  const OsoBurning& kind = kBurning[static_cast<size_t>(built)];
  OsoRow row = kBurningSphere;
  row.model = kind.model;
  Built b = buildRow(OsoClass::kSphere, row);
  b.object->m_fAliveTime = kFreeLife;
  auto* fire = new TObjEffect(kind.fire, kEffectRadius);
  fire->m_Core.setAttach(&b.core->m_matWorld, b.object->m_iID);
  fire->m_Core.m_matAttachOffset = objbone::translation(b.core->m_vModelOffset);
  fire->m_iRunMode = 2;
  return b;
}

}  // namespace

TObjBase* newObjOso(eOBJOSOTYPE type, int variant, _sMatrix34 matrix, _sMatrix34* attachMatrix, int ownerId) {
  g_standInLog.add(nullptr, "newObjOso(%d, %d, %g, %g, %g, %s, %d)", static_cast<int>(type), variant, matrix.m[0][3],
                   matrix.m[1][3], matrix.m[2][3], attachMatrix != nullptr ? "set" : "null", ownerId);
  const int t = static_cast<int>(type);
  if (t <= 0 || t > 12) {
    noOso(t, variant);
    noCreate(t, variant);
    return nullptr;
  }
  const OsoType& kind = kTypes[static_cast<size_t>(t)];
  if (kind.klass == OsoClass::kNone) {  // type 8
    if (variant < 0) ov::_sRandom::getRandMT_U32();
    noCreate(t, variant);
    return nullptr;
  }
  if (kind.klass == OsoClass::kBurning && variant >= static_cast<int>(kBurning.size())) {
    noOso(t, variant);
    noCreate(t, variant);
    return nullptr;
  }
  if (!TObjBase::canCreate("newObjOso")) return nullptr;
  const int built = variant < 0 ? static_cast<int>(factoryLow16() % static_cast<u32>(kind.randomCount)) : variant;
  Built b;
  if (kind.klass == OsoClass::kRope) {
    b = buildRope(built, t, variant, matrix, attachMatrix);
  } else if (kind.klass == OsoClass::kEffect) {
    b = buildEffect(built, t, variant);
  } else if (kind.klass == OsoClass::kBurning) {
    b = buildBurning(built);
  } else if (kind.klass == OsoClass::kCoin) {
    // Variants 0, 1, 2: gold, silver, bronze (and bronze beyond). Thrown
    // up and scattered about the placement along its own axes.
    auto* coin = new TObjOsoCoin(static_cast<TObjOsoCoin::_eCoinType>(built >= 0 && built < 2 ? built + 1 : 3));
    const float vx = 20 * factoryRnd() - 10;
    const float vy = 20 * factoryRnd() + 30;
    const float vz = 20 * factoryRnd() - 10;
    coin->m_Core.m_vVelocity = {vx, vy, vz};
    const float dx = 6 * factoryRnd() - 3;
    const float dy = 6 * factoryRnd() - 3;
    const float dz = 6 * factoryRnd() - 3;
    objbone::setPosition(&matrix, objbone::transform(matrix, {dx, dy, dz}));
    b.object = coin;
    b.core = &coin->m_Core;
    b.life = &coin->m_Life;
  } else if (t == 5) {
    b = buildJar(built);
  } else {
    const OsoRow& row = built < kind.rowCount ? kind.rows[built] : *kind.fallback;
    b = buildRow(kind.klass, row);
    applyDeath(b, row.death);
    applyExtras(b, row);
    if (b.upright != nullptr) b.upright->m_fTiltRadiusMax = kCrateTiltRadiusMax;
  }
  applyProfile(b, kind.profile);

  if (ownerId != -1) {
    // An attached prop lives as long as its owner (the coin keeps its 5 s).
    if (kind.klass != OsoClass::kCoin) b.object->m_fAliveTime = TObjBase::kEndless;
    // A rope ignores its anchor's loss by default; an owned one must end
    // with its owner like every other prop, or it would hang for ever.
    if (kind.klass == OsoClass::kRope) b.object->m_eAttachMode = TObjBase::ATTACHMODE_END;
  }
  if (b.core == nullptr) {
    TObjOsoManager::s_add(b.object->m_iID, type, built, nullptr, b.object);
    return b.object;
  }
  VrbObjModulePhysicsCore& core = *b.core;
  core.m_matWorld = matrix;
  if (ownerId != -1) {
    core.setAttach(attachMatrix, ownerId);
    // The body centre sits the model offset above the model origin, which
    // lands at attachMatrix x matrix.
    const _sMatrix34 lift = objbone::translation(core.m_vModelOffset * -1.0f);
    core.m_matAttachOffset.setMul(matrix, lift);
  }
  TObjOsoManager::s_add(b.object->m_iID, type, built, &core, b.object);
  return b.object;
}

TObjBase* newObjOso(eOBJOSOTYPE type, _sMatrix34 matrix, _sMatrix34* attachMatrix, int ownerId) {
  return newObjOso(type, -1, matrix, attachMatrix, ownerId);
}
