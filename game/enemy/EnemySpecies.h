// The pattern every enemy species is built on: one class that is an enemy
// and a game task, holds its shot-collision module and its module container,
// and describes its model, animations, sequences and collision in one
// constant data record.
//
//   extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyFooData;
//   class TEnemyFoo : public VRBEnemySpecies<TEnemyFoo, VRBEnemyCollisionModelModule> {
//    public:
//     TEnemyFoo(const Mat34& m, const VRBEnemyOptionData* o) : VRBEnemySpecies(EnemyFooData) { init(m, o); }
//   };
//
// Construction runs, in order: the enemy base's init (or, with the task
// first, the task part), the other base, the collision module, the
// container and its members, the container's init; the species' own
// constructor then calls init, whose steps species with extra set-up call
// one by one (initModel, initCamera, initOptions, attachProcs) with their
// own steps between. Destruction runs the reverse: the species' own
// members, the container (ending a running attack), the collision module,
// the task part and the enemy base, which leaves the manager's registry.
//
// The task walk reaches the species object from its task part by a static
// cast (_sTaskProc), so either base order is sound. The counts of the
// record come from the tables' sizes at compile time: no start-up order
// sees them empty.
//
// Main thread only; construct it while a game task manager is current.
#pragma once

#include <type_traits>

#include "engine/math/Matrix.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySequence.h"
#include "game/shell/TaskSystem.h"

// The row type of a collision module's table; void for modules without
// one (a primitive sphere has no collision files).
template <class Collision, class = void>
struct VRBSpeciesCollisionRow {
  using type = void;
};
template <class Collision>
struct VRBSpeciesCollisionRow<Collision, std::void_t<typename Collision::SDataTable>> {
  using type = typename Collision::SDataTable;
};

// A species' data record; Collision is the species' collision module class.
template <class Collision>
struct VRBEnemySpeciesData {
  int kind;
  const char* model;  // scene database file
  int sequenceCount;
  const SSequence* const* sequences;
  int animationCount;
  const VRBEnemySOModule::SAnimationTable* animations;
  int collisionCount;
  const typename VRBSpeciesCollisionRow<Collision>::type* collisions;
  const char* const* sequenceNames;
};

// Which base a species puts first.
enum class VRBSpeciesBaseOrder { EnemyFirst, TaskFirst };

// The enemy part of a species: its init runs before anything that follows.
class VRBSpeciesEnemyPart : public VRBEnemyBase {
 protected:
  VRBSpeciesEnemyPart() {
    m_pModules = nullptr;
    VRBEnemyBase::init();
  }
};

// EnemyPart is VRBSpeciesEnemyPart or a class between it and a family of
// species (their common base, which others reach them through).
template <class T, class Collision, VRBSpeciesBaseOrder Order = VRBSpeciesBaseOrder::EnemyFirst,
          class EnemyPart = VRBSpeciesEnemyPart>
class VRBEnemySpecies
    : public std::conditional_t<Order == VRBSpeciesBaseOrder::EnemyFirst, EnemyPart, _acpTask<T>>,
      public std::conditional_t<Order == VRBSpeciesBaseOrder::EnemyFirst, _acpTask<T>, EnemyPart> {
  static_assert(std::is_base_of_v<VRBSpeciesEnemyPart, EnemyPart>);

 public:
  using Data = VRBEnemySpeciesData<Collision>;

  // The calc and draw procedures: the container's frame and drawing.
  void calc() { m_Modules.calc(); }
  void draw() { m_Modules.draw(); }

  const Data& data() const { return m_rData; }

  Collision m_Collision;
  VRBEnemyModules m_Modules;

 protected:
  explicit VRBEnemySpecies(const Data& data) : m_Collision(enemy()), m_Modules(enemy()), m_rData(data) {
    m_Modules.init();
  }
  // The same with the task part linked by method next to ref; for species
  // that place their task themselves.
  VRBEnemySpecies(const Data& data, ov::_sTask::TASK_LINK_METHOD method, ov::_sTask* ref)
      : _acpTask<T>(method, ref), m_Collision(enemy()), m_Modules(enemy()), m_rData(data) {
    m_Modules.init();
  }

  // Every step of the species initialisation in order.
  void init(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option) {
    initModel(matrix);
    initCamera();
    initOptions(option);
    attachProcs();
  }
  // Collision module and kind, model and sequences, world matrix and
  // position, collision entries on the joints, sequence names.
  void initModel(const ov::_sSerial::_sMatrix34& matrix) {
    m_Modules.setColliModPtr(&m_Collision);
    m_Modules.initCharacter(m_rData.kind);
    VRBEnemySOModule& so = m_Modules.m_SOModule;
    so.initSceneObject(m_rData.model, m_rData.animationCount, m_rData.animations);
    so.initSequence(static_cast<u32>(m_rData.sequenceCount), m_rData.sequences);
    so.setWorldMatrix(&matrix);
    m_Modules.m_MoveModule.m_vPos = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
    m_Collision.init(static_cast<u32>(m_rData.collisionCount), m_rData.collisions, true);
    so.setSeqNameTbl(const_cast<const char**>(m_rData.sequenceNames));
  }
  // The camera follows the "offset" node at the default priority.
  void initCamera() {
    VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
    camera.resetPriority();
    camera.setBoneIDByName("offset");
    camera.m_bUseBone = true;
  }
  void initOptions(const VRBEnemyOptionData* option) {
    enemy()->parseOptionData(option);
    enemy()->initMenu();
  }
  // From the task system's next walk on, calc and draw run once a frame.
  void attachProcs() {
    _acpTask<T>& task = *this;
    task.attachProc(_acpTaskManager::LEVEL_CALC, &T::calc);
    task.attachProc(_acpTaskManager::LEVEL_DRAW, &T::draw);
  }

 private:
  VRBEnemyBase* enemy() { return static_cast<EnemyPart*>(this); }

  const Data& m_rData;
};

// The size of a species table, for its record's counts.
template <class Row, std::size_t N>
constexpr int vrbTableSize(const Row (&)[N]) {
  return static_cast<int>(N);
}
