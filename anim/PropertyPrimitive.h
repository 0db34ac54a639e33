// The tracks of the compact form of animation files: node tracks
// (translation, rotation, scale of one engine node), material-colour tracks
// (alpha and four colours of one material) and texture tracks (U and V offset
// of one texture).
//
// A track names its target, marks each animated channel with a flag bit and
// keeps one curve holder per animated channel: a channel's holder is the one
// whose index is the number of set flag bits below the channel's bit. A
// channel without its bit (or without a curve) gives its default.
//
//   track           bit  channel      default            curve output
//   node            0    translation  _translation       3 floats
//                   1    rotation     _quaternion (s16)  4 floats
//                   2    scale        _scale             3 floats
//   material colour 0    alpha        _alpha             1 float
//                   1-4  diffuse, ambient, specular, constant colour  3 floats
//   texture         0, 1 U, V offset  _offsetU, _offsetV 1 float
//
// Stream layout, in the operator's byte order: name (string), flags (u16),
// same-name index (u8), holder count (u32), the holders, then the defaults:
// node translation, rotation (four f32), scale; material alpha and the four
// colours; texture U and V. The node rotation is kept in memory as four s16
// over 32767 (read: times 32767, truncated toward zero; written: divided by
// 32767).
//
// Reading deletes the curves the track held, then checks what the channel
// functions rely on: a holder count equal to the set flag bits, a curve in
// every holder and each channel's curve as wide as the channel. When that
// fails the operator's failure word is set, so the array field holding the
// track fails its file. A track owns its curves: copying a track copies them.
//
// The node track's fields are read directly by the stage and the arranged
// plants (_name, _flags, _translation and the s16 _quaternion): their memory
// forms are part of the interface. The channel functions are const, use only
// locals and allocate nothing; any number of threads may evaluate one loaded
// track at once.
#pragma once

#include "anim/AnimCurvePrimitive.h"
#include "anim/SkeletonFilter.h"

namespace ixo {

// Name, holders, flags and same-name index, shared by the three tracks.
class PropertyPrimitive {
 public:
  palvoren::String _name;
  palvoren::Vector<AnimCurveDelegater> _delegaterVector;  // one per set flag bit, in bit order
  u16 _flags = 0;                                         // bit set: channel animated
  u8 _sameNameIndex = 0;  // which of several engine nodes of that name a node track drives

  PropertyPrimitive() = default;
  PropertyPrimitive(const PropertyPrimitive& other);
  PropertyPrimitive& operator=(const PropertyPrimitive& other);
  ~PropertyPrimitive();

  // The curve of the channel at `bit`, or null when it is not animated.
  const AnimCurvePrimitive* channelCurve(u32 bit) const {
    if ((_flags >> bit & 1u) == 0) return nullptr;
    const u32 index = static_cast<u32>(__builtin_popcount(_flags & ((1u << bit) - 1u)));
    return index < static_cast<u32>(_delegaterVector.getSize()) ? _delegaterVector[static_cast<s32>(index)]._pCurve
                                                                  : nullptr;
  }

  // The channel's value: its curve's, or the default.
  template <typename V>
  void channel(u32 bit, float frame, const V& fallback, V& out) const {
    if (const AnimCurvePrimitive* curve = channelCurve(bit)) {
      curve->calcValue(frame, &out);
    } else {
      out = fallback;
    }
  }

  // Sets or clears a flag bit; the holders stay as they are.
  void setFlag(u32 bit, bool animated) {
    _flags = static_cast<u16>(animated ? _flags | 1u << bit : _flags & ~(1u << bit));
  }

  // Deletes every curve and the holder array.
  void clearHolders();

  // The head and the holders in stream order. Reading clears the holders
  // first and checks the holders against the flags and `widths` (the floats
  // of each channel, in bit order).
  void writeHead(palvoren::PrimitiveOperator& op) const;
  void readHead(palvoren::PrimitiveOperator& op, const u8* widths, u32 channels);
};

class SceneNodePropertyPrimitive : public PropertyPrimitive {
 public:
  enum Channel : u32 { kTranslation = 0, kQuaternion = 1, kScale = 2 };
  static constexpr u8 kChannelWidths[] = {3, 4, 3};

  ov::_sSerial::_sVector3d _translation{0, 0, 0};
  ov::_sSerial::_sVector3d _scale{1, 1, 1};
  ov::_sSerial::_sShortVectorStruct4d _quaternion{0, 0, 0, 32767};  // x, y, z, w as s16 / 32767

  void calcTranslation(ov::_sSerial::_sVector3d& out, float frame, bool mirror) const;
  // The same plus the filter's offset for engine node `index`, its z negated
  // when mirrored. A null filter adds nothing.
  void calcTranslation(ov::_sSerial::_sVector3d& out, float frame, const SkeletonFilter* filter, unsigned int index,
                       bool mirror) const;
  // Between integer frames the values at the frames around are slerped (the
  // shorter arc, not normalised); the curve is evaluated once on an integer
  // frame, twice between.
  void calcQuaternion(ov::_sSerial::_sQuaternion& out, float frame, bool mirror) const;
  void calcScale(ov::_sSerial::_sVector3d& out, float frame) const;

  void setHasTranslationAnim(bool animated) { setFlag(kTranslation, animated); }
  void setHasQuaternionAnim(bool animated) { setFlag(kQuaternion, animated); }
  void setHasScaleAnim(bool animated) { setFlag(kScale, animated); }
};

class MaterialColorPropertyPrimitive : public PropertyPrimitive {
 public:
  enum Channel : u32 { kAlpha = 0, kDiffuse = 1, kAmbient = 2, kSpecular = 3, kConstant = 4 };
  static constexpr u8 kChannelWidths[] = {1, 3, 3, 3, 3};

  f32 _alpha = 1.0f;
  ov::_sSerial::_sVector3d _diffuseColor{0, 0, 0};  // red, green, blue
  ov::_sSerial::_sVector3d _ambientColor{0, 0, 0};
  ov::_sSerial::_sVector3d _specularColor{0, 0, 0};
  ov::_sSerial::_sVector3d _constantColor{0, 0, 0};

  void calcAlpha(float& out, float frame) const { channel(kAlpha, frame, _alpha, out); }
  void calcDiffuseColor(ov::_sSerial::_sVector3d& out, float frame) const {
    channel(kDiffuse, frame, _diffuseColor, out);
  }
  void calcAmbientColor(ov::_sSerial::_sVector3d& out, float frame) const {
    channel(kAmbient, frame, _ambientColor, out);
  }
  void calcSpecularColor(ov::_sSerial::_sVector3d& out, float frame) const {
    channel(kSpecular, frame, _specularColor, out);
  }
  void calcConstantColor(ov::_sSerial::_sVector3d& out, float frame) const {
    channel(kConstant, frame, _constantColor, out);
  }

  void setAlphaAnim(bool animated) { setFlag(kAlpha, animated); }
  void setDiffuseColorAnim(bool animated) { setFlag(kDiffuse, animated); }
  void setAmbientColorAnim(bool animated) { setFlag(kAmbient, animated); }
  void setSpecularColorAnim(bool animated) { setFlag(kSpecular, animated); }
  void setConstantColorAnim(bool animated) { setFlag(kConstant, animated); }
};

class TexturePropertyPrimitive : public PropertyPrimitive {
 public:
  enum Channel : u32 { kOffsetU = 0, kOffsetV = 1 };
  static constexpr u8 kChannelWidths[] = {1, 1};

  f32 _offsetU = 0.0f;
  f32 _offsetV = 0.0f;

  void calcUVOffset(ov::_sSerial::_sVector2d& out, float frame) const {
    channel(kOffsetU, frame, _offsetU, out.x);
    channel(kOffsetV, frame, _offsetV, out.y);
  }

  void setHasOffsetUAnim(bool animated) { setFlag(kOffsetU, animated); }
  void setHasOffsetVAnim(bool animated) { setFlag(kOffsetV, animated); }
};

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const SceneNodePropertyPrimitive& track);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, SceneNodePropertyPrimitive& track);
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const MaterialColorPropertyPrimitive& track);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, MaterialColorPropertyPrimitive& track);
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const TexturePropertyPrimitive& track);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, TexturePropertyPrimitive& track);

}  // namespace ixo

// The tracks' field types. The array field types are registered in the
// animation library at start-up; the single-value ones exist unregistered.
#define IXO_COMPACT_TRACK_VALUE_TYPES(X)                                      \
  X(ixo::SceneNodePropertyPrimitive, "ixo::SceneNodePropertyPrimitive")       \
  X(ixo::MaterialColorPropertyPrimitive, "ixo::MaterialColorPropertyPrimitive") \
  X(ixo::TexturePropertyPrimitive, "ixo::TexturePropertyPrimitive")

IXO_COMPACT_TRACK_VALUE_TYPES(IXO_DESCRIBE_VALUE_TYPE_)
