// Helpers the attract loop's files share (AdvLoop.cpp, AdvLoopDemo.cpp,
// AdvLoopPreparation.cpp). Each copes with the global it touches being
// absent, as in tests that run the loop without the whole game.
#pragma once

#include "audio/frontend/vrb_audio.h"
#include "game/screens/AdvLoop.h"
#include "audio/frontend/vrb_sound.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/presentation/Shader.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Message.h"

// Named, not anonymous: the unity build joins the loop's files (and the
// screens', whose helpers have names of their own).
namespace adv_loop {

constexpr int kMsgNone = 0;
constexpr int kMsgStartWait = 4;
constexpr u8 kLedModeAttract = 16;
constexpr u8 kLedModePreparation = 32;
constexpr u8 kLedModeStory = 48;

inline void frameClearOn(bool on) {
  if (g_pShader != nullptr) g_pShader->setFrameClear(on);
}

inline int boardStatus() { return g_pCbord != nullptr ? g_pCbord->m_status.status : 0; }

inline void setRequest(u8 code) {
  if (g_pCbord != nullptr) g_pCbord->m_uRequest = code;
}

inline void setLedMode(u8 mode) {
  if (g_pCbord != nullptr) g_pCbord->m_uLedMode = mode;
}

// The music, every channel but the system sounds, every cue (the stream
// plays on).
inline void stopSounds() {
  test_request_bgm("", -1, 0, 0);
  test_stop_osq_all();
  vrbAudio_stop_all();
}

// The stream, the channels and the cues.
inline void stopStreams() {
  test_request_omq("", 0);
  test_stop_osq_all();
  vrbAudio_stop_all();
}

// Everything: music, stream, channels, cues.
inline void stopAllSounds() {
  test_request_bgm("", -1, 0, 0);
  stopStreams();
}

inline void playersOut() {
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->toOver();
  }
}

// The bank manager has wound down every load (true without one).
inline bool loadsStopped() { return g_pBankManager == nullptr || g_pBankManager->stopLoad(); }

// Neither loading nor holding staged initialisation (true without one).
inline bool banksIdle() {
  return g_pBankManager == nullptr || (!g_pBankManager->isLoading() && !g_pBankManager->isSetInitData());
}

// The scene player has nothing left to play (no player: nothing plays).
inline bool sceneFinished() { return g_pFNScene == nullptr || g_pFNScene->m_bIdle; }

// Ends the story scene unless it has finished.
inline void endScene() {
  if (!sceneFinished()) g_pFNScene->del();
}

inline void effectDelete() {
  if (g_pFenwirth != nullptr) g_pFenwirth->effectDelete();
}

// The screens' manager on a mode, with no message or, under stand-by
// avoidance where the change allows it, the start-wait message.
inline void parkScreens(const char* mode, bool startWaitUnderEvasion) {
  if (pAdvLoopManager != nullptr) pAdvLoopManager->setMode(mode);
  if (g_pMessage != nullptr) g_pMessage->setMsg(startWaitUnderEvasion && bEvasin ? kMsgStartWait : kMsgNone, 0, 0);
}

}  // namespace adv_loop
