// ixo::writer: builds animation databases from keyframe tables and saves them
// as ".ixo" files, for tests, benchmarks and the program's data. No original
// data exists; every fixture that needs an animation file makes it here.
//
//   ixo::writer::Animation walk("walk", 30, ixo::writer::kCompact);
//   ixo::writer::NodeTrack& hip = walk.nodes.emplace_back();
//   hip.name = "hip";
//   hip.translationKeys[1].samples = {0.0f, 0.1f, 0.2f};        // y sampled per frame
//   hip.rotationKeys[1].keys = {{0, 0.0f, 0.0f, ixo::AnimSplineKey::kSPLINE},
//                               {29, 0.7f, 0.0f, ixo::AnimSplineKey::kSPLINE}};
//   ixo::writer::save(walk, "walk.ixo");
//
// A channel is animated when any of its components has samples or keys.
// The forms:
// - editor form (node, camera and parameter objects): a curve per animated
//   component slot, sampled (AnimCurveFloatPlot) or keyed (AnimCurveFloat);
//   slots without a table stay empty and give the static value;
// - compact form (node, material-colour and texture tracks): one curve per
//   animated channel: a scalar sampled (type 2) or keyed (type 1); a vector or
//   colour keyed in all three components as one key-range curve (type 5),
//   else one curve per component (type 6); a rotation keyed in all four
//   components as one key-range curve (type 7, at most 1023 keys in x, y and
//   z), else one 16-bit curve per component (type 8). A component without a
//   table in an animated channel holds its static value as one sample.
// Material-colour and texture tracks exist only in the compact form; cameras
// and parameter sets only in the editor form (a database of either form may
// hold them).
//
// The header: _frameNumber the frames, _animationName the name, the counts of
// node tracks (_sceneNodeNumber), animated node tracks
// (_transformAnimationNumber), cameras, animated cameras and parameter sets;
// _magicWord, _bQuaternion and _bIgnoreParentScale as a new header has them.
//
// Files: little-endian through the serializer's ".ixo" handler, or
// big-endian; the object file is named after the animation. The same
// database always gives the same bytes. Errors: empty bytes or false, with the
// object-file writer's message on the report channel (a key table longer
// than 65535, a name over 32766 bytes, a file that cannot be written).
//
// Main thread only (or one thread at a time); needs the reflection library
// started.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "anim/AnimDatabase.h"

namespace ixo::writer {

// One component's table: samples (value i at frame i) or, when there are no
// samples, keys in ascending frame order.
struct Series {
  std::vector<f32> samples;
  std::vector<AnimSplineKey> keys;
  bool isEmpty() const { return samples.empty() && keys.empty(); }
};

enum Form : u8 { kEditor = 1, kCompact = 2, kBoth = kEditor | kCompact };

struct NodeTrack {
  std::string name;
  ov::_sSerial::_sVector3d translation{0, 0, 0};
  ov::_sSerial::_sVector3d scale{1, 1, 1};
  ov::_sSerial::_sQuaternion rotation{0, 0, 0, 1};
  std::array<Series, 3> translationKeys;  // x, y, z
  std::array<Series, 4> rotationKeys;     // x, y, z, w
  std::array<Series, 3> scaleKeys;        // x, y, z
  u8 sameNameIndex = 0;  // compact form: which node of the name (the editor form numbers its own)
  bool model = false;    // editor form: a model node's track (no shader names or colours)
};

struct MaterialTrack {
  std::string name;
  f32 alpha = 1.0f;
  std::array<ov::_sSerial::_sVector3d, 4> colors{};  // diffuse, ambient, specular, constant
  Series alphaKeys;
  std::array<std::array<Series, 3>, 4> colorKeys;  // per colour: red, green, blue
};

struct TextureTrack {
  std::string name;
  f32 offsetU = 0.0f;
  f32 offsetV = 0.0f;
  Series offsetUKeys;
  Series offsetVKeys;
};

struct CameraTrack {
  std::string name;
  ov::_sSerial::_sVector3d position{0, 0, 0};
  ov::_sSerial::_sVector3d upVector{0, 1, 0};
  ov::_sSerial::_sVector3d target{0, 0, -1};
  f32 fovY = 0.0f;
  std::array<Series, 10> keys;  // position x-z, up x-z, target x-z, field of view
};

struct Parameter {
  std::string name;
  f32 defaultValue = 0.0f;
  Series keys;
};

struct ParameterSet {
  std::string name;
  std::vector<Parameter> parameters;
};

struct Animation {
  Animation() = default;
  Animation(std::string animationName, s32 frameCount, u8 nodeForm = kCompact)
      : name(std::move(animationName)), frames(frameCount), form(nodeForm) {}

  std::string name;
  s32 frames = 0;
  u8 form = kCompact;  // which node tracks are written: kEditor, kCompact or kBoth
  std::vector<NodeTrack> nodes;
  std::vector<MaterialTrack> materials;
  std::vector<TextureTrack> textures;
  std::vector<CameraTrack> cameras;
  std::vector<ParameterSet> parameterSets;
};

// A new database of the tables (reference count 1, registered nowhere), owned
// by the caller (unlink, or destroy once registered). Null when the
// reflection library has not started.
AnimDatabase* build(const Animation& animation);

// The ".ixo" file of a database, or empty.
std::vector<u8> bytes(AnimDatabase* database, bool bigEndian = false);
std::vector<u8> bytes(const Animation& animation, bool bigEndian = false);
// Writes the file at `path`; false when it could not be written whole.
bool save(AnimDatabase* database, const char* path, bool bigEndian = false);
bool save(const Animation& animation, const char* path, bool bigEndian = false);

}  // namespace ixo::writer
