// QvTesmirFont: the render adapter's wrapper of a text table loaded from a
// layout's resource file. The layout data instance builds one for each
// text-table resource and releases it with Destroy when the resource is
// detached.
//
// Ownership: takes over the reference to the table that the reader handed
// out (it adds none) and drops it in Destroy; the table is destroyed when its
// last reference goes. The wrapper itself is deleted by the deferred-delete
// list (QvContainer) and must not be used after Destroy. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/render/QvContainer.h"

namespace tesmir_text_table_palvoren {
class TesmirTextTable;
}  // namespace tesmir_text_table_palvoren

class QvTesmirFont : public QvContainer {
 public:
  explicit QvTesmirFont(tesmir_text_table_palvoren::TesmirTextTable* table) : _pTable(table) {}
  ~QvTesmirFont() override = default;

  // Drops the table's reference and forgets it, then lists the wrapper for
  // deletion. 1.
  s32 Destroy();

  tesmir_text_table_palvoren::TesmirTextTable* _pTable;
};
