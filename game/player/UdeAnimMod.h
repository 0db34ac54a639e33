// acpUdeAnimMod: one of a player's three arm and weapon models (kind 0 the
// left arm, 1 the right arm, 2 the weapon of a gun mode), a skinned model
// with its numbered motions and the decorations hanging from it.
//
//   acpUdeAnimMod& left = player.udeMods[0];
//   left.init(0, 0, 1);        // player 1's left arm, this stage's motions
//   left.setMotion(2, true);   // the small reaction, at the next exec
//   ... every frame: left.exec(); (placement) left.setWorldMatrix(&m); left.addmodel();
//   if (left.isMotionEnd()) ...
//
// Motions: the kind's common list numbered from 1, then the list of the
// stage the game loop plays when init runs (UdeAnimDataTbl*). A motion whose
// file is missing has loop flag -1: it never starts and counts as ended.
// Motion numbers above the count are clamped to the count with the console
// message "illegal UdeAnim:setMotion(Max:%d, request:%d)"; numbers below -1
// and a stage outside 0-7 are refused with a message (a stage outside 0-7
// loads the common list only).
//
// Animations advance only in addmodel (the scene object's update), once per
// frame; exec only starts, switches and ends them.
//
// Ownership: the scene object and the motion table belong to the animator
// (released by finish, which the destructor runs); the databases belong to
// the bank manager; the decorations are game tasks, terminated by finish.
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"

namespace ixo {
class SceneObject;
class Animation;
}  // namespace ixo

// One entry of a motion list: the animation file and its loop flag (1 loops,
// 0 plays once).
struct UdeAnimData {
  const char* file;
  s32 loop;
};

// Lengths [stage][player] and lists of the left arm, right arm and weapon;
// row 0 is the common list (and the list of stage 0).
extern const s32 UdeAnimDataTblSize_L[8][2];
extern const s32 UdeAnimDataTblSize_R[8][2];
extern const s32 UdeAnimDataTblSize_G[8][2];
extern const UdeAnimData* const UdeAnimDataTblTbl_L[8][2];
extern const UdeAnimData* const UdeAnimDataTblTbl_R[8][2];
extern const UdeAnimData* const UdeAnimDataTblTbl_G[8][2];

// The arm and weapon models are drawn (true at start).
extern bool g_bUdeDraw;
// The depth-bias value of their shapes while the bias is on (80 at start).
extern f32 g_fUdeBias;

class acpUdeAnimMod {
 public:
  enum : s32 { KIND_LEFT = 0, KIND_RIGHT = 1, KIND_WEAPON = 2 };
  enum : s32 { STATE_IDLE = 0, STATE_PLAYING = 1 };
  static constexpr s32 kStopRequest = -1;
  static constexpr int kStages = 8;

  acpUdeAnimMod() = default;
  ~acpUdeAnimMod();
  acpUdeAnimMod(const acpUdeAnimMod&) = delete;
  acpUdeAnimMod& operator=(const acpUdeAnimMod&) = delete;

  // Builds the model of (player, kind, mode), its motions and decorations;
  // releases what it held first. Weapon modes 0 and 4 have no model: a
  // scene object without trees.
  void init(int player, int kind, int gunMode);
  // Releases everything; nothing unless shown.
  void finish();
  // One step: a pending finish, or the start, switch or end of a motion.
  void exec();
  // Motion n at the next exec (-1 stops); `force` interrupts a once-motion.
  void setMotion(int n, bool force);
  void setMotionSpeed(float speed) { motionSpeed = speed; }
  // The animation's playing flag; false without one.
  bool getMotionStatus() const;
  bool isMotionEnd() const;
  void stopMotion();
  void finish_req();

  void initDecoration();
  void finishDecoration();
  int getNullDecorationId() const;
  void execDecoration() {}

  // Advances (unless paused) and queues the model when it is drawn.
  void addmodel();
  // The root matrix of the first tree; nothing without one.
  void setWorldMatrix(const ov::_sSerial::_sMatrix34* m);
  // Depth bias of every shape: 127 and g_fUdeBias when on, 0 and 0 when off.
  void setModelDepthBias(int on);

  // The loop flag of motion n (1 loops, 0 once, -1 not loaded); -1 outside
  // 1..motionCount.
  s32 loopOf(s32 n) const;

  s32 kind = 0;
  s32 index = 0;
  s32 mode = 0;
  u8 shown = 0;
  u8 finishReq = 0;
  s32 state = STATE_IDLE;
  s32 motion = 0;
  s32 motionReq = 0;
  s32 motionCount = 0;
  s32* motionTable = nullptr;
  u8 motionForce = 0;
  f32 motionSpeed = 1.0f;
  ixo::SceneObject* sceneObject = nullptr;
  ixo::Animation* animation = nullptr;
  s32 decorationIds[2] = {-1, -1};

 private:
  // The animation of motion n, or null.
  ixo::Animation* animationOf(s32 n) const;
  // Starts the animation of `motion` when its file was loaded.
  void startMotion(s32 n);
  // Whether the animation plays (false without one).
  bool playing() const;
  void addDecoration(int id);
};

// Model file of an animator; null for weapon modes without a model.
const char* udeModelName(int player, int kind, int gunMode);
