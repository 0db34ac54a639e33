// The effect module kinds by module id: the vocabulary by which layout files
// name what a leaf runs. One row per kind (module id, class name), in
// ascending id order; every table of kinds is expanded from this list.
//
// Each row's set-up and id come from FnkMomKindBinding<id>. Until a kind is
// built, its binding is the placeholder below: an id function and a set-up
// that makes no module, so a leaf naming that kind fails its module creation
// as for an unregistered id, while the registry already holds every id. A
// built kind specialises the binding with its class's SetUp and GetId.
#pragma once

#include <iterator>

#include "base/platform/Types.h"

struct _fnkTrunkStatus;
struct _fnkBranchStatus;
struct _fnkLeafStatus;
class _fnkMomBase;

// Makes a module of a kind for the data instance's current module record, or
// null.
using FnkMomSetUp = _fnkMomBase* (*)(_fnkTrunkStatus*, _fnkBranchStatus*, _fnkLeafStatus*);
using FnkMomGetId = u32 (*)();

#define FNK_MOMENTUM_KINDS(X) \
  X(0, _fnmTranslateNormal) \
  X(1, _fnmTranslateAdd) \
  X(2, _fnmTranslateAccel) \
  X(3, _fnmTranslateRandomNormal) \
  X(4, _fnmTranslateRandomAdd) \
  X(5, _fnmTranslateRandomAccel) \
  X(6, _fnmTranslateSin) \
  X(7, _fnmTranslateRandomSin) \
  X(8, _fnmTranslateGoal) \
  X(9, _fnmTranslateSpline) \
  X(10, _fnmTranslateAddGoal) \
  X(11, _fnmTranslateRandomGoal) \
  X(20, _fnmRotateNormal) \
  X(21, _fnmRotateAdd) \
  X(22, _fnmRotateAccel) \
  X(23, _fnmRotateRandomNormal) \
  X(24, _fnmRotateRandomAdd) \
  X(25, _fnmRotateRandomAccel) \
  X(26, _fnmRotateSin) \
  X(27, _fnmRotateRandomSin) \
  X(28, _fnmRotateGoal) \
  X(29, _fnmRotateRandomGoal) \
  X(30, _fnmRotateAddGoal) \
  X(40, _fnmScaleNormal) \
  X(41, _fnmScaleAdd) \
  X(42, _fnmScaleAccel) \
  X(43, _fnmScaleRandomNormal) \
  X(44, _fnmScaleRandomAdd) \
  X(45, _fnmScaleRandomAccel) \
  X(46, _fnmScaleSin) \
  X(47, _fnmScaleRandomSin) \
  X(48, _fnmScaleGoal) \
  X(49, _fnmScaleRandomGoal) \
  X(50, _fnmScaleAddGoal) \
  X(60, _fnmPlaceFanShaped) \
  X(61, _fnmPlaceLineShaped) \
  X(62, _fnmPlaceSelectLocation) \
  X(63, _fnmPlacePolygonShaped) \
  X(100, _fnmParticleBillboard) \
  X(101, _fnmParticleBillboardEx) \
  X(102, _fnmLineEx) \
  X(103, _fnmParticleBillboardPV) \
  X(105, _fnmSparklingTail) \
  X(120, _fnmBlurBelt) \
  X(121, _fnmNodeBelt) \
  X(122, _fnmBillboardTail) \
  X(150, _fnmTurnCamera) \
  X(200, _fnmMaterialColorNormal) \
  X(201, _fnmMaterialColorSin) \
  X(202, _fnmMaterialColorRandomNormal) \
  X(203, _fnmMaterialColorRandomSin) \
  X(204, _fnmMaterialColorGoal) \
  X(205, _fnmMaterialColorRandomGoal) \
  X(206, _fnmMaterialColorSetByCamDist) \
  X(250, _fnmTextureSurfaceAnimation) \
  X(251, _fnmTexturePatternAnimation) \
  X(253, _fnmTextureSurfaceAnimationEasy) \
  X(254, _fnmTexturePatternAnimationEasy) \
  X(255, _fnmTextureListAnimation) \
  X(300, _fnmUvScrollByCameraDirection) \
  X(301, _fnmUvScrollNormal) \
  X(302, _fnmUvScrollSin) \
  X(303, _fnmUvSet) \
  X(450, _fnmCameraPosition) \
  X(451, _fnmCameraTarget) \
  X(452, _fnmCameraRoll) \
  X(500, _fnmMotionSet) \
  X(550, _fnmScreenPerspective) \
  X(600, _fnmThunder) \
  X(602, _fnmDetachCoordinate) \
  X(603, _fnmSimpleNoticeByMotion) \
  X(604, _fnmSimpleNoticeNMByMotion) \
  X(606, _fnmSimpleNoticeByFrame) \
  X(611, _fnmTexScreen) \
  X(700, _fnmSendParamNormal) \
  X(701, _fnmSendParamAdd) \
  X(702, _fnmSendParamAccel) \
  X(703, _fnmSendParamSin) \
  X(704, _fnmSendParamRandomNormal) \
  X(705, _fnmSendParamRandomAdd) \
  X(706, _fnmSendParamRandomAccel) \
  X(707, _fnmSendParamRandomSin) \
  X(708, _fnmSendParamGoal) \
  X(709, _fnmSendParamAddGoal) \
  X(710, _fnmSendParamSpline) \
  X(711, _fnmSendParamRandomGoal) \
  X(712, _fnmSendParamEqualSpace) \
  X(1000, _fnmFontSet) \
  X(1001, _fnmTextBox) \
  X(1002, _fnmTextBoxEasy)

template <u32 Id>
struct FnkMomKindBinding {
  static _fnkMomBase* SetUp(_fnkTrunkStatus*, _fnkBranchStatus*, _fnkLeafStatus*) { return nullptr; }
  static u32 GetId() { return Id; }
};

// The kinds built so far: their bindings forward to the class's SetUp and
// id, defined beside the class.
#define FNK_BUILT_MOMENTUM_KINDS(X) \
  X(1000) \
  X(1001) \
  X(1002)

#define FNK_BUILT_MOMENTUM_BINDING(id)                                                           \
  template <>                                                                                    \
  struct FnkMomKindBinding<id> {                                                                 \
    static _fnkMomBase* SetUp(_fnkTrunkStatus*, _fnkBranchStatus*, _fnkLeafStatus*);            \
    static u32 GetId();                                                                          \
  };
FNK_BUILT_MOMENTUM_KINDS(FNK_BUILT_MOMENTUM_BINDING)
#undef FNK_BUILT_MOMENTUM_BINDING

namespace fnk_detail {
#define FNK_MOMENTUM_KIND_ID(id, name) u32{id},
inline constexpr u32 kMomentumKindIds[] = {FNK_MOMENTUM_KINDS(FNK_MOMENTUM_KIND_ID)};
#undef FNK_MOMENTUM_KIND_ID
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
