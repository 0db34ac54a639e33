// _sFontManager: the glyph batcher. Fonts (_sFont, _sFontTextBox) queue glyph
// quads during a frame into per-font draw lists; once per frame draw() turns
// every list entry into a textured primitive of a scene manager, so text is
// sorted and drawn with the rest of the scene in the next draw phase.
//
//   _sFontManager manager;
//   manager.initialize(4, 2048);                    // 4 fonts, 2048 glyphs a frame
//   manager.setDatabase(0, &font, sceneManager);    // slot 0 draws with `font`
//   ... fonts register strings during the frame ...
//   manager.draw();                                 // once, after all text of the frame
//
// Storage: everything a frame uses is allocated by initialize: a string
// buffer of `glyphs` + 1 UCS-2 units that fonts reserve their text in, a
// vertex buffer of 2 x `glyphs` quads (a shadowed glyph takes two) and per
// slot an item list of 2 x `glyphs` entries. A request beyond any of them is
// refused and counted (getOverflowCount): the vertices are not handed out,
// the item or text is dropped. Nothing is allocated per glyph.
//
// Coordinates: ulRenderMode 1 (the default) is 2D screen pixels with y
// growing downward; 0 is 3D coordinates under the camera projection with y
// growing upward.
//
// Thread rules: main thread only; nothing is locked.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/runtime/gl/PolyVertex.h"

namespace ov {

class _sFontDatabase;
class _sSceneManager;

class _sFontManager {
 public:
  // A glyph quad's vertex: position, colour, texture coordinates (vertex
  // format 41).
  using Vertex = _sPolyVertexPCT;
  static constexpr u32 kVertexFormat = 41;  // position 0x1, colour 0x8, texture set 0 0x20
  // A quad: six vertices, two triangles, in the order top-right, top-left,
  // bottom-left, bottom-right, top-right, bottom-left.
  static constexpr u32 kQuadVertices = 6;
  enum Corner : u32 { QUAD_TR, QUAD_TL, QUAD_BL, QUAD_BR, QUAD_TR2, QUAD_BL2 };

  // One queued draw: ulQuadNum quads at pVertices, drawn with texture page
  // ulPage of the slot's font.
  struct DrawItem {
    u32 ulQuadNum;
    _sSceneManager* pSceneManager;  // null: the slot's
    u32 ulPage;
    s32 slPriority;                 // -1: the manager's usDefaultPriority
    u32 ulBlendMode;                // blend mode index of the primitive
    Vertex* pVertices;
  };

  struct Slot {
    u8 bActive;
    _sFontDatabase* pDatabase;
    _sSceneManager* pSceneManager;  // the default target
    DrawItem* pItems;               // ulItemMax entries
    u32 ulItemNum;
    u32 ulItemMax;
  };

  _sFontManager() = default;
  virtual ~_sFontManager();
  _sFontManager(const _sFontManager&) = delete;
  _sFontManager& operator=(const _sFontManager&) = delete;

  // terminate(), then allocates the string buffer, `slots` inactive slots and
  // the vertex buffer for `glyphs` glyphs a frame. False, reported on the
  // console and with the manager left terminated, when that much cannot be
  // allocated (at most kMaxSlots slots and kMaxGlyphs glyphs).
  bool initialize(u32 slots, u32 glyphs);
  // Frees the buffers; every pointer null.
  void terminate();

  static constexpr u32 kMaxSlots = 64;
  static constexpr u32 kMaxGlyphs = 1u << 18;

  // Binds a font and its default scene manager to a slot and makes it
  // active; unsetDatabase makes it inactive. Both empty the slot's list.
  // Slots past the last are ignored. Unset a slot before destroying its font.
  void setDatabase(u32 slot, _sFontDatabase* font, _sSceneManager* target);
  void unsetDatabase(u32 slot);

  // Hands out `count` consecutive quads of the vertex buffer (the slot is not
  // used); null, counted, when they do not fit.
  Vertex* getVerticesPtr(u32 slot, u32 count);
  // Snaps x and y of the item's first quad to whole numbers (trunc(value +
  // 0.5): 2.5 gives 3, -2.5 gives -2), then appends a copy of the item to the
  // slot's list; an item past the list's room, or for a slot past the last,
  // is dropped and counted.
  void registerVertices(DrawItem& item, u32 slot);

  // Once per frame, after all text of the frame: when text was reserved in
  // the string buffer this frame, queues the lists (drawFonts) and rewinds
  // the string buffer; otherwise does nothing and returns 0.
  s32 draw();
  // Turns every item of every active slot, in list order, into one immediate
  // primitive (a triangle list of its quads) of the item's scene manager, or
  // the slot's when the item names none: the page's texture, ulRenderMode as
  // the transform, alpha blending, the item's blend mode, and its priority
  // (usDefaultPriority for -1) as the sort group. An item with neither
  // manager is dropped. An item the scene refuses for want of room is
  // counted (getOverflowCount); the items after it are still queued. Empties
  // the lists and rewinds the vertex buffer; the primitives hold copies,
  // drawn in the next draw phase. Returns 0.
  virtual s32 drawFonts();

  // Reserves `units` units at pwstrBufferCur (the text written there); false,
  // counted, when they do not fit.
  bool reserveString(u32 units);
  // Units left in the string buffer at pwstrBufferCur.
  u32 getStringRoom() const;
  // Requests refused for want of room since initialize, the batcher's own
  // and the glyph primitives the scene refused in drawFonts.
  u32 getOverflowCount() const { return ulOverflowCount; }
  void countOverflow() { ++ulOverflowCount; }

  // The slot, or null past the last.
  Slot* getSlot(u32 slot) const { return pSlotList != nullptr && slot < ulDatabaseNum ? &pSlotList[slot] : nullptr; }

  u32 ulDatabaseNum = 0;  // slots
  u32 ulGlyphMax = 0;     // glyph capacity per frame
  u16* pwstrBuffer = nullptr;  // ulGlyphMax + 1 units; the last one stays 0
  u32 ulBufferUsed = 0;        // units reserved this frame
  u16* pwstrBufferCur = nullptr;
  u16* pwstrBufferEnd = nullptr;  // pwstrBuffer + ulGlyphMax
  u16 usDefaultPriority = 1;
  Slot* pSlotList = nullptr;
  Vertex* pVertexBuffer = nullptr;  // 2 x ulGlyphMax quads
  Vertex* pVertexCur = nullptr;
  u32 ulRenderMode = 1;  // 1: 2D screen pixels, y down; 0: 3D, y up

 private:
  Vertex* pVertexEnd = nullptr;
  DrawItem* pItemBuffer = nullptr;  // every slot's list, one block
  u32 ulOverflowCount = 0;
};

}  // namespace ov
