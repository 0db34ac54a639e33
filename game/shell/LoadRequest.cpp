// The preload driver, the preload events and their lists, and the shadow
// states of the effect models that preloaded layouts bring in.
#include "game/shell/LoadRequest.h"

#include <cstdio>
#include <cstring>

#include "engine/database/SceneDatabase.h"
#include "game/layout/FNScene.h"
#include "game/presentation/Shader.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/Stage.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/System.h"

vrbLoadRequest* g_pLoadRequest = nullptr;

namespace {

// Shared rather than held by a driver: setLoadRequest reads it without needing g_pLoadRequest, and
// a newly made driver refills it.
LoadRequestTable s_table;

const char* const kExtraLoadRequest = "extra:extra/other/fenwirth/extra/";

// The carriage return counts as blank, so a line ending in "\r\n" loses it together with the
// trailing blanks.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Queues the pair "<extra><stem>.fnd", "<extra><stem>.fnr".
void queuePair(const char* stem) {
  if (g_pBankManager == nullptr) return;
  for (const char* suffix : {".fnd", ".fnr"}) {
    char name[vrbBankManager::kNameSize];
    // The stem "ok_sp_stg_sel_1" gives "extra:extra/other/fenwirth/extra/ok_sp_stg_sel_1.fnd",
    // then the same with ".fnr". A longer result would be cut to the buffer, not overrun it.
    std::snprintf(name, sizeof name, "%s%s%s", kExtraLoadRequest, stem, suffix);
    g_pBankManager->loadRequest(name, false);
  }
}

void unload(const char* name) {
  if (g_pBankManager != nullptr) g_pBankManager->del(name);
}

// Must build names exactly as queuePair does, since a pair queued there is dropped here by the
// same stem.
void unloadPair(const char* stem) {
  for (const char* suffix : {".fnd", ".fnr"}) {
    char name[vrbBankManager::kNameSize];
    std::snprintf(name, sizeof name, "%s%s%s", kExtraLoadRequest, stem, suffix);
    unload(name);
  }
}

// Region 1 selects the Japanese layouts; other values fall to the English ones.
bool japanese() { return acpSystem::getRegion() == 1; }

void queueBossInstruction() {
  queuePair(japanese() ? "ok_sp_action_inst_Boss2p" : "ok_sp_English_action_inst_Boss2p");
}

// Every unload list of an event, each name a full bank name.
void unloadAll(const char* const* names) {
  // The list must end in nullptr, as no length is passed.
  for (; *names != nullptr; ++names) unload(*names);
}

// The stage-2 boss animations event 26 drops.
void unloadBossAnimations() {
  static const char* const kTagame[] = {
      "attack01a", "attack01b", "attack01c", "attack01d", "attack02a", "attack02b", "attack02c",
      "attack02d", "attack02e", "attack03a", "attack03b", "attack03c", "attack04a", "attack04b",
      "attack04c", "dam01",     "dam02",     "dam03",     "dead01",    "dead02",    "dead03",
      "dead04",    "dead05",    "dead06",    "hide01",    "hide02",    "hide03",    "show01",
      "show02",    "swim01",    "wait01",    "wait02a",   "wait02b",   "wait02c",   "wait02d",
      nullptr};
  static const char* const kFrog[] = {"attack01",  "attack02", "attack03", "attack04a", "attack04b", "attack04c",
                                      "dead01",    "dead02",   "dead03",   "dead04",    "dead05",    "jump01",
                                      "show01",    "show02",   "wait01",   "wait02",    "wait03",    nullptr};
  static const struct {
    const char* folder;
    const char* prefix;
    const char* const* items;
  } kSets[] = {{"stage2:stage2/anim/enemy/tagame/", "kw_tag_", kTagame},
               {"stage2:stage2/anim/enemy/sfrog/", "kw_sfrog_", kFrog}};
  for (const auto& set : kSets) {
    for (const char* const* item = set.items; *item != nullptr; ++item) {
      char name[vrbBankManager::kNameSize];
      // Folder, prefix and item join to names like
      // "stage2:stage2/anim/enemy/tagame/kw_tag_attack01a.ixo".
      std::snprintf(name, sizeof name, "%s%s%s.ixo", set.folder, set.prefix, *item);
      unload(name);
    }
  }
}

// No scene counts as idle, so a mode 2 completion does not wait for a player that does not exist.
bool storyPlayerIdle() { return g_pFNScene == nullptr || g_pFNScene->m_bIdle; }

}  // namespace

// ---------------------------------------------------------------------------
// The list file

int parseLoadRequestLists(const char* text, size_t size, LoadRequestTable* table) {
  // Done before the text is looked at, so null or empty text still leaves forty empty lists and
  // nothing from an earlier read.
  for (auto& list : *table) list.clear();
  int refused = 0;
  int lineNumber = 0;
  size_t at = 0;
  while (text != nullptr && at < size) {
    const char* line = text + at;
    // The search is bounded by the remaining size, so the text needs no terminating NUL, and a
    // last line without a newline runs to the end of the text.
    const void* end = std::memchr(line, '\n', size - at);
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - line) : size - at;
    at += length + 1;
    ++lineNumber;
    size_t i = 0;
    while (i < length && isBlank(line[i])) ++i;
    // Comments and blank lines are not counted as refused, but they have already advanced
    // lineNumber, so console messages match the file.
    if (i == length || line[i] == '#') continue;
    int id = 0;
    size_t digits = 0;
    // Stopping after three digits keeps id at 999 or less, so it cannot overflow. In "1234 x" the
    // digit 4 is left over, is not blank, and gets the line refused below.
    while (i < length && line[i] >= '0' && line[i] <= '9' && digits < 3) {
      id = id * 10 + (line[i++] - '0');
      ++digits;
    }
    const char* why = nullptr;
    // "40 a" fails on the range and "36abc" on the missing blank. A bare "36" passes here, as
    // nothing follows the digits, and is refused next for having no file name.
    if (digits == 0 || id >= kLoadRequestListNum || (i < length && !isBlank(line[i]))) why = "no list id 0-39";
    while (why == nullptr && i < length && isBlank(line[i])) ++i;
    // Trailing blanks are cut back no further than i, so the unsigned difference below cannot
    // wrap; it becomes 0 when only blanks follow the id.
    size_t last = length;
    while (last > i && isBlank(line[last - 1])) --last;
    const size_t nameLength = last - i;
    if (why == nullptr && nameLength == 0) why = "no file name";
    // Keeps one byte free for the terminating NUL in a buffer of kNameSize.
    if (why == nullptr && nameLength >= static_cast<size_t>(vrbBankManager::kNameSize)) why = "file name too long";
    // The name is later passed on through c_str(), which would end at an embedded NUL and search
    // for a shorter name than the one stored.
    if (why == nullptr && std::memchr(line + i, '\0', nameLength) != nullptr) why = "file name holds a NUL";
    // The table is indexed only while why is still null, which proves that id is below 40. The
    // earlier checks must therefore stay in front of this one.
    if (why == nullptr && (*table)[id].size() >= static_cast<size_t>(kLoadRequestListSize)) why = "list full";
    if (why != nullptr) {
      g_dbgConsole.errPrintf("preload list line %d: %s, skipped\n", lineNumber, why);
      ++refused;
      continue;
    }
    (*table)[id].push_back({std::string(line + i, nameLength), -1, -1});
  }
  return refused;
}

const LoadRequestTable& getLoadRequestTable() { return s_table; }

void setInitLoadRequestDataTable() {
  if (g_pBankManager == nullptr) return;
  for (auto& list : s_table) {
    for (LoadRequestEntry& entry : list) {
      int bank = -1, index = -1;
      // Names match by containment, so a short entry can hit several files. Only a single hit
      // fills in bank and index; otherwise the entry keeps the pair it had, which is -1, -1 after
      // a fresh parse.
      const int hits = g_pBankManager->searchBankFile(entry.name.c_str(), &bank, &index);
      if (hits == 1) {
        entry.bank = bank;
        entry.index = index;
      } else if (hits > 1) {
        g_dbgConsole.errPrintf("search data HIT NUM = %d [ %s ]\n", hits, entry.name.c_str());
      } else {
        g_dbgConsole.errPrintf("search data NO HIT [ %s ]\n", entry.name.c_str());
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The driver

vrbLoadRequest::vrbLoadRequest(const char* listPath) {
  // Collects the whole file in binary chunks before parsing, so a line may cross a chunk border
  // and the parser sees the bytes unchanged.
  std::vector<char> text;
  if (FILE* file = listPath != nullptr ? std::fopen(listPath, "rb") : nullptr) {
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.insert(text.end(), chunk, chunk + got);
    std::fclose(file);
    parseLoadRequestLists(text.data(), text.size(), &s_table);
  } else {
    // The table outlives the driver, so without this the lists read by an earlier driver would
    // stay in force.
    for (auto& list : s_table) list.clear();
    g_dbgConsole.errPrintf("preload lists [ %s ] not found: nothing is preloaded\n", listPath != nullptr ? listPath : "");
  }
  // Needs the bank manager and its open banks. Without a manager it returns at once, the entries
  // stay unresolved, and setInitLoadRequestDataTable has to be called again later.
  setInitLoadRequestDataTable();
}

vrbLoadRequest::~vrbLoadRequest() { game_off(); }

// Makes only the receivers that are absent, so a repeated call keeps the existing ones and any
// command waiting in them.
void vrbLoadRequest::game_on() {
  if (m_pRequest == nullptr) m_pRequest = new_EventModule("vrbLoadRequest");
  if (m_pCheck == nullptr) m_pCheck = new_EventModule("vrbLoadCheck");
}

void vrbLoadRequest::game_off() {
  delete_EventModule(m_pRequest);
  delete_EventModule(m_pCheck);
}

// Works as a small state machine spread over frames. A fired command sets the count to 4 and the
// same call lowers it to 3; the next two calls reach 1, the fourth runs the event, and from the
// fifth on the completion mode is polled. The load check is handled separately afterwards.
void vrbLoadRequest::calc() {
  vrbBankManager* banks = g_pBankManager;
  if (m_pRequest != nullptr) {
    const int command = m_pRequest->command;
    // The command is consumed whatever its value, so one firing is handled once.
    m_pRequest->command = VRBEventModule::IDLE;
    if (command == VRBEventModule::COMMAND_FIRE) {
      // A command that arrives while an earlier request is still in progress replaces its id and
      // mode and restarts the countdown.
      m_iId = m_pRequest->p[0];
      m_iMode = m_pRequest->p[1];
      m_iCount = 4;
      m_bRequest = true;
    }
  }
  // Without a bank manager the request stays pending and its countdown stands still.
  if (m_bRequest && banks != nullptr) {
    if (m_iCount > 1) {
      --m_iCount;
    } else if (m_iCount == 1) {
      new_LoadRequestEvent(m_iId);
      m_iCount = 0;
    } else if (m_iMode == 1) {
      // Mode 1 only watches: the request ends once the manager reports neither loading nor
      // initialisation under way. Mode 2 starts the initialisation itself. Other modes match no
      // branch here.
      if (!banks->isLoading() && !banks->isSetInitData()) m_bRequest = false;
    } else if (m_iMode == 2) {
      if (!banks->isLoading() && storyPlayerIdle()) {
        banks->setInitData();
        m_bRequest = false;
      }
    }
  }
  if (m_pCheck != nullptr) {
    const int command = m_pCheck->command;
    m_pCheck->command = VRBEventModule::IDLE;
    if (command == VRBEventModule::COMMAND_FIRE) {
      m_bCheck = true;
      m_iMode = m_pRequest != nullptr ? m_pRequest->p[0] : 0;
    }
  }
  if (m_bCheck && banks != nullptr) {
    // Mode 2 adds the wait for the story player; for other modes the end of loading is enough.
    const bool settled = !banks->isLoading() && (m_iMode != 2 || storyPlayerIdle());
    if (settled) {
      // The pointer is tested again because m_bCheck lasts over several frames and game_off does
      // not clear it, so a check can outlive its receiver.
      if (m_pCheck != nullptr) m_pCheck->reply = VRBEventModule::REPLY_RELEASE;
      banks->setInitData();
      m_bCheck = false;
    }
  }
}

// ---------------------------------------------------------------------------
// The events

void setLoadRequest(int id) {
  if (id < 0 || id >= kLoadRequestListNum || g_pBankManager == nullptr) return;
  for (const LoadRequestEntry& entry : s_table[id]) {
    // An unresolved entry is reported and passed over; the rest of the list is still queued.
    if (entry.bank == -1 || entry.index == -1) {
      g_dbgConsole.errPrintf("can not request [ %s ]\n", entry.name.c_str());
      continue;
    }
    // Asks for the file by its full bank name, because the entry itself may hold just a part of
    // it.
    g_pBankManager->loadRequest(g_pBankManager->getName(entry.bank, entry.index), entry.bank, entry.index);
  }
}

// Configures the manager first, then does the event's own unloads and extra loads, and queues the
// numbered list last. A file that is both unloaded and listed is thus dropped first and then
// requested again. The result is 0 on every path, refusals included.
int new_LoadRequestEvent(int id) {
  vrbBankManager* banks = g_pBankManager;
  if (id < 0 || id >= kLoadRequestListNum) {
    g_dbgConsole.errPrintf("preload id %d out of 0-39, refused\n", id);
    return 0;
  }
  if (banks == nullptr) return 0;
  banks->setWaitCount(id == 2 ? 5 : 3);
  // The comparison binds tighter than the conditional, so ids 29 and 39 give 1 and the others give
  // 0.
  banks->setInitSetFlag(id == 29 || id == 39 ? 1 : 0);
  // Cases exist for events that do more than queue their list; the others go straight to
  // setLoadRequest below.
  switch (id) {
    case 0:
      // Drops the intro pair that event 36 queues, so the region test and stems must agree in both
      // places.
      unloadPair(japanese() ? "ok_sp_intro_a" : "ok_sp_English_intro_a");
      gLoadRequestGuide();
      gLoadRequestHosoku();
      break;
    case 4:
      unload("stage1:stage1/model/enemy/tt_spider_a/tt_spider_a.efo");
      break;
    case 5: {
      static const char* const kNames[] = {
          "stage1:stage1/model/accessories/stage01/stage01_action01_wall_first/stage01_action01_wall_first.efo",
          "stage1:stage1/model/accessories/stage01/stage01_action01_wall_last/stage01_action01_wall_last.efo",
          "stage1:stage1/model/accessories/stage01/stage01_action01_wall_second/stage01_action01_wall_second.efo",
          "stage1:stage1/model/enemy/ny_horsefly/ny_horsefly.efo",
          "stage1:stage1/model/enemy/ny_horsefly_new/ny_horsefly_new.efo",
          nullptr};
      unloadAll(kNames);
      break;
    }
    case 8:
      gLoadRequestGuide();
      gLoadRequestHosoku();
      // A missing coin object is treated like a clear flag: the title model is queued.
      if (g_pCoin == nullptr || !g_pCoin->flag) {
        banks->loadRequest("stage2:stage2/model/plants/st2_title_kusa/st2_title_kusa.efo", false);
      }
      break;
    case 10:
    case 33:
      gLoadRequestHosoku();
      break;
    case 12: {
      static const char* const kNames[] = {"stage2:stage2/model/enemy/ny_lethocerus/ny_lethocerus.efo",
                                           "stage2:stage2/model/enemy/tt_water_spider_a/tt_water_spider_a.efo",
                                           "stage1:stage1/model/enemy/ny_horsefly/ny_horsefly.efo", nullptr};
      unloadAll(kNames);
      break;
    }
    case 13: {
      static const char* const kNames[] = {
          "stage2:stage2/model/enemy/ny_enemy_fish_micro_a/ny_enemy_fish_micro_a.efo",
          "stage2:stage2/model/enemy/ny_enemy_fish_micro_b/ny_enemy_fish_micro_b.efo",
          "stage2:stage2/model/enemy/tt_water_spider_b/tt_water_spider_b.efo", nullptr};
      unloadAll(kNames);
      queueBossInstruction();
      break;
    }
    case 14:
    case 22:
      gLoadRequestGuide();
      gLoadRequestHosoku();
      break;
    case 17: {
      // Folder and file share the name, so "su_dango" becomes
      // "stage3:stage3/model/enemy/su_dango/su_dango.efo".
      for (const char* enemy : {"su_cave_leech", "su_dango", "su_dango_antenna", "su_white_dango",
                                "su_white_dango_antenna"}) {
        char name[vrbBankManager::kNameSize];
        std::snprintf(name, sizeof name, "stage3:stage3/model/enemy/%s/%s.efo", enemy, enemy);
        unload(name);
      }
      unload("stage3:stage3/other/fenwirth/effect/stage3/ny_dead_isopoda01.fnd");
      unload("stage3:stage3/other/fenwirth/effect/stage3/ny_dead_isopoda01.fnr");
      break;
    }
    case 19:
      // Event 20 names this file and the next one too, so they are dropped whichever of the two
      // events runs.
      unload("stage3:stage3/model/accessories/stage03/parts02c_nyuseki/parts02c_nyuseki.efo");
      unload("stage1:stage1/model/enemy/ny_horsefly/ny_horsefly.efo");
      queueBossInstruction();
      break;
    case 20: {
      static const char* const kNames[] = {
          "stage3:stage3/model/enemy/su_camel_spider/su_camel_spider.efo",
          "stage3:stage3/model/enemy/su_camel_spider_eye/su_camel_spider_eye.efo",
          "stage3:stage3/model/enemy/tt_spider_p/tt_spider_p.efo",
          "stage3:stage3/model/accessories/stage03/parts02c_nyuseki/parts02c_nyuseki.efo",
          "stage1:stage1/model/enemy/ny_horsefly/ny_horsefly.efo",
          nullptr};
      unloadAll(kNames);
      break;
    }
    case 21:
    case 28:
      // Screen mode and region together pick one of four pairs; mode 0 in region 1 takes
      // "ok_action_inst_Boss2p".
      if (g_iScreenMode != 0) {
        queuePair(japanese() ? "ok_43_action_inst_Boss2p" : "ok_43_ENGLISH_action_inst_Boss2p");
      } else {
        queuePair(japanese() ? "ok_action_inst_Boss2p" : "ok_ENGLISH_action_inst_Boss2p");
      }
      break;
    case 26:
      unloadBossAnimations();
      break;
    case 36:
      gLoadRequestGuide();
      queuePair(japanese() ? "ok_sp_intro_a" : "ok_sp_English_intro_a");
      queuePair("ok_sp_stg_sel_1");
      break;
    case 38:
      gLoadRequestGuide();
      queueBossInstruction();
      break;
    case 39:
      gLoadRequestHosoku();
      break;
    default:
      break;
  }
  setLoadRequest(id);
  return 0;
}

void gLoadRequestHosoku() {
  const char* stem = japanese() ? "ok_sp_sen_hosoku" : "ok_sp_English_sen_hosoku";
  // The part number ends the stem: "ok_sp_sen_hosoku1" and "ok_sp_sen_hosoku2", each queued as
  // .fnd and .fnr, make four files.
  for (int part = 1; part <= 2; ++part) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", stem, part);
    queuePair(name);
  }
}

void gLoadRequestGuide() {
  vrbBankManager* banks = g_pBankManager;
  static const char* const kPlain = "stage5:stage5/model/char/si_guide/si_guide.efo";
  // A variant loaded earlier was renamed to the plain name, so this test finds it too. Several
  // events can therefore call this function without loading the guide twice.
  if (banks == nullptr || banks->isSceneDatabase(kPlain)) return;
  int plainBank = -1, plainIndex = -1;
  // The plain guide's position is needed even when a variant is loaded, because its entry is the
  // one marked as loaded below.
  banks->searchBankFile(kPlain, &plainBank, &plainIndex);
  const char* variant = kPlain;
  switch (getDispDeco()) {
    case 1:
      variant = "stage5:stage5/model/char/si_guide_v/si_guide_v.efo";
      break;
    case 2:
      variant = "stage5:stage5/model/char/si_guide_h/si_guide_h.efo";
      break;
    case 3:
      variant = "stage5:stage5/model/char/si_guide_c/si_guide_c.efo";
      break;
    default:
      break;
  }
  // Uses load() instead of the queued loadRequest(), as the database is looked up and renamed
  // right afterwards.
  banks->load(variant, false);
  int bank = -1, index = -1;
  banks->searchBankFile(variant, &bank, &index);
  ov::_sSerial::_sSceneDatabase* db = banks->getSceneDatabase(variant, 0);
  // If the model did not arrive, both file states stay as they were and a later call can try
  // again.
  if (db == nullptr) return;
  // Moves the loaded mark from the variant's entry to the plain one. With no decoration both are
  // the same entry, so the order matters: it goes to FILE_NONE and then to FILE_LOADED. Reversed,
  // the plain guide would end up marked as not loaded.
  banks->setState(bank, index, vrbBankManager::FILE_NONE);
  banks->setState(plainBank, plainIndex, vrbBankManager::FILE_LOADED);
  // Later lookups and unloads of the plain guide reach the variant.
  const char* plainName = banks->getName(plainBank, plainIndex);
  db->name.set(plainName != nullptr ? plainName : kPlain);
}

// ---------------------------------------------------------------------------
// Shadow states

namespace {

// Effect models that layouts bring in: list A casts and receives, list B
// receives (and on stage 3 with the stage's own set-up also casts).
const char* const kShadowListA[] = {
    "ny_drumcan_p03",     "ny_drumcan_p02",     "ny_drumcan_p01",     "ny_jar03p1",         "ny_jar03p2",
    "ny_tank_oil_p1",     "ny_tank_oil_p2",     "ny_tank_oil_p3",     "ny_tank_water_p1",   "ny_tank_water_p2",
    "ny_tank_water_p3",   "ny_rock_p01",        "ny_gldrumcan_p1",    "ny_gldrumcan_p2",    "ny_gldrumcan_p3",
    "ny_candlestand_p1",  "ny_candlestand_p2",  "ny_chemicaltank_p1", "ny_chemicaltank_p2", "ny_chemicaltank_p3",
    "ny_jar01p1",         "ny_jar01p2",         "ny_jar03p1",         "ny_jar03p2",         "ny_jar03p3",
    "ny_jar02p1",         "ny_jar02p2",         "ny_jar03p3",         "ny_bottle_p01b",     "ny_bottle_p02b",
    "ny_bottle_p03b",     "ny_bottle_p01c",     "ny_bottle_p02c",     "ny_bottle_p03c",     "ny_coinjar01_p01",
    "ny_coinjar01_p02",   "ny_coinjar01_p03",   "ny_coinjar02_p01",   "ny_coinjar02_p02",   "ny_coinjar02_p03",
    "ny_coinjar03_p01",   "ny_coinjar03_p02",   "ny_coinjar03_p03",   "ny_woodenbox_p01",   "ny_woodenbox_p02",
    "ny_woodenbox_p03",   nullptr};
// Many names are also in list A. The pass for this list runs after the one for A, so for those
// models its setting is applied last.
const char* const kShadowListB[] = {
    "ny_drumcan_p03",        "ny_drumcan_p02",        "ny_drumcan_p01",        "ny_jar01p1",
    "ny_jar01p2",            "ny_jar03p1",            "ny_jar03p2",            "ny_jar03p3",
    "ny_jar02p1",            "ny_jar02p2",            "ny_jar03p3",            "ny_candlestand_p1",
    "ny_candlestand_p2",     "ny_woodenbox_p01",      "ny_woodenbox_p02",      "ny_woodenbox_p03",
    "ny_coinjar02_p1",       "ny_coinjar02_p2",       "ny_coinjar01_p01_spot", "ny_coinjar01_p02_spot",
    "ny_coinjar01_p03_spot", "ny_coinjar02_p01_spot", "ny_coinjar02_p02_spot", "ny_coinjar02_p03_spot",
    "ny_coinjar03_p01_spot", "ny_coinjar03_p02_spot", "ny_coinjar03_p03_spot", "ny_woodenbox_p01_spot",
    "ny_woodenbox_p02_spot", "ny_woodenbox_p03_spot", nullptr};

// kNone means leave the models as they are, not switch their shadows off.
enum ShadowUse { kNone, kReceiver, kCasterReceiver };

void applyShadow(const char* const* names, ShadowUse use) {
  if (use == kNone || g_pBankManager == nullptr) return;
  for (; *names != nullptr; ++names) {
    // The lists hold bare model names without bank or folder. A model that is not present gives
    // null and is skipped, so the lists may name more than the current layouts brought in.
    ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(*names, 2);
    if (db == nullptr) continue;
    if (use == kCasterReceiver) {
      setStateShadowCasterReceiver(db, true);
    } else {
      setStateShadowReceiver(db, true);
    }
  }
}

}  // namespace

void setStateShadow_EffectModel() {
  // This pass does not depend on the stage. With a stage object outside stage 3 it is the only one
  // that has an effect, because a and b then both stay kNone.
  applyShadow(kShadowListA, kCasterReceiver);
  // Without a game loop the stage counts as not 3.
  const bool stage3 = pGameLoop != nullptr && pGameLoop->m_iStage == 3;
  ShadowUse a = kNone;
  ShadowUse b = kNone;
  if (g_pStage != nullptr) {
    if (stage3) {
      // On stage 3 the stage's flag decides for both lists: set, they cast and receive; clear,
      // they are set as receivers.
      a = g_pStage->m_bEffectShadow ? kCasterReceiver : kReceiver;
      b = a;
    }
  } else {
    // With no stage object, list A is set to cast and receive again, and list B becomes receivers
    // only when the game loop is at stage 3.
    a = kCasterReceiver;
    b = stage3 ? kReceiver : kNone;
  }
  applyShadow(kShadowListA, a);
  applyShadow(kShadowListB, b);
}
