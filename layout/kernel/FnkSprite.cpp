/*
 * Binds a sprite node and its index, and takes a colour only once bound.
 */
#include "layout/kernel/FnkSprite.h"

#include "layout/render/QvSprite.h"

_fnkSprite::_fnkSprite(QvSprite* node, QvTexture* texture, s32 nodeIndex) : _nodeIndex(nodeIndex) {
  // A refused bind leaves _pSprite null, so the texture is written only on success.
  if (SetSprite(node, nodeIndex) != 0) _pSprite->_pTexture = texture;
}

s32 _fnkSprite::SetSprite(QvSprite* node, s32 nodeIndex) {
  if (node == nullptr || nodeIndex < 0) return 0;
  _pSprite = node;
  _nodeIndex = nodeIndex;
  for (s32& w : _words) w = 0;
  return 1;
}

void _fnkSprite::SetColor(const QvColorReal* color) {
  if (_pSprite != nullptr && color != nullptr) _color = *color;
}

s32 _fnkSprite::GetNodeMatrix(ZvMatrix* m, s32) const { return _pSprite != nullptr && m != nullptr ? 1 : 0; }
