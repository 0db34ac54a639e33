// The 31 enemy kinds, their fixed parameters, the option record every
// creation carries and the framework's static resets.
//
// The kinds are one list, VRB_ENEMY_KINDS (kind number, name); every per-kind
// table (names, parameters, factories, feedback rows) is built in that order
// and checked against VRB_ENEMY_KIND_NUM at compile time.
//
// Main thread only; the tables are constant.
#pragma once

#include <array>

#include "base/platform/Types.h"

// (kind, name)
#define VRB_ENEMY_KINDS(X)   \
  X(0, "btfly_mini")         \
  X(1, "dango")              \
  X(2, "dango_white")        \
  X(3, "dragonfly")          \
  X(4, "fish_micro")         \
  X(5, "flea")               \
  X(6, "frog")               \
  X(7, "gerris")             \
  X(8, "horsefly")           \
  X(9, "lethocerus")         \
  X(10, "leech")             \
  X(11, "seed")              \
  X(12, "sphere")            \
  X(13, "spider")            \
  X(14, "spider360")         \
  X(15, "spider360p")        \
  X(16, "spider360amenbo")   \
  X(17, "spider5")           \
  X(18, "water_spider_a")    \
  X(19, "water_spider_b")    \
  X(20, "bossBtfly")         \
  X(21, "bossFrog")          \
  X(22, "bossSpider")        \
  X(23, "boss_mantis")       \
  X(24, "boss_plant")        \
  X(25, "plant_arm_a")       \
  X(26, "plant_arm_b")       \
  X(27, "plant_flower_l")    \
  X(28, "plant_flower_s")    \
  X(29, "sample")            \
  X(30, "spiderwc")

#define VRB_ENEMY_KIND_COUNT_ONE(kind, name) +1
inline constexpr int VRB_ENEMY_KIND_NUM = 0 VRB_ENEMY_KINDS(VRB_ENEMY_KIND_COUNT_ONE);
#undef VRB_ENEMY_KIND_COUNT_ONE

// True for the kinds of the list (0 to 30).
constexpr bool vrbIsEnemyKind(int kind) { return kind >= 0 && kind < VRB_ENEMY_KIND_NUM; }

// One kind's parameters. Life, damage and thresholds are floats; the radius
// is in world units; the window counts frames after the last damage during
// which damage keeps accumulating (0 or 1: the stages are never reached).
struct VRBEnemyParam {
  f32 fLife;
  s32 iScore;
  f32 fRadius;  // camera interest and culling
  f32 fAttackDamage;
  f32 fThreshold[3];
  s32 iWindow;
};

// Names, one per kind, in list order.
extern const char* const VRBEnemyNameTbl[VRB_ENEMY_KIND_NUM];
// Parameter rows, one per kind, in list order (a row missing or too many
// fails to compile).
extern const std::array<VRBEnemyParam, VRB_ENEMY_KIND_NUM> VRBEnemyParamTbl;

// The record a creator passes with an enemy creation (often null). It does
// not own its string; it lives only for the creation call, so a species
// copies what it needs while it initialises. Species derive their own
// records from it.
class VRBEnemyOptionData {
 public:
  enum SEQSETTYPE : s32 {
    SEQSET_NONE = 0,  // nothing to do
    SEQSET_SEQ = 1,   // start with the sequence parameter (-1: the current one at its step)
  };

  VRBEnemyOptionData() = default;
  virtual ~VRBEnemyOptionData() = default;

  void setSequenceSetType(SEQSETTYPE type) { m_eSeqSetType = type; }
  SEQSETTYPE getSequenceSetType() const { return m_eSeqSetType; }
  void setSequenceParam(int param) { m_iSeqParam = param; }
  int getSequenceParam() const { return m_iSeqParam; }
  void setOptDataStr(const char* text) { m_pOptDataStr = text; }
  const char* getOptDataStr() const { return m_pOptDataStr; }

 private:
  SEQSETTYPE m_eSeqSetType = SEQSET_NONE;
  int m_iSeqParam = 0;  // read only with SEQSET_SEQ
  const char* m_pOptDataStr = nullptr;
};

// Screen-dependent tuning of the spider and horsefly families; once at
// program start-up.
void VRBEnemyStaticValueInit();
// Every enemy static back to its start: the per-kind serial numbers, the
// current attack limits (2) and group (0), then the spider, horsefly and
// frog-boss statics. Each new enemy manager calls it.
void VRBEnemyInit();
// Called by the enemy manager's exit; nothing to undo.
void VRBEnemyExit();
