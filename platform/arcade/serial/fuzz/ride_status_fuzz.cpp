// One read of bytes from the ride board, as the game takes it: the reader
// must stay inside the bytes read and take a packet only when the 22 bytes
// from the first head are all there and pass their check.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/arcade/serial/vrb_ride_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  // The game reads at most 128 bytes a frame; a copy of exactly the bytes
  // read lets the address checker see any read past them.
  size_t count = std::min<size_t>(size, 128);
  u8* bytes = static_cast<u8*>(std::malloc(count > 0 ? count : 1));
  if (count > 0) std::memcpy(bytes, data, count);
  vrbRideStatus out;
  std::memset(&out, 0x5A, sizeof out);
  vrbRideReadResult result = vrbRideReadStatus(bytes, static_cast<int>(count), &out);
  const u8* head = std::find(bytes, bytes + count, kRideHead);
  switch (result) {
    case RIDE_READ_NOTHING:
      if (count != 0) std::abort();
      break;
    case RIDE_READ_NO_HEAD:
      if (static_cast<size_t>(bytes + count - head) >= sizeof out) std::abort();
      break;
    case RIDE_READ_BAD_CHECK:
      if (static_cast<size_t>(bytes + count - head) < sizeof out) std::abort();
      break;
    case RIDE_READ_PACKET:
      if (static_cast<size_t>(bytes + count - head) < sizeof out ||
          std::memcmp(head, &out, sizeof out) != 0 ||
          vrbRideXor(head + 1, sizeof out - 2) != out.check) {
        std::abort();
      }
      break;
  }
  std::free(bytes);
  return 0;
}
