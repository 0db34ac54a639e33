// The direction script's private notation: the entry kinds, the conditions
// an entry needs, constructors that read like the script, and the event
// tables of the two halves of the game with the set pieces they name.
//
// Times: an entry written with a delay and an end keeps them. An entry
// written without times takes them from the event's clock, which starts at 0
// when the event fires: a line (subtitle, voice, both halves of a
// subtitle-and-voice, a cue) starts at the clock and lasts 2.5 s, and the
// clock moves on by 2.5 s; a layout starts at the clock and lasts 2 s; a
// camera target starts at the clock and lasts 2.5 s; seat, air, arm and
// vehicle animation, action and call entries start at the clock (plus their
// offset) with their kind's own life; a camera path starts at 0; the call of
// PlayerReturnHarrok starts at the clock's final value, after the event's
// last line. A line with given times moves the clock to its end when that is
// later. Immediate entries run at the fire.
//
// Main thread only.
#pragma once

#include <span>

#include "base/platform/Types.h"
#include "game/stage/Direction.h"
#include "game/stage/DirectionScript.h"

namespace dirscript {

enum class Kind : u8 {
  Line,       // L n: subtitle line n of "serihu.fnr"
  Voice,      // V n: voice file n of the voice table
  LineVoice,  // LV n: L n and V n with the same times
  VoiceFile,  // V "name" (V! "name": forced)
  Layout,     // F "name": a whole layout file
  Seat,       // S c(p1, p2, p3)
  Air,        // A type/time
  Ude,        // U1, U2, Uv: arm or vehicle animation request
  Path,       // P "file" length
  Target,     // T(x, y, z; A, B)
  Cue,        // Q id
  Action,     // Act n
  Call,       // f(): outside the chain
  Call2,      // f()!: in the chain
  AudioEnv,   // a cue placed around the riders (cue, type, start frames, x, z)
  SoundEnv,   // an environment sound table (type, table, count, start frames)
  SoundFade,  // a fade-out (sound, fade frames, start frames)
  SoundOne,   // one environment sound (sound, speaker, fade frames, volume)
  Run,        // an immediate action
};

// Conditions of an entry, evaluated when the event fires.
enum class When : u8 {
  Any,
  JP,
  EN,
  Screen43,
  Wide,
  R0,
  R1,
  R2,
  R3,
  InGame,
  SceneEnded,
  P2State3,
  SeatChange,
  NoResult,
  Result,  // the action sequences gave a result (not "no result")
  StageObject,
};

constexpr u8 kForce = 1;   // V!: the voice request's force flag
constexpr u8 kEnd0 = 2;    // a path whose end flag is clear
constexpr u8 kAttach = 4;  // a path placed by the current area

// Delay of an entry whose times come from the event's clock.
constexpr f32 kClock = -1000.0f;

struct SEntry {
  Kind kind;
  When when = When::Any;
  When when2 = When::Any;  // a second condition (both must hold)
  s32 n = 0;               // line, voice, command, blow type, mode, cue, sequence, sound
  s32 p[3] = {};           // parameters; for Ude p is (a1, a2, a3)
  s32 target = 0;          // Ude: 0 player 1, 1 player 2, 2 the vehicle
  const char* name = nullptr;
  f32 delay = kClock;
  f32 end = 0.0f;     // the stored life; a path's length
  f32 v[3] = {};      // a target point; an environment cue's x and z in v[0], v[2]
  f32 offset = 0.0f;  // after the clock, for entries that do not move it
  void (*fn)() = nullptr;
  const __dir_sound_data* table = nullptr;
  u8 flags = 0;

  constexpr bool timed() const { return delay != kClock; }
};

// The notation as constructors; the forms with a delay and an end keep
// them.
constexpr SEntry L(s32 n) { return {.kind = Kind::Line, .n = n}; }
constexpr SEntry L(s32 n, f32 delay, f32 end) { return {.kind = Kind::Line, .n = n, .delay = delay, .end = end}; }
constexpr SEntry V(s32 n) { return {.kind = Kind::Voice, .n = n}; }
constexpr SEntry V(s32 n, f32 delay, f32 end) { return {.kind = Kind::Voice, .n = n, .delay = delay, .end = end}; }
constexpr SEntry LV(s32 n) { return {.kind = Kind::LineVoice, .n = n}; }
constexpr SEntry V(const char* name, u8 flags = 0) { return {.kind = Kind::VoiceFile, .name = name, .flags = flags}; }
constexpr SEntry V(const char* name, f32 delay, f32 end, u8 flags = 0) {
  return {.kind = Kind::VoiceFile, .name = name, .delay = delay, .end = end, .flags = flags};
}
constexpr SEntry F(const char* name) { return {.kind = Kind::Layout, .name = name}; }
constexpr SEntry F(const char* name, f32 delay, f32 end) {
  return {.kind = Kind::Layout, .name = name, .delay = delay, .end = end};
}
constexpr SEntry S(s32 command, s32 p1, s32 p2, s32 p3, f32 delay = kClock) {
  return {.kind = Kind::Seat, .n = command, .p = {p1, p2, p3}, .delay = delay};
}
constexpr SEntry A(s32 type, s32 time, f32 delay = kClock) {
  return {.kind = Kind::Air, .n = type, .p = {time}, .delay = delay};
}
constexpr SEntry U1(s32 mode, s32 a1, s32 a2, s32 a3, f32 delay = kClock) {
  return {.kind = Kind::Ude, .n = mode, .p = {a1, a2, a3}, .target = 0, .delay = delay};
}
constexpr SEntry U2(s32 mode, s32 a1, s32 a2, s32 a3) {
  return {.kind = Kind::Ude, .n = mode, .p = {a1, a2, a3}, .target = 1};
}
constexpr SEntry Uv(s32 mode, s32 a1) { return {.kind = Kind::Ude, .n = mode, .p = {a1, 0, 0}, .target = 2}; }
constexpr SEntry T(f32 x, f32 y, f32 z, s32 a, s32 b) {
  return {.kind = Kind::Target, .n = a, .p = {b}, .v = {x, y, z}};
}
constexpr SEntry Q(u32 cue) { return {.kind = Kind::Cue, .n = static_cast<s32>(cue)}; }
constexpr SEntry Act(s32 sequence) { return {.kind = Kind::Action, .n = sequence}; }
constexpr SEntry P(const char* file, f32 length, u8 flags = 0) {
  return {.kind = Kind::Path, .name = file, .delay = 0.0f, .end = length, .flags = flags};
}
constexpr SEntry Call(void (*fn)(), f32 delay = kClock) { return {.kind = Kind::Call, .delay = delay, .fn = fn}; }
constexpr SEntry Call2(void (*fn)(), f32 delay = kClock) { return {.kind = Kind::Call2, .delay = delay, .fn = fn}; }
constexpr SEntry AudioEnv(u32 cue, s32 type, s32 startFrames, f32 x, f32 z) {
  return {.kind = Kind::AudioEnv, .n = static_cast<s32>(cue), .p = {type, startFrames}, .v = {x, 0.0f, z}};
}
constexpr SEntry SoundEnv(s32 type, const __dir_sound_data* table, s32 count, s32 startFrames) {
  return {.kind = Kind::SoundEnv, .n = type, .p = {count, startFrames}, .table = table};
}
constexpr SEntry SoundFade(s32 sound, s32 fadeFrames, s32 startFrames) {
  return {.kind = Kind::SoundFade, .n = sound, .p = {fadeFrames, startFrames}};
}
constexpr SEntry SoundOne(s32 sound, s32 speaker, s32 fadeFrames, s32 volume) {
  return {.kind = Kind::SoundOne, .n = sound, .p = {speaker, fadeFrames, volume}};
}
constexpr SEntry Run(void (*fn)()) { return {.kind = Kind::Run, .fn = fn}; }

// An entry under a condition (or two).
constexpr SEntry If(When when, SEntry e) {
  e.when = when;
  return e;
}
constexpr SEntry If(When when, When when2, SEntry e) {
  e.when = when;
  e.when2 = when2;
  return e;
}
// An entry `seconds` after the clock.
constexpr SEntry After(f32 seconds, SEntry e) {
  e.offset = seconds;
  return e;
}

struct SEvent {
  s32 id;
  std::span<const SEntry> entries;
};

// The events of the opening and stages 1 and 2 (ids 0 to 84), and those of
// stages 3 to 7 and the endings (ids 85 to 176).
std::span<const SEvent> eventsOfStages1And2();
std::span<const SEvent> eventsOfStages3To7();

// The set pieces: immediate entries computed when their event fires. Each
// one that needs an object of play (the ride vehicle, the stage manager,
// the stage environment, the layout table, the stage ratio) and finds it
// absent skips itself with a console line.
void setPieceAreaEffect();   // set piece 6 at the current area
void setPieceCrashSounds();  // three crash sounds with random starts
void setPieceFrogBoss();     // stage ratio 90 and five guns
void setPieceFrogProps();    // the props attached to the stage object
void setPieceCavernCues();   // three cues around the ride vehicle
void setPieceStalactites();  // the stalactites at the arrangement's keys
void setPieceRiver();        // the river's far model and the stream sounds
void setPieceSignboard();    // the signboard, then the vehicle an elephant

// Whether an object of play that an immediate entry needs exists; says on
// the console that `what` is skipped when it does not.
bool present(const void* object, const char* what);

}  // namespace dirscript
