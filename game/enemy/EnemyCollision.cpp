// The enemy's shot-collision modules: the hit report, the frame step and
// the two shapes.
#include "game/enemy/EnemyCollision.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/player/Player.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;
using Entry = VRBCollisionGridModule::SData;

namespace {

// A normal from the centre shorter than this is taken as the centre itself.
constexpr f32 kCentreEpsilon = 1.1920929e-7f;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
f32 dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

const Entry* entryOf(void* data) { return static_cast<const Entry*>(data); }

VRBPal::CollisionObject* objectOf(void* data) {
  const Entry* entry = entryOf(data);
  return entry != nullptr ? static_cast<VRBPal::CollisionObject*>(entry->getObject()) : nullptr;
}

const s32* blockOf(void* data) {
  const VRBPal::CollisionObject* object = objectOf(data);
  return object != nullptr && object->m_Data.getSize() > 0 ? &object->m_Data[0] : nullptr;
}

const Mat34* matrixOf(void* data) {
  const Entry* entry = entryOf(data);
  return entry != nullptr ? entry->getMatrixPtr() : nullptr;
}

Vec3 mulPoint(const Mat34& m, const Vec3& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// The sphere of an entry under its matrix: centre and scaled radius; false
// without a shape or when the query's mask shares no bit with its type.
bool sphereOf(void* data, const VRBCollisionCheckModule* query, Vec3* centre, f32* radius, s32* type) {
  const Entry* entry = entryOf(data);
  if (entry == nullptr || entry->getObject() == nullptr) return false;
  const auto* shape = static_cast<const VRBEnemyCollisionNoModelModule::SData*>(entry->getObject());
  if (query != nullptr && (query->m_iType & shape->m_iType) == 0) return false;
  const Mat34& m = entry->getMatrixPtr() != nullptr ? *entry->getMatrixPtr() : Mat34::unit;
  *centre = {m.m[0][3], m.m[1][3], m.m[2][3]};
  *radius = shape->m_fRadius * vrbGetMatrixScaleLength(m);
  *type = shape->m_iType;
  return true;
}

// The low-level result of a sphere hit at `pos`, measured from `from`.
void fillSphereResult(VRBCollisionModule* module, s32 type, const Vec3& centre, const Vec3& pos, const Vec3& from) {
  tagNL_COLLI_RESULT& r = s_nlColliResult;
  r.hitFlag = r.hitFlag2 = type;
  r.pos = pos;
  const Vec3 out = sub(pos, centre);
  const f32 length2 = dot(out, out);
  if (length2 > kCentreEpsilon) {
    const f32 inverse = 1.0f / std::sqrt(length2);
    r.nrm = {out.x * inverse, out.y * inverse, out.z * inverse};
  } else {
    r.nrm = {0, 0, 1};
  }
  r.nrmD = -dot(pos, r.nrm);
  const Vec3 travel = sub(from, pos);
  r.length2 = dot(travel, travel);
  vrbSetColliExResult(module, &Mat34::unit, r);
}

}  // namespace

// --- the common base ---------------------------------------------------------

VRBEnemyCollisionModule::VRBEnemyCollisionModule(VRBEnemyBase* owner) : m_pOwner(owner) {
  m_CheckModule.m_pModule = this;
  m_CheckModule.m_iType = kCheckType;
  m_CheckModule.m_iFlags = 0;
  m_CheckModule.m_bGrid = false;
  m_CheckModule.m_bLand = true;
  m_CheckModule.m_bFirstOnly = false;
}

void VRBEnemyCollisionModule::reportHit(const VRBCollisionCheckModule* query, const Vec3& segment, void* entry) {
  if (query == nullptr || (query->m_iFlags & VRBCollisionCheckModule::FLAG_REPORT) == 0) return;
  const s32 flags = query->m_iFlags;
  const bool player1 = (flags & VRBCollisionCheckModule::FLAG_PLAYER1) != 0;
  const bool player2 = (flags & VRBCollisionCheckModule::FLAG_PLAYER2) != 0;
  // Two shots in one frame add up; the first of a frame starts afresh.
  m_fPower = m_fPower > 0.0f ? m_fPower + query->m_fPower : query->m_fPower;
  m_uUserWord = query->m_uUserWord;
  const Entry* data = entryOf(entry);
  setHitData(&s_nlColliResult, segment, data != nullptr ? data->getID() : 0, query);
  if (!player1 && !player2) return;
  acpPlayer* shooter = player2 ? g_pPlayer2 : g_pPlayer1;
  if (shooter != nullptr) shooter->hitCombo(m_pOwner);
}

void VRBEnemyCollisionModule::setHitData(const tagNL_COLLI_RESULT* result, const Vec3& direction, int entry,
                                         const VRBCollisionCheckModule* query) {
  VRBCollisionGridModule::setHitData(result, direction, entry, query);
  if (result == nullptr || m_pOwner == nullptr) return;
  // A boss's weak points take the hit first: its kind bits choose the hit
  // effect and sounds. A shot's own report (with its query) also takes the
  // hits it left on weak points' spheres on its way in, which would
  // otherwise come back as a second shot in the boss's frame.
  if (auto* boss = dynamic_cast<VRBEnemyBossBase*>(m_pOwner); boss != nullptr && boss->m_pBossModules != nullptr) {
    VRBEnemySightModule& sights = boss->m_pBossModules->m_SightModule;
    sights.setHitData();
    if (query != nullptr) sights.takeCrossedSpheres();
  }
  m_pOwner->setHit();
}

void VRBEnemyCollisionModule::calc() {
  calcFunc();
  // A dead enemy leaves the grid: the next shot passes.
  if (m_pOwner->isAlive() && m_bLinkEnable) {
    updateLink();
  } else {
    unlink();
  }
  VRBEnemyModules* modules = m_pOwner->m_pModules;
  if (m_bHit) {
    m_uUserWord = 0;
    m_bHit = false;
    m_iHitFlags = 0;
    if (modules != nullptr) {
      modules->m_LifeModule.m_fDamage += m_fPower;
      modules->m_LifeModule.m_vDamageDir = m_vecHitDir;
    }
    m_fPower = 0.0f;
  }
  m_pOwner->append_damage_func();
}

// --- the sphere ---------------------------------------------------------------

void VRBEnemyCollisionNoModelModule::initCharacter() { VRBCollisionGridModule::init(this, 1); }

void VRBEnemyCollisionNoModelModule::init(const SData& data) {
  m_Data = data;
  initObject(&m_Data, 0);
}

int VRBEnemyCollisionNoModelModule::getCollisionL(const VRBCollisionCheckModule* query, const Vec3& end,
                                                  const Vec3& start, void* entry) {
  Vec3 centre, hit;
  f32 radius;
  s32 type;
  if (!sphereOf(entry, query, &centre, &radius, &type)) return 0;
  if (!vrbSphereSegmentHit(centre, radius, end, start, &hit)) return 0;
  fillSphereResult(this, type, centre, hit, start);
  return type;
}

int VRBEnemyCollisionNoModelModule::getCollisionV(const VRBCollisionCheckModule* query, const Vec3& point,
                                                  void* entry) {
  Vec3 centre, hit;
  f32 radius;
  s32 type;
  if (!sphereOf(entry, query, &centre, &radius, &type)) return 0;
  if (!vrbSphereVerticalHit(centre, radius, point, &hit)) return 0;
  fillSphereResult(this, type, centre, hit, point);
  return type;
}

int VRBEnemyCollisionNoModelModule::getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) {
  const auto* shape = static_cast<const SData*>(object);
  if (g_pCollisionManager == nullptr || shape == nullptr) return 0;
  // The centre +- the scaled radius: the box of two turned corners would
  // shrink to a line under a 45-degree turn about Y and miss the cells the
  // sphere straddles.
  const Mat34& m = matrix != nullptr ? *matrix : Mat34::unit;
  const f32 r = shape->m_fRadius * vrbGetMatrixScaleLength(m);
  const f32 x = m.m[0][3], z = m.m[2][3];
  return g_pCollisionManager->getIndexRangeMinMax(VRBSRange{x - r, z - r, x + r, z + r}, range);
}

// --- collision objects on joints ----------------------------------------------

namespace {

// The world matrix of the first model's node of that name; null when no
// model has it.
const Mat34* jointMatrix(const VRBEnemyBase* owner, const char* name) {
  if (owner == nullptr || owner->m_pModules == nullptr || name == nullptr) return nullptr;
  const VRBEnemySOModule& so = owner->m_pModules->m_SOModule;
  for (int t = 0; t < so.getTreeNum(); ++t) {
    const ov::_sTree* tree = so.getTree(t);
    ov::_sNode* node = tree != nullptr ? tree->getNodeByName(name) : nullptr;
    if (node != nullptr && node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
      return &static_cast<ov::_sSceneNode*>(node)->mtxW;
    }
  }
  return nullptr;
}

}  // namespace

void VRBEnemyCollisionModelModule::init(u32 count, const SDataTable* table, bool withOffsets) {
  VRBCollisionGridModule::init(this, static_cast<int>(count));
  m_uDataNum = count;
  m_pOffset.reset(withOffsets && count > 0 ? new SOffset[count] : nullptr);
  m_pTable = table;
  for (u32 i = 0; i < count && table != nullptr; ++i) {
    const SDataTable& row = table[i];
    const int n = static_cast<int>(i);
    // The bank manager says what it cannot give; an object of another
    // class is not taken.
    palvoren::Object* file = g_pBankManager != nullptr && row.m_pFileName != nullptr
                                 ? g_pBankManager->getPalvorenObject(row.m_pFileName, 0)
                                 : nullptr;
    initObject(file != nullptr ? VRBPal::CollisionObject::dynamicCast(file) : nullptr, n);
    const Mat34* joint = jointMatrix(m_pOwner, row.m_pJointName);
    if (joint == nullptr) {
      // Without a joint the entry has nowhere to stand: it stays empty.
      g_dbgConsole.errPrintf("cannot find joint[%s] in %s\n", row.m_pJointName != nullptr ? row.m_pJointName : "",
                             m_pOwner != nullptr ? VRBEnemyBase::getEnemyName(m_pOwner->getKind()) : "unknown");
      setObject(nullptr, n);
      continue;
    }
    if (SOffset* offset = getOffset(n)) {
      offset->m_mtxResult = Mat34::unit;
      offset->m_mtxOffset = Mat34::unit;
      offset->m_pJoint = joint;
      initMatrixPtr(&offset->m_mtxResult, n);
    } else {
      initMatrixPtr(joint, n);
    }
  }
}

void VRBEnemyCollisionModelModule::initObject(void* object, int n) {
  setObject(VRBCollisionModelModule::prepareObject(static_cast<VRBPal::CollisionObject*>(object)), n);
}

void VRBEnemyCollisionModelModule::calcFunc() {
  if (m_pOffset == nullptr) return;
  for (u32 i = 0; i < m_uDataNum; ++i) {
    SOffset& offset = m_pOffset[i];
    if (offset.m_pJoint != nullptr) offset.m_mtxResult = *offset.m_pJoint * offset.m_mtxOffset;
  }
}

void VRBEnemyCollisionModelModule::terminate() { m_pOffset.reset(); }

int VRBEnemyCollisionModelModule::getCollisionL(const VRBCollisionCheckModule* query, const Vec3& end,
                                                const Vec3& start, void* entry) {
  return getCollisionLBase(query, end, start, blockOf(entry), matrixOf(entry));
}

int VRBEnemyCollisionModelModule::getCollisionV(const VRBCollisionCheckModule* query, const Vec3& point, void* entry) {
  return getCollisionVBase(query, point, blockOf(entry), matrixOf(entry));
}

int VRBEnemyCollisionModelModule::getCollisionSSearchNext(const VRBCollisionCheckModule* query, const Vec3& centre,
                                                          f32 radius, void* entry, bool next) {
  return getCollisionSSearchNextBase(query, centre, radius, blockOf(entry), matrixOf(entry), next);
}

int VRBEnemyCollisionModelModule::getCollisionCCHSearchNext(const VRBCollisionCheckModule* query, const Vec3& centre,
                                                            f32 radius, void* entry, bool next) {
  return getCollisionCCHSearchNextBase(query, centre, radius, blockOf(entry), matrixOf(entry), next);
}

int VRBEnemyCollisionModelModule::getIndexRange(void* object, const Mat34* matrix, VRBSIndexRange* range) {
  const auto* model = static_cast<const VRBPal::CollisionObject*>(object);
  if (g_pCollisionManager == nullptr || model == nullptr || matrix == nullptr) return 0;
  const Vec3 min = mulPoint(*matrix, {model->m_vecAllmin.x, model->m_vecAllmin.y, model->m_vecAllmin.z});
  const Vec3 max = mulPoint(*matrix, {model->m_vecAllmax.x, model->m_vecAllmax.y, model->m_vecAllmax.z});
  const int cells = g_pCollisionManager->getIndexRangeL(max, min, range);
  if (cells <= MAX_LINK) return cells;
  g_dbgConsole.errPrintf("region(%d) is over MAX_LINK(%d)\n", cells, MAX_LINK);
  return 0;
}
