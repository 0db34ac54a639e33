// The branch's draw and post-exec passes: the quad batch, the accumulators
// and branch clock, and the deletion of finished leaves.
#include <algorithm>
#include <new>

#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvPrimLow.h"

namespace {

constexpr u32 kAttribute40 = 0x40;
constexpr u32 kDefaultBlend = 3;

// Scales a colour part to a byte, dropping the fraction: 0.5 gives 127.5 and so 127, 1.0 gives
// 255. The limits are applied before the cast because converting a float outside the byte's range
// is undefined in C++.
u8 channel(float v) {
  const float scaled = v * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // NaN too
  return scaled >= 255.0f ? 255 : static_cast<u8>(scaled);
}

}  // namespace

void _fnkBranch::ServerDraw() {
  QvEnv* env = g_pEnv;
  // Taken before this pass touches the attribute, so the end can put bit 0x40 back as it was on
  // entry.
  const u32 remembered = env != nullptr ? env->GetAttribute()->flags & kAttribute40 : 0;
  if ((flags & FLAG_STARTED) == 0 || (flags & (FLAG_ENDED | FLAG_FAILED | FLAG_ASLEEP)) != 0 || _ppLeafList == nullptr) {
    return;
  }
  if (env != nullptr) {
    if (_status._keepAttribute == 0) {
      env->_stackAttribute();
      QvAttribute* a = env->GetAttribute();
      a->flags = _status._attribute40 != 0 ? a->flags | kAttribute40 : a->flags & ~kAttribute40;
    }
    env->SetSortGroup(static_cast<u16>(std::clamp<s32>(_pControl->sortGroup, 0, 0xFFFF)));
  }
  // A clipped branch loses its drawing only when its record also asks for that on the same kind of
  // clipping. The attribute and sort group steps around it still run, so they stay paired.
  const bool skip = ((_pControl->flags & RECORD_XY_SKIP_DRAW) != 0 && (_localFlags & LOCAL_XY_CLIPPED) != 0) ||
                    ((_pControl->flags & RECORD_Z_SKIP_DRAW) != 0 && (_localFlags & LOCAL_Z_CLIPPED) != 0);
  if (!skip) {
    if (_status._primitiveCount != 0) {
      // The count found on entry sizes the list, rounded up to whole steps of 32: 1 to 32 entries
      // give 32, 33 give 64. The list only grows here, and its old entries need no copy because
      // the count restarts at zero before the leaves draw.
      const u32 wanted = (_status._primitiveCount + kPrimitiveStep - 1) / kPrimitiveStep * kPrimitiveStep;
      if (_status._primitiveCapacity < wanted) {
        delete[] _status._pPrimitives;
        _status._pPrimitives = new (std::nothrow) _fnkPrimitiveControl[wanted];
        // After a failed allocation the capacity must read 0, so that a later pass tries again;
        // drawQuads returns on the null list.
        _status._primitiveCapacity = _status._pPrimitives != nullptr ? wanted : 0;
      }
    }
    _status._primitiveCount = 0;
    for (u32 i = 0; i < _leafCount; ++i) _execLeafServerDraw(_ppLeafList[i], &_status._placement, i);
    drawQuads();
  }
  if (env != nullptr) {
    // Runs for a skipped branch too. Only bit 0x40 is merged back; the other flag bits of the
    // attribute now current stay as they are.
    env->SetSortGroup(0);
    env->_stackAttribute();
    QvAttribute* a = env->GetAttribute();
    a->flags = (a->flags & ~kAttribute40) | remembered;
  }
}

void _fnkBranch::_execLeafServerDraw(_fnkLeaf* list, ZvMatrix* coordinate, u32 depth) {
  const bool hierarchy = (_pControl->flags & RECORD_HIERARCHY) != 0;
  for (_fnkLeaf* leaf = list; leaf != nullptr; leaf = leaf->_pNext) {
    // Selected again for each leaf, because the walk into the previous leaf's children leaves a
    // deeper control selected. In a hierarchy the children are placed by their parent's matrix,
    // otherwise by the coordinate this level was given.
    selectLeaf(depth);
    leaf->ServerDraw(coordinate);
    if (leaf->_pChild != nullptr) {
      _execLeafServerDraw(leaf->_pChild, hierarchy ? &leaf->_matrix : coordinate, depth + 1);
    }
  }
}

// One primitive per branch: the quads in the order their leaves drew. A
// leaf without a texture is drawn only after another untextured entry of the
// same texture parameter, with the texture state left as it is.
void _fnkBranch::drawQuads() {
  if (_status._primitiveCount == 0 || _status._pPrimitives == nullptr) return;
  QvEnv::PushMatrix();
  ZvMatrix unit;
  ZvMatrixInit(&unit);
  // The current matrix is the unit one because each quad is handed over with its own leaf's
  // matrix.
  QvEnv::SetCurrentMatrix(&unit);
  QvPrimitiveBegin();
  QvPrimitiveSetBlendMode(kDefaultBlend);
  bool previousUntextured = true;
  s32 previousParam = -1;
  for (u32 e = 0; e < _status._primitiveCount; ++e) {
    _fnkLeaf* leaf = _status._pPrimitives[e]._pLeaf;
    const _fnkLeafStatus& s = leaf->_status;
    bool draw = true;
    if (s._pTexture != nullptr) {
      QvPrimitiveSetTexture(s._pTexture, s._textureParam);
    } else {
      draw = previousUntextured && previousParam == s._textureParam;
    }
    // Updated before the skip, so an entry that isn't drawn still counts as the previous one. With
    // a textured entry and then two untextured ones, all of parameter 2, the first untextured
    // entry is skipped and the second is drawn.
    previousUntextured = s._pTexture == nullptr;
    previousParam = s._textureParam;
    if (!draw) continue;
    const _fndLeafControl* c = leaf->_pControl;
    // Set for each quad, since the one before may have used its control's own mode.
    QvPrimitiveSetBlendMode((c->flags & CONTROL_OWN_BLEND) != 0 ? c->blendMode : kDefaultBlend);
    const ov::_sSerial::_sColor8 colour(channel(s._color.r), channel(s._color.g), channel(s._color.b),
                                        channel(s._color.a));
    const QvTextureVertex quad[4] = {
        {c->x0, c->y0, 0.0f, s._ua, s._va, colour},
        {c->x0, c->y1, 0.0f, s._ua, s._vb, colour},
        {c->x1, c->y0, 0.0f, s._ub, s._va, colour},
        {c->x1, c->y1, 0.0f, s._ub, s._vb, colour},
    };
    QvPrimitiveSetTextureVertex(quad, 4, 4, &leaf->_matrix);
  }
  QvPrimitiveEnd();
  QvEnv::PopMatrix();
}

void _fnkBranch::ServerPostExec() {
  if ((flags & FLAG_STARTED) == 0 || (flags & (FLAG_ENDED | FLAG_FAILED | FLAG_ASLEEP)) != 0 || _ppLeafList == nullptr) {
    return;
  }
  for (u32 i = 0; i < _leafCount; ++i) {
    for (_fnkLeaf* leaf = _ppLeafList[i]; leaf != nullptr; leaf = leaf->_pNext) {
      selectLeaf(i);
      leaf->ServerPostExec();
      _execLeafServerPostExec(leaf->_pChild, i + 1);
    }
  }
  // Must come before the deletion below, which may free this leaf and its matrix with it.
  if (_fnkLeaf* top = _getTopLeaf(); top != nullptr && (top->flags & FLAG_ENDED) != 0) _handOver = top->_matrix;
  for (u32 i = 0; i < _leafCount; ++i) {
    selectLeaf(i);
    _deleteFinishedLeafs(&_ppLeafList[i], i);
  }
  const float step = _pTrunkStatus->_frameStep;
  // With a step below 0.01 time stands still: finished leaves are gone already, but neither the
  // accumulators nor the branch clock move.
  if (step < 0.01f) return;
  for (u32 i = 0; i < _leafCount; ++i) {
    // Compared with the clock before this step is added: a control starting at 10 gathers nothing
    // at 9.5 and begins in the pass that finds the counter at 10.
    if (control(i)->startTime > _status._counter) continue;
    // The first remaining leaf sets the pace of its control; an empty list falls back to the frame
    // step.
    _pAccumulator[i] += _ppLeafList[i] != nullptr ? _ppLeafList[i]->_getTimeRate() : step;
  }
  _status._counter += step;
  // A negative life never ends the branch here. _end frees the leaves and the arrays used above,
  // so it has to stay the last step.
  if (_pControl->life >= 0.0f && _status._counter >= _pControl->life) _end();
}

void _fnkBranch::_execLeafServerPostExec(_fnkLeaf* list, u32 depth) {
  for (_fnkLeaf* leaf = list; leaf != nullptr; leaf = leaf->_pNext) {
    selectLeaf(depth);
    leaf->ServerPostExec();
    _execLeafServerPostExec(leaf->_pChild, depth + 1);
  }
}

// Children first: a leaf stays while any child remains.
void _fnkBranch::_deleteFinishedLeafs(_fnkLeaf** head, u32 depth) {
  for (_fnkLeaf* leaf = *head; leaf != nullptr;) {
    // Read first, since the leaf may be deleted before the loop moves on.
    _fnkLeaf* next = leaf->_pNext;
    if (leaf->_pChild != nullptr) _deleteFinishedLeafs(&leaf->_pChild, depth + 1);
    if (leaf->_pChild == nullptr && (leaf->flags & FLAG_ENDED) != 0) {
      if (leaf->_pPrev != nullptr) leaf->_pPrev->_pNext = next;
      if (next != nullptr) next->_pPrev = leaf->_pPrev;
      if (*head == leaf) *head = next;
      // The walk through the children may have left another control selected. Detaching has to
      // precede the delete, while the leaf's object can still be reached; without a target there
      // is nothing to detach from.
      selectLeaf(depth);
      const _fndLeafControl* c = leaf->_pControl;
      if ((c->flags & CONTROL_ATTACH) != 0 && c->kind == 0 && leaf->_status._pObject != nullptr) {
        if (_fnkLeaf* target = attachTarget(c, leaf)) leaf->_status._pObject->Detach(target->_status._pObject);
      }
      delete leaf;
    }
    leaf = next;
  }
}
