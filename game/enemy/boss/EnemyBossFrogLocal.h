// The frog boss's private header: its table sizes, row and sequence
// numbers, the option commands, and the tables of EnemyBossFrogData.cpp.
#pragma once

#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySequence.h"
#include "game/enemy/EnemySubModel.h"
#include "game/enemy/boss/EnemySightModule.h"

namespace frogboss {

inline constexpr const char* kModel = "enemy/tt_asia_frog/tt_asia_frog.efo";
inline constexpr int Animation_BossFrog_Size = 60;
inline constexpr int Collision_BossFrog_Size = 11;
inline constexpr int Sequence_BossFrog_Size = 49;

enum BossFrogAnim : s32 {
  ANIM_ATTACK01A = 0,
  ANIM_ATTACK01B = 1,
  ANIM_ATTACK01C = 2,
  ANIM_ATTACK01D = 3,
  ANIM_ATTACK01D_R = 4,
  ANIM_ATTACK02C = 5,
  ANIM_ATTACK02D = 6,
  ANIM_ATTACK02D_R = 7,
  ANIM_ATTACK03A = 8,
  ANIM_ATTACK03A_R = 9,
  ANIM_ATTACK03B = 10,
  ANIM_ATTACK03B_R = 11,
  ANIM_ATTACK03C = 12,
  ANIM_ATTACK03C_NT = 13,
  ANIM_ATTACK03D = 14,
  ANIM_ATTACK03D_R = 15,
  ANIM_ATTACK04A = 16,
  ANIM_ATTACK04B = 17,
  ANIM_ATTACK04C = 18,
  ANIM_ATTACK04D = 19,
  ANIM_ATTACK05C = 20,
  ANIM_ATTACK05C_R = 21,
  ANIM_ATTACK05D = 22,
  ANIM_ATTACK05D_R = 23,
  ANIM_ATTACK05E = 24,
  ANIM_ATTACK05E_R = 25,
  ANIM_ATTACK06A = 26,
  ANIM_ATTACK06B = 27,
  ANIM_ATTACK06C = 28,
  ANIM_DAM01 = 29,
  ANIM_DAM01_R = 30,
  ANIM_DAM02 = 31,
  ANIM_DAM03 = 32,
  ANIM_DAM03_R = 33,
  ANIM_DAM04 = 34,
  ANIM_DAM04_R = 35,
  ANIM_DAM05 = 36,
  ANIM_DAM05_R = 37,
  ANIM_DAM06 = 38,
  ANIM_DAM06_R = 39,
  ANIM_DAM07 = 40,
  ANIM_DAM08 = 41,
  ANIM_DAM08_R = 42,
  ANIM_DAM09 = 43,
  ANIM_DAM10 = 44,
  ANIM_DAM10_R = 45,
  ANIM_DAM11 = 46,
  ANIM_DAM12 = 47,
  ANIM_DAM12_R = 48,
  ANIM_DAM13 = 49,
  ANIM_DAM14 = 50,
  ANIM_LDAM01 = 51,
  ANIM_LDAM02 = 52,
  ANIM_LDAM03 = 53,
  ANIM_LDAM04 = 54,
  ANIM_DEAD01 = 55,
  ANIM_SHOW01 = 56,
  ANIM_SHOW02 = 57,
  ANIM_WAIT01 = 58,
  ANIM_WAIT02 = 59,
};
enum BossFrogSequence : s32 {
  SEQ_WAIT_ON_LAND = 0,
  SEQ_WAIT_IN_WATER = 1,
  SEQ_SHOW01 = 2,
  SEQ_SHOW02 = 3,
  SEQ_ATTACK_BITEMV_C = 4,
  SEQ_ATTACK_BITEMV_L = 5,
  SEQ_ATTACK_BITEMV_R = 6,
  SEQ_ATTACK_BITE_C = 7,
  SEQ_ATTACK_BITE_L = 8,
  SEQ_ATTACK_BITE_R = 9,
  SEQ_ATTACK_BITE2_C = 10,
  SEQ_ATTACK_BITE2_L = 11,
  SEQ_ATTACK_BITE2_R = 12,
  SEQ_ATTACK_TONGUE_C = 13,
  SEQ_ATTACK_TONGUE_L = 14,
  SEQ_ATTACK_TONGUE_R = 15,
  SEQ_ATTACK_TONGUE_C_S = 16,
  SEQ_ATTACK_TONGUE_L_S = 17,
  SEQ_ATTACK_TONGUE_R_S = 18,
  SEQ_ATTACK_JUMP = 19,
  SEQ_ATTACK_BOTH_RIK = 20,
  SEQ_ATTACK_BOTH_MIREL = 21,
  SEQ_ATTACK_FROG = 22,
  SEQ_ATTACK_LAST = 23,
  SEQ_DAMAGE01_L = 24,
  SEQ_DAMAGE01_R = 25,
  SEQ_DAMAGE02 = 26,
  SEQ_DAMAGE03_L = 27,
  SEQ_DAMAGE03_R = 28,
  SEQ_DAMAGE04_L = 29,
  SEQ_DAMAGE04_R = 30,
  SEQ_DAMAGE05_L = 31,
  SEQ_DAMAGE05_R = 32,
  SEQ_DAMAGE06_L = 33,
  SEQ_DAMAGE06_R = 34,
  SEQ_DAMAGE07 = 35,
  SEQ_DAMAGE08_L = 36,
  SEQ_DAMAGE08_R = 37,
  SEQ_DAMAGE09 = 38,
  SEQ_DAMAGE10_L = 39,
  SEQ_DAMAGE10_R = 40,
  SEQ_DAMAGE11 = 41,
  SEQ_DAMAGE12_L = 42,
  SEQ_DAMAGE12_R = 43,
  SEQ_DAMAGE_ALL01 = 44,
  SEQ_DAMAGE_ALL01_WAIT = 45,
  SEQ_DAMAGE_ALL02 = 46,
  SEQ_DAMAGE_ALL04 = 47,
  SEQ_DEAD = 48,
};

// The option commands the sets use (argument in brackets).
enum BossFrogCommand : s32 {
  CMD_NONE = 0,
  CMD_APPROACH = 1,
  CMD_JUMP_ONTO_BOAT = 2,
  CMD_MOVE_TO_WATER = 3,
  CMD_JUMP_START = 4,
  CMD_BLOW = 5,
  CMD_BLOW_LEFT = 6,
  CMD_BLOW_RIGHT = 7,
  CMD_SWARM = 8,
  CMD_TONGUE = 9,
  CMD_WAIT_SIGHTS = 10,
  CMD_VIEW_OFFSET = 11,       // [five floats: distance, x, y, z, frames]
  CMD_VIEW_OFFSET_RESET = 12,  // [frames]
  CMD_JUMP_HOLD = 13,
  CMD_JUMP_TAKE_OFF = 14,
  CMD_JUMP_ARC = 15,
  CMD_ADVANCE_UNDER_WATER = 16,
  CMD_PHASE_GOAL = 17,
  CMD_BASE_INDEX = 18,
  CMD_GRAVITY_ON = 19,
  CMD_KIDNAP_SHOW = 20,
  CMD_KIDNAP_STRUGGLE = 21,
  CMD_KIDNAP_ROW2 = 22,
  CMD_KIDNAP_ROW3 = 23,
  CMD_KIDNAP_ROW8 = 28,
  CMD_TONGUE_DETACH = 29,
  CMD_DRIFT = 30,  // [vector]
  CMD_HOLD = 31,   // [17: also the phase goal]
  CMD_SUBPHASE = 32,  // [sub-phase]
  CMD_OMQ = 33,
  CMD_CUE = 34,  // [cue]
  CMD_SHAKE = 35,
  CMD_SWALLOW = 36,
  CMD_RELEASE = 37,
  CMD_GAS_THROW = 38,
  CMD_GAS_SIGHTS = 39,
  CMD_GAS_BLAST = 40,
  CMD_GAS_WAIT = 41,
  CMD_SET_PIECE = 43,     // [set piece]
  CMD_SET_PIECE_AT = 44,  // [set piece]
  CMD_AIR = 47,           // [two ints: air, length]
  CMD_SEAT_SWING = 48,    // [four ints]
  CMD_SEAT_POS = 49,      // [two ints]
};

extern const char* const Anim_BossFrog_NameTbl[Animation_BossFrog_Size];
extern const VRBEnemyAnimationTable Animation_BossFrog[Animation_BossFrog_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_BossFrog[Collision_BossFrog_Size];
extern const SSequence* const Sequence_BossFrog[Sequence_BossFrog_Size];
extern const char* Sequence_BossFrog_NameTbl[Sequence_BossFrog_Size];
extern const char* BossFrog_PhaseNameTbl[11];
extern const char* BossFrog_SubPhaseNameTbl[6];

// The swallowed characters' rows: the swallow (0, running on into the
// struggle loop 1), the release (2), the hit reactions (3 to 7) and the
// release when every sight was shot (8).
inline constexpr int kKidnapRowNum = 9;
inline constexpr int kKidnapRowSwallow = 0;
inline constexpr int kKidnapRowRelease = 2;
inline constexpr int kKidnapRowReactionFirst = 3;
inline constexpr int kKidnapRowReactionLast = 7;
inline constexpr int kKidnapRowFreed = 8;
extern const VRBEnemyAnimationTable BossFrog_Anim_Rik[kKidnapRowNum];
extern const VRBEnemyAnimationTable BossFrog_Anim_Mirel[kKidnapRowNum];
extern const VRBSOModule::SSimpleAnimationTable BossFrog_AnimTable_Rik[kKidnapRowNum];
extern const VRBSOModule::SSimpleAnimationTable BossFrog_AnimTable_Mirel[kKidnapRowNum];

extern const float fAttackFrog_CameraOffset[5];
extern const float fAttackFrog_CameraOffset2P[5];
extern const int dead01_ctrlair_param[2];
extern const int damage_ldam04_ctrlair_param[2];
extern const int damage_ldam04_ctrlseat_param[4];
extern const ov::_sSerial::_sVector3d BossFrog_AttackJump_vecOffset;

// The spray along the water line from p0 to p1: 21 points k / 20 of the
// way, each kept when its draw of the engine's generator, taken as signed,
// is divisible by 10.
std::vector<ov::_sSerial::_sVector3d> sprayPoints(const ov::_sSerial::_sVector3d& p0,
                                                  const ov::_sSerial::_sVector3d& p1);

// The lowest life each phase allows.
extern const float BossFrogLifeMin[11];

// A sight set: its rows.
struct SightSet {
  int count;
  const VRBEnemySightModule::SSightData* rows;
};
extern const SightSet Sight_BossFrog_Oar[2];
extern const SightSet Sight_BossFrog_Tongue[3];
extern const SightSet Sight_BossFrog_Bite[3];
extern const SightSet Sight_BossFrog_Jump[1];
extern const SightSet Sight_BossFrog_RikMirel[1];

// What a phase opens at WAIT_BEGIN_EVENT: the set table and its length,
// the sight time before the difficulty's scaling and the minimum after it
// (with both players in play / with one; 0: none). A null table opens
// nothing; the counted phases take the set one more than the phase's
// successes, at most the table's last.
struct PhaseSights {
  const SightSet* sets;
  int setNum;
  bool bySuccesses;
  int fixedSet;
  int time[3];  // by set index
  int minBoth;
  int minOne;
};
extern const PhaseSights BossFrog_PhaseSights[11];

}  // namespace frogboss
