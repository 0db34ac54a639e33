// VRBEnemyBase: the base of every enemy. Here its static services that the
// game shell uses: the projections between the world and the game view
// through a camera of the camera manager.
//
// The game view is the left half of the main scene manager's viewport (the
// first scene manager of the main object, layer 8; the window's size when it
// does not exist yet): x from 0 to w / 2 with its centre at w / 4, y from 0
// at the top to h at the bottom. A camera number of 0 or more selects that
// camera of the camera manager; -1 the current game camera (the current
// camera when it is 3 or 5, else camera 2).
//
// The cabinet effects pass through to the seat manager (g_pSeatManager)
// with priority 2: types 7, 8 and 9 of SpecialCtrlSetSeatSwing are its
// vibrations 0, 1 and 2 (vibration 2 takes no third value); any other type,
// or no seat manager, returns -1 and sends nothing. The seat manager's own
// answer (its id, or -1 outside a game) comes back otherwise.
//
// Stand-in: what it leaves out. Everything of the enemy framework but these
// projections, the matrix scale and the seat pass-throughs: no modules,
// hooks, life, attacks or arrangement.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class acpCamera;

class VRBEnemyBase {
 public:
  // Screen position in the game view's pixels and, in z, the point's depth
  // in front of the camera. A clip w at or below 2^-23 in magnitude counts
  // as 2^-23. The matrix is not used.
  static void getProjectXYZ(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in, int camera,
                            const ov::_sSerial::_sMatrix34* m);
  // The world point at screen pixel (x, y) and view depth: the camera-space
  // point at that depth, through m (null: unit) and the camera's
  // camera-to-world matrix. Without that camera, out is the origin and the
  // console says so.
  static void getUnProjectXYZ(ov::_sSerial::_sVector3d* out, float x, float y, float depth, int camera,
                              const ov::_sSerial::_sMatrix34* m);
  static void getUnProjectXYZ(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in, int camera,
                              const ov::_sSerial::_sMatrix34* m);
  // That camera of the camera manager (-1: the current game camera), or null.
  static acpCamera* getCamera(int camera);
  // The mean length of the matrix's three axis columns.
  static float getMatrixScaleLength(const ov::_sSerial::_sMatrix34* matrix);

  // Seat vibrations by type (7, 8, 9) with the type's values a, b, c.
  static int SpecialCtrlSetSeatSwing(int type, int a, int b, int c);
  // The same for the background (base) vibration.
  static int SpecialCtrlSetSeatSwingBase(int type, int a, int b, int c);
  // The base form when base is true, else the plain one.
  static int SpecialCtrlSetSeatSwing0(bool base, int type, int a, int b, int c);
  // Stop vibration `id` (-1 or 0: whatever runs); nothing without a seat
  // manager.
  static void SpecialCtrlSetSeatSwingStop(int id);
  static void SpecialCtrlSetSeatSwingBaseStop(int id);
};
