/*
 * Prepares a loaded mesh header for drawing. The initialize step checks the shapes and counts them
 * by fill type, fills the name lists if the file brought none, then turns each shape's textures
 * into indices into the texture name list. Those indices are only as good as that list, so a
 * change to the names calls for createUVHanderList again.
 */
#include "engine/database/ShapeHeader.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/database/RecordArrays.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS(_sShapeHeader, "_sSerial::_sShapeHeader", Lib_sSerial,
                      PALVOREN_VALUE(flag, "u32", 0, 0u),
                      PALVOREN_LINKS(shape, "_sShape", 0),
                      PALVOREN_VALUE(BSphere, "_sVector4d", 0, _sVector4d::zero),
                      PALVOREN_VALUE(BBoxCenter, "_sVector3d", 0, _sVector3d::zero),
                      PALVOREN_VALUE(BBoxSize, "_sVector3d", 0, _sVector3d::zero),
                      PALVOREN_VALUE(sortGroup, "u16", 0, static_cast<u16>(0)),
                      PALVOREN_ARRAY(stateNameList, "palvoren::String", 0),
                      PALVOREN_ARRAY(textureNameList, "palvoren::String", 0))

namespace {

// The state's texture slots: the low 8 bits of its count, read as signed.
s32 textureSlots(const _sState& state) { return static_cast<s8>(state.texture.getSize() & 0xFF); }

// The list borrows the name pointers, so the records' names must stay unchanged until assign has
// run. The search is linear and compares text, not addresses.
void appendOnce(std::vector<const char*>& list, const char* name) {
  for (const char* n : list) {
    if (std::strcmp(n, name) == 0) return;
  }
  list.push_back(name);
}

void assign(palvoren::Vector<palvoren::String>& out, const std::vector<const char*>& names) {
  out.setSize(static_cast<s32>(names.size()));
  for (s32 i = 0; i < out.getSize(); ++i) out[i].set(names[static_cast<size_t>(i)]);
}

// Two names agree over the length of the shorter one; an empty name agrees
// only with an empty one.
bool agree(const char* a, const char* b) {
  const size_t n = std::min(std::strlen(a), std::strlen(b));
  // Comparing zero characters would always succeed, so without this test an empty name would agree
  // with every name. Here "" against "wood" gives false.
  if (n == 0) return *a == *b;
  return std::strncmp(a, b, n) == 0;
}

}  // namespace

void _sShapeHeader::postCreate() {
  _sResource::postCreate();
  std::fill(std::begin(fillTypeShapeNumber), std::end(fillTypeShapeNumber), static_cast<u16>(0));
  uvHanderList.clear();
}

void _sShapeHeader::createShape(u32 n) {
  // A count above 0x7FFFFFFF has no signed 32-bit equivalent and gives no shapes instead.
  createRecords(shape, n <= 0x7FFFFFFFu ? static_cast<s32>(n) : 0);
  // All in the first group, so the three always add up to the shape count.
  fillTypeShapeNumber[0] = static_cast<u16>(shape.getSize());
  fillTypeShapeNumber[1] = 0;
  fillTypeShapeNumber[2] = 0;
}

void _sShapeHeader::createStateAndTextureName() {
  std::vector<const char*> states, textures;
  for (s32 i = 0; i < shape.getSize(); ++i) {
    const _sShape* s = shape[i];
    if (s == nullptr || s->state == nullptr) continue;
    appendOnce(states, s->state->name.text());
    // The slot count can be negative: 200 textures read as -56 and the loop is skipped, while 300
    // read as 44.
    for (s32 j = 0; j < textureSlots(*s->state); ++j) {
      const _sTexture* t = s->state->texture[j];
      if (t != nullptr) appendOnce(textures, t->name.text());
    }
  }
  assign(stateNameList, states);
  assign(textureNameList, textures);
}

void _sShapeHeader::createUVHanderList() {
  const s32 shapes = shape.getSize() > 0 ? shape.getSize() : 0;
  // Shapes without a state keep an empty entry, so that the outer index stays the shape index.
  uvHanderList.assign(static_cast<size_t>(shapes), {});
  for (s32 i = 0; i < shapes; ++i) {
    const _sShape* s = shape[i];
    if (s == nullptr || s->state == nullptr) continue;
    for (s32 j = 0; j < textureSlots(*s->state); ++j) {
      const _sTexture* t = s->state->texture[j];
      if (t == nullptr) continue;
      for (s32 k = 0; k < textureNameList.getSize(); ++k) {
        if (agree(textureNameList[k].text(), t->name.text())) {
          // The first agreeing name wins, so list order matters: with "brick" before "brick_wet",
          // a texture named "brick_wet" gets the index of "brick", because only five characters
          // are compared.
          uvHanderList[static_cast<size_t>(i)].push_back(k);
          break;
        }
      }
    }
  }
}

bool _sShapeHeader::initialize() {
  // Starting from zero lets initialize run again without adding to the earlier counts.
  std::fill(std::begin(fillTypeShapeNumber), std::end(fillTypeShapeNumber), static_cast<u16>(0));
  for (s32 i = 0; i < shape.getSize(); ++i) {
    const _sShape* s = shape[i];
    if (s == nullptr || s->state == nullptr) {
      _sDebug::putConsole("[_sShapeHeader] err: <%s> shape %d has no state.", name.text(), i);
      return false;
    }
    if (s->state->name.length() == 0) {
      _sDebug::putConsole("[_sShapeHeader] err: <%s> shape %d has a state without a name.", name.text(), i);
      return false;
    }
    const u8 fill = s->state->fillType;
    ++fillTypeShapeNumber[fill == 2 ? 2 : fill == 1 ? 1 : 0];
  }
  // One stored list that is not empty is enough to keep both as they are.
  if (stateNameList.getSize() <= 0 && textureNameList.getSize() <= 0) {
    createStateAndTextureName();
  }
  createUVHanderList();
  return true;
}

}  // namespace _sSerial

}  // namespace ov
