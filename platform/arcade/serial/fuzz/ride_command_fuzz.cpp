// Bytes as the game (or a broken line) sends them to the ride board: the
// command reader must keep within one packet of memory, find the same
// commands however the bytes are cut into reads, and the board must answer
// any command it accepts with a sealed status packet.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/arcade/serial/vrb_ride_board.h"
#include "platform/arcade/serial/vrb_ride_protocol.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool sameItems(const std::vector<vrbRideCommandReader::Item>& a,
               const std::vector<vrbRideCommandReader::Item>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].event != b[i].event || a[i].noise != b[i].noise ||
        std::memcmp(&a[i].command, &b[i].command, sizeof a[i].command) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the size of the reads and the panel switches.
  size_t chunk = 1 + data[0] % 16;
  u32 switches = u32{data[0]} * 0x010101u;
  ++data;
  --size;

  vrbRideCommandReader whole;
  std::vector<vrbRideCommandReader::Item> once;
  whole.feed(data, size, &once);
  check(whole.pending() < sizeof(vrbRideCommand));

  vrbRideCommandReader pieces;
  std::vector<vrbRideCommandReader::Item> cut;
  for (size_t at = 0; at < size; at += chunk) {
    pieces.feed(data + at, std::min(chunk, size - at), &cut);
    check(pieces.pending() < sizeof(vrbRideCommand));
  }
  check(sameItems(once, cut));

  vrbRideBoard board;
  board.setStandbyTicks(chunk);
  for (const vrbRideCommandReader::Item& item : once) {
    const u8* bytes = reinterpret_cast<const u8*>(&item.command);
    bool good = vrbRideXor(bytes + 1, 5) == item.command.check;
    check(item.command.head == kRideHead);
    check(good == (item.event == vrbRideCommandReader::COMMAND));
    if (!good) continue;
    board.setSwitches(switches, (item.command.lamps & 1) != 0);
    vrbRideStatus status = board.answer(item.command);
    vrbRideStatus again;
    check(vrbRideReadStatus(reinterpret_cast<const u8*>(&status), sizeof status, &again) ==
          RIDE_READ_PACKET);
    check(status.position >= 1 && status.position <= 13);
  }
  return 0;
}
