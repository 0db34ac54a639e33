// The spider boss's weak points: the sight sets of its attacks, the event
// each attack opens, the damage filter that keeps it nearly immune outside
// its sights, and the reactions to a destroyed sight.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/enemy/boss/EnemyBossDamage.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"

namespace {

using Row = VRBEnemySightModule::SSightData;
using Level = SBossSpiderSightLevel;

// Every row: camera value 0, kind 3.
constexpr Row spiderSight(const char* joint, f32 radius, s32 type, f32 x = 0, f32 y = 0, f32 z = 0) {
  // Filled by position, so the order must follow SSightData. The offset comes last among the
  // parameters only so that it can default to zero: spiderSight("j_mouth", 10, 2) becomes
  // {"j_mouth", {0, 0, 0}, 10, 0, 3, 2}.
  return {joint, {x, y, z}, radius, 0, 3, type};
}
// The two chest sights sit on the mushrooms.
constexpr Row spiderChestA(f32 radius, s32 type) { return spiderSight("j_chest", radius, type, 6.4f, 9.4f, -6.8f); }
constexpr Row spiderChestB(f32 radius, s32 type) { return spiderSight("j_chest", radius, type, 7.5f, 11.4f, 7.2f); }

template <size_t N>
constexpr Level spiderLevel(const Row (&rows)[N]) {
  // The count is deduced from the array, so it cannot drift from the rows. Only a pointer is kept,
  // so the rows must have static storage, as the tables here do.
  return {static_cast<int>(N), rows};
}
template <size_t N>
constexpr SBossSpiderSightSet spiderSet(const Level (&levels)[N]) {
  return {static_cast<int>(N), levels};
}

// clang-format off
constexpr Row Sight_BossSpider_ArmAttack00[] = {spiderSight("j_mouth", 10, 2)};
// The belly joint has no reaction of its own in event 0, so destroying its sight gives the normal
// damage motion.
constexpr Row Sight_BossSpider_ArmAttack0[] = {spiderSight("j_mouth", 6, 2), spiderSight("j_belly1", 6, 1)};
constexpr Row Sight_BossSpider_ArmAttack1[] = {spiderSight("j_mouth", 9, 2), spiderSight("j_leg_a1_L", 11, 2), spiderSight("j_leg_a1_R", 11, 2)};
constexpr Row Sight_BossSpider_ArmAttack2[] = {
    spiderSight("j_mouth", 6, 2), spiderSight("j_pelvis", 6, 1), spiderSight("j_leg_a3_L", 6, 1), spiderSight("j_leg_a3_R", 6, 1),
    spiderSight("j_leg_a1_L", 6, 0), spiderSight("j_leg_a1_R", 6, 0), spiderSight("j_belly1", 6, 1)};
constexpr Row Sight_BossSpider_Body00[] = {spiderSight("j_mouth", 8, 2), spiderSight("j_leg_a3_L", 10, 1), spiderSight("j_leg_a3_R", 10, 1)};
constexpr Row Sight_BossSpider_Body0[] = {spiderSight("j_mouth", 6, 2), spiderSight("j_leg_a3_L", 8, 1), spiderSight("j_leg_a3_R", 8, 1)};
constexpr Row Sight_BossSpider_Body1[] = {
    spiderSight("j_mouth", 6, 2), spiderSight("j_pelvis", 6, 1), spiderSight("j_leg_a3_L", 8, 1), spiderSight("j_leg_a3_R", 8, 1),
    spiderSight("j_leg_a2_L", 8, 1), spiderSight("j_leg_a2_R", 8, 1)};
constexpr Row Sight_BossSpider_Body2[] = {
    spiderSight("j_mouth", 5, 1), spiderSight("j_pelvis", 5, 2), spiderSight("j_leg_a3_L", 7, 1), spiderSight("j_leg_a3_R", 7, 1),
    spiderSight("j_leg_a2_L", 7, 1), spiderSight("j_leg_a2_R", 7, 1)};
// Chest joints match nothing in the reactions of events 1 to 3 and also end in the normal damage
// motion.
constexpr Row Sight_BossSpider_Body00Stage5[] = {spiderSight("j_mouth", 8, 2), spiderChestA(10, 1), spiderChestB(10, 1)};
constexpr Row Sight_BossSpider_Body00Stage5RiverSide[] = {
    spiderSight("j_mouth", 5, 1), spiderSight("j_pelvis", 5, 1), spiderSight("j_leg_a3_L", 7, 1), spiderSight("j_leg_a3_R", 7, 1),
    spiderSight("j_leg_a2_L", 7, 1), spiderSight("j_leg_a2_R", 7, 1), spiderChestA(5, 1), spiderChestB(5, 1)};
// Used when the life is close to the floor. Only j_leg_a3_R has an arm reaction; the other three
// legs give the normal one.
constexpr Row Sight_BossSpider_Body00Stage5RiverSideEnd[] = {
    spiderSight("j_leg_d3_R", 7, 2), spiderSight("j_leg_c3_R", 7, 2), spiderSight("j_leg_b3_R", 7, 2), spiderSight("j_leg_a3_R", 7, 2)};
constexpr Row Sight_BossSpider_BodyR00[] = {
    spiderSight("j_mouth", 9, 1), spiderSight("j_pelvis", 9, 1), spiderSight("j_chest", 9, 1), spiderSight("j_belly1", 9, 1)};
constexpr Row Sight_BossSpider_BodyR0[] = {
    spiderSight("j_mouth", 10, 1), spiderSight("j_jaw3_L", 10, 1), spiderSight("j_jaw3_R", 10, 1), spiderSight("j_chest", 10, 1),
    spiderSight("j_belly1", 10, 1), spiderSight("j_belly3", 10, 1)};
constexpr Row Sight_BossSpider_BodyR1[] = {
    spiderSight("j_mouth", 10, 1), spiderSight("j_jaw3_L", 10, 1), spiderSight("j_jaw3_R", 10, 1), spiderSight("j_chest", 10, 1),
    spiderSight("j_belly3", 10, 2)};
constexpr Row Sight_BossSpider_JumpStage5_0[] = {
    spiderSight("j_mouth", 10, 1), spiderSight("j_jaw3_L", 10, 1), spiderSight("j_jaw3_R", 10, 1), spiderSight("j_chest", 10, 2),
    spiderSight("j_belly1", 10, 1), spiderSight("j_belly2", 10, 1), spiderSight("j_belly3", 10, 1)};

// The index is the sight level: 1, 2, 3 and then 7 sights.
constexpr Level kSpiderArmLevels[] = {spiderLevel(Sight_BossSpider_ArmAttack00), spiderLevel(Sight_BossSpider_ArmAttack0),
                                spiderLevel(Sight_BossSpider_ArmAttack1), spiderLevel(Sight_BossSpider_ArmAttack2)};
constexpr Level kSpiderBodyLevels[] = {spiderLevel(Sight_BossSpider_Body00), spiderLevel(Sight_BossSpider_Body0),
                                 spiderLevel(Sight_BossSpider_Body1), spiderLevel(Sight_BossSpider_Body2)};
constexpr Level kSpiderStage5Levels[] = {spiderLevel(Sight_BossSpider_Body00Stage5)};
// Level 0 reuses the three stage-5 sights; level 1 has eight.
constexpr Level kSpiderRiverLevels[] = {spiderLevel(Sight_BossSpider_Body00Stage5), spiderLevel(Sight_BossSpider_Body00Stage5RiverSide)};
constexpr Level kSpiderRiverEndLevels[] = {spiderLevel(Sight_BossSpider_Body00Stage5RiverSideEnd)};
constexpr Level kSpiderBodyRLevels[] = {spiderLevel(Sight_BossSpider_BodyR00), spiderLevel(Sight_BossSpider_BodyR0),
                                  spiderLevel(Sight_BossSpider_BodyR1)};
constexpr Level kSpiderJumpLevels[] = {spiderLevel(Sight_BossSpider_JumpStage5_0)};
// clang-format on

bool spiderHas(const char* name, const char* part) { return name != nullptr && std::strstr(name, part) != nullptr; }

// The event each attack sequence opens (-1: none).
int spiderEventOf(int sequence) {
  // The number returned is also the index into kSpiderLastSightReaction and the case in
  // spiderSightReaction, so the three must change together. Both side attacks share event 4;
  // m_iAttackSide tells them apart.
  switch (sequence) {
    case BOSS_SPIDER_SEQ_ATTACK_ARM: return 0;
    case BOSS_SPIDER_SEQ_ATTACK_BODY: return 1;
    case BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5: return 2;
    case BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE: return 3;
    case BOSS_SPIDER_SEQ_ATTACK_BODY_R:
    case BOSS_SPIDER_SEQ_ATTACK_BODY_L: return 4;
    case BOSS_SPIDER_SEQ_ATTACK_JUMP: return 5;
    case BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5: return 6;
    default: return -1;
  }
}

}  // namespace

namespace {

// Indexed by event number. The entry for event 6, the stage-5 jump, is the death sequence, so
// destroying its last sight goes straight into the death motion.
constexpr int kSpiderLastSightReaction[] = {
    BOSS_SPIDER_SEQ_DAMAGE_A_ALL, BOSS_SPIDER_SEQ_DAMAGE_B_ALL, BOSS_SPIDER_SEQ_DAMAGE_B_ALL,
    BOSS_SPIDER_SEQ_DAMAGE_B_ALL, BOSS_SPIDER_SEQ_DAMAGE_C_ALL, BOSS_SPIDER_SEQ_DAMAGE_JUMP_NEW,
    BOSS_SPIDER_SEQ_DEAD_STAGE5,
};
static_assert(std::size(kSpiderLastSightReaction) == 7, "one reaction per event");

}  // namespace

// An event outside 0 to 6, such as -1 for no event, gives the normal damage motion instead of
// reading past the table.
int spiderLastSightReaction(int event) {
  return event >= 0 && event < static_cast<int>(std::size(kSpiderLastSightReaction)) ? kSpiderLastSightReaction[event]
                                                                                     : BOSS_SPIDER_SEQ_DAMAGE_NORMAL;
}

// Picks the reaction to a sight destroyed while others remain. Joints are matched by substring, so
// "belly" covers j_belly1 and j_belly3, and a null joint matches nothing and gives the normal
// motion. For example, event 0 with j_leg_a1_L and right false gives the high arm reaction without
// the _R suffix.
int spiderSightReaction(int event, const char* joint, bool right, int variant) {
  switch (event) {
    case 0:
      if (spiderHas(joint, "mouth") || spiderHas(joint, "pelvis")) return BOSS_SPIDER_SEQ_DAMAGE_A_BODY_FRONT01;
      if (spiderHas(joint, "leg_a1") || spiderHas(joint, "leg_a2")) {
        return right ? BOSS_SPIDER_SEQ_DAMAGE_A_ARM_HIGH_R : BOSS_SPIDER_SEQ_DAMAGE_A_ARM_HIGH;
      }
      if (spiderHas(joint, "leg_a3"))
        return right ? BOSS_SPIDER_SEQ_DAMAGE_A_ARM_LOW_R : BOSS_SPIDER_SEQ_DAMAGE_A_ARM_LOW;
      return BOSS_SPIDER_SEQ_DAMAGE_NORMAL;
    case 1:
    case 2:
    case 3:
      // The variant matters only for this hit; the leg reactions are the same in both fights.
      if (spiderHas(joint, "mouth") || spiderHas(joint, "pelvis")) {
        return variant == TEnemyBossSpider::VARIANT_STAGE5 ? BOSS_SPIDER_SEQ_DAMAGE_B_BODY01_STAGE5
                                                           : BOSS_SPIDER_SEQ_DAMAGE_B_BODY01;
      }
      if (spiderHas(joint, "leg_a1") || spiderHas(joint, "leg_a2") || spiderHas(joint, "leg_a3")) {
        return right ? BOSS_SPIDER_SEQ_DAMAGE_B_ARM01_R : BOSS_SPIDER_SEQ_DAMAGE_B_ARM01;
      }
      return BOSS_SPIDER_SEQ_DAMAGE_NORMAL;
    case 4:
      if (spiderHas(joint, "mouth")) return right ? BOSS_SPIDER_SEQ_DAMAGE_C_HEAD01_R : BOSS_SPIDER_SEQ_DAMAGE_C_HEAD01;
      if (spiderHas(joint, "chest")) return right ? BOSS_SPIDER_SEQ_DAMAGE_C_BODY01_R : BOSS_SPIDER_SEQ_DAMAGE_C_BODY01;
      if (spiderHas(joint, "belly"))
        return right ? BOSS_SPIDER_SEQ_DAMAGE_C_BELLY01_R : BOSS_SPIDER_SEQ_DAMAGE_C_BELLY01;
      return BOSS_SPIDER_SEQ_DAMAGE_NORMAL;
    // Events 5 and 6, the jumps, have no reaction to single sights; -1 tells the caller to leave
    // the motion alone.
    default: return -1;
  }
}

const SBossSpiderSightSet Sight_BossSpider_AttackArm = spiderSet(kSpiderArmLevels);
const SBossSpiderSightSet Sight_BossSpider_AttackBody = spiderSet(kSpiderBodyLevels);
const SBossSpiderSightSet Sight_BossSpider_AttackBodyStage5 = spiderSet(kSpiderStage5Levels);
const SBossSpiderSightSet Sight_BossSpider_AttackBodyStage5RiverSide = spiderSet(kSpiderRiverLevels);
const SBossSpiderSightSet Sight_BossSpider_AttackBodyStage5RiverSideEnd = spiderSet(kSpiderRiverEndLevels);
const SBossSpiderSightSet Sight_BossSpider_AttackBodyR = spiderSet(kSpiderBodyRLevels);
const SBossSpiderSightSet Sight_BossSpider_AttackJumpStage5 = spiderSet(kSpiderJumpLevels);

// Gates both the placing of sights in calcSightFunc and the reaction to a destroyed one in
// hitSightFunc, so a phase that is to have sights must be listed here.
bool TEnemyBossSpider::sightPhase() const {
  switch (phase()) {
    case 1:
    case 3:
    case 7:
    case 8:
    case 9:
    case 11:
    case 14: return true;
    default: return false;
  }
}

void TEnemyBossSpider::calcSightFunc() {
  // Only one set exists at a time: nothing is placed while the current sights are valid.
  if (!sightPhase() || m_Modules.m_SightModule.isValid()) return;
  if (!m_bSightRequest || !m_bSightsAllowed || !s_bEnableSightON) return;
  const VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  // Each event won raises the level by one and each one lost lowers it. It starts at 1 with no
  // events; one win gives 2, one loss gives 0, and one win in four gives -1, held at 0.
  setSight(std::max(0, 2 * ph.getEventSuccessCount() - ph.getEventCount() + 1));
  // The handle is kept so that a time-up can stop this vibration alone.
  if (phase() == 3) m_hSeatSwing = SpecialCtrlSetSeatSwing(7, 2, 3, -1);
}

int TEnemyBossSpider::requestAttackSequence() {
  int sequence = -1;
  switch (phase()) {
    case 1:
      // The first fight alternates by event count: body at 0, arm at 1, body at 2. Stage 5 uses
      // the body attack each time.
      sequence = m_iVariant == VARIANT_STAGE5 || m_Modules.m_PhaseModule.getEventCount() % 2 == 0
                     ? BOSS_SPIDER_SEQ_ATTACK_BODY
                     : BOSS_SPIDER_SEQ_ATTACK_ARM;
      break;
    case 3:
    case 7:
    case 8:
    case 9: {
      // Indexed by m_iAttackSide: 0 left, 1 right, 2 the frontal body attack, 3 no attack.
      constexpr int kBySide[] = {BOSS_SPIDER_SEQ_ATTACK_BODY_L, BOSS_SPIDER_SEQ_ATTACK_BODY_R,
                                 BOSS_SPIDER_SEQ_ATTACK_BODY, -1};
      if (m_iAttackSide >= 0 && m_iAttackSide < static_cast<int>(std::size(kBySide))) sequence = kBySide[m_iAttackSide];
      break;
    }
    case 11: sequence = BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE; break;
    case 14: sequence = BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5; break;
    default: break;
  }
  if (sequence >= 0) so().requestSequence(sequence, kAttackPriority);
  // Each attack has its own distance to the riders, set together with the request; sideFight and
  // the end of phase 1 in the first fight put the default back.
  switch (sequence) {
    case BOSS_SPIDER_SEQ_ATTACK_ARM: m_fStandoff = 120.0f; break;
    case BOSS_SPIDER_SEQ_ATTACK_BODY: m_fStandoff = m_iVariant == VARIANT_STAGE5 ? 140.0f : 90.0f; break;
    case BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5:
    case BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE: m_fStandoff = 140.0f; break;
    default: m_fStandoff = 100.0f; break;
  }
  return sequence;
}

// The sequence is requested first because the sight set, its time and the event all follow from
// it.
void TEnemyBossSpider::setSight(int level) {
  const int sequence = requestAttackSequence();
  const SBossSpiderSightSet* set = &Sight_BossSpider_AttackArm;
  int time = s_iSightTimeArm;
  switch (sequence) {
    case BOSS_SPIDER_SEQ_ATTACK_BODY:
      set = &Sight_BossSpider_AttackBody;
      time = m_iVariant == VARIANT_STAGE5 ? (level > 1 ? 285 : 210) : s_iSightTimeBody;
      break;
    case BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5:
      set = &Sight_BossSpider_AttackBodyStage5;
      time = 180;
      break;
    case BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE:
      // Within 150 of the floor the end set takes over: with a floor of 200, a life of 350 gets
      // the four leg sights and 351 the normal river set.
      if (m_Modules.m_LifeModule.m_fLife <= m_fLifeFloor + 150.0f) {
        set = &Sight_BossSpider_AttackBodyStage5RiverSideEnd;
        time = phase() == 1 ? s_iSightTimeBody : s_iSightTimeLast;
      } else {
        set = &Sight_BossSpider_AttackBodyStage5RiverSide;
        time = level == 0 ? 180 : s_iSightTimeLast;
      }
      break;
    case BOSS_SPIDER_SEQ_ATTACK_BODY_R:
    case BOSS_SPIDER_SEQ_ATTACK_BODY_L:
      set = &Sight_BossSpider_AttackBodyR;
      // sideFight turns the attack into the jump when fewer than s_iJumpFrameNumber frames are
      // left, so the added part is the time before the jump.
      time = s_iJumpFrameNumber + s_iSightTimeBeforeJump;
      // The second side is one level harder than the first at the same event record.
      if (phase() == 7) ++level;
      break;
    case BOSS_SPIDER_SEQ_ATTACK_JUMP:
      set = &Sight_BossSpider_AttackBodyR;
      time = s_iJumpFrameNumber;
      break;
    case BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5:
      set = &Sight_BossSpider_AttackJumpStage5;
      time = 240;
      break;
    default: break;
  }
  // Negative levels are held at 0, and levels past the end wrap round: level 5 of the four arm
  // levels is level 1, and a set with one level yields 0 whatever is asked.
  m_iSightLevel = std::max(0, level) % set->levels;
  const int adjusted = VRBEnemySightModule::getAdjustSightTime(time);
  const SBossSpiderSightLevel& chosen = set->level[m_iSightLevel];
  m_Modules.m_SightModule.initSight(chosen.count, chosen.rows, adjusted);
  // The adjusted time is kept, not the plain 240, so that it agrees with what the sights were
  // given.
  if (sequence == BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5) m_iJumpFrames = adjusted;
  m_Modules.beginEvent(spiderEventOf(sequence));
  // Clearing the request keeps calcSightFunc from placing a second set when this one is gone; a
  // new request is needed for that.
  m_bSightRequest = m_bTimeUpSeen = m_bTimeUpSoundPlayed = false;
}

// Changes the damage in place. The order of the tests matters: the floor is checked before the
// two-thirds stop of phase 1, and a hit that either of them takes does not reach the token filter
// at the end.
void TEnemyBossSpider::decLifeFunc(float& damage) {
  VRBEnemySightModule& sights = m_Modules.m_SightModule;
  const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  const int ph = phase();
  if (m_iVariant == VARIANT_FIRST || m_iVariant == VARIANT_STAGE5) {
    if (ph == 4) {
      damage = 0.0f;
      return;
    }
    // A hit that would reach or pass the floor is cut: with life 300 and floor 260, damage 50
    // would leave 250 and is handled here, while damage 30 goes on to the tests below.
    if (life.m_fLife - damage <= m_fLifeFloor) {
      // The fighting stage ends here; the life waits at the floor.
      m_bPhaseAdvance = true;
      m_Modules.m_SoundModule.m_bItemOn[11] = false;
      // The floor is passed as a share of the full life, so a maximum of 0 must not reach the
      // division.
      damage = life.m_fLifeMax > 0.0f
                   ? vrbBossFloorDamage(damage, life.m_fLife, life.m_fLifeMax, m_fLifeFloor / life.m_fLifeMax)
                   : 0.0f;
      return;
    }
    // Phase 1 may not take the life below two thirds. With a maximum of 3000 and life 2050, damage
    // 100 would leave 0.65 and is limited. In the first fight this also ends the phase; stage 5
    // leaves by its event count instead.
    if (ph == 1 && life.m_fLifeMax > 0.0f && (life.m_fLife - damage) / life.m_fLifeMax < 2.0f / 3.0f) {
      damage = vrbBossFloorDamage(damage, life.m_fLife, life.m_fLifeMax, 2.0f / 3.0f);
      if (m_iVariant == VARIANT_FIRST) m_bPhaseAdvance = true;
      return;
    }
    // Once an event has been counted, the first hit in phase 3 raises the flag and keeps its full
    // damage; later hits go through the token filter. endEventFunc needs the flag for the final
    // blow.
    if (ph == 3 && !m_bPhaseAdvance && m_Modules.m_PhaseModule.getEventCount() >= 1) {
      m_bPhaseAdvance = true;
      return;
    }
  } else if (m_iVariant == VARIANT_STAGE5_LAST) {
    // Shots do not count by their own strength in the last fight: the filter below gets 0 until
    // the final blow and 1000 after it.
    damage = m_bFinalBlow ? 1000.0f : 0.0f;
  }
  damage = vrbBossTokenDamage(damage, sights.isValid() && sights.isLastDamageInSight(), ph == 1 ? 0.0f : 0.1f);
}

void TEnemyBossSpider::beginDamageFunc() {
  switch (phase()) {
    case 1:
    case 3:
    case 7:
    case 8:
    case 9:
      // The current sequence must have run 60 frames, so rapid fire cannot restart the flinch with
      // every shot.
      if (so().getFramesInSequence() >= 60) so().requestSequence(BOSS_SPIDER_SEQ_DAMAGE_NORMAL, kDamagePriority);
      break;
    default: break;
  }
}

void TEnemyBossSpider::hitSightFunc() {
  if (sightPhase()) beginDamageBySight();
}

void TEnemyBossSpider::beginDamageBySight() {
  VRBEnemySightModule& sights = m_Modules.m_SightModule;
  const VRBSightBase::SSight* hit = sights.getHitSightData();
  // A sight that is still on was hit but not destroyed, so no reaction is due.
  if (hit == nullptr || hit->on) return;
  VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  VRBEnemySOModule& body = so();
  // Read before any endEvent below, since the reaction depends on the event that was open at the
  // hit.
  const int event = ph.getEventID();
  if (sights.getValidNumber() == 0) {
    const int reaction = spiderLastSightReaction(event);
    if (ph.isInEvent()) m_Modules.endEvent();
    // Drops the sequences that earlier reactions pushed, so the boss does not go back to the
    // beaten attack afterwards.
    body.clearStack();
    // The flag keeps direction 35 to a single time, although phase 1 can see several sight sets
    // cleared.
    if (m_iVariant == VARIANT_FIRST && phase() == 1 && !m_bDirection35Sent) {
      new_DirectionStageEvent(35);
      m_bDirection35Sent = true;
    }
    body.setSequenceForce(reaction, -1, 0);
    return;
  }
  const VRBEnemySightModule::SJoint* joint = sights.getHitEnemySightData();
  const char* name = joint != nullptr && joint->row != nullptr ? joint->row->joint : nullptr;
  // Side attacks hit mostly centre joints, so the boss's side decides there. Elsewhere any name
  // without "_L" counts as right, including the mouth and pelvis, whose reactions in events 0 to 3
  // ignore it.
  const bool right = event == 4 ? m_iAttackSide == 0 : !spiderHas(name, "_L");
  const int reaction = spiderSightReaction(event, name, right, m_iVariant);
  bool jumpQueued = false;
  if (event == 4 && sights.getValidNumber() == 1) {
    // One sight left of a side attack: the boss jumps at the riders.
    m_Modules.endEvent();
    // With event 5 open, destroying the remaining sight picks the jump's reaction from the
    // last-sight table.
    m_Modules.beginEvent(5);
    body.clearStack();
    // Queued, not forced: the reaction forced at the end of this method plays first and the jump
    // follows it.
    body.enqueueSequence(BOSS_SPIDER_SEQ_ATTACK_JUMP);
    // The remaining sight lasts as long as the jump, in place of whatever time the side attack had
    // left.
    sights.setCounterToTimeUp(s_iJumpFrameNumber);
    jumpQueued = true;
  }
  // Saves the interrupted attack so that it can resume after the reaction. A damage motion is not
  // saved, or the boss would return to an old flinch, and a queued jump already decides what comes
  // next.
  if (body.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_DAMAGE && !jumpQueued) body.pushSequence();
  if (reaction < 0) return;
  body.setSequenceForce(reaction, -1, 0);
}

void TEnemyBossSpider::beginSightTimeUpFunc() {
  VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  if (!ph.isInEvent()) {
    g_dbgConsole.printf("bossSpider: sights timed out with no event\n");
    return;
  }
  // With no valid sight left the set was cleared, so the time-up is not a failure.
  if (m_Modules.m_SightModule.getValidNumber() <= 0) return;
  m_bTimeUpSeen = true;
  m_bTimeUpSoundPlayed = false;
  // Recorded before the event closes, because endEventFunc reads the result to judge the final
  // blow.
  m_Modules.setEventResult(false);
  m_Modules.endEvent();
  // Only the event's own vibration: a stop without a handle would end
  // whatever else shakes the seat.
  if (m_hSeatSwing > 0) SpecialCtrlSetSeatSwingStop(m_hSeatSwing);
  m_hSeatSwing = -1;
}

// sideFight waits for this flag, so it must be down while the new event runs.
void TEnemyBossSpider::beginEventFunc() { m_bEventEnded = false; }

// Decides the final blow. It takes a won event in the closing stage of a fight: side 2 of phase 3
// in the first, phase 11 in stage 5, any phase in the last. m_bPhaseAdvance must be set as well,
// and it is exchanged for m_bFinalBlow, so the blow is given once.
void TEnemyBossSpider::endEventFunc() {
  m_bEventEnded = true;
  const VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  const int p = phase();
  const bool finalEvent = (m_iVariant == VARIANT_FIRST && p == 3 && m_iAttackSide == 2) ||
                          (m_iVariant == VARIANT_STAGE5 && p == 11) || m_iVariant == VARIANT_STAGE5_LAST;
  if (finalEvent && ph.getEventResult() && m_bPhaseAdvance && !m_bFinalBlow) {
    m_bPhaseAdvance = false;
    m_bFinalBlow = true;
  }
  // The seats return here whether the jump was won or lost.
  if (m_iVariant == VARIANT_STAGE5 && ph.getEventID() == 5) SpecialCtrlSetSeatPos(4, 0);
}

void TEnemyBossSpider::beginDeathFunc() {
  m_Modules.m_ScoreModule.report(-1);
  // The last fight has its own death sequence, the same one that clearing the stage-5 jump's
  // sights forces.
  so().requestSequence(m_iVariant == VARIANT_STAGE5_LAST ? BOSS_SPIDER_SEQ_DEAD_STAGE5 : BOSS_SPIDER_SEQ_DEAD, -1);
}
