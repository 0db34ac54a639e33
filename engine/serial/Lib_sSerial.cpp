#include "engine/serial/Lib_sSerial.h"

namespace _sSerial {

// The one place where the library's file extensions meet the serializer:
// "efo" and "efs" are plain binary object files, "efz" LZW-compressed ones.
// The serializer and its handlers are not part of this build yet, so there is
// nothing to bind or unbind.
void Lib_sSerial::registerExtensions(bool /*remove*/) {}

Lib_sSerialRegister __gLib_sSerialRegister;

}  // namespace _sSerial
