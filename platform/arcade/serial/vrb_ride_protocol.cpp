/*
 * Packs, checks and parses the packets of the ride board line. Sealing and both readers share one
 * XOR over the bytes between head and check, so a packet sealed here also passes the check here.
 * Status packets are parsed from a single buffer with nothing remembered, while the command reader
 * keeps an unfinished packet and its noise count from one call to the next.
 */
#include "platform/arcade/serial/vrb_ride_protocol.h"

#include <algorithm>
#include <cstring>

u8 vrbRideXor(const u8* bytes, size_t count) {
  u8 x = 0;
  for (size_t i = 0; i < count; ++i) x ^= bytes[i];
  return x;
}

void vrbRideSeal(vrbRideCommand* command) {
  const u8* bytes = reinterpret_cast<const u8*>(command);
  // Leaves out the head and the check itself: 7 - 2 = 5 bytes, so 0C 23 05 43 00 gives 69. Seal
  // last, because a field changed afterwards makes the check stale.
  command->check = vrbRideXor(bytes + 1, sizeof *command - 2);
}

void vrbRideSeal(vrbRideStatus* status) {
  const u8* bytes = reinterpret_cast<const u8*>(status);
  status->check = vrbRideXor(bytes + 1, sizeof *status - 2);
}

u32 vrbRideSensorWord(const vrbRideStatus& status) {
  return status.sensor[0] | (u32{status.sensor[1]} << 8) | (u32{status.sensor[2]} << 16);
}

vrbRideReadResult vrbRideReadStatus(const u8* bytes, int count, vrbRideStatus* out) {
  if (bytes == nullptr || count <= 0) return RIDE_READ_NOTHING;
  const u8* end = bytes + count;
  const u8* head = std::find(bytes, end, kRideHead);
  if (head == end) return RIDE_READ_NO_HEAD;
  constexpr size_t kSize = sizeof(vrbRideStatus);
  if (static_cast<size_t>(end - head) < kSize) return RIDE_READ_NO_HEAD;
  if (vrbRideXor(head + 1, kSize - 2) != head[kSize - 1]) return RIDE_READ_BAD_CHECK;
  std::memcpy(out, head, kSize);
  return RIDE_READ_PACKET;
}

void vrbRideCommandReader::feed(const u8* bytes, size_t count, std::vector<Item>* out) {
  constexpr size_t kSize = sizeof(vrbRideCommand);
  m_pending.insert(m_pending.end(), bytes, bytes + count);
  size_t at = 0;
  u32 noise = m_noise;
  while (true) {
    size_t head = at;
    while (head < m_pending.size() && m_pending[head] != kRideHead) ++head;
    noise += static_cast<u32>(head - at);
    at = head;
    if (m_pending.size() - at < kSize) break;
    Item item;
    std::memcpy(&item.command, m_pending.data() + at, kSize);
    item.noise = noise;
    if (vrbRideXor(m_pending.data() + at + 1, kSize - 2) == item.command.check) {
      item.event = COMMAND;
      at += kSize;
    } else {
      item.event = BAD_CHECK;
      // Gives up the head alone, so the next pass searches the six bytes after it again. That head
      // is not counted in the next item's noise.
      at += 1;
    }
    noise = 0;
    out->push_back(item);
  }
  // Only a head and the bytes after it wait; noise is dropped at once and
  // only counted.
  m_noise = noise;
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
}
