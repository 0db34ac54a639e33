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
//   z = kWaterFrom to kWaterTo;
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

#include "base/platform/Types.h"

struct _sm_stage_data_tbl;
namespace vrbStageTools {
class StageArchive;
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
inline constexpr f32 kWaveAhead = 90.0f;
inline constexpr f32 kWaveX[kWave] = {-35.0f, -15.0f, 5.0f};
}  // namespace fixture

// The two area descriptors, ended by null; static data of the program
// (the stage manager sets the event records' states).
const _sm_stage_data_tbl* const* fixtureCourse();

// Adds the course's files to the archive; the number of files added.
int addFixtureCourse(vrbStageTools::StageArchive& archive);

}  // namespace dataset
