/*
 * Builds collision objects, division grids and file packs in memory and writes them out through
 * the serializer. DivisionBuilder's shape helpers all reduce to coloured triangles; build sorts
 * these into grid cells, runs each filled cell through a BlockBuilder and wraps the words with
 * makeCollisionObject. The make functions and build return an object whose reference the caller
 * must drop with unlink, and saving does not drop it.
 */
#include "game/collision/tools/CollisionWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/reflection/Serializer.h"

namespace vrbColliTools {

namespace {

template <class T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

f32 wordFloat(s32 word) {
  f32 f;
  std::memcpy(&f, &word, 4);
  return f;
}

}  // namespace

// The box members are read back from the block's first six words, which hold float bits; a shorter
// block leaves them as created. matNum is stored as given and is not checked against the block's
// group count.
VRBPal::CollisionObject* makeCollisionObject(const std::vector<s32>& block, s32 matNum) {
  auto* object = make<VRBPal::CollisionObject>();
  if (block.size() >= 6) {
    object->m_vecAllmin = {wordFloat(block[0]), wordFloat(block[1]), wordFloat(block[2])};
    object->m_vecAllmax = {wordFloat(block[3]), wordFloat(block[4]), wordFloat(block[5])};
  }
  object->m_uMatNum = matNum;
  object->m_Data.setSize(static_cast<s32>(block.size()));
  for (size_t i = 0; i < block.size(); ++i) object->m_Data[static_cast<s32>(i)] = block[i];
  return object;
}

DivisionBuilder::DivisionBuilder(f32 startX, f32 startZ, f32 sizeX, f32 sizeZ, s32 numX, s32 numZ)
    : m_startX(startX), m_startZ(startZ), m_sizeX(sizeX), m_sizeZ(sizeZ), m_numX(numX), m_numZ(numZ) {}

DivisionBuilder& DivisionBuilder::triangle(u32 colour, const Vec3& v0, const Vec3& v1, const Vec3& v2) {
  m_triangles.push_back({colour, {v0, v1, v2}});
  return *this;
}

// Splits along the v1-v3 diagonal with the same winding in both halves, so a flat quad faces one
// way. The halves are separate triangles and may land in different cells.
DivisionBuilder& DivisionBuilder::quad(u32 colour, const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& v3) {
  return triangle(colour, v0, v1, v3).triangle(colour, v1, v2, v3);
}

// The heights run row by row along x, with one more point than quads each way, so there must be
// (countX + 1) * (countZ + 1) of them. With countX 2, point (1, 1) reads heights[4].
DivisionBuilder& DivisionBuilder::heightfield(u32 colour, f32 x0, f32 z0, f32 step, int countX, int countZ,
                                              const std::vector<f32>& heights) {
  auto at = [&](int x, int z) {
    return Vec3{x0 + step * static_cast<f32>(x), heights[static_cast<size_t>(x + z * (countX + 1))],
                z0 + step * static_cast<f32>(z)};
  };
  // Seen from above (+y) with x right and z down the page, (x,z) -> (x+1,z)
  // -> (x+1,z+1) -> (x,z+1) runs clockwise when z grows toward the viewer.
  for (int z = 0; z < countZ; ++z) {
    for (int x = 0; x < countX; ++x) quad(colour, at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1));
  }
  return *this;
}

// Faces up when x0 < x1 and z0 < z1; swapping the ends of one axis turns it face down.
DivisionBuilder& DivisionBuilder::plane(u32 colour, f32 y, f32 x0, f32 z0, f32 x1, f32 z1) {
  return quad(colour, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}

// With y0 < y1 the normal points along (z0 - z1, 0, x1 - x0): a wall from (20, -50) to (20, 50)
// faces -x. Swap the two ends to turn it round.
DivisionBuilder& DivisionBuilder::wall(u32 colour, f32 x0, f32 z0, f32 x1, f32 z1, f32 y0, f32 y1) {
  return quad(colour, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z1}, {x1, y0, z1});
}

VRBPal::CollisionDivObject* DivisionBuilder::build() const {
  const int cells = m_numX > 0 && m_numZ > 0 ? m_numX * m_numZ : 0;
  std::vector<std::vector<const ColouredTriangle*>> perCell(static_cast<size_t>(cells));
  for (const ColouredTriangle& t : m_triangles) {
    // The centroid alone decides the cell, and a triangle is never cut at a border. In a 2 by 2
    // grid of 50 from 0, a plane from 1 to 99 has centroids near 33.7 and 66.3, so its halves go
    // to cells 0 and 3.
    const f32 cx = (t.v[0].x + t.v[1].x + t.v[2].x) / 3, cz = (t.v[0].z + t.v[1].z + t.v[2].z) / 3;
    // Floor, not a plain cast: a cast would round -0.5 up to 0 and pull a triangle from outside
    // the grid into the first cell.
    const int x = static_cast<int>(std::floor((cx - m_startX) / m_sizeX));
    const int z = static_cast<int>(std::floor((cz - m_startZ) / m_sizeZ));
    // Triangles centred outside the grid are left out silently. This also drops all of them when a
    // grid count is zero or negative.
    if (x < 0 || z < 0 || x >= m_numX || z >= m_numZ) continue;
    perCell[static_cast<size_t>(x + z * m_numX)].push_back(&t);
  }
  auto* division = make<VRBPal::CollisionDivObject>();
  division->m_fGridSizeX = m_sizeX;
  division->m_fGridSizeZ = m_sizeZ;
  division->m_fGridStartX = m_startX;
  division->m_fGridStartZ = m_startZ;
  division->m_iGridNumX = m_numX;
  division->m_iGridNumZ = m_numZ;
  division->m_DataTbl.setSize(cells);
  for (int i = 0; i < cells; ++i) {
    const auto& list = perCell[static_cast<size_t>(i)];
    // A cell without triangles gets no object, so its table entry stays as setSize made it.
    if (list.empty()) continue;
    std::vector<u32> colours;
    for (const ColouredTriangle* t : list) {
      // Groups follow the order in which colours first appear, so a floor added before a wall
      // gives the floor's group first in a cell they share.
      if (std::find(colours.begin(), colours.end(), t->colour) == colours.end()) colours.push_back(t->colour);
    }
    BlockBuilder block;
    for (u32 colour : colours) {
      block.group(colour);
      for (const ColouredTriangle* t : list) {
        if (t->colour == colour) block.triangle(t->v[0], t->v[1], t->v[2]);
      }
    }
    VRBPal::CollisionObject* cell = makeCollisionObject(block.words(), static_cast<s32>(colours.size()));
    division->m_DataTbl.set(i, cell);
    // The table keeps the cell alive from here on; this gives up the reference taken at creation.
    cell->unlink();
  }
  return division;
}

// Contents are passed as words, so a file whose byte length is not a multiple of 4 must be padded
// by the caller.
VRBPal::FilePackObject* makePack(const std::vector<std::pair<std::string, std::vector<s32>>>& files) {
  auto* pack = make<VRBPal::FilePackObject>();
  pack->m_uDataNum = static_cast<s32>(files.size());
  pack->m_DataTbl.setSize(static_cast<s32>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    auto* file = make<VRBPal::FileObject>();
    file->m_DataName = files[i].first.c_str();
    file->m_Data.setSize(static_cast<s32>(files[i].second.size()));
    for (size_t k = 0; k < files[i].second.size(); ++k) file->m_Data[static_cast<s32>(k)] = files[i].second[k];
    pack->m_DataTbl.set(static_cast<s32>(i), file);
    file->unlink();
  }
  return pack;
}

bool saveObject(palvoren::Object* object, const std::string& path) {
  palvoren::Serializer writer;
  return writer.serialize(object, path.c_str());
}

}  // namespace vrbColliTools
