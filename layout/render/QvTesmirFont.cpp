/*
 * Unlinks the text table, if any, then queues its wrapper for deletion.
 */
#include "layout/render/QvTesmirFont.h"

#include "layout/Vud/TesmirTextTable.h"

s32 QvTesmirFont::Destroy() {
  if (_pTable != nullptr) _pTable->unlink();
  _pTable = nullptr;
  _deleteCount = 1;
  return QvContainer::Destroy();
}
