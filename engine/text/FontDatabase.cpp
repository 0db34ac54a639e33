/*
 * Loads a font as a pair, the description with its glyph records and the scene database of its
 * texture pages, and resolves character codes against it. Both load functions make a description
 * and hand it to finishLoad, which builds the pages from bytes inside it. Lookups then go from
 * code to glyph record, from its page number to a texture, and from the texture's size to quad
 * coordinates.
 */
#include "engine/text/FontDatabase.h"

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/text/tesmir/Database.h"

namespace ov {

using _sSerial::_sSceneDatabase;
using _sSerial::_sTexture;

int _sFontDatabase::createFromMemory(const void* data, u32 size, u32 slotId) {
  if (bCreated) destroy();
  pDatabase = nullptr;
  pSceneDatabase = nullptr;
  return finishLoad(tesmir::Database::createFromMemory(data, size), slotId, "createFromMemory");
}

int _sFontDatabase::createFromFile(const char* path, u32 slotId) {
  if (bCreated) destroy();
  pDatabase = nullptr;
  pSceneDatabase = nullptr;
  return finishLoad(tesmir::Database::createFromFile(path), slotId, "createFromFile");
}

int _sFontDatabase::finishLoad(tesmir::Database* description, u32 slotId, const char* how) {
  if (description == nullptr) {
    _sDebug::putConsole("_sFontDatabase::%s : tesmir database create failed.\n", how);
    return 0;
  }
  // The texture pages are the scene database carried by the first texture
  // resource. A font without one cannot draw.
  const tesmir::FilePrimitive* file =
      description->texture.getSize() > 0 ? &description->texture[0]->file : nullptr;
  _sSceneDatabase* pages = nullptr;
  if (file != nullptr && file->data != nullptr && file->size > 0) {
    pages = _sSceneDatabase::createFromMemory(file->data, file->size, 0, slotId);
  }
  if (pages == nullptr) {
    _sDebug::putConsole("_sFontDatabase::%s : texture database create failed.\n", how);
    description->destroy();
    return 0;
  }
  pages->deleteTextureFile();
  pages->deleteVertexArray();
  // The members are set only once both halves exist. The callers nulled them beforehand, so the
  // early returns above leave an unloaded font.
  pDatabase = description;
  pSceneDatabase = pages;
  bCreated = 1;
  return 1;
}

void _sFontDatabase::destroy() {
  if (bCreated) {
    pSceneDatabase->destroy();
    pDatabase->destroy();
    bCreated = 0;
  }
  pDatabase = nullptr;
  pSceneDatabase = nullptr;
}

tesmir::Glyph* _sFontDatabase::getGlyphByIndex(u16 index) const {
  // The index must lie below both the stated count and the array's own size, as the two may
  // differ.
  if (pDatabase == nullptr || index >= pDatabase->glyph_cnt || index >= pDatabase->glyph.getSize()) return nullptr;
  return pDatabase->glyph[index];
}

tesmir::Glyph* _sFontDatabase::getDrawableGlyph(u16 code, _sTexture** texture) const {
  *texture = nullptr;
  tesmir::Glyph* g = pDatabase != nullptr ? pDatabase->getGlyphByUNICODE(code) : nullptr;
  // A blank glyph returns with *texture still null; the non-null result is what tells it from a
  // missing glyph.
  if (g == nullptr || g->page == tesmir::Glyph::kNoPage) return g;
  _sTexture* page = getPage(g->page);
  if (page == nullptr || page->width == 0 || page->height == 0) return nullptr;
  *texture = page;
  return g;
}

_sTexture* _sFontDatabase::getPage(u32 page) const {
  // The file is not trusted to name only pages it has.
  if (pSceneDatabase == nullptr || page >= static_cast<u32>(pSceneDatabase->texture.getSize())) return nullptr;
  return pSceneDatabase->getTexture(page);
}

bool _sFontGlyph::setCharByUNICODE(u16 code) {
  pTexture = nullptr;
  pGlyph = pFontDatabase != nullptr ? pFontDatabase->getDrawableGlyph(code, &pTexture) : nullptr;
  // A blank glyph succeeds but leaves size and coordinates as they were, so test pTexture before
  // using them.
  if (pGlyph == nullptr || pTexture == nullptr) return pGlyph != nullptr;
  const _sTexture* texture = pTexture;
  // One texel is added on each side: box_x1 = 10 and box_x2 = 30 give width 22 starting at texel
  // 9, so on a page 256 wide fU is 9/256 and fUSize 22/256.
  usWidth = static_cast<u16>(pGlyph->box_x2 - pGlyph->box_x1 + 2);
  usHeight = static_cast<u16>(pGlyph->box_y2 - pGlyph->box_y1 + 2);
  const f32 w = texture->width;
  const f32 h = texture->height;
  fU = static_cast<f32>(pGlyph->box_x1 - 1) / w;
  fV = static_cast<f32>(pGlyph->box_y1 - 1) / h;
  fUSize = usWidth / w;
  fVSize = usHeight / h;
  return true;
}

}  // namespace ov
