/*
 * Steps, settles and draws a bone chain that hangs from a physics body, and builds the ready-made
 * chains from a table. Each named factory picks a row of kChains, from which makeChain constructs
 * the object, attaches it, composes its offset and sets the link values; the debug spawner borrows
 * a row's model and values but attaches to nothing. Afterwards calc drives the object once per
 * frame. Tree and chain both take their base from the body's world matrix, which the chain is
 * given by pointer, so the object must stay at one address.
 */
#include "game/object/ObjChain.h"

#include <cmath>

#include "engine/math/Math2.h"
#include "game/layout/FNScene.h"
#include "game/object/ObjBoneTurn.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using objbone::positionOf;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// A missing scene player counts as no scene.
bool sceneInProgress() { return g_pFNScene != nullptr && !g_pFNScene->m_bIdle; }

// Column c is where the matrix sends local axis c, so columns 0 and 2 are the object's X and Z
// axes in the world.
_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

}  // namespace

TObjChain::TObjChain(const char* model, const char* rootNode, bool rootFlag) { init(model, rootNode, rootFlag); }

TObjChain::TObjChain(const char* model, const char* rootNode, bool rootFlag, _sMatrix34* follow)
    : TObjChain(model, rootNode, rootFlag) {
  // Set only after the delegated constructor, whose init resets the body. No owner is recorded and
  // the attach mode stays 0, so the matrix behind the pointer has to outlive the chain.
  m_body.m_pAttachMatrix = follow;
}

// Runs while all three members still exist, so the chain is finished before the tree it drives is
// destroyed.
TObjChain::~TObjChain() { finish(); }

void TObjChain::init(const char* model, const char* rootNode, bool rootFlag) {
  // No bank manager, a null name and a failed lookup all end as a null database and take the same
  // inert path.
  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr && model != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  if (database != nullptr) {
    m_tree.initialize(getSceneManager(), database);
  } else {
    m_tree.destroy();  // a rebuild from a missing model keeps no old bones
  }
  m_body.init();
  // The hold makes calcModule settle the chain once when it runs out, after the body has reached
  // its place.
  m_body.m_iHoldCount = 1;
  // The tree has to be filled or emptied before this, because the root node is looked up in it.
  m_chain.initRoot(&m_tree, rootNode, &m_body.m_matWorld, rootFlag);
  if (!hasChain()) {
    g_dbgConsole.errPrintf("TObjChain: no single node \"%s\" in \"%s\"\n", rootNode != nullptr ? rootNode : "",
                           model != nullptr ? model : "");
  }
  // Replaces the base default, which would end the object on an attach loss; setAttach chooses the
  // real mode later.
  m_eAttachMode = ATTACHMODE_NONE;
}

int TObjChain::setAttach(_sMatrix34* m, int ownerId, ATTACHMODE mode) {
  m_body.setAttach(m, ownerId);
  m_eAttachMode = mode;
  return m_iID;
}

void TObjChain::finish() {
  m_body.finish();
  m_chain.finish();
}

void TObjChain::calc() {
  // An object that ended in this check does no further step, though its task is deleted only after
  // the frame's walk.
  if (alivetimer()) calcModule();
}

void TObjChain::draw() {
  // An inert chain stops here every frame, so a failed model costs no drawing.
  if (!s_bDrawAll || !m_bDrawOn || !hasChain()) return;
  m_body.draw();
  m_tree.addScene();  // into the tree's own scene manager
}

void TObjChain::calcModule() {
  // Comes before the inert test so that an attach loss still reaches the object; the alive check
  // acts on it in the next frame.
  stepObjectBody(*this, m_body);
  if (!hasChain()) return;
  m_chain.calcFrontUpdate();
  // The base must be this frame's body matrix before the update, or the bones would trail their
  // owner by a frame.
  m_tree.mtxBase = m_body.m_matWorld;
  m_tree.update();

  const VrbObjModulePhysicsCore& b = m_body;
  if (b.m_pAttachMatrix != nullptr && !b.m_bGunStrap1 && !b.m_bGunStrap2 && !b.m_bFollowCamera) {
    // The hold count has three states here: above 0 the body is held, 0 is the first frame after
    // the hold, below 0 it runs freely. Cuts are looked for only in the last state.
    if (b.m_iHoldCount < 0 && sceneInProgress()) {
      // A cut or a teleport of the scene: the chain settles where it now
      // hangs instead of flying across the screen.
      const _sVector3d jump = positionOf(b.m_matWorld) - positionOf(b.m_matWorldPrev);
      // Compares squares to spare a root: 64 is 8 units squared. A jump of (6, 5, 2) gives 65 and
      // settles, one of (4, 4, 4) gives 48 and does not.
      if (ov::_sSerial::dot(jump, jump) > 64.0f) m_chain.idleSec(1.0f);
      // 0.1 pi is 18 degrees in one frame. Two axes are tested because a turn about X leaves X
      // where it was and shows only on Z, and the reverse.
      const float limit = 0.1f * ov::_sMath::PI;
      if (getRot(column(b.m_matWorld, 0), column(b.m_matWorldPrev, 0)) > limit ||
          getRot(column(b.m_matWorld, 2), column(b.m_matWorldPrev, 2)) > limit) {
        m_chain.idleSec(1.0f);
      }
    } else if (b.m_iHoldCount == 0) {
      m_chain.idleSec(1.0f);
    }
  }
  m_chain.calcLearUpdate();
}

namespace {

// The offset of a factory is built from the identity by steps: "pre" turns
// about the parent's axes (R M), "post" ones about the offset's own (M R,
// M T); the fur starts from the inverse bind pose of one of its nodes.
enum class Step { kNone, kPreRx, kPreRy, kPreRz, kPostRx, kPostT, kInverseOfNode };
// Entries a row leaves out are zeroed, which makes them kNone, so a row may list fewer than four
// steps.
struct OffsetStep {
  Step kind;
  float x = 0.0f, y = 0.0f, z = 0.0f;  // degrees in x for turns; a translation
  const char* node = nullptr;
};
// kOwner ties the chain's life to an owner id; kFollowForever uses the matrix alone and ignores
// the id.
enum class Attach { kOwner, kFollowForever };
// Single bits, combined with | in a row: the hair's two make 3.
enum Extra : unsigned { kShadowNoSelf = 1, kHairHoldAndGravity = 2, kHoldWhileNoScene = 4, kEndless = 8 };
constexpr int kUnchanged = -1;

struct ChainRow {
  const char* who;
  const char* model;
  const char* root;
  int jointMode;
  Attach attach;
  OffsetStep offset[4];
  int bodyMode;  // kUnchanged: the body's 0
  int linkMode;  // kUnchanged: the links' 1
  float linkR;   // below 0: unchanged
  // mass, damping, angular damping, pull, stretch, target, target change,
  // restitution
  float values[8];
  unsigned extras;
};

// model, root node, joint mode, attach, offset steps, body and link
// collision modes, link radius, link values, extra steps
constexpr ChainRow kChains[] = {
    {"new_ObjChain_MireHair",
     "si_nhair.efo",
     "j_nhair_mass_02",
     0,
     Attach::kOwner,
     {{Step::kPreRy, -90}, {Step::kPreRz, -120}, {Step::kPostT, 0, 1.168f, -0.648f}, {Step::kPostRx, 17.5f}},
     1,
     1,
     0.3f,
     {0.1f, 0.0f, 0.1f, 0.4f, 10, 4, 12, 0.5f},
     kShadowNoSelf | kHairHoldAndGravity},
    {"new_ObjChain_stage1_Boss_Arm",
     "tt_cobalt_spider_fur.efo",
     "j_fur5_L",
     0,
     Attach::kOwner,
     {{Step::kInverseOfNode, 0, 0, 0, "j_fur7_L"}, {Step::kPreRz, 60}},
     kUnchanged,
     2,
     -1.0f,
     {0.1f, 0.0f, 1.0f, 0.0f, 1, 2, 4, 0.5f},
     kHoldWhileNoScene | kEndless},
    {"new_ObjChain_stage3_Boss_Hige",
     "su_mantis_antenna.efo",
     "j_mantis_antenna_mass_03",
     5,
     Attach::kOwner,
     {{Step::kPreRy, 90}},
     1,
     2,
     0.3f,
     {0.1f, 0.3f, 20, 0.0f, 16, 4, 12, 0.5f},
     0},
    {"new_ObjChain_stage5_Boss_Hige",
     "su_butterfly_antenna.efo",
     "j_buantenna_mass_03",
     0,
     Attach::kOwner,
     {{Step::kPreRy, 90}},
     1,
     2,
     0.3f,
     {0.1f, 0.1f, 20, 0.1f, 16, 4, 12, 0.5f},
     0},
    {"new_ObjChain_ArmsGunDecoration01",
     "ny_strap.efo",
     "j_strap5",
     0,
     Attach::kFollowForever,
     {{Step::kPostT, 0, -0.199f, 3.648f}},
     kUnchanged,
     kUnchanged,
     -1.0f,
     {0.1f, 0.02f, 0.1f, 0.0f, 0.3f, 2, 2, 0.5f},
     kEndless},
};
// Indexes kChains, so both must keep the same order; the assertion below compares only their
// lengths and would not notice two rows exchanged.
enum Row { kMireHair, kStage1BossArm, kStage3BossHige, kStage5BossHige, kArmsGunDecoration01, kChainRows };
static_assert(sizeof kChains / sizeof kChains[0] == kChainRows);

// Takes degrees and turns counterclockwise seen from the axis tip: turn(1, 90) carries +Z onto +X.
_sMatrix34 turn(int axis, float degrees) {
  const float a = degrees * ov::_sMath::PI / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  _sMatrix34 r = _sMatrix34::unit;
  const int p = (axis + 1) % 3, q = (axis + 2) % 3;  // axis p turns toward axis q
  r.m[p][p] = c;
  r.m[p][q] = -s;
  r.m[q][p] = s;
  r.m[q][q] = c;
  return r;
}

// The inverse of a node's world matrix in the fresh tree; the identity for
// a missing node or a singular matrix.
_sMatrix34 inverseOfNode(const ov::_sTree& tree, const char* name) {
  const ov::_sNode* node = tree.getNodeByName(name);
  const _sMatrix34* world = node != nullptr ? tree.getNodeWorldMatrix(node->ulNodeIndex) : nullptr;
  if (world == nullptr) return _sMatrix34::unit;
  const auto& m = world->m;
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // A mirrored matrix has a negative determinant and gives the identity too. The row's later steps
  // still apply on top of it.
  if (!(det > ov::_sMath::EPSILON)) return _sMatrix34::unit;
  _sMatrix34 inverse;
  inverse.setInverse34(*world);
  return inverse;
}

// Steps run in table order, each on the result so far. For the hair this gives Rz(-120) x Ry(-90)
// x T x Rx(17.5), so the translation (0, 1.168, -0.648) becomes (0.648, 1.168, 0) after the Y turn
// and is then turned about Z.
_sMatrix34 offsetOf(const ChainRow& row, const ov::_sTree& tree) {
  _sMatrix34 m = _sMatrix34::unit;
  for (const OffsetStep& s : row.offset) {
    switch (s.kind) {
      case Step::kNone: break;
      case Step::kPreRx: m = turn(0, s.x) * m; break;
      case Step::kPreRy: m = turn(1, s.x) * m; break;
      case Step::kPreRz: m = turn(2, s.x) * m; break;
      case Step::kPostRx: m = m * turn(0, s.x); break;
      case Step::kPostT: m = m * objbone::translation({s.x, s.y, s.z}); break;
      // Replaces the matrix instead of multiplying it, so it belongs first in a row; earlier steps
      // would be lost.
      case Step::kInverseOfNode: m = inverseOfNode(tree, s.node); break;
    }
  }
  return m;
}

TObjChain* makeChain(Row which, _sMatrix34* m, int ownerId) {
  const ChainRow& row = kChains[which];
  // Tested before the new, since the constructor joins the task system and needs its manager.
  if (!TObjBase::canCreate(row.who)) return nullptr;
  TObjChain* chain = row.attach == Attach::kFollowForever ? new TObjChain(row.model, row.root, true, m)
                                                          : new TObjChain(row.model, row.root, true);
  if ((row.extras & kShadowNoSelf) != 0) setStateShadowCasterReceiverNoSelf(&chain->m_tree, false);
  if (row.attach == Attach::kOwner) chain->setAttach(m, ownerId, TObjBase::ATTACHMODE_END);
  // Needs the finished tree, because a step may read a node's matrix from it.
  chain->m_body.m_matAttachOffset = offsetOf(row, chain->m_tree);
  if (row.bodyMode != kUnchanged) chain->m_body.setCollisionMode(row.bodyMode);
  VrbObjModuleChain& links = chain->m_chain;
  links.setJointMode(row.jointMode);
  if (row.linkMode != kUnchanged) links.setCollisionMode(row.linkMode);
  if (row.linkR >= 0.0f) links.setCollisionRAll(row.linkR);
  const float* v = row.values;
  links.setPramAllChain(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  if ((row.extras & kHairHoldAndGravity) != 0) {
    chain->m_body.m_iHoldCount = 1;
    // Gravity is held per link, so the whole list is walked, not just the root.
    for (VrbObjModuleChain* l = &links; l != nullptr; l = l->m_pNext) l->m_vGravity.y = -40.0f;
  }
  // Endless concerns the timer only: a chain with an owner still ends when the attach is lost.
  if ((row.extras & kEndless) != 0) chain->m_fAliveTime = TObjBase::kEndless;
  // Decided once, at creation: outside a story scene the body is held for a count of 3 in place of
  // init's 1.
  if ((row.extras & kHoldWhileNoScene) != 0 && !sceneInProgress()) chain->m_body.m_iHoldCount = 3;
  return chain;
}

// 0 stands for no object. An inert chain still has its id, so a nonzero id does not prove that
// anything is drawn.
int idOf(const TObjChain* chain) { return chain != nullptr ? chain->m_iID : 0; }

}  // namespace

int new_ObjChain_MireHair(_sMatrix34* m, int ownerId) { return idOf(makeChain(kMireHair, m, ownerId)); }
int new_ObjChain_stage1_Boss_Arm(_sMatrix34* m, int ownerId) { return idOf(makeChain(kStage1BossArm, m, ownerId)); }
int new_ObjChain_stage3_Boss_Hige(_sMatrix34* m, int ownerId) { return idOf(makeChain(kStage3BossHige, m, ownerId)); }
TObjChain* new_ObjChain_stage5_Boss_Hige(_sMatrix34* m, int ownerId) { return makeChain(kStage5BossHige, m, ownerId); }
// The -1 is a filler: this row follows for ever, and makeChain does not look at the id.
int new_ObjChain_ArmsGunDecoration01(_sMatrix34* m) { return idOf(makeChain(kArmsGunDecoration01, m, -1)); }

TObjChain* new_ObjChain(void*) {
  if (!TObjBase::canCreate("new_ObjChain")) return nullptr;
  // Only the model, root and link values are taken from the row; its joint mode, link collision
  // mode and offset are not applied.
  const ChainRow& fur = kChains[kStage1BossArm];
  auto* chain = new TObjChain(fur.model, fur.root, true);
  const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
  // Without a game camera the body simply stays where init put it. With one, only the position is
  // set and the rotation is kept.
  if (camera != nullptr) {
    const _sVector3d ahead = getVecNormalize(camera->vTarget - camera->vPosition);
    objbone::setPosition(&chain->m_body.m_matWorld, camera->vPosition + ahead * 30.0f);
  }
  // Held where it was put: no fall, no stage.
  chain->m_body.m_vGravity = _sVector3d::zero;
  chain->m_body.setCollisionMode(1);
  const float* v = fur.values;
  chain->m_chain.setPramAllChain(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  return chain;
}
