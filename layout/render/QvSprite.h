// QvSprite: a 2D sprite node that a sprite wrapper (_fnkSprite) can stand
// for. Its first field holds its texture. Nothing in the runtime creates or
// draws one yet.
#pragma once

class QvTexture;

struct QvSprite {
  QvTexture* _pTexture = nullptr;
};
