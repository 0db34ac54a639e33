// The enemy arrangement's look-ups: named points of the course (bones of the
// stage's arrangement models) that scripts place objects and enemies at.
//
// Stand-in: what it leaves out. The arrangement itself (its lists, areas and
// nearest-point ordering) is not built; the points are the ones tests
// register, in registration order, each with its distance from the ride
// vehicle.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

// The first registered point whose name contains `pattern` (a plain
// substring) and whose distance is at most maxDistance: its matrix goes to
// out and 1 comes back. Without one (or with a null out, a null pattern or
// n below 1), 0 and out is not touched.
int VRBEnemyArrange_getMatrix(ov::_sSerial::_sMatrix34* out, const char* pattern, int n, float maxDistance);

// Test seam of the stand-in: registers a point; clears every point.
void VRBEnemyArrange_addTestPoint(const char* name, const ov::_sSerial::_sMatrix34& matrix, float distance);
void VRBEnemyArrange_clearTestPoints();
