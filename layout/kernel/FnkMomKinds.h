// The effect module kinds by module id: the vocabulary by which layout files
// name what a leaf runs. One row per kind (module id, class name, family),
// in ascending id order; every table of kinds is expanded from this list.
//
// Each row's set-up and id come from FnkMomKindBinding<id>, defined beside
// the kind's class (FNK_BIND_MOMENTUM_KIND): its class's SetUp, which is
// FnkMomMake<its class> (a module, disabled when its parameters are
// unusable, and null only when there is no memory for it), and its GetId.
#pragma once

#include <iterator>
#include <new>

#include "base/platform/Types.h"

struct _fnkTrunkStatus;
struct _fnkBranchStatus;
struct _fnkLeafStatus;
class _fnkMomBase;

// Makes a module of a kind for the data instance's current module record, or
// null.
using FnkMomSetUp = _fnkMomBase* (*)(_fnkTrunkStatus*, _fnkBranchStatus*, _fnkLeafStatus*);
using FnkMomGetId = u32 (*)();

// What a kind works on: the families share their parameter conventions and,
// for the animators, their value procedures.
enum FnkMomFamily : u8 {
  FNK_FAMILY_TRANSLATE,   // moves the leaf matrix
  FNK_FAMILY_ROTATE,      // turns the leaf matrix
  FNK_FAMILY_SCALE,       // scales the leaf matrix
  FNK_FAMILY_PLACE,       // spreads the leaves a control made together
  FNK_FAMILY_PARTICLE,    // emits billboard particles
  FNK_FAMILY_LINE,        // draws a line
  FNK_FAMILY_BELT,        // draws a belt or tail behind the leaf
  FNK_FAMILY_CAMERA,      // the layout camera, or the leaf turned to it
  FNK_FAMILY_COLOR,       // the leaf's material colour
  FNK_FAMILY_TEXTURE,     // the leaf's texture
  FNK_FAMILY_UV,          // the leaf's texture coordinates
  FNK_FAMILY_MOTION,      // motions of the leaf's model, sprite or camera
  FNK_FAMILY_THUNDER,     // lightning
  FNK_FAMILY_COORDINATE,  // detaches the leaf from its parent
  FNK_FAMILY_NOTICE,      // timed notices through the trunk's callback
  FNK_FAMILY_SCREEN,      // the leaf's texture as a screen quad
  FNK_FAMILY_SENDER,      // values sent to the next module that is no sender
  FNK_FAMILY_TEXT,        // texts of the leaf's text table
  FNK_FAMILY_COUNT
};

#define FNK_MOMENTUM_KINDS(X)                                 \
  X(0, _fnmTranslateNormal, FNK_FAMILY_TRANSLATE)             \
  X(1, _fnmTranslateAdd, FNK_FAMILY_TRANSLATE)                \
  X(2, _fnmTranslateAccel, FNK_FAMILY_TRANSLATE)              \
  X(3, _fnmTranslateRandomNormal, FNK_FAMILY_TRANSLATE)       \
  X(4, _fnmTranslateRandomAdd, FNK_FAMILY_TRANSLATE)          \
  X(5, _fnmTranslateRandomAccel, FNK_FAMILY_TRANSLATE)        \
  X(6, _fnmTranslateSin, FNK_FAMILY_TRANSLATE)                \
  X(7, _fnmTranslateRandomSin, FNK_FAMILY_TRANSLATE)          \
  X(8, _fnmTranslateGoal, FNK_FAMILY_TRANSLATE)               \
  X(9, _fnmTranslateSpline, FNK_FAMILY_TRANSLATE)             \
  X(10, _fnmTranslateAddGoal, FNK_FAMILY_TRANSLATE)           \
  X(11, _fnmTranslateRandomGoal, FNK_FAMILY_TRANSLATE)        \
  X(20, _fnmRotateNormal, FNK_FAMILY_ROTATE)                  \
  X(21, _fnmRotateAdd, FNK_FAMILY_ROTATE)                     \
  X(22, _fnmRotateAccel, FNK_FAMILY_ROTATE)                   \
  X(23, _fnmRotateRandomNormal, FNK_FAMILY_ROTATE)            \
  X(24, _fnmRotateRandomAdd, FNK_FAMILY_ROTATE)               \
  X(25, _fnmRotateRandomAccel, FNK_FAMILY_ROTATE)             \
  X(26, _fnmRotateSin, FNK_FAMILY_ROTATE)                     \
  X(27, _fnmRotateRandomSin, FNK_FAMILY_ROTATE)               \
  X(28, _fnmRotateGoal, FNK_FAMILY_ROTATE)                    \
  X(29, _fnmRotateRandomGoal, FNK_FAMILY_ROTATE)              \
  X(30, _fnmRotateAddGoal, FNK_FAMILY_ROTATE)                 \
  X(40, _fnmScaleNormal, FNK_FAMILY_SCALE)                    \
  X(41, _fnmScaleAdd, FNK_FAMILY_SCALE)                       \
  X(42, _fnmScaleAccel, FNK_FAMILY_SCALE)                     \
  X(43, _fnmScaleRandomNormal, FNK_FAMILY_SCALE)              \
  X(44, _fnmScaleRandomAdd, FNK_FAMILY_SCALE)                 \
  X(45, _fnmScaleRandomAccel, FNK_FAMILY_SCALE)               \
  X(46, _fnmScaleSin, FNK_FAMILY_SCALE)                       \
  X(47, _fnmScaleRandomSin, FNK_FAMILY_SCALE)                 \
  X(48, _fnmScaleGoal, FNK_FAMILY_SCALE)                      \
  X(49, _fnmScaleRandomGoal, FNK_FAMILY_SCALE)                \
  X(50, _fnmScaleAddGoal, FNK_FAMILY_SCALE)                   \
  X(60, _fnmPlaceFanShaped, FNK_FAMILY_PLACE)                 \
  X(61, _fnmPlaceLineShaped, FNK_FAMILY_PLACE)                \
  X(62, _fnmPlaceSelectLocation, FNK_FAMILY_PLACE)            \
  X(63, _fnmPlacePolygonShaped, FNK_FAMILY_PLACE)             \
  X(100, _fnmParticleBillboard, FNK_FAMILY_PARTICLE)          \
  X(101, _fnmParticleBillboardEx, FNK_FAMILY_PARTICLE)        \
  X(102, _fnmLineEx, FNK_FAMILY_LINE)                         \
  X(103, _fnmParticleBillboardPV, FNK_FAMILY_PARTICLE)        \
  X(105, _fnmSparklingTail, FNK_FAMILY_PARTICLE)              \
  X(120, _fnmBlurBelt, FNK_FAMILY_BELT)                       \
  X(121, _fnmNodeBelt, FNK_FAMILY_BELT)                       \
  X(122, _fnmBillboardTail, FNK_FAMILY_BELT)                  \
  X(150, _fnmTurnCamera, FNK_FAMILY_CAMERA)                   \
  X(200, _fnmMaterialColorNormal, FNK_FAMILY_COLOR)           \
  X(201, _fnmMaterialColorSin, FNK_FAMILY_COLOR)              \
  X(202, _fnmMaterialColorRandomNormal, FNK_FAMILY_COLOR)     \
  X(203, _fnmMaterialColorRandomSin, FNK_FAMILY_COLOR)        \
  X(204, _fnmMaterialColorGoal, FNK_FAMILY_COLOR)             \
  X(205, _fnmMaterialColorRandomGoal, FNK_FAMILY_COLOR)       \
  X(206, _fnmMaterialColorSetByCamDist, FNK_FAMILY_COLOR)     \
  X(250, _fnmTextureSurfaceAnimation, FNK_FAMILY_TEXTURE)     \
  X(251, _fnmTexturePatternAnimation, FNK_FAMILY_TEXTURE)     \
  X(253, _fnmTextureSurfaceAnimationEasy, FNK_FAMILY_TEXTURE) \
  X(254, _fnmTexturePatternAnimationEasy, FNK_FAMILY_TEXTURE) \
  X(255, _fnmTextureListAnimation, FNK_FAMILY_TEXTURE)        \
  X(300, _fnmUvScrollByCameraDirection, FNK_FAMILY_UV)        \
  X(301, _fnmUvScrollNormal, FNK_FAMILY_UV)                   \
  X(302, _fnmUvScrollSin, FNK_FAMILY_UV)                      \
  X(303, _fnmUvSet, FNK_FAMILY_UV)                            \
  X(450, _fnmCameraPosition, FNK_FAMILY_CAMERA)               \
  X(451, _fnmCameraTarget, FNK_FAMILY_CAMERA)                 \
  X(452, _fnmCameraRoll, FNK_FAMILY_CAMERA)                   \
  X(500, _fnmMotionSet, FNK_FAMILY_MOTION)                    \
  X(550, _fnmScreenPerspective, FNK_FAMILY_CAMERA)            \
  X(600, _fnmThunder, FNK_FAMILY_THUNDER)                     \
  X(602, _fnmDetachCoordinate, FNK_FAMILY_COORDINATE)         \
  X(603, _fnmSimpleNoticeByMotion, FNK_FAMILY_NOTICE)         \
  X(604, _fnmSimpleNoticeNMByMotion, FNK_FAMILY_NOTICE)       \
  X(606, _fnmSimpleNoticeByFrame, FNK_FAMILY_NOTICE)          \
  X(611, _fnmTexScreen, FNK_FAMILY_SCREEN)                    \
  X(700, _fnmSendParamNormal, FNK_FAMILY_SENDER)              \
  X(701, _fnmSendParamAdd, FNK_FAMILY_SENDER)                 \
  X(702, _fnmSendParamAccel, FNK_FAMILY_SENDER)               \
  X(703, _fnmSendParamSin, FNK_FAMILY_SENDER)                 \
  X(704, _fnmSendParamRandomNormal, FNK_FAMILY_SENDER)        \
  X(705, _fnmSendParamRandomAdd, FNK_FAMILY_SENDER)           \
  X(706, _fnmSendParamRandomAccel, FNK_FAMILY_SENDER)         \
  X(707, _fnmSendParamRandomSin, FNK_FAMILY_SENDER)           \
  X(708, _fnmSendParamGoal, FNK_FAMILY_SENDER)                \
  X(709, _fnmSendParamAddGoal, FNK_FAMILY_SENDER)             \
  X(710, _fnmSendParamSpline, FNK_FAMILY_SENDER)              \
  X(711, _fnmSendParamRandomGoal, FNK_FAMILY_SENDER)          \
  X(712, _fnmSendParamEqualSpace, FNK_FAMILY_SENDER)          \
  X(1000, _fnmFontSet, FNK_FAMILY_TEXT)                       \
  X(1001, _fnmTextBox, FNK_FAMILY_TEXT)                       \
  X(1002, _fnmTextBoxEasy, FNK_FAMILY_TEXT)

// Declared for every kind of the list below; a row without its class's
// binding fails to link.
template <u32 Id>
struct FnkMomKindBinding;

// The one set-up of every kind: a module of class T for the current
// record. The class's constructor reads its parameters and disables the
// module when they are unusable; null means only that allocation failed.
template <class T>
_fnkMomBase* FnkMomMake(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf) {
  return new (std::nothrow) T(trunk, branch, leaf);
}

#define FNK_MOMENTUM_BINDING(id, name, family)                                      \
  template <>                                                                        \
  struct FnkMomKindBinding<id> {                                                     \
    static _fnkMomBase* SetUp(_fnkTrunkStatus*, _fnkBranchStatus*, _fnkLeafStatus*); \
    static u32 GetId();                                                              \
  };
FNK_MOMENTUM_KINDS(FNK_MOMENTUM_BINDING)
#undef FNK_MOMENTUM_BINDING

// Defines the binding of a kind, in the file of its class: its SetUp
// and its id function (GetId, or GetID for the text kinds).
#define FNK_BIND_MOMENTUM_KIND(id, name, getId)                                                           \
  _fnkMomBase* FnkMomKindBinding<id>::SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { \
    return name::SetUp(t, b, l);                                                                          \
  }                                                                                                       \
  u32 FnkMomKindBinding<id>::GetId() { return name::getId(); }

namespace fnk_detail {
#define FNK_MOMENTUM_KIND_ID(id, name, family) u32{id},
inline constexpr u32 kMomentumKindIds[] = {FNK_MOMENTUM_KINDS(FNK_MOMENTUM_KIND_ID)};
#undef FNK_MOMENTUM_KIND_ID
#define FNK_MOMENTUM_KIND_FAMILY(id, name, family) family,
inline constexpr FnkMomFamily kMomentumKindFamilies[] = {FNK_MOMENTUM_KINDS(FNK_MOMENTUM_KIND_FAMILY)};
#undef FNK_MOMENTUM_KIND_FAMILY
constexpr bool ascending() {
  for (size_t i = 1; i < std::size(kMomentumKindIds); ++i) {
    if (kMomentumKindIds[i - 1] >= kMomentumKindIds[i]) return false;
  }
  return true;
}
}  // namespace fnk_detail

inline constexpr u32 kFnkMomentumKindCount = std::size(fnk_detail::kMomentumKindIds);
static_assert(kFnkMomentumKindCount == 90, "the layout tool knows 90 module kinds");
static_assert(fnk_detail::ascending(), "the kinds are listed once each, by ascending id");
static_assert(fnk_detail::kMomentumKindIds[0] == 0 && fnk_detail::kMomentumKindIds[89] == 1002);

// The family of a kind; FNK_FAMILY_COUNT for an id no kind has.
constexpr FnkMomFamily FnkMomKindFamily(u32 id) {
  for (size_t i = 0; i < std::size(fnk_detail::kMomentumKindIds); ++i) {
    if (fnk_detail::kMomentumKindIds[i] == id) return fnk_detail::kMomentumKindFamilies[i];
  }
  return FNK_FAMILY_COUNT;
}
static_assert(FnkMomKindFamily(11) == FNK_FAMILY_TRANSLATE && FnkMomKindFamily(712) == FNK_FAMILY_SENDER);
