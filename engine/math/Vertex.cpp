// The vertex formats' stream images, checked once here rather than in every
// file that includes the header: the stream size of a format walks its member
// list at compile time, and 78 formats of it cost seconds per file.
#include "engine/math/Vertex.h"

namespace ov::_sSerial {

#define SSERIAL_VERTEX_STREAM_CHECK(code, n, c, t, w) \
  static_assert(kStreamSize<_sVertex##code> == sizeof(_sVertex##code), "stream image of _sVertex" #code);
SSERIAL_VERTEX_FORMATS(SSERIAL_VERTEX_STREAM_CHECK)
#undef SSERIAL_VERTEX_STREAM_CHECK

}  // namespace ov::_sSerial
