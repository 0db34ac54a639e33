// Reads untrusted bytes as engine values: the first byte picks a type (one of
// the 78 vertex formats, the matrices or the value types) and the byte order;
// the rest is read as a run of values, one more than the data holds whole.
// The bulk vertex reader must agree with the plain one byte for byte, and
// data read whole must write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "engine/math/Matrix.h"
#include "engine/math/VertexArrayRead.h"

using namespace ov;

using namespace _sSerial;

namespace {

template <typename T>
bool readRun(const uint8_t* data, size_t size, bool big, T* out, u32 count, bool bulk) {
  palvoren::MemoryStream stream;
  stream.initializeReadBuffer(data, static_cast<u32>(size));
  palvoren::PrimitiveOperatorLE le;
  palvoren::PrimitiveOperatorBE be;
  palvoren::PrimitiveOperator& op = big ? static_cast<palvoren::PrimitiveOperator&>(be) : le;
  op.setStream(&stream);
  if constexpr (VertexStruct<T>) {
    if (bulk) return restoreVertices(op, out, count);
  }
  for (u32 i = 0; i < count; ++i) op >> out[i];
  return !op.hasShortRead();
}

template <typename T>
void check(const uint8_t* data, size_t size, bool big) {
  const u32 count = static_cast<u32>(size / sizeof(T)) + 1;
  std::vector<T> plain(count), bulk(count);
  const bool whole = readRun(data, size, big, plain.data(), count, false);
  if (whole) __builtin_trap();  // one value more than the data holds
  if constexpr (VertexStruct<T>) {
    readRun(data, size, big, bulk.data(), count, true);
    if (std::memcmp(plain.data(), bulk.data(), count * sizeof(T)) != 0) __builtin_trap();
  }
  palvoren::PrimitiveOperatorLE le;
  palvoren::PrimitiveOperatorBE be;
  palvoren::PrimitiveOperator& op = big ? static_cast<palvoren::PrimitiveOperator&>(be) : le;
  for (u32 i = 0; i + 1 < count; ++i) op << plain[i];
  const u32 written = op.getBuffer().getSize();
  if (written != (count - 1) * sizeof(T)) __builtin_trap();
  if (written != 0 && std::memcmp(op.getBuffer().data(), data, written) != 0) __builtin_trap();
}

using Check = void (*)(const uint8_t*, size_t, bool);

#define CHECK_VERTEX(code, ...) &check<_sVertex##code>,
const Check kChecks[] = {
    SSERIAL_VERTEX_FORMATS(CHECK_VERTEX) &check<_sMatrix34>,
    &check<_sMatrix44>,
    &check<_sVector2d>,
    &check<_sVector3d>,
    &check<_sVector4d>,
    &check<_sShortVectorStruct3d>,
    &check<_sQuaternion>,
    &check<_sColor8>,
};
#undef CHECK_VERTEX

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned pick = data[0] & 0x7F;
  const bool big = (data[0] & 0x80) != 0;
  const size_t kinds = sizeof(kChecks) / sizeof(kChecks[0]);
  kChecks[pick % kinds](data + 1, size - 1, big);
  return 0;
}
