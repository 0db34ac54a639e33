// drawVerticesUP_GLDX: vertices handed to GL at once, for render callbacks
// that run inside the draw phase (where the GL context is current). Nothing
// is queued; the caller has set up the transform, the state and the shader.
//
// Vertex layouts by descriptor bits (position 0x1, colour 0x8, texture
// coordinate sets 0x20, 0x40, 0x80, 0x100), each attribute in this order
// within a vertex:
//   1    position (12 bytes)
//   9    position, colour (16)
//   33   position, one coordinate pair (20)
//   41   position, colour, one pair (24)
//   97   position, two pairs (28)
//   225  position, three pairs (36)
//   481  position, four pairs (44)
// A colour is four bytes taken in memory order (red, green, blue, alpha).
// Another descriptor draws nothing between glBegin and glEnd.
//
// Per vertex the colour, then the pairs (set 0 first), then the position,
// which emits the vertex. The engine's programs read generic attributes only,
// so each value goes to the input the bound program has for it (the engine's
// vertex attribute table); a program without a position still gets it on
// attribute 0. Main thread, inside the draw phase.
#pragma once

#include "base/platform/Types.h"
#include "engine/runtime/Scene.h"

void drawVerticesUP_GLDX(ov::_sScene::PRIMITIVE_TYPE type, u32 n, const void* vertices, u32 descriptor);
