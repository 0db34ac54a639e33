// vrbFNScene (g_pFNScene): the story-scene player, which plays the game's
// story scenes one after another from a short queue. While a scene is
// requested or playing its idle flag is false, and the rest of the game holds
// back: cue requests without force, the course scenery, the vehicle.
//
// Stand-in: what it leaves out. The player holds only its idle flag, true from
// creation; nothing requests a scene, creates the player or destroys it yet.
// The queue, the scene tables, the layout table that owns the player and its
// stage-event receivers come with the layouts in play.
//
// Main thread only.
#pragma once

class vrbFNScene {
 public:
  vrbFNScene() = default;
  vrbFNScene(const vrbFNScene&) = delete;
  vrbFNScene& operator=(const vrbFNScene&) = delete;

  bool m_bIdle = true;  // no scene requested or playing
};

// The story-scene player, null when there is none.
extern vrbFNScene* g_pFNScene;
