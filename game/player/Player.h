// acpPlayer: the two players (g_pPlayer1, g_pPlayer2), their status, their
// sight, and the life the two share (s_fLife).
//
// Status word: 0 out, 1 joining, 2 leaving, 3 in play, 4 another in-game
// state, 5 waiting to continue. A start request (setStartReq, from the coin
// handling) makes an out player join on its next exec (1), and play on the
// one after (3, setStart). While a player plays, calcUnifiedLife takes the
// shared life down by a set amount each frame; once it is 0 the players in
// play go out on their next exec, and isNoPlayerGameOverOK holds once no
// player has played for more than 120 frames with the life at 0.
//
// Stand-in: what it leaves out. No inputs, guns, shots, combo, HUD,
// continue countdown, gauge layouts, damage pacing or statistics; the
// output byte (g_uJvsOutput) is left alone. How long a play lasts is the
// stand-in's own setting, setPlayFrames (the frames one full life lasts;
// 3600 at start). decLife lowers the life at once.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class acpPlayer {
 public:
  enum : int {
    STATUS_OUT = 0,
    STATUS_JOINING = 1,
    STATUS_LEAVING = 2,
    STATUS_PLAY = 3,
    STATUS_IN_GAME = 4,
    STATUS_CONTINUE = 5,
  };
  static constexpr float kFullLife = 100.0f;
  static constexpr int kNoPlayerOverFrames = 120;

  // Player 0 (port mask 1) or 1 (port mask 2); out, sight at the origin.
  explicit acpPlayer(int number);
  virtual ~acpPlayer() = default;
  acpPlayer(const acpPlayer&) = delete;
  acpPlayer& operator=(const acpPlayer&) = delete;

  // A new game: out, sight at the origin; a pending start request stays.
  void init();
  void initStage() {}
  void initScore() {}
  // The per-frame step: calc.
  void exec() { calc(); }
  // Joining, playing and going out (see above).
  void calc();
  // Game over for the player: out, its start request dropped.
  void toOver();
  void ToResultStage() {}
  void ToNextStage() {}
  void Totals() {}
  void LastStageContinueStop() {}

  // The join request; taken by the next exec of an out player.
  void setStartReq() { m_bStartReq = true; }
  // Into play; clears the continue pause.
  void setStart();
  // Takes damage off the shared life (not below 0); the flag is the
  // damage handling's and changes nothing here.
  void decLife(float damage, bool flag);

  // The shared life at the start of a game: 100 and 10 more for each step of
  // the operator's add-life setting; the no-player count cleared.
  static void initUnifiedLife();
  // Per frame after both players' exec: the drain while a player plays, and
  // the frames without a player once the life is 0.
  static void calcUnifiedLife();
  static void finishUnifiedLife() {}
  // The shared life is 0 and no player has played for more than 120 frames.
  static bool isNoPlayerGameOverOK();
  // The frames the life of a game's start lasts while a player plays (the
  // stand-in's drain); at least 1.
  static void setPlayFrames(int frames);

  int getNumber() const { return m_iNumber; }
  bool isInPlay() const { return m_iStatus == STATUS_PLAY || m_iStatus == STATUS_IN_GAME; }

  int m_iStatus = STATUS_OUT;
  float m_fSightX = 0.0f;  // the sight on the screen
  float m_fSightY = 0.0f;

  static float s_fLife;
  static int s_iNoPlayerOverCount;
  static bool s_bInputBuffer;

 private:
  int m_iNumber;
  bool m_bStartReq = false;
};

extern acpPlayer* g_pPlayer1;
extern acpPlayer* g_pPlayer2;

// Both players (g_pPlayer1, g_pPlayer2); again while they exist does nothing.
void new_Player();
// Deletes them; safe when they do not exist.
void delete_Player();
// Input buffering for both players (off: live inputs).
void setPlayerInputBuffer(bool on);
