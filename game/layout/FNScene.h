// vrbFNScene (g_pFNScene): the story-scene player, which plays the game's
// story scenes one after another from a short queue. While a scene is
// requested or playing its idle flag is false, and the rest of the game holds
// back: cue requests without force, the course scenery, the vehicle. The game
// shell also reads which scene it plays in which layout slot, and whether a
// story scene is being shown.
//
// The layout instance table (vrbFenwirth) creates the player when it
// initialises and destroys it when it finishes; g_pFNScene is null outside
// that span, which readers take as showing no scene.
//
// The scene-ended flag m_bSceneEnd is set while no scene is requested or
// playing (at construction, by del and whenever the player returns to
// idle) and cleared when a scene is requested; the course's seat commands
// wait for it.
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
// natural end shows them again. The end frame is the scene trunk's data end
// time (-1, a trunk that never ends, or one its layout lacks: no natural
// end); the stream catch-up takes no step within two frames of it.
//
// A starting scene's layout sleeps branch 2 for the affinity results (89
// to 100); the two opening scenes (1 and 2) start one of branches 10 to 13
// by the settings' display decoration (1 to 3: 11 to 13, else 10) and
// sleep the other three.
//
// Stand-in: what it leaves out. The scene tables other than the layout file
// and trunk, the direction events and the streams, scene 0's branches, the
// lights, the scene music (BGMRequest), the camera, the stage sets, the
// overlay and the stage-event receivers come with the layouts in play.
// start, add and change record their call in the
// stand-in log ("vrbFNScene::start(scene, queueLength)",
// "vrbFNScene::add(scene)", "vrbFNScene::change(scene, queueLength)").
// Tests may set the flags to stand for a scene in progress.
//
// Main thread only.
#pragma once

class vrbFNScene {
 public:
  static constexpr int kStateIdle = 3;
  static constexpr int kStateRequested = 0;
  static constexpr int kStatePlaying = 1;

  vrbFNScene() = default;
  virtual ~vrbFNScene() = default;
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

  // The frame's steps: camera mode before the cameras run, preparation
  // before the lights, the step inside the layout table's exec, and the
  // after-step and model drawing inside its draw.
  void setCamMode() {}
  void preexec();
  void exec() {}
  void postexec() {}
  void putmodel() {}
  // The game's start and end of play.
  void game_on() {}
  void game_off() {}

  bool m_bIdle = true;        // no scene requested or playing
  bool m_bSceneDisp = false;  // a story scene is being shown
  bool m_bSceneEnd = true;    // no scene requested or playing (see above)
  int m_iState = kStateIdle;  // 3 idle, 0 requested, 1 playing
  int m_iSceneNo = -1;        // the current scene
  int m_iSlot = -1;           // its layout slot, -1 none
  int m_iTrunk = 0;           // the scene's trunk in its layout
  int m_iDataNo = -1;         // the layout data the slot runs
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
  // Stream following on (the capture tools turn it off).
  static bool s_bfollow_osq;

 private:
  void request(int scene, int queueLength);
  void toIdle();
  // The end test: the next queued scene, or the natural end.
  void endScene();
  // The requested scene's start: its layout in a slot, its direction event.
  void startScene();
  // The playing frame: the stream catch-up and the zero-length trunk step.
  void playScene();
  void followStream();
  bool slotRunsScene() const;
};

// The story-scene player, null when there is none.
extern vrbFNScene* g_pFNScene;
// Set by the game loop: a starting scene asks for no direction script,
// music or stream and shows no frame overlay.
extern bool g_fnscene_fake;
// The layout slot of the scene frame overlay, -1 when none is shown.
extern int g_iWakuID;
