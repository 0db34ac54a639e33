/*
 * Registers the file, file pack and collision grid classes with the palvoren object system and
 * prints their contents for diagnosis. A pack or a grid keeps its expected count apart from its
 * table of links, so the two can disagree; the code reports that and then goes by the table's real
 * size. Links may also be null, which the loops test before they use one. Printing a container
 * hands its elements to their own print().
 */
#include "game/collision/VRBPal.h"

#include "base/platform/Platform.h"

using vud::Platform;

namespace VRBPal {

// Writes x, y, z in the order in which operator>> reads them; a change to one operator has to be
// made in the other.
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Vector3f& v) {
  return op << v.x << v.y << v.z;
}
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Vector3f& v) {
  return op >> v.x >> v.y >> v.z;
}

PALVOREN_DEFINE_CLASS_MEMBERS(FileObject, "VRBPal::FileObject", LibVRBPal,
                      PALVOREN_VALUE(m_DataName, "palvoren::String", 1, ""),
                      PALVOREN_ARRAY(m_Data, "int", 1))

PALVOREN_DEFINE_CLASS_MEMBERS(FilePackObject, "VRBPal::FilePackObject", LibVRBPal,
                      PALVOREN_VALUE(m_uDataNum, "int", 1, 0),
                      PALVOREN_LINKS(m_DataTbl, "FileObject", 1))

PALVOREN_DEFINE_CLASS_MEMBERS(CollisionObject, "VRBPal::CollisionObject", LibVRBPal,
                      PALVOREN_VALUE(m_vecAllmin, "Vector3f", 1, Vector3f{}),
                      PALVOREN_VALUE(m_vecAllmax, "Vector3f", 1, Vector3f{}),
                      PALVOREN_VALUE(m_uMatNum, "int", 1, 0),
                      PALVOREN_ARRAY(m_Data, "int", 1))

PALVOREN_DEFINE_CLASS_MEMBERS(CollisionDivObject, "VRBPal::CollisionDivObject", LibVRBPal,
                      PALVOREN_VALUE(m_fGridSizeX, "float", 1, 0.0f),
                      PALVOREN_VALUE(m_fGridSizeZ, "float", 1, 0.0f),
                      PALVOREN_VALUE(m_fGridStartX, "float", 1, 0.0f),
                      PALVOREN_VALUE(m_fGridStartZ, "float", 1, 0.0f),
                      PALVOREN_VALUE(m_iGridNumX, "int", 1, 0),
                      PALVOREN_VALUE(m_iGridNumZ, "int", 1, 0),
                      PALVOREN_LINKS(m_DataTbl, "CollisionObject", 1))

// Constructed in this order at start-up; the object system runs them newest
// first, which registers the same classes.
LibVRBPalRegister __gLibVRBPalRegister;
FileObjectRegister __gFileObjectRegister;
FilePackObjectRegister __gFilePackObjectRegister;
CollisionObjectRegister __gCollisionObjectRegister;
CollisionDivObjectRegister __gCollisionDivObjectRegister;

namespace {

// A String may hand out a null pointer, which must not reach a %s conversion, so it is printed as
// empty text.
const char* text(const palvoren::String& s) { return s.c_str() != nullptr ? s.c_str() : ""; }

}  // namespace

void FileObject::print() const {
  Platform::printf("FileObject :\n");
  Platform::printf(" DataName: %s\n", text(m_DataName));
  Platform::printf(" dataSize:%d\n", m_Data.getSize());
}

// Gives the number of slots that can be indexed. With m_uDataNum 5 and three links it prints the
// error and returns 3, which keeps the loops of print() and getNo() inside the table. The message
// appears again at each call while the mismatch lasts.
int FilePackObject::entries() const {
  if (m_DataTbl.getSize() == m_uDataNum) return m_uDataNum;
  Platform::printf("Error??? m_DataTbl.size != m_uDataNum\n");
  return m_DataTbl.getSize();
}

void FilePackObject::print() const {
  Platform::printf("FilePackObject :\n");
  const int n = entries();
  for (int i = 0; i < n; ++i) {
    // No newline here: the element's own heading, or <NULL>, finishes the line.
    Platform::printf("[%3d/%3d]", i, n);
    if (const FileObject* file = m_DataTbl[i]) {
      file->print();
    } else {
      Platform::printf(" <NULL>\n");
    }
  }
}

// Linear search that returns the slot index in m_DataTbl, or -1 when no entry has the name. With
// duplicate names the lowest slot wins.
int FilePackObject::getNo(palvoren::String name) const {
  const int n = entries();
  for (int i = 0; i < n; ++i) {
    const FileObject* file = m_DataTbl[i];
    // Null slots are passed over but still counted, so the result remains a valid index into the
    // table.
    if (file != nullptr && file->m_DataName == name) return i;
  }
  return -1;
}

void CollisionObject::print() const {
  Platform::printf("CollisionObject :\n");
  Platform::printf(" min:%f %f %f\n", m_vecAllmin.x, m_vecAllmin.y, m_vecAllmin.z);
  Platform::printf(" max:%f %f %f\n", m_vecAllmax.x, m_vecAllmax.y, m_vecAllmax.z);
  Platform::printf(" matNum: %d\n", m_uMatNum);
  Platform::printf(" dataSize:%d\n", m_Data.getSize());
}

void CollisionDivObject::print() const {
  Platform::printf("CollisionDivObject :\n");
  Platform::printf(" startXZ:%f %f\n", m_fGridStartX, m_fGridStartZ);
  Platform::printf(" sizeXZ:%f %f\n", m_fGridSizeX, m_fGridSizeZ);
  Platform::printf(" gridNum:%d %d\n", m_iGridNumX, m_iGridNumZ);
  // In 64 bits: counts read from a file may overflow a 32-bit product.
  int n = m_DataTbl.getSize();
  // The cast has to stay on the first factor, so that the multiplication itself is done in 64
  // bits: 65536 by 65536 gives 4294967296, which cannot equal n. A mismatch is only reported, and
  // printing goes on.
  if (static_cast<long long>(m_iGridNumX) * m_iGridNumZ != n) {
    Platform::printf("Error??? m_DataTbl.size != gridX*gridZ\n");
  }
  // Bounded by the table's size rather than the grid dimensions, so wrong dimensions cannot lead
  // it past the last cell.
  for (int i = 0; i < n; ++i) {
    Platform::printf("[%3d/%3d]", i, n);
    if (const CollisionObject* cell = m_DataTbl[i]) {
      cell->print();
    } else {
      Platform::printf(" <NULL>\n");
    }
  }
}

}  // namespace VRBPal
