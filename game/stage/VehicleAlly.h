// TVehicleAlly: the allied jeep of the first stage, a game task that drives
// near the players' ride vehicle. At most one is current, reached through
// TVehicleAlly::m_pVehicleAlly and the class-wide functions; the object
// event script makes, steers and deletes it.
//
// The jeep is a rigid body of its own: each frame the current AI mode sets
// steering and drive forces, then PhysicsBasic integrates (velocity +=
// acceleration / 60, position += 2 velocity / 60, the posture turned by
// 2 angular velocity / 60), Collision lets four suspended tires meet the
// stage ground along rays down the jeep's up axis, and Gimmick steers,
// grips and spins the tires. Units are the course's world units and
// seconds; every speed and acceleration is in the scale of that doubled
// position step.
//
//   new TVehicleAlly;                       // the factories; init has run
//   TVehicleAlly::m_pVehicleAlly->m_mtxPos = placement;
//   ...
//   TVehicleAlly::getVecPos();              // (0, 0, 0) without a jeep
//   delete_VehicleAlly();                   // terminates the task
//
// Posture: m_mtxPos's columns 0 to 2 are the jeep's local axes X (side),
// Y (up), Z (forward), column 3 its position. The local turns multiply the
// rotation on the right by the right-handed rotation about that local axis,
// so a yaw by t from the identity points the forward axis at (sin t, 0,
// cos t).
//
// Missing data: without the model "su_jeep02.efo" the jeep has no tree and
// draws nothing; without usable body collision data it has no body
// collision (nothing said); a route that cannot be had, or has no camera
// track, leaves the jeep without an animator: the route counts as finished
// and its point is the placement's translation (one console line). A tire
// node that is missing or not unique is skipped by draw.
//
// The AI modes (VehicleAllyAI.cpp): 1 driven from the input switches of
// port 1, 2 the escort of the ride vehicle with the script's sub-modes 0-4
// (4 the ram), 3 the chase along the jeep's own route with riders boarding
// and the machine gun, 4 riders only, 5 the drive off along the route, 6
// the escape ahead of the ride vehicle. They read the ride vehicle
// (g_pVehicle) in its frame F_v (its orientation moved to its position);
// without one they skip what depends on it. The script sets sub-modes with
// setAIModeSub and waits for the mode to raise the advance flag, which
// getAdvance reports once.
//
// Riders sit in slots 1-5 of m_apRider / m_aiRiderID, bound to m_mtxPos;
// a slot whose rider task has died counts as empty.
//
// Main thread only: everything runs in the game task system's calc and draw
// passes.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/VRBPal.h"
#include "game/shell/TaskSystem.h"

namespace ixo {
class CameraAnimator;
}
class TObjAiAM;

class TVehicleAlly : public _acpTask<TVehicleAlly> {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  static constexpr int kTires = 4;
  static constexpr int kRiders = 6;  // slot 0 is never used
  static constexpr f32 kStep = 1.0f / 60.0f;
  static constexpr u32 kCueEngine = 0x1B3800;  // kept, follows the jeep
  static constexpr u32 kCueStart = 0x1B3801;   // once at creation
  static constexpr const char* kModel = "su_jeep02.efo";
  static constexpr const char* kCollision = "col_colli_jeep1.pvo";
  static constexpr const char* kTireFire = "vehicle_car_tirefire.fnr";
  // What a hard landing throws off the jeep, drawn one of four.
  static constexpr const char* kCargoModel[4] = {"ny_pbucket.efo", "ny_manbag.efo", "ny_pbucket.efo", "ny_water.efo"};
  static constexpr int kDebugLayer = 8;  // the debug aids draw on the main 3D layer
  static constexpr f32 kCamTargetWeight = 20.0f;

  enum eADVANCE : int { eADVANCE_0 = 0 };

  struct STire {
    char m_szNode[32];
    bool m_bContact;
    f32 m_fSteer;       // radians
    f32 m_fSuspension;  // along the up axis; -1.5 hanging free
    Mat34 m_mtxLocal;   // applied on top of the node's world matrix
    Mat34 m_mtxSpin;    // accumulated rolling
    Vec3 m_vecContact;  // where the ground ray last hit (world)
    f32 m_fFireTimer;   // frames until another tire fire may start
  };

  // Mounting points of the tires in the jeep's frame, in tire order.
  static const Vec3 s_vecTireMount[kTires];

  // Joins the current game task system's top manager (one must exist), sets
  // up the tires, tree, camera and modules, then init().
  TVehicleAlly();
  // finish(), clears m_pVehicleAlly when it names this jeep.
  ~TVehicleAlly() override;

  // Attaches calc (level 1) and draw (level 2) and sets every start value:
  // loads the model and body collision, starts the kept engine sound.
  void init();
  void calc();
  void draw();
  // Unlinks the body collision, drops the route animator, terminates the
  // live riders and releases the kept sound at once. Runs once.
  void finish();

  // The per-frame step's parts.
  void procAIModeCount();
  void procAIMode();
  void PhysicsBasic();
  void AtoV();
  void VtoP();
  void WtoR();
  void RtoP();
  void Collision();
  void Gimmick();

  // Local turns of the posture's rotation (the translation stays).
  static void turnYaw(Mat34& m, f32 a);
  static void turnPitch(Mat34& m, f32 a);
  static void turnRoll(Mat34& m, f32 a);

  // Signed horizontal angle from the heading to a point, radians in
  // [-pi, pi]: positive toward -x of a jeep facing +z, +pi exactly behind; a
  // NaN (a point on the jeep) counts as negative.
  f32 getRotateDiff(const Vec3& target) const;
  // The drive force along the forward axis from the throttle (1.5 in modes
  // 3, 5 and 6) against the air drag; the brake against the local speed.
  void DriveForce();
  void Brake();

  // Route spline. setSplineFile loads `name` for `ally` (the factories pass
  // this jeep); the placement m_mtxSpline is set by the caller.
  void setSplineFile(TVehicleAlly* ally, const char* name);
  // The route point at a frame: the placement applied to the route camera's
  // eye; the placement's translation without a route.
  Vec3 getSplinePos(f32 frame);
  // Moves m_fSplineFrame to the farthest frame up to last - 5 that is
  // horizontally nearer than the current one; never back.
  void procSplineFrame();
  // The point 5 frames ahead of the progress.
  Vec3 getSplineAimPos();
  // The progress has reached last - 6 (at once for a route of 6 frames or
  // less, and without a route).
  bool isSplineEnd() const;
  // Hands the jeep to the automatic camera for this frame while
  // m_iCamTargetPriority is above 0: its position raised by the camera
  // target offset's height, weight kCamTargetWeight, the priority as kind.
  // The modes call it.
  void setCamTarget() const;
  // Terminates the jeep's own task.
  void biginBroke();

  // Throws one piece of cargo (a sphere prop) on a hard landing while the
  // throw flag is set and fewer than two sphere props live.
  void GimmickThrowObj();

  // The AI modes' procedures, one a frame before the physics step.
  void procAiControll();
  void procAiChasePlayer();
  void procAiChaseSpline();
  void procAiShotRum();
  void procAiCourseOut();
  void procAiEscapeBoss();
  // The machine gun toward a point: a muzzle layout every 0.15-0.2 s from
  // the posture's (0, 25, 0), the gunfire cue on every call.
  void directionShot(Vec3 target);

  // The ride vehicle's frame F_v: its orientation moved to its position.
  // False (out untouched) without a ride vehicle.
  static bool getVehicleFrame(Mat34* out);
  // The jeep's position expressed in the frame (the frame's 3x3 inverse by
  // cofactors, the identity when it is singular).
  Vec3 getRelativePos(const Mat34& frame) const;
  // Steers toward the point (-angle within +-m_fSteerMax; straight for a
  // point on the jeep, whose angle is NaN); returns the angle.
  f32 steerToward(const Vec3& target);
  // Moves the position toward m_vecTarget by k of the way in x and z.
  void pullToward(f32 k);
  // The live rider of a slot; a slot whose rider task died is emptied and
  // gives null.
  TObjAiAM* getRider(int slot);
  // Makes the slot's rider bound to the jeep with the given AI mode (null
  // when none could be made; the slot then stays empty).
  TObjAiAM* makeRider(int slot, int aiMode);
  // The gun held by rider 2: Rz(90 deg) Rx(90 deg) T(0.1, 0.9, 1.8) on its
  // wrist node "j_wrist_R".
  static Mat34 getArmsOffset();

  // Debug aids that the game does not call.
  void drawLine3DW(const Vec3& a, const Vec3& b, const Mat34& matrix, f32 width, int red, int green, int blue,
                   int alpha) const;
  void drawMatAxel(const Mat34& matrix, f32 x, f32 y, f32 length) const;

  // Class-wide functions on the current jeep; without one they return
  // zero, 0 or false and do nothing.
  static Vec3 getVecPos();
  static int getTargetGet();
  static bool sIsEscSt1Boss();
  static bool getAdvance(eADVANCE);
  static void setAIModeSub(int sub);
  static void addEnemyGroupCounter();

  STire m_aTire[kTires];
  ov::_sTree m_tree;
  char m_szModel[256];
  Mat34 m_mtxPos;
  Mat34 m_mtxPosOld;
  Vec3 m_vecAccel;
  Vec3 m_vecGravity;
  Vec3 m_vecForce;
  Vec3 m_vecVelocity;
  Vec3 m_vecVelocityLocal;
  Vec3 m_vecAngAccel;
  Vec3 m_vecAngVelocity;
  f32 m_fSteer;
  f32 m_fSteerMax;
  f32 m_fThrottle;
  int m_iAIMode;
  int m_iAIModeOld;
  bool m_bAIModeJustChange;
  f32 m_fAIModeTime;
  int m_iAIModeSub;
  int m_iAIModeSubOld;
  bool m_bAIModeSubJustChange;
  f32 m_fAIModeSubTime;
  Vec3 m_vecTarget;
  Vec3 m_vecTargetOffset;
  f32 m_fTargetOffsetBackZ;
  bool m_bRamArmed;
  Mat34 m_mtxSpline;
  f32 m_fSplineFrame;
  f32 m_fSplineFrameLast;
  ov::_sCamera m_camera;
  std::unique_ptr<ixo::CameraAnimator> m_pAnimator;
  bool m_bTireFire;
  int m_iSoundHandle;
  f32 m_fTireFireInterval;
  int m_iCamTargetPriority;
  Vec3 m_vecCamTargetOffset;
  TObjAiAM* m_apRider[kRiders];
  int m_aiRiderID[kRiders];
  int m_iTaskID;
  int m_iTargetGet;
  int m_iEnemyGroupCounter;
  f32 m_fShotWait;
  f32 m_fShotSoundWait;
  bool m_bThrowObj;
  bool m_bEscSt1Boss;
  f32 m_fMass;
  f32 m_fEnginePower;
  f32 m_fAirDensity;
  f32 m_fDragCoef;
  f32 m_fFrontArea;
  f32 m_fAngDamping;
  f32 m_fGrip;
  f32 m_fTireRadius;
  f32 m_fSpring;
  f32 m_fDamper;
  f32 m_fBrake;
  VRBCollisionCheckModule m_colliCheck;
  VRBPal::CollisionObject* m_pCollision;
  VRBCollisionModelModule m_colliModel;
  bool m_bAdvance;

  static TVehicleAlly* m_pVehicleAlly;
  static f32 s_fChaseSplineAct00;
  static f32 s_fChaseSplineAct01;
  static f32 s_fChasePlayerCollPow;
  static f32 s_fDistPlayerJeepDiffX;
  static f32 s_fDistBrakingPlayerWithSpline;

 private:
  void procChasePlayerSub(const Vec3& rel);
  void procRam(const Vec3& rel);
  void procChaseSplineSub();
  // Riders 1, 4 (with its voice), 5 and 3 (with its voice when asked).
  void makeCrew(bool voiceOf3);
  void makeArms(TObjAiAM* rider);

  bool m_bFinished = false;
};

// Terminate the current jeep's task (nothing without one); the argument of
// the second form is not used.
void delete_VehicleAlly();
void delete_VehicleAlly(void*);

// True when the value is NaN or its magnitude is at most 0.01.
bool FloatNanChacker(f32 value);

// The scenes of the first stage, each replacing the current jeep (ended
// with its riders) by a new one. The fight jeep chases along
// "st1_parts04a_companion.ixo" (mode 3) from the route's frame 0 toward
// frame 1 with only the world-z speed 60 x the ride vehicle's velocity z
// (the vector is not used); the suggested route drives off along
// "st1_parts05b_companion_b.ixo" for n = 2, "st1_parts05b_companion.ixo"
// otherwise (mode 5) from frame 2 toward frame 3 at 138.9 along frames 0 to
// 1; the boss jeep escapes (mode 6) from F_v T(-120, 40, -120) with the ride
// vehicle's velocity. The routes are placed by the stage manager's current
// area slot.
//
// Outside play (no ride vehicle or no stage manager where the factory
// needs one) the jeep is made at the origin with zero velocity and the
// identity route placement, and the console says so once.
void new_VehicleAlly_1stFightWithAlly(ov::_sSerial::_sVector3d);
void new_VehicleAlly_1stSuggestedRoute(int n);
void new_VehicleAlly_1stBoss();

// Entry points nothing in the game calls; the argument of the void* forms
// is not read. A jeep at pos turned by yaw, then pitch, then roll (binary
// angles), in mode 2; one at the origin in mode 2; variant A (mode 3: the
// ride vehicle's full velocity x 60, then the fight route), variant B (mode
// 1 at the ride vehicle with its angles and 60 x its velocity), C1 to C3
// (the suggested route with n = 1, 2, 3).
struct acpAngle;
void new_VehicleAlly(ov::_sSerial::_sVector3d pos, acpAngle angle);
void new_VehicleAlly();
void new_VehicleAllyA(void*);
void new_VehicleAllyB(void*);
void new_VehicleAllyC1(void*);
void new_VehicleAllyC2(void*);
void new_VehicleAllyC3(void*);
