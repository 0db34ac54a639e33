// The tables of the spider boss's lanterns, their debris and its jaw chains.
#include "game/enemy/boss/EnemyBossSpiderProps.h"

namespace {

// All 22 rows share this model; the skeleton name selects the lantern kind and the arrangement key
// its place. A row's position is the index that breakLantern, isAlive and getMatrix take: 0 to 11
// are tourou01, 12 to 17 tourou02 and 18 to 21 tourou03, so index 12 is the row keyed
// tourou02_01a. Reordering rows therefore renumbers lanterns. The table has a fixed size: an extra
// row does not compile, but a removed one leaves a last row of null pointers unless
// kTourouTableSize is lowered with it.
constexpr const char* kTourouModel = "accessories/stage01/tourou/tourou.efo";

}  // namespace

// {scene database, skeleton, collision file, arrangement key}
const TPlacedObject::SDataTable TourouTable[kTourouTableSize] = {
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_01a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_02a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_03a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_04a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_05a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_06a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_07a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_08a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_09a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_10a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_11a"},
    {kTourouModel, "tourou01", "accessories/stage1/col_colli_tourou01.pvo", "tourou01_12a"},
    {kTourouModel, "tourou02", "accessories/stage1/col_colli_tourou02.pvo", "tourou02_01a"},
    {kTourouModel, "tourou02", "accessories/stage1/col_colli_tourou02.pvo", "tourou02_02a"},
    {kTourouModel, "tourou02", "accessories/stage1/col_colli_tourou02.pvo", "tourou02_03a"},
    {kTourouModel, "tourou02", "accessories/stage1/col_colli_tourou02.pvo", "tourou02_04a"},
    {kTourouModel, "tourou02", "accessories/stage1/col_colli_tourou02.pvo", "tourou02_05a"},
    {kTourouModel, "tourou02", "accessories/stage1/col_colli_tourou02.pvo", "tourou02_06a"},
    {kTourouModel, "tourou03", "accessories/stage1/col_colli_tourou03.pvo", "tourou03_01a"},
    {kTourouModel, "tourou03", "accessories/stage1/col_colli_tourou03.pvo", "tourou03_02a"},
    {kTourouModel, "tourou03", "accessories/stage1/col_colli_tourou03.pvo", "tourou03_03a"},
    {kTourouModel, "tourou03", "accessories/stage1/col_colli_tourou03.pvo", "tourou03_04a"},
};

// {collision file, node, life, damage}: the life and damage used are foa's.
const TFlyingObject::SDataTable FlyingObject_BossSpider[kFlyingObjectBossSpiderSize] = {
    {"stage1/collision/accessories/stage1/col_colli_hahen_L01.pvo", "hahen_L01", 30, 15},
    {"stage1/collision/accessories/stage1/col_colli_hahen_M01.pvo", "hahen_M01", 20, 13},
    {"stage1/collision/accessories/stage1/col_colli_hahen_S01.pvo", "hahen_S01", 10, 10},
    {"stage1/collision/accessories/stage1/col_colli_hahen_S02.pvo", "hahen_S02", 10, 10},
    {"stage1/collision/accessories/stage1/col_colli_hahen_S03.pvo", "hahen_S03", 10, 10},
    {"stage1/collision/accessories/stage1/col_colli_dodai.pvo", "dodai", 2560, 10},
};

// {node, life, damage, attacks}: the base (dodai) never attacks and never
// moves; its life keeps it from being shot away.
const TFlyingObject::SFoa foa[kFlyingObjectBossSpiderSize] = {
    {"hahen_L01", 30, 15, 1}, {"hahen_M01", 20, 13, 1}, {"hahen_S01", 10, 10, 1},
    {"hahen_S02", 10, 10, 1}, {"hahen_S03", 10, 10, 1}, {"dodai", 2560, 10, 0},
};

// One chain per side of the jaw, found by joint name, so these strings must match the owner's
// model exactly. The same two joints also carry sights in the side attack and stage-5 jump sets,
// so a renamed joint has to be changed there as well. Another chain needs kChainBossSpiderSize
// raised first; a size larger than the list would leave a row with a null joint.
const CChainHandler::SInitData Chain_BossSpider[kChainBossSpiderSize] = {{"j_jaw3_L"}, {"j_jaw3_R"}};
