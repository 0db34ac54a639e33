/*
 * Ties the two font file extensions to the plain and LZW serializer handlers through one table
 * used for both binding and unbinding.
 */
#include "engine/text/tesmir/Libtesmir.h"

#include "base/reflection/ExtensionBinding.h"

namespace tesmir {

void Libtesmir::registerExtensions(bool remove) {
  static palvoren::ExtensionBinding rows[] = {
      {"mfo", &palvoren::makeHandler<palvoren::SerializeHandlerBinary>, nullptr},
      {"mfz", &palvoren::makeHandler<palvoren::SerializeHandlerBinaryLZW>, nullptr},
  };
  palvoren::bindExtensions(rows, remove);
}

LibtesmirRegister __gLibtesmirRegister;

}  // namespace tesmir
