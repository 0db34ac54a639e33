/*
 * Sets up and tears down the allied jeep, runs its per-frame sequence, tracks its route and
 * answers queries about the current jeep. The constructor names the tires and runs init, which
 * attaches calc and draw and sets the start values. Each calc updates the mode timers, runs the
 * mode's procedure, then the physics steps, and only afterwards passes the new m_mtxPos to the
 * collision model and the engine sound; draw reads the same matrix. Route progress is a frame
 * number, turned into world points by playing a camera track into m_camera. Scripts and modes meet
 * through the sub-mode number and m_bAdvance.
 */
#include "game/stage/VehicleAlly.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/AnimDatabase.h"
#include "anim/Animator.h"
#include "audio/frontend/vrb_audio.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/object/ObjAiAM.h"
#include "game/player/AutoCamera.h"
#include "game/presentation/CameraMath.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The constructor does not set this pointer; whoever creates a jeep has to assign it before the
// static functions can reach that jeep.
TVehicleAlly* TVehicleAlly::m_pVehicleAlly = nullptr;
f32 TVehicleAlly::s_fChaseSplineAct00 = 2.0f;
f32 TVehicleAlly::s_fChaseSplineAct01 = 1.0f;
f32 TVehicleAlly::s_fChasePlayerCollPow = 30.0f;
f32 TVehicleAlly::s_fDistPlayerJeepDiffX = 100.0f;
f32 TVehicleAlly::s_fDistBrakingPlayerWithSpline = 100.0f;

// Shares its index with kTireNode and m_aTire, so reordering one table means reordering the other;
// the entries at z = 20 are the front pair.
const _sVector3d TVehicleAlly::s_vecTireMount[kTires] = {
    {10, 0, 20}, {-10, 0, 20}, {10, 0, -20}, {-10, 0, -20}};

namespace {

constexpr const char* kTireNode[TVehicleAlly::kTires] = {"tire_FL", "tire_FR", "tire_LL", "tire_LR"};

_sVector3d translationOf(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

f32 horizontalDistance(const _sVector3d& a, const _sVector3d& b) {
  const f32 dx = a.x - b.x;
  const f32 dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

TVehicleAlly::TVehicleAlly() : m_colliModel(1) {
  // The node names are filled here because init resets the other tire fields but leaves m_szNode
  // alone. Copying at most 31 characters into the zeroed 32-byte array keeps the terminator.
  for (int i = 0; i < kTires; ++i) {
    std::memset(m_aTire[i].m_szNode, 0, sizeof m_aTire[i].m_szNode);
    std::strncpy(m_aTire[i].m_szNode, kTireNode[i], sizeof m_aTire[i].m_szNode - 1);
  }
  init();
}

TVehicleAlly::~TVehicleAlly() {
  finish();
  // The comparison matters when a replacement jeep has already been installed: destroying the old
  // one must not clear the pointer to the new one.
  if (m_pVehicleAlly == this) m_pVehicleAlly = nullptr;
}

void TVehicleAlly::init() {
  attachProc(_acpTaskManager::LEVEL_CALC, &TVehicleAlly::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TVehicleAlly::draw);

  m_mtxPos = m_mtxPosOld = _sMatrix34::unit;
  m_vecAccel = m_vecForce = m_vecVelocity = m_vecVelocityLocal = _sVector3d::zero;
  m_vecAngAccel = m_vecAngVelocity = _sVector3d::zero;
  m_vecGravity = {0, -98.0f, 0};
  m_fSteer = 0;
  // 30 degrees in radians.
  m_fSteerMax = 0.5235988f;
  m_fThrottle = 0;
  // Mode 2 on both sides: a factory that keeps it sees no change on the
  // first frame, one that sets another mode does.
  m_iAIMode = m_iAIModeOld = 2;
  m_bAIModeJustChange = false;
  m_iAIModeSub = m_iAIModeSubOld = 0;
  m_bAIModeSubJustChange = false;
  m_fAIModeTime = m_fAIModeSubTime = 0;
  m_vecTarget = _sVector3d::zero;
  m_vecTargetOffset = {0, 0, -60.0f};
  m_fTargetOffsetBackZ = -35.0f;
  m_bRamArmed = false;

  m_mtxSpline = _sMatrix34::unit;
  m_fSplineFrame = m_fSplineFrameLast = 0;
  m_pAnimator.reset();
  // A window height of 0 is replaced by 1 so that the aspect ratio never divides by zero.
  const f32 height = ov::_sSystem::ulWindowSizeY != 0 ? static_cast<f32>(ov::_sSystem::ulWindowSizeY) : 1.0f;
  m_camera.setPerspective(0.7853982f, static_cast<f32>(ov::_sSystem::ulWindowSizeX) / height, 0.1f, 4000.0f);

  for (STire& tire : m_aTire) {
    tire.m_bContact = false;
    tire.m_fSteer = 0;
    tire.m_fSuspension = 0;
    tire.m_mtxLocal = tire.m_mtxSpin = _sMatrix34::unit;
    tire.m_vecContact = _sVector3d::zero;
    tire.m_fFireTimer = 0;
  }

  std::memset(m_szModel, 0, sizeof m_szModel);
  std::strncpy(m_szModel, kModel, sizeof m_szModel - 1);
  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(m_szModel, 0) : nullptr;
  // Emptied even when no model was found, which leaves draw without a root and makes it return
  // early.
  m_tree.destroy();
  if (database != nullptr) {
    setStateShadowCasterReceiver(database, false);
    m_tree.initialize(g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr, database);
  }

  palvoren::Object* object = g_pBankManager != nullptr ? g_pBankManager->getPalvorenObject(kCollision, 0) : nullptr;
  m_pCollision = static_cast<VRBPal::CollisionObject*>(
      palvoren::castTo(VRBPal::CollisionObject::getClassObject(), object));
  m_colliModel.initObject(m_pCollision, 0);
  // Passes the address of m_mtxPos, not a copy, so the link must be undone before the jeep's
  // memory goes away; finish does that.
  m_colliModel.setMatrixPtr(&m_mtxPos, 0);

  m_colliCheck = VRBCollisionCheckModule{};
  m_colliCheck.m_pModule = nullptr;
  m_colliCheck.m_iType = 0x100;
  m_colliCheck.m_iFlags = 0;
  m_colliCheck.m_bGrid = false;
  m_colliCheck.m_bLand = true;
  m_colliCheck.m_bFirstOnly = true;

  m_vecCamTargetOffset = {0, 17.5f, 0};
  m_iCamTargetPriority = 0;

  // m_mtxPos is still the identity here, so the sound starts at the origin and calc moves it to
  // the jeep. The handle is kept for those updates and for the release in finish.
  m_iSoundHandle = vrbAudio_request3d_keep_add_base(kCueEngine, 0, translationOf(m_mtxPos), false, true);
  vrbAudio_request_add_base(kCueStart, 0, false);

  for (int i = 0; i < kRiders; ++i) {
    m_apRider[i] = nullptr;
    m_aiRiderID[i] = -1;
  }
  m_iTargetGet = 0;
  m_iEnemyGroupCounter = 0;
  m_fShotWait = m_fShotSoundWait = 0;
  m_bTireFire = true;
  m_fTireFireInterval = 10.0f;
  m_bThrowObj = true;
  m_bEscSt1Boss = false;
  m_bAdvance = false;
  m_iTaskID = static_cast<int>(ulHandle);

  m_fMass = 2000.0f;
  m_fEnginePower = 49333.336f;
  m_fAirDensity = 0.0012f;
  m_fDragCoef = 0.55f;
  m_fFrontArea = 269.99997f;
  m_fAngDamping = 0.9f;
  m_fGrip = 0.95f;
  m_fTireRadius = 1.5f;
  m_fSpring = 2.0f;
  m_fDamper = 120.0f;
  m_fBrake = 0.9f;
}

void TVehicleAlly::finish() {
  // The destructor calls this too, so the flag keeps an earlier explicit call from leading to a
  // second release of the sound. init does not reset it.
  if (m_bFinished) return;
  m_bFinished = true;
  m_colliModel.unlink();
  m_pAnimator.reset();
  for (int i = 0; i < kRiders; ++i) {
    if (m_aiRiderID[i] == -1) continue;
    // Riders are looked up by ID instead of through m_apRider, because a rider task may have ended
    // on its own; a null result just empties the slot.
    if (auto* rider = static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<vud::ULong>(m_aiRiderID[i])))) {
      rider->terminate();
    }
    m_apRider[i] = nullptr;
    m_aiRiderID[i] = -1;
  }
  vrbAudio_release3d_keep_add_base(m_iSoundHandle, false);
  m_iSoundHandle = 0;
}

// Compares against the values seen last frame, so a change made by a mode procedure raises its
// flag on the following calc. The flag lasts one frame, and the timer reads 0 on that frame and
// 1/60 on the next.
void TVehicleAlly::procAIModeCount() {
  if (m_iAIMode != m_iAIModeOld) {
    m_iAIModeOld = m_iAIMode;
    m_bAIModeJustChange = true;
    m_fAIModeTime = 0;
    // A mode change discards a sub-mode requested at the same time: setting mode 5 and sub-mode 2
    // together starts mode 5 in sub-mode 0.
    m_iAIModeSub = m_iAIModeSubOld = 0;
    m_fAIModeSubTime = 0;
    m_bAIModeSubJustChange = true;
    return;
  }
  m_bAIModeJustChange = false;
  m_fAIModeTime += kStep;
  if (m_iAIModeSub != m_iAIModeSubOld) {
    m_iAIModeSubOld = m_iAIModeSub;
    m_fAIModeSubTime = 0;
    m_bAIModeSubJustChange = true;
  } else {
    m_bAIModeSubJustChange = false;
    m_fAIModeSubTime += kStep;
  }
}

void TVehicleAlly::procAIMode() {
  switch (m_iAIMode) {
    case 1: procAiControll(); break;
    case 2: procAiChasePlayer(); break;
    case 3: procAiChaseSpline(); break;
    case 4: procAiShotRum(); break;
    case 5: procAiCourseOut(); break;
    case 6: procAiEscapeBoss(); break;
    default: break;
  }
}

void TVehicleAlly::calc() {
  procAIModeCount();
  procAIMode();
  PhysicsBasic();
  Collision();
  Gimmick();
  // Copied after the physics steps, so during the next frame's steps m_mtxPosOld holds the pose
  // this frame ended with.
  m_mtxPosOld = m_mtxPos;
  m_colliModel.setMatrixPtr(&m_mtxPos, 0);
  m_colliModel.updateLink();
  vrbAudio_update3d_keep_add_base(m_iSoundHandle, translationOf(m_mtxPos));
}

void TVehicleAlly::draw() {
  if (m_tree.getRoot() == nullptr) return;
  m_tree.mtxBase = m_mtxPos;
  m_tree.update();
  for (const STire& tire : m_aTire) {
    auto* node = dynamic_cast<ov::_sSceneNode*>(m_tree.getNodeByName(tire.m_szNode));
    if (node == nullptr) continue;
    // Has to follow m_tree.update, which places the nodes from mtxBase. Multiplying on the right
    // applies the tire's turn in the node's own frame.
    node->mtxW = node->mtxW * tire.m_mtxLocal;
  }
  m_tree.addScene(static_cast<ov::_sSceneManager*>(nullptr));
}

void TVehicleAlly::setSplineFile(TVehicleAlly* ally, const char* name) {
  if (ally == nullptr) return;
  ixo::AnimDatabase* database =
      g_pBankManager != nullptr && name != nullptr ? g_pBankManager->getAnimDatabase(name, 0) : nullptr;
  // The old route is dropped before the new one is checked, so a failed load cannot leave the jeep
  // following a stale track.
  ally->m_pAnimator.reset();
  ally->m_fSplineFrame = 0;
  ally->m_fSplineFrameLast = 0;
  if (database == nullptr || database->_pSceneProperty == nullptr ||
      database->_cameraPropertyVector.getSize() < 1 || database->_cameraPropertyVector[0] == nullptr) {
    g_dbgConsole.errPrintf("ally jeep: route %s has no camera track: the jeep stands at its route's end\n",
                           name != nullptr ? name : "(null)");
    return;
  }
  // Frames count from 0, so a track of 120 frames ends at 119.
  ally->m_fSplineFrameLast = static_cast<f32>(database->_pSceneProperty->_frameNumber - 1);
  // The animator keeps pointing at the jeep's own m_camera, so it must not outlive the jeep.
  ally->m_pAnimator = std::make_unique<ixo::CameraAnimator>(database->_cameraPropertyVector[0], &ally->m_camera);
}

_sVector3d TVehicleAlly::getSplinePos(f32 frame) {
  if (m_pAnimator == nullptr) return translationOf(m_mtxSpline);
  // Moves m_camera to the requested frame as a side effect, so the camera holds whichever frame
  // was sampled last, not the jeep's progress.
  m_pAnimator->update(frame);
  return acpCameraMath::transformPoint(m_mtxSpline, m_camera.vPosition);
}

// Each candidate is compared with d0, the distance at the starting frame, not with the best so
// far. With d0 = 10 and distances 8, 4 and 9 on the next three frames, the third is chosen
// although the second is nearest.
void TVehicleAlly::procSplineFrame() {
  const _sVector3d p = translationOf(m_mtxPos);
  const f32 d0 = horizontalDistance(p, getSplinePos(m_fSplineFrame));
  // Stopping 5 frames early leaves room for the lead in getSplineAimPos: with a last frame of 119
  // the scan ends at 114 and the aim point at 119.
  for (f32 f = m_fSplineFrame + 1.0f; f <= m_fSplineFrameLast - 5.0f; f += 1.0f) {
    if (horizontalDistance(p, getSplinePos(f)) < d0) m_fSplineFrame = f;
  }
}

_sVector3d TVehicleAlly::getSplineAimPos() { return getSplinePos(m_fSplineFrame + 5.0f); }

// One frame below the scan limit of procSplineFrame; for a last frame of 119 the route counts as
// finished from 113.
bool TVehicleAlly::isSplineEnd() const { return m_fSplineFrame >= m_fSplineFrameLast - 6.0f; }

void TVehicleAlly::setCamTarget() const {
  if (m_iCamTargetPriority <= 0) return;
  // The height is added along world y, so a rolling or pitching jeep does not swing the camera
  // target sideways.
  vrbSetAutoCamTarget(translationOf(m_mtxPos) + _sVector3d{0, m_vecCamTargetOffset.y, 0}, kCamTargetWeight, 0,
                      m_iCamTargetPriority);
}

void TVehicleAlly::biginBroke() { terminate(); }

// A zero result does not prove that there is no jeep, since one may stand at the origin.
_sVector3d TVehicleAlly::getVecPos() {
  return m_pVehicleAlly != nullptr ? translationOf(m_pVehicleAlly->m_mtxPos) : _sVector3d::zero;
}

int TVehicleAlly::getTargetGet() { return m_pVehicleAlly != nullptr ? m_pVehicleAlly->m_iTargetGet : 0; }

bool TVehicleAlly::sIsEscSt1Boss() { return m_pVehicleAlly != nullptr && m_pVehicleAlly->m_bEscSt1Boss; }

bool TVehicleAlly::getAdvance(eADVANCE) {
  if (m_pVehicleAlly == nullptr) return false;
  const bool advance = m_pVehicleAlly->m_bAdvance;
  // Reading consumes the flag, so two callers polling in the same frame would not both see it.
  m_pVehicleAlly->m_bAdvance = false;
  return advance;
}

void TVehicleAlly::setAIModeSub(int sub) {
  if (m_pVehicleAlly == nullptr) return;
  // Clears an advance left by the previous sub-mode, so it is not taken for the completion of the
  // new one. Requesting the sub-mode already running does not restart its timer.
  m_pVehicleAlly->m_bAdvance = false;
  m_pVehicleAlly->m_iAIModeSub = sub;
}

void TVehicleAlly::addEnemyGroupCounter() {
  if (m_pVehicleAlly != nullptr) ++m_pVehicleAlly->m_iEnemyGroupCounter;
}

void delete_VehicleAlly() {
  // The static pointer is left set here; the destructor clears it.
  if (TVehicleAlly::m_pVehicleAlly != nullptr) TVehicleAlly::m_pVehicleAlly->terminate();
}

void delete_VehicleAlly(void*) { delete_VehicleAlly(); }

// The explicit NaN test is needed because a comparison with NaN is false. The bound is inclusive,
// and infinities give false.
bool FloatNanChacker(f32 value) { return std::isnan(value) || std::fabs(value) <= 0.01f; }

void TVehicleAlly::drawLine3DW(const Vec3& a, const Vec3& b, const Mat34& matrix, f32 width, int red, int green,
                               int blue, int alpha) const {
  // Without the clamp a value outside 0 to 255 would spill into the neighbouring channels of the
  // packed colour; red 300 becomes 255.
  const auto channel = [](int v) { return static_cast<u32>(std::clamp(v, 0, 255)); };
  const ov::_sSerial::_sColor8 colour{channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 |
                                      channel(blue)};
  acpDrawPrimitiveBegin(colour, matrix, kDebugLayer);
  putLine3DWcore(a, b, width);
  acpDrawPrimitiveEnd();
}

void TVehicleAlly::drawMatAxel(const Mat34& matrix, f32 x, f32 y, f32 length) const {
  static constexpr u32 kAxisColour[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  const _sVector3d origin = {x, y, 0};
  for (int axis = 0; axis < 3; ++axis) {
    // Drops each axis's z component to flatten it onto the screen, and subtracts y so that up
    // points to smaller y. For the identity at (100, 100) with length 50, X ends at (150, 100), Y
    // at (100, 50), and Z shrinks to a point.
    const _sVector3d end = {x + matrix.m[0][axis] * length, y - matrix.m[1][axis] * length, 0};
    putLine2D(origin, end, ov::_sSerial::_sColor8{kAxisColour[axis]}, _sMatrix34::unit, kDebugLayer);
  }
}
