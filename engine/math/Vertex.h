// The 78 vertex structures of the engine's meshes, all generated from the one
// list SSERIAL_VERTEX_FORMATS below.
//
// A format code lists the members in order: P position, then at most one of
// N (float normal), n (short normal), B (float normal and tangent), b (short
// normal and tangent), then optionally C (colour word), then optionally T or
// T2 (one or two texture sets), then optionally W2 or W4 (one or two blend
// words). The members lie back to back, so one memory image is the vertex
// layout bound for drawing and the image written to a stream; the size of a
// structure is the sum of its members (12 to 68 bytes).
//
// Colour and blend words are opaque 32-bit values streamed as one unsigned
// int each (not channel by channel as _sColor8 is). The `pad` word of a short
// normal is stored and streamed with the other three.
//
// Later users generate from the same list: the vertex-array records (one
// record class per row) and the renderer's attribute binding (through
// kVertexFormats).
#pragma once

#include <cstddef>
#include <iterator>

#include "engine/math/ValueStream.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

namespace ov {

// One row per format, in format order: code, then the letters of the normal
// kind, colour, texture sets and blend words (empty where the format has
// none).
#define SSERIAL_VERTEX_FORMATS(X)      \
  X(P, , , , )                         \
  X(PN, N, , , )                       \
  X(PC, , C, , )                       \
  X(PT, , , T, )                       \
  X(PT2, , , T2, )                     \
  X(Pn, n, , , )                       \
  X(PNC, N, C, , )                     \
  X(PNT, N, , T, )                     \
  X(PNT2, N, , T2, )                   \
  X(PNCT, N, C, T, )                   \
  X(PNCT2, N, C, T2, )                 \
  X(PnC, n, C, , )                     \
  X(PnT, n, , T, )                     \
  X(PnT2, n, , T2, )                   \
  X(PnCT, n, C, T, )                   \
  X(PnCT2, n, C, T2, )                 \
  X(PCT, , C, T, )                     \
  X(PCT2, , C, T2, )                   \
  X(PW2, , , , W2)                     \
  X(PNW2, N, , , W2)                   \
  X(PCW2, , C, , W2)                   \
  X(PTW2, , , T, W2)                   \
  X(PT2W2, , , T2, W2)                 \
  X(PnW2, n, , , W2)                   \
  X(PNCW2, N, C, , W2)                 \
  X(PNTW2, N, , T, W2)                 \
  X(PNT2W2, N, , T2, W2)               \
  X(PNCTW2, N, C, T, W2)               \
  X(PNCT2W2, N, C, T2, W2)             \
  X(PnCW2, n, C, , W2)                 \
  X(PnTW2, n, , T, W2)                 \
  X(PnT2W2, n, , T2, W2)               \
  X(PnCTW2, n, C, T, W2)               \
  X(PnCT2W2, n, C, T2, W2)             \
  X(PCTW2, , C, T, W2)                 \
  X(PCT2W2, , C, T2, W2)               \
  X(PW4, , , , W4)                     \
  X(PNW4, N, , , W4)                   \
  X(PCW4, , C, , W4)                   \
  X(PTW4, , , T, W4)                   \
  X(PT2W4, , , T2, W4)                 \
  X(PnW4, n, , , W4)                   \
  X(PNCW4, N, C, , W4)                 \
  X(PNTW4, N, , T, W4)                 \
  X(PNT2W4, N, , T2, W4)               \
  X(PNCTW4, N, C, T, W4)               \
  X(PNCT2W4, N, C, T2, W4)             \
  X(PnCW4, n, C, , W4)                 \
  X(PnTW4, n, , T, W4)                 \
  X(PnT2W4, n, , T2, W4)               \
  X(PnCTW4, n, C, T, W4)               \
  X(PnCT2W4, n, C, T2, W4)             \
  X(PCTW4, , C, T, W4)                 \
  X(PCT2W4, , C, T2, W4)               \
  X(PBT, B, , T, )                     \
  X(PBT2, B, , T2, )                   \
  X(PBCT, B, C, T, )                   \
  X(PBCT2, B, C, T2, )                 \
  X(PbT, b, , T, )                     \
  X(PbT2, b, , T2, )                   \
  X(PbCT, b, C, T, )                   \
  X(PbCT2, b, C, T2, )                 \
  X(PBTW2, B, , T, W2)                 \
  X(PBT2W2, B, , T2, W2)               \
  X(PBCTW2, B, C, T, W2)               \
  X(PBCT2W2, B, C, T2, W2)             \
  X(PbTW2, b, , T, W2)                 \
  X(PbT2W2, b, , T2, W2)               \
  X(PbCTW2, b, C, T, W2)               \
  X(PbCT2W2, b, C, T2, W2)             \
  X(PBTW4, B, , T, W4)                 \
  X(PBT2W4, B, , T2, W4)               \
  X(PBCTW4, B, C, T, W4)               \
  X(PBCT2W4, B, C, T2, W4)             \
  X(PbTW4, b, , T, W4)                 \
  X(PbT2W4, b, , T2, W4)               \
  X(PbCTW4, b, C, T, W4)               \
  X(PbCT2W4, b, C, T2, W4)

namespace _sSerial {

enum class VertexNormal : u8 { None, Float, Short };

// What a format holds, read from its code.
struct VertexComponents {
  VertexNormal normal;
  bool tangent;
  bool color;
  u8 texSets;     // 0, 1 or 2
  u8 blendWords;  // 0, 1 or 2
  constexpr bool operator==(const VertexComponents&) const = default;
};

// The members a format may have, in layout order.
enum VertexMember : u8 {
  kVertexPosition,
  kVertexNormal,
  kVertexTangent,
  kVertexColor,
  kVertexUV0,
  kVertexUV1,
  kVertexBlend0,
  kVertexBlend1,
  kVertexMemberCount,
};

namespace vertex_detail {
// Never defined: reaching it stops the compile-time parse below.
void badVertexCode(const char* why);
}  // namespace vertex_detail

// Parses a code such as "PNCT2W4" at compile time. A code outside the
// naming rule does not compile.
consteval VertexComponents parseVertexCode(const char* code) {
  VertexComponents c{VertexNormal::None, false, false, 0, 0};
  const char* at = code;
  if (*at++ != 'P') vertex_detail::badVertexCode("a vertex code starts with P");
  switch (*at) {
    case 'N': c.normal = VertexNormal::Float; ++at; break;
    case 'n': c.normal = VertexNormal::Short; ++at; break;
    case 'B': c.normal = VertexNormal::Float; c.tangent = true; ++at; break;
    case 'b': c.normal = VertexNormal::Short; c.tangent = true; ++at; break;
    default: break;
  }
  if (*at == 'C') {
    c.color = true;
    ++at;
  }
  if (*at == 'T') {
    c.texSets = 1;
    if (*++at == '2') {
      c.texSets = 2;
      ++at;
    }
  }
  if (*at == 'W') {
    ++at;
    if (*at == '2') {
      c.blendWords = 1;
    } else if (*at == '4') {
      c.blendWords = 2;
    } else {
      vertex_detail::badVertexCode("W is followed by 2 or 4");
    }
    ++at;
  }
  if (*at != '\0') vertex_detail::badVertexCode("unexpected letter in a vertex code");
  if (c.tangent && c.texSets == 0) vertex_detail::badVertexCode("a tangent never comes without a texture set");
  return c;
}

// Byte size of each member kind, and the layout that follows from a format's
// components: offsets in layout order, -1 for members the format lacks.
struct VertexLayout {
  u32 size;
  s32 offset[kVertexMemberCount];
};

constexpr VertexLayout layoutOf(const VertexComponents& c) {
  VertexLayout l{0, {}};
  const bool has[kVertexMemberCount] = {
      true,           c.normal != VertexNormal::None, c.tangent,       c.color,
      c.texSets >= 1, c.texSets >= 2,                 c.blendWords >= 1, c.blendWords >= 2,
  };
  const bool shortKind = c.normal == VertexNormal::Short;
  const u32 bytes[kVertexMemberCount] = {12, shortKind ? 8u : 12u, shortKind ? 8u : 16u, 4, 8, 8, 4, 4};
  for (int m = 0; m < kVertexMemberCount; ++m) {
    l.offset[m] = has[m] ? static_cast<s32>(l.size) : -1;
    if (has[m]) l.size += bytes[m];
  }
  return l;
}

// A format's entry in the run-time table.
struct VertexFormatInfo {
  const char* code;  // "PNCT2W4"
  VertexComponents components;
  VertexLayout layout;
};

#define SSERIAL_VERTEX_NORMAL_
#define SSERIAL_VERTEX_NORMAL_N _sVectorStruct3d normal;
#define SSERIAL_VERTEX_NORMAL_n _sShortVectorStruct3d normal;
#define SSERIAL_VERTEX_NORMAL_B _sVectorStruct3d normal; _sVectorStruct4d tangent;
#define SSERIAL_VERTEX_NORMAL_b _sShortVectorStruct3d normal; _sShortVectorStruct4d tangent;
#define SSERIAL_VERTEX_COLOR_
#define SSERIAL_VERTEX_COLOR_C u32 color;
#define SSERIAL_VERTEX_TEX_
#define SSERIAL_VERTEX_TEX_T _sVectorStruct2d uv0;
#define SSERIAL_VERTEX_TEX_T2 _sVectorStruct2d uv0; _sVectorStruct2d uv1;
#define SSERIAL_VERTEX_BLEND_
#define SSERIAL_VERTEX_BLEND_W2 u32 blend0;
#define SSERIAL_VERTEX_BLEND_W4 u32 blend0; u32 blend1;

// The members come from the letter columns; kCode and kComponents from the
// code, and the two must agree (checked below with the layout).
#define SSERIAL_VERTEX_STRUCT(code, n, c, t, w)                                       \
  struct _sVertex##code {                                                             \
    _sVectorStruct3d position;                                                        \
    SSERIAL_VERTEX_NORMAL_##n SSERIAL_VERTEX_COLOR_##c SSERIAL_VERTEX_TEX_##t         \
        SSERIAL_VERTEX_BLEND_##w                                                      \
    static constexpr const char* kCode = #code;                                       \
    static constexpr VertexComponents kComponents = parseVertexCode(#code);           \
    static constexpr const char* kLetters = "P" #n #c #t #w;                          \
    bool operator==(const _sVertex##code&) const = default;                           \
  };
SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_STRUCT)
#undef SSERIAL_VERTEX_STRUCT

template <typename V>
concept VertexStruct = requires {
  { V::kComponents } -> std::convertible_to<VertexComponents>;
};

namespace vertex_detail {

constexpr bool sameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The members of V in layout order, picked by its components.
template <VertexStruct V>
constexpr auto normalMembers() {
  if constexpr (V::kComponents.tangent) return std::tuple{&V::normal, &V::tangent};
  else if constexpr (V::kComponents.normal != VertexNormal::None) return std::tuple{&V::normal};
  else return std::tuple<>{};
}
template <VertexStruct V>
constexpr auto colorMembers() {
  if constexpr (V::kComponents.color) return std::tuple{&V::color};
  else return std::tuple<>{};
}
template <VertexStruct V>
constexpr auto texMembers() {
  if constexpr (V::kComponents.texSets == 2) return std::tuple{&V::uv0, &V::uv1};
  else if constexpr (V::kComponents.texSets == 1) return std::tuple{&V::uv0};
  else return std::tuple<>{};
}
template <VertexStruct V>
constexpr auto blendMembers() {
  if constexpr (V::kComponents.blendWords == 2) return std::tuple{&V::blend0, &V::blend1};
  else if constexpr (V::kComponents.blendWords == 1) return std::tuple{&V::blend0};
  else return std::tuple<>{};
}
template <VertexStruct V>
constexpr auto members() {
  return std::tuple_cat(std::tuple{&V::position}, normalMembers<V>(), colorMembers<V>(), texMembers<V>(),
                        blendMembers<V>());
}

// Every member at the offset the components give, and nothing after them.
template <VertexStruct V>
constexpr bool layoutHolds() {
  constexpr VertexComponents c = V::kComponents;
  constexpr VertexLayout l = layoutOf(c);
  bool ok = sizeof(V) == l.size && alignof(V) == 4 && offsetof(V, position) == 0;
  if constexpr (c.normal != VertexNormal::None) ok = ok && offsetof(V, normal) == l.offset[kVertexNormal];
  if constexpr (c.tangent) ok = ok && offsetof(V, tangent) == l.offset[kVertexTangent];
  if constexpr (c.color) ok = ok && offsetof(V, color) == l.offset[kVertexColor];
  if constexpr (c.texSets >= 1) ok = ok && offsetof(V, uv0) == l.offset[kVertexUV0];
  if constexpr (c.texSets >= 2) ok = ok && offsetof(V, uv1) == l.offset[kVertexUV1];
  if constexpr (c.blendWords >= 1) ok = ok && offsetof(V, blend0) == l.offset[kVertexBlend0];
  if constexpr (c.blendWords >= 2) ok = ok && offsetof(V, blend1) == l.offset[kVertexBlend1];
  return ok;
}

}  // namespace vertex_detail

// Every vertex streams its members in layout order.
template <VertexStruct V>
struct StreamMembers<V> {
  static constexpr auto list = vertex_detail::members<V>();
};

#define SSERIAL_VERTEX_CHECK(code, n, c, t, w)                                                  \
  static_assert(vertex_detail::sameText(_sVertex##code::kLetters, #code), "code and letters"); \
  static_assert(vertex_detail::layoutHolds<_sVertex##code>(), "layout of _sVertex" #code);
SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_CHECK)
#undef SSERIAL_VERTEX_CHECK

// The formats in list order, for code that picks a format at run time.
#define SSERIAL_VERTEX_INFO(code, n, c, t, w) \
  VertexFormatInfo{#code, _sVertex##code::kComponents, layoutOf(_sVertex##code::kComponents)},
inline constexpr VertexFormatInfo kVertexFormats[] = {SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_INFO)};
#undef SSERIAL_VERTEX_INFO
inline constexpr int kVertexFormatCount = static_cast<int>(std::size(kVertexFormats));
static_assert(kVertexFormatCount == 78);

}  // namespace _sSerial

}  // namespace ov

// A format's storage size is its memory size: Vertex.cpp checks once that it
// equals the stream size (which is costly to work out in every file).
#define SSERIAL_VERTEX_FIELD_TYPE(code, ...)                                               \
  PALVOREN_VALUE_TYPE(::ov::_sSerial::_sVertex##code, "_sSerial::_sVertex" #code,          \
                      sizeof(::ov::_sSerial::_sVertex##code), ::ov::_sSerial::Lib_sSerial)
SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_FIELD_TYPE)
#undef SSERIAL_VERTEX_FIELD_TYPE

#pragma pop_macro("None")
