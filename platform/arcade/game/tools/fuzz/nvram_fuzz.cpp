// NVRAM images as the inspection decodes them. The first byte of an input
// chooses: bits 0-1 the image (3: the EEPROM), bit 2 the input itself taken
// as an image (of whatever size it has), bit 3 the primaries and bit 4 the
// mirrors sealed with their CRC and id after the bytes were laid. Otherwise
// the rest of the input is laid over the copies of the image's records in
// turn (primary, then mirror), so the payload decoders see hostile contents
// that pass the checks as well as torn copies; over the flash sector it is
// laid from its start.
//
// Every decoded text is lines of printable characters, each a file heading
// or a "key = value" item.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/arcade/game/tools/NvramInspect.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkText(const std::string& text) {
  require(!text.empty() && text.back() == '\n');
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    require(line.rfind("# ", 0) == 0 || line.find(" = ") != std::string::npos);
    for (char c : line) require(c >= 0x20 && c < 0x7F);
    start = end + 1;
  }
}

// Lays bytes over the copy from its start; seals it when asked.
void lay(std::vector<u8>& image, const AM_BACKUP_RECORD& copy, const u8*& data, size_t& size, bool seal) {
  const size_t n = size < copy.size ? size : copy.size;
  std::memcpy(image.data() + copy.start, data, n);
  data += n;
  size -= n;
  if (seal) amBackupRecordValidate(&copy, image.data() + copy.start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size == 0) return 0;
  const u8 control = data[0];
  ++data;
  --size;
  const int which = control & 3;
  const VrbNvramImage image = which == 3 ? VRB_NVRAM_EEPROM : static_cast<VrbNvramImage>(which);
  std::string text;

  if (control & 4) {
    const bool decoded = vrbNvramInspectImage(image, data, size, text);
    require(decoded == (size == kVrbNvramImageFiles[image].size));
    checkText(text);
    return 0;
  }

  static std::vector<u8> bytes;
  bytes.assign(kVrbNvramImageFiles[image].size, 0);
  if (image == VRB_NVRAM_FLASH) {
    std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
  } else {
    for (int i = 0; i < kVrbNvramRecordCount; ++i) {
      const VrbNvramRecord& record = kVrbNvramRecords[i];
      if (record.image != image) continue;
      lay(bytes, record.pair[0], data, size, (control & 8) != 0);
      lay(bytes, record.pair[1], data, size, (control & 16) != 0);
    }
  }
  require(vrbNvramInspectImage(image, bytes.data(), bytes.size(), text));
  checkText(text);
  return 0;
}
