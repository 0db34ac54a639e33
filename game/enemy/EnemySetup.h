// The enemy set-up (g_pEnemySetup): where the stage events meet the enemies.
// A game task whose calc polls six stage-event receivers once a frame, in
// this order (each receiver's command word is set back to 8 every frame):
//   1 "vrbEnemySetup"      command 1 starts a wave (startWave) and marks it
//                          active (owner state 2)
//   2 "vrbEnemySetupCom0"  command 1 runs a script command on the manager,
//                          the stage or a species (runCom0); state 0
//   3 "vrbEnemySetupCom1"  command 1 runs its own few commands (runCom1)
//   4                      the refill of an active wave (refill)
//   5 "vrbEnemyWatch"      commands 1 and 2 start a watch; while one runs
//                          its condition is tested every frame, starting on
//                          the command's frame, and when it holds 7 goes
//                          into the reply word (one release of the stage's
//                          script) and the watch ends
//   6 "vrbEnemySetupSub"   command 1 sets its state to 2, command 4 back to
//                          0; nothing reads it
//   7 "vrbSound"           the stage's music, reverb preset and cue-sheet
//                          stops (EnemySetupSound.cpp)
//
// Spawn words: 0 the enemy kind, 1 the wave size, 2 the refill budget (or a
// species value), 3 the kind's option (a variety, an arrangement entry, or
// bytes), 4-6 an offset as floats, 7 an extra float. The spawn point P is
// the offset turned by the ride vehicle's heading and added to its
// position (the offset alone without a vehicle). A garbled spawn command
// is not followed as it stands: a wave size beyond 512 (the registry's
// reserve) either way is cut to it, and a command whose words 4-7 are not
// finite or lie beyond a million units makes no wave; both are said on the
// debug console.
//
// createEnemy places one enemy at an arrangement point: the point named by
// the kind's key for the entry (a negative entry scatters it by up to 5 in
// the point's x and z), recovered from 100 units up when there is no
// ground below it; without a point the enemy goes under the screen centre
// and null comes back. Every miss is said on the debug console, and the
// frame goes on.
//
// Made with the enemy manager (new_VRBEnemySetup, which also makes the
// course change and the swarms' group registry) and ended with it. Main
// thread only.
#pragma once

#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

class VRBEnemyBase;
class VRBEventModule;
class VRBSoundEventModule;

class VRBEnemySetup : public _acpTask<VRBEnemySetup> {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;

  // The six receivers, made through the stage's receiver function; calc
  // attached.
  VRBEnemySetup();
  // The receivers deleted; g_pEnemySetup cleared when it names this task.
  ~VRBEnemySetup() override;
  VRBEnemySetup(const VRBEnemySetup&) = delete;
  VRBEnemySetup& operator=(const VRBEnemySetup&) = delete;

  void calc();
  // One enemy of the kind at the arrangement entry's point (key kind:
  // keyKind when 0 or more, else kind), or at pos for entry 0. Its base,
  // or null (also when no point was found: that enemy goes under the
  // screen centre).
  VRBEnemyBase* createEnemy(int kind, const Vec3& pos, int entry, int keyKind);

  // Steps of calc, open for tests.
  void startWave(const int* p);
  void refill();
  void runCom0(const int* p);
  void runCom1(const int* p);
  void startWatch(int command, const int* p);
  bool watchHolds();
  void runSound(const int* p);
  // The camera target of script command -6 from an arrangement point.
  void camTarget(const int* p);
  // The point of a camera-target key: "<pattern>__qTTTT<name>" takes the
  // active point matching the pattern whose own name holds the name (the
  // last one visited; TTTT, tenths of a percent of the course, is checked
  // against the vehicle's place), any other key the nearest point matching
  // it whole. False when none is found. Keys and bone names of any bytes
  // are safe; each miss is said on the debug console.
  static bool camTargetByKey(const char* key, Vec3* out);
  // P for the words of a spawn record.
  static Vec3 spawnPoint(const int* p);

  VRBEventModule* m_pEvent = nullptr;         // "vrbEnemySetup"
  VRBEventModule* m_pEventSub = nullptr;      // "vrbEnemySetupSub"
  VRBEventModule* m_pEventCom0 = nullptr;     // "vrbEnemySetupCom0"
  VRBEventModule* m_pEventCom1 = nullptr;     // "vrbEnemySetupCom1"
  VRBEventModule* m_pEventWatch = nullptr;    // "vrbEnemyWatch"
  VRBSoundEventModule* m_pEventSound = nullptr;  // "vrbSound"
  int m_iRefill = 0;     // enemies the wave may still add
  int m_iWaveSize = 0;   // the last spawn command's count
  int m_iWatchType = 0;
  int m_iWatchValue = 0;
  int m_iWatchBase = 0;  // total deaths when the watch started
};

// The course change: its receiver "vrbCourseChange", command 1 asks the
// stage manager for branch 1 (VRBStageManager::course_change).
class VRBCourseChange : public _acpTask<VRBCourseChange> {
 public:
  VRBCourseChange();
  ~VRBCourseChange() override;
  VRBCourseChange(const VRBCourseChange&) = delete;
  VRBCourseChange& operator=(const VRBCourseChange&) = delete;

  void calc();

  VRBEventModule* m_pEvent = nullptr;
  int m_iValue = 0;  // read by nothing
};

extern VRBEnemySetup* g_pEnemySetup;
extern VRBCourseChange* g_pCourseChange;

// The set-up, the course change and, when none exists, the group registry,
// in the current game task manager.
void new_VRBEnemySetup();
// Ends the three tasks and clears their globals; safe when none exists.
void delete_VRBEnemySetup();

// The music file of a BGM number: the table's name, "" for a number it
// lacks, null while the attract mode plays its demo game.
const char* get_bgm_name(int n);
// Posts the reverb preset and level to "vrbSound" (command 1, word 0 = 4):
// true; false with nothing posted when there is no set-up or its receiver
// holds a command not taken yet.
bool set_event_sound_effect(int preset, float level);
