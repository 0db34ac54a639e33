// TObjStage: the moving stage body, a floating platform that carries a
// whole stage area. Seven masses (a top point, four corners and two tether
// points pinned to the rest pose) joined by fourteen springs float on the
// water; every frame the platform's pose is taken from the masses, and the
// pose times the inverse of the platform's place in the area is written
// into the current area slot of the stage manager as its offset matrix and
// into the base matrix of each of its trees, so the whole area rocks with
// it. Riders attach their bodies to m_core.m_matWorld with the platform's
// m_iID as owner.
//
//   new_ObjStage();                                  // TObjStage::s_pTObjStage from now on
//   TObjStage::s_addForceWorld(bossPos, {0, -0.4f, 0});   // tilts it down there
//   del_ObjStage();                                  // ends it at its next frame
//
// There is at most one, and only while there is a stage manager: without
// one nothing is made, and an existing platform ends itself. The slot and
// the trees keep the last values written after the platform ends (the
// stage manager writes them again when it places an area).
//
// Pushes and tilts turn every mass about the platform's origin at once;
// the mass-spring steps of the following frames act on the moved masses.
// A push or tilt whose turn is below 0.001 radians (a zero force, a force
// along the lever, a point at the centre, or rate 0) leaves the masses as
// they are. Each static does nothing without a platform.
//
// new_ObjStage and del_ObjStage record their calls in the stand-in log
// (game/shell/util/StandInLog.h), with the platform made (or null); so do
// the pushes of s_addForceWorld, with the platform pushed.
//
// Main thread only.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjModuleMass.h"
#include "game/object/ObjPhysicsCore.h"

class TObjStage : public TObjBase, public TObjKindCount<TObjStage> {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  // Construct only while TObjBase::canCreate holds; the integer is unused.
  TObjStage(float radius, int);
  ~TObjStage() override;

  void init(float radius, int);
  // Places the platform in the current area slot (see new_ObjStage).
  void place();
  void calc() override;
  // The pose from the masses, lifted by m_fLift along its up axis.
  void procPost();
  // Every mass through m / about the point c.
  void preTranslate(Mat34 m) { m_msd.preTranslateAllMass(m); }
  void postRotate(Mat34 m, Vec3 c) { m_msd.postRotateAllMass(m, c); }
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  // Into every mass, with the body's current collision radius.
  void setParamAll(float mass, float damping, float angularDamping, float restitution, float waterDrag,
                   float buoyancy);
  void initHuman(int) {}
  void procControll() {}

  // A push with a force at a world point / a point in the platform's frame.
  static void s_addForceWorld(Vec3 pos, Vec3 force);
  static void s_addForceLocal(Vec3 pos, Vec3 force);
  // A tilt that raises or lowers the horizontal direction toward a world
  // point toward `height`, by the fraction `rate` of the angle; the same
  // with the direction in the platform's frame.
  static void s_addForceRotWorld(Vec3 pos, float height, float rate);
  static void s_addForceRotLocal(Vec3 dir, float rate);
  // inverse(inverse(previous pose) x pose); the identity without a platform.
  static Mat34 s_getMatDiff();

  VrbObjModulePhysicsCore m_core;  // never stepped: the pose and the values
  VrbObjModuleMSD m_msd;
  Mat34 m_matArea = Mat34::unit;    // the area slot's offset when placed
  Mat34 m_matLocal = Mat34::unit;   // the rest pose in the area's frame
  Mat34 m_matAnchor = Mat34::unit;  // m_matArea x m_matLocal
  float m_fLift = 10.0f;            // from the corners' centre up to the origin

  // The one platform, or null.
  static TObjStage* s_pTObjStage;

 private:
  // Turns every mass about the platform's origin by `angle` about `axis`.
  void turn(const Vec3& axis, float angle);
  // Writes the pose into the current area slot and its trees.
  void writeArea();
};

// Creates and places the platform; when one exists, requests its end
// instead; nothing without a stage manager. Logged as "new_ObjStage()".
void new_ObjStage();
// The debug-menu form of the same call.
void new_ObjStage(void*);
// Requests the end of the platform, if any. Logged as "del_ObjStage()".
void del_ObjStage();
