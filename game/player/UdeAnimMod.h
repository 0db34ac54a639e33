// acpUdeAnimMod: one of a player's three arm and weapon model animators
// (kind 0 and 1 the arms, kind 2 the weapon of the gun mode).
//
// Stand-in: what it leaves out. No models, animations or poses: init
// records the player, kind and mode, setMotion the motion asked for (kept
// within the animator's motion count, none here, so it is only recorded),
// finish forgets them.
//
// Main thread only.
#pragma once

class acpUdeAnimMod {
 public:
  void init(int player, int kind, int mode) {
    m_iPlayer = player;
    m_iKind = kind;
    m_iMode = mode;
    m_bReady = true;
  }
  void finish() {
    m_bReady = false;
    m_iMotion = -1;
  }
  void setMotion(int motion) { m_iMotion = motion; }

  bool m_bReady = false;
  int m_iPlayer = -1;
  int m_iKind = -1;
  int m_iMode = -1;
  int m_iMotion = -1;
};
