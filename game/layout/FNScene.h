// vrbFNScene (g_pFNScene): the story-scene player, which plays the game's
// story scenes one after another from a short queue. While a scene is
// requested or playing its idle flag is false, and the rest of the game holds
// back: cue requests without force, the course scenery, the vehicle, the
// course's seat commands. The game shell also reads which scene it plays in
// which layout slot; a story scene is shown exactly while the player is not
// idle.
//
// The layout instance table (vrbFenwirth) creates the player when it
// initialises and destroys it when it finishes; g_pFNScene is null outside
// that span, which readers take as showing no scene.
//
// A requested scene starts at the next preexec when the bank has its
// layout: the layout runs in a reserved slot of the table (move type 8, the
// scene's trunk), the player plays (state 1) and the scene's direction event
// of the course's script fires, unless the stage-score pause is on or the
// player runs in its fake mode. Without the layout the player is idle again
// in that frame and nothing is started. del clears every running scripted
// direction, frees the slot and returns to idle; so does the slot watch when
// the table no longer runs the scene in that slot.
//
// While a scene plays, a stream that runs ahead of the scene's layout is
// caught up: the trunk is stepped the missing frames and the scripted
// directions are fast-forwarded by as many sixtieths of a second, so that
// voices and seat moves keep in step with the picture.
//
// Scenes play from a queue of up to ten: start makes a scene the current
// one with the queue length its caller plans, add appends to a running
// queue, change replaces the current scene. When the scene's trunk reaches
// its end frame the next queued scene starts in the same frame; after the
// last one the player is idle again (the natural end). The scene's stream
// is requested at its start and stopped by del, which also stops the music
// of the course's scenes.
//
// A starting scene hides the game's running effects (draw group 0); the
// natural end shows again those it hid that still run the same trunk. An
// effect its owner had hidden stays hidden: a screen's effect waiting for
// its moment would otherwise appear when an unrelated scene ends. The end frame is the scene trunk's data end
// time (-1, a trunk that never ends, or one its layout lacks: no natural
// end); the stream catch-up takes no step within two frames of it.
//
// A starting scene's layout sleeps branch 2 for the affinity results (89
// to 100); the two opening scenes (1 and 2) start one of branches 10 to 13
// by the settings' display decoration (1 to 3: 11 to 13, else 10) and
// sleep the other three. The attract opening (scene 0) shows neither of its
// region's branches 1 and 2 until the attract loop's frame counter is past
// 999, then branch 1 in region 1 and branch 2 elsewhere.
//
// While a 4:3 layout plays (g_iScreenMode not 0) the main scene manager's
// camera takes the 4:3 aspect, widened by 1.328125 in the scenes framed for
// the wide screen.
//
// During a game, the frame before the end frame of scenes 20, 21, 37, 38,
// 46, 55, 87 and 88 raises the stage-score pause (the slot then holds that
// frame) and the game loop's stage-end flag; 67 and 69 raise only the flag.
// Under the stage-score pause start-wait clears.
//
// Around its layout a scene stands on real game models
// (FNSceneAddParts.cpp): on its first playing frame the stage set is built
// once (setAddParts_DummyStage, setmodel): the stage model's skeletons that
// the scene's entries name are placed at the anchor objects of the layout
// (branch 1), plants are arranged at the marked bones of the stage's
// enemy-control model, a sky follows the camera and some scenes add one
// extra model; the ending scenes 70 and 71 start the staff roll. While the
// scene's layout runs, the characters and bosses in it (branches 2 and 3)
// carry physics decorations (hair, earrings, jaws, antennae, tension
// masses) from the frame their object is in the layout until it leaves, and
// every scene end removes them all with the arranged objects. putmodel
// draws the stage set.
//
// Lights: a starting scene's start light is applied after the frame's
// state work (light 0 holds the tone still, any other lets it run) and the
// shadow camera follows; the natural end of a queue applies its last
// scene's end light. The players' models are drawn over the scene while it
// plays (depth bias 0) and in the game's depth again when it ends; the
// start lamps go off when a scene ends during a game.
//
// The player reads the attract loop (pAdvLoop: its preparation story's
// frame count for scene 0's branches, its voice volume for the opening's
// streams; 0 without the loop) and the play's start time in g_GameParam
// (the overlay's clock counts from it).
//
// Main thread only.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"

class FnkTrunk;
class VRBEventModule;
struct vrbFNSceneModels;
namespace ixo {
class SceneObject;
}
namespace ov {
class _sNode;
}

class vrbFNScene {
 public:
  static constexpr int kStateIdle = 3;
  static constexpr int kStateRequested = 0;
  static constexpr int kStatePlaying = 1;

  // Builds the model sets and the extra model.
  vrbFNScene();
  // Deletes the receivers that still exist, then the models.
  virtual ~vrbFNScene();
  vrbFNScene(const vrbFNScene&) = delete;
  vrbFNScene& operator=(const vrbFNScene&) = delete;

  static constexpr int kLastScene = 100;

  static constexpr int kQueueSize = 10;

  // Requests a scene (with the queue length the caller plans) when the
  // player is idle; a scene number outside 0..100 is refused. add appends
  // to a running queue (refused with a console line when it is full), or
  // while idle requests the scene with queue length 1. change frees the
  // current scene's slot, if any, and then starts as start does.
  void start(int scene, int queueLength);
  void add(int scene);
  void change(int scene, int queueLength);
  // Ends the scene at once: the scripted directions cleared, the music of
  // a course scene (0 to 88) and the scene's stream stopped, the queue
  // emptied, the slot freed, back to idle, and the game's running effects
  // (draw group 0) freed. Also while idle.
  void del();
  // The scene's stream: with stop 0 the current scene's stream starts (or,
  // for a scene that continues the previous one's stream, its offset moves
  // on by the previous scene's end frame); with stop 1 it is stopped.
  // Scenes without a stream do nothing.
  void SERequest(int stop);
  // The scene's direction event (none: nothing) and its music, whose name
  // says how it comes in: "s01_j" the jingles without fades, "s00_" the
  // surge themes with neither fade, a leading "_" as a stream, "sp_" faded
  // in quietly, others faded in.
  void DirectionRequest();
  void BGMRequest();

  // The frame's steps: camera mode before the cameras run, preparation
  // before the lights, the step inside the layout table's exec, and the
  // after-step and model drawing inside its draw.
  // setCamMode: a requested scene asks for the scene camera (5), keeping
  // the camera it replaces as the previous one; the frame the last queued
  // scene reaches its end frame asks for the game camera (2) again. del
  // also asks for the game camera.
  void setCamMode();
  void preexec();
  // exec, every frame: the scene receiver ("vrbFNScene") takes command 1
  // or 7 with parameter 0 the first scene and parameter 1 the count: the
  // first scene is started as start does with queue length 1 and the
  // following count - 1 scenes are added (so while a scene plays only
  // those are appended); command 7 also sets the start-wait flag, which an
  // idle player clears. The watch receiver ("vrbFNSceneWatch") is armed by
  // command 1 or 7 and, once the player is idle (or the stage-score pause
  // is on) and the preload driver has no request running, posts reply 7
  // (release one hold of the course's script) and disarms.
  void exec();
  // exec also takes the skip prompt down first thing, so that the prompt
  // shows only in frames in which skip or setCancel runs after it.
  // postexec: the frame overlay step. During a game, an overlay scene
  // shows the frame overlay (trunk 36 of "ok_sp_game.fnr", its branches 1
  // to 4 by the stage) and publishes its slot in g_iWakuID; otherwise the
  // overlay goes. While a scene plays, the add-on models' step follows
  // (the stage set once, the decorations, the hair's head, the sets'
  // placement); then, with the overlay up and no stage-score pause, the
  // players' HP gauges are hidden and the clock is set.
  void postexec();
  // The frame overlay: setWaku shows it (or only publishes its slot when it
  // is up; nothing in the fake mode or without its layout) with its texts
  // bound to the clock; delWaku takes it down and shows the players' HP
  // gauges again, except in scenes 79 to 88, which also keep g_iWakuID;
  // without an overlay g_iWakuID is -1.
  void setWaku();
  void delWaku();
  // The clock (tmp_waku_time, "hh:mm:ss"): the time since the play's start
  // from the stage's time of day (stage 1 12:11, 2, 3 and 5 17:00, 6 05:00,
  // 7 20:00, others 00:00); hours run on past 24. Publishes g_iWakuID.
  void setWakuTime();
  // The skip prompt (trunk 35 of "ok_sp_game.fnr", branch 0 in region 1,
  // else branch 1), only while the loop manager runs "game": skip shows it
  // for this frame, lights the start lamps of the players in play (states
  // 1, 3 and 4) during a game and, when either player presses start, ends
  // the scene with its skip light (lamps off during a game). setCancel
  // only shows it; delCancel takes it down.
  void skip();
  void setCancel();
  void delCancel();
  // The first node of the name over the scene object's trees in order;
  // null when none (or no object or name).
  static ov::_sNode* getSceneNode(ixo::SceneObject* object, const char* name);
  // Hands the stage sets, the sky and the extra model to the main scene
  // manager: only while a scene plays (state 1) whose layout kind is not 4
  // (affinity), in scenes other than 1 and 2, with model sets in use.
  void putmodel();

  // The add-on models (FNSceneAddParts.cpp). setAddParts_DummyStage: the
  // scene's anchors, plants and water-wave preset; setmodel: the stage sets
  // and the sky from the anchors (both once per scene). The owners'
  // operations attach or detach their decorations for this frame;
  // setAddParts runs the seven in order. delAddParts ends every decoration
  // of the scene and the arranged objects.
  void setAddParts_DummyStage();
  void setmodel();
  void setAddParts();
  void setAddParts_BossSpider();
  void setAddParts_BossMantis();
  void setAddParts_BossButterfly();
  void setAddParts_Mirel();
  void setAddParts_Rik();
  void setAddParts_Sorn();
  void setAddParts_Tobbo();
  void setAddParts_Bram() {}
  void setAddParts_Ulf() {}
  // One tension-mass decoration on the object (branch, resource) of the
  // scene's layout; branch 0: nothing.
  void setObjTensionalMassSerch(int part, int branch, int resource);
  void delAddParts();
  // The scene's layout trunk while its slot runs (state 2); null otherwise.
  FnkTrunk* runningTrunk() const;
  // The game's start and end of play.
  // game_on makes the two receivers (when they do not exist yet) on the
  // stage manager's list; game_off deletes them and ends a scene that is
  // requested or playing; terminate only deletes them.
  void game_on();
  void game_off();
  void terminate();
  // The start-wait flag: set here, by receiver command 7 and by
  // startOpening; cleared once the player is idle or the stage-score pause
  // is on.
  void setStartWait(bool wait) { m_bStartWait = wait; }
  // Requests a stage's opening scenes (stage 1: 4; 2: 24; 3: 40; 5: 47;
  // 6: 56 and 57; 7: 73 to 78) as start and add do and sets start-wait;
  // other stages do nothing.
  void startOpening(int stage);

  bool m_bIdle = true;        // no scene requested or playing
  int m_iState = kStateIdle;  // 3 idle, 0 requested, 1 playing
  int m_iSceneNo = -1;        // the current scene
  int m_iSlot = -1;           // its layout slot, -1 none
  int m_iTrunk = 0;           // the scene's trunk in its layout
  int m_iDataNo = -1;         // the layout data the slot runs
  // The effects the playing scenes hid, by layout slot: the trunk each ran
  // then (null: not hidden by a scene).
  static constexpr int kEffectSlots = 255;
  FnkTrunk* m_pHiddenEffect[kEffectSlots] = {};
  // The scenes to play, entry 0 the current one; -1 unused.
  int m_iQueue[kQueueSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int m_iQueueLength = 0;  // entries in use, 0 when idle
  // The trunk's elapsed time at which the scene ends; -1 never.
  int m_iEndFrame = -1;
  // The stream the scene follows (empty: none), how far into it the scene
  // began (frames) and the frames the last catch-up stepped.
  char m_szStreamName[64] = {};
  int m_iStreamOffset = 0;
  int m_iCatchUp = 0;
  VRBEventModule* m_pEvent = nullptr;       // "vrbFNScene", null outside play
  VRBEventModule* m_pEventWatch = nullptr;  // "vrbFNSceneWatch", null outside play
  // The scene's lights (-1 none): set at its start, reset at the natural
  // end of the queue, reset by a skip.
  int m_iStartLight = -1;
  int m_iEndLight = -1;
  int m_iSkipLight = -1;
  // The start light is applied after the frame's state work.
  bool m_bStartLightPending = false;
  static constexpr int kWakuTrunk = 36;
  static constexpr int kCancelTrunk = 35;
  bool m_bWakuDisp = false;  // the frame overlay is up
  int m_iWakuSlot = -1;      // its slot, -1 none
  int m_iCancelSlot = -1;    // the skip prompt's slot, -1 none
  bool m_bStartWait = false;
  bool m_bWatchArmed = false;

  // The layout kind of the scene (1 to 3 and 5 to 7 its stage's scene
  // layout, 4 the affinity results).
  int m_iKind = 0;
  // The add-on decorations: one entry per kind (task index into m_iTask,
  // 0 not attached; the layout object and node it hangs on).
  static constexpr int kAddPartNum = 24;
  static constexpr int kTaskListSize = 50;  // entry 0 never used
  static constexpr int kModelSetNum = 10;   // stage sets and the sky
  struct SAddPart {
    s32 iTask;
    ixo::SceneObject* pObject;
    ov::_sNode* pNode;
  };
  SAddPart m_part[kAddPartNum] = {};
  // Part 7's head position this frame and the last (the hair follows the
  // stream's catch-up steps between them).
  f32 m_fPartPos[kAddPartNum][3] = {};
  f32 m_fPartPosOld[kAddPartNum][3] = {};
  s32 m_iTaskCount = 1;
  s32 m_iTask[kTaskListSize] = {};  // task handles
  // The stage set: the anchors' placements, how many anchors this scene has
  // and how many model sets (stage sets and the sky) are in use.
  ov::_sSerial::_sMatrix34 m_mtxSet[kModelSetNum] = {};
  ov::_sSerial::_sMatrix34 m_mtxPlant[kModelSetNum] = {};
  s32 m_iStageSetCount = 0;
  s32 m_iModelSetCount = 0;
  bool m_bModelSetUp = false;
  // The model sets and the extra model (FNSceneAddParts.h).
  std::unique_ptr<vrbFNSceneModels> m_pModels;
  // Stream following on (the capture tools turn it off).
  static bool s_bfollow_osq;

 private:
  void request(int scene, int queueLength);
  void toIdle();
  // Shows the effects the scenes hid that still run the trunk they ran
  // then, and forgets them.
  void showHiddenEffects();
  // The end test: the next queued scene, or the natural end.
  void endScene();
  // The requested scene's start: its layout in a slot, its direction event.
  void startScene();
  // The playing frame: the stream catch-up and the zero-length trunk step.
  void playScene();
  // The trunk's elapsed frames before the catch-up.
  int followStream();
  void applyStartLight();
  // The frame before the end frame during a game: the stage's closing
  // scenes raise the stage-score pause and end the stage.
  void lastFrame();
  bool slotRunsScene() const;
  // postexec's overlay step and, while a scene plays, its clock step.
  void stepWaku();
  void stepWakuClock();
  // postexec's add-on step while a scene plays: the stage set once, the
  // decorations while the slot runs, the head following the stream and the
  // placement of the sets.
  void stepAddParts();
  void followStreamHead();
  void placeModels();
  // Clears the parts and the task list (task count 1).
  void clearAddParts();
};

// The story-scene player, null when there is none.
extern vrbFNScene* g_pFNScene;
// Set by the game loop: a starting scene asks for no direction script,
// music or stream and shows no frame overlay.
extern bool g_fnscene_fake;
// The layout slot of the scene frame overlay, -1 when none is shown.
extern int g_iWakuID;
// The overlay's texts: the clock ("00:00:00" at start) and "am ".
extern char tmp_waku_time[10];
extern char tmp_waku_ampm[10];

// Entries for the debug menu, the argument a scene number stored in the
// pointer's value: new_FNScene reloads the bank's staged data, selects the
// current stage's layouts and starts the scene with queue length 1;
// set_FNSceneCap turns stream following off (for capture), reset_FNSceneCap
// on again.
void new_FNScene(void* scene);
void set_FNSceneCap(void* unused);
void reset_FNSceneCap(void* unused);
