#include "engine/database/VertexArray.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS_MEMBERS(_sVertexArray, "_sSerial::_sVertexArray", Lib_sSerial)

#define SSERIAL_VERTEX_ARRAY_DEFINE(code, ...)                                                 \
  PALVOREN_DEFINE_CLASS_MEMBERS(_sVertexArray##code, "_sSerial::_sVertexArray" #code, Lib_sSerial, \
                                PALVOREN_ARRAY(array, "_sVertex" #code, 0))
SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_ARRAY_DEFINE)
#undef SSERIAL_VERTEX_ARRAY_DEFINE

palvoren::ClassObject* vertexArrayClass(int format) {
#define SSERIAL_VERTEX_ARRAY_GET(code, ...) &_sVertexArray##code::getClassObject,
  static constexpr palvoren::ClassObject* (*kClasses[])() = {SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_ARRAY_GET)};
#undef SSERIAL_VERTEX_ARRAY_GET
  static_assert(std::size(kClasses) == kVertexFormatCount);
  return format >= 0 && format < kVertexFormatCount ? kClasses[format]() : nullptr;
}

// The registrars, base first, then the formats in list order: start-up runs
// the queue from the last one, so every format registers after its base.
using _sVertexArrayRegister = palvoren::ClassRegister<_sVertexArray>;
_sVertexArrayRegister __g_sVertexArrayRegister;
#define SSERIAL_VERTEX_ARRAY_REGISTER(code, ...)                                   \
  using _sVertexArray##code##Register = palvoren::ClassRegister<_sVertexArray##code>; \
  _sVertexArray##code##Register __g_sVertexArray##code##Register;
SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_ARRAY_REGISTER)
#undef SSERIAL_VERTEX_ARRAY_REGISTER

}  // namespace _sSerial

}  // namespace ov
