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
// Stand-in: what it leaves out. The queue (add while a scene plays only
// records its call), the scene tables other than the layout file and trunk
// and the direction events, the branch set-up, the lights, music and
// stream requests (nothing names the stream but a test), the camera, the
// end of a scene (trunks never end), the stage sets, the overlay and the
// stage-event receivers come with the layouts in play. start and add record
// their call in the stand-in log ("vrbFNScene::start(scene, queueLength)",
// "vrbFNScene::add(scene)"). Tests may set the flags to stand for a scene
// in progress.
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

  // Requests a scene (with the queue length the caller plans) when the
  // player is idle; a scene number outside 0..100 is refused. add while
  // idle requests the scene with queue length 1.
  void start(int scene, int queueLength);
  void add(int scene);
  // Ends the scene at once: the scripted directions cleared, the slot
  // freed, back to idle. Harmless while idle.
  void del();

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
  // The stream the scene follows (empty: none), how far into it the scene
  // began (frames) and the frames the last catch-up stepped.
  char m_szStreamName[64] = {};
  int m_iStreamOffset = 0;
  int m_iCatchUp = 0;
  // Stream following on (the capture tools turn it off).
  static bool s_bfollow_osq;

 private:
  void request(int scene);
  void toIdle();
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
