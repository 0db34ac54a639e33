// ZvMatrix: the layout runtime's 4x4 matrix, 16 floats row by row, element
// (r, c) at m[4r + c], translation in m[3], m[7] and m[11]; the same memory
// layout as the engine's _sMatrix44.
//
// Stand-in: of the matrix library only the two operations the game needs
// before the layout runtime exists. Any thread; no state.
#pragma once

struct ZvMatrix {
  float m[16];
};

// m = identity.
void ZvMatrixInit(ZvMatrix* m);
// Copies all 16 elements; nothing when dst and src are the same object.
void ZvMatrixCopy(ZvMatrix* dst, const ZvMatrix* src);
