// The players' shot tasks and the ride elephant's attacks, each a game task
// of its own that joins the tail of group 0 of the current game task
// manager and ends itself:
//
//   tskPlayerShotGun       a machine-gun bullet: flies straight at a fixed
//                          step for its life, tests the segment it travelled
//                          each frame, and at the first solid surface leaves
//                          a bullet mark, reports the impact to the enemy
//                          manager, starts the surface's hit effect and ends
//   tskPlayerShotOar       an oar stroke: a paddle that sweeps down and
//                          forward (four corner lines, then a centre line),
//                          or in boss mode a throw along the aim
//   tskPlayerShotPachinko  a slingshot pellet: leaves after a launch delay,
//                          tested along two lines above and below its path
//   tskElephantBomb        the elephant's trample: two area blasts ahead of
//                          the vehicle (ElephantAttack makes it)
//   tskElephantShot        a tusk sweep out and back (nothing makes one)
//
// The shots test their segments through their own check module (the second
// base): every type but ENEMYLAND, ENEMYWALL and CAMLAND, grid and land,
// hits reported to the bodies struck with the shot's power, id and player
// flags (3 player 1, 5 player 2, 1 other), up to the first hit that is not
// passable. A shot ends at that hit. Bodies struck take their damage inside
// the query.
//
// What the shots read each frame or at firing: camera 2's orientation (aim
// in camera space to the world), the players' aim rays (gan_v), muzzles
// (gan_pos*P) and shot origins (col_pos*P), the vehicle's velocity,
// position and orientation. While the debug pause holds without a step, or
// the continue pause, the players' weapons neither move, age nor sound.
//
// Gun shots and pellets list their segment (acpCollisionData) in the player
// manager's list of live shots while they exist
// (acpPlayer::getDistToNearestBullet reads it).
//
// Main thread only, inside the game task system's frame.
#pragma once

#include <vector>

#include "engine/math/Vector.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/shell/TaskSystem.h"

// A live shot's segment, as the player manager's list of live shots holds
// it: start and end of the segment of the current frame.
struct acpCollisionData {
  ov::_sSerial::_sVector3d start = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d end = ov::_sSerial::_sVector3d::zero;
};

// The running shot id, shared by both players: each gun shot (and tusk
// sweep) takes the current value and increments it.
extern s32 g_PlayerShotCounter;

// The shots constructed so far, oldest first: the kind and the arguments in
// order (ints and bools as numbers). The players' tests read how they fire
// here; the game itself never does.
struct PlayerShotRecord {
  enum Kind : int { Gun, Oar, Pachinko, ElephantBomb, ElephantShot };
  Kind kind;
  std::vector<double> args;
};
const std::vector<PlayerShotRecord>& getPlayerShotRecords();
void clearPlayerShotRecords();

class tskPlayerShotGun : public _acpTask<tskPlayerShotGun>, public VRBCollisionCheckModule {
 public:
  using V3 = ov::_sSerial::_sVector3d;

  // Fires from the player's shot origin along the player's aim, scattered
  // by up to `spread` pixel units in x and y, at `speed` units a frame
  // (three times that on stage 6) plus the vehicle's velocity; the two
  // muzzle flashes follow the player's muzzle. The gunshot cue sounds now
  // or, at random, with the first frame.
  tskPlayerShotGun(float speed, int life, float spread, int player, int gunMode);
  // The segment leaves the list of live shots.
  ~tskPlayerShotGun() override;

  // Slot 1: the delayed cue, the age (ended past the life), one step and
  // the hit test.
  void calcGun();
  // Slot 2: nothing to draw.
  void drawGun() {}
  // Tests this frame's segment; at a hit: mark, impact, effect, end.
  void calcHitGun();

  V3 m_vPos;   // end of the segment travelled so far
  V3 m_vStep;  // units a frame
  int m_iAge = 0;
  int m_iMuzzleSlot[2] = {-1, -1};
  int m_iLife;
  int m_iCueDelay = 0;  // 0 or 1
  int m_iCueAim = 0;    // 0 at the bottom of the screen, 1000 at the top
  int m_iPlayer;
  int m_iGunMode;
  acpCollisionData m_Segment;
};

class tskPlayerShotOar : public _acpTask<tskPlayerShotOar>, public VRBCollisionCheckModule {
 public:
  using V3 = ov::_sSerial::_sVector3d;

  // A swing: a paddle `width` by `depth` held `reach` ahead along the aim,
  // sweeping `speed` units a frame down and forward; or a throw along the
  // aim at `speed` units a frame. It starts moving after `startDelay`
  // frames and moves `life` frames; the swing cue sounds on the fifth.
  tskPlayerShotOar(int startDelay, int life, float reach, float width, float depth, float speed, int player,
                   bool thrown, int gunMode);

  void calcOar();
  void drawOar() {}
  // Tests the corners (then the centre line), or the throw; at a hit the
  // cues, then the end.
  void calcHitOar();

  float m_fHalfWidth = 0, m_fHalfDepth = 0;
  V3 m_vStart[5];  // corners 0 to 3, centre line 4
  V3 m_vEnd[5];
  V3 m_vSweep = V3::zero;
  V3 m_vThrowPos = V3::zero;
  V3 m_vForward = V3::zero;
  bool m_bThrown;
  int m_iAge = 0;
  int m_iLife;
  int m_iStartDelay;
  u32 m_uSwingCue = 0;
  int m_iSwingCueDelay = 0;
  int m_iBand = 1;  // 0 low, 1 middle, 2 high
  int m_iPlayer;
  int m_iGunMode;
};

class tskPlayerShotPachinko : public _acpTask<tskPlayerShotPachinko>, public VRBCollisionCheckModule {
 public:
  using V3 = ov::_sSerial::_sVector3d;

  // A pellet at `speed` units a frame along the aim plus the vehicle's
  // velocity, tested `height` above and a quarter of it below its path;
  // the launch cue sounds now, the flash starts two frames before the
  // pellet leaves after `launchDelay` frames.
  tskPlayerShotPachinko(float speed, int launchDelay, int life, float height, int player, int gunMode);
  // The segment leaves the list of live shots.
  ~tskPlayerShotPachinko() override;

  void calcPachinko();
  void drawPachinko() {}
  // Tests the upper line, then the lower; at a hit: mark, effect, end.
  void calcHitPachinko();

  V3 m_vStart[3];  // 0 centre, 1 upper, 2 lower
  V3 m_vEnd[3];
  V3 m_vStep = V3::zero;
  int m_iAge = 0;
  int m_iFlashSlot = -1;
  int m_iLife;
  int m_iLaunchDelay;
  int m_iPlayer;
  int m_iGunMode;
  acpCollisionData m_Segment;
};

class tskElephantBomb : public _acpTask<tskElephantBomb> {
 public:
  // Blasts of 50 damage to the enemies strictly within the radius of the
  // point 35 units ahead of the vehicle, after the first delay and then
  // after the second.
  tskElephantBomb(int firstDelay, int secondDelay, float firstRadius, float secondRadius);

  void execElephantBomb();

  int m_iState = 0;  // 0 before the first blast, 1 after it
  int m_iFirstDelay, m_iSecondDelay;
  float m_fFirstRadius, m_fSecondRadius;
  ov::_sSerial::_sVector3d m_vBlast = ov::_sSerial::_sVector3d::zero;
};

// The elephant's trample: a bomb of delays 5 and 33, radii 60.
void ElephantAttack();

class tskElephantShot : public _acpTask<tskElephantShot>, public VRBCollisionCheckModule {
 public:
  using V3 = ov::_sSerial::_sVector3d;

  // Two tusk lines `width` apart around `centre`, at `height`, that sweep
  // `length` out and then back by `stepLength` a frame, each phase after
  // its delay.
  tskElephantShot(int firstDelay, int secondDelay, float length, float height, float centre, float width,
                  float stepLength);

  void calcElephant();
  void drawElephant() {}
  // Tests both lines; at a hit a cue, then the end.
  void calcHitElephant();

  float m_fStepLength, m_fLength, m_fHeight;
  V3 m_vPoint[4];  // out phase 0 and 1, back phase 2 and 3, in the vehicle's frame
  V3 m_vStep;
  V3 m_vStart[2];
  V3 m_vEnd[2];
  int m_iPhaseCount;
  int m_iFirstDelay, m_iSecondDelay;
  int m_iPhase = 0;  // 0 out, 1 back
};
