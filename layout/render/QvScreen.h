// Screen queries of the render adapter. Sizes are the engine's window size
// (_sSystem::ulWindowSizeX, ulWindowSizeY) as floats; the 2D queries answer
// the layout tool's unit screen whatever the window. No state; main thread.
#pragma once

#include "base/platform/Types.h"
#include "layout/math/ZvMatrix.h"

class QvScreen {
 public:
  // The screen position of the point through the matrix with the current
  // environment's scene manager: x and y (the vector form writes only x and
  // y). Returns 1; 0 and nothing written without a current environment.
  static s32 CalculateProjection(const ZvMatrix* matrix, const KfVector* point, float* x, float* y);
  static s32 CalculateProjection(const ZvMatrix* matrix, const KfVector* point, KfVector* out);
  // Half the window.
  static void GetCenter(float* x, float* y);
  static void GetCenter2D(float* x, float* y) {
    *x = 0.5f;
    *y = 0.5f;
  }
  static float GetWidth();
  static float GetHeight();
  static void GetSize(float* x, float* y);
  static void GetAspect2D(float* x, float* y) {
    *x = 1.0f;
    *y = 1.0f;
  }
  static s32 CheckInnerSphere(const ZvMatrix*, const KfVector*, float) { return 1; }
};

float QvSystemGetDisplayWidth();
float QvSystemGetDisplayHeight();
