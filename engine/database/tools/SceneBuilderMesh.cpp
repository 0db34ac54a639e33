// The scene builder's meshes: quads, boxes, grids and rings of hills in any of the 78 vertex
// formats, each a geometry with its vertex array and a display list with its
// primitive lists; and meshes that draw another mesh's indices.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/platform/Platform.h"
#include "engine/database/tools/SceneBuilderLocal.h"

namespace ov::sdb {

using _sSerial::_sPrimitiveList;
using _sSerial::_sVertexArray;
using _sSerial::VertexFormatInfo;
using _sSerial::VertexNormal;

namespace {

// Makes meshes in two stages. shapeOf first builds a Shape that knows nothing of vertex formats:
// full-precision vertices, 16-bit indices and the index ranges to draw. makeMesh then has
// writeVertices pack those vertices into the chosen format, and fills a geometry and a display
// list from the result. The public add methods only pick the kind; a shared mesh also passes its
// owner, whose shape is rebuilt so that the owner's indices fit the new vertices. vertexCount must
// agree with shapeOf, because the 16-bit limit is checked before a shape exists. A failure returns
// a Mesh with null pointers.
constexpr u32 kTriangleList = 3;
constexpr u32 kTriangleStrip = 4;

// The shape of a mesh before it is laid out in a vertex format.
struct Shape {
  struct Vertex {
    _sVector3d position, normal, tangent;
    _sVector2d uv;
  };
  // start and count are measured in indices, not in triangles or vertices; makeMesh turns the
  // count into a primitive count by the type.
  struct Range {
    u32 type, start, count;
  };
  std::vector<Vertex> vertices;
  // Indices number the vertices of the whole shape, not those of one patch or range.
  std::vector<u16> indices;
  std::vector<Range> ranges;
};

_sVector3d add(const _sVector3d& a, const _sVector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
_sVector3d scaled(const _sVector3d& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }

// A (cellsX x cellsY) patch centred on `centre`, spanning 2 * u by 2 * v,
// facing along u x v: clockwise triangles seen from the side it faces.
void addPatch(Shape& shape, const _sVector3d& centre, const _sVector3d& u, const _sVector3d& v,
              const _sVector3d& normal, u32 cellsX, u32 cellsY, bool strips) {
  // Vertices already in the shape come first, so a patch's indices start after them: the second
  // face of a box starts at 4.
  const u32 base = static_cast<u32>(shape.vertices.size());
  for (u32 j = 0; j <= cellsY; ++j) {
    for (u32 i = 0; i <= cellsX; ++i) {
      const f32 s = static_cast<f32>(i) / static_cast<f32>(cellsX);
      const f32 t = static_cast<f32>(j) / static_cast<f32>(cellsY);
      // s and t run from 0 to 1 and are stretched to -1 to 1 around the centre. With two cells
      // across, i = 1 gives s = 0.5 and a factor of 0, which lies on the centre.
      const _sVector3d p = add(add(centre, scaled(u, 2.0f * s - 1.0f)), scaled(v, 2.0f * t - 1.0f));
      // The tangent is u brought to unit length; the lower bound on the length avoids a division
      // by zero when the size is 0. The texture's v is 1 - t, so the bottom row j = 0 gets v = 1
      // and the top row v = 0.
      shape.vertices.push_back({p, normal, scaled(u, 1.0f / std::max(1e-6f, std::sqrt(u.x * u.x + u.y * u.y +
                                                                                        u.z * u.z))),
                                {s, 1.0f - t}});
    }
  }
  // Rows hold cellsX + 1 vertices, one more than the cells. With cellsX = 4, at(1, 2) is base +
  // 11.
  auto at = [&](u32 i, u32 j) { return static_cast<u16>(base + j * (cellsX + 1) + i); };
  if (strips) {
    // A row's strip alternates bottom and top vertices, two for each column. Four cells give 10
    // indices and so 8 triangles. As each row gets its own range, no degenerate triangles are
    // needed to join the rows.
    for (u32 j = 0; j < cellsY; ++j) {
      const u32 start = static_cast<u32>(shape.indices.size());
      for (u32 i = 0; i <= cellsX; ++i) {
        shape.indices.push_back(at(i, j));
        shape.indices.push_back(at(i, j + 1));
      }
      shape.ranges.push_back({kTriangleStrip, start, static_cast<u32>(shape.indices.size()) - start});
    }
    return;
  }
  const u32 start = static_cast<u32>(shape.indices.size());
  for (u32 j = 0; j < cellsY; ++j) {
    for (u32 i = 0; i < cellsX; ++i) {
      // Both triangles share the edge from top left to bottom right and keep the same turning
      // direction; swapping two indices of one would turn it away from the viewer.
      const u16 bl = at(i, j), br = at(i + 1, j), tl = at(i, j + 1), tr = at(i + 1, j + 1);
      shape.indices.insert(shape.indices.end(), {bl, tl, br, br, tl, tr});
    }
  }
  // A patch's indices are appended right behind the last range, so a list can simply be made
  // longer. The six faces of a box thus become one range of 36 indices.
  if (!shape.ranges.empty() && shape.ranges.back().type == kTriangleList) {
    shape.ranges.back().count += static_cast<u32>(shape.indices.size()) - start;
  } else {
    shape.ranges.push_back({kTriangleList, start, static_cast<u32>(shape.indices.size()) - start});
  }
}

// The hill line: the top's height over the ring's angle, as a share of the
// highest, from 0.1 to 1. Whole numbers of waves, so the line closes.
f32 hillLine(f32 angle) {
  // The two waves add at most 0.45 either way to 0.55, so the clamp only catches rounding. At
  // angle 0 the share is about 0.87.
  const f32 h = 0.55f + 0.3f * std::sin(3.0f * angle + 0.7f) + 0.15f * std::sin(7.0f * angle + 2.1f);
  return std::clamp(h, 0.1f, 1.0f);
}

// The ring of hills: column i at angle 2 pi i / n, the last repeating the
// first with u = 1. Seen from the axis, a larger angle lies to the right, so
// the cells' triangles run as a patch's do.
void addHills(Shape& shape, const MeshOptions& o) {
  const u32 n = std::max(3u, o.cellsX);
  const f32 radius = 0.5f * o.size.x, foot = -0.25f * o.size.y;
  constexpr f32 kTurn = 6.28318530718f;
  for (u32 j = 0; j <= 1; ++j) {
    for (u32 i = 0; i <= n; ++i) {
      const f32 s = static_cast<f32>(i) / static_cast<f32>(n);
      // i % n puts the last column at exactly the first one's angle, so the seam closes without a
      // rounding gap. It stays a separate column because its u is 1, not 0; otherwise the last
      // cell would run the texture backwards.
      const f32 a = kTurn * static_cast<f32>(i % n) / static_cast<f32>(n);
      const f32 c = std::cos(a), sn = std::sin(a);
      const f32 y = j == 0 ? foot : o.size.y * hillLine(a);
      // The normal points level towards the axis, and the tangent points the way the angle, and
      // with it u, grows.
      shape.vertices.push_back({{radius * c, y, radius * sn}, {-c, 0, -sn}, {-sn, 0, c}, {s, j == 0 ? 1.0f : 0.0f}});
    }
  }
  // No base is added here, and the range below starts at 0, so the shape must be empty when the
  // ring is made.
  auto at = [&](u32 i, u32 j) { return static_cast<u16>(j * (n + 1) + i); };
  for (u32 i = 0; i < n; ++i) {
    const u16 bl = at(i, 0), br = at(i + 1, 0), tl = at(i, 1), tr = at(i + 1, 1);
    shape.indices.insert(shape.indices.end(), {bl, tl, br, br, tl, tr});
  }
  shape.ranges.push_back({kTriangleList, 0, static_cast<u32>(shape.indices.size())});
}

// Patches take half extents, as they span twice u and v; hence the halved size. Cell counts of 0
// are raised to 1 for grids, and vertexCount must repeat the same minimum.
Shape shapeOf(MeshKind kind, const MeshOptions& o) {
  Shape shape;
  const _sVector3d half = scaled(o.size, 0.5f);
  switch (kind) {
    case MeshKind::Quad:
      // One strip: bottom left, top left, bottom right, top right.
      addPatch(shape, {0, 0, 0}, {half.x, 0, 0}, {0, half.y, 0}, {0, 0, 1}, 1, 1, true);
      break;
    case MeshKind::Grid:
      addPatch(shape, {0, 0, 0}, {half.x, 0, 0}, {0, half.y, 0}, {0, 0, 1}, std::max(1u, o.cellsX),
               std::max(1u, o.cellsY), o.strips);
      break;
    case MeshKind::Box: {
      // face normal | right | up, seen from outside
      const _sVector3d faces[6][3] = {
          {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
          {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      };
      // Scaling the unit normal by the half size gives the face's centre. For size {2, 4, 6} the
      // first face has its centre at {1, 0, 0}, u {0, 0, -3} and v {0, 2, 0}. The unscaled f[0] is
      // kept as the normal.
      auto mul = [&](const _sVector3d& a) { return _sVector3d{a.x * half.x, a.y * half.y, a.z * half.z}; };
      for (const auto& f : faces) addPatch(shape, mul(f[0]), mul(f[1]), mul(f[2]), f[0], 1, 1, false);
      break;
    }
    case MeshKind::Hills:
      addHills(shape, o);
      break;
  }
  return shape;
}

// The vertices shapeOf makes.
u64 vertexCount(MeshKind kind, const MeshOptions& o) {
  // A box has six faces of four vertices, because corners are not shared between faces with
  // different normals. Hills have two rows of n + 1 columns. A change to shapeOf has to be
  // repeated here.
  switch (kind) {
    case MeshKind::Quad:
      return 4;
    case MeshKind::Box:
      return 24;
    case MeshKind::Grid:
      return (std::max<u64>(1, o.cellsX) + 1) * (std::max<u64>(1, o.cellsY) + 1);
    case MeshKind::Hills:
      return 2 * (std::max<u64>(3, o.cellsX) + 1);
  }
  return 0;
}

// The clamp keeps the rounded value within s16. The scale is symmetric: -1 becomes -32767, not
// -32768, and 0.5 becomes 16384.
s16 toShort(f32 v) { return static_cast<s16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

// Copies sizeof(T) bytes, which for an array argument is the whole array, so T must have the exact
// size of the member. memcpy also allows offsets that are not aligned for T.
template <typename T>
void put(u8* at, const T& value) {
  std::memcpy(at, &value, sizeof(T));
}

// Lays the shape's vertices out in the format, member by member at the
// format's offsets.
void writeVertices(const Shape& shape, const VertexFormatInfo& info, const MeshOptions& o, u8* block, u32 stride) {
  // A negative offset marks a member that the format does not have. The position is written
  // without that test, so a format must have one.
  const s32* offset = info.layout.offset;
  const bool shortNormal = info.components.normal == VertexNormal::Short;
  const u8 colour[4] = {o.color.r, o.color.g, o.color.b, o.color.a};
  for (size_t n = 0; n < shape.vertices.size(); ++n) {
    const Shape::Vertex& v = shape.vertices[n];
    u8* at = block + n * stride;
    put(at + offset[_sSerial::kVertexPosition], v.position);
    if (offset[_sSerial::kVertexNormal] >= 0) {
      if (shortNormal) {
        const s16 nn[4] = {toShort(v.normal.x), toShort(v.normal.y), toShort(v.normal.z), 0};
        put(at + offset[_sSerial::kVertexNormal], nn);
      } else {
        put(at + offset[_sSerial::kVertexNormal], v.normal);
      }
    }
    if (offset[_sSerial::kVertexTangent] >= 0) {
      if (shortNormal) {
        // The fourth component is 32767, the short form of the 1.0 that the float layout stores.
        // The normal's kind decides the tangent's layout too.
        const s16 t[4] = {toShort(v.tangent.x), toShort(v.tangent.y), toShort(v.tangent.z), 32767};
        put(at + offset[_sSerial::kVertexTangent], t);
      } else {
        const f32 t[4] = {v.tangent.x, v.tangent.y, v.tangent.z, 1.0f};
        put(at + offset[_sSerial::kVertexTangent], t);
      }
    }
    if (offset[_sSerial::kVertexColor] >= 0) std::memcpy(at + offset[_sSerial::kVertexColor], colour, 4);
    for (int m : {_sSerial::kVertexUV0, _sSerial::kVertexUV1}) {
      if (offset[m] >= 0) put(at + offset[m], v.uv);
    }
    // Word 0 takes blend bytes 0 to 3, word 1 bytes 4 to 7.
    for (int w = 0; w < 2; ++w) {
      const int m = w == 0 ? _sSerial::kVertexBlend0 : _sSerial::kVertexBlend1;
      if (offset[m] >= 0) std::memcpy(at + offset[m], o.blend + 4 * w, 4);
    }
  }
}

}  // namespace

// Matches the whole code exactly, case included. The result points into kVertexFormats itself,
// which makeMesh relies on to get the format's index by subtraction.
const VertexFormatInfo* formatInfo(const std::string& code) {
  for (const VertexFormatInfo& info : _sSerial::kVertexFormats) {
    if (code == info.code) return &info;
  }
  return nullptr;
}

Mesh SceneBuilder::makeMesh(const std::string& name, MeshKind kind, const MeshOptions& options, const Mesh* owner) {
  Mesh mesh;
  const VertexFormatInfo* info = formatInfo(options.format);
  if (info == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: mesh <%s>: no vertex format <%s>.\n",
                             name.c_str(), options.format.c_str());
    return mesh;
  }
  const int format = static_cast<int>(info - _sSerial::kVertexFormats);
  mesh.kind = kind;
  mesh.options = options;
  if (owner != nullptr) {
    // The owner's shape, in this mesh's format and colours.
    mesh.options.size = owner->options.size;
    // The owner's indices address these vertices by number, so the cell counts must match. A grid
    // of 2 by 2 cells has indices up to 8, and with another cellsX the same numbers would mean
    // other places.
    mesh.options.cellsX = owner->options.cellsX;
    mesh.options.cellsY = owner->options.cellsY;
    mesh.options.strips = owner->options.strips;
  }
  // Counted before the shape is made, so that a recipe's cell count of
  // billions is refused rather than allocated.
  const u64 vertices = vertexCount(kind, mesh.options);
  // With at most 65535 vertices the highest index is 65534. A grid of 254 by 255 cells has 65280
  // vertices and passes; 255 by 255 gives 65536 and is refused.
  if (vertices > 0xFFFFu) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: mesh <%s>: %llu vertices, 16-bit indices reach "
                             "65535.\n", name.c_str(), static_cast<unsigned long long>(vertices));
    return Mesh{};
  }
  const Shape shape = shapeOf(kind, mesh.options);

  palvoren::ClassObject* cls = _sSerial::vertexArrayClass(format);
  auto* array = cls != nullptr ? _sVertexArray::dynamicCast(cls->_create()) : nullptr;
  _sGeometry* geometry = addRecord(m_db->geometry, name);
  if (array == nullptr || geometry == nullptr) return Mesh{};
  const u32 count = static_cast<u32>(shape.vertices.size());
  // The vertex count is set before getBuffer is asked for the memory that writeVertices fills.
  array->setVertexNumber(count);
  writeVertices(shape, *info, mesh.options, static_cast<u8*>(array->getBuffer()), array->getStrideSize());
  geometry->vertexArray = array;  // the link's reference is the creation's
  geometry->vertexDesc = _sSerial::vertexDescOf(info->components);
  geometry->vertexNumber = count;
  geometry->strideSize = array->getStrideSize();
  geometry->vertexSize = count * array->getStrideSize();

  _sDisplayList* list = addRecord(m_db->displayList, name);
  if (list == nullptr) return Mesh{};
  list->geometry = geometry;
  if (owner != nullptr && owner->displayList != nullptr) {
    // The list's own index array stays unfilled here. The primitive lists below are still made,
    // from a shape with the same indices as the owner's.
    list->displayListRef = owner->displayList;
  } else {
    list->index.setSize(static_cast<s32>(shape.indices.size()));
    std::copy(shape.indices.begin(), shape.indices.end(), list->index.data());
  }
  list->createPrimitiveList(static_cast<u32>(shape.ranges.size()));
  u32 polygons = 0;
  for (size_t r = 0; r < shape.ranges.size(); ++r) {
    const Shape::Range& range = shape.ranges[r];
    _sPrimitiveList* p = list->primitiveList[static_cast<s32>(r)];
    const auto first = shape.indices.begin() + range.start;
    // Each range has at least one cell's indices, so lo and hi can be dereferenced.
    const auto [lo, hi] = std::minmax_element(first, first + range.count);
    p->primitiveType = range.type;
    // A strip of n indices draws n - 2 triangles, a list n / 3: the quad's 4 give 2, the box's 36
    // give 12.
    p->primitiveNumber = range.type == kTriangleStrip ? range.count - 2 : range.count / 3;
    p->indexStart = range.start;
    p->indexNumber = range.count;
    p->startNumber = *lo;
    p->endNumber = *hi;
    // This is the span from the lowest to the highest index. In a strip grid four cells wide, row
    // 1 uses vertices 5 to 14, which makes 10.
    p->vertexNumber = static_cast<u32>(*hi - *lo + 1);
    nameRecord(p, name);
    polygons += p->primitiveNumber;
  }
  list->polygonNumber = polygons;

  mesh.geometry = geometry;
  mesh.displayList = list;
  // Starting from the first vertex instead of zero keeps the origin out of the bounds unless the
  // shape reaches it. A quad's bounds have no depth.
  mesh.min = mesh.max = shape.vertices.front().position;
  for (const Shape::Vertex& v : shape.vertices) {
    mesh.min = {std::min(mesh.min.x, v.position.x), std::min(mesh.min.y, v.position.y),
                std::min(mesh.min.z, v.position.z)};
    mesh.max = {std::max(mesh.max.x, v.position.x), std::max(mesh.max.y, v.position.y),
                std::max(mesh.max.z, v.position.z)};
  }
  return mesh;
}

Mesh SceneBuilder::addQuad(const std::string& name, const MeshOptions& options) {
  return makeMesh(name, MeshKind::Quad, options, nullptr);
}

// Cell counts and strips have no effect on a box.
Mesh SceneBuilder::addBox(const std::string& name, const MeshOptions& options) {
  return makeMesh(name, MeshKind::Box, options, nullptr);
}

Mesh SceneBuilder::addGrid(const std::string& name, const MeshOptions& options) {
  return makeMesh(name, MeshKind::Grid, options, nullptr);
}

Mesh SceneBuilder::addHills(const std::string& name, const MeshOptions& options) {
  return makeMesh(name, MeshKind::Hills, options, nullptr);
}

Mesh SceneBuilder::addSharedMesh(const std::string& name, const Mesh& owner, const MeshOptions& options) {
  // Without this check makeMesh would carry on and give the mesh indices of its own instead of
  // shared ones.
  if (owner.displayList == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: mesh <%s>: the owner has no display list.\n",
                             name.c_str());
    return Mesh{};
  }
  return makeMesh(name, owner.kind, options, &owner);
}

}  // namespace ov::sdb
