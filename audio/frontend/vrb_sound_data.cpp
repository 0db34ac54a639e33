/*
 * Builds three constant name tables during compilation from compact run lists and answers lookups
 * by number from them. append walks a run list and put spells out one entry at a time; osq_table
 * comes first because osq_filename_table copies it in behind the voice lines. An entry's number is
 * its place in the expanded list, so inserting or removing a name moves those after it, and the
 * static assertions stop the build when a count, a pinned entry or a prefix range no longer fits.
 * At run time the getters check bounds and return pointers into the tables, or to an empty string.
 */
#include "audio/frontend/vrb_sound_data.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace {

// A run of table entries: `count` numbered names, stem + the number (from
// `first`, `digits` wide with leading zeros) + tail; with count 0 the stem
// is the whole name.
struct NameRun {
  // The defaults let a plain name be written as one string: count stays 0, put then skips number
  // and tail, and the run still stands for one entry.
  const char* stem;
  int first = 0;
  int count = 0;
  int digits = 0;
  const char* tail = "";
};

// Names in the order of the table. Columns: stem, first number, count,
// digits, tail.
constexpr NameRun kOsqRuns[] = {
    // 0-204: effects, jingles, vehicle and scene sounds and the music, in
    // name order.
    {"ACT01a.osq"}, {"ACT01b.osq"}, {"ACT02a.osq"}, {"ACT02b.osq"},
    {"ACT03a.osq"}, {"ACT03b.osq"}, {"ACT04a.osq"}, {"ACT04b.osq"},
    {"BOSS_roar_", 0, 4, 2, ".osq"},
    {"EV_gate_", 0, 6, 2, ".osq"},
    {"amb_bird_", 0, 4, 2, ".osq"},
    {"amb_forest_", 0, 4, 2, ".osq"},
    {"amb_wind_", 0, 4, 2, ".osq"},
    {"bee_swarm_", 0, 2, 2, ".osq"},
    {"boat_crash.osq"}, {"boat_high_speed.osq"}, {"boat_low_speed.osq"}, {"boat_revers.osq"},
    {"boat_run.osq"}, {"boat_run_stop.osq"}, {"boat_start_run.osq"}, {"boat_stream.osq"},
    {"boat_wreck_", 0, 3, 2, ".osq"},
    {"bridge_break_", 0, 2, 2, ".osq"},
    {"car_brake01.osq"}, {"car_brake02.osq"}, {"car_crash01.osq"}, {"car_downhill.osq"}, {"car_downhill2.osq"},
    {"car_highspeed.osq"}, {"car_hillclimb.osq"}, {"car_landing.osq"}, {"car_lowspeed.osq"}, {"car_midspeed.osq"},
    {"cave_drip_", 0, 2, 2, ".osq"},
    {"cockpit_heli_sound.osq"},
    {"crowd_", 0, 2, 2, ".osq"},
    {"cup_fall.osq"},
    {"curve_", 0, 2, 2, ".osq"},
    {"door_open_", 0, 4, 2, ".osq"},
    {"drum_roll_", 0, 4, 2, ".osq"},
    {"engine_idle_", 0, 4, 2, ".osq"},
    {"furniture_break.osq"},
    {"gate_open_", 0, 4, 2, ".osq"},
    {"heli_fly.osq"}, {"heli_fly_down.osq"}, {"heli_fly_up.osq"}, {"heli_power_down.osq"}, {"heli_power_up.osq"},
    {"kariappear.osq"}, {"karidowen.osq"}, {"karijumpdown.osq"},
    {"lift_move_", 0, 4, 2, ".osq"},
    {"mine_cart_", 0, 4, 2, ".osq"},
    {"plant_grow_", 0, 4, 2, ".osq"},
    {"rev_off.osq"}, {"rev_on.osq"},
    {"river_", 0, 4, 2, ".osq"},
    {"rock_fall_", 0, 4, 2, ".osq"},
    {"rope_swing_", 0, 4, 2, ".osq"},
    {"ruin_collapse_", 0, 4, 2, ".osq"},
    {"s00_bgmname_m.osq"}, {"s00_bgmrank_m.osq"}, {"s00_bgmsel_m.osq"}, {"s00_bgmsrbe_m.osq"}, {"s00_bgmsrge_m.osq"},
    {"s01_bgm", 1, 3, 2, "_m.osq"},
    {"s01_bgmact_m.osq"}, {"s01_bgmboss_m.osq"}, {"s01_bgmrslt_m.osq"}, {"s01_bgmst_m.osq"},
    {"s01_jclr_m.osq"}, {"s01_jfal_m.osq"}, {"s01_jgov_m.osq"}, {"s01_jrank_m.osq"}, {"s01_jsuc_m.osq"},
    {"s02_bgm01_m.osq"}, {"s02_bgm02_m.osq"}, {"s02_bgm03_i.osq"}, {"s02_bgm04_m.osq"}, {"s02_bgm05_m.osq"},
    {"s02_bgmboss_m.osq"},
    {"s02_cave_01f.osq"}, {"s02_cave_01r.osq"}, {"s02_river_01f.osq"}, {"s02_river_01r.osq"},
    {"s02_sewer_01f.osq"}, {"s02_sewer_01r.osq"}, {"s02_sewfall_01f.osq"}, {"s02_sewfall_01r.osq"},
    {"s03_bgm", 1, 5, 2, "_m.osq"},
    {"s03_bgmboss_m.osq"},
    {"s05_bgm", 1, 3, 2, "_m.osq"},
    {"s05_bgmboss2_m.osq"}, {"s05_bgmboss_m.osq"}, {"s05_stream_01f.osq"}, {"s05_stream_01r.osq"},
    {"s06_bgm", 1, 2, 2, "_m.osq"},
    {"sp_s01_bgm_ride.osq"}, {"sp_s01_bgm_ride_hw.osq"}, {"sp_s01_bgm_ride_vd.osq"}, {"sp_s01_bgm_ride_xmas.osq"},
    {"sp_s01_jtourend.osq"}, {"sp_st2_1_bgm_onthedecka.osq"},
    {"spider_web_", 0, 4, 2, ".osq"},
    {"splash_", 0, 4, 2, ".osq"},
    {"stream.osq"},
    {"swarm_", 0, 4, 2, ".osq"},
    {"tree_fall_", 0, 4, 2, ".osq"},
    {"vrb00i_seforest_050719.osq"},
    {"water_drop_", 0, 4, 2, ".osq"},
    {"waterfall_", 0, 4, 2, ".osq"},
    {"wind_gust_", 0, 4, 2, ".osq"},
    {"wood_crack_", 0, 4, 2, ".osq"},
    {"zipline.osq"},
    // 205-207: coin, credit, start.
    {"sys_se_coin_00.osq"}, {"sys_se_coin_01.osq"}, {"sys_se_start_00.osq"},
    // 208-211: the test files.
    {"OSQ_mono_fo.osq"}, {"OSQ_mono_silent.osq"}, {"OSQ_stereo_fo.osq"}, {"OSQ_stereo_silent.osq"},
    // 212-454: the guide characters' lines, with their second-language takes.
    {"RIK_SP_", 0, 34, 3, ".osq"},
    {"RIK_SP_", 0, 34, 3, "J.osq"},
    {"GDE_SP_", 0, 60, 3, "_A.osq"},
    {"GDE_SP_", 30, 30, 3, "_B.osq"},
    {"GDE_SP_", 0, 30, 3, "_G.osq"},
    {"MIR_SP_", 100, 55, 3, "_A.osq"},
    {"spider_vo_appear_", 0, 2, 2, ".osq"},
};

// 0-541 of the voice table; osq_table and the empty name follow.
constexpr NameRun kVoiceRuns[] = {
    {"RIK_", 0, 137, 3, ".osq"},
    {"MIR_", 0, 144, 3, ".osq"},
    {"CRWa_", 0, 4, 3, ".osq"},
    {"CRWb_", 0, 11, 3, ".osq"},
    {"CRWc_", 0, 3, 3, ".osq"},
    {"CRWd_", 0, 2, 3, ".osq"},
    {"SRN_", 0, 22, 3, ".osq"},
    {"BRM_", 2, 9, 3, ".osq"},
    {"ULF_", 0, 8, 3, ".osq"},
    {"TOB_", 0, 42, 3, ".osq"},
    {"HEL_", 0, 23, 3, ".osq"},
    {"RIK_SP_", 0, 26, 3, ".osq"},
    {"MIR_SP_", 100, 14, 3, "_A.osq"},
    {"GDE_SP_", 0, 58, 3, "_A.osq"},
    // Further speakers.
    {"M1_", 0, 10, 3, ".osq"},
    {"M2_", 0, 8, 3, ".osq"},
    {"M3_", 0, 8, 3, ".osq"},
    {"PM_", 0, 8, 3, ".osq"},
    // Lines added later.
    {"TOB_042.osq"}, {"RIK_137.osq"}, {"RIK_138.osq"}, {"MIR_144.osq"}, {"MIR_145.osq"},
};

// A scene's index is the start of its run plus its number: 3 + 8 entries precede st1_, so
// st1_scene_00 is 11 and st2_scene_00 is 11 + 17 = 28. The closing empty string counts as an entry
// and becomes 121.
constexpr NameRun kOmqRuns[] = {
    {"sp_s01_bgmadvl", 1, 3, 2, "_RE.omq"},
    {"OMQ_fly_mv_appear.omq"}, {"OMQ_fly_mv_away.omq"}, {"OMQ_fly_mv_loop.omq"},
    {"OMQ_bee_mv_appear.omq"}, {"OMQ_bee_mv_away.omq"}, {"OMQ_bee_mv_loop.omq"},
    {"OMQ_flea_mv_appear.omq"}, {"OMQ_flea_mv_away.omq"},
    {"st1_scene_", 0, 17, 2, ".omq"},
    {"st2_scene_", 0, 16, 2, ".omq"},
    {"st3_scene_", 0, 23, 2, ".omq"},
    {"st5_scene_", 0, 19, 2, ".omq"},
    {"st6_scene_", 0, 9, 2, ".omq"},
    {"boss_hit.omq"},
    {"OMQ_LFE_only.omq"}, {"OMQ_silent2.omq"}, {"OMQ_fo2.omq"},
    // Story streams; the second of each of the first three pairs is the
    // other region's.
    {"sp_st1_opening.omq"}, {"sp_st1_opening_EN.omq"}, {"sp_st1_prologue.omq"}, {"sp_st1_prologue_EN.omq"},
    {"sp_st1_title.omq"}, {"sp_st1_title_EN.omq"},
    {"sp_st2_story_", 0, 5, 2, ".omq"},
    {"sp_st3_story_", 0, 4, 2, ".omq"},
    {"sp_st5_story_", 0, 4, 2, ".omq"},
    {"grp_appear_", 0, 3, 2, ".omq"},
    {""},
};

template <size_t R>
constexpr size_t entriesOf(const NameRun (&runs)[R]) {
  // A plain name counts as one although its count field is 0. append follows the same rule in its
  // inner loop, and the two must agree for the size checks below to mean anything: the boat_wreck_
  // run adds 3, "cup_fall.osq" adds 1.
  size_t n = 0;
  for (const NameRun& r : runs) n += r.count > 0 ? static_cast<size_t>(r.count) : 1;
  return n;
}

// Writes entry n of a run. A name that does not fit the field ends constant
// evaluation (the table does not compile).
constexpr void put(SoundFileName& out, const NameRun& r, int n) {
  // For {"s01_bgm", 1, 3, 2, "_m.osq"} and n = 2 the stem goes in first, then 1 + 2 = 3 as "03",
  // then the tail, giving "s01_bgm03_m.osq".
  int at = 0;
  auto add = [&](char c) {
    // Keeps the last byte for the terminating zero, so 63 characters is the longest name. Constant
    // evaluation may not reach a throw, which makes this a build error and not a run-time
    // exception.
    if (at >= kSoundNameSize - 1) throw "name too long";
    out.text[at++] = c;
  };
  for (const char* s = r.stem; *s != 0; s++) add(*s);
  if (r.count > 0) {
    int number = r.first + n;
    char digits[10] = {};
    // Fills from the right with the lowest digit first, so places the number does not need become
    // leading zeros.
    for (int d = r.digits - 1; d >= 0; d--, number /= 10) digits[d] = static_cast<char>('0' + number % 10);
    // What did not fit is still in number: 100 in two digits writes "00" and leaves 1, and without
    // this test the entry would silently take the name of number 0.
    if (number != 0) throw "number wider than its digits";
    for (int d = 0; d < r.digits; d++) add(digits[d]);
    for (const char* s = r.tail; *s != 0; s++) add(*s);
  }
  out.text[at] = 0;
}

// at is shared with the caller and ends one past the last entry written, which lets
// osq_filename_table go on filling from there.
template <size_t N, size_t R>
constexpr void append(std::array<SoundFileName, N>& table, size_t& at, const NameRun (&runs)[R]) {
  for (const NameRun& r : runs)
    for (int n = 0; n < (r.count > 0 ? r.count : 1); n++) put(table[at++], r, n);
}

// Too many entries would already fail while a table is being built, but too few would quietly
// leave blanks at its end. These equalities catch both.
static_assert(entriesOf(kOsqRuns) == kOsqTableCount);
static_assert(entriesOf(kVoiceRuns) == kOsqFileNameTableBase);
// 542 + 457 + 1 = 1000; the one left over is the empty entry 999.
static_assert(kOsqFileNameTableBase + kOsqTableCount + 1 == kOsqFileNameCount);
static_assert(entriesOf(kOmqRuns) == kOmqFileNameCount);

// Gives names as views that end at the terminating zero, so the checks below compare text and not
// addresses or the padding behind it.
constexpr std::string_view nameOf(const SoundFileName& n) { return n.text; }

}  // namespace

// The header's extern declaration gives this table external linkage; a constexpr variable without
// one would be private to this file. The same goes for the two tables below.
constexpr std::array<SoundFileName, kOsqTableCount> osq_table = [] {
  std::array<SoundFileName, kOsqTableCount> t{};
  size_t at = 0;
  append(t, at, kOsqRuns);
  return t;
}();

// Entry k of osq_table sits here at 542 + k, so the coin sound, 205 there, is 747 here. append
// leaves at on 542, where the copy loop carries on.
constexpr std::array<SoundFileName, kOsqFileNameCount> osq_filename_table = [] {
  std::array<SoundFileName, kOsqFileNameCount> t{};
  size_t at = 0;
  append(t, at, kVoiceRuns);
  for (const SoundFileName& n : osq_table) t[at++] = n;
  return t;  // the last entry stays empty
}();

// The empty name at 121 is written by the last run, whereas the one at the end of
// osq_filename_table is an entry left unwritten.
constexpr std::array<SoundFileName, kOmqFileNameCount> omq_filename_table = [] {
  std::array<SoundFileName, kOmqFileNameCount> t{};
  size_t at = 0;
  append(t, at, kOmqRuns);
  return t;
}();

namespace {

// The entries callers name by number.
struct Pinned {
  int index;
  std::string_view name;
};
// Two opposite slips in run lengths would keep the total right and still shift the names between
// them. Fixed points spread over the table expose that.
constexpr Pinned kOsqPinned[] = {
    {0, "ACT01a.osq"},           {39, "boat_stream.osq"},         {61, "curve_00.osq"},
    {62, "curve_01.osq"},        {147, "s02_sewfall_01f.osq"},    {148, "s02_sewfall_01r.osq"},
    {160, "s05_stream_01f.osq"}, {161, "s05_stream_01r.osq"},     {kOsqCoin, "sys_se_coin_00.osq"},
    {kOsqCredit, "sys_se_coin_01.osq"}, {kOsqStart, "sys_se_start_00.osq"}, {208, "OSQ_mono_fo.osq"},
    {211, "OSQ_stereo_silent.osq"}, {455, "spider_vo_appear_00.osq"}, {456, "spider_vo_appear_01.osq"},
};
// 149 lies inside the MIR_ run, which starts at 137 behind RIK_000 to RIK_136: 149 - 137 = 12.
constexpr Pinned kVoicePinned[] = {{0, "RIK_000.osq"}, {149, "MIR_012.osq"}, {999, ""}};
constexpr Pinned kOmqPinned[] = {
    {0, "sp_s01_bgmadvl01_RE.omq"}, {2, "sp_s01_bgmadvl03_RE.omq"}, {3, "OMQ_fly_mv_appear.omq"},
    {95, "boss_hit.omq"},           {96, "OMQ_LFE_only.omq"},       {98, "OMQ_fo2.omq"},
    {99, "sp_st1_opening.omq"},     {121, ""},
};

template <size_t N, size_t P>
constexpr bool pinned(const std::array<SoundFileName, N>& table, const Pinned (&entries)[P]) {
  for (const Pinned& p : entries)
    if (nameOf(table[static_cast<size_t>(p.index)]) != p.name) return false;
  return true;
}

// Entries first to last (inclusive) are in name order and, with a prefix,
// all begin with it.
template <size_t N>
constexpr bool ordered(const std::array<SoundFileName, N>& table, int first, int last) {
  // Stops one short of last because each step compares an entry with its successor. The strict
  // comparison rejects duplicates too. It goes by character code, so capitals come before small
  // letters: "EV_gate_05.osq" precedes "amb_bird_00.osq".
  for (int i = first; i < last; i++)
    if (!(nameOf(table[static_cast<size_t>(i)]) < nameOf(table[static_cast<size_t>(i) + 1]))) return false;
  return true;
}
template <size_t N>
constexpr bool prefixed(const std::array<SoundFileName, N>& table, int first, int last, std::string_view prefix) {
  // Runs up to and including last, unlike the loop in ordered, which reads one entry ahead.
  for (int i = first; i <= last; i++)
    if (!nameOf(table[static_cast<size_t>(i)]).starts_with(prefix)) return false;
  return true;
}

constexpr bool musicRange() {
  // The 46 music names must start with "s0", a digit from 0 to 6 and an underscore. The size is
  // tested first so that the four characters can be read.
  for (int i = 118; i <= 163; i++) {
    const std::string_view n = nameOf(osq_table[static_cast<size_t>(i)]);
    if (n.size() < 4 || n[0] != 's' || n[1] != '0' || n[2] < '0' || n[2] > '6' || n[3] != '_') return false;
  }
  // The neighbours must not fit the pattern, which makes 118 and 163 the exact ends: 117 is
  // "ruin_collapse_03.osq" and 164 is "sp_s01_bgm_ride.osq".
  return !nameOf(osq_table[117]).starts_with("s0") && !nameOf(osq_table[164]).starts_with("s0");
}

// Guards the fixed offset between the two numberings, on which code that converts one into the
// other depends.
constexpr bool tableInTable() {
  for (size_t i = 0; i < osq_table.size(); i++)
    if (nameOf(osq_filename_table[kOsqFileNameTableBase + i]) != nameOf(osq_table[i])) return false;
  return true;
}

static_assert(pinned(osq_table, kOsqPinned));
static_assert(pinned(osq_filename_table, kVoicePinned));
static_assert(pinned(omq_filename_table, kOmqPinned));
static_assert(ordered(osq_table, 0, 204));
static_assert(musicRange());
// 212-279 spans two runs of 34, the second with "J" before the extension, and 280-399 spans runs
// of 60, 30 and 30. Runs that share a prefix are checked as one range.
static_assert(prefixed(osq_table, 212, 279, "RIK_SP_") && prefixed(osq_table, 280, 399, "GDE_SP_") &&
              prefixed(osq_table, 400, 454, "MIR_SP_"));
// The ranges join without a gap from 0 to 502. For example, MIR_ ends at 137 + 144 - 1 = 280, and
// the four CRW runs add 4 + 11 + 3 + 2 = 20 entries from 281 to 300.
static_assert(prefixed(osq_filename_table, 0, 136, "RIK_") && prefixed(osq_filename_table, 137, 280, "MIR_") &&
              prefixed(osq_filename_table, 281, 300, "CRW") && prefixed(osq_filename_table, 301, 322, "SRN_") &&
              prefixed(osq_filename_table, 323, 331, "BRM_") && prefixed(osq_filename_table, 332, 339, "ULF_") &&
              prefixed(osq_filename_table, 340, 381, "TOB_") && prefixed(osq_filename_table, 382, 404, "HEL_") &&
              prefixed(osq_filename_table, 405, 430, "RIK_SP_") && prefixed(osq_filename_table, 431, 444, "MIR_SP_") &&
              prefixed(osq_filename_table, 445, 502, "GDE_SP_"));
static_assert(tableInTable());
// 95-98 are left out because "boss_hit.omq" and the OMQ_ names after it have no common prefix.
static_assert(prefixed(omq_filename_table, 3, 10, "OMQ_") && prefixed(omq_filename_table, 11, 27, "st1_") &&
              prefixed(omq_filename_table, 28, 43, "st2_") && prefixed(omq_filename_table, 44, 66, "st3_") &&
              prefixed(omq_filename_table, 67, 85, "st5_") && prefixed(omq_filename_table, 86, 94, "st6_") &&
              prefixed(omq_filename_table, 99, 117, "sp_st"));

// The answer for numbers out of range. It lives as long as the tables do, so callers can keep a
// returned pointer and need not test it for null.
constexpr char kEmpty[] = "";

}  // namespace

// check_voice_osq reads up to the null and not by size, so the null must stay last; 12 prefixes
// and the null fill the 13 places. "RIK_" also covers names that begin with "RIK_SP_".
const char* const voice_name_head_table[13] = {"RIK_", "MIR_", "CRWa_", "CRWb_", "CRWc_", "CRWd_", "SRN_",
                                               "BRM_", "ULF_",  "TOB_",  "HEL_",  "GDE_",  nullptr};

const char* get_osq_filename(int i) {
  // Both bounds are tested on the signed value before the cast, since a negative i would turn into
  // a huge size_t.
  return i >= 0 && i < kOsqTableCount ? osq_table[static_cast<size_t>(i)].text : kEmpty;
}

const char* vrbSoundGetOSQFileName(int i) {
  return i >= 0 && i < kOsqFileNameCount ? osq_filename_table[static_cast<size_t>(i)].text : kEmpty;
}

const char* vrbSoundGetOMQFileName(int i) {
  // The mask gives 0-255 for negative numbers too, so no lower bound is needed: 256 wraps to entry
  // 0, 300 to entry 44, and -1 becomes 255, which is past the table and gives the empty name.
  const int index = i & 0xFF;
  return index < kOmqFileNameCount ? omq_filename_table[static_cast<size_t>(index)].text : kEmpty;
}

bool check_voice_osq(const char* name) {
  // A string_view must not be made from a null pointer, so this test has to come first.
  if (name == nullptr) return false;
  const std::string_view n = name;
  // The match is case-sensitive and anchored at the start: "TOB_042.osq" passes, "tob_042.osq"
  // does not. An empty name matches no prefix.
  for (const char* const* head = voice_name_head_table; *head != nullptr; head++)
    if (n.starts_with(*head)) return true;
  return false;
}
