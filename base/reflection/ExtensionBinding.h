// The binding of a library's file extensions to serialize handlers: the
// library's table of extensions and the handlers registered with the
// serializer while it is bound. Above both the handlers and the serializer,
// so that neither knows the other.
#pragma once

#include <new>

#include "base/platform/Types.h"
#include "base/reflection/SerializeHandler.h"

namespace palvoren {

// One extension a library binds, with the handler made for it while bound.
// A library keeps its rows in one static table:
//
//   static ExtensionBinding rows[] = {{"efo", &makeHandler<SerializeHandlerBinary>, nullptr}, ...};
//   static void registerExtensions(bool remove) { bindExtensions(rows, remove); }
struct ExtensionBinding {
  const char* extension;
  SerializeHandler* (*create)();
  SerializeHandler* handler;
};

template <class Handler>
SerializeHandler* makeHandler() {
  return new (std::nothrow) Handler();
}

// remove false: for each row in order, make its handler and register it under
// the row's extension (a handler that cannot be made or registered is
// dropped and the row stays empty; a row still holding a handler is
// overwritten). remove true: for each row holding a handler, unregister it,
// delete it and empty the row. A handler no longer in the extension table was
// deleted with the table (Serializer::terminateSerializer) and is only
// forgotten.
void bindExtensions(ExtensionBinding* rows, u32 count, bool remove);
template <u32 N>
void bindExtensions(ExtensionBinding (&rows)[N], bool remove) {
  bindExtensions(rows, N, remove);
}

}  // namespace palvoren
