/*
 * Draws two kinds of debug shape: check rectangles placed in the 3D scene and flat memory bars.
 * For the rectangles, the settings record is first updated from the mouse or the players' sights,
 * then each enabled rectangle is turned from screen corners into world points and drawn as a
 * strip. For the bars, a row and two fractions become a centred quad, which is handed on to be
 * drawn in 2D. The rectangles carry their position and size from frame to frame in g_ctxDebug, and
 * the sight motion relies on positions saved at the previous call.
 */
#include "game/shell/debug/DebugDisplay.h"

#include <algorithm>

#include "engine/math/Matrix.h"
#include "engine/math/Vertex.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "game/enemy/EnemyBase.h"
#include "game/presentation/CameraManager.h"
#include "game/layout/FNScene.h"
#include "game/player/Player.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/DebugDraw.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

using ov::_sPrimitive;
using ov::_sSystem;
using ov::_sSerial::_sBillboardVertexP;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVertexP;

namespace {

constexpr int kRectLayer = 8;

// The pointers the rectangles follow: a position, its motion this frame,
// and whether it resizes or changes depth.
struct Pointer {
  float x, y, dx, dy;
  bool resize, depth;
};

// The sight positions of the frame before, one pair for both players'
// rectangles.
float s_prevSightX = 0.0f;
float s_prevSightY = 0.0f;

bool mousePointer(Pointer* p) {
  const _sInterface::__sDevInfo& keyboard = *_sInterface::getDevInfo(0);
  *p = {static_cast<float>(_sInterface::getMousePosX()), static_cast<float>(_sInterface::getMousePosY()),
        static_cast<float>(_sInterface::getMouseVecX()), static_cast<float>(_sInterface::getMouseVecY()),
        (keyboard.status & 0x20000000u) != 0, (keyboard.status & 0x80000000u) != 0};
  return true;
}

// Returns false without touching *p when the player does not exist; the caller then leaves that
// rectangle alone for the frame.
bool sightPointer(int player, Pointer* p) {
  const acpPlayer* who = player == 0 ? g_pPlayer1 : g_pPlayer2;
  if (who == nullptr) return false;
  // One bit per port: player 0 gives mask 1, player 1 gives mask 2.
  const unsigned long port = 1ul << player;
  *p = {who->screenX, who->screenY, who->screenX - s_prevSightX, who->screenY - s_prevSightY,
        _sInterfaceJvs::checkStsOn(port, 0x2000000), _sInterfaceJvs::checkStsOn(port, 0x1000000)};
  // Saved only after the differences above are taken; saving first would make every motion 0.
  s_prevSightX = who->screenX;
  s_prevSightY = who->screenY;
  return true;
}

}  // namespace

void dbgUserRectDraw() {
  // Runs before the drawing so that this frame's motion is already in the rectangles drawn below.
  dbgUserRectCalc();
  for (const CDebugContext::SCheckRect& r : g_ctxDebug.m_aCheckRect) {
    if (r.m_bEnable) dbgUserDrawRect(r.m_iX, r.m_iY, r.m_iW, r.m_iH, r.m_fZ, r.m_color);
  }
}

void dbgUserRectCalc() {
  for (int i = 0; i < CDebugContext::kCheckRects; ++i) {
    CDebugContext::SCheckRect& r = g_ctxDebug.m_aCheckRect[i];
    if (!r.m_bEnable || !r.m_bMove) continue;
    Pointer p;
    // Rectangle 0 takes the mouse; 1 and 2 become players 0 and 1.
    if (!(i == 0 ? mousePointer(&p) : sightPointer(i - 1, &p))) continue;
    // Resize wins when both switches are held, and the position stays put during a resize or depth
    // change. Motion is truncated to whole pixels, so 2.7 adds 2 and -0.6 adds nothing.
    if (p.resize) {
      r.m_iW += static_cast<int>(p.dx);
      r.m_iH += static_cast<int>(p.dy);
    } else if (p.depth) {
      r.m_fZ += p.dy;
    } else {
      r.m_iX = static_cast<int>(p.x);
      r.m_iY = static_cast<int>(p.y);
    }
    // A width of 100 with a motion of -150 reaches -50 and is brought back to 0.
    r.m_iW = std::clamp(r.m_iW, 0, static_cast<int>(_sSystem::ulWindowSizeX));
    r.m_iH = std::clamp(r.m_iH, 0, static_cast<int>(_sSystem::ulWindowSizeY));
  }
}

void dbgUserDrawRect(int x, int y, int w, int h, float z, _sColor8 colour) {
  // A story-scene player that does not exist shows no scene.
  const bool scene = g_pFNScene != nullptr && !g_pFNScene->m_bIdle;
  const int camera = g_GameStatus == 1 ? acpCameraManager::CAMERA_SPLINE
                     : scene          ? acpCameraManager::CAMERA_GAME
                                      : acpCameraManager::CAMERA_SCENE;
  // Left pair, then right pair: the order a triangle strip needs for its two triangles to fill the
  // rectangle.
  const float corners[4][2] = {{static_cast<float>(x), static_cast<float>(y)},
                               {static_cast<float>(x), static_cast<float>(y + h)},
                               {static_cast<float>(x + w), static_cast<float>(y)},
                               {static_cast<float>(x + w), static_cast<float>(y + h)}};
  _sVertexP v[4];
  for (int i = 0; i < 4; ++i) {
    const _sVector3d screen{corners[i][0], corners[i][1], z};
    _sVector3d world;
    VRBEnemyBase::getUnProjectXYZ(&world, &screen, camera, &_sMatrix34::unit);
    v[i].position = {world.x, world.y, world.z};
  }
  // The vertices are already world points, hence the unit matrix.
  acpDrawPrimitiveBegin(colour, _sMatrix34::unit, kRectLayer);
  _sPrimitive::bEnableAlphaBlendCurrent = false;
  acpDrawPolyStrip3D(v, 4);
  acpDrawPrimitiveEnd();
}

void dbgMemoryInfoDisp_Graphic_draw(int row, float start, float size, _sColor8 colour) {
  const float scale = static_cast<float>(g_ctxDebug.m_iMemoryGraphScale);
  // start and size are fractions of the scale. With origin 1241, scale 200, top 12 and bar height
  // 16, row 1 with start 0 and size 0.5 is centred at (1191, 12) and is 100 wide; row 2 sits at y
  // = 30, leaving a gap of 2.
  _sBillboardVertexP v{
      static_cast<float>(g_ctxDebug.m_iMemoryGraphX) + (start + size / 2 - 0.5f) * scale,
      static_cast<float>(g_ctxDebug.m_iMemoryGraphTop + (row - 1) * (g_ctxDebug.m_iMemoryGraphBarHeight + 2)),
      g_ctxDebug.m_fMemoryGraphDepth,
      size * scale,
      static_cast<float>(g_ctxDebug.m_iMemoryGraphBarHeight),
  };
  dbgMemoryInfoDisp_Graphic_drawSquare(v, colour);
}

void dbgMemoryInfoDisp_Graphic_drawSquare(_sBillboardVertexP& v, const _sColor8& colour) {
  const float l = v.x - v.width / 2, r = v.x + v.width / 2;
  const float t = v.y - v.height / 2, b = v.y + v.height / 2;
  const _sVertexP quad[4] = {{{l, t, v.z}}, {{l, b, v.z}}, {{r, t, v.z}}, {{r, b, v.z}}};
  _sPrimitive::uColorCurrent = colour.argb();
  acpDrawPolyStrip2D(quad, 4);
}
