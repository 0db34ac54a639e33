// A boss's HUD pieces.
//
// VRBEnemyLifeMeterModule: the boss's life gauge, three slots of the layout
// table (bar, drained bar, frame). The bar shows the life at once; the
// drained bar holds the old value for 20 frames after a change and then
// moves to the new life in 20 equal steps (a change while it holds or
// drains starts again from the value it shows). It lives in the boss's
// module container and runs last each frame, so the gauge already shows the
// frame's damage.
//
// EffectBlur: a trail layout bound to a joint matrix of a boss, shown while
// one of the boss's sequences runs, up to an end frame.
//
//   blur.set(jointMatrix, "mn_boss_cutter01.fnr");   // hidden
//   blur.request(3, 36.0f);                          // shown
//   blur.calc(sequence, frame);                      // every frame: hides itself
//
// A blur whose set obtained no slot ignores request, calc, dispON and
// dispOFF. The destructors free the slots. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"

class VRBEnemyBase;
class VRBEnemyBossBase;

class VRBEnemyLifeMeterModule {
 public:
  static constexpr int kSlotNum = 3;
  enum SLOT : s32 { SLOT_BAR = 0, SLOT_DRAINED = 1, SLOT_FRAME = 2 };
  static constexpr int kHold = 20;   // frames the drained bar holds
  static constexpr int kDrain = 20;  // frames it takes to drain

  // The owner's life as the last seen and shown value; the slots made.
  explicit VRBEnemyLifeMeterModule(VRBEnemyBase* owner);
  // Frees the slots.
  virtual ~VRBEnemyLifeMeterModule();
  VRBEnemyLifeMeterModule(const VRBEnemyLifeMeterModule&) = delete;
  VRBEnemyLifeMeterModule& operator=(const VRBEnemyLifeMeterModule&) = delete;

  // One frame: a new life restarts the countdown; the drained value
  // follows; the HUD places the bars.
  void calc();
  // Stores the switch and shows or hides the slots.
  void setDispSwitch(bool on);
  void draw() {}

  // The owner's life (0 without a container).
  float life() const;

  VRBEnemyBase* m_pOwner;
  VRBEnemyBossBase* m_pBoss;
  int m_iFrame = 0;
  s32 m_iSlot[kSlotNum] = {-1, -1, -1};
  float m_fLastLife = 0;
  float m_fDrop = 0;   // shown value minus the new life at the last change
  float m_fShown = 0;  // the drained bar's value
  int m_iCountdown = 0;
  bool m_bDisp = true;
};

class EffectBlur {
 public:
  EffectBlur() = default;
  // Frees the slot.
  ~EffectBlur();
  EffectBlur(const EffectBlur&) = delete;
  EffectBlur& operator=(const EffectBlur&) = delete;

  // Starts the layout following the matrix (must outlive the blur), hidden;
  // false when no slot was had (no matrix, no table or no such layout).
  bool set(ov::_sSerial::_sMatrix34* matrix, const char* layoutFile);
  // Shown until the sequence changes or the frame reaches endFrame.
  void request(int sequence, float endFrame);
  // Every frame with the boss's sequence and frame.
  void calc(int sequence, float frame);
  void dispON();
  void dispOFF();

  s32 m_iSlot = -1;
  bool m_bShown = false;
  bool m_bSetUp = false;
  float m_fEndFrame = -1.0f;
  int m_iSequence = -1;

 private:
  void show(bool on);
};
