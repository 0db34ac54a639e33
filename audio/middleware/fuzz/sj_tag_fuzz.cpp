// Walks tag chains of arbitrary bytes. The first byte picks how much of the
// input names the searched tag; the rest is the chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/middleware/sj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t name_len = data[0] % 9;
  if (size < 1 + name_len) return 0;
  char name[9] = {};
  std::memcpy(name, data + 1, name_len);
  std::vector<u8> bytes(data + 1 + name_len, data + size);
  SJ_CK ck{bytes.empty() ? nullptr : bytes.data(), (s32)bytes.size()};
  SJ_CK out;
  SJ_SearchTag(&ck, name, "END", &out);
  if (out.data) {
    // The content always lies inside the chunk.
    if (out.data < bytes.data() || out.data + out.len > bytes.data() + bytes.size()) __builtin_trap();
    u8 sum = 0;
    for (s32 i = 0; i < out.len; i++) sum = (u8)(sum ^ out.data[i]);
    asm volatile("" : : "r"(sum));
  }
  SJ_GetTagContent(&ck, &out);
  if (out.data && out.data + out.len > bytes.data() + bytes.size()) __builtin_trap();
  return 0;
}
