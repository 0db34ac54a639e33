// VrbObjModuleSceneObject: the animated model that game objects embed, with
// the sequencer that plays it. One ixo::SceneObject built from a scene
// database of the banks, one animation per row of an animation table, and on
// top of them: sequences of animation steps switched by prioritised
// requests, an action layer with its own priorities, a stack of saved
// (sequence, step) positions, a cross-fade between consecutive animations,
// and the motion of the bone named "offset" handed to the owner so that its
// body can follow (or cancel) the animation.
//
//   VrbObjModuleSceneObject so;
//   so.initSceneObject("si_crew_01.efo", 2, kAnimations);   // rows 0 and 1
//   so.initSequence(3, kSequences);                         // plays sequence 0
//   ... each frame:
//   so.setWorldMatrix(&body);
//   so.processAll();            // requests, steps, motion, trees, advance
//   inverse.setInverse34(so.getMotionDelta());
//   body = body * inverse;      // a free owner follows the "offset" bone
//   so.draw();
//
// Requests made during a frame are resolved by the next processAll: a
// pending sequence request is replaced by one of the same or a higher
// priority, and is taken when its priority is not below the current
// sequence's; an action request replaces a pending one of a lower priority
// (or when forced) and is taken when no action is current or its priority is
// not below the current one's.
//
// Entering a sequence at a step that is already current does nothing unless
// a restart is forced; starting a step whose animation is already playing
// keeps it running (no restart, no cross-fade, the step number unchanged).
//
// What it refuses, each with one console line (dbgConsole::errPrintf) and
// nothing changed: a sequence, step or animation index outside its table, a
// requestSequenceAction for another sequence than the pending one, an
// endAction of another action than the current one. A model the banks do not
// give leaves no scene object: every frame step then does nothing and the
// node lookups answer null. A missing animation file leaves its row empty: a
// step naming it starts nothing and counts as ended.
//
// Ownership: the module owns the scene object (with its trees and
// animations), the row array, the stack and the shadow tree; the sequence,
// animation and name tables belong to the owner's static data and must
// outlive the module. Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "anim/Animation.h"
#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"

namespace ixo {
class SceneObject;
}  // namespace ixo

class VrbObjModuleSceneObject {
 public:
  // A row of an animation table: the ".ixo" file of the banks and a mirror
  // word, of which only the low byte counts (non-zero: bound mirrored).
  struct SAnimationTable {
    const char* path;
    u32 mirror;
  };
  // One step of a sequence.
  struct SSequenceStep {
    int animation;       // row of the animation table
    float speed;         // playback speed from the step's start
    int crossFade;       // frames; -1 the module's default, 0 or less none
    const void* option;  // list whose first 32-bit word is its entry count; may be null
    bool loop;           // play mode 2 (loop), else 1 (once)
  };
  enum CATEGORY : int { CATEGORY_DAMAGE = 2, CATEGORY_DEATH = 3 };
  struct SSequence {
    int category;  // 2 damage, 3 death, else ordinary
    int priority;
    int stepNum;  // at least 1
    const SSequenceStep* steps;
  };
  // Which step of the current sequence setSequenceAnimation starts.
  enum SAIDX : int { SAIDX_FIRST = 0, SAIDX_LAST = 1, SAIDX_CURRENT = 2 };

  static constexpr int kDefaultCrossFade = 10;
  static constexpr int kDamageFrames = 20;
  // Gates drawShadow for every module.
  static inline bool s_bEnableShadow = true;

  VrbObjModuleSceneObject();
  // Destroys the shadow tree's nodes and the scene object; frees the rows.
  virtual ~VrbObjModuleSceneObject();
  VrbObjModuleSceneObject(const VrbObjModuleSceneObject&) = delete;
  VrbObjModuleSceneObject& operator=(const VrbObjModuleSceneObject&) = delete;

  // ---- set-up and the frame
  // The model of scene database `model` on render layer 8's scene manager,
  // with the n rows of `table` (row i under id i + 1; a missing file leaves
  // the row empty, said by the banks). A model already built is kept (said).
  void initSceneObject(const char* model, int n, const SAnimationTable* table);
  void initSceneObject(const char* model) { initSceneObject(model, 0, nullptr); }
  // Installs the table; the first damage and death sequences become the
  // defaults while these are 0; enters sequence 0 at step 0.
  void initSequence(u32 n, const SSequence* const* table);
  // Lists of names ending with "END" (for getSeqNameTblNum/getActNameTblNum).
  void setSeqNameTbl(const char* const* names) { m_ppSeqNameTbl = names; }
  void setActNameTbl(const char* const* names) { m_ppActNameTbl = names; }
  // The base matrix of every tree.
  void setWorldMatrix(const ov::_sSerial::_sMatrix34* matrix);
  // The translation of tree 0's base matrix.
  void setTranslation(const ov::_sSerial::_sVector3d& position);
  // One frame: processAction, processSequence, processMotion, the trees'
  // world matrices (while m_bUpdateTree), the step's options, processPost.
  void processAll();
  void processAction();
  void processSequence();
  void processMotion();
  void processPost();
  void updateTree();
  void draw();
  void drawBody() { draw(); }
  // The shadow tree on render layer 11, when enabled and both shadow flags
  // are set (nothing sets them).
  void drawShadow();
  void initCharacter() {}
  void calc() {}
  void processAnimOptionData() {}
  void dispInfo() {}

  // ---- requests, resolved by the next processAll
  // Priority -1: the sequence's own. Returns the priority used.
  int requestSequence(int sequence, int priority);
  void requestSequenceAction(int sequence, int action, int actionPriority);
  void setDamageSequence();
  void setDeathSequence();
  void beginDamage();
  // Empties the stack, then requests the death sequence.
  void beginDeath();
  // Priority -1: the action number itself. Returns the priority used.
  int requestAction(int action, int priority, bool force);
  // Speed of the current animation from the next processAll, when
  // `sequence` (-1: any) is then current; dropped otherwise.
  void requestFrameSpeed(float speed, int sequence);
  void clearSequenceRequest();
  void clearActionRequest();
  void clearActionForSequence();

  // ---- direct control
  void setSequence(int sequence, int step);
  void setSequenceForce(int sequence, int priority, int step);
  // Nothing when the priority is below the current sequence's.
  void setSequenceNormal(int sequence, int priority, int step);
  void resetCurrentSequence();
  void setSequenceAnimation(int step);
  void setSequenceAnimation(SAIDX which);
  // The next step, or the sequence ended after the last one.
  void setNextSequenceAnimation();
  void setFrameSpeed(float speed);
  // The current animation stopped on its last playable frame (frame count
  // less 1): speed 0, that frame set on it and kept as the current frame.
  // Nothing without a current animation.
  void freezeOnLastFrame();
  // From the animation's own current frame, or from `frame`.
  void startAnimation(int animation, ixo::Animation::PLAY_MODE mode);
  void startAnimation(int animation, ixo::Animation::PLAY_MODE mode, float frame);
  // Stopped at frame 0.
  void stopAnimation(int animation);
  void setAction(int action, int priority);
  void endAction(int action);
  void setActionForSequence(int action, int priority) { m_actionForSequence = {action, priority}; }
  // Category 2 or 3; others are ignored.
  void setDefaultSequence(int category, int sequence);
  // The node of that name in tree 0 becomes the centre bone when there is
  // one; the centre position is taken again either way.
  void setCenterBone(const char* name);
  void calcCenterPos();

  // ---- the stack (back = top)
  void pushSequence();
  // The top pair; (-1, -1) when empty.
  std::pair<int, int> popSequence();
  // (sequence, 0) at the bottom; -1: the current sequence and step.
  void enqueueSequence(int sequence);
  void clearStack() { m_stack.clear(); }
  // Enters the top pair with its sequence's own priority; nothing when empty.
  void setNextSequence();

  // ---- queries (null / -1 / 0 where there is nothing)
  int getTreeNum() const;
  ov::_sTree* getTree(int i) const;
  ov::_sSceneNode* getSceneNode(const char* name) const;
  ov::_sSceneNode* getSceneNode(u32 index) const;
  int getNodeID(const char* name) const;
  ov::_sSerial::_sMatrix34* getNodeWorldMatrix(const char* name) const;
  ov::_sSerial::_sMatrix34* getNodeLocalMatrix(const char* name) const;
  const ov::_sSerial::_sMatrix34* getWorldMatrix() const;
  u32 getCenterBoneID() const { return m_ulCenterBone; }
  const ov::_sSerial::_sVector3d* getCenterPos() const { return &m_vCenterPos; }
  float getFrameSpeed() const;
  bool isInAction() const { return m_current.action != -1; }
  int getSequencePriority(int sequence) const;
  int getSequenceCategory(int sequence) const;
  int getDefaultSequence(int category) const;
  int getCurrentSequence() const { return m_current.sequence; }
  int getCurrentSequencePriority() const { return m_current.sequencePriority; }
  int getCurrentSequenceCategory() const { return getSequenceCategory(m_current.sequence); }
  int getCurrentSequenceAnimation() const { return m_current.step; }
  int getCurrentAction() const { return m_current.action; }
  int getCurrentActionPriority() const { return m_current.actionPriority; }
  int getActionForSequence() const { return m_actionForSequence.first; }
  int getActionForSequencePriority() const { return m_actionForSequence.second; }
  ixo::Animation* getCurrentAnimation() const { return m_current.anim; }
  int getCurrentAnimationIndex() const { return m_current.animation; }
  ixo::Animation* getAnimation(int animation) const;
  int getAnimPlayMode() const;
  int getAnimState() const;
  bool isCurrentAnimStop() const { return getAnimState() == ixo::Animation::STATE_STOP; }
  bool isCurrentAnimation(int animation) const;
  float getCurrentFrame() const { return m_fCurrentFrame; }
  float getLastFrame() const { return m_fLastFrame; }
  // This frame's advance passed frame f: last <= f <= current (false across
  // a wrap).
  bool isCurrentFrame(float f) const { return m_fLastFrame <= f && f <= m_fCurrentFrame; }
  bool hasSequenceRequest() const { return m_seqRequest.pending; }
  int getRequestedSequence() const { return m_seqRequest.sequence; }
  int getRequestedSequencePriority() const { return m_seqRequest.priority; }
  int getRequestedSequenceAction() const { return m_seqRequest.action; }
  int getRequestedSequenceActionPriority() const { return m_seqRequest.actionPriority; }
  bool hasActionRequest() const { return m_actRequest.pending; }
  int getRequestedAction() const { return m_actRequest.action; }
  int getRequestedActionPriority() const { return m_actRequest.priority; }
  ov::_sTree* getShadowTree() { return &m_shadowTree; }
  // The motion of the "offset" bone: the inverse of its move during the last
  // frame, expressed in its previous frame (identity when not computed).
  const ov::_sSerial::_sMatrix34& getMotionDelta() const { return m_matMotionDelta; }
  // Index of the name in the list; 0 when absent or without a list.
  int getSeqNameTblNum(const char* name) const { return nameIndex(m_ppSeqNameTbl, name); }
  int getActNameTblNum(const char* name) const { return nameIndex(m_ppActNameTbl, name); }
  bool hasSceneObject() const { return m_pSceneObject != nullptr; }
  u32 getSequenceNum() const { return m_ulSequenceNum; }
  int getAnimationNum() const { return m_iAnimationNum; }

  // What plays now (current) or played before (previous).
  struct Position {
    int action = -1;
    int actionPriority = -1;
    int animation = -1;  // row of the animation table
    int sequence = -1;
    int sequencePriority = 0;
    int step = -1;
    const SSequence* record = nullptr;
    ixo::Animation* anim = nullptr;  // the row's animation (current only)
  };

  ixo::SceneObject* m_pSceneObject = nullptr;
  ixo::Animation** m_ppAnimation = nullptr;  // m_iAnimationNum rows; the animations belong to the scene object
  int m_iAnimationNum = 0;
  u32 m_ulSequenceNum = 0;
  const SSequence* const* m_ppSequence = nullptr;
  bool m_bShadow = false;
  bool m_bShadowVisible = false;
  ov::_sTree m_shadowTree;
  Position m_current;
  Position m_previous;
  ixo::Animation* m_pFadeOutAnim = nullptr;  // the outgoing animation of a cross-fade
  float m_fCurrentFrame = 0.0f;              // of the current animation after this frame's advance
  float m_fLastFrame = 0.0f;                 // before it
  ov::_sSerial::_sMatrix34 m_matOffset = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_matOffsetPrev = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_matMotionDelta = ov::_sSerial::_sMatrix34::unit;
  u32 m_ulCenterBone = 0;  // node index in tree 0
  ov::_sSerial::_sVector3d m_vCenterPos = ov::_sSerial::_sVector3d::zero;
  int m_iFramesInSequence = 0;
  int m_iFramesInCategory = 0;
  int m_iLoopsInSequence = 0;  // wraps of the current animation since the sequence was entered
  int m_iFramesInStep = 0;
  int m_iCrossFade = kDefaultCrossFade;
  int m_iDefaultCrossFade = kDefaultCrossFade;
  int m_iOverrideCrossFade = 0;
  bool m_bOverrideCrossFade = false;  // m_iOverrideCrossFade for the next step only
  float m_fRequestedFrameSpeed = 1.0f;
  int m_iFrameSpeedSequence = -1;
  int m_iDamageTimer = 0;
  int m_iDefaultDamageSequence = 0;
  int m_iDefaultDeathSequence = 0;
  struct {
    bool pending = false;
    int sequence = -1, priority = -1, action = -1, actionPriority = -1;
  } m_seqRequest;
  struct {
    bool pending = false;
    int action = -1, priority = -1;
  } m_actRequest;
  std::pair<int, int> m_actionForSequence = {-1, -1};
  std::vector<std::pair<int, int>> m_stack;
  bool m_bSequenceEnded = false;
  bool m_bStepEnded = false;
  bool m_bAdvanceStep = false;    // owner: the next step now
  bool m_bAdvanceAtLoop = false;  // owner: the next step when the animation wraps
  bool m_bFrameSpeedPending = false;
  bool m_bDamageDeathEnabled = true;
  bool m_bCrossFadeEnabled = true;
  bool m_bHoldStepEnd = false;
  bool m_bForceSequenceRestart = false;
  bool m_bForceAnimationRestart = false;
  bool m_bSuppressMotionDelta = false;  // skip one motion-delta computation
  const char* const* m_ppSeqNameTbl = nullptr;
  const char* const* m_ppActNameTbl = nullptr;
  bool m_bUpdateTree = true;
  // The characters' one-shot motion flag, which the allied jeep sets on its
  // riders; kept here for the riders until the character kinds own it.
  bool m_bOneShotMotion = false;

 private:
  static int nameIndex(const char* const* table, const char* name);
  bool isSequence(int sequence) const;
  bool isAnimation(int animation) const { return animation >= 0 && animation < m_iAnimationNum; }
  // The already-current test before entering.
  bool isAt(int sequence, int step) const;
  // Previous priority = current; current = the given one.
  void takePriority(int priority);
  // Enters the sequence at the step (both checked).
  void enter(int sequence, int step);
  void refuse(const char* operation, const char* what, int index) const;
};
