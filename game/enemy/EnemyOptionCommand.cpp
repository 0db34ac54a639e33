// The timing rule of option commands and the handlers several species share.
#include "game/enemy/EnemyOptionCommand.h"

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySOModule.h"

// Each row's test reads the model as it stands now, so FROM_FRAME holds again on later frames
// while PASSES_FRAME holds only as f is crossed. A timing outside the enum holds never, and the
// handler is not called.
bool vrbOptionTimingHolds(VRBOptionTiming timing, const VRBEnemySOModule& model, f32 f) {
  switch (timing) {
    case VRBOptionTiming::EVERY_FRAME:
      return true;
    case VRBOptionTiming::STEP_START:
      return model.getFramesInStep() == 0;
    case VRBOptionTiming::PASSES_FRAME:
      return model.isCurrentFrame(f);
    case VRBOptionTiming::FROM_FRAME:
      return model.getCurrentFrame() >= f;
  }
  return false;
}

// vrbRunOptionCommand takes the null as a reason to skip the entry. The pointer leads into the
// enemy's own module container and is not owned.
const VRBEnemySOModule* vrbOptionModel(const VRBEnemyBase& enemy) {
  return enemy.m_pModules != nullptr ? &enemy.m_pModules->m_SOModule : nullptr;
}

// The position lives in the move module, so an enemy without modules plays nothing.
void vrbOptionCueAt(VRBEnemyBase& enemy, const SAnimOptionData& entry) {
  if (enemy.m_pModules == nullptr) return;
  vrbAudio_request3d_add_base(static_cast<vud::ULong>(entry.argument.i), 0, enemy.m_pModules->m_MoveModule.m_vPos,
                              false, false);
}

void vrbOptionCueFlatAt(VRBEnemyBase&, const SAnimOptionData& entry) {
  vrbAudio_request_add_base(static_cast<vud::ULong>(entry.argument.i), 0, false);
}

void vrbOptionStreamAt(VRBEnemyBase&, const SAnimOptionData& entry) {
  test_request_omq(vrbSoundGetOMQFileName(entry.argument.i), 0);
}
