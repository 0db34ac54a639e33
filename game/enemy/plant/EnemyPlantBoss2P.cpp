// The plant boss's two-player struggle: the bouts' results the parts report,
// the held characters it shows for the arms, and phase 3's steps.
#include "game/enemy/plant/EnemyPlant.h"

// A bout is the players' only when both sights are shot down; one time-out
// gives it to the plant, also after the players had it.
void TEnemyBossPlant::send_2p_result(bool plantWon) {
  if (plantWon || battle2p_first_fail == 1) {
    battle2p_result = plantWon ? 1 : -1;
  } else {
    battle2p_first_fail = 1;
  }
}
