#include "game/stage/StageManager.h"

#include "engine/database/SceneDatabase.h"
#include "game/stage/EventModule.h"

VRBStageManager* g_pStageManager = nullptr;

namespace {

const _sm_stage_data_tbl kStandInArea = {"", "standin", 0, "", nullptr, 0, {}, nullptr};
const _sm_stage_data_tbl* const kStandInStage[] = {&kStandInArea, nullptr};
constexpr int kStageTables = 8;
const _sm_stage_data_tbl* const* s_stageTables[kStageTables] = {};

// The length of a text up to its first NUL or line feed.
int lineLength(const char* text) {
  int n = 0;
  while (text[n] != '\0' && text[n] != '\n') ++n;
  return n;
}

}  // namespace

VRBEventModule::VRBEventModule() { initLink(); }

VRBEventModule::~VRBEventModule() {
  if (g_pStageManager != nullptr && state == STATE_LINKED) g_pStageManager->del(this);
}

VRBStageManager::VRBStageManager() {
  m_pNowArea = kStandInStage[0];
  g_pStageManager = this;
}

VRBStageManager::~VRBStageManager() {
  if (g_pStageManager == this) g_pStageManager = nullptr;
}

void VRBStageManager::init(int stage, int area) {
  m_iStage = stage;
  m_iArea = area;
  m_pNowArea = kStandInStage[0];
}

const _sm_stage_data_tbl* const* VRBStageManager::getStageDataTbl(int stage) {
  if (stage >= 0 && stage < kStageTables && s_stageTables[stage] != nullptr) return s_stageTables[stage];
  return kStandInStage;
}

void VRBStageManager::setStageDataTbl(int stage, const _sm_stage_data_tbl* const* areas) {
  if (stage >= 0 && stage < kStageTables) s_stageTables[stage] = areas;
}

int sh(const char* pattern, const char* text) {
  if (pattern == nullptr || text == nullptr) return -1;
  const int p = lineLength(pattern), t = lineLength(text);
  for (int at = 0; at + p <= t; ++at) {
    int i = 0;
    while (i < p && text[at + i] == pattern[i]) ++i;
    if (i == p) return at;
  }
  return -1;
}

namespace {

// Calls `hit` with the index of every shape header whose name contains the
// pattern until it returns true.
template <class Hit>
void forEachShapeNamed(ov::_sSerial::_sSceneDatabase* database, const char* pattern, Hit hit) {
  if (database == nullptr) return;
  const int count = database->getShapeHeaderNumber();
  for (int i = 0; i < count; ++i) {
    const ov::_sSerial::_sShapeHeader* header = database->getShapeHeader(i);
    if (header == nullptr) continue;
    const char* name = header->name.c_str();
    if (sh(pattern, name != nullptr ? name : "") >= 0 && hit(i)) return;
  }
}

}  // namespace

int getShapeNo(ov::_sSerial::_sSceneDatabase* database, const char* pattern) {
  int first = -1;
  forEachShapeNamed(database, pattern, [&](int i) {
    first = i;
    return true;
  });
  return first;
}

int getShapeNum(ov::_sSerial::_sSceneDatabase* database, const char* pattern) {
  int n = 0;
  forEachShapeNamed(database, pattern, [&](int) {
    ++n;
    return false;
  });
  return n;
}

void VRBStageManager::setDisp(int front, int back, bool far, bool sky) {
  for (int n = 0; n < 4; ++n) {
    m_bDisp[n] = n < front;
    m_bDisp[kAreaSlots - 1 - n] = n < back;
  }
  m_bFarDisp = far;
  m_bSkyDisp = sky;
}
