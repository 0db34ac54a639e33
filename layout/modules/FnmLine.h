// The line kind (102): short-lived trails emitted in bursts at an interval
// from an emitter area around a base point. Each line is a chain of points
// whose head flies under its own velocity (scaled by 1 + rate × age) and
// acceleration while every older point takes its neighbour's place of the
// frame before, so the chain draws the head's recent path. Lines are
// coloured by colour keys over their age and drawn as line segments taken
// in pairs (draw mode 0) or as textured ribbons facing the camera (1).
//
// The vertex buffer is sized once for the most lines that live at a time
// (lines per emission × (trunc(life / interval) + 1)), its UVs written once;
// a line is not emitted while every slot is taken. A time step of exactly 0
// freezes emission, motion and ageing.
//
// What cannot work disables the module: no leaf texture; an interval of 0
// or below; a buffer too large to make or no memory; no colour keys, a key
// outside the image or a negative duration; a draw mode other than 0 and 1.
// A direction mode other than 0 and 1 gives a velocity of 0. Without a
// current camera a camera-relative base is taken as stored and ribbons face
// the view (0, 1, 0). Main thread only.
#pragma once

#include <memory>

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/modules/FnmParticleFamily.h"
#include "layout/render/QvPrimLow.h"

class QvTexture;

class _fnmLineEx : public _fnkMomBase {
 public:
  // The parameter block's word count.
  static constexpr u32 kWords = 37;
  // The most vertices the buffer may hold.
  static constexpr u64 kMaxVertices = u64{1} << 20;

  struct _line {
    _line* prev = nullptr;
    _line* next = nullptr;
    bool dead = false;
    std::unique_ptr<KfVector[]> points;  // point 0 is the head
    s32 count = 0;
    KfVector acceleration{}, velocity{};
    f32 age = 0.0f, life = 0.0f;
  };

  _fnmLineEx(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  ~_fnmLineEx() override;
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmLineEx>(t, b, l);
  }
  static u32 GetId() { return 102; }

  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* leaf, float step) override;
  void DrawCallingNow(ZvMatrix*, float) override;

  // The packed colour (0xAARRGGBB, channels wrapped) for an age.
  u32 _getLineColor(f32 age) const;

  bool isDisabled() const { return (flags & FLAG_FAILED) != 0; }
  // The live lines, newest first.
  const _line* lines() const { return m_lines; }
  u32 lineCount() const { return m_lineCount; }
  u32 capacity() const { return m_capacity; }
  s32 walked() const { return m_walked; }
  const QvTextureVertex* vertices() const { return m_vertices.get(); }
  // Vertices each line owns in the buffer.
  s32 stripLength() const { return m_drawMode == 0 ? m_points : 2 * m_points; }

 private:
  // One line in front of the newest; false when its points cannot be made.
  bool create();
  // Advances one line and writes its vertices.
  void advance(_line* l, QvTextureVertex* out, f32 step, const ZvMatrix* leaf);
  void ribbon(const _line* l, QvTextureVertex* out, ov::_sSerial::_sColor8 colour, const ZvMatrix* leaf) const;
  void unlink(_line* l);

  // The block.
  s32 m_drawMode = 0;
  s32 m_points = 2;
  FnmEmitter m_emitter;
  f32 m_halfWidth = 0.0f;
  f32 m_emissionEnd = 0.0f, m_interval = 0.0f, m_life = 0.0f;
  s32 m_perEmission = 0;
  s32 m_directionMode = 0;
  f32 m_velocity[3][2] = {}, m_radialSpeed[2] = {}, m_acceleration[3][2] = {};
  f32 m_speedRate = 0.0f;
  bool m_speedFloor = false;
  bool m_colourLoop = false;

  // The state.
  QvTexture* m_texture = nullptr;
  s32 m_textureIndex = 0;
  s32 m_blendMode = 3;
  std::unique_ptr<QvTextureVertex[]> m_vertices;
  u32 m_capacity = 0;  // lines
  _line* m_lines = nullptr;
  u32 m_lineCount = 0;
  f32 m_timer = 0.0f;
  s32 m_walked = 0;
  FnmColorKeys m_colours;
};
