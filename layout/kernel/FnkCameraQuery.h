// What the kernel asks of the current render environment's camera: its
// squared distance to a matrix's translation and its view matrix. Without a
// current environment or camera the camera stands at the origin with the
// unit view. Main thread only.
#pragma once

#include "layout/math/ZvMatrix.h"

// Squared distance from the current camera to the translation of m.
float _fnkCameraDistance2(const ZvMatrix& m);
// The current camera's view matrix (its top three rows), or the unit matrix.
ZvMatrix _fnkCameraView();
// 1 when the translation of m lies inside the view sphere of that radius.
bool _fnkInsideViewSphere(const ZvMatrix& m, float radius);
