// _sTextureImage: one image file (a DDS image) held as its bytes inside a
// scene database, with the GL texture made from it.
//
// Stored fields, in file order (then the named base's):
//   file                 _sFile, required   the image file's bytes
//   maxMipmapLevel       u8                 levels to draw with; 0 = no limit
//   fileName             String             the image file's name
//   separateImageSize    u32                bytes of a separately stored
//                                           image (header included); 0 = the
//                                           image is held in `file`
//   separateImageOffset  u32                where the separate bytes lie, as
//                                           the database's streaming uses it
//
// A held image becomes a GL texture once through initialize. A separately
// stored image arrives in chunks through readSeparateImage: the first 128
// bytes (the DDS header) make empty GL storage, the following bytes are
// uploaded level by level (for cube maps face by face, each face with all its
// levels) as they come; the record keeps its place between calls and never
// gathers the bytes.
//
// The sampler caches remember the values last applied to the GL texture, so
// that the renderer sends a parameter only when it changes; every query
// stores its argument and answers whether it differs from the cached value.
//
// Thread rules: records may be read from a file on a pool worker; everything
// that touches GL (initialize, readSeparateImage, readSeparateSubImage,
// terminate, preDestroy) runs on the thread that holds the GL context.
#pragma once

#include "base/reflection/String.h"
#include "engine/database/File.h"
#include "engine/database/Resource.h"

namespace ov {

namespace _sSerial {

class _sTextureImage : public _sResource {
  PALVOREN_CLASS(_sTextureImage, _sResource)
 public:
  _sFile file;
  u8 maxMipmapLevel;
  palvoren::String fileName;
  u32 separateImageSize;
  u32 separateImageOffset;

  // Run-time members: not stored. Their values after creation are postCreate's.
  u8 isInitialized;  // initialize made the GL texture from the held bytes
  u8 isCubeMapImage;  // the GL target is GL_TEXTURE_CUBE_MAP
  u32 separateReadSize;  // separately stored bytes taken, header included
  u32 lodReadOffset;     // bytes of the current level of the current face taken
  u32 currentLOD;        // the level the next bytes belong to
  u32 currentFace;       // the cube face the next bytes belong to (0 for 2D)
  vud::ULong blockSize;  // bytes of a 4 x 4 block (16 x bytes per pixel when not compressed)
  vud::ULong mipmapCount;
  vud::ULong width, height;  // level 0, in texels
  bool isCompressed;
  unsigned glFormat;  // the compressed format for compressed images
  int glType;
  unsigned glTextureID;  // 0 when none
  unsigned glTarget;
  u32 cachedMagFilter, cachedMinFilter, cachedMipFilter, cachedWrapU, cachedWrapV, cachedAnisoNumber;
  f32 cachedLODBias;

  // Run-time members to their start values (sampler caches all bits set,
  // LOD bias -1, level count 1, everything else 0).
  void postCreate() override;
  // Deletes the GL texture and releases the held bytes.
  void preDestroy() override;

  void setFileName(const char* name) { fileName.set(name); }
  // Null when the name holds nothing at all.
  const char* getFileName() const { return fileName.c_str(); }
  void setFileSize(vud::ULong size) { file.setFileSize(size); }
  vud::ULong getFileSize() const { return file.getFileSize(); }
  void setMaxMipmapLevel(u8 levels) { maxMipmapLevel = levels; }
  u8 getMaxMipmapLevel() const { return maxMipmapLevel; }
  bool isCubemap() const { return isCubeMapImage != 0; }
  // A deep copy of the blob.
  void setFile(const _sFile& blob) { file = blob; }
  _sFile& getFile() { return file; }
  // The held bytes, or null.
  u8* getTexFile() const { return file.getBuffer(); }
  void setSeparateImageSize(u32 size) { separateImageSize = size; }
  u32 getSeparateImageSize() const { return separateImageSize; }
  void setSeparateImageOffset(u32 offset) { separateImageOffset = offset; }
  u32 getSeparateImageOffset() const { return separateImageOffset; }
  bool isSeparateImage() const { return separateImageSize != 0; }
  // The separately stored bytes not taken yet (what the streaming skips once
  // the image is finished).
  u32 getSeprateImageNextOffset() const { return separateImageSize - separateReadSize; }

  // 1 when the file was read whole, else 0 (the bytes held stay).
  int readFile(const char* path) { return file.readFile(path) ? 1 : 0; }
  bool readFileFromMemory(const void* source, vud::ULong size) { return file.readFileFromMemory(source, size); }
  // Releases the held bytes; the GL texture stays.
  void deleteTextureFile() { file.destroy(); }

  // Makes the GL texture from the held bytes, once. 1 on success (and on
  // every later call); 0 with a console message when no bytes are held or
  // the image cannot be made into a texture.
  int initialize();

  // True when every separately stored byte was taken, or the last level (of
  // the last face) is complete. An image that is not separately stored
  // counts as finished.
  bool isSeparateImageLoadFinish() const;
  // Takes the next `length` bytes of the separately stored image. Returns the
  // bytes taken (fewer than offered when a chunk ends inside a block or
  // pixel, or the image is finished: the rest is to be offered again or
  // skipped), 0 when the first chunk is shorter than the header, -1 when the
  // header cannot be made into GL storage.
  s32 readSeparateImage(const void* chunk, u32 length);
  // One step of readSeparateImage: bytes of the current level only.
  s32 readSeparateSubImage(const void* chunk, u32 length);

  // GL side.
  //
  // Deletes the GL texture (if any) and, when asked, releases the held bytes;
  // clears isInitialized.
  void terminate(bool deleteFile);
  // Makes the GL texture from a whole DDS image of `size` bytes. False when
  // no image could be uploaded (refused format, damaged data).
  bool createFromMemory(const void* data, vud::ULong size);
  // Makes empty GL storage from a 128-byte DDS header and records its
  // geometry. False when the header is refused.
  bool createEmptyImage(const void* header);
  // The current level's sides and its bytes in the stream; true when the
  // level is uploaded (block levels below 4 x 4 are not).
  bool calcSeparateImageLODSize(vud::ULong* w, vud::ULong* h, vud::ULong* size) const;
  // Uploads the next bytes of the current level from lodReadOffset on; the
  // caller passes at most the texel bytes left in the level. Uploads whole
  // blocks (or pixels) only: at most one partial row, then whole rows, then
  // the start of a row. Returns the bytes uploaded.
  vud::ULong copySeparateSubImage(const void* data, vud::ULong length);

  // Sampler caches: store the value, answer whether it differs from the
  // cached one (a not-a-number bias always differs).
  bool isResetMagFilter(unsigned filter);
  bool isResetMinMipFilter(unsigned min, unsigned mip);
  bool isResetWrapU(unsigned wrap);
  bool isResetWrapV(unsigned wrap);
  bool isResetAnisoNumber(unsigned number);
  bool isResetLODBias(float bias);
};

}  // namespace _sSerial

}  // namespace ov
