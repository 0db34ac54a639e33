// Bone names of any bytes through the enemy arrangement: the input is split
// at newlines; the first three lines name the areas of the slots behind, at
// and ahead of the vehicle, the rest are the bones of a control model (no
// separator, one, one at the end, empty parts, very long, not ASCII). The
// first byte picks the look-ups' count. The points are collected, the
// active list built, advanced, branched and rebuilt, sorted, and looked up
// by every line, also as a camera-target key of the enemy set-up: nothing
// may crash, every look-up finds at most what it asks for and every active
// point's bone name begins with its area's name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemySetup.h"
#include "game/shell/util/StandInLog.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/StageManager.h"
#include "game/stage/tools/StageWriter.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  static const bool ready = [] {
    ov::_sDebug::setConsoleSink(nullptr);
    ov::_sIdManager::initialize();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const int n = static_cast<int>(static_cast<int8_t>(data[0]));
  std::vector<std::string> lines(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char>(data[i]));
    }
  }
  while (lines.size() < 3) lines.emplace_back();
  std::vector<vrbStageTools::ControlBone> bones;
  for (size_t i = 3; i < lines.size(); ++i) bones.push_back({lines[i], ov::_sSerial::_sMatrix34::unit});
  const vrbStageTools::Bytes model = vrbStageTools::enemyControlModel("fuzz", bones);
  ov::_sSerial::_sSceneDatabase* db =
      model.empty() ? nullptr
                    : ov::_sSerial::_sSceneDatabase::createFromMemory(model.data(), static_cast<u32>(model.size()), 0, 0);

  auto* tasks = new _acpTaskManager;
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  auto* stage = new VRBStageManager;
  _sm_stage_data_tbl areas[4] = {};
  for (int k = 0; k < 3; ++k) {
    areas[k].partName = lines[k].c_str();
    VRBStageManager::AreaSlot* slot = stage->getStageAreaDataPtr(k - 1);
    slot->pArea = &areas[k];
    slot->uAreaID = static_cast<u32>(k + 1);
  }
  new_VRBEnemyArrange();
  TEnemyArrange* a = g_pEnemyArrange;
  a->collectBones(db, true);
  const auto listed = [&] {
    for (const VRBArrangeArrayElem& p : a->activeList()) {
      const int part = a->area2id(p.areaID);
      check(part >= -1 && part <= 1);
      const char* area = lines[static_cast<size_t>(part + 1)].c_str();
      check(std::strncmp(p.entry->bone->name.c_str(), area, std::strlen(area)) == 0);
    }
  };
  const auto lookUps = [&] {
    for (const std::string& line : lines) {
      ov::_sSerial::_sMatrix34 out;
      const int found = VRBEnemyArrange_getMatrix(&out, line.c_str(), n, 3.4e38f);
      check(found >= 0 && found <= (n < TEnemyArrange::kSearchMax ? (n > 0 ? n : 0) : TEnemyArrange::kSearchMax));
      const int all = VRBEnemyArrange_processCallback(line.c_str(), nullptr, nullptr);
      check(all <= static_cast<int>(a->activeList().size()));
      ov::_sSerial::_sVector3d target;
      VRBEnemySetup::camTargetByKey(line.c_str(), &target);
    }
  };
  a->makeActiveList(0);
  listed();
  a->calc();
  lookUps();
  // An advance: the ring moves on by one slot and a new area comes ahead.
  stage->m_iNowSlot = stage->slotAt(1);
  VRBStageManager::AreaSlot* ahead = stage->getStageAreaDataPtr(1);
  areas[3].partName = lines.back().c_str();
  ahead->pArea = &areas[3];
  ahead->uAreaID = 4;
  a->makeActiveList(3);
  lookUps();
  a->calc();
  // A branch, then a current area no part holds.
  ahead->uAreaID = 5;
  a->makeActiveList(3);
  stage->getStageAreaDataPtr(0)->uAreaID = 6;
  a->makeActiveList(3);
  a->calc();
  lookUps();
  check(VRBEnemyArrange_getDistanceToNearestPosition() >= 0.0f);

  delete tasks;  // ends the arrangement
  delete stage;
  if (db != nullptr) db->destroy();
  // The stand-ins' log grows with every input; emptied, an input gives back
  // all it took, and libFuzzer does not search the heap for a leak after it.
  g_standInLog.clear();
  return 0;
}
