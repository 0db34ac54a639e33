// The stage content's course graph: tbl_stage, one null-terminated list of
// area descriptors per stage index of the game loop (0-8; entry 8 is entry
// 4's list again, the same descriptors and so the same event records), the
// descriptors themselves, their event tables and the level-of-detail tables
// of stage indices 1 and 5.
//
// The rows of StageTableList.h hold what differs from area to area; the rest
// follows from the naming rules, at compile time:
//   descriptor     tbl_stage<nn>_<area>               tbl_stage04_area01a_02
//   model          "field/stage<d>/stage<d>.efo"      "field/stage1/stage1.efo"
//   collision      "coldiv_st<d>_<part>_col.pvo"      "coldiv_st1_parts01a_02_col.pvo"
//   spline         "st<d>_<part>.ixo", every branch   "st1_parts01a_02.ixo"
//   event table    tbl_event<nn>_<area>               tbl_event04_area01a_02
//   shadow flag 1, no level-of-detail table
// with nn the stage's two-digit number and d its folder digit; a row names
// its exceptions (another part's grid or spline, another area's events, no
// shadow casting, a level-of-detail table).
//
// The event tables are the 112 tables of the course, each holding only its
// terminator: their records are content to be dropped in under the same
// symbols. The level-of-detail records' corner points are placeholders (see
// StageTable.cpp).
//
// Everything is static data; only the event records' states change (the
// stage manager arms and fires them on the main thread).
#pragma once

#include "game/stage/EventModule.h"
#include "game/stage/StageArea.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageTableList.h"

inline constexpr int kStageTblNum = 9;

// The area list of every stage index 0-8.
extern const _sm_stage_data_tbl* const* const tbl_stage[kStageTblNum];

// Symbol names of the rows; S is a stage's (nn, folder, model).
#define VRB_STAGE_NN(S) VRB_STAGE_NN_I S
#define VRB_STAGE_NN_I(nn, folder, model) nn
#define VRB_STAGE_PASTE(prefix, nn, name) VRB_STAGE_PASTE_I(prefix, nn, name)
#define VRB_STAGE_PASTE_I(prefix, nn, name) prefix##nn##_##name
#define VRB_STAGE_AREA_SYM(S, area) VRB_STAGE_PASTE(tbl_stage, VRB_STAGE_NN(S), area)
#define VRB_STAGE_LIST_SYM(S) VRB_STAGE_PASTE(tbl_stage, VRB_STAGE_NN(S), area)
#define VRB_STAGE_EVENT_SYM(S, area) VRB_STAGE_PASTE(tbl_event, VRB_STAGE_NN(S), area)

// The value a row column gives, or the rule's when the column is ().
#define VRB_STAGE_UNPAREN(...) __VA_ARGS__
#define VRB_STAGE_FIRST(a, ...) a
#define VRB_STAGE_OR(rule, column) VRB_STAGE_OR_CALL(VRB_STAGE_OR_I, rule, VRB_STAGE_UNPAREN column)
#define VRB_STAGE_OR_CALL(macro, ...) macro(__VA_ARGS__)
#define VRB_STAGE_OR_I(rule, ...) VRB_STAGE_FIRST(__VA_ARGS__ __VA_OPT__(, ) rule)
// The macro `given` when the column holds a value, else `absent`.
#define VRB_STAGE_IF(column, given, absent) VRB_STAGE_IF_CALL(VRB_STAGE_IF_I, given, absent, VRB_STAGE_UNPAREN column)
#define VRB_STAGE_IF_CALL(macro, ...) macro(__VA_ARGS__)
#define VRB_STAGE_IF_I(given, absent, ...) VRB_STAGE_FIRST(__VA_OPT__(given, ) absent)
#define VRB_STAGE_NOTHING(...)

// clang-format off
#define VRB_STAGE_DECLARE_AREA(S, area, part, next0, next1, collision, spline, event, shadow, lod) \
  extern const _sm_stage_data_tbl VRB_STAGE_AREA_SYM(S, area);
#define VRB_STAGE_DECLARE_OWN_EVENT(S, area) extern SM_EVENT_DATA_TBL VRB_STAGE_EVENT_SYM(S, area)[];
#define VRB_STAGE_DECLARE_EVENT(S, area, part, next0, next1, collision, spline, event, shadow, lod) \
  VRB_STAGE_IF(event, VRB_STAGE_NOTHING, VRB_STAGE_DECLARE_OWN_EVENT)(S, area)
#define VRB_STAGE_DECLARE(nn, folder, model, areas, lods, events) \
  areas(VRB_STAGE_DECLARE_AREA, (nn, folder, model))             \
  areas(VRB_STAGE_DECLARE_EVENT, (nn, folder, model))            \
  events(VRB_STAGE_DECLARE_OWN_EVENT, (nn, folder, model))       \
  extern const _sm_stage_data_tbl* const VRB_STAGE_LIST_SYM((nn, folder, model))[];

// Every descriptor tbl_stage<nn>_<area>, every event table
// tbl_event<nn>_<area> and every list tbl_stage<nn>_area.
VRB_STAGE_LISTS(VRB_STAGE_DECLARE)
// clang-format on
