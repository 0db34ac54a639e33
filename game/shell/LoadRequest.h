// vrbLoadRequest (g_pLoadRequest): the preload driver. Numbered preload
// events 0-39 unload what the course behind no longer needs, queue a list of
// bank files for the asynchronous loads of the bank manager, and set how the
// manager finishes them (wait count, staged initialisation). Events come from
// course records through the receiver "vrbLoadRequest" (parameter 0 the id,
// parameter 1 the completion mode) and from the game flow directly
// (new_LoadRequestEvent); the receiver "vrbLoadCheck" releases the ride (reply
// 7) once loading has ended.
//
// The 40 lists are data: the text file "./data/preload.txt", read when the
// driver is made. Its format, one entry a line:
//
//   # a comment; blank lines are skipped
//   36 scene/stage1/stage1.fnd
//   36 scene/stage1/stage1.fnr
//
// the list id (0-39), blanks, then a bank name or any part of one (matched
// with the bank manager's contains rule; the rest of the line, trailing
// blanks cut, at most 254 characters). Entries keep the file's order within
// their list; a list holds at most 254 entries. Lines that do not parse are
// said on the console with their number and skipped; a missing file gives 40
// empty lists and one console line.
//
// Thread rules: main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class VRBEventModule;

struct LoadRequestEntry {
  std::string name;
  int bank = -1;  // -1 until the name resolves to exactly one bank file
  int index = -1;
};
constexpr int kLoadRequestListNum = 40;
constexpr int kLoadRequestListSize = 254;
using LoadRequestTable = std::array<std::vector<LoadRequestEntry>, kLoadRequestListNum>;

// Parses the list file's text into `table` (emptied first); the number of
// lines refused.
int parseLoadRequestLists(const char* text, size_t size, LoadRequestTable* table);

class vrbLoadRequest {
 public:
  static constexpr const char* kListPath = "./data/preload.txt";

  // Reads the lists (into the shared table) and resolves them.
  explicit vrbLoadRequest(const char* listPath = kListPath);
  ~vrbLoadRequest();
  vrbLoadRequest(const vrbLoadRequest&) = delete;
  vrbLoadRequest& operator=(const vrbLoadRequest&) = delete;

  // Play starts: both receivers are made and linked to the stage manager.
  void game_on();
  // Play ends: both receivers go.
  void game_off();
  // The per-frame step, at the end of the bank manager's.
  void calc();

  int m_iId = 0;           // the last preload id received
  int m_iCount = 0;        // frames until the event runs
  bool m_bRequest = false;
  int m_iMode = 0;         // 1: finished by isSetInitData; 2: by setInitData once the story player idles
  bool m_bCheck = false;
  VRBEventModule* m_pRequest = nullptr;
  VRBEventModule* m_pCheck = nullptr;
};

extern vrbLoadRequest* g_pLoadRequest;

// The lists, as read and resolved.
const LoadRequestTable& getLoadRequestTable();
// Runs preload event id (0-39; others are refused with a console line).
int new_LoadRequestEvent(int id);
// Queues list id only.
void setLoadRequest(int id);
// Resolves every entry of the lists against the open banks again.
void setInitLoadRequestDataTable();
// Queues the four supplementary explanation layouts of the region.
void gLoadRequestHosoku();
// Loads the guide model in the display-decoration variant under the plain
// guide's name.
void gLoadRequestGuide();
