// VRBEnemySOModule: the animated body of an enemy and the engine that plays
// its species' sequence table (EnemySequence.h): one pending sequence
// request, one pending action request, a current action, a stack of
// sequences to resume and the automatic damage and death sequences.
//
// A sequence request is taken only at a priority at least the current
// sequence's; a pending request is replaced by one of equal or higher
// priority. An action request replaces a pending one only at a strictly
// higher priority, or when forced. Switching to a sequence lets the owner's
// ebSetSequenceFunc rewrite the sequence and step first.
//
// The model is built from the banks (initSceneObject, or initSceneObjectPoco
// over several frames): animation-table row i is registered under id i + 1;
// a missing file leaves its row null, and every operation on a row checks
// it. Without a model the frame's sequence and post steps do nothing and the
// owner's has-model flag stays clear.
//
// The motion step (processMotion) evaluates the poses: while a step blends,
// the previous animation is mixed into the current one per bone (the
// "offset" node, and with the pelvis flag the root and "j_pelvis", follow
// the new animation at once); then the root motion of the first tree's
// "offset" node is taken out of the pose and handed to the move module as
// the frame's displacement and rotation, so the model walks where its
// animation walks. A model without an "offset" node has no root motion
// (said once). calc runs the damage flash and the death fade, draw adds the
// model to the scene unless it is culled.
//
// Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemySequence.h"

class VRBEnemyBase;
namespace ov {
class _sNode;
class _sTree;
}  // namespace ov
namespace ixo {
class SceneObject;
class Animation;
}  // namespace ixo

class VRBEnemySOModule {
 public:
  using SAnimationTable = VRBEnemyAnimationTable;
  static constexpr int kDefaultBlendFrames = 10;
  static constexpr int kDamageFlashFrames = 20;
  // Screen culling of enemy models (on); off, every enemy draws wherever
  // it is.
  static inline bool s_bEnableCulling = true;

  // What plays (current) or played (previous).
  struct SBookmark {
    int action = -1;
    int actionPriority = -1;
    int animation = -1;  // row of the animation table
    int sequence = -1;
    int sequencePriority = 0;
    int step = -1;
    const SSequence* record = nullptr;
    ixo::Animation* anim = nullptr;
    float frame = 0;
  };

  explicit VRBEnemySOModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  // Releases the scene object and the row array.
  virtual ~VRBEnemySOModule();
  VRBEnemySOModule(const VRBEnemySOModule&) = delete;
  VRBEnemySOModule& operator=(const VRBEnemySOModule&) = delete;

  // Builds the model of scene database `model` of the banks and registers
  // the n rows of `table`. A model the banks cannot give leaves no scene
  // object and the has-model flag clear (the bank manager says why).
  void initSceneObject(const char* model, int n, const SAnimationTable* table);
  // The same over several calls: the first builds the object, each later
  // one registers the next `rowsPerCall` rows; 1 once the last row is in,
  // 0 before (and for every call without a model).
  void initSceneObjectPocoInit(int rowsPerCall);
  int initSceneObjectPoco(const char* model, int n, const SAnimationTable* table);
  // Scale by kind (1.6 for kind 13, 0.7 for 14 to 16) times the enemy
  // manager's; the radius of the kind's row.
  void initCharacter();

  int getTreeNum() const { return static_cast<int>(m_ulTreeNum); }
  // Tree n of the model; null outside the trees.
  ov::_sTree* getTree(int n) const;
  // World position of the centre bone as last taken (zero without a model).
  ov::_sSerial::_sVector3d getCenterPos() const { return m_vCenter; }
  u32 getCenterBone() const { return m_ulCenterBone; }
  u32 getCenterBoneID() const { return m_ulCenterBone; }
  bool isCulling() const { return m_bCulling; }

  // Placement and geometry. The root matrix of tree n; null, said on the
  // console, for a tree the model does not have.
  ov::_sSerial::_sMatrix34* getWorldMatrix(int n) const;
  // Tree 0's root matrix, then front, left and up from it.
  void setWorldMatrix(const ov::_sSerial::_sMatrix34* m);
  void setTranslation(const ov::_sSerial::_sVector3d& t);
  void setOffsetMatrix(const ov::_sSerial::_sMatrix34* m) { m_mtxOffset = *m; }
  const ov::_sSerial::_sMatrix34* getOffsetMatrix() const { return &m_mtxOffset; }
  void setScaleVector(const ov::_sSerial::_sVector3d& s) { m_vScale = s; }
  const ov::_sSerial::_sVector3d& getScaleVector() const { return m_vScale; }
  // Front, left and up: columns 2, 0 and 1 of tree 0's root matrix,
  // normalised; a column too short to normalise is said and kept raw.
  void calcFrontLeftUp();
  const ov::_sSerial::_sVector3d& getVecFront() const { return m_vFront; }
  const ov::_sSerial::_sVector3d& getVecLeft() const { return m_vLeft; }
  const ov::_sSerial::_sVector3d& getVecUp() const { return m_vUp; }
  // The named node of the tree becomes the centre bone (when there), then
  // the centre is taken in that tree.
  void setCenterBone(const char* name, u32 tree);
  void calcCenterPos(u32 tree);
  // Tree 0 rescaled to the scale and copied to the other trees, then every
  // world matrix.
  void updateTree();

  // Nodes. The index in the tree; 0, said on the console, when absent.
  u32 getNodeID(const char* name, u32 tree) const;
  // Every tree that has the name writes its tree and index (the last wins);
  // nothing is written when none has it.
  void getNodeID(const char* name, u32* tree, u32* id) const;
  // The named node of the first tree that has it; null when none.
  ov::_sNode* getSceneNode(const char* name) const;
  ov::_sNode* getSceneNode(u32 id, u32 tree) const;
  // World or local matrix of the named node of the first tree that has
  // it; null, said on the console, when none has it.
  ov::_sSerial::_sMatrix34* getNodeWorldMatrix(const char* name) const;
  ov::_sSerial::_sMatrix34* getNodeLocalMatrix(const char* name) const;
  // Copies the scene object into `target`.
  void clone(ixo::SceneObject* target) const;
  // Every tree to its default pose.
  void setDefaultDataSO();
  // Debug checks: NaN node matrices said ("Nan[matrix][row][column]:name"),
  // a bookmark's frame outside its animation said and clamped.
  static void checkNodeMatrix(ov::_sNode* node);
  static void checkMatrix(VRBEnemySOModule* module);
  static void checkAnimationFrame(const char* text, SBookmark& bookmark);
  void dispInfo() const {}

  // Installs the table: the first sequences of categories 0, 4 and 5 become
  // the defaults where none was set (0 for a category without one); the
  // default normal sequence starts at step 0.
  void initSequence(u32 n, const SSequence* const* table);
  // The tree count again from the scene object (0 without one).
  void setTreeNumber();
  void setSeqNameTbl(const char**) {}
  void setActNameTbl(const char** names) { m_ppActionNames = names; }

  // Requests (priority -1: the sequence's own, the action number itself).
  int requestSequence(int sequence, int priority);
  // Attaches an action to the pending request of that sequence; another
  // sequence is said on the console and changes nothing.
  void requestSequenceAction(int sequence, int action, int priority);
  int requestAction(int action, int priority, bool force);
  // Switches now (nothing for the current sequence and step unless a
  // restart is asked); a sequence outside the table is said and ignored.
  void setSequence(int sequence, int step);
  void setSequenceForce(int sequence, int priority, int step);
  void setSequenceNormal(int sequence, int priority, int step);
  void resetCurrentSequence();
  // Starts step n of the current sequence (a step outside it is ignored).
  void setSequenceAnimation(int step);
  void setNextSequenceAnimation();
  void pushSequence();
  // The top pair; (-1, -1) when empty.
  std::pair<int, int> popSequence();
  // (sequence, 0) at the bottom; -1: the current sequence and step.
  void enqueueSequence(int sequence);
  void clearStack() { m_stack.clear(); }
  // What follows a finished sequence: the stack's top, else (dead) the
  // fade once and the pose held, else the default normal sequence with the
  // action ended.
  void setNextSequence();
  void setAction(int action, int priority);
  // Ends the current action; another action is said and changes nothing.
  void endAction(int action);
  void setActionForSequence(int action, int priority) { m_accepted = {action, priority}; }
  void clearActionForSequence() { m_accepted = {-1, -1}; }
  void clearActionRequest();
  void clearSequenceRequest();
  void setDefaultSequence(int category, int sequence);
  int getDefaultSequence(int category) const;
  void setDamageSequence();
  void setDeathSequence();
  // Damage flash of 20 frames and the damage sequence.
  void beginDamage();
  // The stack emptied and the death sequence requested.
  void beginDeath();

  // The frame's steps. calc: the death fade while the life module's fade
  // runs with a length, else the damage flash's red tint in alternate
  // four-frame spans.
  void calc();
  // A pending action request becomes the accepted action when no action is
  // current or at a priority at least the current one's; cleared always.
  void processAction();
  void processSequence();
  void processMotion();
  void processPost();
  // Adds the model to the scene unless culling is on and its centre sphere
  // is out of view; drawBody adds it regardless.
  void draw();
  void drawBody();

  // Queries.
  int getCurrentSequence() const { return m_current.sequence; }
  int getCurrentSequenceAnimation() const { return m_current.step; }
  int getCurrentSequencePriority() const { return m_current.sequencePriority; }
  int getCurrentAction() const { return m_current.action; }
  int getCurrentActionPriority() const { return m_current.actionPriority; }
  bool isInAction() const { return m_current.action != -1; }
  const SSequenceAnim* getCurrentAnimData() const;
  bool hasSequenceRequest() const { return m_seqRequest.on; }
  int getRequestedSequence() const { return m_seqRequest.sequence; }
  int getRequestedSequencePriority() const { return m_seqRequest.priority; }
  int getRequestedSequenceAction() const { return m_seqRequest.action; }
  int getRequestedSequenceActionPriority() const { return m_seqRequest.actionPriority; }
  bool hasActionRequest() const { return m_actRequest.on; }
  int getRequestedAction() const { return m_actRequest.action; }
  int getRequestedActionPriority() const { return m_actRequest.priority; }
  int getActionForSequence() const { return m_accepted.first; }
  int getActionForSequencePriority() const { return m_accepted.second; }
  // -1 for a sequence outside the table.
  int getSequenceCategory(int sequence) const;
  int getSequencePriority(int sequence) const;
  int getCurrentSequenceCategory() const { return getSequenceCategory(m_current.sequence); }
  // The last animation update crossed frame f (last <= f < current).
  bool isCurrentFrame(float f) const { return m_previous.frame <= f && f < m_current.frame; }
  // Frame f passed this frame by an animation playing backwards.
  bool isCurrentFrameBackwards(float f) const { return m_current.frame < f && f <= m_previous.frame; }
  // The row's animation; null outside the registered rows.
  ixo::Animation* getAnimation(int row) const;
  bool isCurrentAnimation(int row) const;
  // Row operations; a row without an animation is ignored.
  void stopAnimation(int row);
  void startAnimation(int row, int mode);
  void startAnimation(int row, int mode, float frame);
  int getCurrentAnimation() const { return m_current.animation; }
  int getCurrentAnimLoopCount() const { return m_iLoopCount; }
  float getCurrentFrame() const { return m_current.frame; }
  float getLastFrame() const { return m_previous.frame; }
  int getFramesInSequence() const { return m_iFramesInSequence; }
  int getFramesInCategory() const { return m_iFramesInCategory; }
  int getFramesInStep() const { return m_iFramesInStep; }
  // Of the current animation (0 without one).
  int getAnimPlayMode() const;
  int getAnimState() const;
  bool isCurrentAnimStop() const { return getAnimState() == 0; }
  float getFrameSpeed() const;
  // The speed, divided by the z scale for a normal-category sequence.
  void setFrameSpeed(float speed);
  // Applied at the end of the next sequence step when `sequence` (-1: any)
  // is then current.
  void requestFrameSpeed(float speed, int sequence);
  // The option entries of the current step.
  int getAnimOptionDataNum() const;
  const SAnimOptionData* getAnimOptionData(int i) const;

  VRBEnemyBase* m_pOwner;
  ixo::SceneObject* m_pSceneObject = nullptr;
  u32 m_ulTreeNum = 0;
  u32 m_ulCenterBone = 0;
  ov::_sSerial::_sVector3d m_vCenter = ov::_sSerial::_sVector3d::zero;
  int m_iPocoStep = 0;
  int m_iPocoRowsPerCall = 1;
  int m_iPocoNextRow = 0;
  float m_fRequestedSpeed = 1.0f;
  int m_iSpeedSequence = 0;
  bool m_bFrameSpeedRequest = false;
  ixo::Animation** m_ppAnimation = nullptr;
  int m_iAnimationNum = 0;
  u32 m_ulSequenceNum = 0;
  const SSequence* const* m_ppSequence = nullptr;
  bool m_bCulling = true;
  float m_fCullRadius = 10;
  bool m_bPelvis = true;
  bool m_bSpeedCompensation = true;
  SBookmark m_current;
  SBookmark m_previous;
  ov::_sSerial::_sVector3d m_vScale = ov::_sSerial::_sVector3d::one;
  int m_iFramesInSequence = 0;
  int m_iFramesInCategory = 0;
  int m_iFramesInStep = 0;
  int m_iLoopCount = 0;
  int m_iBlendFrames = kDefaultBlendFrames;
  int m_iDefaultBlendFrames = kDefaultBlendFrames;
  int m_iBlendOverride = 0;
  bool m_bBlendOverride = false;
  int m_iDamageFlash = 0;
  int m_iDefault[3] = {-1, -1, -1};  // categories 0, 4, 5
  struct {
    bool on = false;
    int sequence = -1, priority = -1, action = -1, actionPriority = -1;
  } m_seqRequest;
  struct {
    bool on = false;
    int action = -1, priority = -1;
  } m_actRequest;
  std::pair<int, int> m_accepted = {-1, -1};
  std::vector<std::pair<int, int>> m_stack;  // the back is the top
  bool m_bSequenceFinished = false;
  bool m_bStepEnded = false;
  bool m_bAdvanceNow = false;
  bool m_bAdvanceAtEnd = false;
  bool m_bDamageDeath = true;
  bool m_bBlending = true;
  bool m_bHoldAtEnd = false;
  bool m_bRestartSequence = false;
  bool m_bRestartStep = false;
  const char** m_ppActionNames = nullptr;
  bool m_bRootMotionOnce = false;  // hand the next delta over whatever the frame
  bool m_bRootMotionOff = false;
  bool m_bNoOffsetSaid = false;
  ov::_sSerial::_sMatrix34 m_mtxOffset = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_mtxOffsetPrev = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_mtxOffsetDelta = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sVector3d m_vFront = {0, 0, 1};
  ov::_sSerial::_sVector3d m_vLeft = {1, 0, 0};
  ov::_sSerial::_sVector3d m_vUp = {0, 1, 0};

 private:
  // Previous priority = current; current = the sequence's own.
  void takePriority(int sequence);
  // Scene object and row array (steps 1 and 2 of a build); false without
  // a model.
  bool createSceneObject(const char* model, int n);
  void registerRow(const char* model, int row, const SAnimationTable& entry);
  // Trees, filter colour, has-model flag, centre bone and shadow caster.
  void finishSceneObject();
  void blend();
  void takeRootMotion();
  float compensated(float speed) const;
  bool isSequence(int sequence) const { return sequence >= 0 && static_cast<u32>(sequence) < m_ulSequenceNum; }
};
