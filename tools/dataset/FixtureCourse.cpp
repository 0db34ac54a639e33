#include "tools/dataset/FixtureCourse.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/tests/FixtureWaves.h"
#include "game/player/Vehicle.h"
#include "game/stage/StageArea.h"
#include "game/stage/tools/StageData.h"
#include "game/stage/tools/StageWriter.h"

namespace dataset {

namespace {

using namespace fixture;

constexpr s32 word(f32 v) { return std::bit_cast<s32>(v); }

// One record at a course frame, delivered once.
constexpr SM_EVENT_DATA_TBL at(f32 frame, const char* name, s32 command, s32 p0 = 0, s32 p1 = 0, s32 p2 = 0,
                               s32 p4 = 0, s32 p5 = 0) {
  return {SM_EVENT_DATA_TBL::KIND_ONCE, SM_EVENT_DATA_TBL::KIND_ONCE, frame, -1.0f, name, {p0, p1, p2, 0, p4, p5, 0, 0},
          command};
}

// A record of all eight words, of a kind.
constexpr SM_EVENT_DATA_TBL words(s32 kind, f32 frame, const char* name, s32 command, std::array<s32, 8> p) {
  return {kind, kind, frame, -1.0f, name, {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}, command};
}

constexpr s32 kFire = VRBEventModule::COMMAND_FIRE;
constexpr s32 kVehicleHold = 3;  // "vrbVehicle": hold for word 0 frames
constexpr s32 kOnce = SM_EVENT_DATA_TBL::KIND_ONCE;
constexpr s32 kHeld = SM_EVENT_DATA_TBL::KIND_HELD;

// Sample i of the wave, kWaveAhead ahead of the vehicle at kWaveX[i] across
// the course. The spawn offset is in the vehicle's axes, which its yaw of a
// half turn points back along the course. One spawn receiver takes one
// record a frame: the samples come a frame apart, each at a course frame of
// its own before kWaveAt.
constexpr SM_EVENT_DATA_TBL sample(int i) {
  const f32 at = kWaveAt - kSpeed / 216.0f * static_cast<f32>(kWave - i);
  return words(kOnce, at, "vrbEnemySetup", kFire,
               {kSampleKind, 1, 0, 0, word(-kWaveX[i]), word(0.0f), word(-kWaveAhead), 0});
}
constexpr s32 kCameraPriority = -12;  // "vrbEnemySetupCom0": every enemy's camera priority

//                       frame     receiver            command  words 0-2 and 4-5
SM_EVENT_DATA_TBL s_eventsA[] = {
    at(0.0f, "vrbVehicle", kFire, 0, 0, 0, word(kSpeed), word(0.0f)),
    at(0.0f, "vrbAutoCamera", kFire, 0, 0, 0, word(kHomePitch), word(kHomeYaw)),
    at(1.0f, "vrbVehicleSound", kFire, 1, -1, -1),
    at(kHoldAt, "vrbVehicle", kVehicleHold, kHoldFrames),
    at(kWalkAt, "vrbVehicleType", kFire, acpVehicle::KIND_WALK, 0),
    at(kJeepAt, "vrbVehicleType", kFire, acpVehicle::KIND_JEEP, 0),
    at(kWaterFrom, "vrbShader", kFire, 1, kWaterPreset),
    // Life round the ride (the object script, "vrbObj"): a chicken thrown
    // onto the course ahead of the wave; butterflies beside the ride. The
    // script tries butterflies only while a category-0 row holds its state,
    // as the stages post them during the allied jeep's scenes: the course
    // has no jeep, so the group counter row (which then does nothing)
    // opens it. The spores come in the second area.
    words(kOnce, kChickenAt, "vrbObj", kFire,
          {2, 3, kChickenLife, word(kChickenThrow), word(kChickenX), word(kChickenY), word(kChickenZ), word(1.0f)}),
    at(kButterfliesAt - 4.0f, "vrbObj", kFire, 0, 0, 101),
    words(kOnce, kButterfliesAt, "vrbObj", kFire,
          {2, 0, 0, kButterflies, word(kButterflyLife), 0, word(kButterflyReach), 0}),
    // The wave: the samples come, the vehicle stops, the samples become
    // the camera's targets, the script holds and a watch releases it when
    // none is left alive (type 0, value 0); the held speed record then
    // drives on.
    sample(0),
    sample(1),
    sample(2),
    at(kWaveAt, "vrbVehicle", kFire, 0, 0, 0, word(0.0f), word(0.0f)),
    at(kWaveAt, "vrbEnemySetupCom0", kFire, kCameraPriority, 1, -1),
    words(kOnce, kWaveAt, nullptr, SM_EVENT_DATA_TBL::CONTROL_HOLD, {}),
    at(kWaveAt, "vrbEnemyWatch", kFire, 0, 0),
    words(kHeld, kWaveAt, "vrbVehicle", kFire, {0, 0, 0, 0, word(kSpeed), word(0.0f), 0, 0}),
    // The crew once the wave is shot (the object script's stage 1, cues 2
    // and 3).
    at(kCrewWaveAt, "vrbObj", kFire, 1, 1, 2, word(kCrewLife)),
    at(kCrewFallAt, "vrbObj", kFire, 1, 1, 3, word(kCrewLife)),
    SM_EVENT_END,
};
constexpr s32 kStalactites = 101, kSignboard = 141;  // direction events
SM_EVENT_DATA_TBL s_eventsB[] = {
    at(0.0f, "vrbVehicle", kFire, 0, 0, 0, word(kSpeed), word(0.0f)),
    at(kStalactitesAt, "vrbDirectionStage", kFire, kStalactites, 0, 0, word(1.0f), word(0.0f)),
    at(kSignboardAt, "vrbDirectionStage", kFire, kSignboard, 0, 0, word(1.0f), word(0.0f)),
    at(kSignboardAt + 1.0f, "vrbVehicleType", kFire, acpVehicle::KIND_JEEP, 0),
    // A cloud of spores about the camera, renewed until switched off.
    at(kSporesAt, "vrbObj", kFire, 1, 5, 90),
    at(kSporesOffAt, "vrbObj", kFire, 1, 5, 91),
    // A spider dropping from above (the object script's category 2,
    // sub-kind 1).
    at(kSpiderDropAt, "vrbObj", kFire, 2, 1, 0, word(kCrewLife)),
    SM_EVENT_END,
};

constexpr char kModel[] = "field/stage1/fixture.efo";

// The course's row of that name.
const enemytest::FixtureWave& row(const char* name) {
  const enemytest::FixtureWave* r = courseRow(name);
  return r != nullptr ? *r : enemytest::kFixtureWaves[0];  // the course names rows that exist (its test holds it)
}
SM_EVENT_DATA_TBL post(f32 frame, const enemytest::FixtureWave& r) {
  const char* receiver = r.receiver == enemytest::WaveReceiver::Spawn ? "vrbEnemySetup" : "vrbEnemySetupCom0";
  return words(kOnce, frame, receiver, kFire, r.words);
}

bool isRoll(const CourseWave& wave) { return std::strcmp(wave.row, "rock balls") == 0; }
bool isMantis(const CourseWave& wave) { return std::strcmp(wave.row, kMantisBossRow.name) == 0; }

// The area of the rock balls, from 0.
int rollArea() {
  for (const CourseWave& wave : kCourseWaves) {
    if (isRoll(wave)) return wave.area;
  }
  return -1;
}

// The rows that bring each wave of kCourseWaves, in order, and those that
// make a leaving wave leave: the strider manager group before its
// striders, the horseflies' group of 25 after them (a wave of them that
// stays attacks and is shot down), the dragonflies' fly away at the stop.
// Horseflies sent away (command 5 of the horsefly commands, upward) climb
// on for as long as they live, so they are sent as the crawl begins and the
// stage's kill ends them at the stop, as a stage ends what it has done with.
struct WaveRows {
  std::vector<enemytest::FixtureWave> bring, away, leave;
  std::vector<enemytest::FixtureWave> after;  // as the ride goes on again
};
// A spider wave's row is followed in the fixture waves by the spiders'
// script commands that steer it (kind 13 command records): they come right
// after it, once its spiders exist.
void spiderCommandRows(const char* name, std::vector<enemytest::FixtureWave>& out) {
  constexpr int kSpiderFirst = 13, kSpiderLast = 19, kSpiderCommand = 13;
  const enemytest::FixtureWave* r = courseRow(name);
  if (r == nullptr || r->words[0] < kSpiderFirst || r->words[0] > kSpiderLast) return;
  for (const enemytest::FixtureWave* next = r + 1; next != std::end(enemytest::kFixtureWaves); ++next) {
    if (next->receiver != enemytest::WaveReceiver::Com0 || next->words[0] != kSpiderCommand) break;
    out.push_back(*next);
  }
}

// The sound-test water spiders' wave: one row of one spider each, at its
// own place across.
void spiderWCRows(std::vector<enemytest::FixtureWave>& out) {
  for (f32 x : kSpiderWCX) {
    enemytest::FixtureWave r = kSpiderWCRow;
    r.words[1] = 1;
    r.words[4] = word(-x);  // the vehicle's axes point back along the course
    out.push_back(r);
  }
}

// The water spiders B's wave: their places closer together and their
// leap at the screen's centre while it lasts, then the formation's spacing
// and the leap's screen points as they were.
void spiderWBRows(WaveRows& rows) {
  constexpr int kFormationParam = -21, kSpiderCommand = 13, kAttackCenter = 9;
  // The formation's own: 180 ahead, 50 across and between rows.
  constexpr f32 kAhead = 180.0f, kSpacing = 50.0f;
  const auto param = [](f32 ahead, f32 across) {
    return enemytest::FixtureWave{"water spiders B's places", enemytest::WaveReceiver::Com0,
                                  {kFormationParam, 0, 0, 0, word(ahead), word(across), word(kSpacing), 0}};
  };
  const auto centre = [](int on) {
    return enemytest::FixtureWave{"water spiders B's leap", enemytest::WaveReceiver::Com0,
                                  {kSpiderCommand, kAttackCenter, on, 0, 0, 0, 0, 0}};
  };
  rows.bring = {param(kSpiderWBAhead, kSpiderWBSpacing), centre(1), kSpiderWBRow};
  rows.after = {param(kAhead, kSpacing), centre(0)};
}

WaveRows rowsOf(const CourseWave& wave) {
  WaveRows rows;
  if (std::strcmp(wave.row, kSpiderWCRow.name) == 0) {
    spiderWCRows(rows.bring);
    return rows;
  }
  if (std::strcmp(wave.row, kSpiderWBRow.name) == 0) {
    spiderWBRows(rows);
    return rows;
  }
  if (std::strcmp(wave.row, "striders in group 1") == 0) rows.bring.push_back(row("strider manager group"));
  rows.bring.push_back(row(wave.row));
  spiderCommandRows(wave.row, rows.bring);
  if (std::strcmp(wave.row, "horseflies") == 0) {
    // The wave that stays starts its attack soon: 30 frames of flying
    // around (command 4; the attack keeps its 240), set before its group
    // forms.
    if (!wave.leaves) {
      rows.bring.push_back({"horseflies attack soon", enemytest::WaveReceiver::Com0, {8, 4, 30, 0, 0, 0, 0, 0}});
    }
    rows.bring.push_back(row("horsefly group of 25"));
    rows.away.push_back({"horseflies fly away", enemytest::WaveReceiver::Com0, {8, 5, 0, 0, 0, word(1.0f), 0, 0}});
    rows.leave.push_back({"horseflies out of sight", enemytest::WaveReceiver::Com0, {-1, 0, 0, 0, 0, 0, 0, 0}});
  }
  if (std::strcmp(wave.row, "dragonflies") == 0) rows.leave.push_back(row("dragonflies fly away"));
  return rows;
}

// The sea's area makes the moving stage body (the object script's
// category-3 row) as it begins and ends it before the ride leaves it: the
// body writes its pose into whichever area is current. Rows stay in order
// of their course frames.
void addStageBodyRows(int area, std::vector<SM_EVENT_DATA_TBL>& e) {
  if (area != kSeaArea) return;
  constexpr s32 kStageBody = 3;
  e.insert(e.begin() + 1, at(1.0f, "vrbObj", kFire, kStageBody, 1));
  e.push_back(at(kStageOffAt, "vrbObj", kFire, kStageBody, -1));
}

// The mantis's stretch beyond each area's speed: the mantis comes in the
// first; in the third the vehicle stops and the script holds until the
// mantis's stage release, which takes the area's branch on (the course
// change receiver) and drives on; in the fourth the vehicle stops where the
// mantis lands, and a watch (type 3, none left) lets it drive on once the
// mantis is gone.
void mantisEvents(int area, std::vector<SM_EVENT_DATA_TBL>& e) {
  constexpr s32 kWatchNoneExist = 3;
  const int part = area - kMantisArea;
  // The frog boss's death leaves the riders' guns down, as for the scene
  // that follows it on its own stage; the stretch gives the ride back to
  // them as it begins (direction event 132).
  constexpr s32 kRidersBack = 132;
  if (part == 0) e.push_back(at(1.0f, "vrbDirectionStage", kFire, kRidersBack, 0, 0, word(1.0f), word(0.0f)));
  if (part == 0) e.push_back(post(kMantisAt - kSpeed / 216.0f, kMantisBossRow));
  if (part != 2 && part != 3) return;
  const f32 stop = part == 2 ? kMantisHoldAt : kMantisStop;
  e.push_back(at(stop, "vrbVehicle", kFire, 0, 0, 0, word(0.0f), word(0.0f)));
  e.push_back(words(kOnce, stop, nullptr, SM_EVENT_DATA_TBL::CONTROL_HOLD, {}));
  if (part == 2) {
    e.push_back(words(kHeld, stop, "vrbCourseChange", kFire, {}));
  } else {
    e.push_back(at(stop, "vrbEnemyWatch", kFire, kWatchNoneExist, 0));
  }
  e.push_back(words(kHeld, stop, "vrbVehicle", kFire, {0, 0, 0, 0, word(kSpeed), word(0.0f), 0, 0}));
}

// One later area's table: the speed, then each of its waves: its rows one
// frame apart before the frame they start at, the stop, the hold and the
// watch (type 3, none left), and the held speed that drives on.
std::vector<SM_EVENT_DATA_TBL> waveEvents(int area) {
  constexpr f32 kFrameApart = kSpeed / 216.0f;
  constexpr s32 kWatchNoneExist = 3;
  std::vector<SM_EVENT_DATA_TBL> e = {at(0.0f, "vrbVehicle", kFire, 0, 0, 0, word(kSpeed), word(0.0f))};
  // The riders walk in the plant boss's area: their eye stays over the
  // vehicle's place, round which the rows of smaller arms rise (the jeep's
  // rides 15 ahead of it, among them).
  if (area == kPlantArea) e.push_back(at(1.0f, "vrbVehicleType", kFire, acpVehicle::KIND_WALK, 0));
  for (const CourseWave& wave : kCourseWaves) {
    if (wave.area != area || isMantis(wave)) continue;
    const WaveRows rows = rowsOf(wave);
    const f32 start = wave.start();
    for (size_t i = 0; i < rows.bring.size(); ++i) {
      e.push_back(post(start - kFrameApart * static_cast<f32>(rows.bring.size() - i), rows.bring[i]));
    }
    if (isRoll(wave)) {
      e.push_back(at(start, "vrbAutoCamera", kFire, 0, 0, 0, word(kHomePitch), word(kRollYaw)));
      e.push_back(at(kRollSlowAt, "vrbVehicle", kFire, 0, 0, 0, word(kRollSpeed), word(0.0f)));
    }
    if (wave.leaves) {
      e.push_back(at(start, "vrbVehicle", kFire, 0, 0, 0, word(kCrawlSpeed), word(0.0f)));
      for (const enemytest::FixtureWave& r : rows.away) e.push_back(post(start, r));
      for (const enemytest::FixtureWave& r : rows.leave) e.push_back(post(wave.at, r));
    }
    e.push_back(at(wave.at, "vrbVehicle", kFire, 0, 0, 0, word(0.0f), word(0.0f)));
    e.push_back(words(kOnce, wave.at, nullptr, SM_EVENT_DATA_TBL::CONTROL_HOLD, {}));
    e.push_back(at(wave.at, "vrbEnemyWatch", kFire, kWatchNoneExist, 0));
    if (row(wave.row).words[0] == kPlantKind) {
      // Two more holds: each of the plant's first two releases lets one
      // kind-24 command through, the third the ride (below).
      for (int command = 0; command < 2; ++command) {
        e.push_back(words(kHeld, wave.at, "vrbEnemySetupCom0", kFire, {kPlantKind}));
        e.push_back(words(kOnce, wave.at, nullptr, SM_EVENT_DATA_TBL::CONTROL_HOLD, {}));
      }
    }
    e.push_back(words(kHeld, wave.at, "vrbVehicle", kFire, {0, 0, 0, 0, word(kSpeed), word(0.0f), 0, 0}));
    for (const enemytest::FixtureWave& r : rows.after) {
      e.push_back(words(kHeld, wave.at, "vrbEnemySetupCom0", kFire, r.words));
    }
    // The boss never ends by itself: its release lets the ride go on, and
    // the stage ends it there (the watch lets go of a boss ended sooner).
    if (row(wave.row).words[0] == kBossKind || row(wave.row).words[0] == kPlantKind) {
      e.push_back(words(kHeld, wave.at, "vrbEnemySetupCom0", kFire, {-1}));
    }
    if (row(wave.row).words[0] == kPlantKind) {
      e.push_back(words(kHeld, wave.at, "vrbVehicleType", kFire, {acpVehicle::KIND_JEEP}));
    }
    if (isRoll(wave)) {
      e.push_back(words(kHeld, wave.at, "vrbAutoCamera", kFire, {0, 0, 0, 0, word(kHomePitch), word(kHomeYaw), 0, 0}));
    }
  }
  if (isMantisArea(area)) mantisEvents(area, e);
  if (area == kClosingArea) e.push_back(at(kClosingAt, "vrbFNScene", kFire, kClosingScene, 1));
  addStageBodyRows(area, e);
  e.push_back(SM_EVENT_END);
  return e;
}

// The course, made once: the first two areas' tables are static, the
// later areas' made from kCourseWaves; each area has its own spline and
// ground grid, named by its letter.
struct Course {
  static constexpr int kAreas = kClosingArea + 1;
  Course() {
    for (int i = 0; i < kAreas; ++i) {
      const std::string letter(1, static_cast<char>('a' + i));
      const std::string part = isMantisArea(i) ? kMantisParts[i - kMantisArea] : "fixture_" + letter;
      names[i] = {part, "coldiv_fx_" + letter + "_col.pvo", "fx_" + letter + ".ixo"};
      if (i >= 2) events[i] = waveEvents(i);
      SM_EVENT_DATA_TBL* table = i == 0 ? s_eventsA : i == 1 ? s_eventsB : events[i].data();
      const _sm_stage_data_tbl* next = i + 1 < kAreas ? &areas[i + 1] : nullptr;
      areas[i] = {kModel, names[i][0].c_str(), 1, names[i][1].c_str(), table, 0, {{names[i][2].c_str(), next}},
                  nullptr};
      list[i] = &areas[i];
    }
    // The mantis's first and third areas ride round on themselves (branch
    // 0) until the mantis takes their branch 1 on; one spline serves both.
    for (int i : {kMantisArea, kMantisArea + 2}) {
      areas[i].branch[1] = areas[i].branch[0];
      areas[i].branch[0].next = &areas[i];
    }
  }
  std::array<std::string, 3> names[kAreas];
  std::vector<SM_EVENT_DATA_TBL> events[kAreas];
  _sm_stage_data_tbl areas[kAreas] = {};
  const _sm_stage_data_tbl* list[kAreas + 1] = {};
};
static_assert(kCourseWaves[std::size(kCourseWaves) - 2].area == kSeaArea &&
                  kCourseWaves[std::size(kCourseWaves) - 1].area == kMantisArea,
              "the frog boss's wave and then the mantis's are the last");
static_assert(kShoreArea == 2 + kWaveAreas && kClosingArea == Course::kAreas - 1,
              "the shore, the sea and the closing area follow the waves' areas");

// Each area's ramps lie between its stops and come back to level.
constexpr bool rampsKeepTheStopsLevel() {
  for (const CourseRamp& r : kRamps) {
    if (r.from <= kLandAt || r.to >= kWaterAt || r.from >= r.to) return false;
    f32 rise = 0.0f;
    for (const CourseRamp& o : kRamps) rise += o.area == r.area ? o.rise : 0.0f;
    if (rise != 0.0f) return false;
  }
  return true;
}
static_assert(rampsKeepTheStopsLevel(), "the course's ramps end level, between its wave stops");

}  // namespace

const enemytest::FixtureWave* courseRow(const char* name) {
  for (const enemytest::FixtureWave& r : enemytest::kFixtureWaves) {
    if (std::strcmp(r.name, name) == 0) return &r;
  }
  if (std::strcmp(kPlantBossRow.name, name) == 0) return &kPlantBossRow;
  if (std::strcmp(kSpiderWCRow.name, name) == 0) return &kSpiderWCRow;
  if (std::strcmp(kSpiderWBRow.name, name) == 0) return &kSpiderWBRow;
  if (std::strcmp(kMantisBossRow.name, name) == 0) return &kMantisBossRow;
  return std::strcmp(kFrogBossRow.name, name) == 0 ? &kFrogBossRow : nullptr;
}

f32 fixtureLength(int area) { return area == rollArea() ? kRollLength : kLength; }

f32 fixtureFrom(int area) { return area == kPlantArea ? kPlantFrom : isMantisArea(area) ? kMantisFrom : 0.0f; }

vrbStageTools::GroundShape fixtureGround(int area) {
  vrbStageTools::GroundShape g;
  g.length = fixtureLength(area);
  g.halfWidth = area == rollArea()    ? kRollHalfWidth
                : area == kShoreArea ? kShoreHalfWidth
                : area == kSeaArea   ? kSeaHalfWidth
                                     : kHalfWidth;
  if (area == kPlantArea) {
    g.halfWidth = kPlantHalfWidth;  // open ground, reaching behind the course's start
    return g;
  }
  if (isMantisArea(area)) {
    // Open ground, wide enough for the mantis's ground fight beside the
    // stopped riders.
    g.halfWidth = kMantisHalfWidth;
    g.start = fixtureStart(area);
    return g;
  }
  g.start = fixtureStart(area);
  if (area == kShoreArea || area == kSeaArea) {
    const bool harbour = area == kShoreArea;
    const f32 level = harbour ? kShoreLevel : kSeaLevel, deck = harbour ? 0.0f : kDeckY;
    vrbStageTools::GroundSea sea{level, level - kDepth, {}};
    for (const CourseDeck& d : kDecks) {
      if (d.harbour || !harbour) sea.decks.push_back({d.x0, g.start + d.z0, d.x1, g.start + d.z1, deck});
    }
    // The harbour's still water reaches under the sea's course: the sea's
    // area, which the stage body rocks, has none of its own for the body's
    // masses to float on.
    if (harbour) g.length += kShoreReach;
    sea.water = harbour;
    g.sea = sea;
    return g;
  }
  // Both walls face the course.
  g.walls.push_back({vrbColliTools::kColourWall, kWallX, kWallFrom, kWallX, kWallTo, 0.0f, kWallHeight});
  g.walls.push_back({vrbColliTools::kColourWall, -kWallX, kWallTo, -kWallX, kWallFrom, 0.0f, kWallHeight});
  g.walls.push_back({vrbColliTools::kColourThrough, -kHalfWidth, kFenceZ, kHalfWidth, kFenceZ, 0.0f, 6.0f});
  g.waterFrom = kWaterFrom;
  g.waterTo = area == kFordArea ? kFordTo : kWaterTo;
  for (const CourseRamp& r : kRamps) {
    if (r.area == area) g.ramps.push_back({r.from, r.to, r.rise});
  }
  return g;
}

f32 fixtureStart(int area) { return area == kSeaArea ? kSeaStart : fixtureFrom(area); }

vrbStageTools::Link fixtureLink(int area) {
  // Straight on from the harbour, so that its still water lies under the
  // whole of the sea's course.
  if (area == kShoreArea) return vrbStageTools::linkAhead(fixtureLength(area) - fixtureStart(area + 1), 0.0f);
  vrbStageTools::Link link = vrbStageTools::linkAhead(fixtureStart(area) + fixtureLength(area), kTurn);
  // A next course starting behind its origin puts that origin as far on
  // along the turned course.
  const f32 next = fixtureStart(area + 1), turn = kTurn * 3.1415927f / 180.0f;
  link.position.x -= next * std::sin(turn);
  link.position.z -= next * std::cos(turn);
  return link;
}

namespace {

// What the riders see of an area: the walls, the fence and the water as
// unlit boxes where the ground grid has them, and the ground where it
// leaves the level (the rest of it is not drawn): each stretch of its
// profile a thin slab whose top lies on the grid's ground, rises lighter
// and falls darker than level tops. One skeleton per area.
constexpr f32 kSlab = 1.0f;
constexpr ov::_sSerial::_sColor8 kRiseColour{120, 176, 84, 255}, kTopColour{84, 140, 64, 255},
    kFallColour{56, 104, 48, 255};

vrbStageTools::Bytes model(const std::vector<std::string>& parts) {
  ov::sdb::SceneBuilder b("fixture");
  struct Piece {
    std::string name;
    ov::_sSerial::_sColor8 colour;
    ov::_sSerial::_sVector3d size, at;
    f32 tilt = 0.0f;  // about x, raising +z by this angle
  };
  for (size_t area = 0; area < parts.size(); ++area) {
    const std::string& part = parts[area];
    const vrbStageTools::GroundShape ground = fixtureGround(static_cast<int>(area));
    std::vector<Piece> pieces;
    if (!ground.walls.empty()) {
      pieces.push_back({"wall_r", {200, 200, 196, 255}, {2.0f, kWallHeight, kWallTo - kWallFrom},
                        {kWallX + 1.0f, kWallHeight / 2, (kWallFrom + kWallTo) / 2}});
      pieces.push_back({"wall_l", {200, 200, 196, 255}, {2.0f, kWallHeight, kWallTo - kWallFrom},
                        {-kWallX - 1.0f, kWallHeight / 2, (kWallFrom + kWallTo) / 2}});
      pieces.push_back({"fence", {150, 110, 60, 255}, {2 * kHalfWidth, 6.0f, 1.0f}, {0.0f, 3.0f, kFenceZ}});
    }
    if (ground.waterTo > ground.waterFrom) {
      pieces.push_back({"water", {40, 90, 200, 255}, {2 * kHalfWidth, 0.2f, ground.waterTo - ground.waterFrom},
                        {0.0f, vrbStageTools::waterHeight(ground) - 0.1f, (ground.waterFrom + ground.waterTo) / 2}});
    }
    if (ground.sea) {
      // The sea over the whole grid, and the boat's planks, their tops on
      // the deck's ground.
      const f32 w = ground.halfWidth, level = ground.sea->level;
      if (ground.sea->water) {
        pieces.push_back({"sea", {30, 70, 150, 255}, {2 * w, 0.2f, ground.length + 2 * w},
                          {0.0f, level - 0.1f, ground.start + ground.length / 2}});
      }
      int deck = 0;
      for (const vrbStageTools::GroundDeck& d : ground.sea->decks) {
        pieces.push_back({"deck" + std::to_string(deck++), {150, 104, 56, 255}, {d.x1 - d.x0, kSlab, d.z1 - d.z0},
                          {(d.x0 + d.x1) / 2, d.y - kSlab / 2, (d.z0 + d.z1) / 2}});
      }
    }
    int stretch = 0;
    for (const vrbStageTools::GroundStretch& s : vrbStageTools::groundProfile(ground)) {
      if (s.y0 == 0.0f && s.y1 == 0.0f) continue;
      const f32 dy = s.y1 - s.y0, dz = s.z1 - s.z0, tilt = std::atan2(dy, dz);
      // The slab's middle, half its thickness below the ground's middle
      // along the ground's up direction (0, cos, -sin).
      const f32 down = kSlab / 2;
      pieces.push_back({"ground" + std::to_string(stretch++), dy > 0 ? kRiseColour : dy < 0 ? kFallColour : kTopColour,
                        {2 * kHalfWidth, kSlab, std::hypot(dy, dz)},
                        {0.0f, (s.y0 + s.y1) / 2 - down * std::cos(tilt), (s.z0 + s.z1) / 2 + down * std::sin(tilt)},
                        tilt});
    }
    auto* skeleton = b.addSkeleton(part);
    b.addBone(skeleton, part + "_root");
    for (const Piece& piece : pieces) {
      const std::string name = part + "_" + piece.name;
      auto* material = b.addMaterial(name, {.cullMode = 1, .lightingModel = 0, .emission = piece.colour, .shaderDesc = 0x2});
      auto* header = b.addShapeHeader(name, {{b.addBox(name, {.size = piece.size}), material}});
      ov::_sSerial::_sBone* bone =
          b.addBone(skeleton, name, {.parent = part + "_root", .shapeHeader = header, .translation = piece.at});
      if (bone == nullptr || piece.tilt == 0.0f) continue;
      // Local +z along the slope (0, sin, cos), local +y up from it.
      const f32 c = std::cos(piece.tilt), sn = std::sin(piece.tilt);
      bone->mtxLocal.m[1][1] = c;
      bone->mtxLocal.m[1][2] = sn;
      bone->mtxLocal.m[2][1] = -sn;
      bone->mtxLocal.m[2][2] = c;
      bone->quaternion = {-std::sin(piece.tilt / 2), 0.0f, 0.0f, std::cos(piece.tilt / 2)};
    }
  }
  return b.bytes();
}

}  // namespace

const _sm_stage_data_tbl* const* fixtureCourse() {
  static Course course;
  return course.list;
}

int addFixtureCourse(vrbStageTools::StageArchive& archive) {
  const size_t before = archive.size();
  const std::string volume = "stage" + std::to_string(kFolder);
  std::vector<std::string> parts;
  for (const _sm_stage_data_tbl* const* a = fixtureCourse(); *a != nullptr; ++a) {
    const _sm_stage_data_tbl* area = *a;
    parts.emplace_back(area->partName);
    archive.addGround(vrbStageTools::groundPath(kFolder, area->collision),
                      fixtureGround(static_cast<int>(parts.size() - 1)));
    const std::string spline = area->branch[0].spline;
    const int index = static_cast<int>(parts.size() - 1);
    const f32 length = fixtureLength(index);
    archive.add(volume + "/anim/field/stage1/" + spline,
                vrbStageTools::courseSpline(spline.substr(0, spline.find('.')), length,
                                            static_cast<s32>(length * kFrames / kLength), fixtureLink(index),
                                            vrbStageTools::SplineForm::kCompact, fixtureStart(index)));
  }
  archive.add(volume + "/model/" + kModel, model(parts));
  return static_cast<int>(archive.size() - before);
}

void addFixturePoints(vrbStageTools::StageArchive& archive, const std::string& volume) {
  const _sm_stage_data_tbl* const* course = fixtureCourse();
  std::vector<vrbStageTools::ControlBone> bones;
  auto add = [&](int area, const char* key, f32 x, f32 z, f32 lift) {
    ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
    m.m[0][3] = x;
    m.m[1][3] = vrbStageTools::groundHeight(fixtureGround(area), z) + lift;
    m.m[2][3] = z;
    bones.push_back({std::string(course[area]->partName) + "_" + key, m});
  };
  for (const CoursePoint& p : kPoints) add(p.area, p.key, p.x, p.z, p.lift);
  for (const CourseScenery& s : kScenery) add(kSceneryArea, s.key, s.x, s.z, 0.0f);
  archive.add(volume + "/enemyctrl/stage01/stage01.efo", vrbStageTools::enemyControlModel("stage01", bones));
}

}  // namespace dataset
