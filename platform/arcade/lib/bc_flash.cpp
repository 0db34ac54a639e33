// Reads of base-board memory through the shared window, and the
// read-modify-writes of the flash configuration sector.
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/arcade/lib/bc_cmd.h"
#include "platform/arcade/lib/bc_local.h"

namespace {

constexpr u32 kBoardIdRegister0 = 0xFFC10000 + 0xC0;
constexpr u32 kBoardIdRegister1 = 0xFFF10000 + 0xC0;

// The boot image the board's loader fetches; any host and path will do for
// the board, which only needs the address part of the line to be right.
constexpr const char* kBootHost = "192.168.0.1";
constexpr const char* kBootImage = "/boot/basebd.img";

// Copies length bytes of board memory at source into out, through a
// shared-memory area of at least length bytes.
bool bcBoardRead(u32 area, u32 source, void* out, u32 length) {
  int id = bcCmdMemReadReq(area, source, length);
  if (id < 0) return false;
  if (bcPollUntilDone([id] { return bcCmdMemReadRet(id); }) <= 0) return false;
  return bcShmCopyFrom(out, area, length) == static_cast<int>(length);
}

// The sector as the board holds it, its texts terminated before use.
bool bcFlashSectorRead(u32 area, BC_FLASH_SECTOR* sector) {
  if (!bcBoardRead(area, BC_FLASH_BOARD_ADDRESS, sector, sizeof *sector)) return false;
  sector->bootLine[sizeof sector->bootLine - 1] = '\0';
  sector->productSerial[sizeof sector->productSerial - 1] = '\0';
  return true;
}

// Reads the sector, lets modify change it and writes it back. Nothing is
// written when the read fails. 1 on success, 0 on any failure.
template <typename Modify>
int bcFlashSectorUpdate(Modify modify) {
  u32 area = bcShmAlloc(sizeof(BC_FLASH_SECTOR));
  if (area == 0) return 0;
  auto sector = std::make_unique<BC_FLASH_SECTOR>();
  int result = 0;
  if (bcFlashSectorRead(area, sector.get())) {
    modify(*sector);
    if (bcShmCopyTo(area, sector.get(), sizeof *sector) == static_cast<int>(sizeof *sector) &&
        bcCmdSysFlashWrite(BC_FLASH_WRITE_OFFSET, area, sizeof *sector) > 0) {
      result = 1;
    }
  }
  bcShmFree(area);
  return result;
}

}  // namespace

void bcMakeBootLine(const u8 ip[4], const u8 netmask[4], char* out) {
  std::snprintf(out, 256,
                "motfcc(0,0)host:%s h=%s e=%d.%d.%d.%d:%02x%02x%02x%02x u=quimbal pw=quimbal "
                "tn=ads827x",
                kBootImage, kBootHost, ip[0], ip[1], ip[2], ip[3], netmask[0], netmask[1],
                netmask[2], netmask[3]);
}

int bcCmdSysNetworkPropertyWrite(const BC_NETWORK_PROPERTY* property) {
  if (property == nullptr) return 0;
  return bcFlashSectorUpdate([property](BC_FLASH_SECTOR& sector) {
    std::memset(sector.bootLine, 0, sizeof sector.bootLine);
    bcMakeBootLine(property->ip, property->netmask, sector.bootLine);
    sector.networkProperty = property->flags;
    std::memcpy(sector.addresses, property->ip, sizeof sector.addresses);
  });
}

bool bcCmdSysNetworkPropertyRead(BC_NETWORK_PROPERTY* property) {
  if (property == nullptr) return false;
  std::memset(property, 0, sizeof *property);
  u32 area = bcShmAlloc(sizeof(BC_FLASH_SECTOR));
  if (area == 0) return false;
  auto sector = std::make_unique<BC_FLASH_SECTOR>();
  bool ok = bcFlashSectorRead(area, sector.get());
  bcShmFree(area);
  if (!ok) return false;
  property->flags = sector->networkProperty;
  std::memcpy(property->ip, sector->addresses, sizeof sector->addresses);
  return true;
}

bool bcCmdSysMacWrite(const u8 mac[6]) {
  if (mac == nullptr) return false;
  return bcFlashSectorUpdate([mac](BC_FLASH_SECTOR& sector) {
           std::memcpy(sector.mac, mac, sizeof sector.mac);
         }) == 1;
}

int bcCmdSysProductSerialWrite(const char* serial) {
  if (serial == nullptr) return 0;
  return bcFlashSectorUpdate([serial](BC_FLASH_SECTOR& sector) {
    std::memset(sector.productSerial, 0, sizeof sector.productSerial);
    std::memcpy(sector.productSerial, serial, strnlen(serial, sizeof sector.productSerial - 1));
  });
}

int bcCmdSysBaseboardPropertyRead(BC_BASEBOARD_PROPERTY* record) {
  if (record == nullptr) return 0;
  std::memset(record, 0, sizeof *record);
  u32 area = bcShmAlloc(sizeof(BC_FLASH_SECTOR));
  if (area == 0) return 0;
  auto sector = std::make_unique<BC_FLASH_SECTOR>();
  bool ok = bcFlashSectorRead(area, sector.get()) &&
            bcBoardRead(area, kBoardIdRegister0, record->words0, sizeof record->words0) &&
            bcBoardRead(area, kBoardIdRegister1, record->words1, sizeof record->words1);
  bcShmFree(area);
  if (!ok) return 0;
  for (size_t i = 0; i < sizeof record->productSerial; ++i) {
    u8 c = static_cast<u8>(sector->productSerial[i]);
    record->productSerial[i] = (c & 0x80) != 0 ? '\0' : static_cast<char>(c);
  }
  record->productSerial[sizeof record->productSerial - 1] = '\0';
  std::memcpy(record->mac, sector->mac, sizeof record->mac);
  return 1;
}
