/*
 * Turns the raw bytes of the NVRAM images into text without changing them. The directory call
 * reads each file whole and passes it to the image call, which walks the record table; for each
 * record both copies are checked, a verdict is written, and the chosen copy goes to the table's
 * decoder. The flash sector skips the table and is decoded directly. All output goes through Text,
 * which appends to the caller's string and keeps a key prefix between calls, so the prefix must be
 * set before the items it belongs to.
 */
#include "platform/arcade/game/tools/NvramInspect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/arcade/game/BackupImages.h"
#include "platform/arcade/game/tools/NvramLocal.h"
#include "platform/arcade/lib/am_i2c.h"
#include "platform/arcade/lib/bc_cmd.h"
#include "platform/arcade/lib/bc_driver.h"

using nvram_detail::load;
using nvram_detail::Text;

// Indexed by VrbNvramImage, so the order must match that enum. The sizes are exact: a file of any
// other length is refused.
const VrbNvramImageFile kVrbNvramImageFiles[VRB_NVRAM_IMAGES] = {
    {"mb_eeprom.bin", amEmuEeprom::kSize},
    {"basebd_sram.bin", BC_SRAM_SIZE},
    {"basebd_flash.bin", BC_FLASH_SECTOR_SIZE},
};

namespace {

// Both game records carry the CRC and the unique id: a 12-byte header. The
// SRAM's payloads are rounded up to its 4-byte words.
constexpr u32 kGameHeader = 12;
// The size of one copy, which is also the distance from the primary to its mirror.
constexpr u32 kSettingsSize = kGameHeader + sizeof(VrbSettingsImage);
// Adding 3 and clearing the low two bits rounds up: 1001 becomes 1004, while 1000 stays 1000.
constexpr u32 kStatisticsSize = kGameHeader + ((sizeof(VrbStatsImage) + 3u) & ~3u);
constexpr u32 kEepromUserStart = 4096;
constexpr u32 kSramUserStart = 0xC000;

// The unique id the program builds: the game id, then the release id.
constexpr bool isGameUniqueId(const char* id) {
  // Eight characters are compared, four from each id. The release id has three characters, so its
  // fourth is the terminator, which also fixes the length of the whole id.
  for (int i = 0; i < 4; ++i) {
    if (id[i] != kVrbGameId[i]) return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (id[4 + i] != kVrbReleaseId[i]) return false;
  }
  return true;
}
// The record tables below spell the id as a literal. This check ties that literal to the id
// constants, so changing only one of them stops the build.
static_assert(sizeof(kVrbGameId) == 5 && sizeof(kVrbReleaseId) == 4 && isGameUniqueId("QXTW100"));

}  // namespace

// The mirror follows the primary without a gap: the first copy starts at 4096, the second at 4096
// + kSettingsSize. A change in the size of VrbSettingsImage therefore moves the mirror.
const AM_BACKUP_RECORD kVrbSettingsRecord[2] = {
    {&amBackupDevInfo_MbEeprom, kEepromUserStart, kSettingsSize, 1, 1, "QXTW100"},
    {&amBackupDevInfo_MbEeprom, kEepromUserStart + kSettingsSize, kSettingsSize, 1, 1, "QXTW100"},
};
// The same layout in the SRAM, from 0xC000, with the rounded size keeping the mirror on a word
// boundary.
const AM_BACKUP_RECORD kVrbStatisticsRecord[2] = {
    {&amBackupDevInfo_BbBuSram, kSramUserStart, kStatisticsSize, 1, 1, "QXTW100"},
    {&amBackupDevInfo_BbBuSram, kSramUserStart + kStatisticsSize, kStatisticsSize, 1, 1, "QXTW100"},
};

namespace nvram_detail {

// vsnprintf returns the length it wanted, not what it wrote, so the count is limited to the
// buffer: a text of 1500 characters adds its first 1023. A negative result adds nothing.
void Text::append(const char* format, va_list args) {
  char buffer[1024];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n > 0) m_out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

// The prefix and name go straight to the output; only the formatted value is subject to the limit
// in append.
void Text::item(const char* name, const char* format, ...) {
  m_out += m_prefix;
  m_out += '.';
  m_out += name;
  m_out += " = ";
  va_list args;
  va_start(args, format);
  append(format, args);
  va_end(args);
  m_out += '\n';
}

// For lines that must not carry the prefix, such as the "# file" lines.
void Text::raw(const char* format, ...) {
  va_list args;
  va_start(args, format);
  append(format, args);
  va_end(args);
  m_out += '\n';
}

// The longest number is a space and "-2147483648", 12 characters and the terminator. The joined
// list is passed as one value, so append's length limit applies to the whole list.
void Text::words(const char* name, const s32* values, int count) {
  std::string list;
  char number[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(number, sizeof number, i == 0 ? "%d" : " %d", values[i]);
    list += number;
  }
  item(name, "%s", list.c_str());
}

// Offsets count from bytes, whatever the caller passes: a whole record or only its payload. A
// field with a count above 1 prints its elements in one line with spaces between them.
void fields(Text& text, const u8* bytes, std::initializer_list<Field> list) {
  for (const Field& f : list) {
    std::string values;
    for (int i = 0; i < f.count; ++i) {
      char value[16];
      const u8* at = bytes + f.offset;
      // The type sets both the sign and the step: one byte per element for the 8-bit types, four
      // for the 32-bit ones. A new type needs a case here, since nothing else fills value.
      switch (f.type) {
        case FIELD_U8: std::snprintf(value, sizeof value, "%u", at[i]); break;
        case FIELD_S8: std::snprintf(value, sizeof value, "%d", static_cast<s8>(at[i])); break;
        case FIELD_U32: std::snprintf(value, sizeof value, "%u", load<u32>(at + 4 * i)); break;
        case FIELD_S32: std::snprintf(value, sizeof value, "%d", load<s32>(at + 4 * i)); break;
      }
      if (i > 0) values += ' ';
      values += value;
    }
    text.item(f.name, "%s", values.c_str());
  }
}

// Eight 32-bit words in a row, a layout shared by the backup records and the game's statistics.
// The names carry their own "bookkeeping." part, so under the prefix "backup" the key is
// "backup.bookkeeping.coin_pulses_1".
void bookkeeping(Text& text, const u8* words) {
  fields(text, words,
         {{"bookkeeping.coin_pulses_1", 0, FIELD_U32},
          {"bookkeeping.coin_pulses_2", 4, FIELD_U32},
          {"bookkeeping.coin_pulses_3", 8, FIELD_U32},
          {"bookkeeping.coin_pulses_4", 12, FIELD_U32},
          {"bookkeeping.total_coin_pulses", 16, FIELD_U32},
          {"bookkeeping.coin_credits", 20, FIELD_U32},
          {"bookkeeping.service_credits", 24, FIELD_U32},
          {"bookkeeping.total_credits", 28, FIELD_U32}});
}

// Stops at the first zero byte or after max bytes, so a field that fills its array without a
// terminator can be passed. Quotes and backslashes also become '?', which lets a reader find the
// end of the string without handling escapes.
std::string quoted(const char* bytes, size_t max) {
  std::string out = "\"";
  for (size_t i = 0; i < max && bytes[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    out += c >= 0x20 && c < 0x7F && c != '"' && c != '\\' ? static_cast<char>(c) : '?';
  }
  return out + "\"";
}

std::string ipv4(const u8* bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

}  // namespace nvram_detail

namespace {

using nvram_detail::ipv4;
using nvram_detail::quoted;

// --- the platform's system data

void decodeStatic(Text& text, const u8* record) {
  // The platform's structures describe the record from its first byte, so record is used as it is,
  // unlike the game's decoders, which skip the header.
  const auto image = load<AM_SYSDATA_STATIC>(record);
  text.item("region", "%u", image.region);
  text.item("serial_id", "%s", quoted(image.serialId, sizeof image.serialId).c_str());
}

void decodeNetwork(Text& text, const u8* record) {
  const auto image = load<AM_SYSDATA_NETWORK>(record);
  // The five addresses are read in steps of four bytes from the first one, so they must stay
  // adjacent in the structure and in the order of kNames.
  const u8* bytes = record + offsetof(AM_SYSDATA_NETWORK, address);
  text.item("flag", "%u", image.flag);
  static const char* const kNames[] = {"address", "netmask", "gateway", "extra_1", "extra_2"};
  for (int i = 0; i < 5; ++i) text.item(kNames[i], "%s", ipv4(bytes + 4 * i).c_str());
}

void decodeCreditConfig(Text& text, const u8* record) {
  // The configuration sits inside the record, so its own offset is added to each field's.
  constexpr size_t c = offsetof(AM_SYSDATA_CREDIT, config);
  using nvram_detail::FIELD_U8;
  nvram_detail::fields(text, record,
                       {{"credit_max", c + offsetof(AM_CREDIT_CONFIG, creditMax), FIELD_U8},
                        {"service_max", c + offsetof(AM_CREDIT_CONFIG, serviceMax), FIELD_U8},
                        {"player_num", c + offsetof(AM_CREDIT_CONFIG, playerNum), FIELD_U8},
                        {"individual", c + offsetof(AM_CREDIT_CONFIG, individual), FIELD_U8},
                        {"service_type", c + offsetof(AM_CREDIT_CONFIG, serviceType), FIELD_U8},
                        {"option", c + offsetof(AM_CREDIT_CONFIG, option), FIELD_U8},
                        {"free_play", c + offsetof(AM_CREDIT_CONFIG, freePlay), FIELD_U8},
                        {"coin_rate", c + offsetof(AM_CREDIT_CONFIG, coinRate), FIELD_U8, 2},
                        {"bonus_coin", c + offsetof(AM_CREDIT_CONFIG, bonusCoin), FIELD_U8},
                        {"coins_per_credit", c + offsetof(AM_CREDIT_CONFIG, coinsPerCredit), FIELD_U8},
                        {"cost", c + offsetof(AM_CREDIT_CONFIG, cost), FIELD_U8, 8}});
}

// An empty list marks the first word, which is the one printed without a leading space.
void decodeBootIdCrc(Text& text, const u8* record) {
  const auto image = load<AM_SYSDATA_BOOTID_CRC>(record);
  std::string list;
  char word[12];
  for (u32 value : image.checksum) {
    std::snprintf(word, sizeof word, list.empty() ? "%08X" : " %08X", value);
    list += word;
  }
  text.item("checksums", "%s", list.c_str());
}

// Serves both "backup" and "backup_copy"; only the prefix set before the call tells their keys
// apart. Players are numbered from 1 in the text.
void decodeBackup(Text& text, const u8* record) {
  const auto image = load<AM_SYSDATA_BACKUP>(record);
  for (int p = 0; p < 4; ++p) {
    const AM_CREDIT_RECORD& r = image.credit[p];
    char name[24];
    std::snprintf(name, sizeof name, "credit_%d", p + 1);
    text.item(name, "credit %u, remain %u, coins_per_credit %u, bonus %u, service %u", r.credit, r.remain,
              r.coinsPerCredit, r.bonusCount, r.serviceCount);
  }
  nvram_detail::bookkeeping(text, record + offsetof(AM_SYSDATA_BACKUP, bookkeeping));
}

// VrbSettingsImage describes only the payload, so the header is stepped over here; the statistics
// do the same.
void decodeSettingsRecord(Text& text, const u8* record) { nvram_detail::decodeSettings(text, record + kGameHeader); }
void decodeStatisticsRecord(Text& text, const u8* record) {
  nvram_detail::decodeStatistics(text, record + kGameHeader);
}

// --- records and their copies

constexpr int kCrcMismatch = -14;
// This result matters twice: it makes copyState show the id that was found, and it can rule out
// the mirror in inspectRecord.
constexpr int kIdMismatch = -15;

// Gives the copy's address and state, for example "0x1000 good" for the settings primary at 4096.
// A non-zero result other than the CRC one reads as "id error".
std::string copyState(const AM_BACKUP_RECORD& record, const u8* bytes, int check) {
  char text[64];
  const char* what = check == 0 ? "good" : check == kCrcMismatch ? "crc error" : "id error";
  std::snprintf(text, sizeof text, "0x%04X %s", record.start, what);
  std::string out = text;
  if (check == kIdMismatch) {
    // The id comes after the four-byte CRC when the record has one, otherwise at the start. It is
    // quoted so that the record's real owner can be seen.
    const u32 at = record.useCrc ? 4 : 0;
    out += ' ' + quoted(reinterpret_cast<const char*>(bytes + at), 8);
  }
  return out;
}

void inspectRecord(Text& text, const VrbNvramRecord& entry, const u8* image, size_t size) {
  const AM_BACKUP_RECORD& primary = entry.pair[0];
  const AM_BACKUP_RECORD& mirror = entry.pair[1];
  // A record that does not lie wholly inside the image is left out without a line; this has to
  // come before the copies are touched.
  if (primary.start + primary.size > size || mirror.start + mirror.size > size) return;
  const u8* p = image + primary.start;
  const u8* m = image + mirror.start;
  const int pCheck = amBackupRecordCheckValid(&primary, p);
  const int mCheck = amBackupRecordCheckValid(&mirror, m);

  // Both copies erased: the record was never written (the factory's record
  // on a board that has none); the program runs on its defaults.
  const auto erased = [](const u8* bytes, u32 size) {
    return std::all_of(bytes, bytes + size, [](u8 b) { return b == 0xFF; });
  };
  // Decided before the verdict, because erased copies would otherwise be judged by their check
  // results. Only an entry with an unwritten text takes this way; for the others, erased bytes go
  // through the normal rule.
  if (entry.unwritten != nullptr && erased(p, primary.size) && erased(m, mirror.size)) {
    text.setPrefix("record");
    text.item(entry.key, "not written (%s)", entry.unwritten);
    return;
  }

  // A null read means that no copy qualifies. With a CRC error on the primary and a good mirror,
  // the mirror is taken. With an id mismatch on the primary and idMismatchFinal set, the verdict
  // stays "broken" even though the mirror is good.
  const u8* read = nullptr;
  const char* verdict = "broken";
  if (pCheck == 0) {
    read = p;
    // Nothing rewrites a damaged mirror on a read: the record's next write does.
    verdict = mCheck != 0                                    ? "mirror damaged, the record's next write rewrites it"
              : std::memcmp(p, m, primary.size) != 0 ? "good, copies differ"
                                                     : "good";
  } else if (mCheck == 0 && !(entry.idMismatchFinal && pCheck == kIdMismatch)) {
    // "repaired" tells what the program does when it reads the record; the image itself stays as
    // it is here.
    read = m;
    verdict = "repaired";
  }
  // The verdict line always goes under "record", as in "record.settings = good (...)", so the
  // states of all records can be picked out by one prefix.
  text.setPrefix("record");
  text.item(entry.key, "%s (primary %s, mirror %s)", verdict, copyState(primary, p, pCheck).c_str(),
            copyState(mirror, m, mCheck).c_str());
  if (entry.decode == nullptr) return;
  // From here the record's key is the prefix. A decoder may replace it, which is harmless because
  // each record and the flash decoder set their own first.
  text.setPrefix(entry.key);
  if (read == nullptr) {
    text.raw("%s = not decoded: no good copy", entry.key);
  } else {
    entry.decode(text, read);
  }
}

// The sector has no second copy and no check result, so its fields are shown as found. The widths
// 256 and 32 bound the strings even without a terminator.
void inspectFlash(Text& text, const u8* sector) {
  text.setPrefix("flash");
  text.item("boot_line", "%s",
            quoted(reinterpret_cast<const char*>(sector + offsetof(BC_FLASH_SECTOR, bootLine)), 256).c_str());
  const u8* mac = sector + offsetof(BC_FLASH_SECTOR, mac);
  text.item("mac", "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  text.item("product_serial", "%s",
            quoted(reinterpret_cast<const char*>(sector + offsetof(BC_FLASH_SECTOR, productSerial)), 32).c_str());
  // Only bit 0 chooses between the two words; the full value is printed beside them so the other
  // bits are not lost.
  const u32 property = load<u32>(sector + offsetof(BC_FLASH_SECTOR, networkProperty));
  text.item("network_property", "0x%08X (%s)", property, property & 1u ? "dhcp" : "fixed address");
  static const char* const kNames[] = {"address", "netmask", "gateway", "name_server_1", "name_server_2"};
  const u8* addresses = sector + offsetof(BC_FLASH_SECTOR, addresses);
  for (int i = 0; i < 5; ++i) text.item(kNames[i], "%s", ipv4(addresses + 4 * i).c_str());
}

// Reads the whole file into bytes; on failure the reason.
bool readImage(const std::string& path, u32 expected, std::vector<u8>& bytes, std::string& why) {
  // Non-blocking, so that a pipe in the file's place cannot hold the tool.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // errno is read at once, before another call can change it. A missing file gets its own short
  // reason, apart from one that exists but cannot be opened.
  if (fd < 0) {
    why = errno == ENOENT ? "missing" : std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = false;
  // The open descriptor is examined, not the path, so the file that passes these checks is the one
  // read below even if the name is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    why = std::string("cannot read: ") + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
  } else if (info.st_size != static_cast<off_t>(expected)) {
    // A longer file is refused as well as a shorter one, since the records are found by fixed
    // offsets in an image of exactly this size.
    why = "wrong size: " + std::to_string(static_cast<long long>(info.st_size)) + " bytes, the image has " +
          std::to_string(expected);
  } else {
    bytes.resize(expected);
    size_t done = 0;
    // pread may return less than asked, so reading goes on from done until the image is full. An
    // interrupted call is repeated; end of file or another error leaves the loop with done short
    // of expected, as when the file shrinks after the size check.
    while (done < expected) {
      const ssize_t n = ::pread(fd, bytes.data() + done, expected - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ok = done == expected;
    if (!ok) why = "cut short while reading";
  }
  ::close(fd);
  return ok;
}

}  // namespace

// The order here is the order of the output within an image. Only "static" has an unwritten text,
// only "settings" treats another id on the primary as final, and "network_type" has no decoder, so
// just its state is shown.
const VrbNvramRecord kVrbNvramRecords[] = {
    {"static", VRB_NVRAM_EEPROM, amSysDataRecord_Static, false, decodeStatic,
     "platform defaults used"},
    {"network_type", VRB_NVRAM_EEPROM, amSysDataRecord_NetworkType, false, nullptr, nullptr},
    {"eth0", VRB_NVRAM_EEPROM, amSysDataRecord_Eth0, false, decodeNetwork, nullptr},
    {"eth1", VRB_NVRAM_EEPROM, amSysDataRecord_Eth1, false, decodeNetwork, nullptr},
    {"credit_config", VRB_NVRAM_EEPROM, amSysDataRecord_Credit, false, decodeCreditConfig, nullptr},
    {"boot_id_crc", VRB_NVRAM_EEPROM, amSysDataRecord_BootIdCrc, false, decodeBootIdCrc, nullptr},
    {"settings", VRB_NVRAM_EEPROM, kVrbSettingsRecord, true, decodeSettingsRecord, nullptr},
    {"backup", VRB_NVRAM_SRAM, amSysDataRecord_Backup, false, decodeBackup, nullptr},
    {"backup_copy", VRB_NVRAM_SRAM, amUserDataRecord_Backup, false, decodeBackup, nullptr},
    {"statistics", VRB_NVRAM_SRAM, kVrbStatisticsRecord, false, decodeStatisticsRecord, nullptr},
};
// The header declares the array without a bound, so users of the table need this count to walk it.
const int kVrbNvramRecordCount = sizeof kVrbNvramRecords / sizeof kVrbNvramRecords[0];

// The result speaks of the image, not of its records: broken records still give true. An image
// number out of range returns false without writing a line.
bool vrbNvramInspectImage(VrbNvramImage image, const u8* bytes, size_t size, std::string& out) {
  if (image < 0 || image >= VRB_NVRAM_IMAGES) return false;
  const VrbNvramImageFile& file = kVrbNvramImageFiles[image];
  Text text(out);
  if (bytes == nullptr || size != file.size) {
    // Null bytes are reported as a size of 0, whatever size was passed.
    text.raw("# %s: error: wrong size: %zu bytes, the image has %u", file.file, bytes == nullptr ? 0 : size, file.size);
    return false;
  }
  text.raw("# %s", file.file);
  for (int i = 0; i < kVrbNvramRecordCount; ++i) {
    if (kVrbNvramRecords[i].image == image) inspectRecord(text, kVrbNvramRecords[i], bytes, size);
  }
  // No table entry names the flash image, so the loop above adds nothing for it.
  if (image == VRB_NVRAM_FLASH) inspectFlash(text, bytes);
  return true;
}

// A file that fails does not stop the others: with the SRAM image missing, its line is "#
// basebd_sram.bin: error: missing", the EEPROM and the flash are still decoded, and the result is
// false.
bool vrbNvramInspectDirectory(const std::string& directory, std::string& out) {
  bool all = true;
  std::vector<u8> bytes;
  for (int i = 0; i < VRB_NVRAM_IMAGES; ++i) {
    const VrbNvramImageFile& file = kVrbNvramImageFiles[i];
    std::string why;
    if (readImage(directory + "/" + file.file, file.size, bytes, why)) {
      // The result can be dropped because readImage succeeds only with exactly file.size bytes,
      // the size the call checks for.
      vrbNvramInspectImage(static_cast<VrbNvramImage>(i), bytes.data(), bytes.size(), out);
    } else {
      Text(out).raw("# %s: error: %s", file.file, why.c_str());
      all = false;
    }
  }
  return all;
}
