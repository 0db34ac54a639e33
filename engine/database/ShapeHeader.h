// _sShapeHeader: one drawable mesh of a scene database: its shapes (drawn in
// array order, grouped by their state's fill type: all opaque ones, then the
// cut-out ones, then the translucent ones), its bounds, its default sort
// group, its flags, and the distinct state and texture names the shapes use.
//
// Stored fields, in file order (then the named base's):
//   flag             u32  FLAG_VERTEX_BLEND (skinned), FLAG_NO_FOG,
//                         FLAG_SCREEN_SPACE; no other bit is read
//   shape            strong links to _sShape
//   BSphere          _sVector4d  centre x, y, z and radius w, model space
//   BBoxCenter       _sVector3d
//   BBoxSize         _sVector3d
//   sortGroup        u16  the sort group models made on the header take
//   stateNameList    String array: the distinct state names
//   textureNameList  String array: the distinct texture names
//
// In memory only, built by initialize: the shape count per fill type (a fill
// type other than 1 or 2 counts as 0; the three add up to the shape count)
// and, per shape, the indices into textureNameList of its state's textures
// (the UV handlers).
//
// A shape without a state, or a state without a name, makes initialize fail
// with a console message (the database's set-up then fails visibly). A null
// slot in a state's texture array is skipped by the name lists and the UV
// handlers; a texture whose name holds no characters counts as the empty
// name.
//
// Thread rules: main thread (inside the database's set-up, or game code
// afterwards); no locking.
#pragma once

#include <vector>

#include "base/reflection/String.h"
#include "base/reflection/Vector.h"
#include "engine/database/Resource.h"
#include "engine/database/Shape.h"
#include "engine/math/Vector.h"

namespace ov {

namespace _sSerial {

class _sShapeHeader : public _sResource {
  PALVOREN_CLASS(_sShapeHeader, _sResource)
 public:
  // Bits of flag.
  enum : u32 {
    FLAG_VERTEX_BLEND = 0x1,   // a bone linking the header makes a vertex-blend model node
    FLAG_NO_FOG = 0x100,       // models made on the header draw without fog
    FLAG_SCREEN_SPACE = 0x200  // drawn in screen space, sorted by the model's z
  };
  static constexpr int kFillTypes = 3;

  u32 flag;
  palvoren::ObjectVector<_sShape, true> shape;
  _sVector4d BSphere;
  _sVector3d BBoxCenter;
  _sVector3d BBoxSize;
  u16 sortGroup;
  palvoren::Vector<palvoren::String> stateNameList;
  palvoren::Vector<palvoren::String> textureNameList;

  // In memory only.
  u16 fillTypeShapeNumber[kFillTypes];
  std::vector<std::vector<s32>> uvHanderList;

  void postCreate() override;

  // Replaces the shapes by n new ones without state or display list; the
  // counters become (n, 0, 0).
  void createShape(u32 n);
  // Rebuilds both name lists from the shapes: each distinct name once, in the
  // order the walk first meets it.
  void createStateAndTextureName();
  // Rebuilds the UV handlers: per shape, for each texture of its state, the
  // first name of textureNameList that agrees with the texture's name over
  // the shorter of the two lengths (a texture that agrees with none adds
  // nothing).
  void createUVHanderList();
  // Counts the shapes by fill type, builds the name lists when both are
  // empty, rebuilds the UV handlers. False, with a console message, when a
  // shape has no state or a state has no name (the counters then stand as
  // far as the count went).
  bool initialize();

  s32 getShapeNumber() const { return shape.getSize(); }
  _sShape* getShape(s32 i) const { return shape[i]; }
};

}  // namespace _sSerial

}  // namespace ov
