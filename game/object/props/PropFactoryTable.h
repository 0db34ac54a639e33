// The prop factory's rows: one table per prop type, each with its count of
// random variants and its fallback row, and the four launch profiles.
// Private to the factory (PropFactory.cpp) and its tests, the data set's
// among them (every file a row names is in the set).
#pragma once

#include <array>

namespace props {

// How a row builds its object.
enum class OsoClass { kNone, kSphere, kUpright, kCoin, kRope, kEffect, kBurning };
// Before construction: the model's scene database gets no shadow call
// (shade type 1), receives shadows (shade 0), or casts without receiving
// (shade 0).
enum class OsoShade { kNormal, kReceiver, kCasterOff };
// How many props a death slot makes: a fixed count, 1 or 2 (1 + the lowest
// bit of a draw), 1 to 4 (1 + the low two bits of a draw).
enum class OsoCount { kFixed, kOneOrTwo, kOneToFour };
// The launch after construction.
enum class OsoProfile { kNone, kTossed, kTossedLight, kStanding, kFloating };

struct OsoDeath {
  int type = -1;  // -1: none
  int variant = 0;
  int count = 0;
  OsoCount rule = OsoCount::kFixed;
};

inline constexpr float kOffsetRadius = -1.0e9f;  // model offset y: minus the radius
inline constexpr int kOsoCrashSound = 0xFF4802;

//   model, radius, model offset y, shade, crash effect ("" none), crash
//   sound, HP (-1 never breaks), death props, detach on hit, tilt radii
//   (0: no tilt mode)
struct OsoRow {
  const char* model;
  float radius;
  float offsetY = kOffsetRadius;
  OsoShade shade = OsoShade::kNormal;
  const char* crash = "";
  int sound = kOsoCrashSound;
  float hp = 1.0f;
  OsoDeath death{};
  bool detach = false;
  float tiltMin = 0.0f, tiltMax = 0.0f;
};

// Type 1, fruit (no model offset; HP 1).
inline constexpr std::array<OsoRow, 7> kFruit = {{
    {"oso_ny_fruit_a.efo", 1, 0, OsoShade::kNormal, "ny_fruit_a_crash.fnr"},
    {"oso_ny_fruit_b.efo", 1, 0, OsoShade::kNormal, "ny_fruit_b_crash.fnr"},
    {"oso_ny_fruit_c.efo", 1, 0, OsoShade::kNormal, "ny_fruit_c_crash.fnr"},
    {"oso_ny_fruit_d.efo", 1, 0, OsoShade::kNormal, "ny_fruit_d_crash.fnr"},
    {"oso_ny_fruit_e_group.efo", 2, 0, OsoShade::kNormal, "ny_fruit_e_crash.fnr", kOsoCrashSound, 1, {1, 6, 3}},
    {"oso_ny_fruit_f.efo", 1.5f, 0, OsoShade::kNormal, "ny_fruit_f_crash.fnr"},
    {"oso_ny_fruit_e.efo", 1, 0, OsoShade::kNormal, "ny_fruit_e_crash.fnr"},
}};

// Type 2, bottles.
inline constexpr std::array<OsoRow, 3> kBottle = {{
    {"oso_ny_bottle_a.efo", 1, -0.5f, OsoShade::kNormal, "ny_crash_bottle_a.fnr"},
    {"oso_ny_bottle_b.efo", 1, -0.5f, OsoShade::kNormal, "ny_crash_bottle_b.fnr"},
    {"oso_ny_bottle_c.efo", 1, -0.5f, OsoShade::kNormal, "ny_crash_bottle_c.fnr"},
}};

// Type 3, crates of bottles (twelve bottles of the crate's letter inside;
// maximum tilt radius 3).
inline constexpr std::array<OsoRow, 3> kCrate = {{
    {"oso_ny_bottlecase_a.efo", 1.5f, -1.5f, OsoShade::kNormal, "ny_ammobox_crash01.fnr", kOsoCrashSound, 12, {2, 0, 12}},
    {"oso_ny_bottlecase_b.efo", 1.5f, -1.5f, OsoShade::kNormal, "ny_ammobox_crash01.fnr", kOsoCrashSound, 12, {2, 1, 12}},
    {"oso_ny_bottlecase_c.efo", 1.5f, -1.5f, OsoShade::kNormal, "ny_ammobox_crash01.fnr", kOsoCrashSound, 12, {2, 2, 12}},
}};
inline constexpr OsoRow kCrateFallback = {"ny_bottlecase_a.efo", 1.5f, -1.5f, OsoShade::kNormal,
                                          "ny_ammobox_crash01.fnr", kOsoCrashSound, 12, {2, 0, 12}};
inline constexpr float kCrateTiltRadiusMax = 3.0f;

// Type 5, coin jars and wooden boxes: eight model groups of six rows (two
// of one row), each row's coins chosen by its place k in the group.
//   first variant, rows, model, crash effect, crash sound, HP
struct OsoJarGroup {
  int first;
  int rows;
  const char* model;
  const char* crash;
  int sound;
  float hp;
};
inline constexpr std::array<OsoJarGroup, 8> kJarGroups = {{
    {0, 6, "oso_ny_coinjar01.efo", "ny_crash_coinjar01.fnr", 0x6D3C00, 25},
    {6, 6, "oso_ny_coinjar02.efo", "ny_crash_coinjar02.fnr", 0x6D3C00, 12},
    {12, 1, "oso_ny_coinjar03.efo", "ny_crash_coinjar03.fnr", 0x6D3C00, 12},
    {13, 6, "oso_ny_woodenbox.efo", "ny_crash_woodenbox.fnr", 0x6D3C01, 12},
    {19, 6, "oso_ny_coinjar01_spot.efo", "ny_crash_coinjar01_spot.fnr", 0x6D3C00, 25},
    {25, 6, "oso_ny_coinjar02_spot.efo", "ny_crash_coinjar02_spot.fnr", 0x6D3C00, 12},
    {31, 1, "oso_ny_coinjar03_spot.efo", "ny_crash_coinjar03_spot.fnr", 0x6D3C00, 12},
    {32, 6, "oso_ny_woodenbox_spot.efo", "ny_crash_woodenbox_spot.fnr", 0x6D3C01, 12},
}};
inline constexpr int kJarRows = 38;
inline constexpr float kJarRadius = 10.0f;
inline constexpr float kJarOffsetY = -2.0f;
// The coins of place k in a six-row group (k 4: two draws thrown away
// first).
inline constexpr std::array<OsoDeath, 6> kJarCoins = {{
    {},
    {4, 0, 1},
    {4, 1, 2},
    {4, 2, 4},
    {4, 2, 0, OsoCount::kOneOrTwo},
    {4, 2, 2},
}};
inline constexpr OsoJarGroup kJarFallback = {38, 1, "oso_ny_coinjar01.efo", "ny_crash_coinjar01.fnr", 0x6D3C01, 1};
inline constexpr OsoDeath kJarFallbackCoins = {4, 2, 0, OsoCount::kOneOrTwo};

// Type 6, furniture, tanks, jars and pillars.
inline constexpr OsoDeath kRingCoins = {4, 2, 0, OsoCount::kOneToFour};
inline constexpr int kJarSound = 0xFF1C05;
inline constexpr std::array<OsoRow, 29> kFurniture = {{
    {"ny_pipechair.efo", 4, kOffsetRadius, OsoShade::kNormal, "ny_pipechair_crash01.fnr", kOsoCrashSound, -1, {}, true, 2, 6},
    {"oso_ny_nowa.efo", 2, kOffsetRadius, OsoShade::kNormal, "ny_fruit_f_crash.fnr", kOsoCrashSound, 1, kRingCoins},
    {"oso_ny_fruitstand.efo", 2, kOffsetRadius, OsoShade::kNormal, "ny_crash_fruitstand.fnr"},
    {"oso_ny_tank_oil.efo", 2, kOffsetRadius, OsoShade::kNormal, "ny_crash_tank_oil.fnr", kOsoCrashSound, 12},
    {"oso_ny_tank_water.efo", 2, kOffsetRadius, OsoShade::kNormal, "ny_crash_tank_water.fnr", kOsoCrashSound, 25},
    {"oso_ny_tank_water_b.efo", 2, kOffsetRadius, OsoShade::kNormal, "ny_crash_tank_water_b.fnr", kOsoCrashSound, 25},
    {"oso_ny_coconut.efo", 2, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1, {}, true},
    {"oso_ny_bamboocase.efo", 3, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1, {}, true},
    {"oso_ny_rock.efo", 3, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1, {}, true},
    {"oso_ny_rock.efo", 2, kOffsetRadius, OsoShade::kNormal, "ny_crash_rock.fnr", kOsoCrashSound, 12},
    {"oso_ny_woodchair.efo", 2, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_bamboostool.efo", 3, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_candlestand.efo", 3, kOffsetRadius, OsoShade::kNormal, "ny_crash_candlestand.fnr", kOsoCrashSound, 12},
    {"oso_ny_chemicaltank.efo", 2, kOffsetRadius, OsoShade::kNormal, "ny_crash_chemicaltank.fnr", kOsoCrashSound, 25},
    {"oso_ny_candlestand.efo", 3, kOffsetRadius, OsoShade::kReceiver, "ny_crash_candlestand.fnr", kOsoCrashSound, 12},
    {"oso_ny_jar01.efo", 5, kOffsetRadius, OsoShade::kNormal, "ny_crash_jar01.fnr", kJarSound, 25},
    {"oso_ny_jar02.efo", 5, kOffsetRadius, OsoShade::kNormal, "ny_crash_jar02.fnr", kJarSound, 12},
    {"oso_ny_jar03.efo", 5, kOffsetRadius, OsoShade::kNormal, "ny_crash_jar03.fnr", kJarSound, 12},
    {"oso_ny_jar01_spot.efo", 5, kOffsetRadius, OsoShade::kReceiver, "ny_crash_jar01.fnr", kJarSound, 25},
    {"oso_ny_jar02_spot.efo", 5, kOffsetRadius, OsoShade::kReceiver, "ny_crash_jar02.fnr", kJarSound, 12},
    {"oso_ny_jar03_spot.efo", 5, kOffsetRadius, OsoShade::kReceiver, "ny_crash_jar03.fnr", kJarSound, 12},
    {"oso_ty_st5_hashira.efo", 5, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_Pedestal.efo", 5, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_pedestal_before_p01.efo", 5, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_pedestal_before_p02.efo", 5, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_pedestal_before_p03.efo", 5, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_pedestal_before_p04.efo", 5, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"/oso_ny_gldrumcan_mush.efo", 5, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"/ti_sanchan.efo", 8, kOffsetRadius, OsoShade::kNormal, "", kOsoCrashSound, 20, kRingCoins, true, 2, 8},
}};
inline constexpr OsoRow kFurnitureFallback = {"oso_ny_jar01.efo", 2, kOffsetRadius, OsoShade::kNormal,
                                              "ny_fruit_f_crash.fnr", kOsoCrashSound, 1, {4, 0, 12}};

// Type 7, drum cans.
inline constexpr std::array<OsoRow, 6> kDrum = {{
    {"oso_ny_drumcan.efo", 4.25f, -4.25f, OsoShade::kNormal, "ny_crash_drumcan.fnr", kOsoCrashSound, 40},
    {"oso_ny_gldrumcan.efo", 4.25f, -4.25f, OsoShade::kNormal, "ny_crash_gldrumcan.fnr", kOsoCrashSound, 25},
    {"oso_ny_gldrumcan_leaking.efo", 4.25f, -4.25f, OsoShade::kNormal, "ny_crash_gldrumcan.fnr", kOsoCrashSound, -1},
    {"oso_ny_wood.efo", 4.25f, -4.25f, OsoShade::kNormal, "ny_crash_drumcan.fnr", kOsoCrashSound, -1},
    {"oso_ny_drumcan_spot.efo", 4.25f, -4.25f, OsoShade::kCasterOff, "ny_crash_drumcan.fnr", kOsoCrashSound, 5},
    {"oso_ny_bosstank_set.efo", 4.25f, -4.25f, OsoShade::kNormal, "ny_crash_drumcan.fnr", kOsoCrashSound, 40},
}};
inline constexpr OsoRow kDrumFallback = {"oso_ny_drumcan.efo", 4, -4, OsoShade::kNormal, "ny_crash_drumcan.fnr",
                                         kOsoCrashSound, 25};

// Type 12, pillars and pedestals (no model offset, never broken).
inline constexpr std::array<OsoRow, 6> kPillar = {{
    {"oso_ty_st5_hashira.efo", 5, 0, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_Pedestal.efo", 5, 0, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_pedestal_before_p01.efo", 5, 0, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_pedestal_before_p02.efo", 5, 0, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_pedestal_before_p03.efo", 5, 0, OsoShade::kNormal, "", kOsoCrashSound, -1},
    {"oso_ny_pedestal_before_p04.efo", 5, 0, OsoShade::kNormal, "", kOsoCrashSound, -1},
}};

// Type 9, hanging strings: the rope's model and root bone; the fallback,
// said first, holds its first mass still for two frames.
struct OsoRope {
  const char* model;
  const char* root;
};
inline constexpr std::array<OsoRope, 3> kRopes = {{
    {"oso_ny_garlic.efo", "j_garlic5"},
    {"oso_ny_sausage01.efo", "j_sausage5"},
    {"oso_ny_sausage02.efo", "j_sausage5"},
}};
inline constexpr OsoRope kRopeFallback = {"ny_gerlic.efo", "j_garlic5"};
inline constexpr int kRopeFallbackHold = 2;

// Type 10, looping effects on a carrier of ground radius 1, by variant
// (null: no row of its own, the fallback after the message).
inline constexpr std::array<const char*, 21> kEffects = {{
    "mn_waterdrop02.fnr", "mn_sand_fall01.fnr", "mn_firesmoke01.fnr", "mn_hall_taki01.fnr", "mn_firesmoke02.fnr",
    "mn_firesmoke03.fnr", "mn_splashwave01.fnr", "mn_st6_loop01.fnr", "mn_st6_02.fnr", nullptr,
    "mn_st6_04.fnr", nullptr, nullptr, "mn_st6_07.fnr", "mn_st6_08.fnr",
    nullptr, nullptr, "mn_st6_11.fnr", nullptr, nullptr,
    "mn_waterdrop02.fnr",
}};
inline constexpr const char* kEffectFallback = "mn_firesmoke01.fnr";
inline constexpr float kEffectRadius = 1.0f;

// Type 11, burning objects: a sphere of the row below with its model, and
// the fire that rides on it at the model origin (no fallback).
struct OsoBurning {
  const char* model;
  const char* fire;
};
inline constexpr std::array<OsoBurning, 3> kBurning = {{
    {"oso_ny_firedrum.efo", "ny_firedrum.fnr"},
    {"oso_ny_18lcan.efo", "ny_18lcan.fnr"},
    {"oso_ny_firewood.efo", "ny_firewood01.fnr"},
}};
inline constexpr OsoRow kBurningSphere = {nullptr, 4.25f, kOffsetRadius, OsoShade::kNormal, "ny_crash_woodenbox.fnr"};

// The types, 0 to 12: the class, the launch, the random variants and the
// rows (the fallback the last row unless given).
//   class, profile, random variants, rows, row count, fallback
struct OsoType {
  OsoClass klass;
  OsoProfile profile;
  int randomCount;
  const OsoRow* rows;
  int rowCount;
  const OsoRow* fallback;
};
inline constexpr std::array<OsoType, 13> kTypes = {{
    {OsoClass::kNone, OsoProfile::kNone, 0, nullptr, 0, nullptr},
    {OsoClass::kSphere, OsoProfile::kTossedLight, 7, kFruit.data(), 7, &kFruit[0]},
    {OsoClass::kSphere, OsoProfile::kTossed, 3, kBottle.data(), 3, &kBottle[0]},
    {OsoClass::kUpright, OsoProfile::kStanding, 3, kCrate.data(), 3, &kCrateFallback},
    {OsoClass::kCoin, OsoProfile::kNone, 3, nullptr, 3, nullptr},
    {OsoClass::kSphere, OsoProfile::kTossed, 37, nullptr, kJarRows, nullptr},  // the jar groups
    {OsoClass::kSphere, OsoProfile::kTossed, 3, kFurniture.data(), 29, &kFurnitureFallback},
    {OsoClass::kSphere, OsoProfile::kTossed, 3, kDrum.data(), 6, &kDrumFallback},
    {OsoClass::kNone, OsoProfile::kNone, 0, nullptr, 0, nullptr},
    {OsoClass::kRope, OsoProfile::kNone, 3, nullptr, 3, nullptr},
    {OsoClass::kEffect, OsoProfile::kFloating, 3, nullptr, 21, nullptr},
    {OsoClass::kBurning, OsoProfile::kNone, 3, nullptr, 3, nullptr},
    {OsoClass::kSphere, OsoProfile::kTossed, 3, kPillar.data(), 6, &kPillar[5]},
}};
static_assert(kFurniture.size() == 29 && kDrum.size() == 6 && kPillar.size() == 6);
static_assert(kRopes.size() == 3 && kEffects.size() == 21 && kBurning.size() == 3);

// The launch profiles: mass, damping, angular damping, restitution r x
// scale + base, whether the prop is thrown (velocity and spin), the probe
// height (0: the body's default), life when free.
struct OsoLaunch {
  float mass, damping, angularDamping, restitutionScale, restitutionBase;
  bool thrown;
  float probeHeight;
};
inline constexpr OsoLaunch launchOf(OsoProfile p) {
  switch (p) {
    case OsoProfile::kTossed: return {1, 0.005f, 0.01f, 0.4f, 0.3f, true, 50};
    case OsoProfile::kTossedLight: return {1, 0.005f, 0.01f, 0.2f, 0.7f, true, 50};
    case OsoProfile::kStanding: return {0.1f, 0.005f, 0.1f, 0.0f, 0.3f, false, 0};
    case OsoProfile::kFloating: return {1, 0.005f, 0.01f, 0.4f, 0.3f, false, 50};
    case OsoProfile::kNone: break;
  }
  return {1, 0, 0, 0, 0, false, 0};
}
inline constexpr float kFreeLife = 30.0f;
inline constexpr int kLaunchCollisionMode = 10;
inline constexpr int kLaunchCollisionType = 0x500;

}  // namespace props
