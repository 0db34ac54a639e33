// The ride vehicle's set-up by stage, its collision bodies and its release.
#include "anim/AnimDatabase.h"
#include "anim/SceneObject.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/database/SceneDatabase.h"
#include "game/collision/VRBPal.h"
#include "game/player/Vehicle.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/EventModule.h"

// Indexed by motion number; row 0 is empty because motion 0 means none. The second value, copied
// to m_iElephantMotionFlag at set-up, is 1 for a motion that loops and 0 for one that plays once.
// Rows 4, 5 and 6 are the parts of one attack, and execMotion's chain phases request 5 and then 6.
const ElephantAnimData ElephantAnimDataTbl[kElephantMotions] = {
    {nullptr, 0},
    {"kw_ehead_stand01.ixo", 0},
    {"kw_ehead_run01.ixo", 1},
    {"kw_ehead_attack01a.ixo", 0},
    {"kw_ehead_attack02a.ixo", 0},
    {"kw_ehead_attack02b.ixo", 1},
    {"kw_ehead_attack02c.ixo", 0},
    {"kw_ehead_attack03.ixo", 0},
    {"kw_ehead_attack04.ixo", 0},
};

namespace {

// What each stage rides. model: a scene database (into the model tree, or
// the elephant's scene object); collision: the polygon body; subMode < -1:
// left as it is.
struct StageVehicle {
  int stage;
  const char* model;
  bool elephant;
  const char* collision;
  s32 kind;
  s32 subMode;
};
// setUpStage compares with exactly this value, so another negative sub mode would be stored as it
// is.
constexpr s32 kSubModeKept = -2;
// stage  model                    elephant  collision                    kind                      sub mode
constexpr StageVehicle kStageVehicles[] = {
    {1, "su_jeep01.efo", false, "col_colli_jeep1.pvo", acpVehicle::KIND_JEEP, 0},
    {2, "ny_powerboat_game.efo", false, "col_colli_powerboat01.pvo", acpVehicle::KIND_WALK, 1},
    {3, nullptr, false, "col_colli_jeep1.pvo", acpVehicle::KIND_WALK, 3},
    {5, "su_elephant01.efo", true, nullptr, acpVehicle::KIND_ELEPHANT, kSubModeKept},
    {6, "su_helicopter.efo", false, nullptr, acpVehicle::KIND_HELI, 0},
    {7, nullptr, false, "col_colli_jeep1.pvo", acpVehicle::KIND_WALK, 0},
};
// Used for any stage without a row, such as 4. It shares stage 1's jeep model and collision but
// has the walk kind, so its body radius is 15 instead of 28.
constexpr StageVehicle kOtherStage = {-1, "su_jeep01.efo", false, "col_colli_jeep1.pvo", acpVehicle::KIND_WALK, 0};

const StageVehicle& vehicleOf(int stage) {
  for (const StageVehicle& row : kStageVehicles) {
    if (row.stage == stage) return row;
  }
  return kOtherStage;
}

// Body radius by kind; kinds outside the table get 0.
//                              walk   jeep   boat  tube   climb elephant heli spline
constexpr f32 kBodyRadius[] = {15.0f, 28.0f, 0.0f, 15.0f, 0.0f, 30.0f, 0.0f, 0.0f};
// Relies on KIND_SPLINE being the last kind; a kind added after it needs a radius and a new bound
// both here and in setBodyColRadius.
static_assert(sizeof kBodyRadius / sizeof kBodyRadius[0] == acpVehicle::KIND_SPLINE + 1, "one radius per kind");

}  // namespace

// Each resource is tested before it is let go, so this also works with nothing set up; setUpStage
// calls it on entry and terminate calls it again.
void acpVehicle::releaseStage() {
  if (m_pColliObj != nullptr) {
    // The module is detached from the collision object before the link taken in setUpStage is
    // given back.
    m_ModelModule.unlink();
    m_ModelModule.initObject(nullptr, 0);
    m_pColliObj->unlink();
    m_pColliObj = nullptr;
  }
  if (m_pElephant != nullptr) m_pElephant->destroy();
  m_pElephant.reset();
  // This pointer came from the elephant's animation array, so it must not outlive the elephant;
  // the same goes for the neck matrix below.
  m_pMotion = nullptr;
  m_iPlayState = m_iMotionNow = m_iMotionReq = m_iModeReq = m_iModeMotion = m_iMotionPhase = 0;
  m_bMotionInterrupt = false;
  m_pNeckMatrix = nullptr;
  // Clears any -1 left by a missing file, so it does not carry over to the next stage.
  for (s32& flag : m_iElephantMotionFlag) flag = 0;
  if (m_bTree) m_tree.destroy();
  m_bTree = false;
  // These nodes belong to the tree destroyed just above.
  m_pNodeEngine1 = m_pNodeEngine2 = m_pNodePropeller = nullptr;
}

// Releases the previous stage's vehicle, then builds the new one from its row. If the model is
// missing, the collision, kind, sub mode and body sphere are still set.
void acpVehicle::setUpStage(int stage) {
  releaseStage();
  const StageVehicle& row = vehicleOf(stage);
  ov::_sSceneManager* manager = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
  ov::_sSerial::_sSceneDatabase* database =
      row.model != nullptr && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(row.model, 0) : nullptr;
  if (database != nullptr) {
    setStateShadowCasterReceiver(database, false);
    if (row.elephant) {
      m_pElephant = std::make_unique<ixo::SceneObject>(manager, database, true, 0xFFFFFFFFu, 32, 1, 32);
      for (int m = 1; m < kElephantMotions; ++m) {
        ixo::AnimDatabase* motion = g_pBankManager->getAnimDatabase(ElephantAnimDataTbl[m].file, 0);
        if (motion == nullptr) {
          // The other motions still load; execMotion sees -1 and does not start this one.
          m_iElephantMotionFlag[m] = -1;
          continue;
        }
        m_pElephant->addResource(motion, static_cast<u32>(m), true, false);
        m_iElephantMotionFlag[m] = ElephantAnimDataTbl[m].loop;
      }
      ov::_sNode* neck =
          m_pElephant->_treeNumber > 0 ? m_pElephant->_pTreeArray[0]->getNodeByName("j_spine2") : nullptr;
      // Keeps the address of the node's world matrix, not a copy, so readers see its current
      // value. The type is checked first because the cast itself checks nothing.
      m_pNeckMatrix = neck != nullptr && neck->hasType(ov::_sNode::TYPE_SCENE_NODE)
                          ? &static_cast<ov::_sSceneNode*>(neck)->mtxW
                          : nullptr;
      // The standing motion; the play state was reset to 0, so the first execMotion starts it.
      m_iMotionReq = 1;
    } else if (database->getSkeletonNumber() > 0) {
      m_tree.initialize(manager, database, database->getSkeleton(0));
      // Tells releaseStage that there is a tree to destroy; a model without a skeleton gets none.
      m_bTree = true;
      auto sceneNode = [&](const char* name) -> ov::_sSceneNode* {
        ov::_sNode* node = m_tree.getNodeByName(name);
        return node != nullptr && node->hasType(ov::_sNode::TYPE_SCENE_NODE) ? static_cast<ov::_sSceneNode*>(node)
                                                                            : nullptr;
      };
      // A model without a node of this name, or with one of another type, leaves the pointer null,
      // so users must test it.
      m_pNodeEngine1 = sceneNode("Engine1");
      m_pNodeEngine2 = sceneNode("Engine2");
      m_pNodePropeller = sceneNode("propeller_main_ctrl");
    }
  }
  if (row.collision != nullptr && g_pBankManager != nullptr) {
    palvoren::Object* object = g_pBankManager->getPalvorenObject(row.collision, 0);
    m_pColliObj = object != nullptr ? VRBPal::CollisionObject::dynamicCast(object) : nullptr;
    if (m_pColliObj != nullptr) {
      // Balanced by the unlink in releaseStage.
      m_pColliObj->link();
      m_ModelModule.initObject(m_pColliObj, 0);
      m_ModelModule.setMatrixPtr(&m_mtxPlaced, 0);
    }
  }
  m_iKind = row.kind;
  // The elephant's row keeps the sub mode from before the stage change.
  if (row.subMode != kSubModeKept) m_iSubMode = row.subMode;
  // Starts with radius 0; setBodyColRadius sets the real one at the end and needs m_iKind to be
  // stored already.
  m_BodyModule.initSphere(0.0f);
  m_BodyModule.setMatrixPtr(&m_mtxPlaced);
  m_BodyModule.setPriority(VRBBodyCollisionModule::PRIO_1);
  setBodyColRadius();
}

// Looks the radius up by the current kind, so it must be called again whenever the kind changes:
// the jeep gets 28, the elephant 30 and the helicopter 0.
void acpVehicle::setBodyColRadius() {
  m_fBodyRadius = m_iKind >= 0 && m_iKind <= KIND_SPLINE ? kBodyRadius[m_iKind] : 0.0f;
  m_BodyModule.setRadius(m_fBodyRadius);
}

void acpVehicle::terminate() {
  releaseStage();
  m_pAnimator.reset();
  delete_EventModule(m_pEventVehicle);
  delete_EventModule(m_pEventSound);
  delete_EventModule(m_pEventType);
  delete_EventModule(m_pEventShader);
  delete_EventModule(m_pEventShaderLS);
  // A negative channel means none is held; resetting it to -1 keeps a second call from releasing
  // the same handle again.
  if (m_iEngineChannel >= 0) test_release_osq_handle(m_iEngineChannel);
  m_iEngineChannel = -1;
}
