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
// Stand-in: what it leaves out. The player is always idle: a requested scene
// cannot start yet, so start and add record their call in the stand-in log
// ("vrbFNScene::start(scene, queueLength)", "vrbFNScene::add(scene)") and
// return it to idle at once (scene number and slot -1, scene ended), and
// the per-frame steps do nothing. Tests may set the flags to stand for a
// scene in progress. The queue, the scene
// tables, the stage sets, the overlay and the stage-event receivers come
// with the layouts in play.
//
// Main thread only.
#pragma once

class vrbFNScene {
 public:
  static constexpr int kStateIdle = 3;

  vrbFNScene() = default;
  virtual ~vrbFNScene() = default;
  vrbFNScene(const vrbFNScene&) = delete;
  vrbFNScene& operator=(const vrbFNScene&) = delete;

  // Requests a scene (with the queue length the caller plans) or appends one
  // to the queue. A scene that cannot start returns the player to idle.
  void start(int scene, int queueLength);
  void add(int scene);
  // Ends the scene: back to idle.
  void del() { toIdle(); }

  // The frame's steps: camera mode before the cameras run, preparation
  // before the lights, the step inside the layout table's exec, and the
  // after-step and model drawing inside its draw.
  void setCamMode() {}
  void preexec() {}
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

 private:
  void request();
  void toIdle();
};

// The story-scene player, null when there is none.
extern vrbFNScene* g_pFNScene;
// Set by the game loop: a starting scene asks for no direction script,
// music or stream and shows no frame overlay.
extern bool g_fnscene_fake;
// The layout slot of the scene frame overlay, -1 when none is shown.
extern int g_iWakuID;
