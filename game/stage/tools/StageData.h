// The placeholder stage data of the game's own course tables (tbl_stage): for
// every file the area descriptors name, a small file made with the stage
// writer, under the paths the stage banks keep them at.
//
//   vrbStageTools::StageArchive bank;
//   vrbStageTools::addStageData(1, bank);   // everything "field/stage1/..." names
//   bank.write(directory, &error);          // or pack, for the bank manager
//
// Per stage folder d (the digit of "field/stage<d>/"), in the bank volume
// "stage<d>":
// - each stage model at "stage<d>/model/<model>": a box per part name of
//   the areas that use it (StageWriter.h's stageModel);
// - each course spline at "stage<d>/anim/field/stage<d>/<spline>": a straight
//   line of kAreaLength over kAreaFrames frames whose link leads kAreaLength
//   ahead turned by kLinkTurn degrees;
// - each ground grid at "stage<d>/collision/field/stage<d>/<grid>_col/
//   coldiv_<grid>_col.pvo": a flat strip under that line;
// - the level-of-detail database of each stage index whose areas lie in the
//   folder, at "stage<d>/model/field/stage<d>/<database>": one solid 8 x 8
//   texture per texture name the stage's level-of-detail tables give, its
//   colour following from the name.
// The same tables give the same files.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "game/stage/tools/StageWriter.h"

struct _sm_stage_data_tbl;

namespace vrbStageTools {

inline constexpr f32 kAreaLength = 600.0f;
inline constexpr s32 kAreaFrames = 600;
inline constexpr f32 kLinkTurn = 5.0f;

// The stage folder digit of an area's files; -1 when its model names none.
int stageFolder(const _sm_stage_data_tbl* area);
// The bank path of a descriptor's ground grid file ("coldiv_<grid>_col.pvo")
// in folder d.
std::string groundPath(int folder, const std::string& file);
// The colour (r, g, b, a) of a level-of-detail texture.
std::vector<u8> lodColour(const std::string& texture);

// The level-of-detail pictures of the stage data: none; each texture one
// solid colour (lodColour, which tests find again on screen); or hazy far
// land that fades from the picture's foot to clear at its top, so that what
// the stage's sky shows stays visible through the upright placeholder
// quads.
enum class LodPictures { kNone, kSolid, kHaze };

// The far land's colour (r, g, b) and its alpha at the picture's foot.
inline constexpr u8 kHazeColour[3] = {64, 80, 76};
inline constexpr u8 kHazeFoot = 0xA0;

// Adds every file of the folder's areas, the level-of-detail databases as
// `pictures` says; the number of files added.
int addStageData(int folder, StageArchive& archive, LodPictures pictures = LodPictures::kSolid);

}  // namespace vrbStageTools
