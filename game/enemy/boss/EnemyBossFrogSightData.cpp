// The frog boss's sight sets, the sights each phase opens and the debug
// names of its phases.
#include "game/enemy/boss/EnemyBossFrogLocal.h"

namespace frogboss {

// Sight rows: {joint, offset, radius, camera value, camera kind, type}.
// Every row is a priority-3 camera target of kind 0; the two neck rows
// stand to either side of the neck joint.
using Sight = VRBEnemySightModule;
constexpr float kNeckOffset[3] = {17.21f, 1.679f, 3.144f};
const Sight::SSightData Sight_BossFrog_Oar_0[] = {
    {"j_jaw", {0, 0, 0}, 4, 0, 3, Sight::TYPE_LARGE},
};
const Sight::SSightData Sight_BossFrog_Oar_1[] = {
    {"j_jaw", {0, 0, 0}, 4, 0, 3, Sight::TYPE_LARGE},
    {"j_collar_L", {0, 0, 0}, 4, 0, 3, Sight::TYPE_NORMAL},
    {"j_collar_R", {0, 0, 0}, 4, 0, 3, Sight::TYPE_NORMAL},
};
const Sight::SSightData Sight_BossFrog_Tongue_1[] = {
    {"j_bottom_mouth_L", {0, 0, 0}, 6, 0, 3, Sight::TYPE_NORMAL},
    {"j_bottom_mouth_R", {0, 0, 0}, 6, 0, 3, Sight::TYPE_NORMAL},
};
const Sight::SSightData Sight_BossFrog_Tongue_0[] = {
    {"j_collar_L", {0, 0, 0}, 6, 0, 3, Sight::TYPE_NORMAL},
    {"j_collar_R", {0, 0, 0}, 6, 0, 3, Sight::TYPE_NORMAL},
};
const Sight::SSightData Sight_BossFrog_Tongue_2[] = {
    {"j_neck", {kNeckOffset[0], kNeckOffset[1], kNeckOffset[2]}, 4.5f, 0, 3, Sight::TYPE_NORMAL},
    {"j_neck", {kNeckOffset[0], kNeckOffset[1], -kNeckOffset[2]}, 4.5f, 0, 3, Sight::TYPE_NORMAL},
    {"j_tongue", {0, 0, 0}, 4, 0, 3, Sight::TYPE_LARGE},
    {"j_mouth_crease", {0, 0, 0}, 4, 0, 3, Sight::TYPE_NORMAL},
};
const Sight::SSightData Sight_BossFrog_Bite_1[] = {
    {"j_bottom_mouth_L", {0, 0, 0}, 6, 0, 3, Sight::TYPE_NORMAL},
    {"j_bottom_mouth_R", {0, 0, 0}, 6, 0, 3, Sight::TYPE_NORMAL},
};
const Sight::SSightData Sight_BossFrog_Bite_0[] = {
    {"j_collar_L", {0, 0, 0}, 6, 0, 3, Sight::TYPE_NORMAL},
    {"j_collar_R", {0, 0, 0}, 6, 0, 3, Sight::TYPE_NORMAL},
};
const Sight::SSightData Sight_BossFrog_Bite_2[] = {
    {"j_neck", {kNeckOffset[0], kNeckOffset[1], kNeckOffset[2]}, 3.5f, 0, 3, Sight::TYPE_NORMAL},
    {"j_neck", {kNeckOffset[0], kNeckOffset[1], -kNeckOffset[2]}, 3.5f, 0, 3, Sight::TYPE_NORMAL},
    {"j_mouth_crease", {0, 0, 0}, 4, 0, 3, Sight::TYPE_LARGE},
};
const Sight::SSightData Sight_BossFrog_Jump_0[] = {
    {"j_tongue1", {0, 0, 0}, 4, 0, 3, Sight::TYPE_LARGE},
    {"j_mouth_crease", {0, 0, 0}, 4, 0, 3, Sight::TYPE_LARGE},
};
const Sight::SSightData Sight_BossFrog_RikMirel_0[] = {
    {"j_eye_L", {0, 0, 0}, 4, 0, 3, Sight::TYPE_NORMAL},
    {"j_eye_R", {0, 0, 0}, 4, 0, 3, Sight::TYPE_NORMAL},
    {"j_tongue1", {0, 0, 0}, 4, 0, 3, Sight::TYPE_NORMAL},
};

template <size_t N>
constexpr SightSet set(const Sight::SSightData (&rows)[N]) {
  return {static_cast<int>(N), rows};
}
const SightSet Sight_BossFrog_Oar[2] = {set(Sight_BossFrog_Oar_0), set(Sight_BossFrog_Oar_1)};
const SightSet Sight_BossFrog_Tongue[3] = {set(Sight_BossFrog_Tongue_1), set(Sight_BossFrog_Tongue_0),
                                           set(Sight_BossFrog_Tongue_2)};
const SightSet Sight_BossFrog_Bite[3] = {set(Sight_BossFrog_Bite_1), set(Sight_BossFrog_Bite_0),
                                         set(Sight_BossFrog_Bite_2)};
const SightSet Sight_BossFrog_Jump[1] = {set(Sight_BossFrog_Jump_0)};
const SightSet Sight_BossFrog_RikMirel[1] = {set(Sight_BossFrog_RikMirel_0)};

// Set 0 of the tongue and bite tables is never chosen: the counted phases
// start at set 1.
//    sets                     count  counted  set  times by set    minimum both, one
const PhaseSights BossFrog_PhaseSights[11] = {
    {nullptr, 0, false, 0, {0, 0, 0}, 0, 0},                      // APPEAR
    {Sight_BossFrog_Oar, 2, false, 0, {180, 300, 0}, 0, 0},       // OAR
    {Sight_BossFrog_Oar, 2, false, 1, {180, 300, 0}, 0, 0},       // OAR2
    {Sight_BossFrog_Tongue, 3, true, 0, {0, 120, 320}, 0, 0},     // TONGUE
    {Sight_BossFrog_Bite, 3, true, 0, {0, 120, 320}, 0, 0},       // BITE
    {nullptr, 0, false, 0, {0, 0, 0}, 0, 0},                      // FROG
    {Sight_BossFrog_Jump, 1, false, 0, {120, 0, 0}, 120, 150},    // JUMP
    {Sight_BossFrog_RikMirel, 1, false, 0, {360, 0, 0}, 0, 0},    // 2P
    {Sight_BossFrog_Tongue, 3, true, 0, {0, 120, 320}, 0, 0},     // TONGUE_2
    {nullptr, 0, false, 0, {0, 0, 0}, 0, 0},                      // LAST
    {nullptr, 0, false, 0, {0, 0, 0}, 0, 0},                      // END
};

const char* BossFrog_PhaseNameTbl[11] = {"APPEAR", "OAR",  "OAR2",     "TONGUE", "BITE", "FROG",
                                         "JUMP",   "2P",   "TONGUE_2", "LAST",   "END"};
const char* BossFrog_SubPhaseNameTbl[6] = {"INIT",           "PREPARE_EVENT",        "WAIT_BEGIN_EVENT",
                                           "IN_EVENT",       "FINISH_EVENT_SUCCESS", "FINISH_EVENT_FAIL"};

}  // namespace frogboss
