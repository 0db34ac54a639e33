/*
 * Plays loop, shot and crush animations on the blend bones of plant models and switches between
 * them on collisions. init looks the data up by kind, and setUp builds the bones, animation tables
 * and collision from it. In a frame ctrlFunc has to run first, as it sets the screen flag the
 * others read; calcFunc then poses the bones, advances the frame and lets collisions choose the
 * next animation, and drawFunc hands the model to the scene manager. Plants share the calc and
 * draw tallies and the speed factor; VRBArrangeObject_ctrlPlant zeroes the tallies.
 */
#include "game/object/arrange/ArrangePlant.h"

#include <algorithm>
#include <cstring>

#include "anim/AnimDatabase.h"
#include "anim/Animator.h"
#include "anim/SceneElementProperty.h"
#include "audio/frontend/vrb_audio.h"
#include "engine/database/SceneDatabase.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/collision/VRBPal.h"
#include "game/enemy/EnemyBase.h"
#include "game/object/ObjBase.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;

float VRBArrangeObjectPlant::s_fFrameSpeedTimes = 1.0f;
int VRBArrangeObjectPlant::s_iCntCalcMax = 64;
int VRBArrangeObjectPlant::s_iCntDrawMax = 44;
int VRBArrangeObjectPlant::s_iCntCalc = 0;
int VRBArrangeObjectPlant::s_iCntDraw = 0;

namespace {

// Each table is indexed by animation id: loop, shot, crush. Entry 0 matters most, as setUp falls
// back on it for the other two.
constexpr const char* kPlantAAnims[] = {"si_plant_a_roop.ixo", "si_plant_a_shot.ixo", "si_plant_a_crush.ixo"};
constexpr const char* kAshAnims[] = {"si_ash_roop00.ixo", "si_ash_shot00.ixo", "si_ash_crush00.ixo"};
constexpr const char* kReedAnims[] = {"si_reed_roop00.ixo", "si_reed_shot00.ixo", "si_reed_crush00.ixo"};
constexpr const char* kBananaAnims[] = {"si_banana_roop.ixo", "si_banana_shot.ixo", "si_banana_crush.ixo"};
constexpr const char* kLipstickAnims[] = {"si_lipstick_roop00.ixo", "si_lipstick_shot00.ixo",
                                          "si_lipstick_crush00.ixo"};
constexpr const char* kFernAnims[] = {"si_fern_roop.ixo", "si_fern_shot.ixo", "si_fern_crush.ixo"};
// The rope and the vine shoot nothing: their loop stands in for the shot.
constexpr const char* kRopeAnims[] = {"si_rope_roop00.ixo", "si_rope_roop00.ixo", "si_rope_crush00.ixo"};
constexpr const char* kVineAnims[] = {"si_vine_roop00.ixo", "si_vine_roop00.ixo", "si_vine_crush00.ixo"};
constexpr const char* kSugarAnims[] = {"si_sugar_roop00.ixo", "si_sugar_shot00.ixo", "si_sugar_crush00.ixo"};

constexpr _sVector3d kNoOffset = {0, 0, 0};

// A blend is over once its weight has fallen by this three times.
constexpr float kBlendStep = 0.25f;

_sMatrix34 localOf(const _sQuaternion& q, const _sVector3d& t) { return ixo::localMatrix(t, q, {1, 1, 1}); }

}  // namespace

// model, skeleton, animations, visibility radius, body radius, collision
// file, body-sphere offset
constexpr SArrangeObject SI_PLANT_A = {"plants/si_plant_a/si_plant_a.efo", "si_plant_a", kPlantAnimNum, kPlantAAnims,
                                       27, 15, "col_colli_yure_ye_shita_kusa_m_a.pvo", kNoOffset};
constexpr SArrangeObject SI_ASH = {"plants/si_ash/si_ash.efo", "si_ash", kPlantAnimNum, kAshAnims,
                                   120, 15, "col_colli_yure_ye_ash_common.pvo", kNoOffset};
constexpr SArrangeObject SI_REED = {"plants/si_reed/si_reed.efo", "si_reed", kPlantAnimNum, kReedAnims,
                                    45, 15, "col_colli_yure_ye_ashi_b.pvo", kNoOffset};
constexpr SArrangeObject SI_BANANA = {"plants/si_banana/si_banana.efo", "si_banana", kPlantAnimNum, kBananaAnims,
                                      55, 17, "col_colli_yure_ye_banana_b.pvo", kNoOffset};
constexpr SArrangeObject SI_LIPSTICK = {"plants/si_lipstick/si_lipstick.efo", "si_lipstick", kPlantAnimNum,
                                        kLipstickAnims, 38, 16, "col_colli_yure_ye_palm_lipstick_a.pvo", kNoOffset};
constexpr SArrangeObject SI_FERN = {"plants/si_fern/si_fern.efo", "si_fern", kPlantAnimNum, kFernAnims,
                                    32, 20, "col_colli_yure_ye_shida_b.pvo", kNoOffset};
// The rope and the vine name no collision file. updateCollision then skips the hit test, so they
// answer to their body sphere alone, which setUp moves by the offset given here.
constexpr SArrangeObject SI_ROPE = {"plants/si_rope/si_rope.efo", "si_rope", kPlantAnimNum, kRopeAnims,
                                    45, 13, nullptr, SI_ROPE_COLOFFSET};
constexpr SArrangeObject SI_VINE = {"plants/si_vine/si_vine.efo", "si_vine", kPlantAnimNum, kVineAnims,
                                    45, 13, nullptr, SI_VINE_COLOFFSET};
constexpr SArrangeObject SI_SUGAR = {"plants/si_sugar/si_sugar.efo", "si_sugar", kPlantAnimNum, kSugarAnims,
                                     58, 19, "col_colli_yure_ye_palm_sugar_b.pvo", kNoOffset};

// Indexed by kind, with no plant for 0. The order is relied on elsewhere: setUp tests for 7 and 8
// (rope and vine), getBodyHitFunc for 1 and 5 (si_plant_a and lipstick).
constinit const std::array<const SArrangeObject*, kPlantKindNum> SAO_TBL = {
    nullptr, &SI_PLANT_A, &SI_ASH, &SI_REED, &SI_BANANA, &SI_LIPSTICK, &SI_FERN, &SI_ROPE, &SI_VINE, &SI_SUGAR};

namespace {

// This and the two lookups below pass a missing bank manager or database on as null, so calls can
// be chained and the result tested once.
ov::_sSerial::_sSceneDatabase* sceneOf(int kind) {
  return g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(getOsoModelName(kind), 0) : nullptr;
}

ov::_sSerial::_sSkeleton* skeletonOf(ov::_sSerial::_sSceneDatabase* db, const char* name) {
  return db != nullptr ? db->getSkeletonByName(name) : nullptr;
}

ixo::AnimDatabase* animOf(const char* name) {
  return g_pBankManager != nullptr && name != nullptr ? g_pBankManager->getAnimDatabase(name, 0) : nullptr;
}

}  // namespace

// Asks in order of dependence, since the skeleton comes out of the model, and reports the first
// lack. A missing shot or crush does not count: setUp plays the loop for them.
bool VRBArrangeObjectPlant::buildable(int kind, const SArrangeObject& d) {
  const char* missing = nullptr;
  ov::_sSerial::_sSceneDatabase* db = sceneOf(kind);
  if (db == nullptr) {
    missing = "model";
  } else if (skeletonOf(db, d.skeleton) == nullptr) {
    missing = "skeleton";
  } else if (d.animNum < 1 || animOf(d.anims[0]) == nullptr) {
    missing = "loop animation";
  }
  if (missing == nullptr) return true;
  g_dbgConsole.errPrintf("arranged plant %d (%s): no %s, not built\n", kind, d.skeleton, missing);
  return false;
}

VRBArrangeObjectPlant::VRBArrangeObjectPlant(int kind, VRBArrangeArrayElem& element, const SArrangeObject& d,
                                             const _sMatrix34& matrix)
    : VRBArrangeObjectBase(kind, element) {
  // Neutral values for entries no pose has filled yet: updateMatrix stores as many as the current
  // animation has animators, and a blend into one with more reads beyond them.
  for (_sQuaternion& q : m_qHold) q = _sQuaternion::unit;
  for (_sVector3d& v : m_vHold) v = {0, 0, 0};
  init(kind, d, matrix);
}

VRBArrangeObjectPlant::~VRBArrangeObjectPlant() { terminate(); }

void VRBArrangeObjectPlant::init(int kind, const SArrangeObject& d, const _sMatrix34& matrix) {
  m_matWorld = matrix;
  m_iKind = kind;
  m_iCrushSECnt = 0;
  m_bInScreen = 0;
  m_bBlend = 0;
  m_fBlendWeight = 0;
  m_fFrame = 0;
  m_iAnimID = PLANT_ANIM_NONE;
  m_fMaxScale = 1;
  s_iCntCalc = 0;
  s_iCntDraw = 0;
  m_pDesc = &d;

  ov::_sSerial::_sSceneDatabase* db = sceneOf(kind);
  ixo::AnimDatabase* anims[kPlantAnimNum] = {};
  for (int a = 0; a < kPlantAnimNum && a < d.animNum; ++a) anims[a] = animOf(d.anims[a]);
  setUp(d, db, skeletonOf(db, d.skeleton), anims);
}

// The order matters: the animation tables are matched against the blend bone names, setAnimID
// needs the tables, setDefault the current animation, and the closing updateMatrix all of them. A
// null skeleton or animation leaves its part empty.
void VRBArrangeObjectPlant::setUp(const SArrangeObject& d, ov::_sSerial::_sSceneDatabase* db,
                                  const ov::_sSerial::_sSkeleton* skeleton,
                                  ixo::AnimDatabase* const (&anims)[kPlantAnimNum]) {
  const _sMatrix34& matrix = m_matWorld;
  const int kind = m_iKind;
  m_pDesc = &d;
  // Held between 1 and 4: a diagonal of 1, 2.5, 1 gives 2.5, and a body radius of 15 then becomes
  // 37.5.
  m_fMaxScale = std::max({1.0f, matrix.m[0][0], matrix.m[1][1], matrix.m[2][2]});
  if (m_fMaxScale > 4.0f) m_fMaxScale = 4.0f;
  if (db != nullptr) m_model.initialize(db, 0);
  m_model.entryWorldMatrix(&m_matModel);
  setStateShadowCasterReceiver(&m_model, false);

  // The blend bones in skeleton order; the arrays hold ten.
  m_iBlendNum = 0;
  int blended = 0;
  for (s32 i = 0; skeleton != nullptr && i < skeleton->getBoneNumber(); ++i) {
    const ov::_sSerial::_sBone* bone = skeleton->getBone(i);
    if (bone == nullptr || bone->blendIndex < 0) continue;
    if (blended < kBlendMax) {
      m_pBlendName[blended] = bone->name.c_str();
      m_matInvBind[blended] = bone->mtxDefault;
    }
    ++blended;
  }
  for (int i = blended; i < kBlendMax; ++i) m_matInvBind[i] = _sMatrix34::unit;
  // The skeleton's own count decides how many matrices are used, up to the arrays' ten: 12 gives
  // 10.
  const int count = skeleton != nullptr ? static_cast<int>(skeleton->blendBoneNumber) : 0;
  m_iBlendNum = std::min(count, kBlendMax);
  if (count > kBlendMax || blended > kBlendMax) {
    g_dbgConsole.errPrintf("arranged plant %s: %d blend bones, the first %d used\n", d.skeleton,
                           std::max(count, blended), kBlendMax);
  }
  for (_sMatrix34& b : m_matBlend) b = _sMatrix34::unit;
  m_model.setVertexBlendMtx(m_matBlend, static_cast<u32>(m_iBlendNum));

  // The animation table; a missing shot or crush plays the loop.
  m_pAnim = std::make_unique<SAnim[]>(kPlantAnimNum);
  m_iAnimID = PLANT_ANIM_NONE;
  m_fFrame = 0;
  // Loop first: the records of a missing shot or crush copy record 0, animators included.
  for (int a = 0; a < kPlantAnimNum; ++a) {
    SAnim& rec = m_pAnim[a];
    rec.db = anims[a];
    if (rec.db == nullptr && a > 0) {
      rec = m_pAnim[0];
      continue;
    }
    if (rec.db == nullptr) continue;
    const auto& nodes = rec.db->_sceneNodePrimitiveVector;
    for (s32 n = 0; n < nodes.getSize(); ++n) {
      if (nodes[n]._flags == 0) continue;  // a node without animation
      if (rec.animatorNum == kAnimatorMax) {
        g_dbgConsole.errPrintf("AnimatorMaxOver(%d) %s\n", kAnimatorMax, a < d.animNum ? d.anims[a] : "");
        break;
      }
      // Animator i drives blend bone i by position in updateMatrix and setDefault, so the animated
      // nodes have to come in the skeleton's order of blend bones.
      SAnimator& an = rec.animator[static_cast<size_t>(rec.animatorNum++)];
      an.node = n;
      an.bone = -1;
      for (int b = 0; b < m_iBlendNum; ++b) {
        const char* name = nodes[n]._name.c_str();
        if (m_pBlendName[b] != nullptr && name != nullptr && std::strcmp(name, m_pBlendName[b]) == 0) {
          an.bone = b;
          break;
        }
      }
    }
    if (a == 0 && m_iBlendNum > rec.animatorNum) {
      g_dbgConsole.errPrintf("arranged plant %s: %d blend bones but %d animated nodes; the rest hold still\n",
                             d.skeleton, m_iBlendNum, rec.animatorNum);
    }
  }

  setAnimID(PLANT_ANIM_LOOP, false);
  // A random factor lets plants of one kind drift out of step: a draw of 0.5 gives 1, a draw of
  // 0.25 gives 0.9.
  m_fSpeed = ov::_sRandom::getRandMT_F32() * 0.4f + 0.8f;
  // Poses the bones beyond the animators too, which updateMatrix does not write.
  setDefault(PLANT_ANIM_NONE);

  if (d.collision != nullptr) {
    m_bHasCollision = 1;
    palvoren::Object* data = g_pBankManager != nullptr ? g_pBankManager->getPalvorenObject(d.collision, 0) : nullptr;
    m_colli.initObject(VRBPal::CollisionObject::dynamicCast(data), 0);
    m_colli.m_bHit = false;
    m_colli.m_fPower = 0;
    m_colli.m_iPlayer = -1;
    m_colli.initMatrixPtr(&m_matWorld, 0);
    m_colli.m_bAutoHitClear = false;
  } else {
    m_bHasCollision = 0;
    m_sphere.init({0.001f, 0x10000});
    m_sphere.initMatrixPtr(&m_matWorld, 0);
    m_sphere.m_bAutoHitClear = false;
  }
  m_body.initSphere(m_fMaxScale * d.bodyRadius);
  m_body.setPriority(VRBBodyCollisionModule::PRIO_0);
  if (kind == 7 || kind == 8) {
    const _sVector3d o = {d.bodyOffset.x * m_fMaxScale, d.bodyOffset.y * m_fMaxScale, d.bodyOffset.z * m_fMaxScale};
    m_matBody = m_matWorld;
    // Adds the offset, turned by the world matrix, to its translation: for a plant at (100, 0, 0),
    // unrotated and unscaled, an offset of (0, -10, 0) puts the sphere at (100, -10, 0).
    for (int r = 0; r < 3; ++r) {
      m_matBody.m[r][3] += m_matWorld.m[r][0] * o.x + m_matWorld.m[r][1] * o.y + m_matWorld.m[r][2] * o.z;
    }
    m_body.setMatrixPtr(&m_matBody);
  } else {
    m_body.setMatrixPtr(&m_matWorld);
  }
  updateMatrix();
}

// Without the table currentAnim gives null, so later calls to updateMatrix and setDefault do
// nothing.
void VRBArrangeObjectPlant::terminate() {
  m_pAnim.reset();
  if (m_bHasCollision != 0) m_colli.unlink();
}

const VRBArrangeObjectPlant::SAnim* VRBArrangeObjectPlant::currentAnim() const {
  if (m_pAnim == nullptr || m_iAnimID < 0 || m_iAnimID >= kPlantAnimNum) return nullptr;
  const SAnim& a = m_pAnim[m_iAnimID];
  return a.db != nullptr ? &a : nullptr;
}

// With blend set, the new animation fades in from the held pose. A blend still running is first
// ended by an unblended updateMatrix, which stores the old animation's present pose as the one to
// start from; this has to come before m_iAnimID changes.
void VRBArrangeObjectPlant::setAnimID(int id, bool blend) {
  if (id < 0 || id >= kPlantAnimNum) return;
  if (blend) {
    if (m_bBlend != 0) {
      m_bBlend = 0;
      updateMatrix();
    }
    m_bBlend = 1;
    m_fBlendWeight = 1.0f;
  }
  if (id == m_iAnimID) {
    // Choosing the running animation again jumps within it: r is -2, -1, 0 or 1, so the shift is
    // -7, -6, -5 or 6 frames. With a last frame of 60, frame 3 shifted by -7 is -4 and wraps to
    // 56.
    const int r = static_cast<int>(ov::_sRandom::getRandMT_U32() & 3u) - 2;
    const int shift = r > 0 ? r + 5 : r - 5;
    m_fFrame += static_cast<float>(shift);
    if (m_fFrame >= m_fLastFrame) {
      m_fFrame -= m_fLastFrame;
    } else if (m_fFrame < 0) {
      m_fFrame += m_fLastFrame;
    }
    // An animation shorter than the jump stays inside its frames.
    m_fFrame = std::clamp(m_fFrame, 0.0f, std::max(m_fLastFrame, 0.0f));
  } else {
    m_iAnimID = id;
    m_fFrame = 0;
  }
  const SAnim* a = currentAnim();
  const int frames = a != nullptr && a->db->_pSceneProperty != nullptr ? a->db->_pSceneProperty->_frameNumber : 1;
  // Frames count from 0: 61 frames end at 60, while one frame or no data gives 0, which
  // updateFrame holds.
  m_fLastFrame = static_cast<float>(frames - 1);
  // Still set, it would make TAOGrass::calcFunc drop the new animation for the loop at once.
  m_bEnded = 0;
}

// Hangs the animators in one chain, the first on the world matrix and the others on the one
// before. A call also lowers a running blend by one step, so it belongs once in a frame: the held
// pose weighs 0.75, 0.5 and 0.25, then the fourth call ends the blend and stores its own pose as
// the held one.
void VRBArrangeObjectPlant::updateMatrix() {
  const SAnim* a = currentAnim();
  if (a == nullptr) return;
  float w = 0;
  if (m_bBlend != 0) {
    w = m_fBlendWeight - kBlendStep;
    if (w > 0) {
      m_fBlendWeight = w;
    } else {
      m_fBlendWeight = 0;
      m_bBlend = 0;
    }
  }
  const auto& nodes = a->db->_sceneNodePrimitiveVector;
  const _sMatrix34* chain = &m_matWorld;
  _sMatrix34 acc[kAnimatorMax];
  for (int i = 0; i < a->animatorNum; ++i) {
    const ixo::SceneNodePropertyPrimitive& node = nodes[a->animator[static_cast<size_t>(i)].node];
    _sQuaternion q;
    _sVector3d t;
    node.calcQuaternion(q, m_fFrame, false);
    node.calcTranslation(t, m_fFrame, false);
    if (m_bBlend != 0) {
      q = ixo::slerpShortArc(q, m_qHold[i], w);
      const float k = 1.0f - w;
      t = {k * t.x + w * m_vHold[i].x, k * t.y + w * m_vHold[i].y, k * t.z + w * m_vHold[i].z};
    } else {
      m_qHold[i] = q;
      m_vHold[i] = t;
    }
    acc[i].setMul(*chain, localOf(q, t));
    chain = &acc[i];
    m_matBlend[i].setMul(acc[i], m_matInvBind[i]);
  }
}

// Poses the bones from the nodes' stored transforms, not from a frame; a negative id means the
// current animation. Frame, blend and held pose stay as they are.
void VRBArrangeObjectPlant::setDefault(int id) {
  if (m_pAnim == nullptr) return;
  if (id < 0) id = m_iAnimID;
  if (id < 0 || id >= kPlantAnimNum || m_pAnim[id].db == nullptr) return;
  const SAnim& a = m_pAnim[id];
  const auto& nodes = a.db->_sceneNodePrimitiveVector;
  _sMatrix34 acc = m_matWorld;
  for (int i = 0; i < m_iBlendNum; ++i) {
    // A bone beyond the animators keeps an identity local matrix.
    if (i < a.animatorNum) {
      const ixo::SceneNodePropertyPrimitive& node = nodes[a.animator[static_cast<size_t>(i)].node];
      const auto& s = node._quaternion;
      // The stored quaternion is in integers scaled by 32767: 32767 becomes 1, -32767 becomes -1.
      const _sQuaternion q = {static_cast<float>(s.x) / 32767.0f, static_cast<float>(s.y) / 32767.0f,
                              static_cast<float>(s.z) / 32767.0f, static_cast<float>(s.w) / 32767.0f};
      acc.setMul(acc, localOf(q, node._translation));
    }
    m_matBlend[i].setMul(acc, m_matInvBind[i]);
  }
}

// m_bEnded is set in the call where the frame wraps and cleared by the next that does not wrap.
// With a last frame of 30, 30.5 wraps to 0.5; running backwards, -0.5 wraps to 29.5.
void VRBArrangeObjectPlant::updateFrame() {
  m_fFrame += m_fSpeed * s_fFrameSpeedTimes;
  // An animation of one frame (or none) would wrap for ever: it holds.
  if (!(m_fLastFrame > 0)) {
    m_fFrame = 0;
    m_bEnded = 1;
    return;
  }
  if (m_fSpeed * s_fFrameSpeedTimes >= 0) {
    if (m_fFrame >= m_fLastFrame) {
      while (m_fFrame >= m_fLastFrame) m_fFrame -= m_fLastFrame;
      m_bEnded = 1;
    } else {
      m_bEnded = 0;
    }
  } else if (m_fFrame < 0) {
    while (m_fFrame < 0) m_fFrame += m_fLastFrame;
    m_bEnded = 1;
  } else {
    m_bEnded = 0;
  }
}

// The body is asked last, so when a hit and a body touch fall in the same frame the crush replaces
// the shot. Both are cleared here once answered, or they would be answered again next frame.
void VRBArrangeObjectPlant::updateCollision() {
  if (m_bHasCollision != 0) {
    m_colli.calc();
    if (m_colli.m_bHit) {
      getHitFunc();
      m_colli.m_bHit = false;
      m_colli.m_fPower = 0;
    }
  }
  m_body.calc();
  const _sVector3d& c = m_body.m_vecCorrect;
  if (c.x != 0 || c.y != 0 || c.z != 0) {
    getBodyHitFunc();
    m_body.m_vecLastCorrect = c;
    m_body.m_vecCorrect = {0, 0, 0};
  }
}

bool VRBArrangeObjectPlant::isInScreen() const {
  const _sVector3d p = {m_matWorld.m[0][3], m_matWorld.m[1][3], m_matWorld.m[2][3]};
  const float r = VRBEnemyBase::getMatrixScaleLength(&m_matWorld) * m_pDesc->visibleRadius;
  return VRBEnemyBase::isInScreen(&p, r, -1);
}

u8 VRBArrangeObjectPlant::ctrlFunc() {
  m_bInScreen = isInScreen() ? 1 : 0;
  return 0;
}

u8 VRBArrangeObjectPlant::drawFunc() {
  if (s_iCntDraw > s_iCntDrawMax || m_bInScreen == 0) return 0;
  ++s_iCntDraw;
  if (ov::_sSceneManager* scene = TObjBase::getSceneManager()) scene->addModel(&m_model);
  return 1;
}

void VRBArrangeObjectPlant::staticCtrl() { VRBArrangeObject_ctrlPlant(); }

void VRBArrangeObjectPlant::setFrame(float frame) const {
  if (frame < 0 || frame >= m_fLastFrame) {
    g_dbgConsole.errPrintf("over region frame %f (max%f)\n", static_cast<double>(frame),
                           static_cast<double>(m_fLastFrame));
  }
}

TAOGrass::TAOGrass(int kind, VRBArrangeArrayElem& element, const SArrangeObject& description,
                   const _sMatrix34& matrix)
    : VRBArrangeObjectPlant(kind, element, description, matrix), _acpTask<TAOGrass>(LINK_GROUP_TAIL) {}

// Poses first and advances after, so the pose is that of the frame reached last time; during a
// blend the frame waits. The still pose of s_bSetDefault returns 0 and spends none of the
// manager's budget. The sound countdown and the return to the loop also run for a plant that is
// off screen or over the tally.
u8 TAOGrass::calcFunc() {
  u8 worked = 0;
  if (s_iCntCalc < s_iCntCalcMax && m_bInScreen != 0) {
    ++s_iCntCalc;
    if (VRBArrangeObjectBase::s_bSetDefault) {
      setDefault(PLANT_ANIM_NONE);
    } else {
      updateMatrix();
      if (m_bBlend == 0) updateFrame();
      if (!VRBArrangeObject_sceneActive()) updateCollision();
      worked = 1;
    }
  }
  if (m_iCrushSECnt > 0) --m_iCrushSECnt;
  if (m_bEnded != 0 && m_iAnimID != PLANT_ANIM_LOOP) setAnimID(PLANT_ANIM_LOOP, true);
  return worked;
}

// A crush is not interrupted. A hit during a shot reaches setAnimID with the same id and jumps a
// few frames.
void TAOGrass::getHitFunc() {
  if (m_iAnimID == PLANT_ANIM_CRUSH) return;
  setAnimID(PLANT_ANIM_SHOT, true);
}

void TAOGrass::getBodyHitFunc() {
  if (m_iAnimID == PLANT_ANIM_CRUSH) return;
  // The countdown spaces the cue out when one crush soon follows another.
  if ((m_iKind == 1 || m_iKind == 5) && m_iCrushSECnt == 0) {
    const _sVector3d p = {m_matWorld.m[0][3], m_matWorld.m[1][3], m_matWorld.m[2][3]};
    vrbAudio_request3d_add_base(kCrushCue, 0, p, false, false);
    m_iCrushSECnt = kCrushCueFrames;
  }
  setAnimID(PLANT_ANIM_CRUSH, true);
}

void VRBArrangeObject_initPlant() { VRBArrangeObjectPlant::s_fFrameSpeedTimes = 1.0f; }

// Needed once a frame: at 64 calcs the tally would stay there, and no plant would be posed until a
// new one was built.
void VRBArrangeObject_ctrlPlant() {
  VRBArrangeObjectPlant::s_iCntCalc = 0;
  VRBArrangeObjectPlant::s_iCntDraw = 0;
}

// Read at every updateFrame, so it also acts on plants already standing: 0 freezes them and a
// negative factor plays backwards.
void VRBArrangeObject_setFrameSpeedTimes(float times) { VRBArrangeObjectPlant::s_fFrameSpeedTimes = times; }
float VRBArrangeObject_getFrameSpeedTimes() { return VRBArrangeObjectPlant::s_fFrameSpeedTimes; }
