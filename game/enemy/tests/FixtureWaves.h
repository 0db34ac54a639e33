// The fixture waves: one spawn event of each species kind as the stage's
// event table carries them (eight words: the kind, the wave size, the refill
// budget or a species value, the kind's option, three offset floats and an
// extra float), with the script commands that steer them. Fixture data, not
// content: small and deterministic, chosen to place enemies in every way the
// set-up knows (world points, camera offsets, the vehicle's spawn point,
// arrangement entries) and to reach the strider manager group, a water-bug
// batch with an air ID, the flea layout 2, a horsefly group command, a
// fly-away, ground spiders from beyond the water, 360-degree spiders sent by
// the spiders' script commands to one of two arrangement entries and on to
// their attack, cave spiders, water
// spiders A, water spiders B on the water ahead (their word 7 the front formation), the
// sound-test water spiders numbered in table group 1 and
// the butterfly boss (which places itself beside the ride
// vehicle and brings its swarm of 128 minis). Offsets from the camera stay above the riders' ground: a leech
// placed below it has no ground to drop onto, touches nothing as it falls
// and ends; and one that lands below the view's bottom edge waits unseen
// and never gathers, so the leeches come far enough ahead to land in view. Used by the set-up's tests, its fuzz seeds and the busy-frame
// benchmark. Header only.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace enemytest {

// Which receiver of the set-up takes the row.
enum class WaveReceiver { Spawn, Com0 };

struct FixtureWave {
  const char* name;
  WaveReceiver receiver;
  std::array<int32_t, 8> words;
};

constexpr int32_t fw(float v) { return std::bit_cast<int32_t>(v); }

// Word 3 of a water-bug batch: byte 0 the side it comes from, byte 1 the
// group, byte 2 the air ID; of a strider event: byte 0 the attack type (the
// manager group's mode), byte 1 the group (255: the manager group alone).
constexpr int32_t bytes3(int b0, int b1, int b2) { return b0 | b1 << 8 | b2 << 16; }

// clang-format off
inline constexpr FixtureWave kFixtureWaves[] = {
    // name                     receiver             kind size  w2  w3 (option)         x          y          z          extra
    {"dango",                  WaveReceiver::Spawn, {1,   6,   0,  0,                 fw(30),    fw(0),     fw(60),    0}},
    {"white dango",            WaveReceiver::Spawn, {2,   1,   0,  2,                 fw(50),    fw(0),     fw(80),    0}},
    {"dragonflies",            WaveReceiver::Spawn, {3,   4,   0,  0,                 fw(0),     fw(5),     fw(-30),   0}},
    {"dragonflies fly away",   WaveReceiver::Spawn, {3,   0,   0,  -1,                0,         0,         0,         0}},
    {"leaping fish shoal",     WaveReceiver::Spawn, {4,   15,  0,  1,                 fw(10),    fw(-8),    fw(-40),   fw(2)}},
    {"flea layout 2",          WaveReceiver::Spawn, {5,   1,   2,  1,                 0,         0,         0,         0}},
    {"frogs",                  WaveReceiver::Spawn, {6,   2,   0,  1,                 0,         0,         0,         0}},
    {"strider manager group",  WaveReceiver::Spawn, {7,   0,   30, bytes3(1, 255, 0), 0,         0,         0,         0}},
    {"striders in group 1",    WaveReceiver::Spawn, {7,   4,   0,  bytes3(0, 1, 0),   fw(0),     fw(0),     fw(-30),   fw(0)}},
    {"horseflies",             WaveReceiver::Spawn, {8,   25,  0,  -1,                fw(0),     fw(10),    fw(-40),   0}},
    {"horsefly group of 25",   WaveReceiver::Com0,  {8,   3,   25, 0,                 0,         0,         0,         0}},
    {"water bugs, air 2",      WaveReceiver::Spawn, {9,   2,   0,  bytes3(1, 0, 2),   fw(0),     fw(0),     fw(-25),   0}},
    {"leeches",                WaveReceiver::Spawn, {10,  4,   0,  0,                 fw(-10),   fw(0),     fw(-70),   0}},
    {"rock balls",             WaveReceiver::Spawn, {12,  3,   0,  0,                 fw(0),     fw(0),     fw(-50),   0}},
    {"ground spiders",         WaveReceiver::Spawn, {13,  3,   0,  0,                 fw(0),     fw(0),     fw(-200),  0}},
    {"360-degree spiders",     WaveReceiver::Spawn, {14,  2,   0,  0,                 fw(0),     fw(0),     fw(-150),  0}},
    {"360-degree spiders walk to a place", WaveReceiver::Com0, {13, 2, 0, -3,         fw(14),    fw(2),     0,         0}},
    {"360-degree spiders attack from it",  WaveReceiver::Com0, {13, 3, 0, 0,          0,         0,         0,         0}},
    {"cave spiders",           WaveReceiver::Spawn, {16,  2,   0,  0,                 fw(0),     fw(0),     fw(-150),  0}},
    {"water spiders A",        WaveReceiver::Spawn, {18,  3,   0,  0,                 fw(0),     fw(0),     fw(-120),  0}},
    {"water spiders B",        WaveReceiver::Spawn, {19,  3,   0,  0,                 fw(0),     fw(0),     fw(-150),  fw(0)}},
    {"water spiders C",        WaveReceiver::Spawn, {30,  3,   0,  1,                 fw(0),     fw(0),     fw(-40),   0}},
    {"butterfly boss",         WaveReceiver::Spawn, {20,  1,   0,  0,                 0,         0,         0,         0}},
};
// clang-format on

}  // namespace enemytest
