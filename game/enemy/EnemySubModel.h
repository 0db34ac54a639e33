// VRBSOModule: a secondary animated model that an enemy carries or shows
// beside its own body (the characters a boss grabs), drawn in the game's
// main render layer at a matrix the owner gives each frame. Much lighter
// than the enemy's own scene-object module: a list of animations and a
// simple table whose rows say which animation plays, how fast, once or
// looping, and whether the next row follows when it ends. A stack of pushed
// rows lets the owner play an interrupting row and come back.
//
//   static const VRBSOModule::SSimpleAnimationTable kRows[] = {
//       {0, 1.0f, 1, 1},   // animation 0 once, then the next row
//       {1, 0.7f, 2, 0}};  // animation 1 looping at 0.7
//   VRBSOModule sub;
//   sub.initAnimation("model.efo", animations, 2);
//   sub.initAnimationTable(kRows, 2);
//   sub.setAnimationTableIndex(0, false);
//   ... each frame: sub.calc(&jointMatrix); sub.draw();
//
// A missing model or animation file is a console line ("cannot find %s\n");
// a row naming a missing animation starts nothing but still shows the
// model. Rows outside the table are refused with a console line. The table
// is the caller's static data and must outlive the module. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "anim/Animation.h"
#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "game/enemy/EnemySequence.h"

namespace ixo {
class SceneObject;
}  // namespace ixo

class VRBSOModule {
 public:
  // One row of static data (16 bytes).
  struct SSimpleAnimationTable {
    s32 animation;  // index into the animation list
    f32 speed;      // playback speed
    s32 mode;       // ixo::Animation::PLAY_MODE: 1 once, 2 loop
    s32 chain;      // non-zero: when the animation ends, the next row follows
  };
  static constexpr int kStackReserve = 10;

  VRBSOModule();
  virtual ~VRBSOModule();
  VRBSOModule(const VRBSOModule&) = delete;
  VRBSOModule& operator=(const VRBSOModule&) = delete;

  // Loads the model (its database from the bank manager) with one animation
  // slot per entry of the list, and the list's animations (entry i in slot
  // i + 1, mirrored as the entry says). A second call replaces the first.
  void initAnimation(const char* modelFile, const VRBEnemyAnimationTable* animations, unsigned long n);
  // Stores the table (not copied).
  void initAnimationTable(const SSimpleAnimationTable* rows, int count);

  // Empties the pushed rows, then switches to the row unless it is already
  // current and force is false.
  void setAnimationTableIndex(int row, bool force);
  // The same, the pushed rows left alone.
  void setAnimationTableIndex0(int row, bool force);
  // Unless the row is already current and force is false: pushes the
  // current row (-1 too) and switches to the row.
  void pushSetAnimationTableIndex(int row, bool force);
  // Removes and returns the top pushed row; -1 when none is pushed.
  int popAnimationTableIndex();
  // -1 when nothing is pushed; the top for n = -1; else the n-th pushed row
  // from the bottom (-1 past the pushed rows).
  int getPushedAnimationTableIndex(int n) const;
  // The row that would follow the current one: the top pushed row (removed
  // from the stack); else current + 1 when the current row chains and is not
  // the last; else -1.
  int getNextAnimation();
  // Goes on with the following row as a row's end does in calc; false when
  // there is none (the model then hides), true otherwise.
  bool nextAnimation();
  int getAnimationTableIndex() const { return m_iIndex; }

  // Animation i of the list directly: start it with the mode from its
  // current frame and make it current; stop it at frame 0 (and forget it
  // when current); set its speed. Nothing for a missing animation.
  void startAnimation(int i, ixo::Animation::PLAY_MODE mode);
  void stopAnimation(int i);
  void setAnimationFrameSpeed(int i, float speed);

  // One frame: the joint's world matrix into the model (null keeps the last
  // one), the animations stepped, and at the end of a once row the next row
  // (chained or popped) or, with none, the model hidden.
  void calc(const ov::_sSerial::_sMatrix34* matrix);
  // While playing, queues the model's trees.
  void draw();
  // The first tree's world matrix; null without a model.
  ov::_sSerial::_sMatrix34* getWorldMatrix() const;

  bool isPlaying() const { return m_bPlaying; }
  ixo::SceneObject* getSceneObject() const { return m_pSceneObject.get(); }
  // Animation i of the list; null when missing or outside the list.
  ixo::Animation* getAnimation(int i) const;
  ixo::Animation* getCurrentAnimation() const { return m_pAnimation; }
  int getPushedNum() const { return static_cast<int>(m_Stack.size()); }

 private:
  bool validRow(int row) const;
  // The common step of the setters, nextAnimation and calc.
  void switchRow(int row);
  // What calc does when a once row has ended.
  bool followRow();

  std::unique_ptr<ixo::SceneObject> m_pSceneObject;
  std::vector<ixo::Animation*> m_ppAnimation;  // entries belong to the model
  ixo::Animation* m_pAnimation = nullptr;
  const SSimpleAnimationTable* m_pTable = nullptr;
  int m_iIndex = -1;
  int m_iIndexNum = 0;
  bool m_bPlaying = false;
  std::vector<int> m_Stack;
  // The animation of the row left last and its frame, for the next calc.
  ixo::Animation* m_pLeftAnimation = nullptr;
  f32 m_fLeftFrame = 0.0f;
};

static_assert(sizeof(VRBSOModule::SSimpleAnimationTable) == 16, "a row is 16 bytes of static data");
