// The plant boss's body: construction, start-up and placement, the
// one-part-a-frame build-up, the frame and draw, the part registries, the
// pooled life, the part creation and the end.
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/database/SceneDatabase.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/enemy/plant/EnemyPlantChild.h"
#include "game/enemy/plant/EnemyPlantFactories.h"
#include "game/enemy/plant/EnemyPlantMath.h"
#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/object/ObjChain.h"
#include "game/player/Vehicle.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Builds, places and runs the plant boss and keeps the records of its parts. The constructor sets
// up the model and leaves ready false; calc then creates the parts one by one through buildUp, and
// once the last is active reinit starts the fight. From then on a frame trims the pooled damage,
// runs the modules, counts the waits down and places the arm bases. Parts report back through
// sleep_child_a, sleep_child_b and dead_child, which change birth_wait and the records. This
// pointer holds the single living boss and is cleared by its destructor.
TEnemyBossPlant* enemy_boss_plant = nullptr;

namespace plant_boss {

constexpr float kPlantPi = 3.14159265358979f;

// T(position) x Ry x Rx x Rz of a placement row (z turned by zBias).
template <class Row>
_sMatrix34 placement(const Row& r, float zBias = 0.0f) {
  return translation(r.position[0], r.position[1], r.position[2]) * rotY(r.rotation[1]) * rotX(r.rotation[0]) *
         rotZ(r.rotation[2] + zBias);
}

}  // namespace plant_boss

// --- creation and start-up -----------------------------------------------------------

TEnemyBossPlant::TEnemyBossPlant(const Mat34& matrix, const VRBEnemyOptionData* option)
    : collision(this), modules(this) {
  // calc and draw both test this, so the boss neither fights nor shows until its parts are built.
  ready = false;
  init(matrix, option);
}

void TEnemyBossPlant::init(const Mat34& matrix, const VRBEnemyOptionData* option) {
  modules.setColliModPtr(&collision);
  modules.initCharacter(kKind);
  VRBEnemySOModule& model = so();
  model.initSceneObject(EnemyBossPlantData.model, EnemyBossPlantData.animationCount, EnemyBossPlantData.animations);
  model.initSequence(static_cast<u32>(EnemyBossPlantData.sequenceCount), EnemyBossPlantData.sequences);
  // A first placement from the creation matrix; base_matrix replaces it further down.
  model.setWorldMatrix(&matrix);
  pos = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
  collision.init(EnemyBossPlantData.collisionCount, EnemyBossPlantData.collisions, true);

  // The script asks for every sequence itself.
  model.m_bDamageDeath = false;
  model.setSeqNameTbl(const_cast<const char**>(EnemyBossPlantData.sequenceNames));

  set_camera(0);
  parseOptionData(option);
  initMenu();

  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyBossPlant::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyBossPlant::draw);

  // Rooted: no lost-ground end, no fall.
  modules.m_MoveModule.m_bFree = true;
  damage_pool = 0.0f;

  // Always the same spot of the current area, whatever the creation
  // matrix, facing the camera.
  rot = Vec3::zero;
  // Without a stage manager the area is the identity, and offset_pos is then taken as a world
  // position.
  const Mat34& area = g_pStageManager != nullptr ? g_pStageManager->getNowOffsetMatrix() : Mat34::unit;
  stage_pos = plant_boss::transform(area, offset_pos);
  pos = stage_pos;
  // Needs pos at its final value, because the yaw toward the camera is measured from there.
  rot.y = get_to_camera_angleY(pos, 0);
  base_matrix = plant_boss::rotY(rot.y);
  // The rotation leaves the translation column empty, so the position is written in directly.
  base_matrix.m[0][3] = pos.x;
  base_matrix.m[1][3] = pos.y;
  base_matrix.m[2][3] = pos.z;
  model.setWorldMatrix(&base_matrix);
  modules.m_MoveModule.m_vPos = pos;

  setStateShadowCaster(name_arm_base, false);
  ov::_sSerial::_sSceneDatabase* bulbs =
      g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(name_arm_base, 0) : nullptr;
  // A missing model is reported but does not stop the start-up: the trees stay uninitialised, and
  // placeArmBases and draw test for a root before using one.
  if (bulbs == nullptr) g_dbgConsole.errPrintf("cannot find model[%s]\n", name_arm_base);
  for (int i = 0; i < kArmACount; ++i) {
    if (bulbs != nullptr) arm_base[i].tree.initialize(getSceneManager(), bulbs, bulbs->getSkeleton(0));
    // The base's fixed place relative to its joint, worked out once: the row's z is turned back by
    // 90 degrees, then the base is shifted along its own turned y axis. placeArmBases multiplies
    // this by the joint matrix each frame.
    arm_base[i].offset = plant_boss::placement(ArmA_PosRot_Table[i], -plant_boss::kPlantPi / 2) *
                         plant_boss::translation(0, arm_base_bias_y, 0);
  }

  // Passed to the parts when they are created, so it must be set before the first buildUp.
  task_id = getTaskID();
  // The A arms sit in a plain array and are cleared by hand; the other records are allocated here
  // and start out empty.
  for (ChildWork& r : child_arm_a) r = ChildWork{};
  child_arm_b = std::make_unique<ChildWork[]>(kArmBCount);
  child_flower_l = std::make_unique<ChildWork[]>(1);
  child_flower_s = std::make_unique<ChildWork[]>(1);

  // Hidden during the build-up; reinit switches the display back on.
  modules.setDispSwitch(false);
  command_count = 0;
  kidnap_base_matrix = kidnap_matrix = base_matrix;
  initRikMirel();
  keep_sound = 0;
  swing_handle = swing_base_handle = -1;
  phase = 0;
  if (g_pStageRatio != nullptr) g_pStageRatio->setStageRatio(BossPlantRatio[0]);
}

void TEnemyBossPlant::reinit() {
  modules.setDispSwitch(true);
  // -1 stands for no frame yet, below any real frame, so an event at frame 0 still counts as
  // crossed.
  cur_frame = prev_frame = -1.0f;
  cur_seq = prev_seq = -1;
  setPhase(0);
  step = 0;
  so().requestSequence(0, -1);
  wait_count = 120;
  timer = birth_wait = seed_sight_wait = 0;
  ground_index = arm_b_sight_count = 0;
  seed_attack_count = arm_b_sight_list = ground_skip = group_index = 0;
  battle2p_round = battle2p_result = battle2p_plant_won = attack_side = 0;
  seed_sound_count = 0;
  all_six = false;
  arms_to_create = 0;
  drumcan_id = 0;
  drumcan_event = drumcan_timed_out = false;
  ChildWork& l = child_flower_l[0];
  // A flower whose last status was -1 is woken for the current phase, and its status is read again
  // at once so the record does not keep the old state.
  if (l.part != nullptr && l.status.state == -1) {
    set_wakeup_child_flower_l(l.part, phase);
    get_child_status_flower_l(l.part, &l.status);
  }
  ChildWork& s = child_flower_s[0];
  if (s.part != nullptr && s.status.state == -1) {
    set_wakeup_child_flower_s(s.part, phase);
    get_child_status_flower_s(s.part, &s.status);
  }
  // The handle is held until the destructor releases it; 0 means there is none.
  keep_sound = vrbAudio_request_keep_add_base(0, 0, true, false);
}

TEnemyBossPlant::~TEnemyBossPlant() {
  if (keep_sound != 0) vrbAudio_release3d_keep_add_base(keep_sound, false);
  keep_sound = 0;
  child_arm_b.reset();
  child_flower_l.reset();
  child_flower_s.reset();
  if (drumcan_id != 0) {
    // Looked up by id rather than kept as a pointer, since the task may have ended already; the
    // lookup then gives null and nothing is terminated.
    if (auto* can = static_cast<ov::_sTask*>(ov::_sIdManager::get(drumcan_id))) can->terminate();
  }
  kidnap_model.terminateHairChain();
  // Clearing the pointer is what lets new_EnemyBossPlant create the next boss.
  if (enemy_boss_plant == this) enemy_boss_plant = nullptr;
}

// --- the frame -------------------------------------------------------------------------

bool TEnemyBossPlant::buildUp() {
  // Each call walks the parts from the start, creates at most one and stops at the first that is
  // not active yet. So one call creates arm 0, and a later call creates arm 1 once arm 0 is
  // active. Arms already passed have their status and sight time refreshed on the way.
  for (int i = 0; i < kArmACount; ++i) {
    ChildWork& r = child_arm_a[i];
    if (r.part == nullptr) {
      // If the creation yields null, the same slot is tried again on the next frame.
      create_child_arm_a(r, &ArmA_PosRotData.table[i], i);
      return false;
    }
    if (!get_child_active_arm_a(r.part)) return false;
    get_child_status_arm_a(r.part, &r.status);
    set_child_sight_arm_a(r.part, get_sight_time(), false);
  }
  for (int i = 0; i < kArmBCount; ++i) {
    ChildWork& r = child_arm_b[i];
    if (r.part == nullptr) {
      create_child_arm_b(r, &ArmB_PosRotScaleData.table[i], i);
      return false;
    }
    if (!get_child_active_arm_b(r.part)) return false;
    get_child_status_arm_b(r.part, &r.status);
    set_child_sight_arm_b(r.part, get_sight_time(), false);
  }
  ChildWork& l = child_flower_l[0];
  if (l.part == nullptr) {
    create_child_flower_l(l, &FlowerL_PosRotData.table[0], 0);
    return false;
  }
  if (!get_child_active_flower_l(l.part)) return false;
  get_child_status_flower_l(l.part, &l.status);
  ChildWork& s = child_flower_s[0];
  if (s.part == nullptr) {
    create_child_flower_s(s, &FlowerS_PosRotData.table[0], 0);
    return false;
  }
  if (!get_child_active_flower_s(s.part)) return false;
  get_child_status_flower_s(s.part, &s.status);
  return true;
}

void TEnemyBossPlant::calc() {
  if (!ready) {
    if (buildUp()) {
      ready = true;
      reinit();
      // Set rather than added to, so commands counted during the build-up are overwritten.
      command_count = 1;
    }
    // The frame that completes the build-up stops here too; the first full frame is the next one.
    return;
  }
  // Trims the pool before the modules run, so the damage handed on cannot carry life below the
  // phase's floor.
  limit_life();
  modules.calc();
  // Goes through the addresses so that the fields themselves count down, each stopping at 0.
  for (int* count : {&wait_count, &timer, &birth_wait, &seed_sight_wait}) {
    if (*count != 0) --*count;
  }
  seedSounds();
  for (VRBKidnapPair::SSlot& k : kidnap_model.m_Slot) k.visible = false;
  placeArmBases();
}

void TEnemyBossPlant::seedSounds() {
  // The spacing must be above 0, as it is the divisor below.
  if (seed_sound_count == 0 || seed_shot_sound <= 0) return;
  const int left = --seed_sound_count;
  // Sounds one arm per interval, from the highest slot down. With a spacing of 10, a count of 30
  // left picks arm 3, 35 picks none and 0 picks arm 0. Counts that would point past the last arm
  // are passed over.
  if (left % seed_shot_sound != 0 || left / seed_shot_sound >= kArmACount) return;
  Vec3 tip;
  if (!get_child_pos_for_seed(child_arm_a[left / seed_shot_sound].part, tip)) return;
  for (u32 cue : kSeedShotCue) vrbAudio_request3d_add_base(cue, 0, tip, false, false);
}

void TEnemyBossPlant::placeArmBases() {
  for (int i = 0; i < kArmACount; ++i) {
    ArmBase& b = arm_base[i];
    const Mat34* joint = so().getNodeWorldMatrix(ArmA_PosRot_Table[i].joint);
    // Skips a base whose model was not loaded or whose joint is not found; the others are still
    // placed.
    if (b.tree.getRoot() == nullptr || joint == nullptr) continue;
    b.tree.mtxBase = *joint * b.offset;
    b.tree.update();
  }
}

void TEnemyBossPlant::draw() {
  if (!ready) return;
  modules.draw();
  for (const ArmBase& b : arm_base) {
    if (b.tree.getRoot() != nullptr) b.tree.addScene(static_cast<ov::_sSceneManager*>(nullptr));
  }
}

void TEnemyBossPlant::ebProcessSequenceFunc() {
  if (modules.m_LifeModule.m_fLife > 0.0f) return;
  // Written again on each call while life is at or below 0, so the script cannot move on to
  // another step in the meantime.
  step = 39;
  timer = 0;
}

// Clears the movement before the transform, which keeps the boss rooted to its spot.
void TEnemyBossPlant::ebProcessTransformPreFunc() { modules.m_MoveModule.m_vMove = Vec3::zero; }

void TEnemyBossPlant::addMenu(const char*) {}

void TEnemyBossPlant::StartFunc() {
  const VRBEnemySOModule& model = so();
  // The old values must be saved before the new ones are read, since check_frame_step_over
  // compares the two.
  prev_frame = cur_frame;
  const int row = model.getCurrentAnimation();
  // With no current animation the frame is -1.
  cur_frame = row >= 0 && model.getAnimation(row) != nullptr ? model.getCurrentFrame() : -1.0f;
  prev_seq = cur_seq;
  cur_seq = model.getCurrentSequence();
  // A new sequence starts its frames again, so the old frame must not be compared with them. From
  // -1, a first frame of 0.5 counts as having crossed 0.
  if (cur_seq != prev_seq) prev_frame = -1.0f;
  if (const Mat34* world = model.getWorldMatrix(0)) pos = {world->m[0][3], world->m[1][3], world->m[2][3]};
  get_child_status_all();
}

bool TEnemyBossPlant::check_frame_step_over(int seq, float frame) const {
  // Open at the start and closed at the end, so a frame is reported once: going from 9.5 to 10
  // reports 10, going on from 10 to 10.5 does not. A step in which the frame falls back, as in a
  // loop, reports nothing.
  return cur_seq == seq && prev_frame < frame && frame <= cur_frame;
}

// --- the registries --------------------------------------------------------------------

ChildWork* TEnemyBossPlant::registry(int kind, int* count) {
  // An unknown kind gives null and a count of 0, and callers have to test for that. The kinds are
  // the numbers stored in ChildWork and passed to dead_child.
  switch (kind) {
    case 0: *count = kArmACount; return child_arm_a;
    case 1: *count = 1; return child_flower_l.get();
    case 2: *count = 1; return child_flower_s.get();
    case 3: *count = kArmBCount; return child_arm_b.get();
    default: *count = 0; return nullptr;
  }
}

void TEnemyBossPlant::get_child_status_all() {
  using StatusRead = bool (*)(VRBEnemyBase*, __child_status*);
  // The order must match the kinds in registry: A arms, large slot flower_l, flower_s, then B
  // arms.
  static constexpr StatusRead kStatus[4] = {get_child_status_arm_a, get_child_status_flower_l,
                                            get_child_status_flower_s, get_child_status_arm_b};
  for (int kind = 0; kind < 4; ++kind) {
    int n = 0;
    ChildWork* r = registry(kind, &n);
    for (int i = 0; r != nullptr && i < n; ++i) {
      // Records emptied by dead_child are passed over and keep their last status.
      if (r[i].part != nullptr) kStatus[kind](r[i].part, &r[i].status);
    }
  }
}

void TEnemyBossPlant::get_joint_matrix_world(Mat34* out, int kind, int slot) const {
  if (out == nullptr) return;
  // Kind and slot just decide whether the request is accepted; an accepted one gets the same
  // "offset" node. On refusal, or when the node is missing, out is left as it was, so callers
  // should fill it beforehand.
  switch (kind) {
    case 0:
    case 1:
    case 2:
      if (slot > 5) return;
      break;
    case 3:
      if (slot >= kArmBCount) return;
      break;
    default: break;
  }
  if (const Mat34* offset = so().getNodeWorldMatrix("offset")) *out = *offset;
}

void TEnemyBossPlant::sleep_child_a(int slot) {
  if (slot < 0 || slot >= kArmACount || child_arm_a[slot].part == nullptr) return;
  // The wait is started by the first arm to sleep in phase 5; later ones do not restart it while
  // it runs.
  if (phase != 5 || birth_wait != 0) return;
  birth_wait = NormalB_wait_barth;
}

void TEnemyBossPlant::sleep_child_b(int slot) {
  if (slot < 0 || slot >= kArmBCount || child_arm_b == nullptr || child_arm_b[slot].part == nullptr) return;
  if (phase != 2 || birth_wait != 0) return;
  // With ground_index 0, step 10 takes the start wait and step 14 the regular one. With
  // ground_index 2 the wait is 0, so birth_wait stays clear.
  birth_wait = ground_index != 0 ? 0 : step < 14 ? Ground_wait_barth_start : Ground_wait_barth;
}

void TEnemyBossPlant::dead_child(int slot, int kind) {
  int n = 0;
  ChildWork* r = registry(kind, &n);
  if (r == nullptr || slot < 0 || slot >= n) return;
  // Just the pointer is dropped. The part is not deleted here, and kind and status stay in the
  // record.
  r[slot].part = nullptr;
}

// True means that no A arm has a sight up. The search ends at the first one that reports a sight,
// with where passed to that arm's read.
bool TEnemyBossPlant::check_child_sight_arm_a(Vec3& where) const {
  for (const ChildWork& r : child_arm_a) {
    if (r.part != nullptr && debug_get_child_sight_pos_arm_a(r.part, where)) return false;
  }
  return true;
}

// --- life ------------------------------------------------------------------------------

void TEnemyBossPlant::limit_life() {
  if (phase < 0 || phase >= kPlantPhaseRows) return;
  const VRBEnemyLifeModule& life = modules.m_LifeModule;
  if (life.m_fLifeMax <= 0.0f) return;
  const float floor = plant_life_table[phase].floor;
  // With a maximum of 1000, life 500, a pool of 300 and a floor of 0.3, the result would be 0.2,
  // so the pool is cut to 200. At life 250 the difference is -50 and the pool becomes 0.
  if ((life.m_fLife - damage_pool) / life.m_fLifeMax >= floor) return;
  // A life already under the floor takes nothing rather than heal.
  damage_pool = std::fmax(0.0f, life.m_fLife - floor * life.m_fLifeMax);
}

void TEnemyBossPlant::append_damage_func() {
  VRBEnemyLifeModule& life = modules.m_LifeModule;
  // The pool replaces whatever damage the life module held, and the outside damage is zeroed, so
  // the trimmed amount is what counts. Emptying the pool afterwards keeps it from being dealt
  // twice.
  life.m_fDamage = damage_pool;
  life.m_fDamageOutside = 0.0f;
  life.m_vDamageDir = Vec3::zero;
  damage_pool = 0.0f;
}

bool TEnemyBossPlant::check_life() const {
  const VRBEnemyLifeModule& life = modules.m_LifeModule;
  // Without a table row or a maximum life there is no ratio to compare, so the threshold counts as
  // not reached.
  if (phase < 0 || phase >= kPlantPhaseRows || life.m_fLifeMax <= 0.0f) return false;
  return life.m_fLife / life.m_fLifeMax <= plant_life_table[phase].threshold;
}

// --- part creation ----------------------------------------------------------------------

namespace plant_boss {
_sMatrix34 offsetWorld(const TEnemyBossPlant& b) {
  // Starts as the identity because get_joint_matrix_world may leave it untouched. Kind -1 takes
  // the default branch there, which has no slot limit.
  _sMatrix34 m = _sMatrix34::unit;
  b.get_joint_matrix_world(&m, -1, 0);
  return m;
}
}  // namespace plant_boss

void TEnemyBossPlant::create_child_arm_a(ChildWork& record, const __plant_arm_a_data* rec, int slot) {
  const Mat34 world = plant_boss::offsetWorld(*this);
  const Mat34 at = plant_boss::placement(*rec);
  const int id = static_cast<int>(task_id);
  // The row's kind chooses the part, so a slot among the A arms can hold a flower. Rows need a
  // kind of 0 to 2, because buildUp cannot get past a slot whose part is null.
  switch (rec->kind) {
    case 0: record.part = new_EnemyPlantArmA(world, nullptr, &at, id, slot); break;
    case 1: record.part = new_EnemyPlantFlowerL(world, nullptr, &at, id, slot); break;
    case 2: record.part = new_EnemyPlantFlowerS(world, nullptr, &at, id, slot); break;
    default: record.part = nullptr; break;
  }
  record.kind = rec->kind;
}

void TEnemyBossPlant::create_child_flower_l(ChildWork& record, const __pos_rot* rec, int slot) {
  const Mat34 at = plant_boss::placement(*rec);
  record.part = new_EnemyPlantFlowerL(plant_boss::offsetWorld(*this), nullptr, &at, static_cast<int>(task_id), slot);
  record.kind = 1;
}

void TEnemyBossPlant::create_child_flower_s(ChildWork& record, const __pos_rot* rec, int slot) {
  const Mat34 at = plant_boss::placement(*rec);
  record.part = new_EnemyPlantFlowerS(plant_boss::offsetWorld(*this), nullptr, &at, static_cast<int>(task_id), slot);
  record.kind = 2;
}

void TEnemyBossPlant::create_child_arm_b(ChildWork& record, const __pos_rot_scale* rec, int slot) {
  Mat34 at = Mat34::unit;
  calc_offset_matrix_arm_b(rec, at);
  record.part =
      new_EnemyPlantArmB(plant_boss::offsetWorld(*this), nullptr, &at, static_cast<int>(task_id), slot, rec->scale);
  record.kind = 3;
}

void TEnemyBossPlant::calc_offset_matrix_arm_b(const __pos_rot_scale* rec, Mat34& m) const {
  // About the vehicle where it stands: the matrix its models are placed
  // with, not its bare orientation (whose rows of arms would rise about
  // the world's origin).
  m = g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : Mat34::unit;
  // The turn comes before the row's translation, so it swings the whole set of arms about the
  // vehicle: a quarter turn for 1 and 2, a half turn for 3, none for other values.
  if (ground_index == 1 || ground_index == 2) {
    m = m * plant_boss::rotY(plant_boss::kPlantPi / 2);
  } else if (ground_index == 3) {
    m = m * plant_boss::rotY(plant_boss::kPlantPi);
  }
  // A row at x 10 and y 0 ends up at x 13 and y -5 in the turned vehicle frame. The rotations
  // follow the translation, so they tilt the arm about its own base without moving it.
  m = m * plant_boss::translation(0, -5, 0) *
      plant_boss::translation(rec->position[0] + 3.0f, rec->position[1], rec->position[2]) *
      plant_boss::rotY(bias_rot_y_plant_arm_b) * plant_boss::rotZ(rec->rotation[2]) *
      plant_boss::rotY(rec->rotation[1]) * plant_boss::rotX(rec->rotation[0]);
}

// --- the entry points --------------------------------------------------------------------

VRBEnemyBase* new_EnemyBossPlant(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  // A second boss is refused with null while one exists.
  if (enemy_boss_plant != nullptr) return nullptr;
  // The pointer is set after the constructor returns, so code run from init still sees the old
  // null.
  enemy_boss_plant = new TEnemyBossPlant(matrix, option);
  return enemy_boss_plant;
}

VRBEnemyBase* new_EnemyBossPlant(const _sVector3d& position, const VRBEnemyOptionData* option) {
  // The position serves for the creation matrix; init then places the boss at its own spot in the
  // area.
  return new_EnemyBossPlant(gEnemyManager_getCreateMatrixFromPos(position), option);
}

bool EnemyBossPlantCommand(int*, float*) {
  if (enemy_boss_plant == nullptr) return false;
  // Neither argument is read; a call simply counts one more command and reports whether a boss was
  // there to take it.
  ++enemy_boss_plant->command_count;
  return true;
}

void send_boss_plant(int task_id, bool timed_out) {
  TEnemyBossPlant* b = vrbPlantBossOf(static_cast<u32>(task_id));
  // The boss is found by its task id, so a message that arrives after it has gone is dropped.
  if (b == nullptr) return;
  b->drumcan_event = true;
  b->drumcan_timed_out = timed_out;
}

void debug_step_stage_command(void*) { EnemyBossPlantCommand(nullptr, nullptr); }

// Having no boss also gives true; with one, the answer depends on whether its flower_s records are
// allocated.
bool debug_boss_plant_ptr() { return enemy_boss_plant == nullptr || enemy_boss_plant->child_flower_s != nullptr; }
