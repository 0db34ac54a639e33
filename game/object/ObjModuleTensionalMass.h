// VrbObjModuleTensionalMass: a tension-mass link, a physics body hung from a
// parent matrix at a rest offset that lags behind it, springs back and
// writes its own matrix into the bone it drives. Links form a list stepped
// in order; there are no springs between links.
//
// The rest pose of a link is T = parent x m_matAttachOffset, its rest point
// T's translation. A step (calc): the owner check (an owner id that no
// longer resolves lets the parent go and the link stops moving); the
// physics body's free step; the rest snap while the hold count is 0 or more
// (the first step with the default hold 1, so a link starts at its rest
// pose; never with a gun-strap or camera mark); then the follow rate, the
// maximum stretch from the rest point, the largest change of the offset per
// step (only a limit below 2.0 limits) and the damped spring, whose velocity
// moves the link in the next step.
//
//   VrbObjModuleTensionalMass link;       // embedded in its owner
//   link.setAttachTM(boneW, boneW, owner->m_iID);
//   link.addNext(otherW, otherW);         // owned by the list
//   link.setPramAllTM(0.1f, 0.2f, 0.0f, 1.0f, 2.0f, 0.0f, 0.5f, 1.0f);
//   link.calc();                          // every frame, first link only
//   link.update();                        // bones = links' world matrices
//
// The first link is its owner's; every link made by addNext belongs to the
// link before it, and deleting a link deletes its followers (stepping and
// deletion recurse once per link). The matrices are not owned. Main thread
// only.
#pragma once

#include "game/object/ObjPhysicsCore.h"

class VrbObjModuleTensionalMass : public VrbObjModulePhysicsCore {
 public:
  static constexpr float kDefaultSpringK = 2.0f;
  static constexpr float kDefaultSpringD = 1.0f;
  static constexpr float kDefaultMaxStretch = 128.0f;
  // A stretch limit at or above this value never limits; addNext gives 3.0.
  static constexpr float kNoStretchLimit = 2.0f;
  static constexpr float kNextStretchLimit = 3.0f;

  VrbObjModuleTensionalMass();
  ~VrbObjModuleTensionalMass() override;
  VrbObjModuleTensionalMass(const VrbObjModuleTensionalMass&) = delete;
  VrbObjModuleTensionalMass& operator=(const VrbObjModuleTensionalMass&) = delete;

  // The body's defaults, then the link's: no parent, bone or neighbours
  // (links that followed are not deleted), collision mode 1, hold 1.
  void init();
  // Hangs this link from `parent` driving `bone` (may be null) for the
  // owner's life (-1: for ever); with a bone the rest offset becomes
  // inverse(parent) x bone, without one it stays. The position is left:
  // the first step puts the link at its rest pose.
  void setAttachTM(Mat34* parent, Mat34* bone, int ownerId);
  // Appends a link after the last one, hung the same way, with this link's
  // owner, mass, damping, restitution, follow, spring and maximum stretch
  // and the stretch limit 3.0. Returns the new link.
  VrbObjModuleTensionalMass* addNext(Mat34* parent, Mat34* bone);
  // The mass, damping, restitution and the five link values of this link /
  // of this link and every link after it.
  void setPramTM(const float& mass, const float& damping, const float& follow, const float& springK,
                 const float& springD, const float& restitution, const float& maxStretch,
                 const float& stretchLimit);
  void setPramAllTM(const float& mass, const float& damping, const float& follow, const float& springK,
                    const float& springD, const float& restitution, const float& maxStretch,
                    const float& stretchLimit);
  // Steps this link, then the ones after it.
  void calc();
  // Every link with a bone writes its world matrix into it.
  void update();
  void finish() {}
  void draw() {}

  float m_fFollow;        // fraction of the way to the rest point taken before the spring
  float m_fSpringK;       // stiffness toward the rest point
  float m_fSpringD;       // damping on the change of the offset
  float m_fMaxStretch;    // largest distance from the rest point
  float m_fStretchLimit;  // largest offset change per step, x m_fMaxStretch; below 2.0 only
  Vec3 m_vGapOld;         // rest point - position, of the last step
  Mat34* m_pParentMatrix;
  Mat34* m_pBoneMatrix;
  VrbObjModuleTensionalMass* m_pPrev;  // null for the first
  VrbObjModuleTensionalMass* m_pNext;  // owned

 private:
  void step();
  void hang(Mat34* parent, Mat34* bone);
};
