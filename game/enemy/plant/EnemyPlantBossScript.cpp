// The plant boss's fight script: one table of steps over (phase, step),
// each a wait condition, an action and the next step, read like the fight
// it plays. The conditions and actions are small named functions over the
// boss; the part steering they call lives in EnemyPlantBossSteer.cpp.
#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "game/enemy/boss/EnemySightModule.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantChild.h"
#include "game/enemy/plant/EnemyPlantSeed.h"
#include "game/layout/FNScene.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"
#include "platform/arcade/game/Cbord.h"

namespace plant_script {

using Boss = TEnemyBossPlant;
using Wait = bool (*)(const Boss&);
using Act = void (*)(Boss&);

// The arms-A group checks (EnemyPlantBossSteer.cpp's rule rows).
constexpr int kIdle = 0, kIdleAsleepOrDead = 1, kDone = 2;
constexpr int kHurtAirRow = 3;
constexpr int kBirthAirRow = 1;
constexpr u32 kAttackLoopCue = 0x1F721E10;
constexpr int kFlowerAppear = 0;
constexpr int kGroundLoop = 3, kAfterGround = 4;  // arms-A rules: state 6, state 7
constexpr int kArmBIdle = 0, kArmBAsleep = 2;
constexpr int kSlowRideStatus = 12;  // the board's status that lengthens the ground waits

// --- terms ---------------------------------------------------------------------------------

bool calm(const Boss& b) { return b.so().getSequenceCategory(b.cur_seq) == 0; }
bool armsDone(const Boss& b) { return b.check_child_status_arm_a(kDone, -1); }

// Shared ending of a won stretch of the fight. The hurt sequence it requests is what makes a
// following calm() step wait.
void hurt(Boss& b) {
  b.set_damage_motion();
  vrbAudio_stop_keep_add_base(b.keep_sound);
  b.set_air(kHurtAirRow, -1);
}

void attackLoop(Boss& b) {
  // A channel is taken only when none is held, so calling this again at a later wave reuses the
  // same one.
  if (b.keep_sound == 0) b.keep_sound = vrbAudio_request_keep_add_base(0, 0, true, false);
  vrbAudio_request_channel_add_base(b.keep_sound, kAttackLoopCue, 0, false);
}

// One sight to the next arm-A pair in turn; the pair advances when it gave one.
void sightToNextPair(Boss& b) {
  // The index goes 0, 1, 2, 0 and moves only on success; a pair that could give no sight is asked
  // again at the next call instead of being passed over.
  if (b.set_child_sight_arm_a_num(1, true, 1)) b.group_index = (b.group_index + 1) % 3;
}

// --- phase 0: four standing arms -----------------------------------------------------------

void standArms(Boss& b) {
  b.set_action_child_flowers(kFlowerAppear);
  // Mode -1: the four arms already stand, without a birth.
  b.phase = -1;
  // phase is written directly around this reset because setPhase refuses -1 and would also set the
  // stage ratio. It must be 0 again before returning, or the next frame finds no row for the step.
  b.all_six = false;
  b.reset_child_arm_a(false, true, false);
  b.phase = 0;
}
// Without a scene object the wait counts as over, so the fight still starts.
bool sceneIdle(const Boss&) { return g_pFNScene == nullptr || g_pFNScene->m_bIdle; }
void waitAfterScene(Boss& b) { b.wait_count = 120; }
bool waitOver(const Boss& b) { return b.wait_count == 0; }
void firstBirths(Boss& b) {
  b.all_six = false;
  // The count must match the 4 that fourIdle asks for. One arm is woken here, and the wake flag of
  // step 3 asks for another each frame until the wait holds.
  b.arms_to_create = 4;
  if (b.reset_child_arm_a_random()) b.set_action_child_flowers(kFlowerAppear);
  b.set_max_life_for_sight_arm_a_all(Boss::NormalA_sight_life);
}
bool fourIdle(const Boss& b) { return b.wait_count == 0 && b.check_child_status_arm_a(kIdle, 4); }
void allSightsOn(Boss& b) {
  b.set_child_sight_arm_a_all(true);
  attackLoop(b);
  b.set_seat_vibration(1, false);
}
void toNormalC(Boss& b) {
  b.setPhase(1);
  b.group_index = 0;
  b.set_camera(0);
  hurt(b);
  b.set_seat_vibration(3, false);
}
void sightTimes(Boss& b) { b.debug_set_child_sight_arm_a_all(); }

// --- phase 1: waves of six, one sight at a time ----------------------------------------------

void wave(Boss& b) {
  // Both fields are set before the reset below. sixIdle waits for the same count of 6, with step
  // 7's wake flag calling for the remaining arms frame by frame.
  b.all_six = true;
  b.arms_to_create = 6;
  b.reset_child_arm_a_random();
  b.set_max_life_for_sight_arm_a_all(Boss::NormalC_sight_life);
  b.set_air(kBirthAirRow, -1);
}
bool sixIdle(const Boss& b) { return b.wait_count == 0 && b.check_child_status_arm_a(kIdle, 6); }
void firstSight(Boss& b) {
  sightToNextPair(b);
  attackLoop(b);
}
// Its table row has next -1, so both branches must set step. When check_life() holds, the ground
// phase starts at step 10; otherwise step 9 waits for the timer and the hurt motion, then leads
// back to step 6 for another wave.
void waveOver(Boss& b) {
  if (b.check_life()) {
    b.setPhase(2);
    b.ground_index = 0;
    b.arm_b_sight_count = 0;
    b.arms_to_create = Boss::Ground_create_arm[0];
    b.setSeatTurn(9);
    b.step = 10;
  } else {
    b.step = 9;
  }
  hurt(b);
  b.set_seat_vibration(3, true);
}
// Called each frame of step 8 while the wave lasts. A new sight goes out only once no arm is busy,
// which keeps the sights one after another.
void nextSightOfWave(Boss& b) {
  if (b.check_child_status_arm_a(kIdleAsleepOrDead, -1)) sightToNextPair(b);
}
bool timerOverAndCalm(const Boss& b) { return b.timer == 0 && calm(b); }

// --- phase 2: the ground attack and the rows of arms B ---------------------------------------

bool slowRide() { return g_pCbord != nullptr && g_pCbord->m_status.status == kSlowRideStatus; }
int randomBit() { return static_cast<int>(ov::_sRandom::getRandMT_U32() % 2u); }

void groundStart(Boss& b) {
  b.all_six = true;
  b.arms_to_create = 6;
  b.reset_child_arm_a_random();
  b.set_child_sight_arm_a_all(false);
  b.ground_index = 0;
  b.timer = Boss::Ground_camera_wait_1;
  b.arm_b_sight_count = 0;
  // Chooses the middle sub-stage to leave out: 0 skips sub-stage 1, 1 skips sub-stage 2. Each
  // fight thus plays three of the four.
  b.ground_skip = randomBit();
  b.arm_b_sight_list = randomBit();
  vrbAudio_request3d_add_base(Boss::kRoarCue, 0, b.pos, false, false);
  b.set_air(kBirthAirRow, -1);
}
bool armsInGround(const Boss& b) { return b.timer == 0 && b.check_child_status_arm_a(kGroundLoop, 6); }
void groundCamera(Boss& b) {
  b.set_camera(4);
  b.timer = slowRide() ? 60 : 20;
}
bool timerOver(const Boss& b) { return b.timer == 0; }
// Reached for sub-stages 0 and 3 only, since nextSubStage sends 1 and 2 straight to step 13. The
// arms B get their sight life once, at sub-stage 0.
void subStageStart(Boss& b) {
  if (b.ground_index == 0) {
    b.set_max_life_for_sight_arm_b_all(Boss::Ground_sight_life);
    b.timer = Boss::Ground_camera_wait_2;
  }
  b.arms_to_create = Boss::Ground_create_arm[b.ground_index];
  b.reset_child_arm_b2(true);
}
// Reads the same Ground_create_arm entry that set arms_to_create, so the number waited for is the
// number asked for.
bool subStageIdle(const Boss& b) {
  return b.check_child_status_arm_b(kArmBIdle, Boss::Ground_create_arm[b.ground_index]);
}
void baseSwing(Boss& b) { b.set_seat_vibration(5, true); }
void wakeArmB(Boss& b) { b.reset_child_arm_b2(true); }
bool armsBAsleep(const Boss& b) { return b.check_child_status_arm_b(kArmBAsleep, -1); }
// Sub-stages 0, then 1 or 2 as ground_skip chose, then 3, then the end.
void nextSubStage(Boss& b) {
  ++b.ground_index;
  // With ground_skip 0 the index runs 0, 2, 3, 4; with 1 it runs 0, 1, 3, 4. The second test sees
  // the index after the increment, so 1 becomes 2 and then 3 in one call.
  if ((b.ground_index == 1 && b.ground_skip == 0) || (b.ground_index == 2 && b.ground_skip == 1)) ++b.ground_index;
  b.arm_b_sight_count = 0;
  if (b.ground_index <= 2) {
    b.set_camera(4);
    b.arms_to_create = Boss::Ground_create_arm[b.ground_index];
    b.reset_child_arm_b2(true);
    b.step = 13;
  } else if (b.ground_index == 3) {
    b.set_camera(4);
    b.timer = slowRide() ? 40 : 0;
    // Sub-stage 3 goes back through step 12 for its timer, and subStageStart makes its arms there;
    // that is why this branch wakes none.
    b.step = 12;
  } else {
    b.set_camera(0);
    // Past sub-stage 3 the arms A still in the ground are sent on, and step 15 waits for them to
    // come out.
    b.set_next_child_arm_a_all();
    b.step = 15;
  }
  // Stops the base swing that baseSwing started with row 5, in all three branches, before the next
  // sub-stage starts its own.
  b.set_seat_vibration(-1, true);
}
// Runs each frame of step 14 until the arms B are asleep. The requested number is 4, or 8 in
// sub-stage 3.
void armBSights(Boss& b) {
  b.reset_child_arm_b2(true);
  if (b.ground_index == 0) {
    b.set_child_sight_arm_b_num(4, true);
  } else {
    b.set_child_sight_arm_b_num2(b.ground_index == 3 ? 8 : 4, true);
  }
}
void armBSightTimes(Boss& b) { b.debug_set_child_sight_arm_b_all(); }
bool armsOutOfGround(const Boss& b) { return b.timer == 0 && b.check_child_status_arm_a(kAfterGround, -1); }
// Phase 3 has no rows in the table: battle2p_step takes over at step 17 and hands back with phase
// 4, step 23. The side drawn here flips after each bout, so two bouts cover both sides.
void toBattle2P(Boss& b) {
  b.setPhase(3);
  b.set_child_sight_arm_a_all(false);
  b.battle2p_round = 0;
  b.battle2p_plant_won = 0;
  b.attack_side = static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
}

// --- phase 4: the seed volleys --------------------------------------------------------------

constexpr int kSeedReady = 6;  // arms-A rule: seed ready or asleep
constexpr int kFlowerClose = 4, kFlowerOpen = 5;
constexpr int kVolleyAirRow = 9;

bool firstCommand(const Boss& b) { return b.command_count > 1; }
void seedPhase(Boss& b) {
  b.set_camera(5);
  b.all_six = true;
  b.reset_child_arm_a(false, true, true);
  b.set_child_sight_arm_a_all(false);
  b.seed_attack_count = 0;
}
bool armsSeedReady(const Boss& b) { return b.timer == 0 && b.check_child_status_arm_a(kSeedReady, -1); }
void windUp(Boss& b) {
  SeedManager* m = SeedManager::getInstance();
  // The manager is fetched and initialised here, before the wait of step 26, and lives until
  // afterVolley deletes it. The steps between reach it through SeedManager::my.
  m->init();
  m->setPos(b.nodeTranslation("offset"));
  b.set_next_child_arm_a_all();
  b.set_action_child_flowers(kFlowerClose);
  b.timer = Boss::Seed_attack_wait;
  vrbAudio_request3d_add_base(Boss::kRoarCue, 0, b.pos, false, false);
}
void volley(Boss& b) {
  // The launch points must be handed over before startAttack.
  b.set_seed_positions();
  if (SeedManager* m = SeedManager::my) m->startAttack();
  b.seed_sound_count = Boss::seed_shot_sound * Boss::kArmACount;
  b.set_air(kVolleyAirRow, -1);
}
// A missing manager counts as finished, so the phase can't hang on it.
bool volleyOver(const Boss&) { return SeedManager::my == nullptr || SeedManager::my->isFinish(); }
void afterVolley(Boss& b) {
  SeedManager::deleteInstance();
  // In this phase arms_to_create counts the further volleys, not arms. At 1 it drops to 0 and step
  // 25 prepares another volley; at 0 the finale follows. seed_attack_count goes up as well, which
  // gives the later volleys more launch points.
  if (b.arms_to_create == 0) {
    b.setPhase(6);
    b.set_action_child_flowers(kFlowerOpen);
    b.set_camera(0);
    b.step = 33;
  } else {
    --b.arms_to_create;
    ++b.seed_attack_count;
    b.step = 25;
  }
}
// Nothing leads here.
void rewakeForSeeds(Boss& b) {
  b.reset_child_arm_a(false, false, true);
  b.wait_count = 120;
}

// --- phase 5: NormalB, which no step leads to -----------------------------------------------

void sightsUnlessAttacking(Boss& b) {
  if (VRBEnemyBase::getInAttackNum() == 0) b.set_child_sight_arm_a_num(2, true, 0);
}
void normalBWave(Boss& b) {
  b.all_six = true;
  b.arms_to_create = Boss::NormalB_create_arm;
  b.reset_child_arm_a(false, true, true);
  b.set_max_life_for_sight_arm_a_all(Boss::NormalB_sight_life);
  b.wait_count = 120;
}
bool waitOverArmsIdle(const Boss& b) { return b.wait_count == 0 && b.check_child_status_arm_a(kIdle, -1); }
void normalBSights(Boss& b) {
  sightsUnlessAttacking(b);
  attackLoop(b);
  b.set_camera(8);
}
// Dead arms alone don't end the wave: while arms_to_create is above 0, normalBMore runs again in
// place of normalBOver.
bool allArmsSpent(const Boss& b) { return armsDone(b) && b.arms_to_create == 0; }
void normalBOver(Boss& b) {
  hurt(b);
  b.set_camera(0);
  b.set_seat_vibration(3, false);
  if (b.check_life()) {
    b.setPhase(6);
    b.step = 33;
  } else {
    b.step = 32;
  }
}
void normalBMore(Boss& b) {
  b.reset_child_arm_a(true, false, true);
  sightsUnlessAttacking(b);
}

// --- phase 6: the drum can -------------------------------------------------------------------

constexpr int kEndAirRow = 11;
constexpr int kEndFrames = 45;
// The row after the last phase, ratio 70. setPhase accepts nothing above 6, so defeat() passes it
// to the stage ratio itself.
constexpr int kEndRatioRow = 7;

void releaseRide() {
  if (g_pStageManager != nullptr && g_pStageManager->m_pEventStageManager != nullptr) {
    g_pStageManager->m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;
  }
}
void cameraInterestOff(Boss& b) {
  b.modules.m_CameraModule.resetPriority();
  b.modules.m_CameraModule.setPriority(0);
}
// Runs once on entering the finale. A drum can's time-out returns to step 34, not 33, and so
// doesn't repeat this.
void finaleStart(Boss& b) {
  b.all_six = true;
  b.arms_to_create = 6;
  b.reset_child_arm_a(false, true, true);
  b.set_max_life_for_sight_arm_a_all(Boss::NormalC_sight_life);
  releaseRide();
  cameraInterestOff(b);
}
// No step here writes command_count, so when a time-out leads back to step 34 this normally holds
// at once and the drum can's steps run again.
bool secondCommand(const Boss& b) { return b.command_count > 2; }
void drumcanCamera(Boss& b) {
  b.set_camera(0);
  b.wait_count = 60;
}
void makeDrumcan(Boss& b) {
  // The steps from 34 to 37 can repeat after a time-out; a drum can whose id is still held is
  // kept, not created a second time.
  if (b.drumcan_id == 0) b.create_drumcan();
  b.wait_count = 1;
}
bool bothOver(const Boss& b) { return b.wait_count == 0 && b.timer == 0; }
void armDrumcan(Boss& b) {
  TObjOsoDrumcan::s_bSightOn = true;
  if (TObjOsoDrumcan* can = b.drumcan()) {
    can->m_iAutoCamKind = 1;
    const int t = VRBEnemySightModule::getAdjustSightTime(b.get_sight_time());
    can->setSightTimer(t, t);
  }
  // Both report flags are cleared before step 37 reads them. After a time-out they are still set,
  // and left so they would make drumcanReport send the arms to attack again at once.
  b.drumcan_event = false;
  b.drumcan_timed_out = false;
}
void beaten(Boss& b) {
  b.timer = kEndFrames;
  b.set_air(kEndAirRow, -1);
  b.set_seat_vibration(kEndAirRow, false);
  b.step = 39;
}
// A time-out: the arms attack once. An explosion: the plant is beaten.
// With no live drum can and no report (none could be made, or it ended
// without telling) the finale would wait for ever: it ends as an
// explosion would, said once.
void drumcanReport(Boss& b) {
  // A living drum can that has reported nothing matches no branch; step stays 37 and the check
  // repeats next frame.
  const bool lives = b.exist_drumcan();
  if (lives && b.drumcan_event && b.drumcan_timed_out) {
    b.set_next_child_arm_a_all();
    // Step 38 waits until the arms are idle again after their attack, then step 34 starts another
    // try.
    b.step = 38;
  } else if (!lives && b.drumcan_event && !b.drumcan_timed_out) {
    beaten(b);
  } else if (!lives && !b.drumcan_event) {
    g_dbgConsole.errPrintf(" BossPlant no drumcan: the fight ends\n");
    beaten(b);
  }
}
bool armsIdle(const Boss& b) { return b.check_child_status_arm_a(kIdle, -1); }
// Runs once: step 39 leads to step 40, which leads only to itself and keeps the beaten boss from
// acting further.
void defeat(Boss& b) {
  releaseRide();
  if (g_pStageRatio != nullptr) g_pStageRatio->setStageRatio(BossPlantRatio[kEndRatioRow]);
  b.modules.m_ScoreModule.report(-1);
}

// --- the table -----------------------------------------------------------------------------

// A step: in its phase, when wait holds (none: at once) then runs and the
// step becomes next (-1: then chose it); otherwise runs while wait fails;
// every runs each frame after both; wake ends the frame with one random
// counted wake of an arm A.
struct Step {
  int phase, step;
  Wait wait;
  Act then;
  // Must be -1 when then picks the step itself. A value of 0 or more is stored after then has run
  // and would overwrite its choice.
  int next;
  Act otherwise;
  Act every;
  bool wake;
};

// Each pair of phase and step may appear once, because find() returns the first match. A then that
// changes the phase needs a row for the new pair, as toNormalC moves from (0, 4) to (1, 6).
constexpr Step kSteps[] = {
    // phase 0, NormalA
    {0, 0, nullptr, standArms, 1, nullptr, nullptr, false},
    {0, 1, sceneIdle, waitAfterScene, 2, nullptr, nullptr, false},
    {0, 2, waitOver, firstBirths, 3, nullptr, nullptr, false},
    {0, 3, fourIdle, allSightsOn, 4, nullptr, nullptr, true},
    {0, 4, armsDone, toNormalC, 6, nullptr, sightTimes, false},
    // phase 1, NormalC
    {1, 6, calm, wave, 7, nullptr, nullptr, false},
    {1, 7, sixIdle, firstSight, 8, nullptr, nullptr, true},
    {1, 8, armsDone, waveOver, -1, nextSightOfWave, sightTimes, false},
    {1, 9, timerOverAndCalm, nullptr, 6, nullptr, nullptr, false},
    // phase 2, Ground
    {2, 10, calm, groundStart, 11, nullptr, nullptr, false},
    {2, 11, armsInGround, groundCamera, 12, nullptr, nullptr, true},
    {2, 12, timerOver, subStageStart, 13, nullptr, nullptr, false},
    {2, 13, subStageIdle, baseSwing, 14, wakeArmB, nullptr, false},
    {2, 14, armsBAsleep, nextSubStage, -1, armBSights, armBSightTimes, false},
    {2, 15, armsOutOfGround, toBattle2P, 17, nullptr, nullptr, false},
    // phase 4, Seed
    {4, 23, firstCommand, seedPhase, 25, nullptr, nullptr, false},
    {4, 25, armsSeedReady, windUp, 26, nullptr, nullptr, false},
    {4, 26, timerOver, volley, 27, nullptr, nullptr, false},
    {4, 27, volleyOver, afterVolley, -1, nullptr, nullptr, false},
    {4, 28, timerOver, rewakeForSeeds, 26, nullptr, nullptr, false},
    // phase 5, NormalB
    {5, 29, calm, normalBWave, 30, nullptr, nullptr, false},
    {5, 30, waitOverArmsIdle, normalBSights, 31, nullptr, nullptr, false},
    {5, 31, allArmsSpent, normalBOver, -1, normalBMore, sightTimes, false},
    {5, 32, timerOverAndCalm, nullptr, 29, nullptr, nullptr, false},
    // phase 6, Drumcan
    {6, 33, calm, finaleStart, 34, nullptr, nullptr, false},
    {6, 34, secondCommand, drumcanCamera, 35, nullptr, nullptr, true},
    {6, 35, waitOver, makeDrumcan, 36, nullptr, nullptr, true},
    {6, 36, bothOver, armDrumcan, 37, nullptr, nullptr, true},
    {6, 37, nullptr, drumcanReport, -1, nullptr, nullptr, true},
    {6, 38, armsIdle, nullptr, 34, nullptr, nullptr, false},
    {6, 39, timerOver, defeat, 40, nullptr, nullptr, false},
    {6, 40, nullptr, nullptr, 40, nullptr, nullptr, false},
};

const Step* find(int phase, int step) {
  for (const Step& s : kSteps) {
    if (s.phase == phase && s.step == step) return &s;
  }
  return nullptr;
}

}  // namespace plant_script

// Plays one row per frame, so a new step first acts in the next frame. For example, at (0, 2) with
// wait_count 0, firstBirths runs and step becomes 3; fourIdle is first tested a frame later.
void TEnemyBossPlant::ebProcessAIFunc() {
  StartFunc();
  // A step that battle2p_step doesn't know falls through to the table, which has no phase 3 rows,
  // and so ends in the error below.
  if (phase == 3 && battle2p_step()) return;
  const plant_script::Step* s = plant_script::find(phase, step);
  if (s == nullptr) {
    g_dbgConsole.errPrintf(" BossPlant no match ActionMove(%d:%d)\n", phase, step);
    return;
  }
  if (s->wait == nullptr || s->wait(*this)) {
    if (s->then != nullptr) s->then(*this);
    if (s->next >= 0) step = s->next;
  } else if (s->otherwise != nullptr) {
    s->otherwise(*this);
  }
  // s is still the row the frame began with, so its every and wake also run in the frame that
  // leaves the step, after then may have changed the phase.
  if (s->every != nullptr) s->every(*this);
  if (s->wake) reset_child_arm_a_random();
}

// --- the seed volley's launch points -------------------------------------------------------

TEnemyBossPlant::Vec3 TEnemyBossPlant::nodeTranslation(const char* node) const {
  const ov::_sNode* n = so().getSceneNode(node);
  // The type is checked before the cast, since only a scene node has the world matrix read below.
  // Any other result gives the boss's own position.
  if (n == nullptr || !n->hasType(ov::_sNode::TYPE_SCENE_NODE)) return pos;
  const ov::_sSerial::_sMatrix34& w = static_cast<const ov::_sSceneNode*>(n)->mtxW;
  return {w.m[0][3], w.m[1][3], w.m[2][3]};
}

void TEnemyBossPlant::set_seed_positions() {
  constexpr int kLaunchMax = 10;
  const Vec3 stalk = nodeTranslation("j_stalk_4");
  Vec3 points[kLaunchMax];
  for (int i = 0; i < kArmACount; ++i) {
    points[i] = stalk;
    // The stalk is written again after a failed call because that call was given the point itself
    // and may have changed it.
    if (child_arm_a[i].part == nullptr || !get_child_pos_for_seed(child_arm_a[i].part, points[i])) points[i] = stalk;
  }
  // The first volley has 6 points, one per arm; later ones have 10, with 4 extra drawn from those
  // same tips.
  const int n = seed_attack_count == 0 ? kArmACount : kLaunchMax;
  // The extra points: tips drawn without repetition, each uniform among
  // those left.
  int left[kArmACount] = {0, 1, 2, 3, 4, 5};
  int count = kArmACount;
  for (int i = kArmACount; i < n; ++i) {
    if (count == 0) {
      points[i] = stalk;
      continue;
    }
    const int k = static_cast<int>(ov::_sRandom::getRandMT_U32() % static_cast<u32>(count));
    points[i] = points[left[k]];
    // The last unused index fills the gap and the range shrinks. If the first draw is k = 1, point
    // 6 copies tip 1, left[1] becomes 5 and count 5, so tip 1 can't be drawn again.
    left[k] = left[--count];
  }
  if (SeedManager* m = SeedManager::my) m->setPos(points, n);
}

// Unlike volleyOver, this is false when there is no manager: only a volley that exists can have
// ended.
bool TEnemyBossPlant::check_seed_attack_end() const {
  return SeedManager::my != nullptr && SeedManager::my->isFinish();
}

float TEnemyBossPlant::get_seed_attack_frame(int slot) const {
  if (slot < 0 || slot >= kArmACount) return -1.0f;
  const __plant_arm_a_data& r = ArmA_PosRot_Table[slot];
  // Draws anew at each call, within the slot's own range. Slot 0 has 100 to 140, so a random value
  // of 0.25 gives 0.25 * 40 + 100 = 110. An invalid slot gives -1 instead.
  return ov::_sRandom::getRandMT_F32() * (r.attack_frame_max - r.attack_frame_min) + r.attack_frame_min;
}
