// The enemy manager's two short-lived visual tasks, drawn with the game's
// debug primitives in the main render layer (8):
//  - TDamage: a red rectangle over the game view (the whole window) that
//    shows on two frames and hides on the next two, for 31 frames;
//  - TExplosion: 15 line particles thrown off a surface a collision query
//    has just hit, along the reflection of the incoming direction, with a
//    ring growing on the surface, for 31 calc steps.
// Both end by terminating their own task. They are made only through the
// factories, in the current game task manager; without one the factory says
// so on the console and makes nothing.
//
//   if (vrbGetCollisionL(end, start, mask) != 0) {
//     _sVector3d direction = end - start;
//     new_Explosion(direction);   // reads that query's hit at once
//   }
//
// Main thread only (the set-up draws from the program's random sequence and
// reads the collision library's last result).
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

// Tuning of the explosion: gravity factor (of 9.8 / 360 a step), velocity
// damping a step, particle speed, line width and particle count.
extern f32 g_EXP_GRAVTIMES;
extern f32 g_EXP_DAMPER;
extern f32 g_EXP_SPDLENGTH;
extern f32 g_EXP_PARTICLE_WIDTH;
extern int g_EXP_PARTICLE_NUM;

class TDamage : public _acpTask<TDamage> {
 public:
  static constexpr u32 kLifeFrames = 30;  // terminates when the counter exceeds it

  TDamage();
  // Counts the frame (the task's own frame counter); past 30 it terminates.
  void calc();
  // The red plane while bit value 2 of the frame counter is clear.
  void draw();

  ov::_sSerial::_sVector3d m_vPos1{0, 0, 0};
  ov::_sSerial::_sVector3d m_vPos2{0, 0, 0};  // the game view's size: the window's width and height
};

class TExplosion : public _acpTask<TExplosion> {
 public:
  struct SParticle {
    ov::_sSerial::_sVector3d vPos;
    ov::_sSerial::_sVector3d vSpd;
  };

  TExplosion() = default;
  // Set up from the last collision query's hit position, normal and flag
  // word, and the direction the query came from; attaches calc and draw.
  // A zero direction reflects along the surface normal.
  void init(const ov::_sSerial::_sVector3d& direction);
  // Every particle moves by its velocity, which then takes gravity and
  // damping; past the lifetime the task terminates.
  void calc();
  // The particles' lines and the ring, unless the task is being killed.
  void draw();

  ov::_sSerial::_sVector3d m_vOrigin{0, 0, 0};
  ov::_sSerial::_sVector3d m_vReflect{0, 0, 0};
  ov::_sSerial::_sMatrix34 m_mtxRing = ov::_sSerial::_sMatrix34::unit;
  int m_iParticleNum = 0;
  std::unique_ptr<SParticle[]> m_pParticles;
  ov::_sSerial::_sColor8 m_colLine = ov::_sSerial::_sColor8::white;
  ov::_sSerial::_sColor8 m_colRing = ov::_sSerial::_sColor8::white;
  int m_iFrame = 0;
  int m_iLifeTime = 30;
  f32 m_fLineWidth = 0.0f;
};

// A TDamage in the current game task manager; null without one.
TDamage* new_Damage();
// A TExplosion set up from the collision query just made; null without a
// task manager.
TExplosion* new_Explosion(ov::_sSerial::_sVector3d& direction);
// Does nothing.
void new_BombDM(void* unused);
