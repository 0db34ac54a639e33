/*
 * Tests both globals before reading a status, so a missing player hides one in play.
 */
#include "game/shell/util/PlayerQuery.h"

#include "game/player/Player.h"

acpPlayer* getPlayerInPlay() {
  if (g_pPlayer1 == nullptr || g_pPlayer2 == nullptr) return nullptr;
  if (g_pPlayer1->status == acpPlayer::STATUS_PLAY) return g_pPlayer1;
  if (g_pPlayer2->status == acpPlayer::STATUS_PLAY) return g_pPlayer2;
  return nullptr;
}
