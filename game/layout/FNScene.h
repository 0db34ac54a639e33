// vrbFNScene (g_pFNScene): the story-scene player, which plays the game's
// story scenes one after another from a short queue. While a scene is
// requested or playing its idle flag is false, and the rest of the game holds
// back: cue requests without force, the course scenery, the vehicle. The game
// shell also reads which scene it plays in which layout slot, and whether a
// story scene is being shown.
//
// Stand-in: what it leaves out. Everything of the player but these fields;
// nothing requests a scene, creates the player or destroys it yet, so
// g_pFNScene stays null, which readers take as showing no scene. The queue,
// the scene tables, the layout table that owns the player and its
// stage-event receivers come with the layouts in play.
//
// Main thread only.
#pragma once

class vrbFNScene {
 public:
  vrbFNScene() = default;
  vrbFNScene(const vrbFNScene&) = delete;
  vrbFNScene& operator=(const vrbFNScene&) = delete;

  bool m_bIdle = true;        // no scene requested or playing
  bool m_bSceneDisp = false;  // a story scene is being shown
  int m_iSceneNo = -1;        // the current scene
  int m_iSlot = -1;           // its layout slot, -1 none
};

// The story-scene player, null when there is none.
extern vrbFNScene* g_pFNScene;
// Read by the scene player.
extern bool g_fnscene_fake;
