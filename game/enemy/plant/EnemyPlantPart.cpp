// The plant parts' common body: construction, the frame, placement, drawing
// and the wake-up resets.
#include <cstdio>
#include <type_traits>

#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/enemy/boss/EnemySightModule.h"
#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/shell/debug/Console.h"
#include "game/player/SightBase.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// --- the boss as the parts reach it ------------------------------------------------

TEnemyBossPlant* vrbPlantBossOf(u32 parentTaskId) {
  // Looked up by ID on each call rather than kept as a pointer, so the result must be tested for
  // null each time.
  void* object = ov::_sIdManager::get(parentTaskId);
  return object != nullptr ? dynamic_cast<TEnemyBossPlant*>(static_cast<ov::_sTask*>(object)) : nullptr;
}

// --- the common base ---------------------------------------------------------------

TEnemyPlantPart::~TEnemyPlantPart() {
  // The part owns its sight: del() runs first, while the module still exists, and only then is its
  // memory freed.
  if (sight != nullptr) {
    sight->del();
    delete sight;
    sight = nullptr;
  }
}

bool TEnemyPlantPart::debug_get_sight_pos(_sVector3d& pos) const {
  // init takes sight_query from the traits, where it is false for the small flower alone.
  if (!sight_query || sleeping || sight == nullptr || sight_row == nullptr) return false;
  for (int i = 0; i < sight_row->count; ++i) {
    // The lowest index that has a position wins; later sights are not asked.
    if (sight->debug_get_pos(i, pos)) return true;
  }
  return false;
}

// Without a boss the answer is -1, so a test for a given phase, such as the flowers' test for 3,
// simply fails.
int TEnemyPlantPart::get_boss_phase() const {
  const TEnemyBossPlant* b = boss();
  return b != nullptr ? b->phase : -1;
}

// --- the part template -----------------------------------------------------------------

namespace plant_part {

// The boss's task, when the parent ID names a live task; the part's task is
// linked right after it, or at the group's tail without it.
ov::_sTask* parentTask(int parentTaskId) {
  // The cast turns -1 into the largest unsigned ID. The object's type is not checked here: any
  // task can serve as the link point, while boss() decides whether it is a plant boss.
  return static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(parentTaskId)));
}

}  // namespace plant_part

// The base takes the link mode and the link target as separate arguments, so the parent is looked
// up for both. They must agree: a null target goes only with LINK_GROUP_TAIL.
template <class T>
TEnemyPlantPartT<T>::TEnemyPlantPartT(const Mat34* placement, int parentTaskId, int slotIndex, float scale,
                                      const VRBEnemyOptionData* option)
    : Species(*T::kTraits.data,
              plant_part::parentTask(parentTaskId) != nullptr ? ov::_sTask::LINK_AFTER : ov::_sTask::LINK_GROUP_TAIL,
              plant_part::parentTask(parentTaskId)) {
  this->parent_task_id = static_cast<u32>(parentTaskId);
  this->slot = slotIndex;
  this->setTaskID(this->ulHandle);
  // init reads both matrices and the scale, so they must be stored before it is called.
  world_matrix = Mat34::unit;
  placement_matrix = placement != nullptr ? *placement : Mat34::unit;
  model_scale = scale;
  // The part stays inactive until init raises the flag as its last step.
  this->active = false;
  init(option);
}

template <class T>
void TEnemyPlantPartT<T>::init(const VRBEnemyOptionData* option) {
  constexpr bool kArmB = std::is_same_v<T, TEnemyPlantArmB>;
  // Arm B starts at the factory's placement. The others start at the identity, since their joint
  // matrix first arrives in calc.
  const Mat34& at = kArmB ? placement_matrix : world_matrix;
  this->initModel(at);
  position = {at.m[0][3], at.m[1][3], at.m[2][3]};
  VRBEnemySOModule& so = this->m_Modules.m_SOModule;
  if constexpr (kArmB) {
    so.setScaleVector({model_scale, model_scale, model_scale});
    so.setCenterBone("j_syokusyututa_b1", 0);
  }
  // set_sight makes a sight only while this is null.
  this->sight = nullptr;
  this->sight_request = false;
  // The boss asks for every sequence: no damage or death sequence of the
  // module's own.
  so.m_bDamageDeath = false;
  VRBEnemyCameraModule& camera = this->m_Modules.m_CameraModule;
  camera.resetPriority();
  camera.setPriority(0);
  this->initOptions(option);
  this->attachProcs();
  // Placed only by the boss's joint: no velocity step, no ground search,
  // no root motion and no fixed blend of the root and the pelvis.
  VRBEnemyMoveModule& move = this->m_Modules.m_MoveModule;
  move.m_bFree = true;
  move.m_bGravity = false;
  move.m_bSideCollision = false;
  move.m_bGroundCollision = false;
  so.m_bRootMotionOff = true;
  so.m_bPelvis = false;
  // Sized for the kind's largest sight row: 2 for arm A, 1 for the others. A sight set is given
  // raw pointers into this array, so it must not be replaced while one exists.
  this->sight_matrices = std::make_unique<Mat34[]>(static_cast<size_t>(traits().sightMatrices));
  for (int i = 0; i < traits().sightMatrices; ++i) this->sight_matrices[i] = Mat34::unit;
  this->sight_row = traits().sightRow;
  this->sight_query = traits().sightQuery;
  this->sleeping = true;
  frame_counter = 0;
  this->active = true;
}

template <class T>
void TEnemyPlantPartT<T>::calc() {
  TEnemyBossPlant* b = this->boss();
  if (b == nullptr) {
    // Nothing of the part is touched once its task has been ended.
    TerminateNow();
    return;
  }
  // Taken even while asleep, so that a flower's reinit, which places the model at world_matrix,
  // finds the joint's latest place.
  b->get_joint_matrix_world(&world_matrix, traits().jointKind, this->slot);
  if (!this->sleeping) {
    this->m_Modules.calc();
    static_cast<T*>(this)->afterFrame();
    // Counted after the modules have run: a timer set to 30 before a frame still reads 30 in that
    // frame's AI step and reads 0 in the 31st. Timers must be set to 0 or more, as the count stops
    // only at exactly 0.
    if (timer != 0) --timer;
    if (second_timer != 0) --second_timer;
  }
  ++frame_counter;
  // Cleared asleep or awake, so a pulse lasts for one calc at most, whether a state used it or
  // not.
  this->next_request = false;
}

template <class T>
void TEnemyPlantPartT<T>::draw() {
  if (this->sleeping) return;
  this->m_Modules.draw();
  static_cast<T*>(this)->drawExtras();
}

template <class T>
_sMatrix34 TEnemyPlantPartT<T>::modelMatrix() const {
  // Arm B leaves the joint matrix out. In both products the offset acts first, in the part's own
  // space.
  if constexpr (std::is_same_v<T, TEnemyPlantArmB>) {
    return placement_matrix * offset_matrix;
  } else {
    return world_matrix * offset_matrix;
  }
}

template <class T>
void TEnemyPlantPartT<T>::placeModel(const Mat34& m) {
  // The model, position and the move module hold the same place and must change together.
  this->m_Modules.m_SOModule.setWorldMatrix(&m);
  position = {m.m[0][3], m.m[1][3], m.m[2][3]};
  this->m_Modules.m_MoveModule.m_vPos = position;
}

template <class T>
void TEnemyPlantPartT<T>::ebProcessTransformPreFunc() {
  // Placed anew each frame, because the joint or the offset may have changed since the last one.
  placeModel(modelMatrix());
}

template <class T>
void TEnemyPlantPartT<T>::resetFrames() {
  prev_seq = cur_seq = -1;
  prev_frame = cur_frame = -1.0f;
}

template <class T>
float TEnemyPlantPartT<T>::takeBodyDamage() {
  VRBEnemyLifeModule& life = this->m_Modules.m_LifeModule;
  // Read before the clearing below. Outside damage is dropped without being returned and does not
  // set damaged.
  const float own = life.m_fDamage;
  life.m_fDamage = 0;
  life.m_fDamageOutside = 0;
  life.m_vDamageDir = Vec3::zero;
  damaged = own != 0.0f;
  return own;
}

// The caller must make sure that no sight exists, as the pointer is overwritten, and that count
// does not exceed the kind's sightMatrices.
template <class T>
void TEnemyPlantPartT<T>::beginSight(int count, int type, float radius) {
  VRBSightTimeModule* s = new VRBSightTimeModule();
  this->sight = s;
  const int given = this->sight_time;
  // A negative time is passed on as it is; only 0 or more is adjusted.
  const int time = given < 0 ? given : VRBEnemySightModule::getAdjustSightTime(given);
  if (T::bInfo) g_dbgConsole.printf(" SightTime : %4d <-- %4d\n", time, given);
  s->init(this->sight_matrices.get(), time, T::sight_warning, count, true, type);
  s->setRadius(radius);
  s->initLife(this->m_Modules.m_LifeModule.m_fLifeMax);
  s->set_EnableSoundHitBreak(false);
  s->set_EnableTimeUpScale(true);
  s->setON();
  // Each sight gets the address of its matrix, so later writes to sight_matrices reach it without
  // another call.
  for (int i = 0; i < count; ++i) s->setSightColliMatrixPointer(&this->sight_matrices[i], i);
}

template <class T>
void TEnemyPlantPartT<T>::trackFrames() {
  const VRBEnemySOModule& so = this->m_Modules.m_SOModule;
  prev_frame = cur_frame;
  cur_frame = so.getAnimation(so.getCurrentAnimation()) != nullptr ? so.getCurrentFrame() : -1.0f;
  prev_seq = cur_seq;
  cur_seq = so.getCurrentSequence();
  // Going from frame 40 of one sequence to frame 0 of the next, a previous frame of 40 would make
  // passes(0) fail; with -1 it holds.
  if (cur_seq != prev_seq) prev_frame = -1.0f;
}

template <class T>
void TEnemyPlantPartT<T>::addMenu(const char* title) {
  // The debug menu is not part of the game: the line is built and dropped.
  char line[128];
  // A null title counts as empty, and a line of more than 127 characters is cut.
  std::snprintf(line, sizeof line, "%s|Sight", title != nullptr ? title : "");
}

template <class T>
void TEnemyPlantPartT<T>::TerminateNow() {
  static_cast<_acpTask<T>*>(static_cast<T*>(this))->terminate();
}

// The template's bodies are in this source file, so another kind needs its own line here and its
// extern line in the header.
template class TEnemyPlantPartT<TEnemyPlantArmA>;
template class TEnemyPlantPartT<TEnemyPlantArmB>;
template class TEnemyPlantPartT<TEnemyPlantFlowerL>;
template class TEnemyPlantPartT<TEnemyPlantFlowerS>;

// --- the kinds -----------------------------------------------------------------------

const VRBPlantPartTraits TEnemyPlantArmA::kTraits = {
    25, &EnemyPlantArmAData, 0, true, true, &SightData_PlantArmA_HeaderTable[0], 2, "EnemyPlantArmA"};
// Joint kinds do not follow the kind numbers: arm A has 0, the flowers 1 and 2, and arm B 3.
const VRBPlantPartTraits TEnemyPlantArmB::kTraits = {
    26, &EnemyPlantArmBData, 3, true, true, &SightData_PlantArmB_Header, 1, "EnemyPlantArmB"};
const VRBPlantPartTraits TEnemyPlantFlowerL::kTraits = {
    27, &EnemyPlantFlowerLData, 1, false, true, &SightData_PlantFlowerL_Header, 1, "EnemyPlantFlowerL"};
const VRBPlantPartTraits TEnemyPlantFlowerS::kTraits = {
    28, &EnemyPlantFlowerSData, 2, false, false, &SightData_PlantFlowerS_Header, 1, "EnemyPlantFlowerS"};

void TEnemyPlantArmB::reinit(int type, int subtype) {
  placeModel(placement_matrix);
  setAlpha(1.0f, false);
  offset_matrix = Mat34::unit;
  phase_jump_pending = false;
  phase_jump_done = true;
  // Gives 0 to 2, which waitSequence turns into sequence 1 to 3; sequence 0 is the rise.
  wait_index = static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u);
  so().clearStack();
  // Type 2 with subtype 0 still rises.
  if (type == 2 && subtype != 0) {
    // Woken straight into waiting: no rise, and the loop starts anywhere.
    so().requestSequence(waitSequence(), -1);
    timer = wait_appear_sub;
    phase_jump_pending = true;
    phase_jump_done = false;
  } else {
    so().requestSequence(0, -1);
    so().enqueueSequence(waitSequence());
    timer = wait_appear;
  }
  ai_state = APPEAR;
  m_Modules.m_ScoreModule.reinit();
  // With the sequence back at -1, the next trackFrames sees a change even if the same sequence
  // plays again.
  resetFrames();
  hold_counter = 0;
  damaged = false;
}
