// Arbitrary bytes as a texture image, on the recording driver: read whole
// (the DDS loader) and streamed (readSeparateImage) in chunks whose size the
// first input byte picks. Neither may read outside the bytes or stall.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/database/TextureImage.h"
#include "engine/database/fuzz/RecordingEngine.h"

namespace {

ov::GLRecorder& recorder() {
  static ov::GLRecorder* r = vrfuzz::startRecordingEngine(
      "1.1", "GL_ARB_texture_compression GL_ARB_multitexture GL_ARB_texture_float GL_ARB_half_float_pixel");
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using ov::_sSerial::_sTextureImage;
  if (size < 1) return 0;
  recorder().calls.clear();
  const uint32_t chunk = 1u + data[0] * 37u;
  const uint8_t* image = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);

  auto* whole = static_cast<_sTextureImage*>(_sTextureImage::getClassObject()->_create());
  whole->readFileFromMemory(image, length);
  whole->initialize();
  whole->unlink();

  auto* streamed = static_cast<_sTextureImage*>(_sTextureImage::getClassObject()->_create());
  streamed->setSeparateImageSize(length);
  uint32_t arrived = 0, taken = 0;
  while (!streamed->isSeparateImageLoadFinish()) {
    arrived = arrived + chunk < length ? arrived + chunk : length;
    const int32_t n = streamed->readSeparateImage(image + taken, arrived - taken);
    if (n < 0) break;
    taken += static_cast<uint32_t>(n);
    if (taken > length) std::abort();  // took bytes it was not given
    if (n == 0 && arrived == length) break;  // the image ends short of its levels
  }
  streamed->unlink();
  return 0;
}
