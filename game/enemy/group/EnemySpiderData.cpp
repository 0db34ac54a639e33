// The spider family's species table, its action names and the collision
// rows every data set shares.
#include "game/enemy/group/EnemySpiderData.h"

// Joins each spider type to its kind number, model and data set. SpiderData is indexed by TYPE, so
// its rows must keep the order of that enum. The names below are indexed by action number, and the
// damage and death code requests actions by those numbers, so an entry may not be moved.
const char* const Action_Spider_NameTbl[kSpiderActionNum] = {
    "NOTHING",     "BASE",        "NORMAL_WALK_FORWARD", "NORMAL_WALK_BACKWARD", "NORMAL_TURN_RIGHT",
    "NORMAL_TURN_LEFT", "NORMAL_RUN", "NORMAL_MAX",      "ATTACK01",             "JUMP",
    "DAMAGE01",    "DAMAGE_POSE", "DAMAGE_JC01",         "DAMAGE_SC01",          "DAMAGE_SC02",
    "DAMAGE_SS01", "DAMAGE_SS02", "DAMAGE_MC01",         "DAMAGE_MC02",          "DAMAGE_MS01",
    "DAMAGE_MS02", "DAMAGE_MAX",  "DEATH",
};

// Each row pairs a collision model with the joint it belongs to; all species rows point at this
// one array.
constexpr std::array<SpiderCollisionRow, kSpiderCollisionNum> Collision_Spider = {{
    {"enemy/tt_spider_a/col_colli_j_belly2.pvo", "j_belly2"},
    {"enemy/tt_spider_a/col_colli_j_chest.pvo", "j_chest"},
}};

namespace {
// Pasting the set name into every count and table keeps a row from mixing two sets' sizes and
// data.
#define VRB_SPIDER_ROW(kind, model, set)                                                               \
  SSpiderData {                                                                                       \
    {kind, model, Sequence_##set##_Size, Sequence_##set.data(), Animation_##set##_Size, Animation_##set.data(), \
     Collision_##set##_Size, Collision_Spider.data(), Sequence_##set##_NameTbl.data()},                \
        Action_Spider_NameTbl                                                                         \
  }
}  // namespace

// clang-format off
const SSpiderData SpiderData[TEnemySpiderBase::TYPE_NUM] = {
    VRB_SPIDER_ROW(13, "tt_spider_a.efo", Spider),
    VRB_SPIDER_ROW(18, "tt_water_spider_a.efo", SpiderWA),
    VRB_SPIDER_ROW(19, "tt_water_spider_b.efo", SpiderWB),
    VRB_SPIDER_ROW(14, "su_camel_spider.efo", Spider360),
    VRB_SPIDER_ROW(15, "su_camel_spider.efo", Spider360),
    VRB_SPIDER_ROW(16, "su_cave_spider.efo", Spider360amenbo),
    VRB_SPIDER_ROW(17, "tt_spider_a.efo", Spider360),
};
// clang-format on
#undef VRB_SPIDER_ROW
