// The large and the small flower: their wake-ups and actions, the state
// table of the catch, the timed sight that hands body hits to the sight and
// all damage to the boss, and the small flower's differences as a row.
#include "engine/runtime/scene/Node.h"
#include "game/enemy/boss/EnemySightModule.h"
#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/enemy/plant/EnemyPlantSight.h"
#include "game/player/SightBase.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The columns of VRBPlantFlowerRow: attacks, sightOnCatch, reportsResult, holdsRelease, afterHurt, fullSight,
// bodyStoredDamage, hitCues, calcsSight, scalesInBattle.
const VRBPlantFlowerRow TEnemyPlantFlowerL::kRow = {true, true, true, true, 16, true, true, true, false, true};
const VRBPlantFlowerRow TEnemyPlantFlowerS::kRow = {false, false, false, false, 1, false, false, false, true, false};

namespace plant_flower {

constexpr int kSightType = 2;

const _sMatrix34* boneWorld(const VRBEnemySOModule& so, const char* name) {
  const ov::_sNode* node = so.getSceneNode(name);
  if (node == nullptr || !node->hasType(ov::_sNode::TYPE_SCENE_NODE)) return nullptr;
  return &static_cast<const ov::_sSceneNode*>(node)->mtxW;
}

// m with its translation moved to m applied to the offset.
_sMatrix34 offsetAlong(const _sMatrix34& m, float x, float y, float z) {
  _sMatrix34 out = m;
  for (int r = 0; r < 3; ++r) out.m[r][3] = m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z + m.m[r][3];
  return out;
}

}  // namespace plant_flower

namespace pf = plant_flower;

// --- wake-up and actions ------------------------------------------------------------------

template <class T>
void TEnemyPlantFlower<T>::play(Seq first, int then) {
  so().clearStack();
  so().requestSequence(seq(first), -1);
  if (then >= 0) so().enqueueSequence(seq(static_cast<Seq>(then)));
}

template <class T>
void TEnemyPlantFlower<T>::reinit(int mode) {
  this->placeModel(this->world_matrix);
  this->offset_matrix = Mat34::unit;
  if (mode == 3) {
    // Without a boss the catch waits longer and takes the second player.
    TEnemyBossPlant* b = this->boss();
    this->timer = 240;
    int side = -1;
    if (b != nullptr) {
      side = b->get_2p_attack_side();
      this->timer = TEnemyBossPlant::Battle2P_sight_wait;
    }
    this->sight_request = false;
    sight_result = SIGHT_RUNNING;
    const bool rik = side == 0;
    play(rik ? CATCH_01_RIK : CATCH_01_MIR, rik ? CATCH_02_RIK : CATCH_02_MIR);
    so().enqueueSequence(seq(rik ? CATCH_03_RIK : CATCH_03_MIR));
    so().enqueueSequence(seq(WAIT_01));
    if (T::kRow.sightOnCatch) this->sight_request = true;
    this->ai_state = CATCH_GRAB;
  } else {
    this->timer = 0;
    this->ai_state = IDLE;
    play(WAIT_01, -1);
  }
  this->resetFrames();
  reserved = 0;
  this->second_timer = 0;
  this->action_request = -1;
  this->damaged = false;
  stored_damage = 0.0f;
  this->next_request = false;
}

template <class T>
void TEnemyPlantFlower<T>::action_change(int action) {
  // Action, the state it must not be in (-1: the state it must be in),
  // the sequence requested, the one queued after it (-1 none), the state.
  struct Row {
    int action, notIn, mustBeIn;
    Seq first;
    int then;
    int next;
  };
  static constexpr Row kActions[] = {
      {0, APPEAR, -1, BARTH_01, -1, APPEAR},          {1, IDLE, -1, WAIT_01, -1, IDLE},
      {2, ATTACK, -1, ATTACK_01, -1, ATTACK},         {3, HURT, -1, DAMAGE_01, WAIT_01, HURT},
      {4, CLOSED, -1, CLOSE_NOW, CLOSE_WAIT, CLOSED}, {5, -1, CLOSED, OPEN_NOW, WAIT_01, READY},
  };
  for (const Row& r : kActions) {
    if (r.action != action) continue;
    if (r.notIn >= 0 && this->ai_state == r.notIn) return;
    if (r.mustBeIn >= 0 && this->ai_state != r.mustBeIn) return;
    if (seq(r.first) < 0) return;  // the small flower has no attack
    play(r.first, r.then);
    this->ai_state = r.next;
    return;
  }
}

// --- the AI step ------------------------------------------------------------------------------

template <class T>
void TEnemyPlantFlower<T>::frameBookkeeping() {
  const ixo::Animation* playing = so().getAnimation(so().getCurrentAnimation());
  this->prev_frame = this->cur_frame;
  this->cur_frame = playing != nullptr ? so().getCurrentFrame() : -1.0f;
  this->prev_seq = this->cur_seq;
  this->cur_seq = so().getCurrentSequence();
  if (this->cur_seq != this->prev_seq) this->prev_frame = -1.0f;
}

template <class T>
void TEnemyPlantFlower<T>::ebProcessStartFunc() {
  frameBookkeeping();
  calc_sight();
}

template <class T>
void TEnemyPlantFlower<T>::ebProcessAIFunc() {
  frameBookkeeping();
  calc_sight();
  // An action wins over the state step, and over a next pulse of the same
  // frame, which calc then clears.
  if (this->action_request >= 0) {
    action_change(this->action_request);
    this->action_request = -1;
    return;
  }
  runStates();
}

template <class T>
void TEnemyPlantFlower<T>::runStates() {
  const int category = so().getSequenceCategory(this->cur_seq);
  switch (this->ai_state) {
    case BEFORE_READY:
      if (this->timer == 0) this->ai_state = READY;
      break;
    case READY:
      if (this->sight_request && this->sight == nullptr) {
        this->ai_state = SIGHT;
        set_sight();
      }
      break;
    case SIGHT:
      if (sight_result == SIGHT_TIMED_OUT) {
        this->ai_state = TIMED_OUT;
      } else if (sight_result == SIGHT_DESTROYED) {
        this->ai_state = SHOT_DOWN;
      } else if (this->sight == nullptr) {
        this->ai_state = READY;
      }
      break;
    case TIMED_OUT:
      if (category == 0) this->ai_state = READY;
      break;
    case CATCH_GRAB:
      if (this->timer == 0) {
        this->ai_state = CATCH_HOLD;
        if (T::kRow.sightOnCatch && this->sight_request && this->sight == nullptr) set_sight();
      }
      break;
    case CATCH_HOLD: {
      TEnemyBossPlant* b = this->boss();
      if (T::kRow.reportsResult && sight_result != SIGHT_RUNNING) {
        if (b != nullptr) b->send_2p_result(sight_result == SIGHT_TIMED_OUT);
        this->sight_request = false;
      }
      if (!this->next_request) break;
      if (b != nullptr && b->battle2p_result < 0) {
        play(DAMAGE_02, WAIT_01);
        this->ai_state = CATCH_RELEASE;
      } else if (T::kRow.holdsRelease) {
        // The held loop ends; the queued release and the wait follow.
        so().m_bAdvanceAtEnd = true;
        this->ai_state = CATCH_RELEASE;
      } else {
        this->ai_state = CATCH_OVER;
      }
      break;
    }
    case CATCH_RELEASE: {
      const int s = this->cur_seq;
      const bool release = s == seq(CATCH_03_RIK) || s == seq(CATCH_03_MIR) || s == seq(DAMAGE_02);
      if (release && this->cur_frame >= static_cast<float>(TEnemyBossPlant::Battle2P_finish_time)) {
        this->ai_state = CATCH_OVER;
      }
      break;
    }
    case CATCH_OVER: this->ai_state = READY; break;
    case APPEAR:
      if (category == 0) this->ai_state = IDLE;
      break;
    case HURT:
      if (category == 0) this->ai_state = T::kRow.afterHurt;
      break;
    default: break;
  }
}

// --- the sight ------------------------------------------------------------------------------

template <class T>
void TEnemyPlantFlower<T>::set_sight() {
  if (this->sight != nullptr || this->sight_matrices == nullptr) return;
  this->sight = new VRBSightTimeModule();
  VRBSightTimeModule& s = *this->sight;
  int time = T::sight_time;
  if (T::kRow.fullSight && time >= 0) {
    time = VRBEnemySightModule::getAdjustSightTime(time);
    if (T::bInfo) g_dbgConsole.printf(" SightTime : %4d <-- %4d\n", time, T::sight_time);
  }
  const int n = this->sight_row->count;
  s.init(this->sight_matrices.get(), time, T::sight_warning, n, true, pf::kSightType);
  s.setRadius(T::sight_radius);
  s.initLife(this->m_Modules.m_LifeModule.m_fLifeMax);
  if (T::kRow.fullSight) {
    s.set_EnableSoundHitBreak(false);
    s.set_EnableTimeUpScale(true);
  }
  s.setON();
  for (int i = 0; i < n; ++i) s.setSightColliMatrixPointer(&this->sight_matrices[i], i);
  if (T::kRow.fullSight) sight_result = SIGHT_RUNNING;
}

// The flowers' sight step is the plant parts' shared one over the kind's
// row: the large flower's body hits take its stored damage and react, the
// small flower's take its sight's power and end with the sight's calc.
template <class T>
void TEnemyPlantFlower<T>::calc_sight() {
  const VRBPlantFlowerRow& row = T::kRow;
  const SPlantSightKind kind = {row.bodyStoredDamage ? SPlantSightKind::STORED : SPlantSightKind::OWN_SIGHT,
                                row.hitCues, row.calcsSight, T::kTraits.name};
  sight_result = vrbPlantSightStep(kind, *this, this->m_Modules, this->damaged, stored_damage, missing_bone_said);
}

// --- the frame's own steps and the hooks -----------------------------------------------------

template <class T>
void TEnemyPlantFlower<T>::afterFrame() {
  VRBSightTimeModule* s = this->sight;
  if (s == nullptr) return;
  if (T::kRow.scalesInBattle && this->get_boss_phase() == 3) {
    const TEnemyBossPlant* b = this->boss();
    s->set_scale_up_down(b != nullptr ? b->battle2p_plant_won : 0);
  }
  s->calc();
}

template <class T>
void TEnemyPlantFlower<T>::drawExtras() {
  if (!T::bInfo) return;
  const _sMatrix34 model = this->modelMatrix();
  putAxis(&model, 0);
  const int last = this->sight_row->count - 1;
  const int n = T::j_part_no < 0 ? 0 : (T::j_part_no > last ? last : T::j_part_no);
  if (const _sMatrix34* node = pf::boneWorld(this->m_Modules.m_SOModule, this->sight_row->sights[n].joint)) {
    const _sMatrix34 m = pf::offsetAlong(*node, T::sight_offset.x, T::sight_offset.y, T::sight_offset.z);
    putAxis(&m, 1);
  }
  if (this->sight != nullptr) this->sight->disp_sight(this->slot, 40);
}

template <class T>
void TEnemyPlantFlower<T>::append_damage_func() {
  // The flower's life never falls: the frame's body hit is taken away
  // before the life module applies it.
  VRBEnemyLifeModule& life = this->m_Modules.m_LifeModule;
  if (T::kRow.bodyStoredDamage) stored_damage = life.m_fDamage;
  this->damaged = life.m_fDamage != 0.0f;
  life.m_fDamage = 0.0f;
  life.m_fDamageOutside = 0.0f;
  life.m_vDamageDir = _sVector3d::zero;
}

template <class T>
void TEnemyPlantFlower<T>::beginDeathFunc() {
  if (TEnemyBossPlant* b = this->boss()) b->dead_child(this->slot, T::kTraits.jointKind);
}

template <class T>
int TEnemyPlantFlower<T>::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  const int n = static_cast<int>(item);
  if (n == 3) return 0x0413180A;
  if (n >= 5 && n <= 7) return 0x00FF4806;
  return -1;
}

template class TEnemyPlantFlower<TEnemyPlantFlowerL>;
template class TEnemyPlantFlower<TEnemyPlantFlowerS>;

// --- the large flower's debug members ------------------------------------------------------

int TEnemyPlantFlowerL::get_sight_time(int t) const {
  const int time = t < 0 ? t : VRBEnemySightModule::getAdjustSightTime(t);
  if (bInfo) g_dbgConsole.printf(" SightTime : %4d <-- %4d\n", time, t);
  return time;
}

bool TEnemyPlantFlowerL::set_air(int row) {
  TEnemyBossPlant* b = boss();
  if (b == nullptr) return false;
  b->set_air(row, -1);
  return true;
}

bool TEnemyPlantFlowerL::set_seat_vibration(int row) {
  TEnemyBossPlant* b = boss();
  if (b == nullptr) return false;
  b->set_seat_vibration(row, false);
  return true;
}
