// The texture animation kinds: a flip book over the leaf's textures. A
// texture leaf shows one surface of one texture resource of its texture
// list, and these kinds change which, frame after frame, or which cell of a
// grid over the surface its UV rectangle maps. On a model leaf (which has
// the model's texture list) the cell kinds move the model's UV offset of
// layer 0 to the cell's corner instead, and the others only check their
// keys.
//
//  250 SurfaceAnimation      keys of (duration, texture index, surface)
//  251 PatternAnimation      keys of (duration, texture index, surface,
//                            columns, rows, cell); the cell applied inside
//                            the window
//  253 SurfaceAnimationEasy  every surface from (first index, first surface)
//                            to (last index, last surface), a frame each
//  254 PatternAnimationEasy  every cell of one surface from a first to a
//                            last cell, in a play mode, a frame each; the
//                            cell applied in Exec
//  255 ListAnimation         keys of (duration, texture index), surface 0
//
// The clock is the own counter when the window opens, then each frame's
// step. The loop flag starts again after the last key, surface or cell;
// without it the module ends there and the last texture stays on the leaf.
//
// What cannot work disables the module: an empty key list; a key whose
// texture index, resource, surface or grid does not exist (when the key is
// taken); keys that all take no time; for 253 and 254 a leaf that is not a
// texture or model leaf, ranges outside the texture list, the surfaces or
// the grid, a frame duration below 0.0001, a play direction other than 0
// and 1, and any resource of the walk that is missing when the walk reaches
// it. A frame's time may be far longer than the keys: once a whole cycle
// went by in one frame only the rest after whole cycles is walked. Main
// thread only.
#pragma once

#include <vector>

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"

class QvTexture;

// The UV rectangle (U start, V start, U end, V end) of cell `cell` of a grid
// of `columns` × `rows` (rows 0: as many as columns), numbered row by row
// from 0. False (and out the whole surface) for a grid without cells or a
// negative cell.
bool _fnmCellUv(s32 cell, s32 columns, s32 rows, f32 out[4]);

// The keyed kinds 250, 251 and 255: key index, remaining time of the
// current key, the time the next frame consumes.
class _fnmTextureKeyed : public _fnkMomBase {
 public:
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix*, float step) override;
  u32 keyIndex() const { return m_key; }

 protected:
  // Reads the key list (word 0, `words` a key), the loop flag (word 1) and,
  // with `randomStart`, the random start flag (word 2).
  _fnmTextureKeyed(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, u32 words, bool randomStart);
  // The kind's check and effect of a key's words; false when the key
  // cannot be shown.
  virtual bool show(const u32* key) = 0;
  // After a frame's stepping (251 applies its cell).
  virtual void afterStep() {}
  f32 f(const u32* key, u32 w) const;
  static s32 s(const u32* key, u32 w) { return static_cast<s32>(key[w]); }

 private:
  // Makes key k current: its duration the remaining time, then the kind's
  // check. True when the key was shown and takes time.
  bool take(u32 k, bool* shown);
  const u32* key(u32 k) const { return &m_words[static_cast<size_t>(k) * m_stride]; }

  std::vector<u32> m_words;
  u32 m_stride = 0, m_count = 0, m_key = 0;
  bool m_loop = false;
  f32 m_remaining = 0.0f, m_consume = 0.0f;
};

class _fnmTextureSurfaceAnimation : public _fnmTextureKeyed {
 public:
  _fnmTextureSurfaceAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTextureSurfaceAnimation>(t, b, l);
  }
  static u32 GetId() { return 250; }

 protected:
  bool show(const u32* key) override;
};

class _fnmTexturePatternAnimation : public _fnmTextureKeyed {
 public:
  _fnmTexturePatternAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTexturePatternAnimation>(t, b, l);
  }
  static u32 GetId() { return 251; }
  const f32* cell() const { return m_cell; }

 protected:
  bool show(const u32* key) override;
  void afterStep() override;

 private:
  f32 m_cell[4] = {0, 0, 1, 1};
};

class _fnmTextureListAnimation : public _fnmTextureKeyed {
 public:
  _fnmTextureListAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTextureListAnimation>(t, b, l);
  }
  static u32 GetId() { return 255; }

 protected:
  bool show(const u32* key) override;
};

class _fnmTextureSurfaceAnimationEasy : public _fnkMomBase {
 public:
  _fnmTextureSurfaceAnimationEasy(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTextureSurfaceAnimationEasy>(t, b, l);
  }
  static u32 GetId() { return 253; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix*, float step) override;
  void ExecCallingAfter(ZvMatrix*, float) override;

  s32 textureIndex() const { return m_index; }
  s32 surface() const { return m_surface; }

 private:
  // Loads the resource of the current index and its surface count; false
  // (and disabled) when it is missing.
  bool load();
  void showCurrent();
  // One surface on; false at the end of the walk.
  bool advance();

  f32 m_duration = 0.0f, m_remaining = 0.0f;
  s32 m_first = 0, m_firstSurface = 0, m_last = 0, m_lastSurface = 0;
  bool m_loop = false;
  s32 m_index = 0, m_surface = 0, m_surfaces = 0;
  QvTexture* m_texture = nullptr;
};

class _fnmTexturePatternAnimationEasy : public _fnkMomBase {
 public:
  enum PLAY_MODE : s32 { PLAY_FORWARD, PLAY_FORWARD_WRAP, PLAY_BACKWARD_WRAP, PLAY_BACKWARD, PLAY_SINGLE };

  _fnmTexturePatternAnimationEasy(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTexturePatternAnimationEasy>(t, b, l);
  }
  static u32 GetId() { return 254; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix*, float step) override;
  void ExecCallingAfter(ZvMatrix*, float) override;
  void Exec(ZvMatrix*, float) override;

  s32 cellIndex() const { return m_cell; }
  s32 playMode() const { return m_mode; }

 private:
  // The random start cell for the play mode.
  s32 randomCell() const;
  // Starts a frame of the current cell.
  void startFrame();
  // One cell on by the play mode; false at the end of the walk.
  bool advance();

  QvTexture* m_texture = nullptr;
  f32 m_duration = 0.0f, m_remaining = 0.0f;
  s32 m_columns = 0, m_rows = 0, m_count = 0, m_surface = 0;
  s32 m_first = 0, m_last = 0, m_cell = 0;
  s32 m_mode = PLAY_SINGLE;
  bool m_loop = false;
  f32 m_uv[4] = {0, 0, 1, 1};
};
