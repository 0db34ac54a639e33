/*
 * Collects glyph quads during a frame and turns them into scene primitives once at its end.
 * Callers reserve string units, take vertices from a shared buffer, fill them and register an item
 * that points at them; draw() then walks the slots' lists and rewinds the buffers. The string,
 * vertex and item storage is fixed by initialize, and requests beyond it are counted instead of
 * growing it. Item lists hold pointers into the vertex buffer, so the lists are emptied before
 * that buffer is handed out again.
 */
#include "engine/text/FontManager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Debug.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/text/FontDatabase.h"

namespace ov {

// Ties the numeric format passed to the primitive to the layout of Vertex, so changing one without
// the other stops the build.
static_assert(
    [] {
      PolyVertexKind kind{};
      return polyVertexKindOf(_sFontManager::kVertexFormat, &kind) && kind == PolyVertexKind::PCT;
    }(),
    "glyph quads are drawn as the immediate vertices they are built as");

_sFontManager::~_sFontManager() { terminate(); }

bool _sFontManager::initialize(u32 slots, u32 glyphs) {
  // The old buffers go first, so even a refused request leaves the manager terminated.
  terminate();
  if (slots > kMaxSlots || glyphs > kMaxGlyphs) {
    _sDebug::putConsole("[_sFontManager] err: %u slots of %u glyphs are more than a manager holds.\n", slots, glyphs);
    return false;
  }
  const u32 quads = 2 * glyphs;
  const u64 items = static_cast<u64>(slots) * quads;
  // The extra unit keeps a zero after a completely full buffer; pwstrBufferEnd stops before it, so
  // reservations cannot reach it.
  pwstrBuffer = new (std::nothrow) u16[glyphs + 1];
  pSlotList = new (std::nothrow) Slot[slots > 0 ? slots : 1];
  pVertexBuffer = new (std::nothrow) Vertex[static_cast<size_t>(quads) * kQuadVertices + 1];
  pItemBuffer = new (std::nothrow) DrawItem[items > 0 ? items : 1];
  if (pwstrBuffer == nullptr || pSlotList == nullptr || pVertexBuffer == nullptr || pItemBuffer == nullptr) {
    _sDebug::putConsole("[_sFontManager] err: no memory for %u slots of %u glyphs.\n", slots, glyphs);
    // Works on a half-finished set too, since the failed allocations are null and deleting null
    // does nothing.
    terminate();
    return false;
  }
  ulDatabaseNum = slots;
  ulGlyphMax = glyphs;
  std::memset(pwstrBuffer, 0, (glyphs + 1) * sizeof(u16));
  pwstrBufferCur = pwstrBuffer;
  pwstrBufferEnd = pwstrBuffer + glyphs;
  ulBufferUsed = 0;
  for (u32 i = 0; i < slots; ++i) {
    // The slots share one item block in equal slices: with 2048 glyphs a slice is 4096 entries, so
    // slot 2 starts at entry 8192.
    pSlotList[i] = Slot{0, nullptr, nullptr, pItemBuffer + static_cast<size_t>(i) * quads, 0, quads};
  }
  pVertexCur = pVertexBuffer;
  pVertexEnd = pVertexBuffer + static_cast<size_t>(quads) * kQuadVertices;
  return true;
}

void _sFontManager::terminate() {
  delete[] pwstrBuffer;
  delete[] pSlotList;
  delete[] pVertexBuffer;
  delete[] pItemBuffer;
  pwstrBuffer = pwstrBufferCur = pwstrBufferEnd = nullptr;
  pSlotList = nullptr;
  pVertexBuffer = pVertexCur = pVertexEnd = nullptr;
  pItemBuffer = nullptr;
  ulDatabaseNum = 0;
  ulGlyphMax = 0;
  ulBufferUsed = 0;
}

void _sFontManager::setDatabase(u32 slot, _sFontDatabase* font, _sSceneManager* target) {
  Slot* s = getSlot(slot);
  if (s == nullptr) return;
  s->pDatabase = font;
  s->pSceneManager = target;
  s->bActive = 1;
  // Items can be registered while a slot is inactive, and drawFonts skips such a slot without
  // emptying it. Starting from zero keeps items whose vertices have since been reused from being
  // drawn.
  s->ulItemNum = 0;
}

void _sFontManager::unsetDatabase(u32 slot) {
  Slot* s = getSlot(slot);
  if (s == nullptr) return;
  s->bActive = 0;
  s->ulItemNum = 0;
}

_sFontManager::Vertex* _sFontManager::getVerticesPtr(u32, u32 count) {
  // Dividing the remaining room, rather than multiplying count by six, keeps a huge count from
  // overflowing the comparison.
  if (pVertexCur == nullptr || static_cast<size_t>(pVertexEnd - pVertexCur) / kQuadVertices < count) {
    countOverflow();
    return nullptr;
  }
  Vertex* quads = pVertexCur;
  pVertexCur += static_cast<size_t>(count) * kQuadVertices;
  return quads;
}

namespace {

// Whole pixels: trunc(v + 0.5), which takes 2.5 to 3 and -2.5 to -2. A
// float of magnitude 2^23 or more is whole already (NaN and infinities stay
// as they are), so only values that fit an integer are converted.
f32 snap(f32 v) {
  const f32 t = v + 0.5f;
  return std::fabs(t) < 8388608.0f ? static_cast<f32>(static_cast<s32>(t)) : t;
}

}  // namespace

// The snapping writes through item.pVertices into the caller's vertices, so the copy stored in the
// list sees it as well. It happens even when the item is then dropped.
void _sFontManager::registerVertices(DrawItem& item, u32 slot) {
  if (item.pVertices != nullptr) {
    for (u32 i = 0; i < kQuadVertices; ++i) {
      item.pVertices[i].x = snap(item.pVertices[i].x);
      item.pVertices[i].y = snap(item.pVertices[i].y);
    }
  }
  Slot* s = getSlot(slot);
  if (s == nullptr || s->ulItemNum >= s->ulItemMax) {
    countOverflow();
    return;
  }
  s->pItems[s->ulItemNum++] = item;
}

s32 _sFontManager::draw() {
  // Reserved string units are the sign that there is text. Items registered without any
  // reservation stay queued, and their vertices stay taken, until a draw() that finds some.
  if (pwstrBuffer == nullptr || pSlotList == nullptr || ulBufferUsed == 0) return 0;
  const s32 result = drawFonts();
  ulBufferUsed = 0;
  pwstrBufferCur = pwstrBuffer;
  return result;
}

s32 _sFontManager::drawFonts() {
  // The quads are already where they are drawn: the primitive copies them
  // through the identity.
  static const _sSerial::_sMatrix34 identity = _sSerial::_sMatrix34::unit;
  for (u32 i = 0; i < ulDatabaseNum; ++i) {
    Slot& slot = pSlotList[i];
    if (!slot.bActive) continue;
    for (u32 k = 0; k < slot.ulItemNum; ++k) {
      const DrawItem& item = slot.pItems[k];
      _sSceneManager* target = item.pSceneManager != nullptr ? item.pSceneManager : slot.pSceneManager;
      // Nowhere to draw, or nothing to draw: the item is dropped with its list.
      if (target == nullptr || item.pVertices == nullptr || item.ulQuadNum == 0) continue;
      _sPrimitive primitive(_sScene::PRIM_TRIANGLES, kVertexFormat, kQuadVertices * item.ulQuadNum, item.pVertices,
                            &identity);
      _sAttribute& a = primitive.attribute;
      a.pTexture = slot.pDatabase != nullptr ? slot.pDatabase->getPage(item.ulPage) : nullptr;
      a.ulTransformKind = ulRenderMode;
      a.bAlphaBlend = true;
      a.ulBlendMode = item.ulBlendMode;
      // The -1 test has to come before the narrowing, which would turn -1 into sort group 65535.
      a.usSortGroup = item.slPriority == -1 ? usDefaultPriority : static_cast<u16>(item.slPriority);
      // A glyph the scene has no room for (work buffer, attributes, packets)
      // is dropped there and counted here with the batcher's own refusals.
      const u32 queued = target->getPacketNumber();
      target->addPrimitive(&primitive);
      if (target->getPacketNumber() == queued) countOverflow();
    }
    slot.ulItemNum = 0;
  }
  // Rewinding is possible here because the active lists are empty and the primitives have copied
  // their vertices.
  pVertexCur = pVertexBuffer;
  return 0;
}

bool _sFontManager::reserveString(u32 units) {
  // A terminated manager has room 0, so any request for one or more units is refused here before
  // the null cursor is moved.
  if (units > getStringRoom()) {
    countOverflow();
    return false;
  }
  ulBufferUsed += units;
  pwstrBufferCur += units;
  return true;
}

u32 _sFontManager::getStringRoom() const {
  return pwstrBufferCur != nullptr ? static_cast<u32>(pwstrBufferEnd - pwstrBufferCur) : 0;
}

}  // namespace ov
