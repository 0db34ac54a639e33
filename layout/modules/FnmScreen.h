// Kind 611 _fnmTexScreen: the leaf's texture drawn as one textured quad (a
// strip of four vertices) in screen units: overlays, flashes and
// full-screen pictures. Each corner has a position offset and a colour
// that move from a start to an end value between two counter values (one
// frame behind: in the first frame after its start a track is still at its
// start), the texture coordinates can scroll (with a pause window, wrapped
// into -1 to 1 for all four corners together), the quad can follow the
// projected position of its leaf or of a model node, and it can take the
// leaf vertex colour instead of its own corner colours.
//
// Block: placement, sort group offset, blend mode, cut, draw mode, u and v
// scroll, pause first and last, z, (uA, vA), (uB, vB), four corner lists
// (the first entry's data: position start x, y, end x, y, start and end
// time; colour start A, R, G, B, end A, R, G, B, start and end time), the
// vertex-colour flag. Corner order in the strip: (uA, vA), (uA, vB),
// (uB, vA), (uB, vB).
//
// A short block, a corner without its data or a leaf without a texture
// disables the module. A frame with a step of 0 changes nothing. Drawing
// leaves the environment's matrix, attribute, sort group and texture as it
// found them. Main thread only.
#pragma once

#include <array>

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/render/QvPrimLow.h"

class QvTexture;
struct QvAttribute;

class _fnmTexScreen : public _fnkMomBase {
 public:
  // A value of four channels moving from start to end between two counter
  // values.
  struct Track {
    bool active = false;
    f32 start[4] = {}, end[4] = {}, current[4] = {}, offset[4] = {};
    s32 startTime = 0, endTime = 0, duration = 0;
    f32 remaining = 0.0f, lastStep = 0.0f;
  };

  _fnmTexScreen(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTexScreen>(t, b, l);
  }
  static u32 GetId() { return 611; }
  void ExecCalling1st(ZvMatrix* m, float) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;
  void DrawCallingNow(ZvMatrix*, float) override;

  const std::array<QvTextureVertex, 4>& vertices() const { return m_vertices; }
  // The draw's settings on the attribute of its level: flag 0x800, the
  // blend mode's low byte, with the cut the cut value 0.5 and the flag word
  // exactly 0x2000000, and a draw mode of 0, 1 or 2 as the mode bits 0, 1
  // or 3 (the three bits above cleared; other draw modes leave them).
  void setAttribute(QvAttribute* a) const;
  const Track& position(u32 corner) const { return m_position[corner]; }
  const Track& colour(u32 corner) const { return m_colour[corner]; }

 private:
  // The corners' places and colours, and with `scroll` one frame of the
  // texture coordinates' scroll.
  void refresh(bool scroll, const ZvMatrix* leaf);

  s32 m_placement = 0, m_sortOffset = 0, m_blend = 0, m_drawMode = 0;
  bool m_cut = false, m_vertexColour = false;
  f32 m_du = 0.0f, m_dv = 0.0f;  // the scroll, negated
  s32 m_pauseFirst = 0, m_pauseLast = 0;
  f32 m_z = 0.0f;
  f32 m_uv[4] = {};  // uA, vA, uB, vB
  std::array<std::array<u32, 16>, 4> m_corners{};
  QvTexture* m_texture = nullptr;
  std::array<QvTextureVertex, 4> m_vertices{};
  std::array<Track, 4> m_position{}, m_colour{};
};
