/*
 * Builds DDS files in memory for tests and for a command-line tool. parseToolOptions turns
 * arguments into a header and a description of the content, using the same header builders that
 * callers can use directly. writeImage then writes the header and, face by face, the levels from
 * the largest down, while levelBytes yields the data of a single level. Both fill levels through
 * the same function, which depends on its arguments alone, so their bytes agree. A header that the
 * format description refuses produces no pixel data.
 */
#include "engine/runtime/tools/DdsWriter.h"

#include <cstdlib>
#include <cstring>

namespace ov::dds {

namespace {

// Sets what the formats have in common; the caller still has to fill in the pixel format. The mip
// count flag is set even for one level, and parseToolOptions can take it away again.
Header baseHeader(u32 width, u32 height, u32 levels, bool cube) {
  Header h;
  h.flags = kFlagMipCount;
  h.width = width;
  h.height = height;
  h.mipCount = levels;
  h.caps2 = cube ? kCaps2CubeMap : 0u;
  return h;
}

// Writes the low byte first whatever the host's byte order: 0x1000 becomes 00 10 00 00.
void putWord(u8* at, u32 v) {
  for (u32 i = 0; i < 4; ++i) at[i] = static_cast<u8>(v >> (8 * i));
}

// The words the engine's loader does not read but other image tools do: the
// two structure sizes, the fields the header holds, the first level's pitch or
// size, and the capabilities. Written as the published layout has them, so
// that the files ddstool makes open elsewhere too.
void publishWords(const Header& header, const Format& format, u8* out) {
  constexpr u32 kHeaderSize = 124, kPixelFormatSize = 32;
  constexpr u32 kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                kLinearSize = 0x80000;
  constexpr u32 kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000, kCaps2AllFaces = 0xFC00;
  const Level first = levelOf(format, header.width, header.height, 0);
  const u32 levels = levelCount(header);
  const bool cube = isCubeMap(header);
  putWord(out + 4, kHeaderSize);
  // The header's own flags are kept and added to, so a missing mip count flag stays missing in the
  // file.
  putWord(out + 8, header.flags | kCaps | kHeight | kWidth | kPixelFormat | (format.compressed ? kLinearSize : kPitch));
  // Block formats give the byte size of the whole first level, the others the bytes of one row: 4
  // pixels of 4 bytes make 16.
  putWord(out + 20, format.compressed ? first.dataBytes : header.width * format.bytesPerPixel);
  putWord(out + 76, kPixelFormatSize);
  // The complex bit is due for a mip chain as well as for a cube, so a cube with one level still
  // gets it.
  putWord(out + 108, kCapsTexture | (levels > 1 ? kCapsComplex | kCapsMipMap : 0u) | (cube ? kCapsComplex : 0u));
  // The six face bits go with the six faces writeImage stores for a cube.
  if (cube) putWord(out + 112, header.caps2 | kCaps2AllFaces);
}

// Mixes the four numbers without keeping any state, so a byte can be computed again on its own.
// The unsigned arithmetic wraps by definition. A changed constant or shift would change the
// content of all patterned images.
u8 patternByte(u32 seed, u32 face, u32 level, u32 i) {
  u32 x = seed * 0x9E3779B1u ^ face * 0x85EBCA77u ^ level * 0xC2B2AE3Du ^ i * 0x27D4EB2Fu;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  x *= 0x297A2D39u;
  x ^= x >> 15;
  return static_cast<u8>(x);
}

// One block of a block format that decodes to a single colour: both end
// colours equal, every index 0; DXT3 and DXT5 lead with an opaque-as-given
// alpha block.
void solidBlock(const Format& format, const u8 rgba[4], u8* out) {
  // Packs red, green and blue into 5, 6 and 5 bits: 255, 128, 0 gives 31, 32, 0 and so 0xFC00. The
  // low bits dropped here do not come back on decoding.
  const u16 c = static_cast<u16>((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | (rgba[2] >> 3));
  u8* colour = out;
  if (format.blockBytes == 16) {
    colour = out + 8;
    if (format.format == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT) {
      // DXT3 stores four bits of alpha per pixel, two pixels to a byte: alpha 0x80 becomes 8 and
      // fills the eight bytes with 0x88.
      const u8 a4 = static_cast<u8>(rgba[3] >> 4);
      std::memset(out, a4 | a4 << 4, 8);
    } else {
      std::memset(out, 0, 8);
      // The two alpha ends are equal and the index bits zero, so each pixel takes the first end,
      // which holds the full eight bits.
      out[0] = out[1] = rgba[3];
    }
  }
  colour[0] = colour[2] = static_cast<u8>(c);
  colour[1] = colour[3] = static_cast<u8>(c >> 8);
  std::memset(colour + 4, 0, 4);
}

// The colour of pixel row y of a solid level of the given height.
void rowColour(const Content& content, u32 y, u32 height, u8 rgba[4]) {
  for (int c = 0; c < 4; ++c) {
    // A level one row high has no second row to blend towards, and `last` would be 0 in the
    // division below.
    if (!content.gradient || height < 2) {
      rgba[c] = content.rgba[c];
      continue;
    }
    const u32 top = content.rgba[c], bottom = content.bottom[c], last = height - 1;
    // Adding last / 2 rounds to the nearest value. From 0 to 255 over 4 rows, row 1 gives (255 +
    // 1) / 3 = 85, and rows 0 and 3 give the ends exactly. y must stay below height, or last - y
    // would wrap.
    rgba[c] = static_cast<u8>((top * (last - y) + bottom * y + last / 2) / last);
  }
}

void fillLevel(const Format& format, const Level& level, const Content& content, u32 face, u32 index, u8* out) {
  // Clears the stored size, which may exceed the data, so that padding after the data is zero and
  // not left to chance.
  std::memset(out, 0, level.storedBytes);
  if (!content.solid) {
    for (u32 i = 0; i < level.dataBytes; ++i) {
      out[i] = patternByte(content.seed, face, index, i);
    }
    return;
  }
  if (format.compressed) {
    // Rounds up, as a started block is stored whole: a height of 5 needs 2 block rows.
    const u32 blockRows = (level.height + 3) / 4;
    const u32 rowBytes = blockRows != 0 ? level.dataBytes / blockRows : 0;
    for (u32 row = 0; row < blockRows; ++row) {
      u8 rgba[4], block[16];
      // A block has one colour, that of its top pixel row, so a gradient moves in steps of four
      // rows. row * 4 stays below the level's height because blockRows was rounded up from it.
      rowColour(content, row * 4, level.height, rgba);
      solidBlock(format, rgba, block);
      for (u32 i = 0; i < rowBytes; i += format.blockBytes) {
        std::memcpy(out + row * rowBytes + i, block, format.blockBytes);
      }
    }
    return;
  }
  const u32 rowBytes = level.height != 0 ? level.dataBytes / level.height : 0;
  for (u32 row = 0; row < level.height; ++row) {
    u8 rgba[4];
    rowColour(content, row, level.height, rgba);
    for (u32 i = 0; i < rowBytes; ++i) {
      // Bytes go in memory order and not by the masks: the first byte of a pixel gets red, the
      // second green. Pixels wider than four bytes start again at red.
      out[row * rowBytes + i] = rgba[(i % format.bytesPerPixel) % 4];
    }
  }
}

// The format is filled in even on refusal; callers must look at the result before using it.
bool describable(const Header& header, Format* format) {
  *format = describe(header);
  return format->refusal == Refusal::Accepted && sidesAccepted(header);
}

}  // namespace

Header dxtHeader(char code, u32 width, u32 height, u32 levels, bool cube, u32 bits) {
  Header h = baseHeader(width, height, levels, cube);
  h.pixelFlags = kPixelFlagsFourCC;
  h.fourCC = fourCC('D', 'X', 'T', code);
  h.bits = bits;
  return h;
}

// The narrowest of 8, 16 and 32 bits that holds the masks: 0xF800 gives 16, and masks reaching
// 0xFF0000 give 32, not 24.
u32 rowBits(const PixelRow& row) {
  const u32 all = row.alphaMask | row.redMask | row.greenMask | row.blueMask;
  return all <= 0xFFu ? 8u : all <= 0xFFFFu ? 16u : 32u;
}

Header pixelHeader(u32 row, u32 width, u32 height, u32 levels, bool cube) {
  Header h = baseHeader(width, height, levels, cube);
  // A row past the table falls back to row 0. The option parser refuses such a number before it
  // gets here.
  const PixelRow& r = smpsDDSPixelToGLTypeTable[row < kPixelRowCount ? row : 0];
  h.pixelFlags = r.alphaMask != 0 ? 0x41u : 0x40u;
  h.bits = rowBits(r);
  h.alphaMask = r.alphaMask;
  h.redMask = r.redMask;
  h.greenMask = r.greenMask;
  h.blueMask = r.blueMask;
  return h;
}

Header floatHeader(char code, u32 width, u32 height, u32 levels, bool cube) {
  Header h = baseHeader(width, height, levels, cube);
  h.pixelFlags = kPixelFlagsFourCC;
  // The code character alone is the value, with the upper three bytes zero: 'q' is stored as 113.
  h.fourCC = static_cast<u8>(code);
  return h;
}

std::vector<u8> levelBytes(const Header& header, const Content& content, u32 face, u32 level) {
  Format format;
  if (!describable(header, &format)) {
    return {};
  }
  const Level l = levelOf(format, header.width, header.height, level);
  std::vector<u8> bytes(l.storedBytes);
  fillLevel(format, l, content, face, level, bytes.data());
  // fillLevel needs room for the stored size; the padding is cut off afterwards, so the caller
  // gets pixel data alone.
  bytes.resize(l.dataBytes);
  return bytes;
}

std::vector<u8> writeImage(const Header& header, const Content& content) {
  std::vector<u8> out(kHeaderBytes);
  writeHeader(header, out.data());
  Format format;
  if (!describable(header, &format)) {
    // The header is returned by itself, so files with a refused header can still be made.
    return out;
  }
  // Comes after writeHeader so that these words stand where both write the same offset.
  publishWords(header, format, out.data());
  const u32 levels = levelCount(header);
  const bool cube = isCubeMap(header);
  out.resize(kHeaderBytes + imageBytes(format, header.width, header.height, levels, cube));
  // Taken after the resize, which may move the buffer.
  u8* p = out.data() + kHeaderBytes;
  for (u32 face = 0; face < (cube ? kCubeFaces : 1u); ++face) {
    for (u32 i = 0; i < levels; ++i) {
      const Level l = levelOf(format, header.width, header.height, i);
      fillLevel(format, l, content, face, i, p);
      // Advances by the stored size, padding included. The sum over faces and levels has to equal
      // what imageBytes gave for the resize.
      p += l.storedBytes;
    }
  }
  return out;
}

namespace {

// Base 0 accepts decimal, 0x for hex and a leading 0 for octal, so 010 is 8. Empty text, trailing
// characters and values above 32 bits are refused, and *value is then left as it was.
bool number(const char* text, u32* value) {
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 0);
  if (end == text || *end != 0 || v > 0xFFFFFFFFul) {
    return false;
  }
  *value = static_cast<u32>(v);
  return true;
}

}  // namespace

// Choices are gathered first and the header is built after the loop, so --format may come before
// or after --size. On false, *error says why, and *options may already be partly changed.
bool parseToolOptions(int argc, const char* const* argv, ToolOptions* options, std::string* error) {
  std::string format = "DXT1";
  u32 width = 4, height = 4, levels = 1, bits = 0;
  bool cube = false, mipFlag = true;
  bool haveMipCount = false;
  u32 mipCount = 0;
  std::vector<std::pair<u32, u32>> words;
  auto fail = [&](const std::string& why) {
    *error = why;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but stands last matches none of the branches that take one, and
    // ends as an unknown option.
    const bool hasValue = i + 1 < argc;
    const char* value = hasValue ? argv[i + 1] : "";
    u32 n = 0;
    if (arg == "--format" && hasValue) {
      format = value;
      ++i;
    } else if (arg == "--size" && hasValue) {
      if (std::sscanf(value, "%ux%u", &width, &height) != 2) return fail("bad size: " + std::string(value));
      ++i;
    } else if ((arg == "--levels" || arg == "--bits" || arg == "--seed" || arg == "--truncate" ||
                arg == "--mip-count") && hasValue) {
      if (!number(value, &n)) return fail("bad number for " + arg + ": " + value);
      if (arg == "--levels") levels = n;
      if (arg == "--bits") bits = n;
      if (arg == "--seed") options->content.seed = n;
      if (arg == "--truncate") options->truncate = n;
      if (arg == "--mip-count") haveMipCount = true, mipCount = n;
      ++i;
    } else if ((arg == "--solid" || arg == "--gradient") && hasValue) {
      // The eight-character check makes short forms such as FFF fail instead of being read as a
      // small number.
      if (!number((std::string("0x") + value).c_str(), &n) || std::strlen(value) != 8) {
        return fail("bad colour (RRGGBBAA): " + std::string(value));
      }
      u8* colour = arg == "--solid" ? options->content.rgba : options->content.bottom;
      // Takes the bytes from the top: FF8000FF gives red 255, green 128, blue 0, alpha 255.
      for (int b = 0; b < 4; ++b) colour[b] = static_cast<u8>(n >> (24 - 8 * b));
      // A gradient sets this too, because fillLevel looks at the gradient only for solid content
      // and would otherwise write the pattern.
      options->content.solid = true;
      options->content.gradient = options->content.gradient || arg == "--gradient";
      ++i;
    } else if (arg == "--word" && hasValue) {
      u32 offset = 0, word = 0;
      const char* eq = std::strchr(value, '=');
      if (eq == nullptr || !number(std::string(value, eq).c_str(), &offset) || !number(eq + 1, &word)) {
        return fail("bad word (OFFSET=VALUE): " + std::string(value));
      }
      // Held back until the header exists, since building it would overwrite the words.
      words.emplace_back(offset, word);
      ++i;
    } else if (arg == "--cube") {
      cube = true;
    } else if (arg == "--no-mip-flag") {
      mipFlag = false;
    } else if (arg.rfind("--", 0) != 0 && options->output.empty()) {
      options->output = arg;
    } else {
      return fail("unknown option: " + arg);
    }
  }
  if (options->output.empty()) return fail("no output file");
  Header& h = options->header;
  if (format == "DXT1" || format == "DXT3" || format == "DXT5") {
    h = dxtHeader(format[3], width, height, levels, cube, bits);
  } else if (format == "q" || format == "t") {
    h = floatHeader(format[0], width, height, levels, cube);
  } else if (format.rfind("row:", 0) == 0) {
    u32 row = 0;
    if (!number(format.c_str() + 4, &row) || row >= kPixelRowCount) return fail("no such row: " + format);
    h = pixelHeader(row, width, height, levels, cube);
  } else {
    return fail("unknown format: " + format);
  }
  if (!mipFlag) h.flags &= ~kFlagMipCount;
  // Changes the stored count after the header was built with --levels, so the two can be made to
  // differ.
  if (haveMipCount) h.mipCount = mipCount;
  for (auto [offset, word] : words) {
    bool known = false;
    // Runs last, so a raw word wins over the other options, and of two for the same offset the
    // later one stays. An offset that matches no field of the table is refused.
    for (const HeaderField& field : kHeaderFields) {
      if (field.offset == offset) {
        h.*field.member = word;
        known = true;
      }
    }
    if (!known) return fail("no header word at offset " + std::to_string(offset));
  }
  return true;
}

}  // namespace ov::dds
