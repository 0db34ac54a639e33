// TObjBase: the base of every game object (decorations, characters, props,
// sound carriers). A game object is a task of the current game task system
// (linked at the tail of group 0 of its top manager, or right after a given
// task) with a calculation procedure at level 1 and a drawing procedure at
// level 2, both calling the virtual calc and draw once per frame.
//
// Life rules, applied by the alive check each kind runs first in its calc:
// an attach loss ends the object (attach mode 1 and every mode but 0 and 2),
// shortens its life to m_fAliveTimeAttachLost (mode 2) or is ignored (mode
// 0); a terminate request, s_bTerminateAll, or a story scene in progress
// (the scene player not idle) with m_bEndWithScene set end it; otherwise the
// life in seconds counts down by 1/60 a check and the object ends when it is
// no longer above 0 (-1 exactly: endless). An ended object's task is
// terminated and deleted after the frame's walk; its handle (m_iID) then no
// longer resolves through _sIdManager::get.
//
//   TObjAnim* prop = new_ObjAnim("si_bram.efo", "tt_bram_st3_a.ixo");
//   prop->m_fAliveTime = 2.5f;              // gone after 150 frames
//   prop->setTerminate(true);               // or at its next frame
//
// Run modes 1 and 2 clear m_bCalcOn / m_bDrawOn after every step, so the
// object works only in frames in which its owner sets them again.
//
// Camera targets: after its modules, a kind calls procAutoCamTarget with its
// weight (kAutoCamWeightActive for the AI-driven, effect, armed, tension-mass
// and floating kinds, kAutoCamWeightAnim for the animated object); the
// translation of m_pAutoCamMatrix is offered to the automatic camera while
// m_iAutoCamKind is above 0, every frame or, timed, after a delay for a time.
//
// Projections go through the game camera (the path or story-scene camera
// while one of them is the frame's camera) into the main view's viewport.
//
// Factories make nothing, say so on the game console and return null when
// the current game task system has no task manager to join; constructors
// called directly need one (canCreate), as every game task does.
//
// Every kind keeps its own pair of counters by deriving from
// TObjKindCount<Kind> (alive: s_iCount, ever built: s_iCountTotal).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

namespace ov {
class _sSceneManager;
}
class acpCamera;

// The pair of counters every object kind keeps: derive the kind from
// TObjKindCount<Kind> and Kind::s_iCount / Kind::s_iCountTotal follow its
// constructions and deletions.
template <class Kind>
class TObjKindCount {
 public:
  static inline int s_iCount = 0;       // alive
  static inline int s_iCountTotal = 0;  // ever built

 protected:
  TObjKindCount() {
    ++s_iCount;
    ++s_iCountTotal;
  }
  TObjKindCount(const TObjKindCount&) : TObjKindCount() {}
  TObjKindCount& operator=(const TObjKindCount&) = default;
  ~TObjKindCount() { --s_iCount; }
};

class TObjBase : public _acpTask<TObjBase> {
 public:
  enum ATTACHMODE : int {
    ATTACHMODE_NONE = 0,  // an attach loss is ignored
    ATTACHMODE_END = 1,   // an attach loss ends the object
    ATTACHMODE_LIFE = 2,  // an attach loss leaves at most m_fAliveTimeAttachLost seconds
  };
  static constexpr float kStep = 1.0f / 60.0f;  // seconds per frame
  static constexpr float kEndless = -1.0f;
  // The camera-target weights the kinds pass to procAutoCamTarget.
  static constexpr float kAutoCamWeightActive = 20.0f;
  static constexpr float kAutoCamWeightAnim = 1.0f;

  // Joins the current game task system at the tail of group 0; the caller
  // checks that it has a task manager (canCreate).
  TObjBase();
  // Joins it right after `after`, a live task of that manager.
  explicit TObjBase(ov::_sTask* after);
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

  // The camera-target rule: offers the translation of m_pAutoCamMatrix
  // with the kind's weight while m_iAutoCamKind is above 0 (timed: after
  // m_fAutoCamDelay, for m_fAutoCamTime).
  void procAutoCamTarget(float weight);

  void calcBase();
  void drawBase();
  virtual void calc() {}
  virtual void draw() {}

  // The main view (the main object's scene manager), or null.
  static ov::_sSceneManager* getSceneManager();
  // Camera `index` of the camera manager (0 debug .. 6 shadow), or null.
  static acpCamera* getCamera(int index);
  // The world point `in` in pixels of the main view (from its top-left
  // corner, y down) and depth (clip w / 16777215; below 0 behind the
  // camera). `matrix` is not used. Zeros without a camera.
  static void getProject(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in,
                         const ov::_sSerial::_sMatrix34* matrix);
  // The length in pixels of a world length placed at matrix x point, seen
  // through the game camera; 0 without a camera.
  static float getProjectLength(const ov::_sSerial::_sVector3d* point, float length,
                                const ov::_sSerial::_sMatrix34* matrix);
  // Whether the world point is in front of the camera and strictly inside
  // the main view shrunk by the margins.
  static bool isInScreen(const ov::_sSerial::_sVector3d& point, int marginX, int marginY);

  // Whether a game object can be made now: the current game task system has
  // a task manager. Says so on the console (naming `who`) when not.
  static bool canCreate(const char* who);
  // Ends every game object of the task manager at once; how many. A play's
  // end calls it before the manager's teardown: the collision grids are
  // tasks of the same manager made before the objects, so the teardown
  // would end them first, with the objects' links still in their cells.
  static int endAll(ov::_sTaskManager* manager);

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

 private:
  void join();
};

// The debug spawner: a bare object with a life of 10 seconds; null (said)
// when there is no task manager to join.
TObjBase* new_ObjBase(void*);
