// Debug drawing of the game code: lines, wide lines, circles, planes, boxes
// and axes queued as the engine's immediate primitives (_sPrimitive) into one
// of the game's render layers (g_pSceneManager's table, Part of the
// presentation). Nothing is drawn at once: the engine draws the queue in the
// next frame's draw phase.
//
// Packet budget: unless _sScene::bPacketOverflowIgnore is on, a draw is
// dropped, silently, when the layer g_iSceneManagerID already holds more than
// acpDrawPacketThreshold packets (512 still draw, 513 do not). Shapes made of
// several draws test the budget before each.
//
// State: the engine's current immediate state (matrix, colour, scene
// manager, texture) is shared. Shapes taking a layer id set
// g_iSceneManagerID, the current scene manager, colour and matrix (their own
// matrix, or the identity), draw, and reset the state
// (_sPrimitive::resetCurrentState) also when the draw was dropped. The raw
// primitives and the "core" shapes draw in whatever state is current.
//
// Space: 2D draws are in the layer's screen space (pixels of its viewport,
// origin top left; layer 1 scales a 1360 x 768 design space), 3D draws go
// through the layer's camera. Colours are 0xAARRGGBB words (_sColor8).
//
// Segment counts of circles are held to 1..128 (the point buffer holds 129
// points). A layer that does not exist has no budget to exceed; the engine
// queues nothing without a current scene manager.
//
// Main thread, during the update phase of a frame.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace ov {
class _sSceneManager;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
struct _sVertexP;  // engine/math/Vertex.h
struct _sVertexPT;
}  // namespace _sSerial
}  // namespace ov

// The render layer the drawing functions address (8 at start).
extern int g_iSceneManagerID;
// The packet budget of a layer for debug drawing (512).
extern u32 acpDrawPacketThreshold;

// The scene manager of a render layer, or null (no layers, an id outside
// 0..11, or a layer not made).
ov::_sSceneManager* acpDrawGetSceneManager(int id);

// Sets g_iSceneManagerID; true when the value changed.
bool acpDrawPrimitiveSetSceneManagerID(int id);
// g_iSceneManagerID = id; current scene manager, colour and matrix set.
void acpDrawPrimitiveBegin(const ov::_sSerial::_sColor8& colour, const ov::_sSerial::_sMatrix34& m, int id);
// _sPrimitive::resetCurrentState().
void acpDrawPrimitiveEnd();

// Raw primitives in the current state, each under the budget. The textured
// strip makes its texture current (only when it draws).
void acpDrawPolyStrip2D(const ov::_sSerial::_sVertexP* v, u32 n);
void acpDrawPolyStrip2D(const ov::_sSerial::_sVertexPT* v, u32 n, ov::_sSerial::_sTexture* texture);
void acpDrawPolyStrip3D(const ov::_sSerial::_sVertexP* v, u32 n);
void acpDrawPolyList3D(const ov::_sSerial::_sVertexP* v, u32 n);
void acpDrawLineStrip2D(const ov::_sSerial::_sVertexP* v, u32 n);
void acpDrawLineStrip3D(const ov::_sSerial::_sVertexP* v, u32 n);
void acpDrawLineList3D(const ov::_sSerial::_sVertexP* v, u32 n);

// A line a-b, 2D (with m as the current matrix) or 3D.
void putLine2D(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b,
               const ov::_sSerial::_sColor8& colour, const ov::_sSerial::_sMatrix34& m, int id);
void putLine3D(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b,
               const ov::_sSerial::_sColor8& colour, const ov::_sSerial::_sMatrix34& m, int id);
void putLine2Dcore(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b);
void putLine3Dcore(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b);
// A screen rectangle of full width w along a-b (x and y; depth: the middle's
// z).
void putLine2DW(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b, f32 w,
                const ov::_sSerial::_sColor8& colour, int id);
// That rectangle; the current matrix becomes its placement (the identity
// moved to the middle and turned about z) and stays so.
void putLine2DWcore(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b, f32 w);
// A quad of full width 2w along a-b facing the camera of layer
// g_iSceneManagerID. A zero-length segment, one parallel to the camera's
// view axis, or a layer without a camera draws nothing.
void putLine3DWcore(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b, f32 w);
// Circles of n segments as one closed line strip: about c in 2D, in m's
// local XY plane, in m's local XZ plane.
void putCircle2D(const ov::_sSerial::_sVector3d& c, f32 r, int n, const ov::_sSerial::_sColor8& colour, int id);
void putCircle3D(const ov::_sSerial::_sMatrix34& m, f32 r, int n, const ov::_sSerial::_sColor8& colour, int id);
void putCircleY3D(const ov::_sSerial::_sMatrix34& m, f32 r, int n, const ov::_sSerial::_sColor8& colour, int id);
// A 2D circle of n wide segments of full width w (each its own packet).
void putCircle2DW(const ov::_sSerial::_sVector3d& c, f32 r, f32 w, int n, const ov::_sSerial::_sColor8& colour, int id);
// A filled 2D rectangle between corners a and b at depth a.z; the textured
// form in white with texture coordinates 0..1.
void putPlane2D(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b,
                const ov::_sSerial::_sColor8& colour, int id);
void putPlane2D(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b, ov::_sSerial::_sTexture* texture,
                int id);
// A 3D triangle strip a, b, c, d.
void putPlane3D(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b, const ov::_sSerial::_sVector3d& c,
                const ov::_sSerial::_sVector3d& d, const ov::_sSerial::_sColor8& colour, int id);
// The 12 edges of the box between corners a and b in m's space: a strip of
// ten points round both faces y = a.y and y = b.y, then three lines.
void putCube(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b, const ov::_sSerial::_sColor8& colour,
             const ov::_sSerial::_sMatrix34& m, int id);
// Lines from o along 10 x (red), 10 y (green), 10 z (blue); the second form
// takes the axes (columns 0 to 2) and origin (column 3) of m.
void putAxis(const ov::_sSerial::_sVector3d& o, const ov::_sSerial::_sVector3d& x, const ov::_sSerial::_sVector3d& y,
             const ov::_sSerial::_sVector3d& z, int id);
void putAxis(const ov::_sSerial::_sMatrix34* m, int id);

// Every texture of the database drawn once, a 1 x 1 textured quad at the
// origin of layer 8, so that each is on the graphics card before play needs
// it. Null does nothing.
void vrb_setupTexture(ov::_sSerial::_sSceneDatabase* database);
// The same for every database of slots 1 to 511.
void vrb_setInitTextureGL();
