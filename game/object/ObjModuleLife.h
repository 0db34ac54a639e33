// VrbObjModuleLife: hit points for a shootable object (props, spores, the
// chicken). Once a frame, after the object's collision module has recorded
// the frame's hits, calc takes the power of the last hit away; while the
// object survives it plays the damage effect and sound, and at death the
// enemy damage around it, the death effect and sound, the props it drops
// (and, when one of them is of type 4, a 3D sound object). The owner reads
// isDamage / isDeath and acts on them.
//
//   VrbObjModuleLife life;                                  // embedded, inactive
//   life.set(&sphere, 100.0f, "ef_break.fnr", 0x6B3C01, &body.m_matWorld);
//   life.setDeathOso(0, 4, -1, 5);                          // five props of type 4
//   life.calc();                                            // every frame
//   if (life.isDeath()) setTerminate(true);
//
// Hit points: a negative value never dies (every hit is a damage reaction);
// 0 dies on any hit, even of power 0. The first 13 calls (0.2 s) ignore
// everything. Effects, sounds and props appear at the translation of the
// matrix given to set (props get the whole matrix); without a matrix a death
// plays and drops nothing. The collision modules and the matrix are the
// owner's and must outlive the module.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

class VRBCollisionNoModelModule;
class VRBCollisionModelModule;

class VrbObjModuleLife {
 public:
  static constexpr int kNameSize = 64;
  static constexpr int kDeathOsoSlots = 3;
  static constexpr int kOsoTypeWithSound = 4;   // a death prop of this type adds a sound object
  static constexpr int kOsoSoundCue = 0x6B3C02;
  static constexpr float kOsoSoundLife = 5.0f;
  static constexpr float kOsoSoundDelay = 0.050000004f;  // the first float above 0.05
  static constexpr float kWait = 0.2f;

  VrbObjModuleLife() { init(); }
  ~VrbObjModuleLife() { finish(); }
  VrbObjModuleLife(const VrbObjModuleLife&) = delete;
  VrbObjModuleLife& operator=(const VrbObjModuleLife&) = delete;

  // Every field to its default: inactive.
  void init();
  // The module becomes the source of hits (the other kind cleared), hp the
  // hit points, the death effect (a name of 64 characters or more is
  // refused on the console: no effect), sound (-1 none) and matrix; active.
  void set(VRBCollisionNoModelModule* module, float hp, const char* deathEffect, int deathSound,
           ov::_sSerial::_sMatrix34* matrix);
  void set(VRBCollisionModelModule* module, float hp, const char* deathEffect, int deathSound,
           ov::_sSerial::_sMatrix34* matrix);
  void setHP(float hp) { m_fHP = m_fHPMax = hp; }
  void setPow(float a, float b, float c);
  void setEnemyPow(float power, float radius);
  // Death-prop slot 0, 1 or 2 (others ignored): type (-1 empty), variant
  // (negative: random) and count.
  void setDeathOso(int slot, int type, int variant, int count);
  void calc();
  bool isDeath() const { return m_bDeath; }
  bool isDamage() const { return m_bDamage; }
  bool isAttachOff() const { return m_bAttachOffOnHit && m_bHit; }
  // With m_bDeathOnFinish, an object that ends without having died plays
  // its death effect and sound and drops its props (no enemy damage, no
  // sound object).
  void finish();

  bool m_bActive;
  float m_fHP;
  float m_fHPMax;
  float m_fWait;  // seconds
  ov::_sSerial::_sMatrix34* m_pMatrix;
  bool m_bDeath;
  bool m_bDeathOnFinish;
  bool m_bDamage;
  bool m_bHit;
  bool m_bAttachOffOnHit;
  VRBCollisionNoModelModule* m_pNoModelModule;
  VRBCollisionModelModule* m_pModelModule;
  char m_szDeathEffect[kNameSize];
  int m_iDeathSound;
  char m_szDamageEffect[kNameSize];
  int m_iDamageSound;
  float m_fPow[3];
  float m_fEnemyPow;
  float m_fEnemyPowRadius;
  int m_iDeathOsoType[kDeathOsoSlots];
  int m_iDeathOsoVariant[kDeathOsoSlots];
  int m_iDeathOsoCount[kDeathOsoSlots];

 private:
  void setCommon(float hp, const char* deathEffect, int deathSound, ov::_sSerial::_sMatrix34* matrix);
  void effect(const char* name) const;
  void sound(int cue) const;
  void dropProps() const;
  void damageReaction() const;
};
