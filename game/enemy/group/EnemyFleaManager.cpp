// The flea manager: candidate points, the swarm layouts and the waves.
#include <cmath>
#include <iterator>

#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFlea.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameLoop.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// Point k of a source o is o + f D + g s, D the level way from o to the
// camera and s the unit vector across it.
struct SPointRow {
  float f, g;
};
// k:                                  0        1        2          3           4          5
constexpr SPointRow kPlacePoints[] = {{0, 0},    {0, 1},    {0, -40},   {0.3f, 30},  {0.3f, 1}, {0.3f, -40},
                                      // 6      7          8 (= 6)     9           10          11
                                      {0.5f, 30}, {0.5f, 1}, {0.5f, 30}, {0.7f, 30}, {0.7f, -6}, {0.7f, -40},
                                      // 12     13         14
                                      {0.8f, 30}, {0.8f, 1}, {0.8f, -40}};
constexpr SPointRow kArrangePoints[] = {{0, 0},     {0, 1},     {0, -40},   {0.3f, -10}, {0.3f, 1},  {0.3f, -40},
                                        {0.65f, 30}, {0.5f, 1},  {0.5f, -40}, {0.7f, 30}, {0.7f, -6}, {0.7f, -45},
                                        {0.8f, 30},  {0.8f, 1},  {0.8f, -20}};
static_assert(std::size(kPlacePoints) == FleaManager::kPointsPerSource);
static_assert(std::size(kArrangePoints) == FleaManager::kPointsPerSource);
constexpr const SPointRow* kPointTables[] = {kPlacePoints, kArrangePoints};

// A pass point list: the source (0 to 2) and its candidate points in order
// (-1 ends a list of five).
struct SListRow {
  int layout, source;
  int points[6];
};
constexpr SListRow kListRows[] = {
    // layout  source  points
    {0, 0, {0, 5, 6, 10, 13, -1}},
    {1, 0, {0, 5, 6, 7, 10, 13}},
    {1, 0, {2, 1, 3, 5, 10, 13}},
    {2, 0, {0, 4, 7, 9, 12, -1}},
    {2, 1, {0, 3, 8, 10, 13, -1}},
    {2, 2, {0, 6, 11, 10, 13, -1}},
};

// A swarm of a layout: its list, its fleas with both players and with one,
// and when it starts (the wave: 0 at once, 1 and 2 later).
struct SSwarmRow {
  int layout, list, both, one, wave;
};
constexpr SSwarmRow kSwarms[] = {
    // layout list both one wave
    {0, 0, 50, 50, 0},
    {1, 0, 30, 25, 0},
    {1, 1, 30, 25, 0},
    {2, 0, 16, 16, 0},
    {2, 2, 20, 40, 1},
    {2, 1, 10, 12, 2},
};
// Frames after which the later waves of layout 2 start even while swarms
// live: wave 1 after frame 29, wave 2 after frame 59.
constexpr int kWaveFrame[] = {0, 29, 59};

bool bothPlayers() { return IsPlayerInGame(0) && IsPlayerInGame(1); }

// The layout's swarms of one wave, in their order.
template <class Fn>
void forSwarms(int layout, int wave, Fn&& fn) {
  for (const SSwarmRow& row : kSwarms) {
    if (row.layout == layout && row.wave == wave) fn(row);
  }
}

}  // namespace

FleaManager::FleaManager(const _sMatrix34& matrix, const VRBEnemyOptionData* option)
    : _acpTask<FleaManager>(LINK_GROUP_TAIL) {
  const _sVector3d pos = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
  const auto* own = dynamic_cast<const SOptionData*>(option);
  m_iType = own != nullptr ? own->iType : 0;
  switch (m_iType) {
    case 1:
      init_pass_point00(&pos);
      init_type01();
      break;
    case 2:
      init_pass_point01();
      init_type02();
      break;
    default:
      m_iType = 0;
      init_pass_point00(&pos);
      init_type00();
      break;
  }
  startAttack();
}

FleaManager::~FleaManager() {
  for (FleaGroup*& group : m_pGroup) {
    delete group;
    group = nullptr;
  }
}

void FleaManager::startAttack() {
  m_bStartAttack = true;
  attachProc(_acpTaskManager::LEVEL_CALC, &FleaManager::calc);
}

void FleaManager::fillPoints(int table, const _sVector3d& o, int first) {
  const acpCamera* camera = gEnemyManager_getCam();
  const _sVector3d c = camera != nullptr ? camera->vPosition : o;
  const _sVector3d d = {c.x - o.x, 0, c.z - o.z};
  const float len = std::sqrt(d.x * d.x + d.z * d.z);
  const _sVector3d s = len > 0 ? _sVector3d{-d.z / len, 0, d.x / len} : _sVector3d::zero;
  const SPointRow* rows = kPointTables[table];
  for (int k = 0; k < kPointsPerSource; ++k) {
    const SPointRow& row = rows[k];
    m_vPoint[first + k] = {o.x + row.f * d.x + row.g * s.x, o.y, o.z + row.f * d.z + row.g * s.z};
  }
}

void FleaManager::init_pass_point00(const _sVector3d* pos) { fillPoints(0, *pos, 0); }

void FleaManager::init_pass_point01() {
  for (int n = 0; n < kSources; ++n) {
    const char* key = nullptr;
    VRBEnemyArrange_getStrKey(TEnemyFlea::kKind, 9 + n, &key, nullptr);
    _sMatrix34 at;
    m_bSource[n] = key != nullptr && VRBEnemyArrange_getMatrix(&at, key, 1, 3.4e38f) > 0;
    if (m_bSource[n]) fillPoints(1, {at.m[0][3], at.m[1][3], at.m[2][3]}, n * kPointsPerSource);
  }
}

void FleaManager::addLists(int layout) {
  for (const SListRow& row : kListRows) {
    if (row.layout != layout || m_iPassListNum >= kLists) continue;
    const int list = m_iPassListNum++;
    m_iPassPointNum[list] = 0;
    // A source whose arrangement point is missing has no points: its list
    // stays empty and no swarm starts on it.
    if (!m_bSource[row.source]) continue;
    for (int k : row.points) {
      if (k < 0) break;
      m_vPassPoint[list][m_iPassPointNum[list]++] = m_vPoint[row.source * kPointsPerSource + k];
    }
  }
}

bool FleaManager::startGroup(int list, int num) {
  if (m_iPassPointNum[list] == 0 || m_iGroupNext >= kGroups) return false;
  m_pGroup[m_iGroupNext++] = new FleaGroup(num, m_vPassPoint[list], m_iPassPointNum[list]);
  ++m_iGroupNum;
  return true;
}

void FleaManager::init_type00() {
  addLists(0);
  forSwarms(0, 0, [&](const SSwarmRow& row) { startGroup(row.list, bothPlayers() ? row.both : row.one); });
}

void FleaManager::init_type01() {
  addLists(1);
  forSwarms(1, 0, [&](const SSwarmRow& row) { startGroup(row.list, bothPlayers() ? row.both : row.one); });
}

void FleaManager::init_type02() {
  addLists(2);
  forSwarms(2, 0, [&](const SSwarmRow& row) { startGroup(row.list, bothPlayers() ? row.both : row.one); });
  // Without the first way in there is no attack: no later wave either.
  if (m_iPassPointNum[0] == 0) m_iGroupAdd = static_cast<int>(std::size(kWaveFrame)) - 1;
}

void FleaManager::calc() {
  if (m_bFinish) {
    terminate();
    return;
  }
  ++m_iFrame;
  int live = 0;
  for (FleaGroup*& group : m_pGroup) {
    if (group == nullptr) continue;
    group->calc();
    if (group->getFleaNum() != 0) {
      ++live;
      continue;
    }
    delete group;
    group = nullptr;
    --m_iGroupNum;
  }
  // The waves are tested in order in one frame, so a wave whose way in is
  // missing lets the next one follow at once when nothing lives.
  for (int wave = m_iGroupAdd + 1; m_iType == 2 && wave < static_cast<int>(std::size(kWaveFrame)); ++wave) {
    if (m_iGroupAdd != wave - 1 || !(m_iFrame > kWaveFrame[wave] || live == 0)) break;
    forSwarms(2, wave, [&](const SSwarmRow& row) {
      if (startGroup(row.list, bothPlayers() ? row.both : row.one)) ++live;
    });
    ++m_iGroupAdd;
  }
  if (live == 0) m_bFinish = true;
}

void new_EnemyFleaManager(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  new FleaManager(matrix, option);
}
