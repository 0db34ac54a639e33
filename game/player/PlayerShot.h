// The players' shot tasks: tskPlayerShotGun (a machine-gun bullet),
// tskPlayerShotOar (an oar stroke, or a throw in boss mode),
// tskPlayerShotPachinko (a slingshot pellet), and the ride elephant's
// tskElephantBomb (its trample) and tskElephantShot (a tusk sweep).
//
// Stand-in: what it leaves out. No flight, segments, collision tests, marks
// or effects: each constructor records its arguments on the task and in the
// shot record list below, and the task joins the tail of group 0 of the
// current game task manager and lives until that manager ends.
//
// Main thread only.
#pragma once

#include <vector>

#include "game/shell/TaskSystem.h"

// One constructed shot: its kind and its arguments in order (ints and bools
// as numbers).
struct PlayerShotRecord {
  enum Kind : int { Gun, Oar, Pachinko, ElephantBomb, ElephantShot };
  Kind kind;
  std::vector<double> args;
};
// The shots constructed so far, oldest first.
const std::vector<PlayerShotRecord>& getPlayerShotRecords();
void clearPlayerShotRecords();

class tskPlayerShotGun : public _acpTask<tskPlayerShotGun> {
 public:
  tskPlayerShotGun(float speed, int life, float spread, int player, int gunMode);
  float m_fSpeed, m_fSpread;
  int m_iLife, m_iPlayer, m_iGunMode;
};

class tskPlayerShotOar : public _acpTask<tskPlayerShotOar> {
 public:
  tskPlayerShotOar(int startDelay, int life, float reach, float width, float depth, float speed, int player,
                   bool thrown, int gunMode);
  int m_iStartDelay, m_iLife;
  float m_fReach, m_fWidth, m_fDepth, m_fSpeed;
  int m_iPlayer;
  bool m_bThrown;
  int m_iGunMode;
};

class tskPlayerShotPachinko : public _acpTask<tskPlayerShotPachinko> {
 public:
  tskPlayerShotPachinko(float speed, int launchDelay, int life, float height, int player, int gunMode);
  float m_fSpeed;
  int m_iLaunchDelay, m_iLife;
  float m_fHeight;
  int m_iPlayer, m_iGunMode;
};

class tskElephantBomb : public _acpTask<tskElephantBomb> {
 public:
  tskElephantBomb(int firstDelay, int secondDelay, float firstRadius, float secondRadius);
  int m_iFirstDelay, m_iSecondDelay;
  float m_fFirstRadius, m_fSecondRadius;
};

class tskElephantShot : public _acpTask<tskElephantShot> {
 public:
  tskElephantShot(int firstDelay, int secondDelay, float length, float height, float centre, float width,
                  float stepLength);
  int m_iFirstDelay, m_iSecondDelay;
  float m_fLength, m_fHeight, m_fCentre, m_fWidth, m_fStepLength;
};
