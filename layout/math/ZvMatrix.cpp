#include "layout/math/ZvMatrix.h"

void ZvMatrixInit(ZvMatrix* m) {
  *m = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

void ZvMatrixCopy(ZvMatrix* dst, const ZvMatrix* src) {
  if (dst != src) *dst = *src;
}
