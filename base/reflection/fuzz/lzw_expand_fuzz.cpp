#include "base/reflection/StreamAdapterLZW.h"
#include "base/reflection/fuzz/expand_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  fuzz::expandAll<palvoren::StreamAdapterLZW>(data, size, 2, palvoren::CompressedStreamPlain::expandLZW);
  return 0;
}
