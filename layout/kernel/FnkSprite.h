// _fnkSprite: stands for a 2D sprite node as a leaf's or a trunk's
// coordinate source. It binds only a node that exists with a non-negative
// index; the texture given at construction goes into a bound node's first
// field. It draws nothing and fills no node matrix. The node stays its
// owner's. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"

struct QvSprite;
class QvTexture;

class _fnkSprite : public _fnkBase {
 public:
  _fnkSprite(QvSprite* node, QvTexture* texture, s32 nodeIndex);
  ~_fnkSprite() override = default;

  // 1 when bound (node and index stored, the three words cleared); 0 and
  // nothing changed for a null node or a negative index.
  s32 SetSprite(QvSprite* node, s32 nodeIndex);
  // Stored only while a node is bound.
  void SetColor(const QvColorReal* color);
  void Draw() {}
  // 1 when a node is bound and m is not null; m is not written.
  s32 GetNodeMatrix(ZvMatrix* m, s32 node) const;

  QvSprite* _pSprite = nullptr;
  s32 _nodeIndex = 0;
  s32 _word = 1;
  QvColorReal _color;
  s32 _word2 = 0;
  s32 _words[3] = {};
};
