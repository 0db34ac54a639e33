// Byte streams from the ride board as the game takes them, frame by frame:
// each input is a series of reads (a length byte, then up to that many
// bytes, of which the link reads at most 128). Every read goes through the
// receive step, the status decoding, the seat completion and the frame's
// parameters; a byte with its top bit set before a read also queues a seat
// command from the next byte, so the queue sees the decoded statuses too.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/shell/GameState.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/lib/am_backend.h"
#include "testkit/TempDir.h"

namespace {

VRBCbord& boardLink() {
  static vrtest::TempDir dir("vrride_cbord_fuzz");
  static VRBCbord* c = [] {
    amBackendSet(AM_BACKEND_EMULATED);
    amBackendSetRootPrefix(dir.path().c_str());
    g_bSpecialCabinet = false;
    return new VRBCbord();
  }();
  return *c;
}

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  VRBCbord& c = boardLink();
  c.data_init();
  c.resetSendParam();
  c.m_iErrorCode = 0;
  c.m_uGameMotion = VRBCbord::kNoGameMotion;

  size_t at = 0;
  while (at < size) {
    u8 lead = data[at++];
    if ((lead & 0x80) != 0 && at < size) {
      const u8 code = data[at++];
      if ((lead & 0x40) != 0) {
        c.setSeatParamBase(code);
      } else {
        c.setSeatParam(code);
      }
      if (at >= size) break;
      lead = data[at++];
    }
    const size_t count = std::min<size_t>(lead, size - at);
    // An exact copy of the bytes read, so a read past them is seen.
    u8* read = static_cast<u8*>(std::malloc(count > 0 ? count : 1));
    if (count > 0) std::memcpy(read, data + at, count);
    at += count;

    const vrbRideStatus before = c.m_status;
    c.m_uPrevAngle = c.m_status.angle;
    c.m_iRecvResult = c.recvBytes(read, static_cast<int>(count));
    const size_t seen = std::min<size_t>(count, VRBCbord::kRecvBufferSize);
    switch (c.m_iRecvResult) {
      case RIDE_READ_PACKET: {
        const u8* head = static_cast<const u8*>(std::memchr(read, kRideHead, seen));
        require(head != nullptr && static_cast<size_t>(read + seen - head) >= sizeof c.m_status);
        require(std::memcmp(head, &c.m_status, sizeof c.m_status) == 0);
        require(vrbRideXor(head + 1, sizeof c.m_status - 2) == c.m_status.check);
        break;
      }
      case RIDE_READ_NOTHING:
      case RIDE_READ_NO_HEAD:
      case RIDE_READ_BAD_CHECK:
        require(std::memcmp(&before, &c.m_status, sizeof before) == 0);
        break;
      default:
        std::abort();
    }
    std::free(read);

    c.set_recv_data();
    c.check_seat_param();
    c.set_param();
    c.set_send_data();
    require(c.m_iErrorCode == 0 || (c.m_iErrorCode >= 201 && c.m_iErrorCode <= 210));
    require(c.m_uLastPosition <= 12);
    require(c.m_iSeatState >= 0 && c.m_iSeatState <= 3);
    require(c.m_iCurType >= SEAT_TYPE_NONE && c.m_iCurType <= SEAT_TYPE_VIB2);
    require(c.m_command.head == kRideHead);
  }
  return 0;
}
