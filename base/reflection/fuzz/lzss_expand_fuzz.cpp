/*
 * Runs the shared expander comparison on the fuzzer's bytes with LZSS, whose method byte is 1.
 */
#include "base/reflection/StreamAdapterLZSS.h"
#include "base/reflection/fuzz/expand_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  fuzz::expandAll<palvoren::StreamAdapterLZSS>(data, size, 1, palvoren::CompressedStreamPlain::expandLZSS);
  return 0;
}
