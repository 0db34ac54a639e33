// Arranged plants (kinds 1 to 9): palms, ferns, reeds, banana leaves, grass,
// a hanging rope and a vine. Each is a skinned model whose blend bones form
// one chain from the world matrix, animator i driving blend bone i. It
// sways in its loop at its own speed (0.8 to 1.2 frames a frame, drawn from
// the shared generator), plays its shot animation when a shot hits its
// collision object, and its crush animation when a body (the ride vehicle)
// pushes its body sphere; a finished shot or crush blends back into the
// loop. Every change of animation blends from the held pose over three
// frames (weights 0.75, 0.5, 0.25) while the frame stands still.
//
//   VRBArrangeObjectBase* o = new_ArrangeObject(1, name, world, element);  // a TAOGrass, or null
//
// A plant is built only when its model, skeleton and loop animation load
// (the factory says why on the console otherwise); a missing shot or crush
// animation plays the loop in its place. The rope and the vine (kinds 7
// and 8) have no collision object, so shots pass through them; their body
// sphere sits off the world position.
//
// Budgets: besides the arranged objects' own, at most s_iCntCalcMax
// on-screen plants calculate and s_iCntDrawMax + 1 draw a frame (the draw
// test is "greater than"). Off-screen plants neither animate nor react nor
// count; their crush-sound cooldown still runs down.
//
// Main thread only.
#pragma once

#include <array>
#include <memory>

#include "engine/runtime/scene/Model.h"
#include "game/collision/BodyCollision.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/arrange/ArrangeObjectBase.h"

namespace ixo {
class AnimDatabase;
}
namespace ov::_sSerial {
class _sSceneDatabase;
class _sSkeleton;
}  // namespace ov::_sSerial

// One plant description. The animations are loop, shot and crush.
struct SArrangeObject {
  const char* model;     // the kind's model file (the kind table's)
  const char* skeleton;  // the skeleton carrying the blend bones
  int animNum;           // 3 in every row
  const char* const* anims;
  float visibleRadius;   // times the world matrix's scale: the on-screen test
  float bodyRadius;      // times the maximum scale: the body sphere
  const char* collision;  // a collision-data file, or null: no shots
  ov::_sSerial::_sVector3d bodyOffset;  // model units, times the maximum scale
};

// The animation ids.
enum EPlantAnim : int { PLANT_ANIM_NONE = -1, PLANT_ANIM_LOOP = 0, PLANT_ANIM_SHOT = 1, PLANT_ANIM_CRUSH = 2 };
inline constexpr int kPlantAnimNum = 3;

inline constexpr ov::_sSerial::_sVector3d SI_ROPE_COLOFFSET = {-10, -7, 0};
inline constexpr ov::_sSerial::_sVector3d SI_VINE_COLOFFSET = {0, -16, 0};

extern const SArrangeObject SI_PLANT_A, SI_ASH, SI_REED, SI_BANANA, SI_LIPSTICK, SI_FERN, SI_ROPE, SI_VINE, SI_SUGAR;
// By kind; entry 0 null.
inline constexpr int kPlantKindNum = 10;
extern const std::array<const SArrangeObject*, kPlantKindNum> SAO_TBL;

class VRBArrangeObjectPlant : public VRBArrangeObjectBase {
 public:
  static constexpr int kBlendMax = 10;
  static constexpr int kAnimatorMax = 5;
  static constexpr unsigned kCrushCue = 0xFF2201;
  static constexpr int kCrushCueFrames = 60;

  struct SAnimator {
    int node;  // in the database's node tracks
    int bone;  // the blend bone of the node's name; -1 none
  };
  struct SAnim {
    ixo::AnimDatabase* db = nullptr;
    int animatorNum = 0;
    std::array<SAnimator, kAnimatorMax> animator{};
  };

  // The set-up below on the given description; use buildable() first.
  VRBArrangeObjectPlant(int kind, VRBArrangeArrayElem& element, const SArrangeObject& description,
                        const ov::_sSerial::_sMatrix34& matrix);
  ~VRBArrangeObjectPlant() override;

  // Whether the kind's model, skeleton and loop animation load; false with
  // one console line saying what is missing.
  static bool buildable(int kind, const SArrangeObject& description);

  u8 ctrlFunc() override;
  u8 drawFunc() override;
  virtual void getHitFunc() {}
  virtual void getBodyHitFunc() {}

  void setAnimID(int id, bool blend);
  // The default pose of animation id (-1: the current one).
  void setDefault(int id);
  void updateMatrix();
  // The frame advance.
  void updateFrame();
  void update() {
    updateMatrix();
    updateFrame();
  }
  void updateCollision();
  bool isInScreen() const;
  static void staticCtrl();
  void setFrame(float frame) const;
  void terminate();
  void init(int kind, const SArrangeObject& description, const ov::_sSerial::_sMatrix34& matrix);
  // The set-up of init from data at hand (any may be null) on the world
  // matrix and kind already stored: model, blend bones, animation table,
  // first pose and collision.
  void setUp(const SArrangeObject& description, ov::_sSerial::_sSceneDatabase* database,
             const ov::_sSerial::_sSkeleton* skeleton, ixo::AnimDatabase* const (&anims)[kPlantAnimNum]);

  // The current animation's database, or null.
  const SAnim* currentAnim() const;

  int m_iCrushSECnt = 0;
  ov::_sVertexBlendModel m_model;
  u8 m_bBlend = 0;
  float m_fBlendWeight = 0;
  float m_fMaxScale = 1;
  ov::_sSerial::_sMatrix34 m_matBlend[kBlendMax];
  ov::_sSerial::_sMatrix34 m_matInvBind[kBlendMax];
  const char* m_pBlendName[kBlendMax] = {};
  ov::_sSerial::_sMatrix34 m_matModel = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_matBody = ov::_sSerial::_sMatrix34::unit;
  const SArrangeObject* m_pDesc = nullptr;
  ov::_sSerial::_sQuaternion m_qHold[kAnimatorMax];
  ov::_sSerial::_sVector3d m_vHold[kAnimatorMax];
  std::unique_ptr<SAnim[]> m_pAnim;
  VRBBodyCollisionModule m_body;
  VRBCollisionNoModelModule m_sphere;
  VRBCollisionModelModule m_colli{1};
  int m_iBlendNum = 0;
  int m_iAnimID = PLANT_ANIM_NONE;
  float m_fFrame = 0;
  float m_fLastFrame = 0;
  float m_fSpeed = 0;
  u8 m_bEnded = 0;
  u8 m_bInScreen = 0;
  u8 m_bHasCollision = 0;

  static float s_fFrameSpeedTimes;
  static int s_iCntCalcMax;
  static int s_iCntDrawMax;
  static int s_iCntCalc;
  static int s_iCntDraw;
};

// The class built for every plant kind.
class TAOGrass : public VRBArrangeObjectPlant, public _acpTask<TAOGrass> {
 public:
  // Joins the tail of group 0 of the current game task manager.
  TAOGrass(int kind, VRBArrangeArrayElem& element, const SArrangeObject& description,
           const ov::_sSerial::_sMatrix34& matrix);
  u8 calcFunc() override;
  u8 drawFunc() override { return VRBArrangeObjectPlant::drawFunc(); }
  void getHitFunc() override;
  void getBodyHitFunc() override;
};

// The plants' animation speed 1 (both managers at construction).
void VRBArrangeObject_initPlant();
// Resets the plants' per-frame counters (the managers' control, each frame).
void VRBArrangeObject_ctrlPlant();
// The factor on every plant's speed (the button trials slow them to a
// third) and its reader.
void VRBArrangeObject_setFrameSpeedTimes(float times);
float VRBArrangeObject_getFrameSpeedTimes();
