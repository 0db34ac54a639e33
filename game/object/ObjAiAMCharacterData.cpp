/*
 * Holds the static rows from which a scripted character's init takes its model, sequences and
 * animations. Each SequenceTable turns a list of animation indices into a chain of steps,
 * sequences and pointers, and the rows point at those chains and at the animation and name tables.
 * Initialisation runs in order of definition: sequence tables, then rows, then the counts; were
 * the counts written before the rows, the rows' own initialisers would set them back to 0. Call
 * getAiAMCharacterData only after static initialisation has ended, since another source file's
 * initialisers may run before these.
 */
#include "game/object/ObjAiAMCharacterData.h"

#include <cstddef>

namespace {

using SO = VrbObjModuleSceneObject;

// A sequence table built from its animation indices: sequence i plays
// animation animations[i] as one looping step at speed 1.0 with the
// module's default cross-fade, category 0, priority 0.
template <std::size_t N>
class SequenceTable {
 public:
  // The position in the list is the number passed to requestSequence, and the value there is the
  // row of the animation table. In the crew's list position 5 holds 1, so mode 4 of the first
  // kind, which requests sequence 5, plays si_crew_bug.ixo.
  explicit SequenceTable(const int (&animations)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      m_steps[i] = {animations[i], 1.0f, -1, nullptr, true};
      m_sequences[i] = {0, 0, 1, &m_steps[i]};
      m_table[i] = &m_sequences[i];
    }
  }
  // Not copyable, because m_table points into m_sequences and those into m_steps of the same
  // object; a memberwise copy would still point into its source.
  SequenceTable(const SequenceTable&) = delete;
  SequenceTable& operator=(const SequenceTable&) = delete;
  // The pointer leads into this object, so the table must outlive every row that holds it; the
  // instances here are namespace-scope constants for that reason.
  const SO::SSequence* const* table() const { return m_table; }
  // Static, so that the size globals below can read it from the type alone, without touching an
  // object that may not be constructed yet.
  static constexpr int size() { return static_cast<int>(N); }

 private:
  SO::SSequenceStep m_steps[N];
  SO::SSequence m_sequences[N];
  // An extra level of pointers, because initSequence takes an array of pointers to sequences, not
  // an array of sequences.
  const SO::SSequence* m_table[N];
};

//                                                   ACT01 ACT02 ACT03 ACT04 ACT05 ACT06 ACT07 ACT08 ACT09 ACT10 ACT11
const SequenceTable<11> tblSequence_ANIMHUMAN0101({0, 3, 4, 5, 6, 1, 2, 7, 8, 9, 10});
//                                          ACT01 ACT02 ACT03 ACT04 ACT01R ACT02R ACT03R ACT04R
const SequenceTable<8> tblSequence_ANIMHUMAN0201({0, 1, 2, 3, 4, 5, 6, 7});
// The three passenger tables must keep the same order, as one mode table drives them all: modes 4
// to 7 request sequences 0 to 3, and modes 8 to 11 request 4 to 7 with the body turned round.
const SequenceTable<8> tblSequence_ANIMHUMAN0202({0, 1, 2, 3, 4, 5, 6, 7});
const SequenceTable<8> tblSequence_ANIMHUMAN0203({0, 1, 2, 3, 4, 5, 6, 7});
// One sequence is enough, since the insect's only mode that requests one is mode 4, with sequence
// 0.
const SequenceTable<1> tblSequence_ANIMINSECT0101({0});

// One name per sequence, in the order of the sequence table, not of the animation table.
const char* const Sequence_NameTbl_ANIMHUMAN0101[] = {"ACT01", "ACT02", "ACT03", "ACT04", "ACT05", "ACT06",
                                                      "ACT07", "ACT08", "ACT09", "ACT10", "ACT11", "END"};
const char* const Sequence_NameTbl_ANIMHUMAN0201[] = {"ACT01",  "ACT02",  "ACT03",  "ACT04",
                                                      "ACT01R", "ACT02R", "ACT03R", "ACT04R", "END"};
const char* const Sequence_NameTbl_ANIMHUMAN0202[] = {"ACT01",  "ACT02",  "ACT03",  "ACT04",
                                                      "ACT01R", "ACT02R", "ACT03R", "ACT04R", "END"};
const char* const Sequence_NameTbl_ANIMHUMAN0203[] = {"ACT01",  "ACT02",  "ACT03",  "ACT04",
                                                      "ACT01R", "ACT02R", "ACT03R", "ACT04R", "END"};
const char* const Sequence_NameTbl_ANIMINSECT0101[] = {"ACT01", "END"};
const char* const Action_NameTbl_ANIMHUMAN0101[] = {"NOTHING", "END"};
const char* const Action_NameTbl_ANIMHUMAN0201[] = {"NOTHING", "END"};
const char* const Action_NameTbl_ANIMHUMAN0202[] = {"NOTHING", "END"};
const char* const Action_NameTbl_ANIMHUMAN0203[] = {"NOTHING", "END"};
const char* const Action_NameTbl_ANIMINSECT0101[] = {"NOTHING", "END"};

// The added 1 is the closing "END", so 11 sequences need 12 entries. Only the number is checked
// here, not the order of the names.
static_assert(std::size(Sequence_NameTbl_ANIMHUMAN0101) == 11 + 1);
static_assert(std::size(Sequence_NameTbl_ANIMHUMAN0201) == 8 + 1);
static_assert(std::size(Sequence_NameTbl_ANIMINSECT0101) == 1 + 1);

}  // namespace

// The crew's sequence list refers to these entries by position, so an entry inserted in the middle
// shifts the clips after it; add at the end or renumber the list.
const SO::SAnimationTable tblAnimation_ANIMHUMAN0101[] = {
    {"char/stage_01/si_crew_drive01.ixo", 0},         {"char/stage_01/si_crew_bug.ixo", 0},
    {"char/stage_01/si_crew_front.ixo", 0},           {"char/stage_01/si_crew_yokoyoko.ixo", 0},
    {"char/stage_01/si_crew_mister.ixo", 0},          {"char/stage_01/si_crew_mikata00.ixo", 0},
    {"char/stage_01/si_crew_mikata01.ixo", 0},        {"char/stage_01/si_guide_sp_opening_a.ixo", 0},
    {"char/stage_01/si_spray_sp_opening_a.ixo", 0},   {"char/stage_01/si_guide_sp_yokoyoko.ixo", 0},
    {"char/stage_01/si_spray_sp_yokoyoko.ixo", 0},
};
// The passengers' four motions, then the same four mirrored for sitting
// backwards.
const SO::SAnimationTable tblAnimation_ANIMHUMAN0201[] = {
    {"char/stage_01/si_srn_jeep_front.ixo", 0}, {"char/stage_01/si_srn_jeep_help.ixo", 0},
    {"char/stage_01/si_srn_jeep_hide.ixo", 0},  {"char/stage_01/si_srn_jeep_talk.ixo", 0},
    {"char/stage_01/si_srn_jeep_front.ixo", 1}, {"char/stage_01/si_srn_jeep_help.ixo", 1},
    {"char/stage_01/si_srn_jeep_hide.ixo", 1},  {"char/stage_01/si_srn_jeep_talk.ixo", 1},
};
// Entry i + 4 repeats the clip of entry i with the mirror flag set: sequence 1 plays the help clip
// as it is, sequence 5 the same clip mirrored.
const SO::SAnimationTable tblAnimation_ANIMHUMAN0202[] = {
    {"char/stage_01/si_ulf_jeep_front.ixo", 0}, {"char/stage_01/si_ulf_jeep_help.ixo", 0},
    {"char/stage_01/si_ulf_jeep_hide.ixo", 0},  {"char/stage_01/si_ulf_jeep_talk.ixo", 0},
    {"char/stage_01/si_ulf_jeep_front.ixo", 1}, {"char/stage_01/si_ulf_jeep_help.ixo", 1},
    {"char/stage_01/si_ulf_jeep_hide.ixo", 1},  {"char/stage_01/si_ulf_jeep_talk.ixo", 1},
};
const SO::SAnimationTable tblAnimation_ANIMHUMAN0203[] = {
    {"char/stage_01/si_brm_jeep_front.ixo", 0}, {"char/stage_01/si_brm_jeep_help.ixo", 0},
    {"char/stage_01/si_brm_jeep_hide.ixo", 0},  {"char/stage_01/si_brm_jeep_talk.ixo", 0},
    {"char/stage_01/si_brm_jeep_front.ixo", 1}, {"char/stage_01/si_brm_jeep_help.ixo", 1},
    {"char/stage_01/si_brm_jeep_hide.ixo", 1},  {"char/stage_01/si_brm_jeep_talk.ixo", 1},
};
const SO::SAnimationTable tblAnimation_ANIMINSECT0101[] = {{"char/stage_01/kw_spi_mister00.ixo", 0}};

// These sizes are compile-time constants, so they already hold their values when the counts are
// filled in below.
const int tblSequence_ANIMHUMAN0101_Size = decltype(tblSequence_ANIMHUMAN0101)::size();
const int tblAnimation_ANIMHUMAN0101_Size = static_cast<int>(std::size(tblAnimation_ANIMHUMAN0101));
const int tblSequence_ANIMHUMAN0201_Size = decltype(tblSequence_ANIMHUMAN0201)::size();
const int tblAnimation_ANIMHUMAN0201_Size = static_cast<int>(std::size(tblAnimation_ANIMHUMAN0201));
const int tblSequence_ANIMHUMAN0202_Size = decltype(tblSequence_ANIMHUMAN0202)::size();
const int tblAnimation_ANIMHUMAN0202_Size = static_cast<int>(std::size(tblAnimation_ANIMHUMAN0202));
const int tblSequence_ANIMHUMAN0203_Size = decltype(tblSequence_ANIMHUMAN0203)::size();
const int tblAnimation_ANIMHUMAN0203_Size = static_cast<int>(std::size(tblAnimation_ANIMHUMAN0203));
const int tblSequence_ANIMINSECT0101_Size = decltype(tblSequence_ANIMINSECT0101)::size();
const int tblAnimation_ANIMINSECT0101_Size = static_cast<int>(std::size(tblAnimation_ANIMINSECT0101));

// The rows as written, counts 0 (filled below).
#define VR_AIAM_ROW(type, sub, model, set)                                                                         \
  {type, sub, model, 0, tblSequence_##set.table(), 0, tblAnimation_##set, Sequence_NameTbl_##set, \
   Action_NameTbl_##set}

// The set name given to the macro picks the sequence, animation and name tables together, so a row
// cannot mix two sets. The lookup goes by position, so the second number must equal the row's
// index.
SAiAMCharacterData dataHumanType01[kAiAMCharacterRows] = {
    VR_AIAM_ROW(0, 0, "si_crew_01_easy.efo", ANIMHUMAN0101), VR_AIAM_ROW(0, 1, "si_crew_02.efo", ANIMHUMAN0101),
    VR_AIAM_ROW(0, 2, "si_crew_02.efo", ANIMHUMAN0101),      VR_AIAM_ROW(0, 3, "si_crew_01.efo", ANIMHUMAN0101),
    VR_AIAM_ROW(0, 4, "si_crew_01.efo", ANIMHUMAN0101),      VR_AIAM_ROW(0, 5, "si_crew_01.efo", ANIMHUMAN0101),
    VR_AIAM_ROW(0, 6, "si_guide.efo", ANIMHUMAN0101),        VR_AIAM_ROW(0, 7, "si_guide.efo", ANIMHUMAN0101),
};
// Rows 3 to 5 are other models that borrow the motions of row 0's set. The two empty rows keep a
// null model and counts of 0.
SAiAMCharacterData dataHumanType02[kAiAMCharacterRows] = {
    VR_AIAM_ROW(1, 0, "si_sorn_easy.efo", ANIMHUMAN0201),
    VR_AIAM_ROW(1, 1, "si_ulf_easy.efo", ANIMHUMAN0202),
    VR_AIAM_ROW(1, 2, "si_bram_easy.efo", ANIMHUMAN0203),
    VR_AIAM_ROW(1, 3, "si_crew_01.efo", ANIMHUMAN0201),
    VR_AIAM_ROW(1, 4, "si_calder.efo", ANIMHUMAN0201),
    VR_AIAM_ROW(1, 5, "si_pessa.efo", ANIMHUMAN0201),
    {},
    {},
};
SAiAMCharacterData dataInsectType01[kAiAMCharacterRows] = {
    VR_AIAM_ROW(2, 0, "tt_spider_a.efo", ANIMINSECT0101), VR_AIAM_ROW(2, 1, "tt_spider_a.efo", ANIMINSECT0101),
    VR_AIAM_ROW(2, 2, "tt_spider_a.efo", ANIMINSECT0101), VR_AIAM_ROW(2, 3, "tt_spider_a.efo", ANIMINSECT0101),
    VR_AIAM_ROW(2, 4, "tt_spider_a.efo", ANIMINSECT0101), VR_AIAM_ROW(2, 5, "tt_spider_a.efo", ANIMINSECT0101),
    {},
    {},
};

#undef VR_AIAM_ROW

namespace {

// Sequences come first. Both arguments are ints and the two counts are equal in each present set
// (11 and 11, 8 and 8, 1 and 1), so a swapped call would go unnoticed.
void setCounts(SAiAMCharacterData& row, int sequences, int animations) {
  row.sequenceCount = sequences;
  row.animationCount = animations;
}

// The counts, written when the program starts.
const bool s_bCountsWritten = [] {
  for (SAiAMCharacterData& row : dataHumanType01) {
    setCounts(row, tblSequence_ANIMHUMAN0101_Size, tblAnimation_ANIMHUMAN0101_Size);
  }
  // These must be the rows written with the ANIMHUMAN0201 set; rows 1 and 2 have their own below.
  // A row added above needs its counts here too, or init passes 0 for both.
  for (int i : {0, 3, 4, 5}) {
    setCounts(dataHumanType02[i], tblSequence_ANIMHUMAN0201_Size, tblAnimation_ANIMHUMAN0201_Size);
  }
  setCounts(dataHumanType02[1], tblSequence_ANIMHUMAN0202_Size, tblAnimation_ANIMHUMAN0202_Size);
  setCounts(dataHumanType02[2], tblSequence_ANIMHUMAN0203_Size, tblAnimation_ANIMHUMAN0203_Size);
  // Stops at 6 so that the empty rows 6 and 7 keep counts of 0 beside their null tables.
  for (int i = 0; i < 6; ++i) {
    setCounts(dataInsectType01[i], tblSequence_ANIMINSECT0101_Size, tblAnimation_ANIMINSECT0101_Size);
  }
  // The value matters only as an initialiser: it is what makes the lambda run at start-up.
  return true;
}();

}  // namespace

// Returns a pointer into the shared tables, not to be freed. An empty row is not null: (1, 7)
// gives a row without a model, while (1, 8) and (3, 0) give null, for which the character's init
// uses an empty row of its own.
const SAiAMCharacterData* getAiAMCharacterData(int type, int subType) {
  if (subType < 0 || subType >= kAiAMCharacterRows) return nullptr;
  switch (type) {
    case 0: return &dataHumanType01[subType];
    case 1: return &dataHumanType02[subType];
    case 2: return &dataInsectType01[subType];
    default: return nullptr;
  }
}
