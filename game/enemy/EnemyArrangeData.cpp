/*
 * Holds, for each enemy kind, an ordered list of arrangement point names with an optional number,
 * and hands out one entry by kind and position. Each array becomes a pointer and a count through
 * row, strEnemyArrangeData lines these up by kind, and VRBEnemyArrange_getStrKey is the checked
 * way in. Positions are part of the data: inserting or removing an entry renumbers those after it.
 * The keys follow the "<area>__<kind>__<name>" pattern of the control models' bones, so they can
 * serve as patterns for the look-ups in EnemyArrange.cpp, which find a point only while its area
 * is active.
 */
#include "game/enemy/EnemyArrangeData.h"

#include <limits>

#include "game/shell/debug/Console.h"

namespace {

// Each kind's entries: {bone key, parameter}; -1 where the key carries no
// parameter. Kinds without points hold the one entry "none data".
constexpr VRBArrangeDataEntry k_btfly_mini[] = {
    {"none data", -1},
};
// Position 1 is the cave04 key, 2 cave05 and 3 villa01a. A request for position 5 becomes index 4,
// is reported, and wraps to 4 % 3 = 1, the cave05 key.
constexpr VRBArrangeDataEntry k_dango[] = {
    {"parts01b_05__gaz__q0378pdngz01cave04", -1},
    {"parts01b_05__gaz__q0378pdngz01cave05", -1},
    {"parts01a__gaz__q0686pdngz01villa01a", -1},
};
// The same three keys in the same order as k_dango, but in an array of its own: a change to one
// list does not reach the other, so both need editing if they are to stay alike.
constexpr VRBArrangeDataEntry k_dango_white[] = {
    {"parts01b_05__gaz__q0378pdngz01cave04", -1},
    {"parts01b_05__gaz__q0378pdngz01cave05", -1},
    {"parts01a__gaz__q0686pdngz01villa01a", -1},
};
// The two keys lie in the same area but name different bones, one of kind gaz and one of kind nrm.
// Neither is a substring of the other, so a search for one does not find the other.
constexpr VRBArrangeDataEntry k_dragonfly[] = {
    {"parts03a_02__gaz__q0386pspcw01cliff03", -1},
    {"parts03a_02__nrm__tnbf03cliff03", -1},
};
// The placeholder counts as one entry, so position 1 is valid here and returns "none data" with -1
// without an error message. The text has no "__" separators, which sets it apart from real keys.
// When points are added it has to be replaced, not kept, or it stays at position 1.
constexpr VRBArrangeDataEntry k_fish_micro[] = {
    {"none data", -1},
};
// The kinds are mixed within an area, so a position says nothing about whether the key is a gaz or
// an nrm point. There are twelve entries: position 12 is the gaz key of villa01, and position 13
// is reported and wraps to the first entry.
constexpr VRBArrangeDataEntry k_flea[] = {
    {"parts01c__gaz__q0386pflen01cave01", -1},
    {"parts01c__nrm__flen01cave01", -1},
    {"parts01c__nrm__flen01cave02", -1},
    {"parts01c__gaz__q0386pflen01cave03", -1},
    {"parts01c__nrm__flen01cave03", -1},
    {"parts01c__nrm__flen01cave04", -1},
    {"parts01c__gaz__q0386psrnz01cave01a", -1},
    {"parts01c__gaz__q0386psrnz01cave01b", -1},
    {"parts01a__nrm__flen01villa01", -1},
    {"parts01a__nrm__flen01villa02", -1},
    {"parts01a__nrm__flen01villa03", -1},
    {"parts01a__gaz__q0337pflen01villa01", -1},
};
// Here the nrm keys of an area come before its gaz keys, unlike in k_dango or k_leech, where
// position 1 is a gaz key. The first gaz key is at position 28, after the 27 nrm keys of parts03b.
// Code that wants a certain kind has to look at the key and not assume a fixed place.
constexpr VRBArrangeDataEntry k_frog[] = {
    {"parts03b__nrm__flsz01ship01a", -1},
    {"parts03b__nrm__flsz01ship01b", -1},
    {"parts03b__nrm__flsz01ship01c", -1},
    {"parts03b__nrm__flsz01ship01d", -1},
    {"parts03b__nrm__flsz01ship01e", -1},
    {"parts03b__nrm__flsz01ship01f", -1},
    {"parts03b__nrm__flsj06ship02a", -1},
    {"parts03b__nrm__flsj06ship02b", -1},
    {"parts03b__nrm__flsj06ship02c", -1},
    {"parts03b__nrm__flsj06ship02d", -1},
    {"parts03b__nrm__flsj06ship02e", -1},
    {"parts03b__nrm__flsj06ship02f", -1},
    {"parts03b__nrm__flsj06ship02g", -1},
    {"parts03b__nrm__flsj06ship02h", -1},
    {"parts03b__nrm__flsj06ship03a", -1},
    {"parts03b__nrm__flsj06ship03b", -1},
    {"parts03b__nrm__flsj06ship03c", -1},
    {"parts03b__nrm__flsj06ship03d", -1},
    {"parts03b__nrm__flsj06ship03e", -1},
    {"parts03b__nrm__flsj06ship03f", -1},
    {"parts03b__nrm__flsj06ship03g", -1},
    {"parts03b__nrm__flsj06ship04a", -1},
    {"parts03b__nrm__flsj06ship04b", -1},
    {"parts03b__nrm__flsj06ship05a", -1},
    {"parts03b__nrm__flsj06ship05b", -1},
    {"parts03b__nrm__flsj06ship05c", -1},
    {"parts03b__nrm__flsj06ship05d", -1},
    {"parts03b__gaz__q0134pflsz01ship01a", -1},
    {"parts03b__gaz__q0258pflsj06ship02a", -1},
    {"parts03b__gaz__q0386pflsj06ship03a", -1},
    {"parts03b__gaz__q0604pflsj06ship04a", -1},
    {"parts03b__gaz__q0725pj06ship05a", -1},
    {"parts02a__nrm__flsz01villa01a", -1},
    {"parts02a__nrm__flsz01villa01b", -1},
    {"parts02a__nrm__flsz01villa01c", -1},
    {"parts02a__nrm__flsz01villa01d", -1},
    {"parts02a__gaz__q0453pflsz01villa01a", -1},
};
constexpr VRBArrangeDataEntry k_gerris[] = {
    {"none data", -1},
};
// The whole key is needed to tell these points apart. The shortened pattern "horf01marsh04" is a
// substring of four of the keys: the gaz one, the nrm one of parts01a, and marsh04d and marsh04e
// of parts01c.
constexpr VRBArrangeDataEntry k_horsefly[] = {
    {"parts01a__gaz__q0890phorf01marsh04", -1},
    {"parts01a__nrm__horf01marsh04", -1},
    {"parts01a__nrm__horf01marsh05", -1},
    {"parts01a__nrm__horf01marsh06", -1},
    {"parts01c__nrm__horf01marsh04d", -1},
    {"parts01c__nrm__horf01marsh04e", -1},
};
// The gaz name is not simply the nrm name with another kind: it has "q0547p" in front of
// "letz01villa01". Replacing "gaz" by "nrm" in a key therefore does not give the key of the other
// entry.
constexpr VRBArrangeDataEntry k_lethocerus[] = {
    {"parts02a__gaz__q0547pletz01villa01", -1},
    {"parts02a__nrm__letz01villa01", -1},
};
// Every entry is a gaz point. The ending "pleew04marsh06" occurs under both parts01b and parts02c,
// so a search without the area part could match either while both areas are active.
constexpr VRBArrangeDataEntry k_leech[] = {
    {"parts01a__gaz__q0000pleew02marsh01", -1},
    {"parts01b__gaz__q0781pleew04marsh01", -1},
    {"parts01b__gaz__q0781pleew04marsh06", -1},
    {"parts02c__gaz__q0250pleew03marsh01", -1},
    {"parts02c__gaz__q0250pleew04marsh06", -1},
    {"parts02a__gaz__q0094pleew03villa01", -1},
};
constexpr VRBArrangeDataEntry k_seed[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_sphere[] = {
    {"none data", -1},
};
// The parameter belongs to the single entry and not to the kind: positions 1, 2 and 5 give 10, 11
// and 12, the rest -1. The names forest01 and forest02 with the prefix spnw01 occur under both
// parts01b_03 and parts03a_01, so only the area part separates those keys.
constexpr VRBArrangeDataEntry k_spider[] = {
    {"parts01b_03__nrm__spnw01forest01", 10},
    {"parts01b_03__nrm__spnw01forest02", 11},
    {"parts01b_03__nrm__spnj01forest03", -1},
    {"parts01b_03__nrm__spnw01forest04", -1},
    {"parts01b_03__nrm__spnj01forest05", 12},
    {"parts03a_01__nrm__spnw01forest01", -1},
    {"parts03a_01__nrm__spnw01forest02", -1},
    {"parts03a_01__nrm__spnw01forest03", -1},
};
// Keys are grouped by area, and rly keys mostly extend the name of an nrm key, as spcj03cave04a_01
// does spcj03cave04a. Some keys are also the beginning of others: the one ending in cave01_02 is a
// substring of those ending in cave01_02a and cave01_02b. As a search pattern it matches all three
// bones, and a search with n = 1 takes the nearest. The only parameters are the 15s of the
// thirteen parts02d entries, at positions 116 to 128.
constexpr VRBArrangeDataEntry k_spider360[] = {
    {"parts01b_01__gaz__q0206pspcw01cave01", -1},
    {"parts01b_01__nrm__spcw01cave01", -1},
    {"parts01b_01__rly__spcw01cave01_02", -1},
    {"parts01b_01__rly__spcw01cave01_02a", -1},
    {"parts01b_01__rly__spcw01cave01_02b", -1},
    {"parts01b_01__rly__spcw01cave02_02", -1},
    {"parts01b_01__nrm__spcw01cave02", -1},
    {"parts01b_01__rly__spcw01cave01_01", -1},
    {"parts01b_01__rly__spcw01cave02_01", -1},
    {"parts01b_01__nrm__spcw01cave03a", -1},
    {"parts01b_01__nrm__spcw01cave03b", -1},
    {"parts01b_01__gaz__q0206pspcw01cave04", -1},
    {"parts01b_01__nrm__spcj03cave04a", -1},
    {"parts01b_01__nrm__spcj03cave04b", -1},
    {"parts01b_01__nrm__spcj03cave04c", -1},
    {"parts01b_01__nrm__spcj03cave04d", -1},
    {"parts01b_01__rly__spcj03cave04a_01", -1},
    {"parts01b_01__rly__spcj03cave04b_01", -1},
    {"parts01b_01__rly__spcj03cave04c_01", -1},
    {"parts01b_01__rly__spcj03cave04d_01", -1},
    {"parts01b_02__gaz__q0196pspch01cave01", -1},
    {"parts01b_02__nrm__spch01cave01a", -1},
    {"parts01b_02__nrm__spch01cave01b", -1},
    {"parts01b_02__nrm__spch01cave01c", -1},
    {"parts01b_02__rly__spch01cave01a_02", -1},
    {"parts01b_02__rly__spch01cave01b_02", -1},
    {"parts01b_02__rly__spch01cave01c_02", -1},
    {"parts01b_02__rly__spch01cave01a_01", -1},
    {"parts01b_02__rly__spch01cave01b_01", -1},
    {"parts01b_02__rly__spch01cave01c_01", -1},
    {"parts01b_02__nrm__spcw01cave02", -1},
    {"parts01b_02__nrm__spcw01cave03", -1},
    {"parts01b_02__rly__spcw01cave03_01", -1},
    {"parts01b_02__gaz__q0459psrnz01cave03", -1},
    {"parts01b_03__gaz__q0064pspcy01cave01", -1},
    {"parts01b_03__nrm__spcy01cave01a", -1},
    {"parts01b_03__nrm__spcy01cave01b", -1},
    {"parts01b_03__nrm__spcy01cave01c", -1},
    {"parts01b_03__gaz__q0221pspcw01cave02", -1},
    {"parts01b_03__nrm__spcw01cave02a", -1},
    {"parts01b_03__nrm__spcw01cave02b", -1},
    {"parts01b_03__nrm__spcw01cave02c", -1},
    {"parts01b_03__nrm__spcw01cave02d", -1},
    {"parts01b_03__rly__spcw01cave02a_02a", -1},
    {"parts01b_03__rly__spcw01cave02b_02b", -1},
    {"parts01b_03__rly__spcw01cave02c_02c", -1},
    {"parts01b_03__rly__spcw01cave02d_02d", -1},
    {"parts01b_03__rly__spcw01cave02a_01", -1},
    {"parts01b_03__rly__spcw01cave02b_01", -1},
    {"parts01b_03__rly__spcw01cave02c_01", -1},
    {"parts01b_03__rly__spcw01cave02d_01", -1},
    {"parts01b_03__nrm__spcw01cave03", -1},
    {"parts01b_03__nrm__spcw01cave04", -1},
    {"parts01b_03__gaz__q0433pspcw01cave05", -1},
    {"parts01b_03__nrm__spcw01cave05a", -1},
    {"parts01b_03__nrm__spcw01cave05b", -1},
    {"parts01b_03__nrm__spcw01cave05c", -1},
    {"parts01b_03__rly__spcw01cave05a_01", -1},
    {"parts01b_03__rly__spcw01cave05b_01", -1},
    {"parts01b_03__rly__spcw01cave05c_01", -1},
    {"parts01b_03__gaz__q0810pspcw01cave06", -1},
    {"parts01b_03__nrm__spcw01cave06", -1},
    {"parts01b_03__rly__spcw01cave06_03a", -1},
    {"parts01b_03__rly__spcw01cave06_03b", -1},
    {"parts01b_03__rly__spcw01cave06_02a", -1},
    {"parts01b_03__rly__spcw01cave06_02b", -1},
    {"parts01b_03__nrm__spcw01cave07", -1},
    {"parts01b_03__nrm__spcw01cave08", -1},
    {"parts01b_03__nrm__spcw01cave09", -1},
    {"parts01b_03__rly__spcw01cave07_01a", -1},
    {"parts01b_03__rly__spcw01cave07_01b", -1},
    {"parts01b_03__rly__spcw01cave07_a01a", -1},
    {"parts01b_04__gaz__q0213pspcw01cave01", -1},
    {"parts01b_04__nrm__spcw01cave01a", -1},
    {"parts01b_04__nrm__spcw01cave01b", -1},
    {"parts01b_04__rly__spcw01cave01a_01", -1},
    {"parts01b_04__rly__spcw01cave01b_01", -1},
    {"parts01c__gaz__q0386pspch01cave05", -1},
    {"parts01c__nrm__spch01cave05a", -1},
    {"parts01c__nrm__spch01cave05b", -1},
    {"parts01c__nrm__spch01cave05c", -1},
    {"parts01c__nrm__spch01cave05d", -1},
    {"parts01c__nrm__spch01cave05e", -1},
    {"parts01c__rly__spcw01cave05a_02", -1},
    {"parts01c__rly__spcw01cave05b_02", -1},
    {"parts01c__rly__spcw01cave05c_02", -1},
    {"parts01c__rly__spcw01cave05d_02", -1},
    {"parts01c__rly__spcw01cave05a_01", -1},
    {"parts01c__rly__spcw01cave05b_01", -1},
    {"parts01c__rly__spcw01cave05c_01", -1},
    {"parts01c__rly__spcw01cave05d_01", -1},
    {"parts01c__gaz__q0386pspcw01cave06", -1},
    {"parts01c__nrm__spcw01cave06", -1},
    {"parts01c__rly__spcw01cave06_01a", -1},
    {"parts01c__rly__spcw01cave06_01b", -1},
    {"parts01c__nrm__spcw01cave07", -1},
    {"parts01c__rly__spcw01cave07_01a", -1},
    {"parts01c__rly__spcw01cave07_01b", -1},
    {"parts01c__gaz__q0386psrnz01cave06", -1},
    {"parts01d_03__gaz__q0329psrnz01cave01", -1},
    {"parts01d_03__gaz__q0329pspcx01cave01", -1},
    {"parts01d_03__nrm__spcx01cave01", -1},
    {"parts01d_03__nrm__spcx01cave02", -1},
    {"parts01d_03__rly__spcx01cave01_03", -1},
    {"parts01d_03__rly__spcx01cave02_03", -1},
    {"parts01d_03__rly__spcx01cave01_02a", -1},
    {"parts01d_03__rly__spcx01cave01_02b", -1},
    {"parts01d_03__rly__spcx01cave01_02c", -1},
    {"parts01d_03__rly__spcx01cave01_02d", -1},
    {"parts01d_03__rly__spcx01cave01_02e", -1},
    {"parts01d_03__rly__spcx01cave01_01a", -1},
    {"parts01d_03__rly__spcx01cave01_01b", -1},
    {"parts01d_03__rly__spcx01cave01_01c", -1},
    {"parts01d_03__rly__spcx01cave01_01d", -1},
    {"parts01d_03__rly__spcx01cave01_01e", -1},
    {"parts02d__nrm__spdx01cave01a", 15},
    {"parts02d__nrm__spdx01cave01b", 15},
    {"parts02d__nrm__spdx01cave01c", 15},
    {"parts02d__nrm__spdx01cave01g", 15},
    {"parts02d__nrm__spdx01cave01h", 15},
    {"parts02d__nrm__spdx01cave01i", 15},
    {"parts02d__nrm__spdx01cave01j", 15},
    {"parts02d__nrm__spdx01cave01k", 15},
    {"parts02d__nrm__spdx01cave01l", 15},
    {"parts02d__nrm__spdx01cave01m", 15},
    {"parts02d__nrm__spdx01cave01n", 15},
    {"parts02d__nrm__spdx01cave01o", 15},
    {"parts02d__nrm__spdx01cave01p", 15},
    {"parts03a_01__gaz__q0808pspch01cave01", -1},
    {"parts03a_01__nrm__spch01cave01a", -1},
    {"parts03a_01__rly__spch01cave01a_01a", -1},
    {"parts03a_01__rly__spch01cave01a_01b", -1},
    {"parts03a_01__rly__spch01cave01a_01c", -1},
    {"parts03a_01__rly__spch01cave01a_01d", -1},
    {"parts03a_01__nrm__spch01cave01b", -1},
    {"parts03a_01__nrm__spch01cave01c", -1},
    {"parts03a_01__gaz__q0808pspch01cave02", -1},
    {"parts03a_01__nrm__spch01cave02a", -1},
    {"parts03a_01__rly__spch01cave02a_01a", -1},
    {"parts03a_01__rly__spch01cave02a_01c", -1},
    {"parts03a_01__rly__spch01cave02a_01d", -1},
    {"parts03a_01__rly__spch01cave02a_01e", -1},
    {"parts03a_01__rly__spch01cave02a_01f", -1},
    {"parts03a_01__nrm__spch01cave02b", -1},
    {"parts03a_01__nrm__spch01cave02c", -1},
    {"parts03a_01__nrm__spch01cave02d", -1},
    {"parts03a_02__gaz__q0102pspcw01stairs01", -1},
    {"parts03a_02__nrm__spcw01stairs01a", -1},
    {"parts03a_02__rly__spcw01stairs01a_02a", -1},
    {"parts03a_02__rly__spcw01stairs01a_02b", -1},
    {"parts03a_02__rly__spcw01stairs01a_01a", -1},
    {"parts03a_02__rly__spcw01stairs01a_01b", -1},
    {"parts03a_02__gaz__q0102pspcw01stairs02", -1},
    {"parts03a_02__nrm__spcw01stairs02", -1},
    {"parts03a_02__gaz__q0102pspcw01stairs03", -1},
    {"parts03a_02__nrm__spcw01stairs03a", -1},
    {"parts03a_02__nrm__spcw01stairs03b", -1},
    {"parts03a_02__gaz__q0249psrnz01stairs03", -1},
    {"parts03a_02__gaz__q0386pspcw01cliff01", -1},
    {"parts03a_02__nrm__spcw01cliff01", -1},
    {"parts03a_02__rly__spcw01cliff01_01a", -1},
    {"parts03a_02__rly__spcw01cliff01_01b", -1},
    {"parts03a_02__rly__spcw01cliff01_01c", -1},
    {"parts03a_02__gaz__q0386pspcw01cliff02", -1},
    {"parts03a_02__nrm__spcw01cliff02a", -1},
    {"parts03a_02__nrm__spcw01cliff02b", -1},
    {"parts03a_02__rly__spcw01cliff02a_01", -1},
    {"parts03a_02__rly__spcw01cliff02b_01", -1},
};
// Having its own array, this kind does not fall back on the keys of k_spider360; asking for its
// points gives "none data".
constexpr VRBArrangeDataEntry k_spider360p[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_spider360amenbo[] = {
    {"none data", -1},
};
// Only positions 14 and 15 carry a parameter, 26 for villa01g and 25 for villa01h, so the numbers
// do not rise with the position. The gaz key just before them, at position 13, has -1 like every
// gaz and rly key in these lists. Callers have to treat -1 as absent and not as a number to use.
constexpr VRBArrangeDataEntry k_spider5[] = {
    {"parts01a__gaz__q0168pspfw01villa01a", -1},
    {"parts01a__nrm__spfw01villa01a", -1},
    {"parts01a__nrm__spfw01villa01b", -1},
    {"parts01a__nrm__spfw01villa01c", -1},
    {"parts01a__nrm__spfw01villa01d", -1},
    {"parts01a__nrm__spfw01villa01e", -1},
    {"parts01a__nrm__spfw01villa01f", -1},
    {"parts01a__rly__spfw01villa01a_02", -1},
    {"parts01a__rly__spfw01villa01a_01", -1},
    {"parts01a__rly__spfw01villa01c_01", -1},
    {"parts01a__rly__spfw01villa01e_02", -1},
    {"parts01a__rly__spfw01villa01e_01", -1},
    {"parts01a__gaz__q0169pspfj02villa01g", -1},
    {"parts01a__nrm__spfj02villa01g", 26},
    {"parts01a__nrm__spfj02villa01h", 25},
    {"parts01a__gaz__q0446pspfw01villa02a", -1},
    {"parts01a__nrm__spfw01villa02a", -1},
    {"parts01a__nrm__spfw01villa02b", -1},
    {"parts01a__nrm__spfw01villa02c", -1},
    {"parts01a__nrm__spfw01villa02d", -1},
    {"parts01a__nrm__spfw01villa02e", -1},
    {"parts01a__nrm__spfw01villa02f", -1},
    {"parts01a__nrm__spfw01villa02g", -1},
    {"parts01a__nrm__spfw01villa02h", -1},
    {"parts01a__rly__spfw01villa02a_01", -1},
    {"parts01a__rly__spfw01villa02b_01", -1},
    {"parts01a__rly__spfw01villa02c_02", -1},
    {"parts01a__rly__spfw01villa02c_01", -1},
    {"parts01a__rly__spfw01villa02d_01", -1},
    {"parts01a__rly__spfw01villa02e_01", -1},
    {"parts01a__rly__spfw01villa02f_01", -1},
    {"parts03b__nrm__spfw01villa01", -1},
    {"parts03b__nrm__spfw01villa02", -1},
    {"parts03c__nrm__spfw01villa03", -1},
    {"parts03c__nrm__spfw01villa04", -1},
    {"parts03c__rly__spfw01villa03_01", -1},
    {"parts03c__rly__spfw01villa04_01", -1},
    {"parts05a_01__nrm__spfw01road01", -1},
    {"parts05a_01__nrm__spfw01road02", -1},
    {"parts08a__gaz__q0843pspfw01ruin01a", -1},
    {"parts08a__nrm__spfw01ruin01", -1},
    {"parts08a__nrm__spfw01ruin02a", -1},
    {"parts08a__nrm__spfw01ruin03", -1},
    {"parts08a__nrm__spfw01ruin04", -1},
    {"parts08a__nrm__spfw01ruin05a", -1},
    {"parts08a__nrm__spfw01ruin05b", -1},
    {"parts08a__rly__spfw01ruin01_02", -1},
    {"parts08a__rly__spfw01ruin01_01", -1},
    {"parts08a__rly__spfw01ruin03_02", -1},
    {"parts08a__rly__spfw01ruin03_01", -1},
    {"parts08a__gaz__q0910pspfw01ruin10a", -1},
    {"parts08a__nrm__spfw01ruin10a", -1},
    {"parts08a__nrm__spfw01ruin10b", -1},
    {"parts08a__nrm__spfw01ruin10c", -1},
    {"parts08a__nrm__spfw01ruin10d", -1},
    {"parts08a__nrm__spfw01ruin10e", -1},
    {"parts08a__rly__spfw01ruin10a_02", -1},
    {"parts08a__rly__spfw01ruin10a_01", -1},
    {"parts08a__rly__spfw01ruin10d_02", -1},
    {"parts08a__rly__spfw01ruin10d_01", -1},
};
// In this list each nrm key with "spaj" in its name has a parameter and each one with "spaw" has
// -1. Parameters may repeat: positions 7 to 10 all give 13, and positions 12, 13 and 23 give 19. A
// parameter therefore cannot be used to find an entry again.
constexpr VRBArrangeDataEntry k_water_spider_a[] = {
    {"parts01a__gaz__q0160pspaj03marsh04", -1},
    {"parts01a__nrm__spaj03marsh04", 12},
    {"parts01a__nrm__spaj03marsh05", 11},
    {"parts01c__gaz__q0195pspaw01marsh01", -1},
    {"parts01c__nrm__spaw01marsh01a", -1},
    {"parts01c__nrm__spaw01marsh01b", -1},
    {"parts01c__nrm__spaj03marsh01c", 13},
    {"parts01c__nrm__spaj03marsh01d", 13},
    {"parts01c__nrm__spaj03marsh01e", 13},
    {"parts01c__nrm__spaj03marsh01f", 13},
    {"parts01c__gaz__q0195pspaw01marsh02", -1},
    {"parts01c__nrm__spaj01marsh02a", 19},
    {"parts01c__nrm__spaj01marsh02b", 19},
    {"parts01c__gaz__q0195pspaw01marsh03", -1},
    {"parts01c__nrm__spaw01marsh03a", -1},
    {"parts01c__nrm__spaw01marsh03b", -1},
    {"parts01c__nrm__spaw01marsh03c", -1},
    {"parts01c__gaz__q0430pspaw01marsh04a", -1},
    {"parts01c__nrm__spaw01marsh04a", -1},
    {"parts01c__nrm__spaw01marsh04b", -1},
    {"parts01c__nrm__spaw01marsh04c", -1},
    {"parts01c__gaz__q0430pspaj01marsh05", -1},
    {"parts01c__nrm__spaj01marsh05a", 19},
};
constexpr VRBArrangeDataEntry k_water_spider_b[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_bossBtfly[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_bossFrog[] = {
    {"none data", -1},
};
// Position 1 is the gaz key and position 2 the nrm key, both in area parts01b. Position 3 is
// reported and wraps back to the gaz key.
constexpr VRBArrangeDataEntry k_bossSpider[] = {
    {"parts01b__gaz__q0393pbspz01villa01", -1},
    {"parts01b__nrm__bspz01villa01", -1},
};
constexpr VRBArrangeDataEntry k_boss_mantis[] = {
    {"none data", -1},
};
// Positions 3 and 4 differ only in "pzouz01" against "psrnz01", so a pattern must include that
// part of the name to choose between the two ruin02 points.
constexpr VRBArrangeDataEntry k_boss_plant[] = {
    {"parts08b__gaz__q0615pzouz01ruin01a", -1},
    {"parts08b__gaz__q0615pzouz01ruin01b", -1},
    {"parts08b__gaz__q0615pzouz01ruin02", -1},
    {"parts08b__gaz__q0615psrnz01ruin02", -1},
    {"parts08b__gaz__q0615pzouz01ruin03", -1},
};
// Real entries can take the place of a placeholder without touching the table below, because row
// reads the new length from the array itself.
constexpr VRBArrangeDataEntry k_plant_arm_a[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_plant_arm_b[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_plant_flower_l[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_plant_flower_s[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_sample[] = {
    {"none data", -1},
};
constexpr VRBArrangeDataEntry k_spiderwc[] = {
    {"none data", -1},
};

// N is deduced from the array, so the count cannot drift from the entries. It is at least 1, since
// an array cannot have length zero, and the remainder in VRBEnemyArrange_getStrKey depends on
// that. The row keeps a pointer, not a copy; the arrays have static storage, so the pointer is
// valid for the whole run.
template <size_t N>
constexpr VRBArrangeDataRow row(const VRBArrangeDataEntry (&entries)[N]) {
  return {entries, static_cast<int>(N)};
}

// Equal to the placeholder entries, so a caller with an illegal kind gets the same answer as one
// whose kind has no points. The console message is the only difference.
constexpr VRBArrangeDataEntry kNone = {"none data", -1};

}  // namespace

// The row's place is the kind's number, so the order must follow the enemy kinds: k_btfly_mini is
// kind 0, k_spider 13 and k_spiderwc 30. to_array takes its size from the list, so a missing or
// extra row does not compile, whereas a plain initializer would leave missing rows with a count of
// 0. Two swapped rows do compile and would silently exchange the keys of two kinds.
const std::array<VRBArrangeDataRow, VRB_ENEMY_KIND_NUM> strEnemyArrangeData = std::to_array<VRBArrangeDataRow>({
    row(k_btfly_mini),
    row(k_dango),
    row(k_dango_white),
    row(k_dragonfly),
    row(k_fish_micro),
    row(k_flea),
    row(k_frog),
    row(k_gerris),
    row(k_horsefly),
    row(k_lethocerus),
    row(k_leech),
    row(k_seed),
    row(k_sphere),
    row(k_spider),
    row(k_spider360),
    row(k_spider360p),
    row(k_spider360amenbo),
    row(k_spider5),
    row(k_water_spider_a),
    row(k_water_spider_b),
    row(k_bossBtfly),
    row(k_bossFrog),
    row(k_bossSpider),
    row(k_boss_mantis),
    row(k_boss_plant),
    row(k_plant_arm_a),
    row(k_plant_arm_b),
    row(k_plant_flower_l),
    row(k_plant_flower_s),
    row(k_sample),
    row(k_spiderwc),
});

void VRBEnemyArrange_getStrKey(int kind, int n, const char** key, int* parameter) {
  // The lowest entry has no index below it; it is refused as any entry
  // below 1 is.
  int i = n > std::numeric_limits<int>::min() ? n - 1 : -1;
  // This test has to come before the table is indexed, because operator[] of std::array is not
  // required to check its range. There is no row to correct to, so the answer is kNone. Either
  // output pointer may be null when the caller wants only the other value.
  if (!vrbIsEnemyKind(kind)) {
    g_dbgConsole.errPrintf("Illegal Index(ArrangeData)enemyID:%d dataID:%d\n", kind, i);
    if (key != nullptr) *key = kNone.key;
    if (parameter != nullptr) *parameter = kNone.parameter;
    return;
  }
  const VRBArrangeDataRow& r = strEnemyArrangeData[kind];
  if (i < 0 || i >= r.count) {
    g_dbgConsole.errPrintf("Illegal Index(ArrangeData)enemyID:%d dataID:%d\n", kind, i);
    // A position below 1 goes to the first entry, and one past the end wraps round. In k_spider
    // with 8 entries, n = 0 gives index 0, n = 9 gives 8 % 8 = 0 and n = 12 gives 11 % 8 = 3. The
    // caller always gets an existing entry, and the console messages are the only sign that the
    // request was out of range. They print the index counted from 0, one less than n.
    i = i < 0 ? 0 : i % r.count;
    g_dbgConsole.errPrintf("modified to index:%d\n", i);
  }
  if (key != nullptr) *key = r.entries[i].key;
  if (parameter != nullptr) *parameter = r.entries[i].parameter;
}
