/*
 * Turns course ratios sent as events into a progress value and gives that value to the score
 * manager when the object is destroyed. calc runs as a task, takes the receiver's command and
 * passes its first word to setStageRatio, which looks it up in the table of the game loop's stage.
 * The progress stays as it is until another checkpoint is hit, so the last hit counts, not the
 * highest.
 */
#include "game/stage/StageRatio.h"

#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/stage/EventModule.h"

VRBStageRatio* g_pStageRatio = nullptr;

namespace {

struct Checkpoint {
  s32 ratio;     // the course ratio, truncated to an integer
  s32 progress;  // the progress value it gives
};

struct StageCheckpoints {
  const Checkpoint* rows;
  int count;
};

// Rows are matched by equality, not as ranges, so a row affects just its own whole number.
constexpr Checkpoint kStage1[] = {{10, 5}, {20, 10}, {25, 15}, {30, 20}, {45, 25},
                                  {62, 35}, {80, 40}, {85, 43}, {90, 45}};
constexpr Checkpoint kStage2[] = {{45, 50}, {55, 60}, {65, 65}, {75, 70}, {91, 75}, {92, 80}, {93, 85}};
constexpr Checkpoint kStage3[] = {{60, 50}, {62, 62}, {65, 65}, {85, 70},
                                  {90, 75}, {95, 80}, {96, 82}, {97, 85}};
constexpr Checkpoint kStage5[] = {{40, 50}, {45, 55}, {50, 59}, {55, 65}, {65, 70},
                                  {67, 75}, {70, 77}, {72, 80}, {75, 85}};
constexpr Checkpoint kStage7[] = {{10, 90}, {20, 93}, {30, 95}, {40, 96}, {50, 98}, {60, 99}, {70, 100}};

// Takes the count from the array's type, so adding a row to a table needs no second edit.
template <int N>
constexpr StageCheckpoints rows(const Checkpoint (&table)[N]) {
  return {table, N};
}

// By the game loop's stage index 0-8; stages 0, 4, 6 and 8 have none.
constexpr StageCheckpoints kCheckpoints[] = {
    {nullptr, 0}, rows(kStage1), rows(kStage2), rows(kStage3), {nullptr, 0},
    rows(kStage5), {nullptr, 0}, rows(kStage7), {nullptr, 0},
};
static_assert(sizeof kCheckpoints / sizeof kCheckpoints[0] == 9, "one entry per stage index 0-8");

// Without a game loop this gives stage 0, which has no checkpoints, so the progress is left alone.
int stageIndex() { return pGameLoop != nullptr ? pGameLoop->m_iStage : 0; }

}  // namespace

VRBStageRatio::VRBStageRatio() {
  g_pStageRatio = this;
  m_pEvent = new_EventModule("vrbStageRatio");
  attachProc(_acpTaskManager::LEVEL_CALC, &VRBStageRatio::calc);
  setStageRatio(0.0f);
  // Set after setStageRatio, so the progress starts at 0 whatever the lookup did.
  m_iTasseido = 0;
}

VRBStageRatio::~VRBStageRatio() {
  if (g_pScoreManager != nullptr) g_pScoreManager->m_iAchievement = m_iTasseido;
  delete_EventModule(m_pEvent);
  // A newer object may have taken the pointer over, and it must then stay.
  if (g_pStageRatio == this) g_pStageRatio = nullptr;
}

void VRBStageRatio::calc() {
  if (m_pEvent == nullptr) return;
  const s32 command = m_pEvent->command;
  m_pEvent->command = VRBEventModule::IDLE;
  if (command == VRBEventModule::COMMAND_FIRE) setStageRatio(static_cast<float>(m_pEvent->p[0]));
}

void VRBStageRatio::setStageRatio(float ratio) {
  // Stored before the checks, so a ratio that they reject is still kept here.
  m_fStageRatio = ratio;
  const int stage = stageIndex();
  if (stage < 0 || stage >= static_cast<int>(sizeof kCheckpoints / sizeof kCheckpoints[0])) return;
  // No checkpoint lies outside 0-100; this also keeps NaN from the cast.
  if (!(ratio >= 0.0f && ratio < 1000.0f)) return;
  const s32 reached = static_cast<s32>(ratio);
  const StageCheckpoints& checkpoints = kCheckpoints[stage];
  for (int i = 0; i < checkpoints.count; ++i) {
    // On stage 1, 30.7 truncates to 30 and gives 20. A following 31 matches no row and leaves 20,
    // while a later 10 lowers it to 5.
    if (checkpoints.rows[i].ratio == reached) m_iTasseido = checkpoints.rows[i].progress;
  }
}
