// The game parameter block put in a given state through its real inputs:
// the operator's setting, the dynamic level, the saver and the play mode,
// so that a test reads the rates the tables give for them. Header only.
#pragma once

#include "game/screens/GameParam.h"

namespace paramtest {

struct Difficulty {
  int setting = 0;    // -4 .. 4
  float level = 0.0f; // the dynamic level
  float saver = 0.0f; // 1.0 at a game's first frame, 0.0 once run out
  bool pair = false;  // two players in play
};

// A fresh block as a game at the setting starts it, then the level, saver
// and play mode as given. A later setIsBothPlayerInPlay recomputes the play
// mode from the players.
inline void putDifficulty(const Difficulty& d) {
  g_GameParam = _cGameParam();
  g_GameParam.m_iDifficulty = d.setting;
  g_GameParam.setAutoLevelUpInit();
  g_GameParam.m_fDynamicLevel = d.level;
  g_GameParam.m_fSaverFactor = d.saver;
  g_GameParam.m_ucPlayMode = d.pair ? 1 : 0;
}

// Reachable rates, each with the state that gives it.
// Damage 0.48: a lone player's first frame at setting 0. With the full
// saver the level index stays 0 however far damage drops the level, so
// every hit of a test takes the same factor.
inline constexpr Difficulty kDamageLowest{0, 0.0f, 1.0f, false};
// Damage 0.58: the same for a pair.
inline constexpr Difficulty kPairDamageLowest{0, 0.0f, 1.0f, true};
// Damage 1.1 x 0.8 = 0.88: a pair at setting 4, level 4, saver run out.
inline constexpr Difficulty kDamageHighest{4, 4.0f, 0.0f, true};
// Attack 1.16: a lone player at setting -4.
inline constexpr Difficulty kAttackStrongest{-4, 0.0f, 1.0f, false};
// Boss sight time 1.04 x 2.5 = 2.6: a lone player at setting -4, level -4,
// full saver.
inline constexpr Difficulty kSightLongest{-4, -4.0f, 1.0f, false};
// Boss sight time 1.0: a pair at setting 0, level 0, saver run out.
inline constexpr Difficulty kSightPlain{0, 0.0f, 0.0f, true};
// Action time 2 + 1 = 3: setting -4 with a full saver.
inline constexpr Difficulty kActionLongest{-4, 0.0f, 1.0f, false};
// Action time 0 + 0: setting 0, level 0, saver run out.
inline constexpr Difficulty kActionPlain{0, 0.0f, 0.0f, false};
// Action time -2 - 4 = -6: a lone player at setting 4, level 4, saver run
// out.
inline constexpr Difficulty kActionShortest{4, 4.0f, 0.0f, false};

}  // namespace paramtest
