// The fixture course: two areas of stage folder 1, small and deterministic,
// that tests install in place of stage 1's course
// (VRBStageManager::setStageDataTbl(1, fixtureCourse())) to ride the game's
// own loops over walls, a fence and water:
//
// - each area: a straight course spline kLength long over kFrames frames,
//   the second area kLength ahead of the first, turned by kTurn degrees;
//   area "fixture_b" ends the course;
// - each area's ground: grass across kHalfWidth either side, solid walls
//   along both sides at x = +-kWallX from z = kWallFrom to kWallTo, kWallHeight
//   high; a low THROUGH fence across the course at z = kFenceZ; water from
//   z = kWaterFrom to kWaterTo (in the first area to kFordTo); in the areas
//   kRamps names, a rise between
//   the fence and the water that the vehicle drives over (in the dangos'
//   area under their wave), its ramps drawn where the grid has them;
// - the first area's stage events, by course frame: the vehicle's speed
//   (kSpeed, at once), the auto camera's home angle, the engine sound, a
//   hold of kHoldFrames frames at kHoldAt, the change of kind to walking at
//   kWalkAt and back to the jeep at kJeepAt, the water waves' preset; at
//   kWaveAt a wave of kWave samples (the reference species, kind
//   kSampleKind) kWaveAhead ahead of the vehicle at kWaveX across, standing
//   in its way and made the camera's targets by the script: the vehicle
//   stops and the script holds until a watch sees none of them alive, then
//   the vehicle drives on at kSpeed; the second area keeps the speed.
//
// The files go into the bank volume "stage1" at the paths stage 1's own
// placeholder course uses (game/stage/tools/StageData.h), beside them.
#pragma once

#include <iterator>
#include <string>

#include "base/platform/Types.h"
#include "game/enemy/tests/FixtureWaves.h"

struct _sm_stage_data_tbl;
namespace vrbStageTools {
class StageArchive;
struct GroundShape;
struct Link;
}  // namespace vrbStageTools

namespace dataset {

namespace fixture {
inline constexpr int kFolder = 1;
inline constexpr f32 kLength = 600.0f;
inline constexpr s32 kFrames = 600;
inline constexpr f32 kTurn = 5.0f;
inline constexpr f32 kHalfWidth = 100.0f;
inline constexpr f32 kWallX = 60.0f;
inline constexpr f32 kWallFrom = 0.0f;
inline constexpr f32 kWallTo = 600.0f;
inline constexpr f32 kWallHeight = 80.0f;
inline constexpr f32 kFenceZ = 150.0f;
inline constexpr f32 kWaterFrom = 300.0f;
inline constexpr f32 kWaterTo = 400.0f;
inline constexpr f32 kSpeed = 648.0f;  // three course frames a game frame
inline constexpr f32 kHoldAt = 60.0f;
inline constexpr s32 kHoldFrames = 30;
inline constexpr f32 kWalkAt = 120.0f;
inline constexpr f32 kJeepAt = 240.0f;
inline constexpr s32 kWaterPreset = 1;
inline constexpr f32 kHomePitch = -5.0f, kHomeYaw = 0.0f;
inline constexpr f32 kWaveAt = 420.0f;
inline constexpr s32 kSampleKind = 29;
inline constexpr int kWave = 3;
// The life the object script brings: in the second area the spores come
// at kSporesAt and stop renewing at kSporesOffAt; in the first, a chicken
// of kChickenLife tenths of a second is thrown kChickenThrow fast, turned
// half a turn, at (kChickenX, kChickenY, kChickenZ) of the area, and up to
// kButterflies butterflies of about kButterflyLife seconds fly beside the
// ride and end beyond kButterflyReach of it.
inline constexpr f32 kSporesAt = 10.0f, kSporesOffAt = 400.0f;
// The chicken lands ahead of the wave's stop, where the riders see it.
inline constexpr f32 kChickenAt = 360.0f;
inline constexpr s32 kChickenLife = 200;
inline constexpr f32 kChickenThrow = 15.0f;
inline constexpr f32 kChickenX = 20.0f, kChickenY = 6.0f, kChickenZ = 480.0f;
inline constexpr f32 kButterfliesAt = 50.0f;
inline constexpr s32 kButterflies = 4;
inline constexpr f32 kButterflyLife = 20.0f, kButterflyReach = 400.0f;
// The scripted characters the object script makes (its first stage's rows
// of category 1, and its dropping spider, category 2 sub-kind 1), once the
// first wave is shot: at kCrewWaveAt of the first area a crew member waves
// and goes, his mate standing behind him until the ride leaves him (cue 2);
// at kCrewFallAt another falls off and a spider drops from above (cue 3);
// at kSpiderDropAt of the second area a spider drops again. Where they
// stand is their motions' (tools/dataset/StageSet.h). Each lives kCrewLife
// seconds at most. Cue 1 is not posted: it makes its crew member the
// camera's target at his body, which stands on the vehicle's own place.
inline constexpr f32 kCrewWaveAt = 440.0f, kCrewFallAt = 500.0f;
inline constexpr f32 kSpiderDropAt = 450.0f;
inline constexpr f32 kCrewLife = 10.0f;
inline constexpr f32 kWaveAhead = 90.0f;
inline constexpr f32 kWaveX[kWave] = {-35.0f, -15.0f, 5.0f};
// The first area's ford reaches on from kWaterFrom to the area's end
// (kFordTo), under the wave's stand. The riders first fire as the opening
// scene ends, over the ford's near bank with the jeep's hood hiding it:
// this way they see it ahead while they fight the wave, and a shot into it
// throws up the water's spray.
inline constexpr int kFordArea = 0;
inline constexpr f32 kFordTo = kLength;

// The fixture waves of the later areas.
inline constexpr int kWaveAreas = 9;
inline constexpr f32 kLandAt = 120.0f;   // a wave on the ground, the fence behind
inline constexpr f32 kWaterAt = 290.0f;  // a wave on or over the water ahead
inline constexpr f32 kLateAt = 470.0f;   // a wave on the ground ahead, the water behind
inline constexpr f32 kCrawl = 30.0f;
inline constexpr f32 kCrawlSpeed = 54.0f;  // a quarter of a course frame a game frame
// Dragonflies fly their attack run from afar: they crawl along with the
// vehicle long enough to reach the riders before they are sent away.
inline constexpr f32 kLongCrawl = 90.0f;
// Rolling rock balls chase the vehicle only once it has left them far
// behind (350), and again after each strike or hit; they roll at about
// half their distance a second, so they catch up, and jump, only behind a
// vehicle slower than 100 a second. Their area is kRollLength long: their
// rows come at its start, the vehicle leaves them behind at kSpeed, drives
// on at kRollSpeed from kRollSlowAt for several chases and stops at its
// end. Meanwhile the riders look back at them (home yaw kRollYaw), where
// they come rolling after the vehicle.
inline constexpr f32 kRollLength = 2000.0f;
inline constexpr f32 kRollAt = kRollLength - 50.0f;
inline constexpr f32 kRollLead = kRollAt - 20.0f;
inline constexpr f32 kRollSlowAt = 400.0f;
inline constexpr f32 kRollSpeed = 259.2f;  // 1.2 course frames a game frame
inline constexpr f32 kRollYaw = 180.0f;
// They are thrown in up to 60 to either side, roll and bounce on: their
// area's ground reaches this far across, so that none rolls off its edge.
inline constexpr f32 kRollHalfWidth = 400.0f;

// The frog boss's fight on open water, in the areas after the butterfly
// boss's. First the harbour (kShoreArea): open water kShoreHalfWidth
// either side with a gangway along the course, still water that reaches on
// under the whole course of the sea's area (its ground runs on for
// kShoreReach past its own course, and it links straight to the sea's
// area), at the level on which the frog's moving stage body floats where
// it was put (kShoreLevel). Then the sea (kSeaArea), whose course starts kSeaStart
// behind its area's origin so that the vehicle stops (kFrogAt) at the
// body's place (359 behind that origin, 17 across, 24 below it, turned by
// -7.2 degrees): its events make the body as the area begins and end it
// before the area ends (kStageOffAt), the body lifting the area by kLift
// at rest. The sea's ground is the boat only, the ground of kDecks: the
// gangway and the deck around the stop, where the frog lands 50 and 65
// from the riders; its bed and decks rock with the body, over the
// harbour's still water, on which the body's masses and the frog float.
// The frog pushes the deck where it stands, some 60 from the body's place.
// The frog comes up kFrogDistance from the riders, kFrogTurn degrees to
// the side of the course, so that its three base points (toward it and 60
// degrees either side) lie on open water off the gangway and the deck.
// Its death ends the wave and the watch lets the ride go on to the closing
// area.
inline constexpr int kShoreArea = 2 + kWaveAreas;
inline constexpr int kSeaArea = kShoreArea + 1;
inline constexpr f32 kShoreHalfWidth = 200.0f;
inline constexpr f32 kSeaHalfWidth = 150.0f;
inline constexpr f32 kSeaStart = -kLength;
inline constexpr f32 kShoreReach = kLength;
inline constexpr f32 kLift = 10.0f;
// The body's four corner masses (radius 24, their centres 24 below the
// sea's origin where it is put) float the body, their own weight and the
// top mass's shared among them: each at 5/4 of a lone mass's depth, which
// buoyancy 200 against gravity 98 puts at 0.49 of its diameter. Water any
// lower lets the body, and the sea's area with it, settle some 6 lower as
// it is made.
inline constexpr f32 kShoreLevel = -24.0f + 2.0f * 24.0f * (5.0f * 98.0f) / (4.0f * 200.0f) - 24.0f;
inline constexpr f32 kDeckY = -kLift;
inline constexpr f32 kSeaLevel = kShoreLevel - kLift;
inline constexpr f32 kDepth = 40.0f;  // the sea bed below the water
inline constexpr f32 kFrogAt = 240.0f;
inline constexpr f32 kStageOffAt = kLength - 30.0f;
inline constexpr f32 kFrogDistance = 120.0f;
inline constexpr f32 kFrogTurn = 30.0f;
inline constexpr f32 kFrogAcross = 60.0f;    // kFrogDistance * sin(kFrogTurn)
inline constexpr f32 kFrogAhead = 103.923f;  // kFrogDistance * cos(kFrogTurn)
struct CourseDeck {
  f32 x0, z0, x1, z1;  // z along the course, from its start
  bool harbour;  // also in the harbour
};
inline constexpr CourseDeck kDecks[] = {
    // x0     z0                 x1     z1                          harbour
    {-12.0f, -kShoreHalfWidth,   12.0f, kLength + kShoreHalfWidth,  true},   // the gangway
    {-70.0f, kFrogAt - 40.0f,    70.0f, kFrogAt + 90.0f,            false},  // the deck
};
// The frog boss's spawn row: kind 21, one, at the sea's level where it
// comes up (the offset in the vehicle's axes, as the samples').
inline constexpr enemytest::FixtureWave kFrogBossRow = {
    "frog boss", enemytest::WaveReceiver::Spawn,
    {21, 1, 0, 0, enemytest::fw(-kFrogAcross), enemytest::fw(kSeaLevel + kLift), enemytest::fw(-kFrogAhead), 0}};

// The plant boss's fight, in an area of its own (kPlantArea) before the
// butterfly boss's. The plant roots itself kPlantBehind behind the origin
// of the area it comes in, turned to the riders. The rows of smaller arms
// of its ground attack rise about the vehicle, by the vehicle's axes: the
// first ahead of it, the next beside it, the last behind it, toward the
// plant; and meanwhile its camera interest looks 280, 180 (and 100 aside)
// and 80 from the plant along its facing. The two agree where the riders
// stand kPlantDistance from the plant with their backs to it: each row
// then rises where the camera looks. So the area's course starts
// kPlantFrom along its z, behind its origin and close to where the plant
// rises behind the riders, and the vehicle drives away from it to the
// stop kPlantAt (course frames), kPlantDistance from it. The riders walk
// there: the jeep's eye rides 15 ahead of the vehicle's place, among the
// rows of arms, where the walker's stays over it. The area is open ground
// kPlantHalfWidth either side, its grid reaching behind the start.
// The boss releases the ride three times: at the end of its two-player
// struggle, where the stage's first kind-24 command opens its seed
// volleys; as its finale starts, where the second brings the drum can;
// and once beaten, where the ride goes on and the stage ends it.
inline constexpr int kPlantArea = 9;
inline constexpr s32 kPlantKind = 24;
inline constexpr f32 kPlantBehind = 346.0f;
inline constexpr f32 kPlantDistance = 180.0f;
inline constexpr f32 kPlantFrom = -200.0f;
inline constexpr f32 kPlantAt = kPlantDistance - kPlantBehind - kPlantFrom;
inline constexpr f32 kPlantHalfWidth = 300.0f;
inline constexpr enemytest::FixtureWave kPlantBossRow = {
    "plant boss", enemytest::WaveReceiver::Spawn, {kPlantKind, 1, 0, 0, 0, 0, 0, 0}};

// The sound-test water spiders (kind 30) by the water of the third area.
// Each stands where its creation puts it, whatever its table choice, and a
// spawn row makes all of its spiders on one spot: so the course brings
// them by one row each, of one spider, kSpiderWCAhead ahead of the vehicle
// (nearer, they stand below the bottom of the view) at kSpiderWCX across.
// kSpiderWCRow is the wave as a whole, as the ride counts it.
inline constexpr f32 kShoreAt = 240.0f;
inline constexpr f32 kSpiderWCAhead = 90.0f;
inline constexpr f32 kSpiderWCX[] = {-25.0f, 0.0f, 25.0f};
inline constexpr enemytest::FixtureWave kSpiderWCRow = {
    "water spiders C by the water", enemytest::WaveReceiver::Spawn,
    {30, static_cast<int>(std::size(kSpiderWCX)), 0, 1, 0, 0, enemytest::fw(-kSpiderWCAhead), 0}};

// The water spiders B of area 8 stop the ride short of its water: all of
// them are made on one spot kSpiderWBAhead ahead, on the water, where the
// front formation their row names stands, its places kSpiderWBSpacing
// apart across (set by the set-up's command -21 before them; the places
// 50 apart reach the ground's edge, beyond which a spider gliding about
// its place loses the ground and ends). Their leap stays on the water, 20
// below the riders' eyes: towards the screen's sides it lands beyond their
// bite's reach, so the spiders' script command 9 sends it at the screen's
// centre. After the wave both are set back.
inline constexpr f32 kSpiderWBAt = 200.0f;
inline constexpr f32 kSpiderWBAhead = 120.0f;
inline constexpr f32 kSpiderWBSpacing = 20.0f;
static_assert(2 * kSpiderWBSpacing < kWallX,
              "the water spiders B's three places (0, -1 and 2 spacings across) lie inside the walls");
inline constexpr enemytest::FixtureWave kSpiderWBRow = {
    "water spiders B on the water", enemytest::WaveReceiver::Spawn,
    {19, 3, 0, 0, 0, 0, enemytest::fw(-kSpiderWBAhead), enemytest::fw(0.0f)}};

// The mantis boss's stretch, four areas after the frog boss's sea, under
// the part names the mantis reads (kMantisParts). The mantis stands up at
// the origin of the area it comes in and keeps its distance from the
// vehicle along their bearing: every course of the stretch starts
// kMantisFrom behind its area's origin, so that the mantis, made at
// kMantisAt of the first area, comes up ahead of the riders; the vehicle
// passes it as it closes to its distance, and it runs after the ride, where
// the riders' camera turns to it. The first area rides round on itself until the mantis, shot under
// its first floor, takes the course's branch on to the second; the second
// drives through, where the mantis jumps; in the third the vehicle stops at
// kMantisHoldAt and the script holds until the mantis lets the ride go
// (its stage release), which takes that area's branch on to the fourth; in
// the fourth the vehicle stops at kMantisStop, where the mantis lands for
// its ground fight, catches, flies and dies, and a watch lets the ride go
// on to the closing area once it is gone.
inline constexpr int kMantisArea = kSeaArea + 1;
inline constexpr int kMantisAreas = 4;
inline constexpr const char* kMantisParts[kMantisAreas] = {"parts04b_01", "parts04c", "parts04d_01", "parts04e"};
inline constexpr f32 kMantisFrom = -120.0f;
inline constexpr f32 kMantisHalfWidth = 400.0f;
inline constexpr f32 kMantisAt = 30.0f;
inline constexpr f32 kMantisHoldAt = 60.0f;
inline constexpr f32 kMantisStop = 40.0f;  // past the 30 its ground fight waits for
inline constexpr s32 kMantisKind = 23;
inline constexpr enemytest::FixtureWave kMantisBossRow = {
    "mantis boss", enemytest::WaveReceiver::Spawn, {kMantisKind, 1, 0, 0, 0, 0, 0, 0}};
constexpr bool isMantisArea(int area) { return area >= kMantisArea && area < kMantisArea + kMantisAreas; }

struct CourseWave {
  const char* row;  // the fixture wave's row that brings the enemies
  int area;         // in the course, from 0
  f32 at;           // the course frame of the stop
  bool leaves;      // leave rows at the stop, after a crawl
  f32 lead = 0.0f;  // the rows this far before the stop, driving on (0: at it)
  f32 crawl = kCrawl;  // of a leaving wave: the crawl before its stop
  // The course frame the rows come at.
  constexpr f32 start() const { return leaves ? at - crawl : at - lead; }
};
inline constexpr CourseWave kCourseWaves[] = {
    // row                    area  at         leaves
    {"dango",                 2,    kLandAt,   false},
    {"leaping fish shoal",    2,    kWaterAt,  false},
    {"360-degree spiders",    2,    kLateAt,   false},
    {"white dango",           3,    kLandAt,   false},
    {"water spiders C by the water", 3, kShoreAt, false},
    {"striders in group 1",   3,    kWaterAt,  false},
    {"dragonflies",           4,    kLandAt,   true,  0.0f, kLongCrawl},
    {"water bugs, air 2",     4,    kWaterAt,  false},
    {"flea layout 2",         5,    kLandAt,   false},
    {"frogs",                 5,    kWaterAt,  false},
    // Past the striders, whose event sets the front formation that the
    // ground spiders' attack positions take.
    {"ground spiders",        5,    kLateAt,   false},
    {"horseflies",            6,    kLandAt,   true},
    {"leeches",               6,    kWaterAt,  false},
    {"cave spiders",          6,    kLateAt,   false},
    {"rock balls",            7,    kRollAt,   false, kRollLead},
    {"horseflies",            8,    kLandAt,   false},
    {"water spiders B on the water", 8, kSpiderWBAt, false},
    {"water spiders A",       8,    kWaterAt,  false},
    {"plant boss",            kPlantArea, kPlantAt, false},
    {"butterfly boss",        kPlantArea + 1, kLandAt, false},
    {"frog boss",             kSeaArea, kFrogAt, false},
    // The rows of the mantis's stretch are its own (its wave's "at" is where
    // it comes, not a stop).
    {"mantis boss",           kMantisArea, kMantisAt, false},
};
// The butterfly boss's wave holds the ride until the boss's finale lets it
// go (its receiver's release); the stage then ends the boss, so that it is
// gone before the ride goes on.
inline constexpr int kBossKind = 20;

// The course's end: its last area (kClosingArea), after the mantis's,
// plays the stage's closing scene (scene kClosingScene of stage 1's scene
// layout), whose last frame ends the stage; the stage result and the route
// choice follow.
inline constexpr int kClosingArea = kMantisArea + kMantisAreas;
inline constexpr s32 kClosingScene = 20;
inline constexpr f32 kClosingAt = kLength - 60.0f;

// A ramp of an area's ground (vrbStageTools::GroundRamp): up and down
// again between the fence and the water, so that the wave stops kLandAt
// and kWaterAt, the water and the area's ends (where the next area's grid
// overlaps this one's) stay level. The jeep of the second area drives over
// the rise; the dangos of area 2 land across theirs and crawl down it to
// the vehicle.
struct CourseRamp {
  int area;
  f32 from, to, rise;
};
inline constexpr CourseRamp kRamps[] = {
    // area  from     to       rise
    {1,      170.0f,  210.0f,  8.0f},
    {1,      240.0f,  280.0f,  -8.0f},
    {2,      150.0f,  210.0f,  10.0f},
    {2,      230.0f,  280.0f,  -10.0f},
};

// An arrangement point: the area it belongs to and its place there, lift
// above the area's ground.
struct CoursePoint {
  int area;
  const char* key;  // the arrangement key it answers (EnemyArrangeData.cpp)
  f32 x, z;
  f32 lift = 0.0f;
};
// The breakable scenery of the second area, put up by its direction events
// (kStalactitesAt, kSignboardAt): two small stalactites and the large one hanging over the
// rise, low enough for their sights to face the riders and for the vehicle
// to reach them; past the water, the signboard set: the first gate, the
// three sighted signboards a, b and c and d above them, the second gate.
inline constexpr int kBreakableArea = 1;
inline constexpr CoursePoint kPoints[] = {
    // area key                                       x       z         lift
    {1, "parts02c__esp__shounyu01",                   -14.0f, 200.0f,   52.0f},
    {1, "parts02c__esp__shounyu02",                   14.0f,  225.0f,   52.0f},
    {1, "parts02c__esp__dainyu01",                    0.0f,   255.0f,   68.0f},
    {1, "parts03b__esp__mon02a",                      0.0f,   470.0f,   20.0f},
    {1, "parts03b__esp__mon01a",                      -18.0f, 500.0f,   26.0f},
    {1, "parts03b__esp__mon01b",                      0.0f,   500.0f,   26.0f},
    {1, "parts03b__esp__mon01c",                      18.0f,  500.0f,   26.0f},
    {1, "parts03b__esp__mon01d",                      0.0f,   500.0f,   36.0f},
    {1, "parts03b__esp__mon02b",                      0.0f,   530.0f,   20.0f},
    // The two places the 360-degree spiders' script commands send them to
    // (entries 3 and 4 of their kind), either side ahead of their stop.
    {2, "parts01b_01__rly__spcw01cave01_02",          -30.0f, 530.0f},
    {2, "parts01b_01__rly__spcw01cave01_02a",         30.0f,  530.0f},
    {5, "parts01c__gaz__q0386pflen01cave01",          0.0f,   230.0f},
    {5, "parts01a__nrm__flen01villa01",               -30.0f, 250.0f},
    {5, "parts01a__nrm__flen01villa02",               0.0f,   270.0f},
    {5, "parts01a__nrm__flen01villa03",               30.0f,  250.0f},
    {5, "parts03b__nrm__flsz01ship01a",               -20.0f, 420.0f},
    {5, "parts03b__nrm__flsz01ship01b",               20.0f,  420.0f},
};
// The direction events of the second area that put the breakables up, by
// course frame: 101 the stalactites, 141 the signboard set (which turns the
// ride into the elephant, so the jeep is asked back the frame after).
inline constexpr f32 kStalactitesAt = 20.0f;
inline constexpr f32 kSignboardAt = 290.0f;

// The scenery of the second area: arranged objects on "__ssp__" bones
// beside the course, the kind in the bone's name (a group digit and a
// number, game/object/arrange/ArrangeObjectBase.h). The swaying plant
// (kind 1) stands close enough to the course for the vehicle to brush
// through it; the bottle crate (21), the fruit stand (29) and the coin jar
// (99) stand clear of it, to be shot. They are built as their area comes
// near and removed as it falls behind.
struct CourseScenery {
  const char* key;  // after the area's part name: "<name>__ssp__<g><nn>"
  int kind;         // what the key decodes to
  f32 x, z;
};
inline constexpr int kSceneryArea = 1;
inline constexpr f32 kPierX = -40.0f, kPierZ = (kWaterFrom + kWaterTo) / 2.0f;
inline constexpr CourseScenery kScenery[] = {
    // key                    kind  x       z
    {"plant__ssp__001",       1,    -20.0f, 100.0f},
    {"crate__ssp__111",       21,   30.0f,  110.0f},
    {"fruits__ssp__119",      29,   -35.0f, 130.0f},
    {"coins__ssp__401",       99,   32.0f,  440.0f},
    // The pier (kind 11) whose connected object moors the powerboat: on the
    // water left of the course, the boat's 90 along z and 20 across held
    // inside the water's span and clear of the wall and the vehicle's way.
    {"pier__ssp__011",        11,   kPierX, kPierZ},
    // What the props pay out when shot: a group of fruit beside the crate
    // that bursts into three fruit, and past the water two more coin jars
    // of the first jar's group, whose places in it pay two 50-point coins
    // (kind 100) and four 5-point coins (kind 101) where the first pays
    // one of 150.
    {"fruitgroup__ssp__139",  49,   22.0f,  120.0f},
    {"coins__ssp__402",       100,  -30.0f, 430.0f},
    {"coins__ssp__403",       101,  32.0f,  415.0f},
};
}  // namespace fixture

// The course's row of that name: a fixture wave's, kFrogBossRow,
// kPlantBossRow, kSpiderWCRow or kMantisBossRow; null for none.
const enemytest::FixtureWave* courseRow(const char* name);

// The area descriptors, ended by null; data of the program made at the
// first call (the stage manager sets the event records' states).
const _sm_stage_data_tbl* const* fixtureCourse();

// The length of an area of the course, from 0, in units and in course
// frames alike: kLength, the rock balls' area kRollLength.
f32 fixtureLength(int area);
// Where an area's course starts along its z: 0, the plant boss's kPlantFrom,
// the mantis's kMantisFrom.
f32 fixtureFrom(int area);

// The ground of an area of the course, from 0.
vrbStageTools::GroundShape fixtureGround(int area);

// Where the course of an area of the course, from 0, starts along its z
// (kSeaStart for the sea's area, else 0), and where the next area begins.
f32 fixtureStart(int area);
vrbStageTools::Link fixtureLink(int area);

// Adds the course's files to the archive; the number of files added.
int addFixtureCourse(vrbStageTools::StageArchive& archive);

// Adds the stage's enemy-control model with kPoints and kScenery, at the
// path the arrangement opens in its bank
// ("<volume>/enemyctrl/stage01/stage01.efo").
void addFixturePoints(vrbStageTools::StageArchive& archive, const std::string& volume);

}  // namespace dataset
