// The characters the frog swallows in the two-player phase: their
// sub-models in its mouth, the kidnap state of their players and the
// struggle while they are held.
#include "engine/math/Random.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/boss/EnemyBossFrogLocal.h"
#include "game/player/Player.h"
#include "game/shell/debug/Console.h"

namespace frogboss::kidnap {

// The head is the camera's target while a row plays, up to frame 80 of the
// struggle loop and all through the rows that play once.
bool kidnapWindow(int, const VRBSOModule::SSimpleAnimationTable& row, float frame) {
  return row.mode != 2 || frame <= 80.0f;
}

constexpr int kSwallowSeatSwing[4] = {9, 3, 60, 100};
constexpr int kSwallowAir[2] = {6, 7};  // by the swallowed player
constexpr int kReleaseFrames = 200;

acpPlayer* kidnapPlayer(int index) { return index == 0 ? g_pPlayer1 : g_pPlayer2; }

}  // namespace frogboss::kidnap

namespace fk = frogboss::kidnap;

void TEnemyBossFrog::initKidnap() {
  const VRBEnemyAnimationTable* const animations[2] = {frogboss::BossFrog_Anim_Rik, frogboss::BossFrog_Anim_Mirel};
  const VRBSOModule::SSimpleAnimationTable* const rows[2] = {frogboss::BossFrog_AnimTable_Rik,
                                                             frogboss::BossFrog_AnimTable_Mirel};
  m_Kidnap.init(animations, rows, frogboss::kKidnapRowNum, &fk::kidnapWindow);
  m_iTwoPlayerCounter = 1 + ((static_cast<int>(ov::_sRandom::getRandMT_U32()) % 10) & 1);
  m_Kidnap.initHairChain(static_cast<int>(getTaskID()), "bossFrog");
}

void TEnemyBossFrog::calcRikMirel() { m_Kidnap.calc(so().getWorldMatrix(0)); }

void TEnemyBossFrog::drawRikMirel() { m_Kidnap.draw(); }

void TEnemyBossFrog::kidnapShow(int row) { m_Kidnap.show(kidnapIndex(), row); }

void TEnemyBossFrog::kidnapReaction(int row) {
  m_Kidnap.pushReaction(kidnapIndex(), row, frogboss::kKidnapRowReactionFirst, frogboss::kKidnapRowReactionLast);
}

void TEnemyBossFrog::kidnapSwallow() {
  const int index = kidnapIndex();
  acpPlayer* player = fk::kidnapPlayer(index);
  if (player == nullptr || !player->startKidnap()) g_dbgConsole.errPrintf("startKidnap refused\n");
  const int* swing = fk::kSwallowSeatSwing;
  SpecialCtrlSetSeatSwing(swing[0], swing[1], swing[2], swing[3]);
  SpecialCtrlSetAir(fk::kSwallowAir[index]);
}

void TEnemyBossFrog::kidnapRelease() {
  if (acpPlayer* player = fk::kidnapPlayer(kidnapIndex())) player->endKidnap(fk::kReleaseFrames);
}

void TEnemyBossFrog::kidnapStruggle() {
  m_bKeepSoundRequest = true;
  // The struggle loop ends once it has come round and no event runs.
  if (!phases().isInEvent()) so().m_bAdvanceAtEnd = true;
}
