#include "engine/serial/Lib_sSerial.h"

#include "base/reflection/ExtensionBinding.h"

namespace ov {

namespace _sSerial {

// Scene databases: "efo" and "efs" are binary object files, "efz" the same
// compressed with LZW.
void Lib_sSerial::registerExtensions(bool remove) {
  static palvoren::ExtensionBinding rows[] = {
      {"efo", &palvoren::makeHandler<palvoren::SerializeHandlerBinary>, nullptr},
      {"efs", &palvoren::makeHandler<palvoren::SerializeHandlerBinary>, nullptr},
      {"efz", &palvoren::makeHandler<palvoren::SerializeHandlerBinaryLZW>, nullptr},
  };
  palvoren::bindExtensions(rows, remove);
}

Lib_sSerialRegister __gLib_sSerialRegister;

}  // namespace _sSerial

}  // namespace ov
