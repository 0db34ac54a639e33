// The butterfly boss's option commands, the sights of its loops, its
// reactions to sight hits and the cutter hit that ends a dive.
#include <cstddef>
#include <iterator>

#include "audio/frontend/vrb_audio.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemyOptionCommand.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBossBtflyData.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"

using ov::_sSerial::_sVector3d;

namespace {

using BtflyBoss = TEnemyBossBtfly;
using BtflyTiming = VRBOptionTiming;
constexpr VRBOptionCommandRow<BtflyBoss> kBtflyCommands[] = {
    {BtflyTiming::EVERY_FRAME, nullptr},                        // 0: nothing
    {BtflyTiming::PASSES_FRAME, &vrbOptionCueFlat<BtflyBoss>},  // BTFLY_OPT_CUE
    {BtflyTiming::PASSES_FRAME, &vrbOptionCue<BtflyBoss>},      // BTFLY_OPT_CUE_AT_BOSS
    {BtflyTiming::PASSES_FRAME, &vrbOptionStream<BtflyBoss>},   // BTFLY_OPT_OMQ: the stream's table index
};
// The table is indexed by command number. This checks only the number of rows, so their order must
// be kept by hand.
static_assert(std::size(kBtflyCommands) == static_cast<size_t>(BTFLY_OPT_OMQ) + 1, "one row per option command");

constexpr u32 kBtflyCutterCue = 0x46f1f03;
constexpr u32 kBtflyCutterHitCue = 0x9553b00;

// The dives' cuts: the point's offsets from the window's centre and the
// angle.
struct BtflyCutterRow {
  int phase;
  float dx, dy, angle;
};
constexpr BtflyCutterRow kBtflyCutterRows[] = {
    // phase  dx    dy    angle (110, 250 and 290 degrees)
    {13, -100, 100, 1.9198622f},
    {15, 100, 100, 4.363323f},
    {19, 100, -100, 5.061455f},
};

}  // namespace

void TEnemyBossBtfly::ebProcessAnimOptionDataFunc(const SAnimOptionData* entry) {
  vrbRunOptionCommand(*this, kBtflyCommands, entry);
}

// Called once in each loop, when the timer reaches s_iFlyAttackSightTime. The difficulty value
// indexes the sets directly and must stay below kBtflySightSets.
void TEnemyBossBtfly::openSights() {
  const int ph = phase();
  const BtflySightSet& set = (ph == 12 ? Sight_BossBtfly_L : Sight_BossBtfly_R)[getSightTypeDifficulty()];
  VRBEnemySightModule& sights = m_Modules.m_SightModule;
  sights.initSight(set.count, set.rows, s_iFlyAttackSightTime);
  VRBSightBase::SSight* head = sights.getSight(set.count - 1);
  if (head == nullptr) return;
  const float level = g_GameParam.m_fDynamicLevel;
  // The head's life is set here from the dynamic level: at level 10 it is 360 + 100 = 460, or 480
  // + 150 = 630 when both players are in play.
  const float life = IsBothPlayerInPlay() ? 480.0f + 15.0f * level : 360.0f + 10.0f * level;
  head->life = head->lifeMax = life;
  // The extra life raises the current and the shown life but leaves lifeMax as it was.
  if (sights.m_fExtraSightLife != 0) head->life += sights.m_fExtraSightLife;
  head->lifeShown = head->life;
}

// While sights remain, a hit only plays a reaction and the loop goes on. Once none is left the
// loop is broken off, and the boss goes to phase 20 or 21 without reaching its dive.
void TEnemyBossBtfly::hitSightFunc() {
  const int ph = phase();
  if (ph != 12 && ph != 14 && ph != 18) return;
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_Modules.m_SightModule.getValidNumber() > 0) {
    // A reaction already playing is restarted; the flap under it stays
    // on the stack.
    if (so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_DAMAGE) so.pushSequence();
    so.setSequenceForce(ph == 12 ? BTFLY_SEQ_DAMAGE01_R : BTFLY_SEQ_DAMAGE01_L, -1, 0);
    return;
  }
  so.setSequenceForce(BTFLY_SEQ_DAMAGE02, -1, 0);
  // This change does not pass through setNextPhase, so the timer, the blurs and the steering for
  // phase 20 or 21 must be set here.
  phaseTimer = 180;
  for (EffectBlur& blur : cutterBlur) blur.dispOFF();
  steerToTarget = true;
  maxSpeed = 5.5555553f;
  m_Modules.m_PhaseModule.setPhaseRequest(ph == 12 ? 20 : 21);
}

TEnemyBossBtfly::CutterHit TEnemyBossBtfly::cutterHitOf(int phase) {
  // The sizes become floats before the offsets are added, so a negative offset can't wrap around.
  // In a 1280 x 720 window phase 13 cuts at (540, 460); a phase without a row gets the centre and
  // angle 0.
  const float w = static_cast<float>(ov::_sSystem::ulWindowSizeX), h = static_cast<float>(ov::_sSystem::ulWindowSizeY);
  for (const BtflyCutterRow& row : kBtflyCutterRows) {
    if (row.phase == phase) return {{w / 2 + row.dx, h / 2 + row.dy, 0.0f}, row.angle};
  }
  return {{w / 2, h / 2, 0.0f}, 0.0f};
}

// Runs on the single frame on which the dive reaches its point in front of the camera. The hit has
// to lie between beginAttack and endAttack, and its point is in window pixels.
void TEnemyBossBtfly::cutterHit() {
  const CutterHit cut = cutterHitOf(phase());
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  attack.beginAttack();
  attack.hitAttack(static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(kCutterAttack),
                   VRBEnemyAttackModule::POSTYPE_SCREEN, cut.point, cut.angle);
  const _sVector3d& at = m_Modules.m_MoveModule.m_vPos;
  vrbAudio_request3d_add_base(kBtflyCutterCue, 0, at, false, false);
  vrbAudio_request3d_add_base(kBtflyCutterHitCue, 0, at, false, false);
  attack.endAttack();
  m_Modules.m_CameraModule.setPriority(0);
}
