// vrbFNScene (g_pFNScene): the story-scene player, and what the game shell
// reads of it: whether it is idle, which scene it plays in which layout slot,
// and whether a story scene is being shown.
//
// Stand-in: what it leaves out. Everything of the player but these fields;
// the layout table creates and destroys it once it exists, so until then
// g_pFNScene stays null, which readers take as showing no scene.
//
// Main thread only.
#pragma once

class vrbFNScene {
 public:
  bool m_bIdle = true;       // back at idle, no scene requested
  bool m_bSceneDisp = false; // a story scene is being shown
  int m_iSceneNo = -1;       // the current scene
  int m_iSlot = -1;          // its layout slot, -1 none
};

extern vrbFNScene* g_pFNScene;
// Read by the scene player.
extern bool g_fnscene_fake;

