// The course graph of every stage as rows, one per area, in list order (the
// start-area index of a play counts in this order). StageTable.h declares and
// StageTable.cpp defines the descriptors, area lists and event tables these
// rows name; every symbol and file name follows from a row by the naming
// rules there. Private to those two files.
//
// Stages: VRB_STAGE_LISTS(S) calls S(nn, folder, model, areas, lods, events):
//   nn      the two-digit stage number of the symbols (tbl_stage04_...);
//   folder  the digit of the collision grids and splines (coldiv_st1_...,
//           st1_...) and of the model's folder ("field/stage1/...");
//   model   the digit of the model file's own name ("field/stage5/stage7.efo");
//   areas   the stage's area rows, lods its level-of-detail rows, events the
//           event tables that no area of the stage owns.
//
// Area rows: X(S, area, part, next0, next1, collision, spline, event, shadow, lod)
//   area, part   the area's name and its part name (the skeleton pattern);
//   next0, next1 the area branches 0 and 1 lead to; () for branch 0 ends the
//                course there, () for branch 1 leaves the branch unused;
//   collision    (part) whose collision grid the area uses; () its own part's;
//   spline       (part) whose course spline every branch uses; () its own;
//   event        (area) whose event table it uses; () a table of its own;
//   shadow       (0) receive shadows only; () cast and receive;
//   lod          (area) whose level-of-detail row it uses; () none.
//
// Level-of-detail rows: L(S, area, behind, ahead): the texture names of the
// records for the quad behind and the quad ahead (nullptr: no record).
//
// Event rows: E(S, area): a table under that area's name that no row owns.
#pragma once

// Expanded three times with different S macros: StageTable.h declares the symbols, then
// StageTable.cpp defines the level-of-detail records and after them the event tables, descriptors
// and lists. The list names are passed without arguments and expand only when S applies them to a
// row macro. Entry 07 shows why folder and model are separate: its model is
// field/stage5/stage7.efo, while its grids and splines start with coldiv_st5_ and st5_. A new
// entry here must also be added to tbl_stage and counted in kStageTblNum, which are written by
// hand.
#define VRB_STAGE_LISTS(S)                                                   \
  S(00, 1, 1, VRB_STAGE00_AREAS, VRB_STAGE_NO_LODS, VRB_STAGE_NO_EVENTS)     \
  S(01, 1, 1, VRB_STAGE01_AREAS, VRB_STAGE01_LODS, VRB_STAGE_NO_EVENTS)      \
  S(02, 2, 2, VRB_STAGE02_AREAS, VRB_STAGE_NO_LODS, VRB_STAGE_NO_EVENTS)     \
  S(03, 3, 3, VRB_STAGE03_AREAS, VRB_STAGE_NO_LODS, VRB_STAGE_NO_EVENTS)     \
  S(04, 1, 1, VRB_STAGE04_AREAS, VRB_STAGE_NO_LODS, VRB_STAGE_NO_EVENTS)     \
  S(05, 5, 5, VRB_STAGE05_AREAS, VRB_STAGE05_LODS, VRB_STAGE05_EVENTS)       \
  S(06, 6, 6, VRB_STAGE06_AREAS, VRB_STAGE_NO_LODS, VRB_STAGE_NO_EVENTS)     \
  S(07, 5, 7, VRB_STAGE07_AREAS, VRB_STAGE_NO_LODS, VRB_STAGE_NO_EVENTS)

// Takes the same arguments as a real list and expands to nothing, so the stage defines no
// level-of-detail records. Every lod column of such a stage must then be (): a name there would
// become the address of a kLod symbol that is never defined, and StageTable.cpp would not compile.
#define VRB_STAGE_NO_LODS(L, S)
// Used where each event table named by a row is also owned by a row of the same stage. A table is
// declared and defined by the row whose event column is (), so a row that borrows, such as
// area01b_01 of stage 00 with area01a_02, needs the named area to own one. A borrowed name without
// an owner must be listed in an event list instead, as stage 05 does, or its symbol is undeclared.
#define VRB_STAGE_NO_EVENTS(E, S)

// clang-format off
//  area           part             next0          next1           collision     spline        event         shadow lod
#define VRB_STAGE00_AREAS(X, S) \
  X(S, area01a_01, parts01a_01,    (area01b_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area01a_02, parts01a_02,    (area01b_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area01b_01, parts01a_02,    (area01b_01),  (),             (),           (),           (area01a_02), (),  ()) \
  X(S, area01b_02, parts01b_02,    (area01b_04),  (),             (),           (),           (),           (),  ()) \
  X(S, area01b_04, parts01b_04,    (area01b_01),  (),             (),           (),           (),           (),  ())

// Branch 0 circles inside a group of areas and branch 1 leaves it: area01c_01, area01c_02 and
// area01c_04 repeat until a course change leads to area02a. The first row leads to itself, so
// several slots of the ring can hold the same descriptor at once. Both of the first two rows have
// the pattern parts01a_02, which setAreaTbl replaces outside a game, and both ride
// st1_parts01a_01.ixo. No row leads to opening; it has its own pattern but borrows the grid,
// spline and events of the last area, so it can only be current when chosen directly.
#define VRB_STAGE01_AREAS(X, S) \
  X(S, area01a_02, parts01a_02,    (area01a_02),  (area01a_01),   (),           (parts01a_01), (),          (),  (area01a_02)) \
  X(S, area01a_01, parts01a_02,    (area01b_03),  (),             (),           (parts01a_01), (),          (),  (area01a_02)) \
  X(S, area01b_03, parts01b_03,    (area01c_01),  (),             (),           (),           (),           (),  (area01b_03)) \
  X(S, area01c_01, parts01b_01,    (area01c_02),  (area02a),      (),           (),           (),           (),  (area01c_01)) \
  X(S, area01c_02, parts01b_02,    (area01c_04),  (area02a),      (),           (),           (),           (),  (area01c_02)) \
  X(S, area01c_04, parts01b_04,    (area01c_01),  (area02a),      (),           (),           (),           (),  (area01c_04)) \
  X(S, area02a,    parts02a,       (area03a_01),  (),             (),           (),           (),           (),  (area02a))    \
  X(S, area03a_01, parts03a_01,    (area03a_02),  (area04a),      (),           (),           (),           (),  (area03a_01)) \
  X(S, area03a_02, parts03a_02,    (area03a_01),  (area04a),      (),           (),           (),           (),  (area03a_01)) \
  X(S, area04a,    parts04a,       (area04b_01),  (),             (),           (),           (),           (),  ())           \
  X(S, area04b_01, parts04b_01,    (area04b_02),  (area05a),      (),           (),           (),           (),  ())           \
  X(S, area04b_02, parts04b_02,    (area04b_01),  (area05a),      (),           (),           (),           (),  ())           \
  X(S, area05a,    parts05a,       (area05b),     (),             (),           (),           (),           (),  ())           \
  X(S, area05b,    parts05b,       (area06a),     (),             (),           (),           (),           (),  ())           \
  X(S, area06a,    parts06a,       (area06b),     (),             (),           (),           (),           (),  ())           \
  X(S, area06b,    parts06b,       (area07a),     (),             (),           (),           (),           (),  ())           \
  X(S, area07a,    parts07a,       (area07b),     (),             (),           (),           (),           (),  (area07a))    \
  X(S, area07b,    parts07b,       (area08a_01),  (),             (),           (),           (),           (),  ())           \
  X(S, area08a_01, parts08a_01,    (area08a_02),  (area09a),      (),           (),           (),           (),  (area08a_01)) \
  X(S, area08a_02, parts08a_02,    (area08a_03),  (area09a),      (),           (),           (),           (),  (area08a_02)) \
  X(S, area08a_03, parts08a_03,    (area08a_01),  (area09a),      (),           (),           (),           (),  ())           \
  X(S, area09a,    parts09a,       (area10a_01),  (),             (),           (),           (),           (),  (area09a))    \
  X(S, area10a_01, parts10a_01,    (area10a_02),  (area11a),      (),           (),           (),           (),  (area10a_01)) \
  X(S, area10a_02, parts10a_02,    (area10a_01),  (area11a),      (),           (),           (),           (),  (area10a_02)) \
  X(S, area11a,    parts11a,       (area12a),     (),             (),           (),           (),           (),  ())           \
  X(S, area12a,    parts12a,       (),            (),             (),           (),           (),           (),  ())           \
  X(S, opening,    opening,        (),            (),             (parts12a),   (parts12a),   (area12a),    (),  ())

// Each row becomes a kLod01_ table, and a nullptr texture becomes a null record, so most rows here
// have a quad behind and none ahead. The row's name is what the lod column of an area refers to,
// and several areas may share one: area01a_01 uses the row of area01a_02, and area03a_02 that of
// area03a_01. A row renamed here must be renamed in those columns too. Textures are written out in
// full because no naming rule builds them.
#define VRB_STAGE01_LODS(L, S) \
  L(S, area01a_02, "st1_parts01a_01_lodf", "st1_parts01a_01_lodf") \
  L(S, area01b_03, "st1_parts01b_03_lodf", nullptr)                \
  L(S, area01c_01, "st1_parts01b_01_lodf", nullptr)                \
  L(S, area01c_02, "st1_parts01b_02_lodf", nullptr)                \
  L(S, area01c_04, "st1_parts01b_04_lodf", nullptr)                \
  L(S, area02a,    "st1_parts02a_lodf",    nullptr)                \
  L(S, area03a_01, "st1_parts03a_01_lodf", "st1_parts01a_01_lodf") \
  L(S, area07a,    "st1_parts07a_lodf",    nullptr)                \
  L(S, area08a_01, "st1_parts08a_01_lodf", nullptr)                \
  L(S, area08a_02, "st1_parts08a_02lodf",  nullptr)                \
  L(S, area09a,    "st1_parts09a_lodf",    nullptr)                \
  L(S, area10a_01, "st1_parts10a_01_lodf", nullptr)                \
  L(S, area10a_02, "st1_parts10a_02_lodf", nullptr)

// The first row is a second entry to area02a's content, with the same part, events and next area,
// and it skips area01b and area01c. Because it stands first, setAreaDataBefore finds it, not
// area02a, as the area behind area02b_01; moving rows changes such results as well as the
// start-area indices. area02b_04 draws and collides with parts02b_01 but rides the spline of
// parts02b_04. The course forks at area02f: branch 0 ends after area03c, branch 1 goes through
// area03a to area03b. No row leads to area02b_03 or area20a.
#define VRB_STAGE02_AREAS(X, S) \
  X(S, area01a,    parts02a,       (area02b_01),  (),             (),           (),           (area02a),    (),  ()) \
  X(S, area01b,    parts01b,       (area01c),     (),             (),           (),           (),           (),  ()) \
  X(S, area01c,    parts01c,       (area02a),     (),             (),           (),           (),           (),  ()) \
  X(S, area02a,    parts02a,       (area02b_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area02b_01, parts02b_01,    (area02b_02),  (),             (),           (),           (),           (),  ()) \
  X(S, area02b_02, parts02b_02,    (area02b_04),  (),             (),           (),           (),           (),  ()) \
  X(S, area02b_03, parts02b_03,    (area02b_01),  (area02b_04),   (),           (),           (),           (),  ()) \
  X(S, area02b_04, parts02b_01,    (area02c),     (),             (),           (parts02b_04), (),          (),  ()) \
  X(S, area02c,    parts02c,       (area02d_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area02d_01, parts02d_01,    (area02d_02),  (area02e),      (),           (),           (),           (),  ()) \
  X(S, area02d_02, parts02d_02,    (area02d_03),  (area02e),      (),           (),           (),           (),  ()) \
  X(S, area02d_03, parts02d_03,    (area02d_01),  (area02e),      (),           (),           (),           (),  ()) \
  X(S, area02e,    parts02e,       (area02f),     (),             (),           (),           (),           (),  ()) \
  X(S, area02f,    parts02f,       (area03c),     (area03a),      (),           (),           (),           (),  ()) \
  X(S, area03a,    parts03a,       (area03b),     (),             (),           (),           (),           (),  ()) \
  X(S, area03b,    parts03b,       (),            (),             (),           (),           (),           (),  ()) \
  X(S, area03c,    parts03c,       (),            (),             (parts03a),   (parts03a),   (),           (),  ()) \
  X(S, area20a,    parts20a,       (),            (),             (parts03b),   (parts03b),   (),           (),  ())

// The (0) in the shadow column replaces the rule's 1, so setAreaTbl makes the trees of these areas
// receivers only. Three areas, area02b_01, area04b_01 and area04d_01, lead to themselves on branch
// 0 and are left by branch 1; in such a loop the ring holds the same descriptor in neighbouring
// slots, told apart by their area IDs. area02f_02 draws parts02f_03 on the grid and spline of
// parts02f_02 and goes straight to area03a_03, so the first row's course never passes area03a_01
// or area03a_02.
#define VRB_STAGE03_AREAS(X, S) \
  X(S, area01a,    parts02a,       (area02b_01),  (),             (),           (),           (area02a),    (0), ()) \
  X(S, area02a,    parts02a,       (area02b_01),  (),             (),           (),           (),           (0), ()) \
  X(S, area02b_01, parts02b_01,    (area02b_01),  (area02c),      (),           (),           (),           (0), ()) \
  X(S, area02c,    parts02c,       (area02d),     (),             (),           (),           (),           (0), ()) \
  X(S, area02d,    parts02d,       (area02e_01),  (),             (),           (),           (),           (0), ()) \
  X(S, area02e_01, parts02e_01,    (area02e_02),  (area02f_01),   (),           (),           (),           (0), ()) \
  X(S, area02e_02, parts02e_02,    (area02e_03),  (area02f_01),   (),           (),           (),           (0), ()) \
  X(S, area02e_03, parts02e_03,    (area02e_01),  (area02f_01),   (),           (),           (),           (0), ()) \
  X(S, area02f_01, parts02f_01,    (area02f_02),  (),             (),           (),           (),           (0), ()) \
  X(S, area02f_02, parts02f_03,    (area03a_03),  (),             (parts02f_02), (parts02f_02), (),         (),  ()) \
  X(S, area03a_01, parts03a_01,    (area03a_02),  (),             (),           (),           (),           (),  ()) \
  X(S, area03a_02, parts03a_02,    (area03a_03),  (),             (),           (),           (),           (),  ()) \
  X(S, area03a_03, parts03a_03,    (area04a),     (),             (),           (),           (),           (),  ()) \
  X(S, area04a,    parts04a_sp,    (area04b_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area04b_01, parts04b_01,    (area04b_01),  (area04c),      (),           (),           (),           (),  ()) \
  X(S, area04c,    parts04c,       (area04d_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area04d_01, parts04d_01,    (area04d_01),  (area04e),      (),           (),           (),           (),  ()) \
  X(S, area04e,    parts04e,       (),            (),             (),           (),           (),           (),  ()) \
  X(S, area20a,    parts20a,       (),            (),             (parts04e),   (parts04e),   (),           (0), ())

// Uses the files of folder 1, as stages 00 and 01 do, under symbols of its own. From the first row
// the course has no end: both area10a rows lead back to area02a_01 on branch 1, and no row leads
// to area11a, so area12a is reached only by starting at one of these two. After such a lap
// setAreaDataBefore still puts area01a_02 behind area02a_01, since that row comes before the
// area10a rows in the list. The two area02a rows draw and collide with parts01b_01 and parts01b_02
// but ride the splines of parts01a_01 and parts01a_02.
#define VRB_STAGE04_AREAS(X, S) \
  X(S, area01a_01, parts01a_01,    (area01a_02),  (),             (),           (),           (),           (),  ()) \
  X(S, area01a_02, parts01a_02,    (area02a_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area02a_01, parts01b_01,    (area02a_02),  (area02b),      (),           (parts01a_01), (),          (),  ()) \
  X(S, area02a_02, parts01b_02,    (area02a_01),  (area02b),      (),           (parts01a_02), (),          (),  ()) \
  X(S, area02b,    parts02a,       (area03a_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area03a_01, parts03a_01,    (area03a_02),  (area04a),      (),           (),           (),           (),  ()) \
  X(S, area03a_02, parts03a_02,    (area03a_01),  (area04a),      (),           (),           (),           (),  ()) \
  X(S, area04a,    parts04a,       (area04b_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area04b_01, parts04b_01,    (area04b_02),  (area05a),      (),           (),           (),           (),  ()) \
  X(S, area04b_02, parts04b_02,    (area04b_01),  (area05a),      (),           (),           (),           (),  ()) \
  X(S, area05a,    parts05a,       (area05b),     (),             (),           (),           (),           (),  ()) \
  X(S, area05b,    parts05b,       (area06a),     (),             (),           (),           (),           (),  ()) \
  X(S, area06a,    parts06a,       (area06b),     (),             (),           (),           (),           (),  ()) \
  X(S, area06b,    parts06b,       (area07a),     (),             (),           (),           (),           (),  ()) \
  X(S, area07a,    parts07a,       (area08a_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area08a_01, parts08a_01,    (area08a_02),  (area09a),      (),           (),           (),           (),  ()) \
  X(S, area08a_02, parts08a_02,    (area08a_01),  (area09a),      (),           (),           (),           (),  ()) \
  X(S, area09a,    parts09a,       (area10a_01),  (),             (),           (),           (),           (),  ()) \
  X(S, area10a_01, parts10a_01,    (area10a_02),  (area02a_01),   (),           (),           (),           (),  ()) \
  X(S, area10a_02, parts10a_02,    (area10a_01),  (area02a_01),   (),           (),           (),           (),  ()) \
  X(S, area11a,    parts11a,       (area12a),     (),             (),           (),           (),           (),  ()) \
  X(S, area12a,    parts12a,       (),            (),             (),           (),           (),           (),  ())

// Every area can be reached from the first row, and the course ends at area08b. Pairs or triples
// that circle on branch 0 and are left by branch 1 are area04a, area05a, area06a_02_sp with
// area06a_03_sp, and area07b. The _sp ending belongs to the part name, so it also goes into the
// file names: area06a_01_sp collides with coldiv_st5_parts06a_01_sp_col.pvo. The level-of-detail
// row of area05a_01 serves four areas, including area06a_01_sp and area06a_04_sp, so an edit to it
// shows in all of them.
#define VRB_STAGE05_AREAS(X, S) \
  X(S, area01a,       parts01b,       (area02a),       (),               (),    (),    (area01b),  (),  ())              \
  X(S, area02a,       parts02a,       (area02b),       (),               (),    (),    (),         (),  ())              \
  X(S, area02b,       parts02b,       (area03a),       (),               (),    (),    (),         (),  ())              \
  X(S, area03a,       parts03a,       (area03b),       (),               (),    (),    (),         (),  (area03a))       \
  X(S, area03b,       parts03b,       (area03c),       (),               (),    (),    (),         (),  (area03b))       \
  X(S, area03c,       parts03c,       (area04a_01),    (),               (),    (),    (),         (),  (area03c))       \
  X(S, area04a_01,    parts04a_01,    (area04a_02),    (area05a_01),     (),    (),    (),         (),  (area04a_01))    \
  X(S, area04a_02,    parts04a_02,    (area04a_01),    (area05a_01),     (),    (),    (),         (),  (area04a_02))    \
  X(S, area05a_01,    parts05a_01,    (area05a_02),    (area06a_01_sp),  (),    (),    (),         (),  (area05a_01))    \
  X(S, area05a_02,    parts05a_02,    (area05a_01),    (area06a_01_sp),  (),    (),    (),         (),  (area05a_01))    \
  X(S, area06a_01_sp, parts06a_01_sp, (area06a_02_sp), (),               (),    (),    (),         (),  (area05a_01))    \
  X(S, area06a_02_sp, parts06a_02_sp, (area06a_03_sp), (area06a_04_sp),  (),    (),    (),         (),  (area06a_02_sp)) \
  X(S, area06a_03_sp, parts06a_03_sp, (area06a_02_sp), (area06a_04_sp),  (),    (),    (),         (),  (area06a_02_sp)) \
  X(S, area06a_04_sp, parts06a_04_sp, (area07a),       (),               (),    (),    (),         (),  (area05a_01))    \
  X(S, area07a,       parts07a,       (area07b_01),    (),               (),    (),    (),         (),  ())              \
  X(S, area07b_01,    parts07b_01,    (area07b_02),    (area07c),        (),    (),    (),         (),  ())              \
  X(S, area07b_02,    parts07b_02,    (area07b_03),    (area07c),        (),    (),    (),         (),  ())              \
  X(S, area07b_03,    parts07b_03,    (area07b_01),    (area07c),        (),    (),    (),         (),  ())              \
  X(S, area07c,       parts07c,       (area08a),       (),               (),    (),    (),         (),  ())              \
  X(S, area08a,       parts08a,       (area08b),       (),               (),    (),    (),         (),  ())              \
  X(S, area08b,       parts08b,       (),              (),               (),    (),    (),         (),  ())

// Unlike stage 01's list, this one has a row with only a quad ahead, area03b, and both area04a
// rows have one on each side. The order of the two textures therefore matters: the first is the
// quad behind, the second the quad ahead, and nullptr must hold the place of the one left out. The
// last two rows take textures whose names start with st1sp_, which works because texture names do
// not depend on the stage's folder digit.
#define VRB_STAGE05_LODS(L, S) \
  L(S, area03a,       "st5_parts03a_lodf",      nullptr)                  \
  L(S, area03b,       nullptr,                  "st5_parts03b_lodb")      \
  L(S, area03c,       "st5_parts03c_lodf",      nullptr)                  \
  L(S, area04a_01,    "st5_parts04a_01_lodf",   "st5_parts04a_01_lodb")   \
  L(S, area04a_02,    "st5_parts04a_02_lodf",   "st5_parts04a_02_lodb")   \
  L(S, area05a_01,    "st1sp_parts10a_02_lodf", nullptr)                  \
  L(S, area06a_02_sp, "st1sp_parts10a_01_lodf", nullptr)

// The first area plays on the events of an area the list does not hold.
#define VRB_STAGE05_EVENTS(E, S) E(S, area01b)

// Thirteen parts in a ring on the collision grid of the first, riding the
// spline and the events of the first of the ring.
#define VRB_STAGE06_AREAS(X, S) \
  X(S, area01a,    parts01a,       (area01b_01),  (),             (),           (),            (),           (),  ()) \
  X(S, area01b_01, parts01b_01,    (area01b_02),  (),             (parts01a),   (),            (),           (),  ()) \
  X(S, area01b_02, parts01b_02,    (area01b_03),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_03, parts01b_03,    (area01b_04),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_04, parts01b_04,    (area01b_05),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_05, parts01b_05,    (area01b_06),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_06, parts01b_06,    (area01b_07),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_07, parts01b_07,    (area01b_08),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_08, parts01b_08,    (area01b_09),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_09, parts01b_09,    (area01b_10),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_10, parts01b_10,    (area01b_11),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_11, parts01b_11,    (area01b_12),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_12, parts01b_12,    (area01b_13),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ()) \
  X(S, area01b_13, parts01b_13,    (area01b_01),  (),             (parts01a),   (parts01b_01), (area01b_01), (),  ())

// The same two parts, grids and splines as the end of stage 05, but drawn from stage7.efo and with
// event tables of their own, tbl_event07_area08a and tbl_event07_area08b. With only two areas the
// ring is never full: starting at area08a, setAreaData fills two slots and leaves the other two
// ahead empty, and setAreaDataBefore finds nothing behind. When nextArea is called in area08b it
// finds no next area, logs that and keeps area08b current.
#define VRB_STAGE07_AREAS(X, S) \
  X(S, area08a,    parts08a,       (area08b),     (),             (),           (),           (),           (),  ()) \
  X(S, area08b,    parts08b,       (),            (),             (),           (),           (),           (),  ())
// clang-format on
