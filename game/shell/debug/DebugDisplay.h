// Debug displays drawn into the render layers: the check rectangles of the
// debug settings (g_ctxDebug.m_aCheckRect) and the memory bars.
//
// Check rectangles are screen rectangles (pixels of the game view, origin
// top left) at a screen depth, drawn as 3D quads through a game camera so
// that sizes and depths in the scene can be judged. A rectangle that moves
// follows its pointer: rectangle 0 the mouse of the engine's input layer
// (keyboard bit 0x20000000 held: the mouse motion resizes it; 0x80000000
// held: the vertical motion changes its depth), rectangles 1 and 2 the sight
// of player 1 and player 2 (their JVS switches 0x2000000 and 0x1000000 in the
// same roles). Nothing enables them in this game.
//
// Memory bars are 2D quads in the layer and state current at the call.
//
// Main thread, during the update phase of a frame.
#pragma once

#include "engine/math/Vector.h"

namespace ov::_sSerial {
struct _sBillboardVertexP;
}  // namespace ov::_sSerial

// dbgUserRectCalc, then dbgUserDrawRect for each enabled rectangle.
void dbgUserRectDraw();
// Moves the enabled rectangles that follow their pointer; afterwards their
// width is limited to 0..window width and their height to 0..window height.
void dbgUserRectCalc();
// The screen points (x, y), (x, y + h), (x + w, y), (x + w, y + h) at depth z
// turned into world points through camera 3 while the play status is 1,
// else camera 2 while a story scene is shown, else camera 5; drawn as one
// triangle strip on layer 8 in the colour, without alpha blending.
void dbgUserDrawRect(int x, int y, int w, int h, float z, ov::_sSerial::_sColor8 colour);

// One memory bar: a quad centred at x = m_iMemoryGraphX + (start + size / 2 -
// 0.5) * m_iMemoryGraphScale, y = m_iMemoryGraphTop + (row - 1) *
// (m_iMemoryGraphBarHeight + 2), depth m_fMemoryGraphDepth, size * scale wide
// and the bar height high.
void dbgMemoryInfoDisp_Graphic_draw(int row, float start, float size, ov::_sSerial::_sColor8 colour);
// A 2D quad v.width x v.height centred at v's position, in the colour (which
// becomes the current colour).
void dbgMemoryInfoDisp_Graphic_drawSquare(ov::_sSerial::_sBillboardVertexP& v, const ov::_sSerial::_sColor8& colour);
