// VRBOsoSightModule: the score sights of one breakable piece. They wake when
// the game camera comes within the start distance of the piece's matrix
// (horizontally), appear one every 5 frames with a chime, blink and grow a
// gauge as the ride nears, take the shots that land inside a sight's circle
// on the screen (10 of life each, with a hit effect on every other ten, a
// cue and, when a sight breaks, an air blast at the seat), and shrink away
// 10 frames after the ride reaches the collide distance.
//
//   m_Sight.m_pOwner = &m_Oso;               // type, hit position, projections
//   m_Sight.initSight(1, 1200, true);        // one sight with a sphere
//   m_Sight.matrix = &m_Oso.m_mtxWorld;      // the sights sit at its translation
//   ...                                      // each frame, by the piece:
//   m_Oso.hitPosition() = shotPoint;  m_Sight.setHitData();
//   m_Sight.calc();
//
// The sights are the base's array (sights, sightNum); liveNum counts those
// not yet broken. The piece decides when it breaks and what it scores.
// Without an owner the module does nothing. Main thread only.
#pragma once

#include "game/player/SightBase.h"

class VRBOso;

class VRBOsoSightModule : public VRBSightBase {
 public:
  static int s_iStartDist;          // 160
  static int s_iWarnStartDist;      // 160
  static int s_iCollideDist;        // 40
  static int s_iAfterCollidedDist;  // 39
  static float s_fLifeMax;          // 30
  static int s_iSightAppInterval;   // 5 frames between two sights' appearance

  static constexpr u32 kCueShounyuHit = 0xFF4E01;
  static constexpr u32 kCueKanbanHit = 0xFF4D02;
  static constexpr u32 kCueOtherHit = 0x4061A01;
  static constexpr int kAirBlast = 11;

  // Distances from the statics; no sights, frame counter -1.
  VRBOsoSightModule();
  ~VRBOsoSightModule() override;

  // count sights of life s_fLifeMax + m_fExtraLife, off, type 1, radius 6
  // (60 wide), green, with their display slots; with collision each gets a
  // sphere (type word 0x10400) that follows no matrix until told. Valid,
  // frame counter 0.
  void initSight(int count, int timeUpCount, bool withCollision);
  // Frees the sights' slots and spheres and the sights: count 0, invalid.
  void terminateSight();
  void calc() override;
  // One shot on the piece at its owner's hit position (see the header).
  void setHitData();
  // Sight n's sphere when it has collision and was hit; else null.
  VRBCollisionNoModelModule* checkCollisionNoModel(int n);
  void setSightColliMatrixPointer(ov::_sSerial::_sMatrix34* m, int n);

  // The sights whose on flag is set (0 none).
  int getValidNumber() const;
  // Whether the set is valid and its first sight is on: the sight the
  // players (and the auto-player) aim at.
  bool isFirstShown() const;
  int getCounter() override { return counter; }
  int getNoSightCounter() const { return m_iNoSightCounter; }
  bool isTimeUp() const { return counter >= m_iTimeUpCount; }
  bool isValid() override { return valid; }
  int getDist() const { return m_iDist; }
  bool isCollide() const { return m_iCollideDist >= m_iDist; }

  VRBOso* m_pOwner = nullptr;
  bool m_bCollision = false;
  int m_iNoSightCounter = 0;
  int m_iTimeUpCount = 0;
  int m_iCollidedFrames = 0;   // frames since the ride reached the collide distance
  int m_iVanishFrames = 10;
  int m_iColorRefDist = 180;
  int m_iDist = 999999;        // horizontal camera distance of this frame
  int m_iCollideDist;
  float m_fDist3d = 0;         // the camera's distance once collided
  int m_iAfterCollidedDist;
  int m_iWarnStartDist;
  int m_iStartDist;
  int m_iLastHitSight = -1;
  bool m_bWide = false;        // sights of radius 60
  float m_fExtraLife = 0;      // added to each sight's life
};
