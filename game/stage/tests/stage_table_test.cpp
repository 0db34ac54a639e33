// The stage content's course graph held against the course as written down
// area by area ("name [part] -> next / next", the exceptions in a table of
// their own), with the file names derived here a second time by the naming
// rules; the event tables shared, counted and empty; the level-of-detail
// rows; entry 8 sharing entry 4's records; walks over the graph.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/stage/StageTable.h"

namespace stage_table_test {

namespace {

// The course per stage index 0-7, in list order; "(...)" notes are left to
// the exception table below.
const char* const kCourse[8] = {
    // 0
    "area01a_01 [parts01a_01] -> area01b_01; area01a_02 [parts01a_02] -> area01b_01; area01b_01 [parts01a_02] -> "
    "area01b_01 (uses area01a_02's event table); area01b_02 [parts01b_02] -> area01b_04; area01b_04 [parts01b_04] -> "
    "area01b_01",
    // 1
    "area01a_02 [parts01a_02] -> area01a_02 / area01a_01 (spline st1_parts01a_01); area01a_01 [parts01a_02] -> "
    "area01b_03 (spline st1_parts01a_01); area01b_03 [parts01b_03] -> area01c_01; area01c_01 [parts01b_01] -> "
    "area01c_02 / area02a; area01c_02 [parts01b_02] -> area01c_04 / area02a; area01c_04 [parts01b_04] -> area01c_01 / "
    "area02a; area02a [parts02a] -> area03a_01; area03a_01 [parts03a_01] -> area03a_02 / area04a; area03a_02 "
    "[parts03a_02] -> area03a_01 / area04a; area04a [parts04a] -> area04b_01; area04b_01 [parts04b_01] -> area04b_02 / "
    "area05a; area04b_02 [parts04b_02] -> area04b_01 / area05a; area05a [parts05a] -> area05b; area05b [parts05b] -> "
    "area06a; area06a [parts06a] -> area06b; area06b [parts06b] -> area07a; area07a [parts07a] -> area07b; area07b "
    "[parts07b] -> area08a_01; area08a_01 [parts08a_01] -> area08a_02 / area09a; area08a_02 [parts08a_02] -> "
    "area08a_03 / area09a; area08a_03 [parts08a_03] -> area08a_01 / area09a; area09a [parts09a] -> area10a_01; "
    "area10a_01 [parts10a_01] -> area10a_02 / area11a; area10a_02 [parts10a_02] -> area10a_01 / area11a; area11a "
    "[parts11a] -> area12a; area12a [parts12a] -> end; opening [opening] -> end (collision, spline and event table of "
    "area12a)",
    // 2
    "area01a [parts02a] -> area02b_01 (event table of area02a); area01b [parts01b] -> area01c; area01c [parts01c] -> "
    "area02a; area02a [parts02a] -> area02b_01; area02b_01 [parts02b_01] -> area02b_02; area02b_02 [parts02b_02] -> "
    "area02b_04; area02b_03 [parts02b_03] -> area02b_01 / area02b_04; area02b_04 [parts02b_01] -> area02c (spline "
    "st2_parts02b_04); area02c [parts02c] -> area02d_01; area02d_01 [parts02d_01] -> area02d_02 / area02e; area02d_02 "
    "[parts02d_02] -> area02d_03 / area02e; area02d_03 [parts02d_03] -> area02d_01 / area02e; area02e [parts02e] -> "
    "area02f; area02f [parts02f] -> area03c / area03a; area03a [parts03a] -> area03b; area03b [parts03b] -> end; "
    "area03c [parts03c] -> end (collision and spline of parts03a); area20a [parts20a] -> end (collision and spline of "
    "parts03b)",
    // 3
    "area01a [parts02a] -> area02b_01 (event table of area02a); area02a [parts02a] -> area02b_01; area02b_01 "
    "[parts02b_01] -> area02b_01 / area02c; area02c [parts02c] -> area02d; area02d [parts02d] -> area02e_01; "
    "area02e_01 [parts02e_01] -> area02e_02 / area02f_01; area02e_02 [parts02e_02] -> area02e_03 / area02f_01; "
    "area02e_03 [parts02e_03] -> area02e_01 / area02f_01; area02f_01 [parts02f_01] -> area02f_02; area02f_02 "
    "[parts02f_03] -> area03a_03 (collision and spline of parts02f_02); area03a_01 [parts03a_01] -> area03a_02; "
    "area03a_02 [parts03a_02] -> area03a_03; area03a_03 [parts03a_03] -> area04a; area04a [parts04a_sp] -> "
    "area04b_01; area04b_01 [parts04b_01] -> area04b_01 / area04c; area04c [parts04c] -> area04d_01; area04d_01 "
    "[parts04d_01] -> area04d_01 / area04e; area04e [parts04e] -> end; area20a [parts20a] -> end (collision and "
    "spline of parts04e)",
    // 4
    "area01a_01 [parts01a_01] -> area01a_02; area01a_02 [parts01a_02] -> area02a_01; area02a_01 [parts01b_01] -> "
    "area02a_02 / area02b (spline st1_parts01a_01); area02a_02 [parts01b_02] -> area02a_01 / area02b (spline "
    "st1_parts01a_02); area02b [parts02a] -> area03a_01; area03a_01 [parts03a_01] -> area03a_02 / area04a; area03a_02 "
    "[parts03a_02] -> area03a_01 / area04a; area04a [parts04a] -> area04b_01; area04b_01 [parts04b_01] -> area04b_02 "
    "/ area05a; area04b_02 [parts04b_02] -> area04b_01 / area05a; area05a [parts05a] -> area05b; area05b [parts05b] "
    "-> area06a; area06a [parts06a] -> area06b; area06b [parts06b] -> area07a; area07a [parts07a] -> area08a_01; "
    "area08a_01 [parts08a_01] -> area08a_02 / area09a; area08a_02 [parts08a_02] -> area08a_01 / area09a; area09a "
    "[parts09a] -> area10a_01; area10a_01 [parts10a_01] -> area10a_02 / area02a_01; area10a_02 [parts10a_02] -> "
    "area10a_01 / area02a_01; area11a [parts11a] -> area12a; area12a [parts12a] -> end",
    // 5
    "area01a [parts01b] -> area02a (event table of area01b); area02a [parts02a] -> area02b; area02b [parts02b] -> "
    "area03a; area03a [parts03a] -> area03b; area03b [parts03b] -> area03c; area03c [parts03c] -> area04a_01; "
    "area04a_01 [parts04a_01] -> area04a_02 / area05a_01; area04a_02 [parts04a_02] -> area04a_01 / area05a_01; "
    "area05a_01 [parts05a_01] -> area05a_02 / area06a_01_sp; area05a_02 [parts05a_02] -> area05a_01 / area06a_01_sp; "
    "area06a_01_sp [parts06a_01_sp] -> area06a_02_sp; area06a_02_sp [parts06a_02_sp] -> area06a_03_sp / "
    "area06a_04_sp; area06a_03_sp [parts06a_03_sp] -> area06a_02_sp / area06a_04_sp; area06a_04_sp [parts06a_04_sp] "
    "-> area07a; area07a [parts07a] -> area07b_01; area07b_01 [parts07b_01] -> area07b_02 / area07c; area07b_02 "
    "[parts07b_02] -> area07b_03 / area07c; area07b_03 [parts07b_03] -> area07b_01 / area07c; area07c [parts07c] -> "
    "area08a; area08a [parts08a] -> area08b; area08b [parts08b] -> end",
    // 6
    "area01a [parts01a] -> area01b_01; area01b_01 [parts01b_01] -> area01b_02; area01b_02 [parts01b_02] -> "
    "area01b_03; area01b_03 [parts01b_03] -> area01b_04; area01b_04 [parts01b_04] -> area01b_05; area01b_05 "
    "[parts01b_05] -> area01b_06; area01b_06 [parts01b_06] -> area01b_07; area01b_07 [parts01b_07] -> area01b_08; "
    "area01b_08 [parts01b_08] -> area01b_09; area01b_09 [parts01b_09] -> area01b_10; area01b_10 [parts01b_10] -> "
    "area01b_11; area01b_11 [parts01b_11] -> area01b_12; area01b_12 [parts01b_12] -> area01b_13; area01b_13 "
    "[parts01b_13] -> area01b_01",
    // 7
    "area08a [parts08a] -> area08b; area08b [parts08b] -> end",
};

// Per stage index: the list's length, the folder digit of the grids and
// splines and the model file.
struct StageFacts {
  // Checked twice, against the number of entries parsed from the course text and against the
  // length of the real list, so adding an area means changing this number, the course string and
  // the stage table together.
  size_t areas;
  // Not the same as the stage index: indices 0, 1 and 4 all draw on folder '1', and index 7 draws
  // on '5'. It becomes the digit after "st" in the collision and spline names.
  char folder;
  // Written out in full because the folder digit does not determine it: index 7 has folder '5',
  // yet its model is stage7.efo inside the stage5 directory.
  const char* model;
};
// Indexed by stage, in the same order as kCourse; a row moved in one must move in the other. Entry
// 8 of the stage table has no row, since it is the same list as entry 4.
const StageFacts kStages[8] = {
    {5, '1', "field/stage1/stage1.efo"},  {27, '1', "field/stage1/stage1.efo"}, {18, '2', "field/stage2/stage2.efo"},
    {19, '3', "field/stage3/stage3.efo"}, {22, '1', "field/stage1/stage1.efo"}, {21, '5', "field/stage5/stage5.efo"},
    {14, '6', "field/stage6/stage6.efo"}, {2, '5', "field/stage5/stage7.efo"},
};

// What an area takes from elsewhere: another part's collision grid or
// spline, another area's event table; null where the rule holds.
struct Exception {
  // Together with the area name this forms the key. The stage is needed because names repeat
  // between stages: "area01a" has a row for indices 2, 3 and 5, each naming a different owner or
  // list.
  int stage;
  const char* area;
  // A bare part name such as "parts03a"; the test adds the "coldiv_st2_" prefix and the "_col.pvo"
  // ending. Writing a whole file name here would double both.
  const char* collision;
  // Also a bare part name, and independent of the collision column: index 2's area02b_04 takes the
  // spline of parts02b_04 while its grid still follows its own part, parts02b_01.
  const char* spline;
  // An area name, unlike the two columns before it, because event tables belong to areas and not
  // to parts.
  const char* event;
};
// The parenthesised notes in kCourse are dropped by the parser, so a deviation counts only if it
// has a row here. Keep one row per stage and area with all its columns filled in, since the lookup
// stops at the first match and a second row would be ignored.
const Exception kExceptions[] = {
    {0, "area01b_01", nullptr, nullptr, "area01a_02"},
    {1, "area01a_02", nullptr, "parts01a_01", nullptr},
    {1, "area01a_01", nullptr, "parts01a_01", nullptr},
    {1, "opening", "parts12a", "parts12a", "area12a"},
    {2, "area01a", nullptr, nullptr, "area02a"},
    {2, "area02b_04", nullptr, "parts02b_04", nullptr},
    {2, "area03c", "parts03a", "parts03a", nullptr},
    {2, "area20a", "parts03b", "parts03b", nullptr},
    {3, "area01a", nullptr, nullptr, "area02a"},
    {3, "area02f_02", "parts02f_02", "parts02f_02", nullptr},
    {3, "area20a", "parts04e", "parts04e", nullptr},
    {4, "area02a_01", nullptr, "parts01a_01", nullptr},
    {4, "area02a_02", nullptr, "parts01a_02", nullptr},
    {5, "area01a", nullptr, nullptr, "area01b"},
    {6, "area01b_01", "parts01a", nullptr, nullptr},
    {6, "area01b_02", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_03", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_04", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_05", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_06", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_07", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_08", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_09", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_10", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_11", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_12", "parts01a", "parts01b_01", "area01b_01"},
    {6, "area01b_13", "parts01a", "parts01b_01", "area01b_01"},
};

// Areas of stage index 3 that receive shadows only.
const std::set<std::string> kStage3Receivers = {"area01a",    "area02a",    "area02b_01", "area02c",    "area02d",
                                                "area02e_01", "area02e_02", "area02e_03", "area02f_01", "area20a"};

// Level-of-detail textures (behind, ahead; "" none) of stage indices 1 and 5.
const std::map<std::string, std::pair<std::string, std::string>> kLod[2] = {
    {
        {"area01a_02", {"st1_parts01a_01_lodf", "st1_parts01a_01_lodf"}},
        {"area01a_01", {"st1_parts01a_01_lodf", "st1_parts01a_01_lodf"}},
        {"area01b_03", {"st1_parts01b_03_lodf", ""}},
        {"area01c_01", {"st1_parts01b_01_lodf", ""}},
        {"area01c_02", {"st1_parts01b_02_lodf", ""}},
        {"area01c_04", {"st1_parts01b_04_lodf", ""}},
        {"area02a", {"st1_parts02a_lodf", ""}},
        {"area03a_01", {"st1_parts03a_01_lodf", "st1_parts01a_01_lodf"}},
        {"area03a_02", {"st1_parts03a_01_lodf", "st1_parts01a_01_lodf"}},
        {"area07a", {"st1_parts07a_lodf", ""}},
        {"area08a_01", {"st1_parts08a_01_lodf", ""}},
        {"area08a_02", {"st1_parts08a_02lodf", ""}},
        {"area09a", {"st1_parts09a_lodf", ""}},
        {"area10a_01", {"st1_parts10a_01_lodf", ""}},
        {"area10a_02", {"st1_parts10a_02_lodf", ""}},
    },
    {
        {"area03a", {"st5_parts03a_lodf", ""}},
        {"area03b", {"", "st5_parts03b_lodb"}},
        {"area03c", {"st5_parts03c_lodf", ""}},
        {"area04a_01", {"st5_parts04a_01_lodf", "st5_parts04a_01_lodb"}},
        {"area04a_02", {"st5_parts04a_02_lodf", "st5_parts04a_02_lodb"}},
        {"area05a_01", {"st1sp_parts10a_02_lodf", ""}},
        {"area05a_02", {"st1sp_parts10a_02_lodf", ""}},
        {"area06a_01_sp", {"st1sp_parts10a_02_lodf", ""}},
        {"area06a_04_sp", {"st1sp_parts10a_02_lodf", ""}},
        {"area06a_02_sp", {"st1sp_parts10a_01_lodf", ""}},
        {"area06a_03_sp", {"st1sp_parts10a_01_lodf", ""}},
    },
};

// One parsed course entry. "area01c_01 [parts01b_01] -> area01c_02 / area02a" gives name
// area01c_01, part parts01b_01 and next {area01c_02, area02a}.
struct Area {
  std::string name, part;
  std::vector<std::string> next;  // branch 0, then branch 1 when used; "end" ends the course
};

// Splits the text at semicolons and matches each piece against one pattern, keeping the order of
// the text, because the caller pairs entry i with list entry i. A note in parentheses must
// therefore not contain a semicolon.
std::vector<Area> parse(const char* course) {
  std::vector<Area> out;
  std::stringstream in(course);
  std::string item;
  // Groups 1 to 4 are the area, its part, branch 0 and the optional branch 1. The outer \s*
  // absorbs the blank left after each semicolon, and the last optional group swallows a note
  // without capturing it. The whole piece has to match, so a third branch would be reported as an
  // error.
  const std::regex entry(R"(\s*(\w+) \[(\w+)\] -> (\w+)(?: / (\w+))?(?: \(.*\))?\s*)");
  while (std::getline(in, item, ';')) {
    std::smatch m;
    // The non-fatal form is needed because gtest's ASSERT macros return without a value and this
    // function returns a vector. After a mismatch an entry of empty strings is still added, so
    // later entries keep their positions.
    EXPECT_TRUE(std::regex_match(item, m, entry)) << item;
    // The match only refers to characters inside item, so its groups are copied into strings here,
    // before the next getline overwrites item.
    Area a{m[1], m[2], {m[3]}};
    if (m[4].matched) a.next.push_back(m[4]);
    out.push_back(a);
  }
  return out;
}

// Counts the entries before the closing null pointer, which is not included. The list itself must
// not be null and must have that terminator, or the loop reads past its end.
size_t listLength(const _sm_stage_data_tbl* const* list) {
  size_t n = 0;
  while (list[n] != nullptr) ++n;
  return n;
}

// Returns null for an area that follows the rules throughout, so callers test the result before
// reading a column. The names are compared by content, as area is a std::string.
const Exception* exceptionOf(int stage, const std::string& area) {
  for (const Exception& e : kExceptions) {
    if (e.stage == stage && area == e.area) return &e;
  }
  return nullptr;
}

// Null means "no exception", which lets one call serve both an area without a row and a row that
// leaves this column open.
std::string orRule(const char* exception, const std::string& rule) { return exception != nullptr ? exception : rule; }

// Derives each descriptor's expected contents from the course text, the stage facts and the
// exception table, then compares them with the real entry at the same position. Two passes are
// needed per stage: the first maps names to descriptors, the second resolves branches and event
// owners through that map.
TEST(StageTable, EveryDescriptorFollowsTheCourseAndTheNamingRules) {
  for (int stage = 0; stage < 8; ++stage) {
    SCOPED_TRACE(stage);
    const std::vector<Area> course = parse(kCourse[stage]);
    const StageFacts& facts = kStages[stage];
    const _sm_stage_data_tbl* const* list = tbl_stage[stage];
    // Both length checks are fatal because the loops below index the list with positions from the
    // course; a shorter list would be read past its end.
    ASSERT_EQ(course.size(), facts.areas);
    ASSERT_EQ(listLength(list), facts.areas);
    std::map<std::string, const _sm_stage_data_tbl*> byName;
    // Filled completely before any area is checked, since branches lead forward as well as back.
    // Area names must be unique within a stage, or the later one would replace the earlier in the
    // map.
    for (size_t i = 0; i < course.size(); ++i) byName[course[i].name] = list[i];

    for (size_t i = 0; i < course.size(); ++i) {
      const Area& want = course[i];
      const _sm_stage_data_tbl& got = *list[i];
      SCOPED_TRACE(want.name);
      const Exception* e = exceptionOf(stage, want.name);
      const std::string d(1, facts.folder);
      // Worked case: index 3's area02f_02 has part parts02f_03 and an exception naming
      // parts02f_02. The part name is expected as parts02f_03, but the grid as
      // coldiv_st3_parts02f_02_col.pvo and the spline as st3_parts02f_02.ixo.
      const std::string collision = orRule(e != nullptr ? e->collision : nullptr, want.part);
      const std::string spline = "st" + d + "_" + orRule(e != nullptr ? e->spline : nullptr, want.part) + ".ixo";
      const std::string eventArea = orRule(e != nullptr ? e->event : nullptr, want.name);

      // Both sides are C strings here, so the text comparison is required; EXPECT_EQ would compare
      // addresses. The comparisons below have a std::string on one side and compare contents
      // anyway.
      EXPECT_STREQ(got.model, facts.model);
      EXPECT_EQ(got.partName, want.part);
      EXPECT_EQ(got.collision, "coldiv_st" + d + "_" + collision + "_col.pvo");
      // The stage test comes first because the receiver names also occur elsewhere: area01a is in
      // indices 2, 5 and 6 too, where the flag must be 1.
      EXPECT_EQ(got.shadow, stage == 3 && kStage3Receivers.count(want.name) != 0 ? 0 : 1);
      EXPECT_EQ(got.unused, 0);
      // The event table of the owner: the area itself, or the one named.
      if (byName.count(eventArea) != 0) {
        // Compares table addresses, so an equal copy would not pass. The one owner not in its
        // stage's list is area01b for index 5's area01a; that link is checked by symbol in the
        // next test.
        EXPECT_EQ(got.event, byName[eventArea]->event);
      }
      for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        // A descriptor has four branch slots and the course fills one or two; the remaining slots
        // must be null in both fields.
        if (b >= static_cast<int>(want.next.size())) {
          EXPECT_EQ(got.branch[b].spline, nullptr);
          EXPECT_EQ(got.branch[b].next, nullptr);
          continue;
        }
        // Every used branch of an area carries the same spline, including the branch of an area
        // that ends the course: "end" counts as branch 0, with a spline but no next area.
        EXPECT_EQ(got.branch[b].spline, spline);
        if (want.next[b] == "end") {
          EXPECT_EQ(got.branch[b].next, nullptr);
        } else {
          // Every next area lies in the stage's own list.
          ASSERT_EQ(byName.count(want.next[b]), 1u) << want.next[b];
          EXPECT_EQ(got.branch[b].next, byName[want.next[b]]);
        }
      }
      // The level-of-detail rows.
      const _sm_lod_tbl* lod = getLodTbl(&got);
      // Only indices 1 and 5 have rows. For the other stages the pointer stays null, and each of
      // their areas is then expected to have no level-of-detail record at all.
      const std::map<std::string, std::pair<std::string, std::string>>* rows = stage == 1   ? &kLod[0]
                                                                               : stage == 5 ? &kLod[1]
                                                                                            : nullptr;
      if (rows == nullptr || rows->count(want.name) == 0) {
        EXPECT_EQ(lod, nullptr);
        continue;
      }
      ASSERT_NE(lod, nullptr);
      const auto& [behind, ahead] = rows->at(want.name);
      // An absent image is read as "", matching the empty string in kLod. Index 5's area03b has
      // nothing behind and st5_parts03b_lodb ahead.
      EXPECT_EQ(lod->back != nullptr ? lod->back->texture : "", behind);
      EXPECT_EQ(lod->front != nullptr ? lod->front->texture : "", ahead);
    }
  }
}

// Ties the named symbols to list positions and tables, which the course test cannot do because it
// reaches everything through tbl_stage. Symbols carry the stage index while file names carry the
// folder digit, hence tbl_stage04_area01a_02 with coldiv_st1_parts01a_02_col.pvo.
TEST(StageTable, SymbolsFollowTheNamesOfTheirAreas) {
  EXPECT_EQ(tbl_stage[4], tbl_stage04_area);
  EXPECT_EQ(tbl_stage[4][1], &tbl_stage04_area01a_02);
  EXPECT_EQ(tbl_stage04_area01a_02.event, tbl_event04_area01a_02);
  EXPECT_STREQ(tbl_stage04_area01a_02.collision, "coldiv_st1_parts01a_02_col.pvo");
  EXPECT_STREQ(tbl_stage04_area01a_02.branch[0].spline, "st1_parts01a_02.ixo");
  EXPECT_EQ(tbl_stage01_opening.event, tbl_event01_area12a);
  EXPECT_EQ(tbl_stage05_area01a.event, tbl_event05_area01b);
  EXPECT_EQ(tbl_stage06_area01b_13.event, tbl_event06_area01b_01);
  EXPECT_EQ(tbl_stage[7][0], &tbl_stage07_area08a);
  EXPECT_EQ(tbl_stage[7][0]->event, tbl_event07_area08a);
}

TEST(StageTable, EventTablesAreSharedCountedAndHoldTheirTerminatorOnly) {
  std::set<SM_EVENT_DATA_TBL*> tables;
  for (int stage = 0; stage < 8; ++stage) {
    for (const _sm_stage_data_tbl* const* a = tbl_stage[stage]; *a != nullptr; ++a) {
      ASSERT_NE((*a)->event, nullptr);
      EXPECT_TRUE((*a)->event[0].isEnd());
      // A set of addresses, so a table used by several areas is counted once.
      tables.insert((*a)->event);
    }
  }
  // The eight lists hold 128 areas. Sixteen of them reuse a table already counted: one each in
  // indices 0, 1, 2 and 3, and twelve in index 6. That leaves 112; index 5's area01a borrows too,
  // but from an area outside the lists, so it still adds a table.
  EXPECT_EQ(tables.size(), 112u);

  // Entry 8 is entry 4's list: arming a record there arms it for both.
  EXPECT_EQ(tbl_stage[8], tbl_stage[4]);
  SM_EVENT_DATA_TBL& record = tbl_stage[8][0]->event[0];
  // The record is global data that outlives this test, so its state is saved here and put back at
  // the end; otherwise tests run later in the same process would see the change.
  const s32 was = record.state;
  record.state = 0;
  EXPECT_EQ(tbl_stage04_area01a_01.event[0].state, 0);
  record.state = was;
}

TEST(StageTable, LevelOfDetailRecordsSpanTheCourseAtTheAreaStart) {
  const _sm_lod_tbl* lod = getLodTbl(&tbl_stage05_area04a_01);
  ASSERT_NE(lod, nullptr);
  // This area is used because it has an image on both sides, so one loop covers back and front.
  for (const _sm_lod_image* image : {lod->back, lod->front}) {
    ASSERT_NE(image, nullptr);
    // The corners come in pairs, upper then lower, first at x -800 and then at x 800. Whole
    // numbers of this size are exact in a float, so plain equality is enough.
    const float want[4][3] = {{-800, 400, 0}, {-800, 0, 0}, {800, 400, 0}, {800, 0, 0}};
    for (int k = 0; k < 4; ++k) {
      // A failure prints the two indices run together: "21" is point 2, coordinate 1.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(image->point[k][c], want[k][c]) << k << c;
    }
  }
  EXPECT_EQ(getLodTbl(nullptr), nullptr);
  // Address equality: areas with the same pair of textures, here st1sp_parts10a_02_lodf behind and
  // nothing ahead, get one shared record.
  EXPECT_EQ(getLodTbl(&tbl_stage05_area05a_02), getLodTbl(&tbl_stage05_area06a_04_sp));
}

TEST(StageTable, WalksOverTheGraph) {
  // Stage index 1 from area 0: branch 0 circles in the first area.
  const _sm_stage_data_tbl* a = tbl_stage[1][0];
  EXPECT_STREQ(a->partName, "parts01a_02");
  // The first area names itself as branch 0, so any number of steps stays there; the way on is
  // branch 1, to area01a_01.
  for (int i = 0; i < 5; ++i) a = a->branch[0].next;
  EXPECT_EQ(a, tbl_stage[1][0]);

  // Stage index 6: after its first area, thirteen parts in a ring that never
  // ends.
  const _sm_stage_data_tbl* first = tbl_stage[6][0]->branch[0].next;
  std::set<const _sm_stage_data_tbl*> ring;
  a = first;
  for (int i = 0; i < 13; ++i) {
    ASSERT_NE(a, nullptr);
    ring.insert(a);
    a = a->branch[0].next;
  }
  EXPECT_EQ(a, first);
  // Needed along with the return to the start: a shorter loop, such as an area leading to itself,
  // could also be back at first after thirteen steps, but would leave fewer than 13 distinct
  // areas.
  EXPECT_EQ(ring.size(), 13u);
  // The opening area leads into the ring, but no step of the ring leads back to it.
  EXPECT_EQ(ring.count(tbl_stage[6][0]), 0u);

  // No branch leads out of its own list.
  for (int stage = 0; stage < 8; ++stage) {
    const _sm_stage_data_tbl* const* list = tbl_stage[stage];
    // The list pointers serve as iterators, and the end stops short of the closing null, so each
    // element can be dereferenced below.
    std::set<const _sm_stage_data_tbl*> own(list, list + listLength(list));
    for (const _sm_stage_data_tbl* area : own) {
      // Looks at all four slots and uses no course text, so the rule is still checked if kCourse
      // and the stage table are changed together.
      for (const auto& branch : area->branch) {
        if (branch.next != nullptr) {
          EXPECT_EQ(own.count(branch.next), 1u) << stage;
        }
      }
    }
  }
}

}  // namespace

}  // namespace stage_table_test
