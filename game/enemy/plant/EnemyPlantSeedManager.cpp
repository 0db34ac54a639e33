// The seed manager: one volley's launch points, delays and hover points,
// its seeds' slots and the finished report to the boss.
#include <algorithm>

#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantSeed.h"
#include "game/shell/BankManager.h"

using ov::_sSerial::_sVector3d;

namespace {

// Hover height: 210 + 20 c / 45 for a rise of c frames, so that the later
// seeds hang higher.
constexpr float kHoverBase = 210.0f;
constexpr float kHoverRise = 20.0f / 45.0f;

}  // namespace

SeedManager* SeedManager::getInstance() {
  if (my == nullptr) my = new SeedManager;
  return my;
}

void SeedManager::deleteInstance() {
  SeedManager* m = my;
  if (m == nullptr) return;
  m->positions.reset();
  m->releaseSeeds();
  m->seeds.reset();
  m->count = 0;
  my = nullptr;
  // Ended from inside its own calc the task goes after the walk; otherwise
  // at once, through the destructor.
  m->terminate();
}

SeedManager::SeedManager() : _acpTask<SeedManager>(LINK_GROUP_HEAD, nullptr) {}

SeedManager::~SeedManager() {
  releaseSeeds();
  for (TEnemySeed* seed = TEnemySeed::s_live; seed != nullptr; seed = seed->live_next) {
    if (seed->manager == this) seed->manager = nullptr;
    seed->endGlow();
  }
  if (g_pBankManager != nullptr) {
    g_pBankManager->del(kLayoutData);
    g_pBankManager->del(kLayoutResource);
  }
  if (my == this) my = nullptr;
}

void SeedManager::dropSeed(int i, bool end) {
  TEnemySeed*& seed = seeds[i];
  if (seed == nullptr) return;
  seed->manager = nullptr;
  if (end) seed->setTerminate(true);
  seed = nullptr;
  --alive;
}

void SeedManager::releaseSeeds() {
  for (int i = 0; seeds != nullptr && i < count; ++i) dropSeed(i, true);
  alive = 0;
}

void SeedManager::init() {
  started = finished = 0;
  frame_count = 0;
  target = _sVector3d::zero;
  // Seeds of an earlier volley still flying leave the list and fly on;
  // none keeps a pointer to a manager that no longer lists it.
  for (int i = 0; seeds != nullptr && i < count; ++i) dropSeed(i, false);
  alive = 0;
  positions.reset();
  seeds.reset();
  count = 0;
  if (g_pBankManager != nullptr) {
    g_pBankManager->load(kLayoutData, false);
    g_pBankManager->load(kLayoutResource, false);
  }
}

void SeedManager::setPos(const _sVector3d& t) { target = t; }

void SeedManager::setPos(const _sVector3d* list, int n) {
  for (int i = 0; seeds != nullptr && i < count; ++i) dropSeed(i, false);
  positions.reset();
  seeds.reset();
  count = 0;
  if (list == nullptr || n <= 0) return;
  positions = std::make_unique<_sVector3d[]>(static_cast<size_t>(n));
  std::copy(list, list + n, positions.get());
  seeds = std::make_unique<TEnemySeed*[]>(static_cast<size_t>(n));
  std::fill(seeds.get(), seeds.get() + n, nullptr);
  count = n;
}

float SeedManager::delayOf(int i, int n, float previous) {
  if (i <= 0) return 40.0f;
  if (i == 1) return 80.0f;
  const float step = 1.0f - 0.5f * static_cast<float>(i) / static_cast<float>(n - 1);
  return previous + 40.0f * std::max(0.0f, step);
}

void SeedManager::startAttack() {
  started = 1;
  // A second start finds them attached already.
  if (m_proc[_acpTaskManager::LEVEL_CALC].pTask == nullptr) {
    attachProc(_acpTaskManager::LEVEL_CALC, &SeedManager::calc);
    attachProc(_acpTaskManager::LEVEL_DRAW, &SeedManager::draw);
  }
  EnemyBossPlantSeat(kSeatVibration, false);
  float c = 0.0f;
  for (int i = 0; i < count; ++i) {
    const _sVector3d& p = positions[i];
    c = delayOf(i, count, c);
    _sVector3d hover = {p.x, kHoverBase + kHoverRise * c, p.z};
    if (p.z > target.z) hover.z = target.z;
    auto* seed = new TEnemySeed(p, hover, static_cast<int>(c), kSeedLife);
    // A seed of an earlier start in this slot flies on unlisted, so that
    // the count follows this volley alone.
    dropSeed(i, false);
    ++alive;
    seeds[i] = seed;
    seed->manager = this;
  }
}

void SeedManager::destMember(TEnemySeed* seed) {
  for (int i = 0; seeds != nullptr && i < count; ++i) {
    if (seeds[i] != seed) continue;
    seeds[i] = nullptr;
    --alive;
    return;
  }
}

void SeedManager::calc() {
  if (started == 0 || finished != 0) return;
  ++frame_count;
  if (alive <= 0) {
    finished = 1;
    EnemyBossPlantSeat(-1, false);
  }
}
