// GL textures from DDS images and raw pixels. Every level is located with
// dds::levelOf, the layout the streamed upload of the texture image records
// walks too, and every read is checked against the size of the data.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Storage.h"
#include "engine/runtime/gl/DdsFormat.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLUtil.h"

namespace ov {

namespace {

// Builds the word from its bytes, lowest first, so the result does not depend on the machine's
// byte order or the pointer's alignment: 44 44 53 20 (hex, "DDS ") gives 0x20534444. Four readable
// bytes are required.
u32 readWord(const void* bytes) {
  const u8* p = static_cast<const u8*>(bytes);
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

// Leaves the new texture bound to the target, which the later upload calls rely on: they name only
// the target. The unpack alignment of 1 is context state and stays set; rows here are packed
// tightly, and under GL's default of 4 a row of 9 bytes would be read as 12.
void makeTexture(unsigned target, unsigned& name) {
  g_gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g_gl.glGenTextures(1, &name);
  g_gl.glBindTexture(target, name);
  g_gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  g_gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g_gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A filter without mipmaps, so that a texture with a single level is complete; GL's default
  // minification filter would need the whole chain.
  g_gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  if (g_glh_helper.has(GLCap::texture_lod)) {
    g_gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  }
}

// Prints why a format is refused; true when it is not.
bool formatAccepted(const dds::Header& header, const dds::Format& format) {
  switch (format.refusal) {
    case dds::Refusal::Accepted:
      return true;
    case dds::Refusal::DXT24:
      _sDebug::putConsole("[loadDDStexture] err: can not load DXT2,4.");
      return false;
    case dds::Refusal::UnknownCode:
      _sDebug::putConsole("[loadDDStexture] err: can not load FORCC '%d'.", static_cast<int>(header.fourCC));
      return false;
    case dds::Refusal::RGB8:
      _sDebug::putConsole("[loadDDStexture] err: can not load pixel size = 3(RGB8).");
      return false;
    case dds::Refusal::UnknownFormat:
      break;
  }
  _sDebug::putConsole("[loadDDStexture] err: can not load this format.");
  return false;
}

// The checks every DDS image passes before GL storage is made: sides, levels,
// format, and what the driver offers for float images (half floats need
// half_float_pixel; without texture_float the image is stored as bytes).
bool acceptImage(const dds::Header& header, dds::Format* format, u32* levels) {
  // Both outputs may already be written when a later check refuses the image, so they are
  // meaningful only on true.
  if (!dds::sidesAccepted(header)) {
    _sDebug::putConsole("[loadDDStexture] err: can not load image size %u x %u.", header.width, header.height);
    return false;
  }
  *levels = dds::levelCount(header);
  if (*levels == 0) {
    _sDebug::putConsole("[loadDDStexture] err: image has no level.");
    return false;
  }
  *format = dds::describe(header);
  if (!formatAccepted(header, *format)) {
    return false;
  }
  if (format->isFloat) {
    if (format->type == GL_HALF_FLOAT_ARB && !g_glh_helper.has(GLCap::half_float_pixel)) {
      _sDebug::putConsole("%s(%d) un-supported: please make converter HalfFloat2Float", __FILE__, __LINE__);
      return false;
    }
    if (!g_glh_helper.has(GLCap::texture_float)) {
      // Only the storage changes: format and type still describe the float data, and GL converts
      // it on upload, clamping to 0..1. isFloat stays set, so sizeLimited still holds for such an
      // image.
      format->internalFormat = GL_RGBA;
      _sDebug::putConsole("%s(%d) converte texture image. Float to Byte", __FILE__, __LINE__);
    }
  }
  return true;
}

// The six face targets are consecutive GL values in the order +X, -X, +Y, -Y, +Z, -Z, so face 3
// gives the -Y target.
unsigned faceTarget(bool cube, unsigned target, u32 face) {
  return cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + face : target;
}

// Block and float images upload only levels of at least 4 x 4; a 2D image
// stops at the first smaller one.
bool sizeLimited(const dds::Format& format) { return format.compressed || format.isFloat; }

bool uploadRaw(const u8* data, u64 size, int width, int height) {
  if (width <= 0 || height <= 0 || static_cast<u32>(width) > dds::kMaxSide ||
      static_cast<u32>(height) > dds::kMaxSide) {
    _sDebug::putConsole("[loadDDStexture] err: can not load image size %d x %d.", width, height);
    return false;
  }
  // Computed in 64 bits: 32768 x 32768 x 4 is 2^32, which would wrap to 0 in a u32 and pass the
  // size test.
  const u64 bytes = static_cast<u64>(width) * static_cast<u64>(height) * 4u;
  if (bytes > size) {
    _sDebug::putConsole("[loadDDStexture] err: data end before the pixels (%llu of %llu bytes).",
                        static_cast<unsigned long long>(size), static_cast<unsigned long long>(bytes));
    return false;
  }
  // Alpha, red, green, blue in the data; red, green, blue, alpha for GL.
  std::vector<u8> pixels(bytes);
  // The bytes FF 10 20 30, alpha first, become 10 20 30 FF.
  for (u64 i = 0; i < bytes; i += 4) {
    pixels[i] = data[i + 1];
    pixels[i + 1] = data[i + 2];
    pixels[i + 2] = data[i + 3];
    pixels[i + 3] = data[i];
  }
  g_gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return true;
}

}  // namespace

// Makes the texture before the image is checked, so after a refusal the caller still owns the
// texture in name. Null data and a header cut short return earlier and leave target and name as
// they were. For a DDS image width and height are ignored; the header's sides count.
bool glh_util::createTextureFromMem(const void* data, u32 size, int width, int height, unsigned& target,
                                    unsigned& name) {
  if (data == nullptr) {
    _sDebug::putConsole("[loadDDStexture] err: no image data.");
    return false;
  }
  const u8* bytes = static_cast<const u8*>(data);
  const bool isDDS = size >= 4 && readWord(bytes) == dds::kMagic;
  if (isDDS && size < dds::kHeaderBytes) {
    _sDebug::putConsole("[loadDDStexture] err: data end in the header (%u bytes).", size);
    return false;
  }
  const dds::Header header = isDDS ? dds::readHeader(bytes) : dds::Header{};
  const bool cube = isDDS && dds::isCubeMap(header);
  target = cube ? GL_TEXTURE_CUBE_MAP_ARB : GL_TEXTURE_2D;
  makeTexture(target, name);
  if (!isDDS) {
    return uploadRaw(bytes, size, width, height);
  }

  dds::Format format;
  u32 levels = 0;
  if (!acceptImage(header, &format, &levels)) {
    return false;
  }
  u64 offset = dds::kHeaderBytes;
  u32 uploaded2D = 0;
  u32 firstSkipped = levels;
  bool complete = true;
  for (u32 face = 0; face < (cube ? dds::kCubeFaces : 1u) && complete; ++face) {
    const unsigned upload = faceTarget(cube, target, face);
    for (u32 i = 0; i < levels; ++i) {
      const dds::Level level = dds::levelOf(format, header.width, header.height, i);
      const bool wanted = !sizeLimited(format) || (level.width >= 4 && level.height >= 4);
      if (!wanted) {
        firstSkipped = std::min(firstSkipped, i);
        // Later levels of a 2D image are no larger and no other face follows, so the walk ends. A
        // cube map goes on, because the offset has to pass the skipped levels to reach the next
        // face.
        if (!cube) {
          break;
        }
      } else {
        if (offset + level.dataBytes > size) {
          _sDebug::putConsole("[loadDDStexture] err: data end in level %u of face %u (%u bytes).", i, face, size);
          complete = false;
          break;
        }
        const u8* p = bytes + offset;
        if (format.compressed) {
          g_gl.glCompressedTexImage2DARB(upload, static_cast<GLint>(i), format.format,
                                         static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                                         static_cast<GLsizei>(level.dataBytes), p);
        } else {
          g_gl.glTexImage2D(upload, static_cast<GLint>(i), static_cast<GLint>(format.internalFormat),
                            static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0, format.format,
                            format.type, p);
        }
        uploaded2D += cube ? 0u : 1u;
      }
      offset += level.storedBytes;
    }
  }
  // A 16 x 16 block image with five levels uploads sides 16, 8 and 4 and skips 2 and 1. As a 2D
  // image it counts three uploads; as a cube map its first skipped level is 3. Either way the
  // highest level becomes 2, so GL does not expect levels that have no image.
  const u32 maxLevel = cube ? firstSkipped : uploaded2D;
  // A texture without a single level keeps GL's default (-1 is refused).
  if (maxLevel > 0) {
    g_gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(maxLevel) - 1);
  }
  return complete && maxLevel > 0;
}

bool glh_util::createTextureFromFile(const char* path, int width, int height, unsigned& target,
                                     unsigned& name) {
  _sFileInfo info;
  if (path == nullptr || !_sStorage::openFile(path, &info)) {
    _sDebug::putConsole("[loadDDStexture] err: can not open <%s>.", path != nullptr ? path : "(null)");
    return false;
  }
  const u32 fileSize = _sStorage::getFileSize(&info);
  std::vector<u8> buffer(static_cast<size_t>(fileSize) + 16u, 0);
  // An empty file counts as unreadable.
  const bool read = fileSize != 0 && _sStorage::readFile(&info, buffer.data(), fileSize) == fileSize;
  _sStorage::closeFile(&info);
  if (!read) {
    _sDebug::putConsole("[loadDDStexture] err: can not read <%s>.", path);
    return false;
  }
  // Files without the magic carry raw pixels behind a 50-byte preamble.
  constexpr u32 kRawStart = 50;
  if (fileSize >= 4 && readWord(buffer.data()) == dds::kMagic) {
    return createTextureFromMem(buffer.data(), fileSize, width, height, target, name);
  }
  // A file of exactly 50 bytes passes with no pixel bytes left, and uploadRaw then refuses it. A 2
  // x 2 image needs 50 + 16 = 66 bytes.
  if (fileSize < kRawStart) {
    _sDebug::putConsole("[loadDDStexture] err: data end before the pixels of <%s>.", path);
    return false;
  }
  return createTextureFromMem(buffer.data() + kRawStart, fileSize - kRawStart, width, height, target, name);
}

// The outputs after name are written only once the header is accepted. target and name are set
// earlier, so a refused header still leaves the caller a texture to delete.
bool glh_util::createEmptyTextureFromMem(const void* header, unsigned& target, unsigned& name,
                                         vud::ULong& blockBytes, vud::ULong& levelCount, vud::ULong& width,
                                         vud::ULong& height, bool& compressed, unsigned& format, int& type) {
  if (header == nullptr) {
    return false;
  }
  // No size is passed in, so the caller must guarantee that the whole header is readable.
  const bool isDDS = readWord(header) == dds::kMagic;
  const dds::Header h = isDDS ? dds::readHeader(header) : dds::Header{};
  const bool cube = isDDS && dds::isCubeMap(h);
  target = cube ? GL_TEXTURE_CUBE_MAP_ARB : GL_TEXTURE_2D;
  makeTexture(target, name);
  if (!isDDS) {
    _sDebug::putConsole("[loadDDStexture] err: no DDS header.");
    return false;
  }
  dds::Format f;
  u32 levels = 0;
  if (!acceptImage(h, &f, &levels)) {
    return false;
  }
  width = h.width;
  height = h.height;
  // Counts every level the header describes, including small block levels that get no storage
  // below.
  levelCount = levels;
  compressed = f.compressed;
  blockBytes = f.blockBytes;
  format = f.format;
  type = static_cast<int>(f.type);

  u32 created = levels;
  std::vector<u8> zeros;
  if (f.compressed) {
    // Sized for level 0, the largest, so that one buffer serves each level of each face.
    zeros.assign(dds::levelOf(f, h.width, h.height, 0).dataBytes, 0);
  }
  for (u32 face = 0; face < (cube ? dds::kCubeFaces : 1u); ++face) {
    const unsigned upload = faceTarget(cube, target, face);
    for (u32 i = 0; i < levels; ++i) {
      const dds::Level level = dds::levelOf(f, h.width, h.height, i);
      const GLsizei w = static_cast<GLsizei>(level.width);
      const GLsizei hh = static_cast<GLsizei>(level.height);
      if (f.compressed) {
        if (!level.uploadable) {
          // Ending the face here is enough for cube maps too: no image data is walked, so there is
          // no offset to keep in step.
          created = std::min(created, i);
          break;
        }
        g_gl.glCompressedTexImage2DARB(upload, static_cast<GLint>(i), f.format, w, hh, 0,
                                       static_cast<GLsizei>(level.dataBytes), zeros.data());
      } else {
        // A null pixel pointer allocates the level and leaves its contents undefined until they
        // are filled.
        g_gl.glTexImage2D(upload, static_cast<GLint>(i), static_cast<GLint>(f.internalFormat), w, hh, 0, f.format,
                          f.type, nullptr);
      }
    }
  }
  // When even level 0 is not uploadable, created is 0: no limit is set and the result is false.
  if (created > 0) {
    g_gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(created) - 1);
  }
  return created > 0;
}

}  // namespace ov
