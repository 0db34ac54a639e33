// The enemy arrangement's look-ups: named points of the course (bones of the
// stage's arrangement models) that scripts place objects and enemies at.
//
// Stand-in: what it leaves out. The arrangement itself (its lists, areas and
// nearest-point ordering) is not built; the points are the ones tests
// register, in registration order, each with its distance from the ride
// vehicle. Without arrangement data every area change is a full rebuild,
// which it counts and passes on to the arranged objects.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

// The first registered point whose name contains `pattern` (a plain
// substring) and whose distance is at most maxDistance: its matrix goes to
// out and 1 comes back. Without one (or with a null out, a null pattern or
// n below 1), 0 and out is not touched.
int VRBEnemyArrange_getMatrix(ov::_sSerial::_sMatrix34* out, const char* pattern, int n, float maxDistance);

// The stage being set up, and the ring of areas placed anew (a full
// rebuild: the arranged objects are told with 1).
void VRBEnemyArrange_setStage(int stage);
void VRBEnemyArrange_changeArea();
// Test seam of the stand-in: the stage given last (-1 none) and the full
// rebuilds so far.
int VRBEnemyArrange_getStage();
int VRBEnemyArrange_getRebuildCount();

// Test seam of the stand-in: registers a point; clears every point.
void VRBEnemyArrange_addTestPoint(const char* name, const ov::_sSerial::_sMatrix34& matrix, float distance);
void VRBEnemyArrange_clearTestPoints();

// Creates / ends the enemy arrangement task with the enemy manager.
// Stand-in: both only log their calls to the stand-in log.
void new_VRBEnemyArrange();
void delete_VRBEnemyArrange();
