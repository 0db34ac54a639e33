/*
 * Keeps the registry of enemies, creates them by kind and passes group-wide orders to them. A
 * factory builds the enemy, which enters the registry through initEnemy, is counted by dieEnemy,
 * and leaves through terminateEnemy; the manager does not add what a factory returns. Its calc
 * advances the attack timers and recounts once a frame. The gEnemyManager_ functions forward to
 * the current manager through g_pEnemyManager and fall back to null, zero or no action when there
 * is none, so new_EnemyManager must run before enemies are created through them.
 */
#include "game/enemy/EnemyManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/SpeciesStandIn.h"
#include "game/enemy/ai/EnemyAiFactories.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderWA.h"
#include "game/enemy/plant/EnemyPlantFactories.h"
#include "game/object/ArrangeObject.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Set by init and cleared by exit or delete_EnemyManager. It does not own the manager, which is a
// task.
TEnemyManager* g_pEnemyManager = nullptr;
// Copied into the manager by init, so a change here takes effect with the next manager, not the
// running one.
int TEnemyManager::s_iMaxToAttackDefault = 2;
int TEnemyManager::s_iMaxInAttackDefault = 2;
bool TEnemyManager::s_bNoDamage = false;

namespace {

// Compared with squared lengths below, so it stands for a distance of about 0.00035.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr int kDebugLayer = 8;  // the game view's 3D layer

using Factory = VRBEnemyBase* (*)(const _sMatrix34&, const VRBEnemyOptionData*);

// Returns null even when the flea manager was made, so a null from createEnemy does not by itself
// mean failure.
VRBEnemyBase* fleas(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  new_EnemyFleaManager(m, o);
  return nullptr;
}
// Adapts the longer argument list to the Factory type: a part created by kind has no parent and no
// slot, hence null and -1. The three adapters below do the same.
VRBEnemyBase* armA(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return new_EnemyPlantArmA(m, o, nullptr, -1, -1);
}
VRBEnemyBase* armB(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return new_EnemyPlantArmB(m, o, nullptr, -1, -1, 1.0f);
}
VRBEnemyBase* flowerL(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return new_EnemyPlantFlowerL(m, o, nullptr, -1, -1);
}
VRBEnemyBase* flowerS(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return new_EnemyPlantFlowerS(m, o, nullptr, -1, -1);
}
VRBEnemyBase* sample(const _sMatrix34& m, const VRBEnemyOptionData* o) { return new_EnemySample(m, o); }

// What the creation by kind adds to its log line after the option, as the
// kind's factory does (the plant parts' parent, owner and slot; the next
// spider of kind 30's index and group).
std::string noExtra() { return {}; }
// Must be kept in step with the fixed arguments the adapters above pass, since the log line is
// built from this text and not from the call.
std::string plantPart() { return ", null, -1, -1"; }
std::string plantArmB() { return ", null, -1, -1, 1"; }
std::string spiderWC() { return TEnemySpiderWC::creationText(); }

struct FactoryRow {
  Factory make;      // null: the kind is never created by kind
  const char* name;  // the factory's name in the log
  std::string (*extra)();
};

// One row per kind, in the order of the kind list.
const std::array<FactoryRow, VRB_ENEMY_KIND_NUM> kFactories = std::to_array<FactoryRow>({
    {nullptr, nullptr, noExtra},                            // btfly_mini
    {new_Dango, "new_Dango", noExtra},                      // dango
    {new_Dango, "new_Dango", noExtra},                      // dango_white
    {new_Dragonfly, "new_Dragonfly", noExtra},              // dragonfly
    {new_FishMicro, "new_FishMicro", noExtra},              // fish_micro
    {fleas, "new_EnemyFleaManager", noExtra},               // flea: a flea manager, no enemy
    {new_EnemyFrogNormal, "new_EnemyFrogNormal", noExtra},  // frog
    {new_EnemyGerris, "new_EnemyGerris", noExtra},          // gerris
    {new_Horsefly, "new_Horsefly", noExtra},                // horsefly
    {new_EnemyLethocerus, "new_EnemyLethocerus", noExtra},  // lethocerus
    {new_Leech, "new_Leech", noExtra},                      // leech
    {nullptr, nullptr, noExtra},                            // seed
    {new_Sphere, "new_Sphere", noExtra},                    // sphere
    {new_Spider, "new_Spider", noExtra},                    // spider
    {new_Spider360, "new_Spider360", noExtra},              // spider360
    {new_Spider360p, "new_Spider360p", noExtra},            // spider360p
    {new_Spider360amenbo, "new_Spider360amenbo", noExtra},  // spider360amenbo
    {new_Spider5, "new_Spider5", noExtra},                  // spider5
    {new_SpiderWaterA, "new_SpiderWaterA", noExtra},        // water_spider_a
    {new_SpiderWaterB, "new_SpiderWaterB", noExtra},        // water_spider_b
    {new_EnemyBossBtfly, "new_EnemyBossBtfly", noExtra},    // bossBtfly
    {new_BossFrog, "new_BossFrog", noExtra},                // bossFrog
    {new_BossSpiderAuto, "new_BossSpiderAuto", noExtra},    // bossSpider
    {new_EnemyBossMantis, "new_EnemyBossMantis", noExtra},  // boss_mantis
    {new_EnemyBossPlant, "new_EnemyBossPlant", noExtra},    // boss_plant
    {armA, "new_EnemyPlantArmA", plantPart},                // plant_arm_a
    {armB, "new_EnemyPlantArmB", plantArmB},                // plant_arm_b
    {flowerL, "new_EnemyPlantFlowerL", plantPart},          // plant_flower_l
    {flowerS, "new_EnemyPlantFlowerS", plantPart},          // plant_flower_s
    {sample, "new_EnemySample", noExtra},                   // sample
    {new_EnemySpiderWC, "new_EnemySpiderWC", spiderWC},     // spiderwc
});

// Writes the three rows of one column: 0 to 2 are the axes, 3 is the position.
void setColumn(_sMatrix34* m, int column, const _sVector3d& v) {
  m->m[0][column] = v.x;
  m->m[1][column] = v.y;
  m->m[2][column] = v.z;
}

// Group -1 means every group.
bool inGroup(const VRBEnemyBase* enemy, int group) { return group == -1 || enemy->getGroupID() == group; }

// The manager, said on the console when a call needs it and there is none.
TEnemyManager* managerOrSay(const char* call) {
  if (g_pEnemyManager == nullptr) g_dbgConsole.errPrintf("%s: there is no enemy manager\n", call);
  return g_pEnemyManager;
}

}  // namespace

TEnemyManager::TEnemyManager() { init(); }

TEnemyManager::~TEnemyManager() { exit(); }

// Also the constructor's whole body. The global pointer is set first, so that calls made during
// the rest of the set-up already find this manager. VRBEnemyInit resets the statics of the enemy
// classes; the manager's own limits come from its s_ defaults further down, and the two sets are
// separate.
void TEnemyManager::init() {
  g_pEnemyManager = this;
  VRBEnemyInit();
  m_iEnemyNum = m_iEnemyNumAlive = 0;
  m_iTotalCreate = m_iTotalDeath = m_iTotalTerminate = 0;
  m_vScale = _sVector3d::one;
  m_enemies.clear();
  m_enemies.reserve(kReserve);
  m_impacts.clear();
  m_AttackPoint.initialize();
  m_iDamageWindow = m_iNoAttackCount = m_iAfterInAttack = m_iAfterToAttack = 0;
  m_iMaxToAttack = s_iMaxToAttackDefault;
  m_iMaxInAttack = s_iMaxInAttackDefault;
  m_iMinIntToAttack = 0;
  m_iMinIntInAttack = 40;
  m_fAccumulatedDamage = 0;
  m_iSinceLastDamage = 0;
  delCamTargetAll();
  m_bSeatCtrl = false;
  m_iSeatCtrlSpeed = 0;
  m_iSeatCtrlMode = 0;
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyManager::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyManager::draw);
}

void TEnemyManager::exit() {
  // A copy: each enemy's destruction takes it out of the registry, and an
  // entry that cannot be ended must not hold the walk.
  const std::vector<VRBEnemyBase*> enemies = m_enemies;
  for (VRBEnemyBase* enemy : enemies) {
    // Ending one enemy can take others out of the registry. The copy still holds their addresses,
    // so the pointer is looked up by value before anything is read through it.
    if (std::find(m_enemies.begin(), m_enemies.end(), enemy) == m_enemies.end()) continue;
    auto* task = dynamic_cast<ov::_sTask*>(enemy);
    // The handle must still lead to this very task; otherwise the entry is dropped without calling
    // terminate on it.
    if (task == nullptr || static_cast<ov::_sTask*>(ov::_sIdManager::get(task->ulHandle)) != task) {
      g_dbgConsole.errPrintf("TEnemyManager::exit: the task of an enemy cannot be found; dropped\n");
      m_enemies.erase(std::find(m_enemies.begin(), m_enemies.end(), enemy));
      continue;
    }
    task->terminate();
  }
  // What is left ends later (its task was already ending) and is not ours.
  m_enemies.clear();
  // Brings both counts to 0 to match the emptied list.
  recount();
  m_impacts.clear();
  VRBEnemyExit();
  // A newer manager may already have put itself here; its pointer must survive the end of the
  // older one.
  if (g_pEnemyManager == this) g_pEnemyManager = nullptr;
}

// The timers run up without limit here and count frames since whatever last set them to 0. The
// no-attack count is taken before recount on purpose, and restarts at 0 as soon as no enemy was
// alive.
void TEnemyManager::calc() {
  ++m_iSinceLastDamage;
  ++m_iDamageWindow;
  ++m_iAfterInAttack;
  ++m_iAfterToAttack;
  // The alive count of the end of the previous frame.
  m_iNoAttackCount = m_iEnemyNumAlive > 0 ? m_iNoAttackCount + 1 : 0;
  m_AttackPoint.calc();
  recount();
  calcCamTarget();
  calcSeatCtrlByCamera();
}

void TEnemyManager::draw() {
  m_AttackPoint.draw();
  // The rings below are a debugging aid, drawn only with the spider's debug switch on.
  if (!TEnemySpiderWA::s_bDebug) return;
  const _sVector3d* camera = gEnemyManager_getCamPos();
  if (camera == nullptr) return;
  _sMatrix34 at = _sMatrix34::unit;
  // Ten units below the camera, so that the horizontal rings can be seen from it.
  setColumn(&at, 3, {camera->x, camera->y - 10.0f, camera->z});
  putCircleY3D(at, TEnemySpiderWA::s_fAttackDistanceNear, 10, _sColor8::red, kDebugLayer);
  putCircleY3D(at, TEnemySpiderWA::s_fAttackDistanceFar, 10, _sColor8::green, kDebugLayer);
}

// The alive count is a snapshot: dieEnemy does not refresh it, so after a death it stays too high
// until the next calc, registration or removal.
void TEnemyManager::recount() {
  m_iEnemyNum = static_cast<int>(m_enemies.size());
  m_iEnemyNumAlive = static_cast<int>(std::count_if(m_enemies.begin(), m_enemies.end(),
                                                    [](const VRBEnemyBase* e) { return e->isAlive(); }));
}

// There is no check for duplicates: an enemy registered twice would be counted twice and walked
// twice by the group orders.
void TEnemyManager::initEnemy(VRBEnemyBase* enemy) {
  m_enemies.push_back(enemy);
  recount();
  ++m_iTotalCreate;
}

// Only the total changes. The dead enemy stays in the registry, and so in m_iEnemyNum, until
// terminateEnemy removes it.
void TEnemyManager::dieEnemy(VRBEnemyBase*) { ++m_iTotalDeath; }

void TEnemyManager::terminateEnemy(VRBEnemyBase* enemy) {
  const auto at = std::find(m_enemies.begin(), m_enemies.end(), enemy);
  if (at != m_enemies.end()) m_enemies.erase(at);
  recount();
  // An enemy removed without having died is counted as a death here; one already dead was counted
  // by dieEnemy. With three created, one killed and then removed and one removed outright, deaths
  // and terminations are both 2.
  if (!enemy->isDead()) ++m_iTotalDeath;
  ++m_iTotalTerminate;
}

VRBEnemyBase* TEnemyManager::createEnemy(int kind, const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  // The range check comes before the index, as the kind may come from data and the table has no
  // row outside 0 to 30.
  const FactoryRow* row = vrbIsEnemyKind(kind) ? &kFactories[kind] : nullptr;
  // Kinds 0 and 11 have no factory and are refused here, before the species maker is asked, so a
  // maker cannot supply them either.
  if (row == nullptr || row->make == nullptr) {
    g_dbgConsole.errPrintf("cannot createEnemy [%s(%d)]\n", VRBEnemyBase::getEnemyName(kind), kind);
    return nullptr;
  }
  // The tests' species maker first; the kinds it does not take get their
  // factory.
  if (const VRBSpeciesMaker maker = vrbGetSpeciesMaker()) {
    // A null from the maker means it does not take this kind, and control falls through to the
    // factory.
    if (VRBEnemyBase* made = maker(kind, matrix, option)) {
      vrbLogSpeciesCall(made, row->name, kind, matrix, option, row->extra().c_str());
      return made;
    }
  }
  return row->make(matrix, option);
}

VRBEnemyBase* TEnemyManager::createEnemy(int kind, const _sVector3d& position, const _sVector3d& angles,
                                         const VRBEnemyOptionData* option) {
  const float sx = std::sin(angles.x), cx = std::cos(angles.x);
  const float sy = std::sin(angles.y), cy = std::cos(angles.y);
  const float sz = std::sin(angles.z), cz = std::cos(angles.z);
  // Ry * Rx * Rz, column vectors.
  _sMatrix34 m;
  m.m[0][0] = cy * cz + sy * sx * sz;
  m.m[0][1] = -cy * sz + sy * sx * cz;
  m.m[0][2] = sy * cx;
  m.m[1][0] = cx * sz;
  m.m[1][1] = cx * cz;
  m.m[1][2] = -sx;
  m.m[2][0] = -sy * cz + cy * sx * sz;
  m.m[2][1] = sy * sz + cy * sx * cz;
  m.m[2][2] = cy * cx;
  setColumn(&m, 3, position);
  return createEnemy(kind, m, option);
}

// Puts the enemy on the ground found by a vertical query from the position, then turns it towards
// the player. If the query finds nothing, the given position is used unchanged.
VRBEnemyBase* TEnemyManager::createEnemy(int kind, const _sVector3d& position, const VRBEnemyOptionData* option) {
  _sVector3d at = position;
  // Kind numbers from VRB_ENEMY_KINDS; these two keep the height they are given. They must be
  // changed here by hand if the list is renumbered.
  constexpr int kHorsefly = 8, kBossFrog = 21;
  // The kind tests come first, so no query is made for those two. The hit position is copied at
  // once because the reference leads to the library's last result, which a later query may
  // replace.
  if (kind != kHorsefly && kind != kBossFrog && vrbGetCollisionV(at, -1) != 0) at = *vrbGetColliPosRef();
  return createEnemy(kind, gEnemyManager_getCreateMatrixFromPos(at), option);
}

int TEnemyManager::getEnemyNum(int kind, bool aliveOnly, int group) const {
  return static_cast<int>(std::count_if(m_enemies.begin(), m_enemies.end(), [&](const VRBEnemyBase* e) {
    return e->getKind() == kind && (!aliveOnly || e->isAlive()) && inGroup(e, group);
  }));
}

// Unlike getEnemyNum, -1 is no wildcard here: it matches only enemies whose group ID is -1.
int TEnemyManager::getEnemyNumByGroupID(int group, bool aliveOnly) const {
  return static_cast<int>(std::count_if(m_enemies.begin(), m_enemies.end(), [&](const VRBEnemyBase* e) {
    return e->getGroupID() == group && (!aliveOnly || e->isAlive());
  }));
}

// The first match in order of registration, dead or alive; null if there is none.
VRBEnemyBase* TEnemyManager::getEnemy(int kind) const {
  const auto at =
      std::find_if(m_enemies.begin(), m_enemies.end(), [&](const VRBEnemyBase* e) { return e->getKind() == kind; });
  return at != m_enemies.end() ? *at : nullptr;
}

// Walks the registry itself, not a copy as exit does, so setTerminate must not remove the enemy on
// the spot: an erase inside the loop would invalidate its iterators. The two variants below rest
// on the same rule.
void TEnemyManager::killEnemyAll() {
  for (VRBEnemyBase* e : m_enemies) e->setTerminate(true);
}

void TEnemyManager::killEnemyGroup(int group) {
  for (VRBEnemyBase* e : m_enemies) {
    if (e->getGroupID() == group) e->setTerminate(true);
  }
}

void TEnemyManager::killEnemyAllByCharaID(int kind) {
  for (VRBEnemyBase* e : m_enemies) {
    if (e->getKind() == kind) e->setTerminate(true);
  }
}

void TEnemyManager::damageEnemy(float damage, const _sVector3d* point, float radius) {
  for (VRBEnemyBase* e : m_enemies) {
    // An enemy without modules has no life module to take the damage and is passed over.
    if (e->m_pModules == nullptr) continue;
    VRBEnemyLifeModule& life = e->m_pModules->m_LifeModule;
    // Without a point the damage reaches every enemy with modules, whatever the radius, and
    // carries no direction.
    if (point == nullptr) {
      life.m_fDamageOutside += damage;
      life.m_vDamageDir = _sVector3d::zero;
      continue;
    }
    const _sVector3d offset = e->getCenterPos() - *point;
    // Comparing squares saves the root, and the edge is outside: with radius 10 an offset of (6,
    // 0, 8) gives 100 < 100, so that enemy is not hit.
    if (dot(offset, offset) < radius * radius) {
      // Damage adds up when several calls come before the life module takes it, but the direction
      // below is overwritten, so the last call decides it.
      life.m_fDamageOutside += damage;
      // Points from the blast to the enemy and is not normalised: its length is the distance.
      life.m_vDamageDir = offset;
    }
  }
}

// The begin and end calls enclose the walk and run even when no enemy matches the group. Only the
// enemies' limits change; the manager's own m_iMaxInAttack is left alone. setMaxToAttackAll works
// the same way.
void TEnemyManager::setMaxInAttackAll(int limit, int group) {
  VRBEnemyBase::beginMaxInAttackNum(limit);
  for (VRBEnemyBase* e : m_enemies) {
    if (inGroup(e, group)) e->setMaxInAttackNum(limit);
  }
  VRBEnemyBase::endMaxInAttackNum();
}

void TEnemyManager::setMaxToAttackAll(int limit, int group) {
  VRBEnemyBase::beginMaxToAttackNum(limit);
  for (VRBEnemyBase* e : m_enemies) {
    if (inGroup(e, group)) e->setMaxToAttackNum(limit);
  }
  VRBEnemyBase::endMaxToAttackNum();
}

void TEnemyManager::setCameraPriority(int priority, int group) {
  for (VRBEnemyBase* e : m_enemies) {
    // Any negative group means all enemies here, while inGroup accepts only -1 for that.
    if (e->m_pModules != nullptr && (group < 0 || e->getGroupID() == group)) {
      e->m_pModules->m_CameraModule.setPriority(priority);
    }
  }
}

void TEnemyManager::addImpactPos(const _sVector3d& position, int value) {
  while (static_cast<int>(m_impacts.size()) >= kImpactMax) m_impacts.pop_back();
  // The newest impact stands at the front. Room was made at the back beforehand, so the list does
  // not exceed kImpactMax, and the oldest entries go first.
  m_impacts.emplace_front(position, value);
}

void new_EnemyManager() {
  // The result is not kept because the constructor stores the object in g_pEnemyManager. The
  // manager is made before the set-up, arrange and object managers, and delete_EnemyManager takes
  // them down in reverse order.
  new TEnemyManager();
  new_VRBEnemySetup();
  new_VRBEnemyArrange();
  new_VRBArrangeObjectManager();
}

void delete_EnemyManager() {
  delete_VRBArrangeObjectManager();
  delete_VRBEnemyArrange();
  delete_VRBEnemySetup();
  if (g_pEnemyManager != nullptr) {
    g_pEnemyManager->terminate();
    // Cleared right after terminate, so that from here on the gEnemyManager_ functions see no
    // manager, even if the task object itself is destroyed later.
    g_pEnemyManager = nullptr;
  }
}

// Builds an upright frame at the position whose z axis points at the player's eye. For position
// (0, 0, 5) and eye (0, 0, 0), z is first (0, 0, 1) and x is (1, 0, 0); the half turn at the end
// makes them (0, 0, -1) and (-1, 0, 0), so z looks back at the eye.
_sMatrix34 gEnemyManager_getCreateMatrixFromPos(const _sVector3d& position) {
  _sVector3d target;
  if (g_pVehicle != nullptr) {
    target = g_pVehicle->m_vEyePos;
  } else {
    // Without a vehicle the target is one base direction away from the position, so the enemy
    // simply faces along that direction; with no manager either, it is +z.
    const _sVector3d base = g_pEnemyManager != nullptr ? g_pEnemyManager->m_AttackPoint.m_vBaseDirection : _sVector3d{0, 0, 1};
    target = position + base;
  }
  const _sVector3d up{0, 1, 0};
  const _sVector3d away = position - target;
  _sMatrix34 m = _sMatrix34::unit;
  bool placed = false;
  // With position and target in the same place there is no direction to normalise, and dividing by
  // the length would give NaN.
  if (dot(away, away) > kEpsilon) {
    const _sVector3d z = away / length(away);
    const _sVector3d side = cross(up, z);
    // Nearly zero when the target lies straight above or below: z is then parallel to up and no
    // side axis can be derived.
    if (dot(side, side) > kEpsilon) {
      // The camera-style frame at the position looking at the target.
      const _sVector3d x = side / length(side);
      const _sVector3d y = cross(z, x);
      setColumn(&m, 0, x);
      setColumn(&m, 1, y);
      setColumn(&m, 2, z);
      placed = true;
    }
  }
  // Not fatal: the unit axes stay, are still turned below, and the caller gets a usable matrix at
  // the right position with z along (0, 0, -1).
  if (!placed) g_dbgConsole.errPrintf("illegal matrix(getCreateMatrixFromPos)\n");
  // Turned by pi about the local y axis: z now points at the target.
  for (int row = 0; row < 3; ++row) {
    // Negating two axes is a rotation, not a mirroring, so the frame keeps its handedness.
    m.m[row][0] = -m.m[row][0];
    m.m[row][2] = -m.m[row][2];
  }
  setColumn(&m, 3, position);
  return m;
}

bool gEnemyManager_IsEnable() { return g_pEnemyManager != nullptr; }
bool gEnemyManager_isEnableEnemyManager() { return g_pEnemyManager != nullptr; }

// Hands out the live registry, not a copy. Creating or ending enemies while walking it can
// invalidate iterators, and the pointer must not be kept beyond the manager's life.
std::vector<VRBEnemyBase*>* gEnemyManager_getEnemyBasePtr() {
  return g_pEnemyManager != nullptr ? &g_pEnemyManager->m_enemies : nullptr;
}

// Returns the stored count of the last recount, while the overload with a kind walks the registry
// at the time of the call. The alive pair below differs in the same way, so right after a death
// the two can disagree.
int gEnemyManager_getEnemyNumAll() { return g_pEnemyManager != nullptr ? g_pEnemyManager->m_iEnemyNum : 0; }
int gEnemyManager_getEnemyNumAll(int kind, int group) {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->getEnemyNum(kind, false, group) : 0;
}
int gEnemyManager_getEnemyNumAlive() { return g_pEnemyManager != nullptr ? g_pEnemyManager->m_iEnemyNumAlive : 0; }
int gEnemyManager_getEnemyNumAlive(int kind, int group) {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->getEnemyNum(kind, true, group) : 0;
}
int gEnemyManager_getEnemyNumByGroupID(int group, bool aliveOnly) {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->getEnemyNumByGroupID(group, aliveOnly) : 0;
}
// No manager counts as no enemy. Dead enemies that are still registered make this false, while
// gEnemyManager_isNoEnemyAlive ignores them.
bool gEnemyManager_isNoEnemy() { return g_pEnemyManager == nullptr || g_pEnemyManager->m_iEnemyNum == 0; }
bool gEnemyManager_isNoEnemyAlive() { return gEnemyManager_getEnemyNumAlive() == 0; }
int gEnemyManager_getTotalEnemyNumCreate() { return g_pEnemyManager != nullptr ? g_pEnemyManager->m_iTotalCreate : 0; }
int gEnemyManager_getTotalEnemyNumDeath() { return g_pEnemyManager != nullptr ? g_pEnemyManager->m_iTotalDeath : 0; }
int gEnemyManager_getTotalEnemyNumTerminate() {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->m_iTotalTerminate : 0;
}
VRBEnemyBase* gEnemyManager_getEnemy(int kind) {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->getEnemy(kind) : nullptr;
}

void gEnemyManager_initEnemy(VRBEnemyBase* enemy) {
  // A missing manager is reported here because the enemy would stay unregistered: not counted and
  // not reached by the group orders.
  if (TEnemyManager* manager = managerOrSay("gEnemyManager_initEnemy")) manager->initEnemy(enemy);
}
void gEnemyManager_dieEnemy(VRBEnemyBase* enemy) {
  // Quiet without a manager, unlike registration: enemies may still die or end after
  // delete_EnemyManager has cleared the pointer.
  if (g_pEnemyManager != nullptr) g_pEnemyManager->dieEnemy(enemy);
}
void gEnemyManager_terminateEnemy(VRBEnemyBase* enemy) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->terminateEnemy(enemy);
}

VRBEnemyBase* gEnemyManager_createEnemy(int kind, const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  TEnemyManager* manager = managerOrSay("gEnemyManager_createEnemy");
  return manager != nullptr ? manager->createEnemy(kind, matrix, option) : nullptr;
}
VRBEnemyBase* gEnemyManager_createEnemy(int kind, const _sVector3d& position, const _sVector3d& angles,
                                        const VRBEnemyOptionData* option) {
  TEnemyManager* manager = managerOrSay("gEnemyManager_createEnemy");
  return manager != nullptr ? manager->createEnemy(kind, position, angles, option) : nullptr;
}
VRBEnemyBase* gEnemyManager_createEnemy(int kind, const _sVector3d& position, const VRBEnemyOptionData* option) {
  TEnemyManager* manager = managerOrSay("gEnemyManager_createEnemy");
  return manager != nullptr ? manager->createEnemy(kind, position, option) : nullptr;
}

// The argument is ignored.
void gEnemyManager_killEnemyAll(void*) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->killEnemyAll();
}
void gEnemyManager_killEnemyGroup(int group) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->killEnemyGroup(group);
}
void gEnemyManager_killEnemyAllByCharaID(int kind) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->killEnemyAllByCharaID(kind);
}
void gEnemyManager_damageEnemy(float damage, const _sVector3d* point, float radius) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->damageEnemy(damage, point, radius);
}
// The value must point to a float holding the damage; null does nothing. The radius of 10 has no
// effect, since a null point already selects every enemy.
void gEnemyManager_damageEnemy(void* value) {
  if (g_pEnemyManager != nullptr && value != nullptr) {
    g_pEnemyManager->damageEnemy(*static_cast<const float*>(value), nullptr, 10);
  }
}
void gEnemyManager_setMaxInAttackAll(int limit, int group) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setMaxInAttackAll(limit, group);
}
void gEnemyManager_setMaxToAttackAll(int limit, int group) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setMaxToAttackAll(limit, group);
}
void gEnemyManager_setCameraPriority(int priority, int group) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setCameraPriority(priority, group);
}
// Points into the manager, so writing through it changes the shared scale, and it is valid only as
// long as the manager.
_sVector3d* gEnemyManager_getScale() { return g_pEnemyManager != nullptr ? &g_pEnemyManager->m_vScale : nullptr; }
void gEnemyManager_addImpactPosition(const _sVector3d& position, int value) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->addImpactPos(position, value);
}

acpCamera* gEnemyManager_getCam() { return VRBEnemyBase::getCamera(-1); }
// Points at the camera's own field, not a copy; null without a camera. The three getters below
// follow the same rule, so callers must test the result before each use.
_sVector3d* gEnemyManager_getCamPos() {
  acpCamera* camera = gEnemyManager_getCam();
  return camera != nullptr ? &camera->vPosition : nullptr;
}
_sMatrix34* gEnemyManager_getViewMatrix() {
  acpCamera* camera = gEnemyManager_getCam();
  return camera != nullptr ? &camera->mtxView : nullptr;
}
_sMatrix34* gEnemyManager_getViewMatrixInv() {
  acpCamera* camera = gEnemyManager_getCam();
  return camera != nullptr ? &camera->m_mtxViewInv : nullptr;
}
// Gives the camera's angle vector, not a matrix, whatever the name suggests.
_sVector3d* gEnemyManager_getViewMatrixInvRotate() {
  acpCamera* camera = gEnemyManager_getCam();
  return camera != nullptr ? &camera->m_vAngle : nullptr;
}
