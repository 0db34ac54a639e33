// _sBone: one node of a skeleton: its place in the hierarchy (parent, first
// child, next sibling, parent index), its transforms, the shape header drawn
// at it, its vertex-blend data, an instance flag and user parameters. The
// skeleton owns its bones; bones link each other and shape headers weakly.
//
// Stored fields, in file order (then the named base's), with their values
// after creation:
//   shapeHeader        weak link to a _sShapeHeader, required; null
//   parentName         String ""
//   vertexBlendTarget  bool false (carried, not read)
//   mtxLocal           _sMatrix34 identity: the node's initial local matrix
//   mtxDefault         _sMatrix34 identity: the default local matrix
//   parentIndex        s32 0: the parent's position in the skeleton, -1 root
//   blendIndex         s32 0: the index in the blend matrices, -1 none
//   shapeHeaderIndex   s32 0
//   isInstance         bool false
//   parent, child, sibling  weak links to bones; null
//   userParameter      _sParameter array
//   scale              _sVector3d (1, 1, 1)
//   rotation           _sVector3d (0, 0, 0)
//   quaternion         _sQuaternion (0, 0, 0, 1)
//   translation        _sVector3d (0, 0, 0)
// The creation values 0 of parentIndex and blendIndex are not "root" and "no
// blend": whoever makes a root or an unblended bone sets -1.
#pragma once

#include "base/reflection/String.h"
#include "base/reflection/Vector.h"
#include "engine/database/Parameter.h"
#include "engine/database/Resource.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace ov {

namespace _sSerial {

class _sShapeHeader;

class _sBone : public _sResource {
  PALVOREN_CLASS(_sBone, _sResource)
 public:
  palvoren::String parentName;
  bool vertexBlendTarget;
  _sShapeHeader* shapeHeader;
  vud::Long parentIndex;
  vud::Long blendIndex;
  vud::Long shapeHeaderIndex;
  bool isInstance;
  _sBone* parent;
  _sBone* child;
  _sBone* sibling;
  _sMatrix34 mtxLocal;
  _sMatrix34 mtxDefault;
  _sVector3d scale;
  _sVector3d rotation;
  _sQuaternion quaternion;
  _sVector3d translation;
  palvoren::Vector<_sParameter> userParameter;
};

}  // namespace _sSerial

}  // namespace ov
