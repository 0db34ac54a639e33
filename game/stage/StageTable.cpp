#include "game/stage/StageTable.h"

// Stage parts of the naming rules; S is a stage's (nn, folder, model).
#define VRB_STAGE_FOLDER(S) VRB_STAGE_FOLDER_I S
#define VRB_STAGE_FOLDER_I(nn, folder, model) folder
#define VRB_STAGE_MODEL(S) VRB_STAGE_MODEL_I S
#define VRB_STAGE_MODEL_I(nn, folder, model) model
#define VRB_STAGE_STR(x) VRB_STAGE_STR_I(x)
#define VRB_STAGE_STR_I(x) #x

#define VRB_STAGE_MODEL_FILE(S) \
  "field/stage" VRB_STAGE_STR(VRB_STAGE_FOLDER(S)) "/stage" VRB_STAGE_STR(VRB_STAGE_MODEL(S)) ".efo"
#define VRB_STAGE_COLLISION_FILE(S, part) \
  "coldiv_st" VRB_STAGE_STR(VRB_STAGE_FOLDER(S)) "_" VRB_STAGE_STR(part) "_col.pvo"
#define VRB_STAGE_SPLINE_FILE(S, part) "st" VRB_STAGE_STR(VRB_STAGE_FOLDER(S)) "_" VRB_STAGE_STR(part) ".ixo"
#define VRB_STAGE_LOD_SYM(S, area) VRB_STAGE_PASTE(kLod, VRB_STAGE_NN(S), area)
#define VRB_STAGE_LOD_IMAGES_SYM(S, area) VRB_STAGE_PASTE(kLodImages, VRB_STAGE_NN(S), area)

// Branch 0 always carries the area's spline; its next area is null at the
// end of the course. Branch 1 is used only when the row names its next area.
#define VRB_STAGE_LINK_TO(S, next) &VRB_STAGE_AREA_SYM(S, next)
#define VRB_STAGE_LINK_END(S, ...) nullptr
#define VRB_STAGE_LINK(S, next) VRB_STAGE_IF(next, VRB_STAGE_LINK_TO, VRB_STAGE_LINK_END)(S, VRB_STAGE_UNPAREN next)
#define VRB_STAGE_BRANCH(S, spline, next) {VRB_STAGE_SPLINE_FILE(S, spline), VRB_STAGE_LINK(S, next)},
#define VRB_STAGE_NO_BRANCH(S, spline, next) {nullptr, nullptr},
#define VRB_STAGE_LOD_TO(S, area) &VRB_STAGE_LOD_SYM(S, area)
#define VRB_STAGE_LOD_NONE(S, ...) nullptr

namespace {

// The level-of-detail pictures have no corner data of their own yet: each
// takes a placeholder rectangle, 1600 wide and 400 high, upright across the
// course at the start of the area it is placed by. That is the boundary
// between the drawn areas and the first hidden one for both quads (the quad
// ahead is placed by the hidden area, the quad behind by its neighbour
// toward the current area). Strip order, with the texture coordinates the
// quads give their vertices: (0, 0) top left, (0, 1) bottom left, (1, 0) top
// right, (1, 1) bottom right.
constexpr _sm_lod_image lodImage(const char* texture) {
  return {{{-800.0f, 400.0f, 0.0f}, {-800.0f, 0.0f, 0.0f}, {800.0f, 400.0f, 0.0f}, {800.0f, 0.0f, 0.0f}}, texture};
}

// A record only where the row names a texture.
constexpr const _sm_lod_image* lodRecord(const _sm_lod_image& image) {
  return image.texture != nullptr ? &image : nullptr;
}

// clang-format off
#define VRB_STAGE_DEFINE_LOD(S, area, behind, ahead)                                                \
  constexpr _sm_lod_image VRB_STAGE_LOD_IMAGES_SYM(S, area)[2] = {lodImage(behind), lodImage(ahead)}; \
  constexpr _sm_lod_tbl VRB_STAGE_LOD_SYM(S, area) = {lodRecord(VRB_STAGE_LOD_IMAGES_SYM(S, area)[0]), \
                                                      lodRecord(VRB_STAGE_LOD_IMAGES_SYM(S, area)[1])};
#define VRB_STAGE_DEFINE_LODS(nn, folder, model, areas, lods, events) lods(VRB_STAGE_DEFINE_LOD, (nn, folder, model))
VRB_STAGE_LISTS(VRB_STAGE_DEFINE_LODS)
// clang-format on

}  // namespace

// clang-format off
#define VRB_STAGE_DEFINE_OWN_EVENT(S, area) constinit SM_EVENT_DATA_TBL VRB_STAGE_EVENT_SYM(S, area)[] = {SM_EVENT_END};
#define VRB_STAGE_DEFINE_EVENT(S, area, part, next0, next1, collision, spline, event, shadow, lod) \
  VRB_STAGE_IF(event, VRB_STAGE_NOTHING, VRB_STAGE_DEFINE_OWN_EVENT)(S, area)

#define VRB_STAGE_DEFINE_AREA(S, area, part, next0, next1, collision, spline, event, shadow, lod)          \
  constinit const _sm_stage_data_tbl VRB_STAGE_AREA_SYM(S, area) = {                                         \
      VRB_STAGE_MODEL_FILE(S),                                                                               \
      #part,                                                                                                 \
      VRB_STAGE_OR(1, shadow),                                                                               \
      VRB_STAGE_COLLISION_FILE(S, VRB_STAGE_OR(part, collision)),                                            \
      VRB_STAGE_EVENT_SYM(S, VRB_STAGE_OR(area, event)),                                                     \
      0,                                                                                                     \
      {VRB_STAGE_BRANCH(S, VRB_STAGE_OR(part, spline), next0)                                                \
       VRB_STAGE_IF(next1, VRB_STAGE_BRANCH, VRB_STAGE_NO_BRANCH)(S, VRB_STAGE_OR(part, spline), next1)      \
       {nullptr, nullptr}, {nullptr, nullptr}},                                                              \
      VRB_STAGE_IF(lod, VRB_STAGE_LOD_TO, VRB_STAGE_LOD_NONE)(S, VRB_STAGE_UNPAREN lod)};
#define VRB_STAGE_LIST_ENTRY(S, area, part, next0, next1, collision, spline, event, shadow, lod) \
  &VRB_STAGE_AREA_SYM(S, area),

#define VRB_STAGE_DEFINE(nn, folder, model, areas, lods, events)                           \
  events(VRB_STAGE_DEFINE_OWN_EVENT, (nn, folder, model))                                 \
  areas(VRB_STAGE_DEFINE_EVENT, (nn, folder, model))                                      \
  areas(VRB_STAGE_DEFINE_AREA, (nn, folder, model))                                       \
  constinit const _sm_stage_data_tbl* const VRB_STAGE_LIST_SYM((nn, folder, model))[] = { \
      areas(VRB_STAGE_LIST_ENTRY, (nn, folder, model)) nullptr};
VRB_STAGE_LISTS(VRB_STAGE_DEFINE)
// clang-format on

constinit const _sm_stage_data_tbl* const* const tbl_stage[kStageTblNum] = {
    tbl_stage00_area, tbl_stage01_area, tbl_stage02_area, tbl_stage03_area, tbl_stage04_area,
    tbl_stage05_area, tbl_stage06_area, tbl_stage07_area, tbl_stage04_area,
};
