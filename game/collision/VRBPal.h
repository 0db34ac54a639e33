// VRBPal: the game's collision data schema, reflected classes of the object
// library read from ".pvo" files: file packs (a bank's file list, looked up
// by name) and collision models.
//
// The library "VRBPal" (version 1000, reads exactly 1000), the value type
// Vector3f (three floats), FileObject, FilePackObject (getNo, print),
// CollisionObject (a model's polygon block, see CollisionData.h) and
// CollisionDivObject (a ground grid of such blocks), registered at start-up
// with their fields in file order by five named registrars (the library's,
// then the four classes'). Registering a class registers its library and the
// class its table holds, so any order gives the same classes. The class
// objects are the kit's typed class objects; each field's class is named
// "VRBPal::<member>Field" (the two m_Data fields share a name, as do the two
// m_DataTbl fields) under its template's class.
//
// Array indices are not checked here: whoever reads these objects checks the
// counts before it indexes (a block goes through nlCheckColliData).
//
// The printers write on standard output (vud::Platform::printf). Objects are
// reference counted (palvoren::Object). Registration runs on the main thread
// at start-up; reading objects follows the object library's rules.
#pragma once

#include "base/reflection/ReflectionKit.h"

namespace VRBPal {

class LibVRBPal : public palvoren::LibraryOf<LibVRBPal> {
 public:
  static constexpr int kVersion = 1000;
  const char* getLibraryName() const override { return "VRBPal"; }
  int getVersion() const override { return kVersion; }
  bool testVersion(int version) const override { return version == kVersion; }
};

struct Vector3f {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vector3f&) const = default;
};
static_assert(sizeof(Vector3f) == 12, "three floats, as the objects hold them");
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Vector3f& v);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Vector3f& v);

}  // namespace VRBPal

PALVOREN_VALUE_TYPE(VRBPal::Vector3f, "VRBPal::Vector3f", 12, VRBPal::LibVRBPal)

namespace VRBPal {

// One named file body.
class FileObject : public palvoren::Object {
  PALVOREN_CLASS(FileObject, palvoren::Object)
 public:
  palvoren::String m_DataName;
  palvoren::Vector<s32> m_Data;  // the contents as 32-bit words

  // "FileObject :", " DataName: <name>", " dataSize:<count>".
  void print() const;
};

// A pack of named files.
class FilePackObject : public palvoren::Object {
  PALVOREN_CLASS(FilePackObject, palvoren::Object)
 public:
  s32 m_uDataNum;  // the files the pack declares
  palvoren::ObjectVector<FileObject, true> m_DataTbl;

  // "FilePackObject :", then per entry "[  i/  n]" and the entry's lines (or
  // " <NULL>"). A table whose size differs from m_uDataNum is reported and
  // its real size used.
  void print() const;
  // The index of the first entry of that name (byte by byte), or -1; null
  // entries never match.
  int getNo(palvoren::String name) const;

 private:
  // The entries to walk: m_uDataNum, or the table's size with a report when
  // the two differ.
  int entries() const;
};

// One collision model: its box, material count and polygon block.
class CollisionObject : public palvoren::Object {
  PALVOREN_CLASS(CollisionObject, palvoren::Object)
 public:
  Vector3f m_vecAllmin;
  Vector3f m_vecAllmax;
  s32 m_uMatNum;
  palvoren::Vector<s32> m_Data;

  // "CollisionObject :", " min:x y z", " max:x y z", " matNum: n",
  // " dataSize:<count>".
  void print() const;
};

// A ground grid: m_iGridNumX x m_iGridNumZ cells from (m_fGridStartX,
// m_fGridStartZ), each m_fGridSizeX x m_fGridSizeZ; the cell in column cx and
// row cz is entry cx + cz * m_iGridNumX of m_DataTbl, null when empty.
class CollisionDivObject : public palvoren::Object {
  PALVOREN_CLASS(CollisionDivObject, palvoren::Object)
 public:
  f32 m_fGridSizeX;
  f32 m_fGridSizeZ;
  f32 m_fGridStartX;
  f32 m_fGridStartZ;
  s32 m_iGridNumX;
  s32 m_iGridNumZ;
  palvoren::ObjectVector<CollisionObject, true> m_DataTbl;

  // "CollisionDivObject :", " startXZ:x z", " sizeXZ:x z", " gridNum:x z",
  // then per cell "[  i/  n]" and the cell's lines (or " <NULL>"). A table
  // whose size is not gridNumX * gridNumZ is reported and its real size used.
  void print() const;
};

// The class objects and the registrars, in start-up order.
using FileObjectClass = palvoren::TypedClassObject;
using FilePackObjectClass = palvoren::TypedClassObject;
using CollisionObjectClass = palvoren::TypedClassObject;
using CollisionDivObjectClass = palvoren::TypedClassObject;
using LibVRBPalRegister = palvoren::LibraryRegister<LibVRBPal>;
using FileObjectRegister = palvoren::ClassRegister<FileObject>;
using FilePackObjectRegister = palvoren::ClassRegister<FilePackObject>;
using CollisionObjectRegister = palvoren::ClassRegister<CollisionObject>;
using CollisionDivObjectRegister = palvoren::ClassRegister<CollisionDivObject>;
extern LibVRBPalRegister __gLibVRBPalRegister;
extern FileObjectRegister __gFileObjectRegister;
extern FilePackObjectRegister __gFilePackObjectRegister;
extern CollisionObjectRegister __gCollisionObjectRegister;
extern CollisionDivObjectRegister __gCollisionDivObjectRegister;

}  // namespace VRBPal
