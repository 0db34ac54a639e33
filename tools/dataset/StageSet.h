// The data set's stage data: the placeholder files of every course area of
// one stage folder (game/stage/tools/StageData.h), its level-of-detail
// pictures as haze, written into a bank's directory before it is packed. The
// recipe's "stage DIGIT" inside a bank. Beside it the players' arm and
// weapon motions, the recipe's "armmotions FOLDER", the species' motions,
// "speciesmotions FOLDER SPECIES", and their shot collision boxes, and the
// scripted characters' motions, "charactermotions FOLDER".
#pragma once

#include <optional>
#include <set>
#include <string>

#include "engine/math/Vector.h"

namespace dataset {

// False with the reason in *error for a folder without areas or a file that
// cannot be written.
bool writeStageData(int folder, const std::string& bankDirectory, std::string* error);

// Every file the arm and weapon motion lists of the game name
// (game/player/UdeAnimMod.h), once each, under `folder` of the bank's
// directory: a still motion of kArmMotionFrames frames holding the arm
// models' root bone at its bind place, so that the arms find their motions
// and stand as drawn. False with the reason in *error when a file cannot be
// written.
// A shot collision file at `path` (its folders made when missing): a closed
// box reaching hx, hy and hz each way along x, y and z about its bone, of
// the wall material the species' own fixtures use. The recipe's "collision
// PATH HALF" (a cube) or "collision PATH HX HY HZ". False with the reason in
// *error when it cannot be written.
bool writeShotCollision(const std::string& path, float hx, float hy, float hz, std::string* error);
// A motion at `path` (its folders made when missing) of `frames` frames
// moving `bone` along a line: at `start` on frame 0, `step` further each
// frame, unturned. The recipe's "linemotion PATH BONE FRAMES X Y Z DX DY
// DZ". False with the reason in *error when it cannot be written.
bool writeLineMotion(const std::string& path, const std::string& bone, int frames, const float start[3],
                     const float step[3], std::string* error);

// Where the plant boss's parts stand on it. Its stalk's joints turn their
// X axes up the stalk, Y away from the riders and Z to the plant's own
// right (the pelvis kPlantStalkPelvisY above the root "offset", each stalk
// joint kPlantStalkStep above the one below), so the arm-A slots' rows
// (positions and turns in their joint's frame) set the arms R1 to R3 on
// the plant's right (the riders' left) and L1 to L3 on its left, each
// arm's chain along its X axis out of its bulb, leaning toward the riders. A part's
// "j_pelvis" holds its place in the boss's "offset" frame in each of its
// still motions: arm A at its slot's row on its joint (the slot read from
// the motion's name), the large flower at its row (on the stalk's top,
// facing the riders), the small one kPlantFlowerSAhead before it; the
// stalk's own pelvis takes the stalk's turn. None for another species or
// an arm-A motion without a slot in its name.
struct PlantPartPlace {
  ov::_sSerial::_sVector3d at;
  ov::_sSerial::_sQuaternion turn;
};
inline constexpr float kPlantStalkPelvisY = 10.0f;
inline constexpr float kPlantStalkStep = 15.0f;
// X to Y, Y to -Z, Z to -X.
inline constexpr ov::_sSerial::_sQuaternion kPlantStalkTurn = {-0.5f, -0.5f, 0.5f, 0.5f};
inline constexpr float kPlantFlowerSAhead = 10.0f;
std::optional<PlantPartPlace> plantPartPlace(const std::string& species, const std::string& motionStem);
// Where the characters the plant's flowers seize are held, in the boss's
// "offset" frame: the first player's ("plant_rik") at the grip of arm R3,
// the second's ("plant_mirel") at arm L3's, kPlantArmAGrip out along the
// arm from its root (its tip's sight point); their still motions hold
// their "root" there. None for another species.
inline constexpr float kPlantArmAGrip = 37.5f;
std::optional<ov::_sSerial::_sVector3d> plantKidnapGrip(const std::string& species);
// A stalk joint's place in the boss's "offset" frame ("offset", "j_pelvis",
// "j_stalk_1" to "j_stalk_4"); a zero turn for another name.
PlantPartPlace plantStalkJoint(const std::string& joint);

// Every animation file a species' animation table names, once each, under
// `folder` of the bank's directory: a still motion of kSpeciesMotionFrames
// frames holding the model's root bone where it stands (for the spiders,
// their walks move it ahead, kWalkStep). A table's file
// names that carry folders ("/anim/enemy/dra/...") keep them under `folder`.
// Species, by model: "tt_water_spider_b" (the water strider),
// "ny_lethocerus" (the giant water bug), "ny_snakefeeder" (the dragonfly),
// "tt_leech" (both leeches' table), "su_dango" (every dango's table) and
// "tt_kid_frog" (the frog), "spiderwc" (the sound-test water spider's
// table, on "tt_water_spider_a"), "su_camel_spider" (the 360-degree
// spiders'), "tt_spider_a" (the ground spider's), "tt_water_spider_a"
// (water spider A's) and "spiderwb" (water spider B's); the plant boss's
// "su_plant_stalk", "su_plant_syokusyu_a" (arm A, each motion as long as
// its events need), "su_plant_syokusyu_b", "su_plant_flower_l",
// "su_plant_flower_s", and "plant_rik" and "plant_mirel" (the characters
// its flowers seize); the spider boss's "tt_cobalt_spider" (the waiting
// one's table names one of its files); the mantis boss's "su_mantis", and
// "mantis_rik" and "mantis_mirel" (the characters it carries off). False
// with the reason in *error for another species or a file that cannot be
// written.
bool writeSpeciesMotions(const std::string& bankDirectory, const std::string& folder, const std::string& species,
                         std::string* error);
// The files of a species' table (empty for another species).
std::set<std::string> speciesMotionNames(const std::string& species);

inline constexpr int kArmMotionFrames = 30;
// Long enough to reach the last frame a species times an event by (the
// dragonfly's launch hands over to its dash at frame 59, the giant water
// bug strikes at frame 68 of its close strike and its glide).
inline constexpr int kSpeciesMotionFrames = 70;
// The spiders walk by their motions' root: their walks and runs (a motion
// whose name holds "walk" or "run") carry the root "offset" ahead
// kWalkStep a frame, where every other motion of theirs stands still.
inline constexpr float kWalkStep = 1.0f;
bool isWalkMotion(const std::string& name);
std::set<std::string> armMotionNames();
bool writeArmMotions(const std::string& bankDirectory, const std::string& folder, std::string* error);

// Every motion file the scripted characters' animation tables name
// (game/object/ObjAiAMCharacterData.h), once each, under `folder` of the
// bank's directory, keeping the name's own folders ("char/stage_01/..."):
// a still motion of kCharacterMotionFrames frames that holds the root
// "offset" where the character acts, beside or ahead of what it follows;
// the dropping spider's lowers it from above onto that place over
// kCharacterDropFrames and holds it there to the end of its
// kCharacterDropMotionFrames. The recipe's "charactermotions FOLDER".
// False with the reason in *error when a file cannot be written.
bool writeCharacterMotions(const std::string& bankDirectory, const std::string& folder, std::string* error);
std::set<std::string> characterMotionNames();
// Two seconds an act: a wave lasts a loop of it.
inline constexpr int kCharacterMotionFrames = 120;
// The drop's loop ends when it freezes, three seconds in.
inline constexpr int kCharacterDropMotionFrames = 180;
inline constexpr int kCharacterDropFrames = 45;

}  // namespace dataset
