// acpRank (g_pRank): the monthly ranking screen. It shows the 1P or the 2P
// table of the backup's SRAM image (99 places each) as ten rows of 60
// pixels that roll upward from the bottom of the table to the top, drawn
// with the ranking font (font slot 1 of the text queue) over the ranking
// layout ("ok_RANKING", "ok_43_RANKING" in the 4:3 screen modes).
//
//   acpRank* rank = new acpRank;       // the ranking font into text slot 1
//   rank->setRanking1PMode();          // or setRanking2PMode
//   while (!rank->isDone()) rank->exec();  // once a frame
//   rank->finish();
//   delete rank;                       // slot 1 unbound, the font destroyed
//
// The attract roll starts at place 90 (scroll 5340) and rolls to place 1
// in about 500 frames, then waits a second. After a name entry (mode 1,
// NameEntryStart) the roll stops with the new place as the sixth row,
// highlights it for five seconds and rolls on to the top.
//
// Row texts use the ranking font's icon glyphs: "v" to "z" stages, "s" and
// "a" to "e" grades, "j" to "n" the teamwork hearts, "f" to "i" the
// ordinal suffixes, "o" an empty digit or letter position and "<" an empty
// separator position. Stored values outside their ranges still draw: a
// stage outside 1 to 7 shows the first stage's icon, a grade outside 0 to 5
// the "e" icon, a score is clamped to 0 to 99,999,999 and a name that is
// not up to three of "A" to "Z", "0" to "9", ".", "!", "?" and "*" inside
// its 4 bytes shows as "...".
//
// A layout that is missing leaves the slots negative (the bank manager says
// which file) and the rows are drawn all the same.
//
// The name entry (mode 1, states 1 to 3; RankNameEntry.cpp,
// RankNameEntryDraw.cpp, the tables and name rules in NameEntry.h): the
// players who took part shoot a wall of 3D letters ("ny_alphabet.efo") in
// front of moving floors ("model/field/nameentry/nameentry.efo") for up to
// 30 seconds, seen through camera 5 with light set 41; the names go with
// the game's stage, score and grades to the backup's 1P or 2P table, and
// the roll then runs to the new place. Nothing in the game starts it.
// A letter, floor or back model the banks lack is not drawn; a layout or
// the font missing leaves its slot -1 and the entry runs all the same.
//
// Main thread only; the owner calls exec once a frame.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontDef.h"
#include "game/screens/NameEntry.h"

struct VrbRankEntry;

class acpRank {
 public:
  static constexpr int kPlaces = 99;
  static constexpr int kRowHeight = 60;           // pixels
  static constexpr int kRows = 10;                // rows on the screen; 11 are drawn while rolling
  static constexpr int kStartScroll = 5340;       // the top row is place 90
  static constexpr int kTop = 95;                 // the first row's top (pixels of the text screen)
  static constexpr int kPriority = 120;           // the rows' draw priority
  static constexpr u32 kFontSlot = 1;             // of the text queue
  static constexpr size_t kFieldText = 16;        // bytes for a place or score field
  static constexpr u32 kRollSound = 0x1F580D08;   // kept while rolling to a new entry
  static constexpr u32 kStopSound = 0x1F580D0A;   // when the new entry stands
  static constexpr const char* kFontFile = "system:system/other/font/vrbFont_0005.mfo";
  // The rows' colours, four corner words each: 0 the plain text, 1 and 2
  // the two players' names, 3 the place field.
  static const u32 kRowColours[4][4];

  enum Mode : int { MODE_NONE = 0, MODE_NAME_ENTRY = 1, MODE_1P = 2, MODE_2P = 3 };

  // Loads the ranking font and binds it as font slot 1 of the text queue
  // (a font that cannot be read is said on the console; the rows then draw
  // nothing). Mode, state and flags 0, no new place, no slots.
  acpRank();
  // Frees the slots and the layout files when still loaded, releases a kept
  // sound, unbinds font slot 1 and destroys the font.
  virtual ~acpRank();
  acpRank(const acpRank&) = delete;
  acpRank& operator=(const acpRank&) = delete;

  void setRanking1PMode() { m_iMode = MODE_1P; }
  void setRanking2PMode() { m_iMode = MODE_2P; }
  // Mode 1: after the entry the table of `twoPlayers` rolls to `place`
  // (0 to 98) and highlights it.
  void NameEntryStart(bool twoPlayers, int place);

  // One frame: the state's step (see Rank.cpp).
  void exec();
  void draw() {}
  void finish() {}
  bool isDone() const { return m_bDone != 0; }

  // The steps of exec. ranking_init loads the layout and starts both slots;
  // the loops advance the roll one frame and answer true once it has ended;
  // ranking_disp queues the eleven row texts of a scroll offset (pixels)
  // with the new place's highlight (place -1: none); ranking_dest frees the
  // slots, the layout files and a kept sound.
  void ranking_init();
  bool ranking_loop();
  bool ranking_loop_adv();
  void ranking_disp(int place, int scroll);
  void ranking_dest();

  // Row texts. `out` holds `size` bytes (at least kFieldText for a field);
  // a text that would not fit is cut there, always terminated. A place is
  // 1 to 99; scores are points (the stored value x 100). A name is read
  // within 4 bytes: one without a terminator there shows as "...".
  static void make_ranking_string_1P(char* out, size_t size, int place, int stage, int grade, const char* name,
                                     int score, int side);
  static void make_ranking_string_2P(char* out, size_t size, int place, int stage, int grade1, const char* name1,
                                     int grade2, const char* name2, int teamwork, int score);
  // "o1f" ... "99i", the suffix a space in the 4:3 screen modes; empty
  // outside 1 to 99.
  static void make_rank_string(char* out, size_t size, int place);
  // Ten characters, "12,345,600"; unused digit positions "o", unused
  // separators "<".
  static void make_score_string(char* out, size_t size, int score);

  // The name entry (RankNameEntry.cpp). name_entry_loop answers true once
  // the entry and its closing sequence are over.
  static constexpr u32 kEntryFontSlot = 6;  // of the bank manager's font manager
  static constexpr const char* kEntryFontFile = "system:system/other/font/vrbFont_0004.mfo";
  static constexpr const char* kLetterModels = "ny_alphabet.efo";
  static constexpr const char* kFloorModels = "model/field/nameentry/nameentry.efo";
  static constexpr const char* kFloorNode = "st1_parts03a_01__group307";
  static constexpr const char* kBackNode = "st1_parts01a_01__group304";
  static constexpr int kEntryFrames = 1800;  // 30 seconds
  static constexpr int kFloors = 6;
  static constexpr f32 name_entry_stage_speed = -1.0f;  // floor z a frame
  static constexpr int gNameEnteyLightParamID = 41;
  static constexpr u32 kSoundHover = 0x31000;
  static constexpr u32 kSoundClick = 0xFF4E03;
  static constexpr u32 kSoundEnd = 0x951170A;
  static constexpr u32 kSoundTick = 0x1F010F06;
  static constexpr u32 kSoundAppear = 0x46E0A05;
  enum LetterState : s32 { LETTER_APPEAR0 = 0, LETTER_APPEAR1 = 1, LETTER_READY = 10, LETTER_GONE = -10 };
  struct Letter {
    ov::_sSerial::_sVector3d angle;  // X, Y, Z radians
    ov::_sSerial::_sVector3d home;
    ov::_sSerial::_sVector3d pos;
    s32 state;
    s32 count;
    s32 wobble;
    s32 period[3];
    s32 swing;  // frames left
    f32 swingDir;
    s32 hits;
  };
  struct Piece {  // a floor or the back model
    ov::_sSerial::_sVector3d pos;
    ov::_sSerial::_sVector3d angle;
  };

  void name_entry_init();
  bool name_entry_loop();
  void name_entry_dest();
  void init_stage_model_efo();
  // The slot (0 to 49) under a point of the window in pixels through the
  // current camera, -1 for none (off the wall, a degenerate projection).
  int hitSlot(f32 sx, f32 sy) const;
  // The drawing of a frame: the names, the floors' move and the models.
  void name_entry_draw();
  // The letter's model matrix for its state (identity for a gone letter).
  ov::_sSerial::_sMatrix34 letterMatrix(int slot) const;
  // States 1 to 3 of exec.
  void storeRecord();

  s32 m_iMode = MODE_NONE;
  s32 m_iState = 0;
  u8 m_bDone = 0;
  u8 m_bTwoPlayer = 0;
  s32 m_iNewPlace = -1;
  s32 m_iScroll = 0;  // pixels; the top row is m_iScroll / 60
  s32 m_iPhase = 0;
  s32 m_iPhaseCount = 0;
  s32 m_iMainSlot = -1;
  s32 m_iHighlightSlot = -1;
  s32 m_iKeepSound = 0;
  u8 m_bRankingLoaded = 0;
  ov::_sFontDatabase m_font;

  // The name entry's state.
  char m_name[2][4] = {};
  s32 m_iNameCount[2] = {};
  u8 m_bTookPart[2] = {};
  u8 m_bFinished[2] = {};
  s32 m_iSightSlot[2] = {-1, -1};
  s32 m_iLetterSlot[2] = {-1, -1};  // the hovered letter's highlight
  ov::_sSerial::_sVector3d m_vSightPos[2] = {};
  ov::_sSerial::_sVector3d m_vSightDir[2] = {};
  ov::_sSerial::_sVector3d m_vLetterPos[2] = {};
  ov::_sSerial::_sVector3d m_vLetterDir[2] = {};
  s32 m_iHover[2] = {-1, -1};
  s32 m_iHoverPrev[2] = {-1, -1};
  u8 m_bHoverShown[2] = {};
  s32 m_iEntrySlot = -1;
  s32 m_iTimerSlot = -1;
  ov::_sFontDef::Variant m_timerValue[1] = {};
  char m_timerText[4] = {};
  ov::_sFontDatabase m_entryFont;
  s32 m_iEntryPhase = 0;
  s32 m_iEntryCount = 0;
  s32 m_iTimerCount = 0;  // the entry count at the last phase-20 frame
  u8 m_bForceEnd = 0;
  s32 m_iStoreStage = 0;
  s32 m_iStoreScore = 0;
  s32 m_iStoreSide = 0;  // teamwork (two players) or side (one player)
  u8 m_bNameEntryLoaded = 0;
  u8 m_bModelsReady = 0;
  Letter m_letter[nameentry::kSlots] = {};
  ov::_sStandardModel m_letterModel[nameentry::kSlots];
  ov::_sSerial::_sMatrix34 m_letterMatrix[nameentry::kSlots] = {};
  Piece m_floor[kFloors] = {};
  ov::_sStandardModel m_floorModel[kFloors];
  ov::_sSerial::_sMatrix34 m_floorMatrix[kFloors] = {};
  Piece m_back = {};
  ov::_sStandardModel m_backModel;
  ov::_sSerial::_sMatrix34 m_backMatrix = {};

 private:
  // The table the rows show, or null without a backup.
  const VrbRankEntry* table() const;
  // The layout's file stem by screen mode ("ok_RANKING" or "ok_43_RANKING").
  static const char* layoutName();
  void releaseKeepSound();
};

extern acpRank* g_pRank;
