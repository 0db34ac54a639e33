// TEnemySpiderWC (kind 30, "spiderwc"): a water spider that stands where it
// is made and serves as a positional sound test. It has no AI movement and
// faces along the world axes whatever the creation matrix's rotation. Every
// frame it carries an empty kept 3D sound handle along with it. On port 1
// (the engine input layer's, _sInterface) its debug keys drive it (1 unit a
// frame along its own facing) and, with 0x100 held, turn it (1/16 radian a
// frame about its position; the pitch keys do nothing); a press of 0x40000
// plays the sound test's cue (debug_cue_id) on its handle at its position,
// a press of 0x80000 the sound test's OSQ file (debug_osq_file_name) in 3D
// on the OSQ channel it reserved at its set-up (-1 when none was free: then
// that button plays nothing). Destroying it releases the handle and stops
// and hands back the channel.
//
// The enemy set-up writes EnemySpiderWC_Group and EnemySpiderWC_Index
// before each creation (a choice in pos_table_all); every constructor sets
// both back to -1. The table's pose is placed first and the creation matrix
// then replaces it; a group outside 0-5 or an index past its table is said
// on the console and places nothing.
//
// Also the free angle functions other enemies share. Main thread only (they
// read the camera manager and the ride vehicle); create the spider while a
// game task manager is current.
#pragma once

#include <string>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemySpecies.h"

class VRBEnemyOptionData;

inline constexpr int Sequence_SpiderWC_Size = 3;
inline constexpr int Animation_SpiderWC_Size = 31;
inline constexpr int Collision_SpiderWC_Size = 1;

extern const SSequence* const Sequence_SpiderWC[Sequence_SpiderWC_Size];
extern const char* const Sequence_SpiderWC_NameTbl[Sequence_SpiderWC_Size];
extern const VRBEnemySOModule::SAnimationTable Animation_SpiderWC[Animation_SpiderWC_Size];
extern const char* const Anim_SpiderWC_NameTbl[Animation_SpiderWC_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_SpiderWC[Collision_SpiderWC_Size];
extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemySpiderWCData;

// The six position tables (group 0-5) of local positions in the current
// area, and their sizes.
struct SSpiderWCPosTable {
  const ov::_sSerial::_sVector3d* positions;
  int count;
};
inline constexpr int kSpiderWCPosTables = 6;
extern const SSpiderWCPosTable pos_table_all[kSpiderWCPosTables];

class TEnemySpiderWC : public VRBEnemySpecies<TEnemySpiderWC, VRBEnemyCollisionModelModule> {
 public:
  static constexpr int kKind = 30;
  static constexpr s32 kWaterSurface = 0x1000;
  static constexpr u32 kTurnKey = 0x100;
  static constexpr u32 kCueButton = 0x40000;
  static constexpr u32 kOsqButton = 0x80000;
  static constexpr unsigned long kDebugPort = 1;

  // The next creation's choice in pos_table_all (-1: none).
  static inline int EnemySpiderWC_Group = -1;
  static inline int EnemySpiderWC_Index = -1;
  // ", index I group G": the choice the next creation takes, for the
  // creation log of the tests' species maker.
  static std::string creationText();

  TEnemySpiderWC(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
  ~TEnemySpiderWC() override;

  void init(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
  // The enemy frame, then the kept handle moved to `position`.
  void calc();
  void draw() { m_Modules.draw(); }

  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessAIFunc() override;
  void ebProcessTransformPreFunc() override;

  ov::_sSerial::_sVector3d position = ov::_sSerial::_sVector3d::zero;  // the model root's, as last read
  ov::_sSerial::_sVector3d angle = ov::_sSerial::_sVector3d::zero;     // x pitch, y yaw, z roll (radians)
  ov::_sSerial::_sMatrix34 rotation = ov::_sSerial::_sMatrix34::unit;   // from angle, no translation
  int soundHandle = 0;  // kept 3D handle (0: none)
  int osqChannel = -1;  // reserved OSQ channel 0-10, -1 none
  // The table choice this spider was made with, as the set-up wrote it.
  int tableGroup = -1;
  int tableIndex = -1;

 private:
  // The pose of pos_table_all[group][index] on the ground under it, facing
  // the game camera; false (said) for a choice outside the tables.
  bool placeFromTable(int group, int index);
};

// The enemy manager's factories for kind 30; the position form faces the
// ride vehicle (gEnemyManager_getCreateMatrixFromPos).
VRBEnemyBase* new_EnemySpiderWC(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemySpiderWC(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);

// The yaw (radians, atan2 of dx, dz) that faces the game camera (camera
// manager slot 2) from p: atan2(c.x - p.x, c.z - p.z) with c the camera's
// world position (the origin without a camera), 0 straight below it. n
// plays no part.
float get_to_camera_angleY(const ov::_sSerial::_sVector3d& p, int n);

// The yaw from `from` toward a point given in a frame of the ride vehicle,
// and its horizontal distance into `distance`. mode >= 0: the frame is the
// vehicle's world matrix; mode < 0: the vehicle's position turned about y to
// face away from `from`, so an offset (0, 0, d) lies d further along the
// line from `from` through the vehicle. Without a vehicle its pose is the
// identity at the origin. n plays no part.
float get_angY_with_distance(int n, const ov::_sSerial::_sVector3d& from, const ov::_sSerial::_sVector3d& offset,
                             float& distance, int mode);
