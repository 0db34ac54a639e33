// How the spider data sets are written: one compact row a sequence {name,
// category, the animation rows of its steps, the steps' option sets, and
// overrides where a sequence differs from the column rules}, expanded at
// compile time into the framework's records (EnemySequence.h). The option
// sets several sequences use are defined here once. Private to the spider
// data files.
//
// Column rules: priority = category x 65536; speed 1; blend and loop by
// category (0: default blend, looping; 1: default blend, once; 2: default
// blend for one step, no blend on each step of several, once; 3: no blend,
// once; 4: blend 5, once; 5: no blend, once).
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "game/enemy/EnemySequence.h"
#include "game/enemy/group/EnemySpider.h"

namespace spiderdata {

inline constexpr s32 kByRule = -1000;
inline constexpr s32 kNormal = VRB_SEQ_CATEGORY_NORMAL, kShow = VRB_SEQ_CATEGORY_SHOW,
                     kAppearAttack = VRB_SEQ_CATEGORY_APPEAR_ATTACK, kAttack = VRB_SEQ_CATEGORY_ATTACK,
                     kDamage = VRB_SEQ_CATEGORY_DAMAGE, kDeath = VRB_SEQ_CATEGORY_DEATH;
inline constexpr int kMaxSteps = 4;

// The animation rows of a sequence's steps (one to four).
struct Steps {
  constexpr Steps(s32 a) : count(1), rows{a, 0, 0, 0} {}
  constexpr Steps(s32 a, s32 b) : count(2), rows{a, b, 0, 0} {}
  constexpr Steps(s32 a, s32 b, s32 c) : count(3), rows{a, b, c, 0} {}
  constexpr Steps(s32 a, s32 b, s32 c, s32 d) : count(4), rows{a, b, c, d} {}
  int count;
  s32 rows[kMaxSteps];
};

// A value per step; the steps not given keep the rule.
struct PerStep {
  constexpr PerStep() : v{kByRule, kByRule, kByRule, kByRule} {}
  constexpr PerStep(s32 a) : v{a, kByRule, kByRule, kByRule} {}
  constexpr PerStep(s32 a, s32 b) : v{a, b, kByRule, kByRule} {}
  constexpr PerStep(s32 a, s32 b, s32 c) : v{a, b, c, kByRule} {}
  s32 v[kMaxSteps];
};

// The option set of each step; none where not given.
struct StepOptions {
  constexpr StepOptions() : v{} {}
  constexpr StepOptions(const SAnimOptionDataSet* a) : v{a, nullptr, nullptr, nullptr} {}
  constexpr StepOptions(const SAnimOptionDataSet* a, const SAnimOptionDataSet* b) : v{a, b, nullptr, nullptr} {}
  constexpr StepOptions(const SAnimOptionDataSet* a, const SAnimOptionDataSet* b, const SAnimOptionDataSet* c)
      : v{a, b, c, nullptr} {}
  constexpr StepOptions(const SAnimOptionDataSet* a, const SAnimOptionDataSet* b, const SAnimOptionDataSet* c,
                        const SAnimOptionDataSet* d)
      : v{a, b, c, d} {}
  const SAnimOptionDataSet* v[kMaxSteps];
};

struct Row {
  const char* name;
  s32 category;
  Steps steps;
  StepOptions options = {};
  PerStep blend = {};
  PerStep loop = {};
  f32 speed = 1.0f;
  s32 priority = kByRule;
};

constexpr s32 blendByRule(const Row& r, int step) {
  if (r.blend.v[step] != kByRule) return r.blend.v[step];
  switch (r.category) {
    case VRB_SEQ_CATEGORY_NORMAL:
    case VRB_SEQ_CATEGORY_SHOW:
      return -1;
    case VRB_SEQ_CATEGORY_APPEAR_ATTACK:
      return r.steps.count == 1 ? -1 : 0;
    case VRB_SEQ_CATEGORY_DAMAGE:
      return 5;
    default:
      return 0;
  }
}
constexpr u32 loopByRule(const Row& r, int step) {
  if (r.loop.v[step] != kByRule) return static_cast<u32>(r.loop.v[step]);
  return r.category == VRB_SEQ_CATEGORY_NORMAL ? 1u : 0u;
}

template <std::size_t N>
constexpr std::size_t stepTotal(const Row (&rows)[N]) {
  std::size_t n = 0;
  for (const Row& r : rows) n += static_cast<std::size_t>(r.steps.count);
  return n;
}

template <std::size_t Total, std::size_t N>
constexpr std::array<SSequenceAnim, Total> expandSteps(const Row (&rows)[N]) {
  std::array<SSequenceAnim, Total> out{};
  std::size_t k = 0;
  for (const Row& r : rows) {
    for (int i = 0; i < r.steps.count; ++i) {
      out[k++] = {r.steps.rows[i], r.speed, blendByRule(r, i), r.options.v[i], {loopByRule(r, i)}};
    }
  }
  return out;
}

template <std::size_t N>
constexpr std::array<SSequence, N> expandSequences(const Row (&rows)[N], const SSequenceAnim* steps) {
  std::array<SSequence, N> out{};
  std::size_t k = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const Row& r = rows[i];
    const s32 priority = r.priority != kByRule ? r.priority : vrbSequenceCategoryPriority(r.category);
    out[i] = {r.category, priority, r.steps.count, steps + k};
    k += static_cast<std::size_t>(r.steps.count);
  }
  return out;
}

template <std::size_t N>
constexpr std::array<const SSequence*, N> pointersTo(const std::array<SSequence, N>& sequences) {
  std::array<const SSequence*, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = &sequences[i];
  return out;
}

template <std::size_t N>
constexpr std::array<const char*, N> namesOf(const Row (&rows)[N]) {
  std::array<const char*, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = rows[i].name;
  return out;
}

// A file of the animation table: "kw_" + stem + ".ixo", mirrored or not.
constexpr VRBEnemyAnimationTable plain(const char* file) { return {file, {0}}; }
constexpr VRBEnemyAnimationTable mirrored(const char* file) { return {file, {1}}; }

// The option sets several sequences use (frame, command, argument).
using S = TEnemySpiderBase;
constexpr SAnimOptionData entry(f32 frame, s32 command) { return {frame, command, {.i = 0}}; }

#define VRB_SPIDER_OPTION_SET(name, ...)                                   \
  inline constexpr SAnimOptionData name##_entries[] = {__VA_ARGS__};       \
  inline constexpr SAnimOptionDataSet name = {static_cast<s32>(std::size(name##_entries)), name##_entries};

inline constexpr f32 kHalfPi = 1.57079633f;
// clang-format off
VRB_SPIDER_OPTION_SET(Sequence_COMMON_force_onground_optionDataSet, entry(0, S::OPT_FORCE_ONGROUND))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_sidemove_optionDataSet, entry(0, S::OPT_SIDEMOVE), entry(0, S::OPT_FACE_CAMERA))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_damage_optionDataSet, entry(0, S::OPT_DAMAGE_SLIDE))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_collide_optionDataSet, entry(20, S::OPT_COLLIDE))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_death_optionDataSet, entry(0, S::OPT_DEATH))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_fg_dp_optionDataSet, entry(0, S::OPT_FORCE_ONGROUND), entry(0, S::OPT_FACE_PLAYER))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_sic_optionDataSet, entry(0, S::OPT_WAIT_IN_SCREEN))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_sic30_optionDataSet, entry(30, S::OPT_WAIT_IN_SCREEN))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_appear_show01_optionDataSet, {0, S::OPT_SE, {.i = 0xff2201}})
VRB_SPIDER_OPTION_SET(Sequence_COMMON_force_onground_and_walktrans_optionDataSet,
                      entry(0, S::OPT_FORCE_ONGROUND), entry(0, S::OPT_WALK_TRANS))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_force_onground_and_catch_player_optionDataSet,
                      entry(0, S::OPT_FORCE_ONGROUND), entry(0, S::OPT_ATTACK_JUMP), entry(0, S::OPT_FACE_CAMERA))
// The yaw offsets of command 17: the spider turns a quarter to its side.
VRB_SPIDER_OPTION_SET(Sequence_COMMON_force_onground_and_catch_playerR_optionDataSet,
                      entry(0, S::OPT_FORCE_ONGROUND), entry(0, S::OPT_ATTACK_JUMP), entry(kHalfPi, S::OPT_FACE_CAMERA))
VRB_SPIDER_OPTION_SET(Sequence_COMMON_force_onground_and_catch_playerL_optionDataSet,
                      entry(0, S::OPT_FORCE_ONGROUND), entry(0, S::OPT_ATTACK_JUMP), entry(-kHalfPi, S::OPT_FACE_CAMERA))
// The sets each step of a kind holds alike.
VRB_SPIDER_OPTION_SET(kCatchStep, entry(0, S::OPT_FACE_CAMERA), entry(0, S::OPT_ATTACK_JUMP))
VRB_SPIDER_OPTION_SET(kHitStep, entry(0, S::OPT_HIT), entry(0, S::OPT_CATCH))
VRB_SPIDER_OPTION_SET(kThrownRelease, entry(0, S::OPT_RELEASE_THROW))
VRB_SPIDER_OPTION_SET(kPlainRelease, entry(0, S::OPT_RELEASE))
VRB_SPIDER_OPTION_SET(kHoldToEnd, entry(0, S::OPT_WAIT_ANIM_END))
VRB_SPIDER_OPTION_SET(kRunMark, entry(0, S::OPT_RUN_MARK))
VRB_SPIDER_OPTION_SET(kDamageMark, entry(0, S::OPT_DAMAGE_MARK))
VRB_SPIDER_OPTION_SET(kLanding, entry(0, S::OPT_COLLIDE))
VRB_SPIDER_OPTION_SET(kWalkTranslation, entry(0, S::OPT_WALK_TRANS))
// clang-format on
#undef VRB_SPIDER_OPTION_SET

}  // namespace spiderdata
