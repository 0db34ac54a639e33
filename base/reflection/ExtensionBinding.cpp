/*
 * Makes, registers and later removes the serialize handlers for a table of file extensions, with
 * each row's handler pointer recording whether it is bound. The library's own table goes through
 * the same path.
 */
#include "base/reflection/ExtensionBinding.h"

#include "base/reflection/LibraryBase.h"
#include "base/reflection/Serializer.h"

namespace palvoren {

void bindExtensions(ExtensionBinding* rows, u32 count, bool remove) {
  for (u32 i = 0; i < count; ++i) {
    ExtensionBinding& row = rows[i];
    if (remove) {
      if (row.handler == nullptr) continue;
      if (Serializer::unregisterHandler(row.handler)) delete row.handler;
      row.handler = nullptr;
      continue;
    }
    row.handler = row.create();
    if (row.handler != nullptr && !Serializer::registerHandler(row.handler, row.extension)) {
      delete row.handler;
      row.handler = nullptr;
    }
  }
}

void Libpalvoren::registerExtensions(bool remove) {
  // Static, because handlers stored by a registering call must still be found by the later
  // removing call.
  static ExtensionBinding rows[] = {
      {"pvo", &makeHandler<SerializeHandlerBinary>, nullptr},
      {"pvl", &makeHandler<SerializeHandlerBinaryLE>, nullptr},
      {"pvb", &makeHandler<SerializeHandlerBinaryBE>, nullptr},
      {"pvz", &makeHandler<SerializeHandlerBinaryLZW>, nullptr},
  };
  bindExtensions(rows, remove);
}

}  // namespace palvoren
