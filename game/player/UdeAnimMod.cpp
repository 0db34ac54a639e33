/*
 * Runs one arm or weapon model for a player: init builds the scene object, loads numbered
 * animations and hangs decorations on named nodes, and finish undoes it all. Callers don't touch
 * the animation directly. setMotion only stores a request, and exec later turns it into a start, a
 * switch or a stop, so motionReq, motion and state together form a small state machine. A frame
 * runs exec, then setWorldMatrix, then addmodel, which advances the pose and queues the drawing.
 * Most calls do nothing until init has set shown.
 */
#include "game/player/UdeAnimMod.h"

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/State.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "engine/task/Task.h"
#include "game/object/ObjPlayerDecoration.h"
#include "game/player/PlayerLocal.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"

bool g_bUdeDraw = true;
f32 g_fUdeBias = 80.0f;

namespace {

// Scene object arguments: 64 animation slots, one blend layer of 32 entries.
constexpr u32 kAnimSlots = 64, kBlendLayers = 1, kBlendEntries = 32;
constexpr s8 kDepthBiasOn = 127;

// Each member points to an array of pairs, so both are indexed [stage][player], the same way as
// the tables they refer to.
struct KindTables {
  const s32 (*size)[2];
  const UdeAnimData* const (*list)[2];
};
// Indexed by kind, so the rows must stay in the order KIND_LEFT, KIND_RIGHT, KIND_WEAPON.
constexpr KindTables kTables[3] = {
    {UdeAnimDataTblSize_L, UdeAnimDataTblTbl_L},
    {UdeAnimDataTblSize_R, UdeAnimDataTblTbl_R},
    {UdeAnimDataTblSize_G, UdeAnimDataTblTbl_G},
};

// Arm models by player; weapon models by gun mode (0 and 4 have none).
constexpr const char* kArmModels[2][2] = {{"si_arm_r_l.efo", "si_arm_r_r.efo"}, {"si_arm_m_l.efo", "si_arm_m_r.efo"}};
constexpr const char* kWeaponModels[6] = {nullptr, "ny_fal_game.efo", "ny_oar.efo", "ny_slingshot.efo", nullptr,
                                          "tt_guide_map_opened.efo"};

// Decoration nodes of the left arms, by player, and their maximum stretch.
struct ChainNode {
  const char* node;
  f32 maxStretch;
};
constexpr ChainNode kChains[2][2] = {{{"j_tm_beads01", 0.05f}, {"j_tm_beads02", 0.25f}},
                                     {{"j_tm_lband01", 0.05f}, {"j_tm_lband02", 0.05f}}};
// Link parameters: mass, damping, follow rate, spring stiffness, spring
// damping, restitution, (maximum stretch by chain), stretch-change limit.
constexpr f32 kChainMass = 0.5f, kChainDamping = 0.5f, kChainFollow = 0.0f, kChainStiffness = 1.2f,
              kChainSpringDamping = 0.8f, kChainRestitution = 0.5f, kChainStretchLimit = 3.0f;
constexpr f32 kChainGravity = -16.0f;
constexpr const char* kStrapNode = "ny_fal";

// Null for a missing object or one without trees, as with weapon modes 0 and 4; callers test for
// it instead of checking the mode.
ov::_sTree* firstTree(const ixo::SceneObject* o) {
  return o != nullptr && o->_treeNumber > 0 ? o->_pTreeArray[0] : nullptr;
}

// Null when the tree or the named node is absent, which lets a model lack a decoration node
// without failing.
ov::_sSerial::_sMatrix34* worldMatrixOf(ov::_sTree* tree, const char* name) {
  if (tree == nullptr) return nullptr;
  const ov::_sNode* node = tree->getNodeByName(name);
  return node != nullptr ? tree->getNodeWorldMatrix(node->ulNodeIndex) : nullptr;
}

}  // namespace

// The arm kinds 0 and 1 double as the column of kArmModels. Any other kind is looked up by gun
// mode, and both players share those weapon files.
const char* udeModelName(int player, int kind, int gunMode) {
  if (player < 0 || player > 1) return nullptr;
  if (kind == acpUdeAnimMod::KIND_LEFT || kind == acpUdeAnimMod::KIND_RIGHT) return kArmModels[player][kind];
  return gunMode >= 0 && gunMode < 6 ? kWeaponModels[gunMode] : nullptr;
}

acpUdeAnimMod::~acpUdeAnimMod() { finish(); }

// Finishes the old model before validating, so a bad player or kind leaves the animator empty with
// shown at 0. A missing bank manager or database still yields a scene object, only without loaded
// content.
void acpUdeAnimMod::init(int player, int kind_, int gunMode) {
  motionSpeed = 1.0f;
  index = player;
  kind = kind_;
  mode = gunMode;
  finish();
  if (index < 0 || index > 1 || kind < KIND_LEFT || kind > KIND_WEAPON) {
    g_dbgConsole.errPrintf("illegal UdeAnim:init(player:%d, kind:%d)\n", index, kind);
    return;
  }

  const char* model = udeModelName(index, kind, mode);
  ov::_sSerial::_sSceneDatabase* db =
      model != nullptr && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  ov::_sSceneManager* manager = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
  sceneObject = new ixo::SceneObject(manager, db, true, ~0u, kAnimSlots, kBlendLayers, kBlendEntries);
  if (g_pFNScene != nullptr && g_pFNScene->m_iState == vrbFNScene::kStateIdle) setModelDepthBias(1);
  shown = 1;

  // The common list, then the list of the stage being played. A stage
  // outside the tables would read past them: the common list only.
  int stage = pGameLoop != nullptr ? pGameLoop->m_iStage : 0;
  if (stage < 0 || stage >= kStages) {
    g_dbgConsole.errPrintf("illegal UdeAnim:init(stage:%d)\n", stage);
    stage = -1;
  }
  const KindTables& t = kTables[kind];
  const s32 common = t.size[0][index];
  const s32 extra = stage >= 0 ? t.size[stage][index] : 0;
  motionCount = common + extra;
  // At least one element is allocated, even for an empty list.
  motionTable = new s32[static_cast<size_t>(motionCount > 0 ? motionCount : 1)];
  for (s32 j = 1; j <= motionCount; ++j) {
    // Motion numbers start at 1 and run on from the common list into the stage list. For player
    // 1's left arm in stage 1, common is 19: j = 19 reads common entry 18 and j = 20 reads stage
    // entry 0. With stage -1, extra is 0, so the stage row is never indexed.
    const UdeAnimData& e = j <= common ? t.list[0][index][j - 1] : t.list[stage][index][j - 1 - common];
    ixo::AnimDatabase* anim = g_pBankManager != nullptr ? g_pBankManager->getAnimDatabase(e.file, 0) : nullptr;
    const bool added = anim != nullptr && sceneObject->addResource(anim, static_cast<u32>(j), true, false) != 0;
    motionTable[j - 1] = added ? e.loop : -1;
  }

  state = STATE_IDLE;
  motion = motionReq = 0;
  motionForce = 0;
  decorationIds[0] = decorationIds[1] = -1;
  initDecoration();
}

// The order matters: decorations are told to end while the tree they were attached to still
// exists, and the depth bias is reset while the shapes can still be reached through the scene
// object.
void acpUdeAnimMod::finish() {
  if (!shown) return;
  finishDecoration();
  setModelDepthBias(0);
  sceneObject->destroy();
  delete sceneObject;
  sceneObject = nullptr;
  delete[] motionTable;
  motionTable = nullptr;
  motionCount = 0;
  animation = nullptr;
  state = STATE_IDLE;
  motion = motionReq = 0;
  shown = 0;
}

// Motion 0 means none and gives -1, so playing() is false when no motion is current.
s32 acpUdeAnimMod::loopOf(s32 n) const {
  return motionTable != nullptr && n >= 1 && n <= motionCount ? motionTable[n - 1] : -1;
}

ixo::Animation* acpUdeAnimMod::animationOf(s32 n) const {
  if (sceneObject == nullptr || n < 1 || static_cast<u32>(n) > sceneObject->_animationNumber) return nullptr;
  return sceneObject->_pAnimationArray[n - 1];
}

// Needs the animation member set for n beforehand; exec assigns it from animationOf just before
// calling this.
void acpUdeAnimMod::startMotion(s32 n) {
  if (animation == nullptr || loopOf(n) == -1) return;
  animation->start(loopOf(n) == 1 ? ixo::Animation::PLAY_LOOP : ixo::Animation::PLAY_ONCE, 0.0f);
}

bool acpUdeAnimMod::playing() const {
  return animation != nullptr && loopOf(motion) != -1 && animation->_state == ixo::Animation::STATE_PLAY;
}

// Only the latest request is kept, so a second call before exec replaces the first. Request 0
// counts as no request and cancels a waiting one. With 28 motions, 40 is clamped to 28.
void acpUdeAnimMod::setMotion(int n, bool force) {
  // A number below -1 (stage events pass theirs unchecked) names no slot.
  if (n < kStopRequest || n > motionCount) {
    g_dbgConsole.errPrintf("illegal UdeAnim:setMotion(Max:%d, request:%d)\n", motionCount, n);
    if (n < kStopRequest) return;
    n = motionCount;
  }
  motionReq = n;
  motionForce = force;
  // Every accepted request resets the speed, so setMotionSpeed has to be called after setMotion to
  // have an effect.
  motionSpeed = 1.0f;
}

// Handles one transition per call. The checks go from the pending finish to the idle state, then
// to a running motion without a request, a stop request, and last a switch to another motion.
void acpUdeAnimMod::exec() {
  if (!shown) return;
  if (finishReq) {
    finish();
    finishReq = 0;
    return;
  }
  if (state == STATE_IDLE) {
    if (motionReq == 0) return;
    motionForce = 0;
    if (motionReq == kStopRequest) {
      animation = nullptr;
      motionReq = 0;
      return;
    }
    animation = animationOf(motionReq);
    startMotion(motionReq);
    motion = motionReq;
    motionReq = 0;
    // The state becomes playing even when the file was not loaded; the next exec without a request
    // finds nothing playing and returns to idle.
    state = STATE_PLAYING;
    return;
  }
  if (motionReq == 0) {
    // A loop stays current until something is requested. A once-motion falls through here on the
    // first exec after its animation has left the play state.
    if (loopOf(motion) == 1 || playing()) return;
    if (animation != nullptr) animation->stop(0.0f);
    state = STATE_IDLE;
    motion = 0;
    return;
  }
  if (motionReq == kStopRequest) {
    // Without force, the stop waits while the animation plays: motionReq stays at -1, so later
    // calls test again.
    if (motionForce || !playing()) {
      if (animation != nullptr) animation->stop(0.0f);
      animation = nullptr;
      state = STATE_IDLE;
      motion = motionReq = 0;
    }
    motionForce = 0;
    return;
  }
  // A once-motion still playing keeps a request without force waiting.
  if (!motionForce && loopOf(motion) != 1 && playing()) return;
  if (animation != nullptr) animation->stop(0.0f);
  animation = animationOf(motionReq);
  // motion still holds the old number here, so the flag is looked up with motionReq.
  if (animation != nullptr && loopOf(motionReq) != -1) animation->_speed = motionSpeed;
  startMotion(motionReq);
  motion = motionReq;
  motionReq = 0;
  motionForce = 0;
}

// Looks only at the animation, not at state or the loop flag, unlike isMotionEnd.
bool acpUdeAnimMod::getMotionStatus() const {
  return animation != nullptr && animation->_state == ixo::Animation::STATE_PLAY;
}

// A request counts only once exec has started it: right after setMotion on an idle animator this
// still returns true. A playing loop never ends by this test.
bool acpUdeAnimMod::isMotionEnd() const { return !(state == STATE_PLAYING && playing()); }

void acpUdeAnimMod::stopMotion() {
  if (animation != nullptr) animation->stop(0.0f);
  state = STATE_IDLE;
  motionReq = 0;
  motionForce = 1;
}

// Stops the motion now but leaves the release to the next exec; addmodel already skips the model
// in between.
void acpUdeAnimMod::finish_req() {
  if (!shown) return;
  stopMotion();
  finishReq = 1;
}

// Returns the first free slot, or -1 when both are taken.
int acpUdeAnimMod::getNullDecorationId() const {
  for (int i = 0; i < 2; ++i) {
    if (decorationIds[i] == -1) return i;
  }
  return -1;
}

void acpUdeAnimMod::addDecoration(int id) {
  const int slot = getNullDecorationId();
  if (slot >= 0) decorationIds[slot] = id;
}

// Ends existing decorations first, so a repeated call doesn't pile them up. Left arms get up to
// two chains, weapon mode 1 gets one strap, and right arms get none.
void acpUdeAnimMod::initDecoration() {
  finishDecoration();
  ov::_sTree* tree = firstTree(sceneObject);
  if (kind == KIND_LEFT) {
    for (const ChainNode& c : kChains[index]) {
      if (getNullDecorationId() < 0) break;
      ov::_sSerial::_sMatrix34* m = worldMatrixOf(tree, c.node);
      if (m == nullptr) {
        if (index == 1) g_dbgConsole.errPrintf("EM:%s \n", c.node);
        continue;
      }
      TObjTensionalMass* chain = new_ObjTMPlayerDecoration01(m, tree, index + 1);
      if (chain == nullptr) continue;
      chain->m_tm.setPramAllTM(kChainMass, kChainDamping, kChainFollow, kChainStiffness, kChainSpringDamping,
                               kChainRestitution, c.maxStretch, kChainStretchLimit);
      chain->m_tm.m_vGravity.y = kChainGravity;
      addDecoration(chain->m_iID);
    }
  } else if (kind == KIND_WEAPON && mode == 1) {
    ov::_sSerial::_sMatrix34* m = worldMatrixOf(tree, kStrapNode);
    if (m != nullptr && getNullDecorationId() >= 0) {
      const int id = index == 0 ? new_ObjRopePlayer_ArmsGunDecoration01(m) : new_ObjRopePlayer_ArmsGunDecoration02(m);
      if (id != -1) addDecoration(id);
    }
  }
}

// Decorations are held by id and looked up again here, and the cast skips a null result or a task
// of another type. Termination is only requested; the slots are freed at once.
void acpUdeAnimMod::finishDecoration() {
  for (s32& id : decorationIds) {
    if (id != -1) {
      auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<vud::ULong>(id)));
      if (auto* o = dynamic_cast<TObjBase*>(task)) o->setTerminate(true);
    }
    id = -1;
  }
}

void acpUdeAnimMod::addmodel() {
  if (!g_bUdeDraw || !playerlocal::sceneIdle() || !shown || finishReq || sceneObject == nullptr) return;
  // While paused, the update is skipped but the model is still queued, so it stays visible in its
  // last pose.
  if (!g_ctxDebug.isUpdatePaused() && !g_bContinuePause) sceneObject->update();
  sceneObject->addScene();
}

void acpUdeAnimMod::setWorldMatrix(const ov::_sSerial::_sMatrix34* m) {
  if (ov::_sTree* tree = firstTree(sceneObject)) tree->mtxBase = *m;
}

// Walks every shape of every model node in all trees, skipping models without a header and shapes
// without a state.
void acpUdeAnimMod::setModelDepthBias(int on) {
  if (sceneObject == nullptr) return;
  for (u32 t = 0; t < sceneObject->_treeNumber; ++t) {
    for (const auto& [nodeIndex, node] : sceneObject->_pTreeArray[t]->mapModelNode) {
      const ov::_sModel* model = node->getModel();
      ov::_sSerial::_sShapeHeader* header = model != nullptr ? model->getShapeHeader() : nullptr;
      if (header == nullptr) continue;
      for (s32 i = 0; i < header->shape.getSize(); ++i) {
        ov::_sSerial::_sState* st = header->shape[i] != nullptr ? header->shape[i]->state : nullptr;
        if (st == nullptr) continue;
        st->depthBias = on ? kDepthBiasOn : 0;
        st->depthBiasRate = on ? g_fUdeBias : 0.0f;
      }
    }
  }
}
