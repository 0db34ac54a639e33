// acpVehicle: the ride vehicle that carries the players along the course.
//
// The course is the first camera track of an animation: the distance is a
// frame of it, growing by the forward speed each frame; the track's eye,
// through the area matrix, is the course point. At the spline's end the
// overshoot carries onto the next area's spline.
//
// Stage events reach the vehicle through five receivers it links into the
// stage manager's list while it exists (so build it after the stage
// manager): "vrbVehicle" command 1 sets the target speed (word 4, a float,
// in the units of setTgtSpeed) reached over word 5 frames (a float, 0 at
// once), command 3 holds the vehicle for word 0 frames; "vrbVehicleType"
// command 1 sets the kind (word 0) and the sub mode (word 1) for the next
// kind step. "vrbShader" command 1 (also during a hold): sub-command
// (word 0) 1 loads water-wave preset word 1 (setWaterWave), 2 fades the
// shader's spot length to word 4 (a float) over word 1 frames, 3 resets the
// light colours; "vrbShaderLS" hands its words 0 and 1 to the light
// scattering's setParamTbl. "vrbVehicleSound" command 1 (at the end of a
// frame that is not held): word 0 the engine loop of the kind (0 stops it;
// a refused request is tried again with the next event), word 1 the
// one-shot (1 "rev_on.osq", 2 "rev_off.osq"), word 2 the footstep set
// (0 to 11; negative silences). A held vehicle takes no command but the
// speed, hold and shader ones.
//
// Scripted offsets: a position offset (x and z move the course point, y the
// eye alone) and a yaw offset move toward their targets by a rate a frame
// (progress 0 to 1), or back to zero (progress 1 to 0); see the setters.
//
// Set up by stage (init): the stage's model (the jeep, boat or helicopter
// tree, or the elephant's animated scene object with its motions), its
// polygon body (a collision object in the model collision module, linked
// into the collision grid only for the boat, elephant and helicopter kinds)
// and, for every stage, a body-collision sphere of priority 1 whose radius
// follows the kind. Both bodies follow the world matrix; they are there for
// the queries and push-apart of others: the vehicle never reads their hits
// nor applies its sphere's correction to itself. A model or collision
// object the bank manager cannot supply leaves that part out (the bank
// manager says so); nothing is drawn for a missing model.
//
// The ground step of the falling kinds (calc_ground(true)) probes the land
// only (the check module's mask 0x8100, grid off) below the course point.
//
// The movement kinds (calc_walk .. calc_heli) hang the body on the course
// point: see VehicleKinds.cpp. Kind 7 rides exactly on the course; any
// other value moves as the walk.
//
// The debug hooks (set_VehicleTest*) have the shape of a debug-menu
// callback and are called by nothing in the game.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/BodyCollision.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionGridModule.h"
#include "game/shell/util/Angle.h"

namespace ixo {
class Animation;
class CameraAnimator;
class SceneObject;
}  // namespace ixo
namespace VRBPal {
class CollisionObject;
}  // namespace VRBPal
class VRBEventModule;

// The elephant's motions by motion number (row 0 empty): the animation file
// and whether it loops.
struct ElephantAnimData {
  const char* file;
  s32 loop;
};
inline constexpr int kElephantMotions = 9;
extern const ElephantAnimData ElephantAnimDataTbl[kElephantMotions];

class acpVehicle {
 public:
  // Movement kinds; any other value moves as the walk.
  enum : s32 { KIND_WALK, KIND_JEEP, KIND_BOAT, KIND_TUBE, KIND_CLIMB, KIND_ELEPHANT, KIND_HELI, KIND_SPLINE };

  // The collision grid's centre follows m_vEyePos while the vehicle exists.
  // Links the five receivers into g_pStageManager's list (unlinked, with a
  // console line each, without a stage manager).
  acpVehicle();
  // terminate, then the rest.
  virtual ~acpVehicle();
  acpVehicle(const acpVehicle&) = delete;
  acpVehicle& operator=(const acpVehicle&) = delete;

  // Places the vehicle at distance 0 of its course, speed settled at 0,
  // and sets it up for the game loop's stage (stage 0 without a game loop).
  void init();
  // The same for a given stage.
  void init(int stage);
  // One frame of course following: hold, speed easing, distance and the
  // area change at the spline's end, braking lag, course point, the kind's
  // step, orientation and eye.
  void exec();
  // Queues the vehicle's model for its kind, unless a story scene plays:
  // the jeep; the boat with its motor turned by the motor angle and tilted
  // by the pitch ("Engine2", "Engine1"); the elephant's scene object; the
  // helicopter at last frame's placement with its rotor turned by the
  // phase ("propeller_main_ctrl"), only while no action sequence runs. The
  // other kinds draw nothing; a node the model lacks is left alone.
  void put();
  void put_walk() {}
  void put_climb() {}
  void put_jeep();
  void put_boat();
  void put_elephant();
  void put_heli();
  // Releases what the vehicle holds: the polygon body leaves the grid, the
  // elephant and its motions, the course spline, the receivers (they leave
  // the stage manager's list) and the engine channel. Twice is harmless.
  void terminate();

  // Makes the named animation's first camera track the course spline. A
  // name the bank manager cannot supply, an animation without a camera
  // track or one of a single frame is reported and the current spline kept.
  // The distance is left as it is.
  void setSplineFile(const char* name);
  // The course at a frame: world position (area matrix applied to the
  // track's eye), direction (target minus eye, world) and the tilt: the
  // track's up axis in the path camera's right, up and back axes. Without a
  // spline nothing is written.
  void getSplinePos(f32 frame, ov::_sSerial::_sVector3d* position, ov::_sSerial::_sVector3d* direction,
                    ov::_sSerial::_sVector3d* tilt);
  void getSplinePos(f32 frame, ov::_sSerial::_sVector3d* position, ov::_sSerial::_sVector3d* direction);
  void setSplineMem() {}
  // The elephant's motions. The stage script asks for a mode with its
  // motion: 1 plays the motion and sways the eye by node "offset" until it
  // ends, then runs; 2 plays the attack motion over and over, a trample
  // (ElephantAttack) with each play, until another request; 3 plays the
  // motion, then motions 5 (looping) and 6, then runs; 5 plays the motion
  // (at once at rest; after the attack in play, with cue 0x693D01) and
  // then runs. Requests are taken at rest (phase 0) and by the attack.
  // Without the elephant's scene object the machine does nothing; a motion
  // whose file was missing counts as ended at once.
  void setAnimModeReq(int mode, int motion);
  // One frame of the motion machine (the elephant kind's step runs it).
  void execMotion();
  // Motion to start next (with `interrupt`: it may cut the current one).
  acpVehicle* setMotion(int motion, bool interrupt);
  // Nothing plays, or the current animation has stopped.
  bool isMotionEnd() const;
  // The current animation's state (0 stopped, 1 playing, 2 suspended,
  // 3 blending), 0 without one.
  int getMotionStatus() const;
  // Stops the current animation at frame 0; nothing plays or waits.
  void stopMotion();
  // The world matrix of the elephant's neck node, null without one.
  const ov::_sSerial::_sMatrix34* getElephantNeckMatrix() const { return m_pNeckMatrix; }
  // Target speed `speed` (216 = one course frame a game frame), reached in
  // about `frames` frames (0: at once).
  acpVehicle* setTgtSpeed(f32 speed, f32 frames);
  // Back on the course at the current distance: still, level, facing the
  // course. Distance, target speed, offsets and kind stay.
  void reset();
  // The kind change, the orientation (m_mtxWorld) from this frame's yaw
  // with the pitch and roll the change left, the kind's step; the velocity
  // of the frame.
  void calc_vehicle();
  // Ground step: on the course point (fall false), or falling by 0.08 a
  // frame onto the land under it, bouncing, plus the bob height (true).
  void calc_ground(bool fall);
  // The body radius and the sphere's by kind: walk 15, jeep 28, tube 15,
  // elephant 30, every other kind 0.
  void setBodyColRadius();
  // Kind 7: exactly on the course, eye at the course point.
  void calc_spline(int);
  // The movement kinds, one frame each; `first` is 1 on the first frame of
  // the kind (only the boat and the tube read it).
  void calc_walk(int first);
  void calc_jeep(int first);
  void calc_boat(int first);
  void calc_tube(int first);
  void calc_climb(int first);
  void calc_elephant(int first);
  void calc_heli(int first);
  // The four corners (x, y, z in the vehicle frame, +x right, +z front) of
  // kinds 0 to 6: front right, front left, rear right, rear left.
  static const f32 colli_offset[7][4][3];

  // Scripted offsets. A frame count n runs the offset over n frames (at
  // once for n <= 0); a speed s moves it by |s| units (degrees) a frame
  // relative to the target's size (the target's length, not the way to
  // go), at once for a zero target. Position targets: v itself, the
  // offset plus v, v in the course's heading, or v in the area's frame
  // less the course point's place there; the resets go back to zero. Yaw
  // targets in degrees (the short way round), or a heading in the area's
  // frame.
  void setOffsetPos(const ov::_sSerial::_sVector3d& v, int n);
  void setOffsetPos(const ov::_sSerial::_sVector3d& v, float s);
  void setOffsetNowPos(const ov::_sSerial::_sVector3d& v, int n);
  void setOffsetNowPos(const ov::_sSerial::_sVector3d& v, float s);
  void setOffsetSplinePos(const ov::_sSerial::_sVector3d& v, int n);
  void setOffsetSplinePos(const ov::_sSerial::_sVector3d& v, float s);
  void setOffsetStagePos(const ov::_sSerial::_sVector3d& v, int n);
  void setOffsetStagePos(const ov::_sSerial::_sVector3d& v, float s);
  void setOffsetPosReset(int n);
  void setOffsetPosReset(float s);
  void setOffsetDegY(float deg, int n);
  void setOffsetDegY(float deg, float s);
  void setOffsetStageDegY(float deg, int n);
  void setOffsetStageDegY(float deg, float s);
  void setOffsetDegReset(int n);
  void setOffsetDegReset(float s);
  // One frame of both offsets (exec's step before the course point moves).
  void advanceOffsets();

  // The receivers: "vrbVehicle", then "vrbShader" and "vrbShaderLS", and
  // "vrbVehicleSound" (its three parts below, in order).
  void check_event();
  void check_shader_event();
  void sound();
  void sound_loop_osq(int index);
  void sound_1shot_osq(int index);
  void sound_loop_audio(int set);
  // The footstep of the frame for the current footstep set.
  void footstep();
  // Stops the engine loop: loop index -1, footstep counter 0.
  void soundEngineStop();

  // Called when the distance passes the spline's last frame; the stage
  // manager installs its area change here (null: the spline wraps alone).
  static void (*s_pfnNextArea)();

  // The course spline's name and the area matrix (where the current area
  // lies in the world), both written by the stage manager.
  std::string m_strSpline;
  ov::_sSerial::_sMatrix34 m_mtxArea = ov::_sSerial::_sMatrix34::unit;
  int m_iResets = 0;  // resets so far

  // Motion state.
  ov::_sSerial::_sVector3d m_vPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vPrevPos = ov::_sSerial::_sVector3d::zero;
  // Position minus previous position: the displacement of the last frame.
  ov::_sSerial::_sVector3d m_vVelocity = ov::_sSerial::_sVector3d::zero;
  // z is minus the forward speed in course frames per game frame.
  ov::_sSerial::_sVector3d m_vLocalVelocity = ov::_sSerial::_sVector3d::zero;
  // Horizontal length of the velocity x 21.6.
  f32 m_fSpeedReading = 0.0f;
  // The course point of this frame (world).
  ov::_sSerial::_sVector3d m_vCoursePos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vCourseDir = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vCourseTilt = ov::_sSerial::_sVector3d::zero;
  f32 m_fGroundSpeedY = 0.0f;
  // The scripted position offset (x and z move the course point, y the eye)
  // and heading offset in radians.
  ov::_sSerial::_sVector3d m_vOffset = ov::_sSerial::_sVector3d::zero;
  f32 m_fYawOffset = 0.0f;
  // Their targets, steps a frame, progress (0 to 1) and rates (0 still).
  ov::_sSerial::_sVector3d m_vOffsetTarget = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vOffsetStep = ov::_sSerial::_sVector3d::zero;
  f32 m_fOffsetProgress = 0.0f;
  f32 m_fOffsetRate = 0.0f;
  f32 m_fYawOffsetTarget = 0.0f;
  f32 m_fYawOffsetStep = 0.0f;
  f32 m_fYawOffsetProgress = 0.0f;
  f32 m_fYawOffsetRate = 0.0f;
  // The riders' eye in the vehicle frame.
  ov::_sSerial::_sVector3d m_vEyeOffset = ov::_sSerial::_sVector3d::zero;
  // The riders' eye in the world, recomputed every frame from the course
  // point, the orientation and the eye offset.
  ov::_sSerial::_sVector3d m_vEyePos = ov::_sSerial::_sVector3d::zero;
  // Pitch, yaw and roll, 65536 units to a turn.
  acpAngle m_angle = acpAngle::zero;
  acpAngle m_anglePrev = acpAngle::zero;
  // The world orientation: rotation, zero translation.
  ov::_sSerial::_sMatrix34 m_mtxWorld = ov::_sSerial::_sMatrix34::unit;
  // The orientation with the position as translation.
  ov::_sSerial::_sMatrix34 m_mtxPlaced = ov::_sSerial::_sMatrix34::unit;
  // The copy of the world orientation exec takes each frame.
  ov::_sSerial::_sMatrix34 m_mtxReference = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_mtxPlacedPrev = ov::_sSerial::_sMatrix34::unit;
  // Kind state: phase and second phase.
  f32 m_fPhase = 0.0f;
  f32 m_fPhase2 = 0.0f;
  f32 m_fBob = 0.0f;  // added to the ground height by calc_ground(true)
  f32 m_fMotorAngle = 0.0f;  // the boat's outboard motor, radians
  s32 m_iKind = KIND_WALK;
  s32 m_iKindLast = -1;
  s32 m_iSubMode = 0;
  s32 m_iSubModeLast = -1;
  // The eye blend of the helicopter and the elephant (m_fPhase2 its
  // progress): where it began and where it goes.
  ov::_sSerial::_sVector3d m_vEyeStart = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vEyeTarget = ov::_sSerial::_sVector3d::zero;
  // The corner springs: heights (within -6..6 before each update) and
  // speeds. init clears them.
  f32 m_fSpringHeight[4] = {};
  f32 m_fSpringSpeed[4] = {};

  // Course and speed.
  s32 m_iHold = 0;           // frames left standing still
  f32 m_fTgtSpeed = 0.0f;    // wanted forward speed, course frames a frame
  f32 m_fSpeedStep = 0.0f;   // change of the speed a frame while easing
  f32 m_fDistanceLast = 0.0f;
  f32 m_fDistance = 0.0f;    // a frame of the course spline, never negative
  f32 m_fLastFrame = 0.0f;   // the spline's frame count - 1
  f32 m_fForward = 0.0f;
  f32 m_fForwardLast = 0.0f;
  f32 m_fLag = 0.0f;         // braking lag, never negative
  f32 m_fLagSpeed = 0.0f;


  // Models: the jeep, boat or helicopter tree (m_bTree once initialised),
  // or the elephant with the flag of each motion (-1 missing, else its loop
  // flag) and the matrix of its neck node (null without one).
  ov::_sTree m_tree;
  bool m_bTree = false;
  // The tree's nodes that the boat and the helicopter turn (null when the
  // model lacks them), looked up when the model is set up.
  ov::_sSceneNode* m_pNodeEngine1 = nullptr;
  ov::_sSceneNode* m_pNodeEngine2 = nullptr;
  ov::_sSceneNode* m_pNodePropeller = nullptr;
  std::unique_ptr<ixo::SceneObject> m_pElephant;
  s32 m_iElephantMotionFlag[10] = {};
  const ov::_sSerial::_sMatrix34* m_pNeckMatrix = nullptr;
  s32 m_iMotionReq = 0;
  // The motion machine: the animation playing (null before the first),
  // whether one plays, its motion, whether the request may interrupt it,
  // the script's mode request and its motion, the phase (0 at rest), and
  // the elephant's frame counter (the eye's sway).
  ixo::Animation* m_pMotion = nullptr;
  s32 m_iPlayState = 0;
  s32 m_iMotionNow = 0;
  bool m_bMotionInterrupt = false;
  s32 m_iModeReq = 0;
  s32 m_iModeMotion = 0;
  s32 m_iMotionPhase = 0;
  u32 m_uElephantFrame = 0;

  // Collision: the ground probe, the polygon body (null without one; one
  // reference held), its module of one entry, the sphere and its radius.
  VRBCollisionCheckModule m_CheckModule;
  VRBPal::CollisionObject* m_pColliObj = nullptr;
  VRBCollisionModelModule m_ModelModule{1};
  VRBBodyCollisionModule m_BodyModule;
  f32 m_fBodyRadius = 0.0f;

  // Sounds: the reserved engine channel (-1 none) and the engine loop
  // playing on it (-1 none).
  s32 m_iEngineChannel = -1;
  s32 m_iLoopIndex = -1;
  // The footstep table's row (-1 none), frames since the last step, and
  // the side of the next (0 cue A, 1 cue B).
  s32 m_iFootstepSet = -1;
  s32 m_iFootstepCount = 0;
  s32 m_iFootstepSide = 0;

  // The stage-event receivers, owned; null after terminate.
  VRBEventModule* m_pEventVehicle = nullptr;
  VRBEventModule* m_pEventSound = nullptr;
  VRBEventModule* m_pEventType = nullptr;
  VRBEventModule* m_pEventShader = nullptr;
  VRBEventModule* m_pEventShaderLS = nullptr;

 private:
  void buildMatrices();
  // Corner suspension of the current kind's corners (the walk's for a kind
  // outside 0 to 6), writing the four corner points; then the ground pitch
  // and roll from them.
  void suspension(f32 k, f32 d, f32 f, ov::_sSerial::_sVector3d corners[4]);
  void groundPitchRoll(const ov::_sSerial::_sVector3d corners[4]);
  // The eye blend toward m_vEyeTarget with the given step.
  void eyeBlend(f32 step);
  // The stage's model, polygon body and kind (init's set-up step), and
  // their release.
  void setUpStage(int stage);
  void releaseStage();

  std::unique_ptr<ixo::CameraAnimator> m_pAnimator;
  ov::_sCamera m_pathCamera;
};

extern acpVehicle* g_pVehicle;

// Debug hooks; the argument is ignored. FRONT, BACK, SIDEL and SIDER put
// the enemies' attack positions into formation 0, 1, 2 or 3, keeping its
// distance; Zero puts the riding debug camera at (0, -21, 0) with both of
// its angles 0.
void set_VehicleTestFRONT(void*);
void set_VehicleTestBACK(void*);
void set_VehicleTestSIDEL(void*);
void set_VehicleTestSIDER(void*);
void set_VehicleTestZero(void*);

// Loads a water-wave preset into the shader frame's 14 water values (the
// four scroll speeds, then the ten wave parameters) when the mode is 1 and
// there is a shader frame; presets 4, 8, 9 and those outside 0 to 12 change
// nothing.
void setWaterWave(int mode, int preset);
// The 14 values of a preset, or null for a preset that changes nothing.
const f32* getWaterWavePreset(int preset);

// Step bob of the walking kinds: advances the step phase by |speed| /
// divisor (phase 0 when |speed| <= 0.01) and returns the bob height, up
// over the first half of the step, down over the next 0.4167, then 0.
f32 vrbVehicleStepBob(f32 speed, f32 divisor, f32 amplitude, f32* phase);
// The look-dependent eye offset of the jeep (boat false) or the boat, for
// the game camera's yaw quotient s (-1..1, 0 looking to the rear; a value
// with every exponent bit set counts as 0) and the screen mode.
ov::_sSerial::_sVector3d vrbVehicleLookEye(bool boat, f32 s, int screenMode);

// The engine loops by kind (jeep, boat, tube, helicopter; index 0 the
// empty name, which stops the loop), the one-shots and the footstep rows
// (cue A, cue B, interval in frames).
inline constexpr int kSoundLoops = 7;
extern const char* const sound_label_vehicle[kSoundLoops];
extern const char* const sound_label_boat[kSoundLoops];
extern const char* const sound_label_tube[2];
extern const char* const sound_label_heli[kSoundLoops];
extern const char* const sound_label_1shot[3];
struct FootstepRow {
  u32 cueA, cueB;
  s32 interval;
};
inline constexpr int kFootstepRows = 12;
extern const FootstepRow sound_1shot_table[kFootstepRows];
