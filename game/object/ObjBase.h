// TObjBase: the base of every game object (decorations, characters, props,
// sound carriers). A game object is a task of the current game task system
// (linked at the tail of group 0 of its top manager) with a calculation
// procedure at level 1 and a drawing procedure at level 2, both calling the
// virtual calc and draw once per frame.
//
// Life rules, applied by the alive check each kind runs first in its calc:
// an attach loss ends the object (attach mode 1), shortens its life to
// m_fAliveTimeAttachLost (mode 2) or is ignored (mode 0); a terminate
// request, s_bTerminateAll, or a story scene in progress (the scene player
// not idle) with m_bEndWithScene set end it; otherwise the life in seconds
// counts down by 1/60 a check and the object ends when it is no longer
// above 0 (-1 exactly: endless). An ended object's task is terminated and
// deleted after the frame's walk; its handle (m_iID) then no longer
// resolves through _sIdManager::get.
//
//   TObjAnim* prop = new_ObjAnim("si_bram.efo", "tt_bram_st3_a.ixo");
//   prop->m_fAliveTime = 2.5f;              // gone after 150 frames
//   prop->setTerminate(true);               // or at its next frame
//
// Factories make nothing, say so on the game console and return null when
// the current game task system has no task manager to join; constructors
// called directly need one (canCreate), as every game task does.
//
// Stand-in: what it leaves out. The automatic-camera registration (the
// camera-target fields are kept for their writers), the projections, the run
// modes' effect on the kinds, and every kind's model: nothing is drawn.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "game/shell/TaskSystem.h"

class TObjBase : public _acpTask<TObjBase> {
 public:
  enum ATTACHMODE : int {
    ATTACHMODE_NONE = 0,  // an attach loss is ignored
    ATTACHMODE_END = 1,   // an attach loss ends the object
    ATTACHMODE_LIFE = 2,  // an attach loss leaves at most m_fAliveTimeAttachLost seconds
  };
  static constexpr float kStep = 1.0f / 60.0f;  // seconds per frame
  static constexpr float kEndless = -1.0f;

  // Joins the current game task system; the caller checks that it has a
  // task manager (canCreate).
  TObjBase();
  ~TObjBase() override;

  // Every field back to its default; the id back to the task handle.
  void init();
  void finish() {}
  // Requests the end at the next alive check.
  void setTerminate(bool terminate) { m_bTerminate = terminate; }
  // The attach-loss rule alone.
  void procAttachCheck();
  // The alive check: true while the object lives on this frame; false once
  // it has ended (its task is then terminated).
  bool alivetimer();

  void calcBase();
  void drawBase();
  virtual void calc() {}
  virtual void draw() {}

  // Whether a game object can be made now: the current game task system has
  // a task manager. Says so on the console (naming `who`) when not.
  static bool canCreate(const char* who);

  int m_iRunMode = 0;
  char m_szName[32] = {};
  int m_iID = 0;  // the task handle
  float m_fAliveTime = kEndless;
  float m_fAliveTimeAttachLost = 1.0f;
  bool m_bTerminate = false;
  ATTACHMODE m_eAttachMode = ATTACHMODE_END;
  bool m_bAttachLost = false;
  int m_iAutoCamKind = -1;  // above 0: a camera target of that kind
  const ov::_sSerial::_sMatrix34* m_pAutoCamMatrix = nullptr;
  bool m_bAutoCamTimed = false;
  float m_fAutoCamDelay = -1.0f;
  float m_fAutoCamTime = -1.0f;
  bool m_bEndWithScene = false;  // ends while a story scene is in progress
  bool m_bCalcOn = true;
  bool m_bCalcOnNow = true;
  bool m_bDrawOn = true;
  bool m_bDrawOnNow = true;

  static int s_iCountAllObj;
  static int s_iCountAllObjSum;
  static bool s_bTerminateAll;
  static bool s_bDrawAll;
};
