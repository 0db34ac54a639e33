// The texture record on the recording driver: its start values, taking the
// image's GL texture, render-target descriptions, terminate, the lock buffer
// upload, the formats the driver can make, and its stored fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/Texture.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "testkit/TempDir.h"

namespace texture_test {

namespace {

using ov::GLRecorder;
using ov::_sRender;
using ov::_sSerial::_sTexture;
using ov::_sSerial::_sTextureImage;

// Drives texture records against a recorder that stands in for the GL driver and keeps each call
// as text. A test sets up a record, clears the recorded calls and console output, runs one
// operation, then compares the fields, the calls and the messages. Expected calls are built by the
// same formatter the recorder offers, so the two texts can be compared directly. The extension
// strings must be in place before the GL helper reads them, which is why load() sets them first
// and clears the calls last. The final test leaves the driver aside and sends a record through
// files.
template <typename... A>
std::string call(const char* name, A... args) {
  return GLRecorder::text(name, args...);
}

// One record, released at the end of the test.
template <typename T>
struct Record {
  // The new record comes with one reference, which the destructor gives back, also when an ASSERT
  // leaves the test early.
  Record() : p(static_cast<T*>(T::getClassObject()->_create())) {}
  ~Record() { p->unlink(); }
  T* operator->() const { return p; }
  T* p;
};

class TextureTest : public testing::Test {
 protected:
  // Can be called again within a test to change the driver: init_extensions() reads the strings
  // anew. The calls made while it does so are cleared, so that they don't count as the test's own.
  void load(const std::string& extensions) {
    recorder.glStrings[GL_VERSION] = "1.1";
    recorder.glStrings[GL_EXTENSIONS] = extensions;
    ov::g_glh_helper.init_extensions();
    recorder.calls.clear();
  }
  void SetUp() override { load("GL_ARB_multitexture"); }

  // As a fixture member the recorder outlives the records local to a test body, so GL calls made
  // on their release still reach it.
  GLRecorder recorder;
  vrtest::ConsoleCapture console;
};

TEST_F(TextureTest, StartValues) {
  Record<_sTexture> t;
  EXPECT_EQ(t->minFilter, 1);
  EXPECT_EQ(t->magFilter, 1);
  EXPECT_EQ(t->mipFilter, 1);
  EXPECT_EQ(t->anisoNumber, 1);
  EXPECT_EQ(t->textureType, 1);
  EXPECT_EQ(t->uvScale, ov::_sSerial::_sVector2d(1.0f, 1.0f));
  // A new record has sampler settings that have not been applied yet.
  EXPECT_TRUE(t->samplerPending);
  // Converting each field to u32 lets members of different widths share one loop.
  for (u32 zero : {u32(t->alphaRef), u32(t->height), u32(t->width), u32(t->format), u32(t->alphaMode),
                   u32(t->wrapU), u32(t->wrapV), u32(t->useMipmap), u32(t->maxMipmapLevel),
                   u32(t->preserveFormat), u32(t->textureID), u32(t->uvSetIndex), u32(t->runtimeFlag),
                   t->glTextureID, t->glTarget}) {
    EXPECT_EQ(zero, 0u);
  }
  EXPECT_EQ(t->lodBias, 0.0f);
  EXPECT_EQ(t->uvOffset, ov::_sSerial::_sVector2d(0.0f, 0.0f));
  // Lengths are not negative, so the sum is 0 only when all three strings are empty.
  EXPECT_EQ(t->fileName.length() + t->plugName.length() + t->normalMapCompressMode.length(), 0);
  EXPECT_EQ(t->mipmapFileName.getSize(), 0);
  EXPECT_EQ(t->textureImage, nullptr);
  EXPECT_EQ(t->lockBuffer, nullptr);
}

TEST_F(TextureTest, InitializeTakesTheImagesTexture) {
  struct Case {
    const char* what;
    bool linked;
    u32 separateSize;  // 0: held whole
    unsigned imageName;
    bool cube;
    u8 aniso;
    // expected
    bool result;
    unsigned name;
    u8 anisoAfter;
    u8 wrap;
    u8 flag;
  };
  // False comes back only without an image. An image still arriving gives true but no name: 7 is
  // set on it, yet the record keeps 0. Anisotropy 0 becomes 1 only once a texture name is taken,
  // so with name 0 it stays 0. A cube map changes both wrap modes from 1 to 2 and sets its flag.
  const Case cases[] = {
      {"no image", false, 0, 7, false, 1, false, 0, 1, 1, 0},
      {"streamed image still arriving", true, 4096, 7, false, 1, true, 0, 1, 1, 0},
      {"uploaded image", true, 0, 7, false, 1, true, 7, 1, 1, 0},
      {"anisotropy 0 corrected", true, 0, 7, false, 0, true, 7, 1, 1, 0},
      {"image without a texture keeps anisotropy 0", true, 0, 0, false, 0, true, 0, 0, 1, 0},
      {"cube map clamps", true, 0, 9, true, 1, true, 9, 1, 2, _sTexture::FLAG_CUBE_MAP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record<_sTexture> t;
    Record<_sTextureImage> image;
    image->glTextureID = c.imageName;
    image->glTarget = c.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    image->isCubeMapImage = c.cube ? 1 : 0;
    // A size of 4096 with no bytes read makes the image a streamed one that is not finished; 0
    // means it is not streamed at all.
    image->setSeparateImageSize(c.separateSize);
    t->textureImage = c.linked ? image.p : nullptr;
    t->anisoNumber = c.aniso;
    t->wrapU = t->wrapV = 1;
    // A new record starts with this set, so it is cleared to show whether initialize() sets it.
    t->samplerPending = false;
    console.clear();
    // Releasing the image of the row before can record calls of its own, and they must not count
    // for this row.
    recorder.calls.clear();

    EXPECT_EQ(t->initialize(), c.result);
    EXPECT_EQ(t->glTextureID, c.name);
    EXPECT_EQ(t->anisoNumber, c.anisoAfter);
    EXPECT_EQ(t->wrapU, c.wrap);
    EXPECT_EQ(t->wrapV, c.wrap);
    EXPECT_EQ(t->runtimeFlag, c.flag);
    // Correcting the anisotropy changes a sampler setting, so it must mark the sampler as pending
    // and print the message; no other row may do either.
    EXPECT_EQ(t->samplerPending, c.aniso == 0 && c.anisoAfter == 1);
    EXPECT_EQ(console.contains("illeagal anisoNumber '0'"), c.aniso == 0 && c.anisoAfter == 1);
    // Without a name nothing was taken from the image, so its target is not expected in the
    // record.
    if (c.name != 0) {
      EXPECT_EQ(t->glTarget, image->glTarget);
    }

    // A second call leaves the record as the first did.
    const u8 aniso = t->anisoNumber, wrap = t->wrapU, flag = t->runtimeFlag;
    const unsigned name = t->glTextureID;
    // The repeat must change nothing: a corrected anisotropy stays 1 and a clamped wrap mode stays
    // 2.
    EXPECT_EQ(t->initialize(), c.result);
    EXPECT_EQ(t->glTextureID, name);
    EXPECT_EQ(t->anisoNumber, aniso);
    EXPECT_EQ(t->wrapU, wrap);
    EXPECT_EQ(t->runtimeFlag, flag);
    EXPECT_TRUE(recorder.calls.empty());  // the image's GL texture is only named
  }
}

TEST_F(TextureTest, RenderTargetDescriptionAndTerminate) {
  Record<_sTexture> t;
  // Values unlike the defaults are set first, so a field that is reset can be told from one that
  // is left alone.
  t->glTextureID = 5;
  t->glTarget = GL_TEXTURE_2D;
  t->uvSetIndex = 2;
  t->uvScale = {2.0f, 3.0f};
  t->lodBias = 1.5f;
  t->textureType = 4;
  t->samplerPending = false;
  // Size, format and flags come from the arguments; wrap modes, filters, mipmap use, anisotropy,
  // bias and type are set to fixed values. For example, the bias goes from 1.5 to 0 and the type
  // from 4 to 0.
  t->initializeRenderTexture(512, 256, 1, 0x24);
  EXPECT_EQ(t->width, 512);
  EXPECT_EQ(t->height, 256);
  EXPECT_EQ(t->format, 1);
  EXPECT_EQ(t->runtimeFlag, 0x24);
  EXPECT_EQ(t->wrapU, 2);
  EXPECT_EQ(t->wrapV, 2);
  EXPECT_EQ(t->minFilter, 1);
  EXPECT_EQ(t->magFilter, 1);
  EXPECT_EQ(t->mipFilter, 3);
  EXPECT_EQ(t->useMipmap, 0);
  EXPECT_EQ(t->anisoNumber, 1);
  EXPECT_EQ(t->lodBias, 0.0f);
  EXPECT_EQ(t->textureType, 0);
  EXPECT_EQ(t->textureID, 0);
  // What the caller set stays.
  EXPECT_EQ(t->glTextureID, 5u);
  EXPECT_EQ(t->uvSetIndex, 2);
  EXPECT_EQ(t->uvScale, ov::_sSerial::_sVector2d(2.0f, 3.0f));
  EXPECT_FALSE(t->samplerPending);

  struct Case {
    const char* name;
    u8 flag;
    bool linked;
    bool deletes;
  };
  // The GL name is kept in just one case: an image is linked and bit 0x04 is clear, because the
  // name then belongs to the image. With 0x24 the record deletes its texture even when linked, and
  // with 0x20 and no image it deletes it too.
  const Case cases[] = {
      {"render target", 0x24, false, true},
      {"render target linked to an image", 0x24, true, true},
      {"image's texture", 0x20, true, false},
      {"no image and no own texture", 0x20, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record<_sTextureImage> image;
    t->textureImage = c.linked ? image.p : nullptr;
    // The cube-map flag is added to show that terminate() leaves the other flags as they are and
    // clears only FLAG_TARGET_MADE.
    t->runtimeFlag = c.flag | _sTexture::FLAG_CUBE_MAP;
    // A row that deletes leaves 0 behind, so the name is set again for each row.
    t->glTextureID = 5;
    recorder.calls.clear();
    t->terminate();
    EXPECT_EQ(recorder.countOf("glDeleteTextures"), c.deletes ? 1u : 0u);
    EXPECT_EQ(t->glTextureID, c.deletes ? 0u : 5u);
    EXPECT_EQ(t->runtimeFlag, (c.flag | _sTexture::FLAG_CUBE_MAP) & ~_sTexture::FLAG_TARGET_MADE);
  }
  // The images lived only inside the loop, while t lives on to the end of the test, so it must not
  // keep a pointer to the last one.
  t->textureImage = nullptr;
}

TEST_F(TextureTest, UnlockUploadsTheLockBuffer) {
  struct Case {
    u8 format;
    GLenum internalFormat, pixelFormat, type;
  };
  const Case cases[] = {
      {0, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV},
      {1, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
      {16, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
      {2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
      {3, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
      {12, GL_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
      {26, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    Record<_sTexture> t;
    // The texels are chosen for the 5-6-5 case: pure red, green and blue, white, one with unequal
    // fields, and black.
    u16 texels[2 * 3] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8421, 0};
    u16 before[6];
    // unlockImage() may write to the buffer, so a copy is needed to check the formats that must
    // leave it alone.
    std::memcpy(before, texels, sizeof(texels));
    t->format = c.format;
    t->width = 2;
    t->height = 3;
    t->glTextureID = 11;
    t->glTarget = GL_TEXTURE_2D;
    t->setLockBuffer(texels);
    // The caller gets the very buffer it set, not a copy.
    EXPECT_EQ(t->lockImage(nullptr, 0), texels);
    recorder.calls.clear();
    t->unlockImage(1);
    // The whole list is compared, so order and extra calls matter. Alignment 1 must come before
    // the upload, since the rows are packed without padding. The argument of unlockImage() is
    // passed on as the level, while the size stays the record's own 2 x 3 and is not halved for
    // level 1.
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{call("glPixelStorei", GL_UNPACK_ALIGNMENT, 1),
                                        call("glBindTexture", GL_TEXTURE_2D, 11u),
                                        call("glTexImage2D", GL_TEXTURE_2D, 1, c.internalFormat, 2, 3, 0,
                                             c.pixelFormat, c.type, texels)}));
    if (c.format == 0) {
      // Red and blue fields exchanged in the buffer itself.
      const u16 expected[6] = {0x001F, 0x07E0, 0xF800, 0xFFFF, 0x0C30, 0};
      // 0x8421 holds red 16, green 33 and blue 1. After the exchange red is 1 and blue 16: 0x0800
      // + 0x0420 + 0x0010 = 0x0C30. White and black look the same either way.
      EXPECT_EQ(std::vector<u16>(texels, texels + 6), std::vector<u16>(expected, expected + 6));
    } else {
      EXPECT_EQ(std::memcmp(texels, before, sizeof(texels)), 0);
    }
  }

  // Without a lock buffer: reported, nothing uploaded, nothing handed out.
  Record<_sTexture> none;
  recorder.calls.clear();
  console.clear();
  EXPECT_EQ(none->lockImage(nullptr, 0), nullptr);
  // A missing buffer must be noticed before any GL call, even the one that sets the alignment.
  none->unlockImage(0);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(console.contains("lockImage on a texture without a lock buffer"));
  EXPECT_TRUE(console.contains("unlockImage on a texture without a lock buffer"));
}

TEST_F(TextureTest, VendorFormatsFollowTheDriver) {
  // 13 and 17 are the paletted formats and 18 to 23 the float ones; 1 is a plain format that no
  // extension may affect.
  const u32 formats[] = {13, 17, 18, 19, 20, 21, 22, 23, 1};
  struct Row {
    const char* name;
    const char* extensions;
    std::vector<GLenum> expected;  // in the order of `formats`
    bool palettedRefused;
  };
  // The first row offers both float extensions, and the vendor's wins. Without it the red-green
  // names are used if available; with neither, the vendor names are returned all the same. The
  // four-channel float formats are equal in every row. The paletted formats depend on their own
  // extension and give 0 without it.
  const Row rows[] = {
      {"vendor float buffers", "GL_NV_float_buffer GL_ARB_texture_rg GL_EXT_paletted_texture",
       {GL_COLOR_INDEX8_EXT, GL_COLOR_INDEX4_EXT, GL_FLOAT_R16_NV, GL_FLOAT_RG16_NV, GL_RGBA16F_ARB,
        GL_FLOAT_R32_NV, GL_FLOAT_RG32_NV, GL_RGBA32F_ARB, GL_RGBA8},
       false},
      {"red-green textures only", "GL_ARB_texture_float GL_ARB_texture_rg",
       {0, 0, GL_R16F, GL_RG16F, GL_RGBA16F_ARB, GL_R32F, GL_RG32F, GL_RGBA32F_ARB, GL_RGBA8},
       true},
      {"neither", "GL_ARB_texture_float",
       {0, 0, GL_FLOAT_R16_NV, GL_FLOAT_RG16_NV, GL_RGBA16F_ARB, GL_FLOAT_R32_NV, GL_FLOAT_RG32_NV,
        GL_RGBA32F_ARB, GL_RGBA8},
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    load(r.extensions);
    // Messages from the row before would otherwise satisfy the check for refused paletted formats.
    console.clear();
    for (size_t i = 0; i < std::size(formats); ++i) {
      EXPECT_EQ(_sRender::convertFormat(formats[i]), r.expected[i]) << formats[i];
    }
    EXPECT_EQ(console.contains("(paletted) is not supported"), r.palettedRefused);
  }
  // 27 has no conversion, and 0 is the answer for that as well.
  EXPECT_EQ(_sRender::convertFormat(27), 0u);

  // A refused format is not uploaded.
  Record<_sTexture> t;
  // One texel and a valid buffer leave the format as the only reason to refuse. The driver of the
  // last row is still loaded, and it has no paletted textures.
  u8 texels[4] = {};
  t->format = 13;
  t->width = t->height = 1;
  t->setLockBuffer(texels);
  recorder.calls.clear();
  t->unlockImage(0);
  EXPECT_EQ(recorder.countOf("glTexImage2D"), 0u);
  EXPECT_TRUE(console.contains("can not upload TEXTURE_FORMAT 13"));
}

TEST_F(TextureTest, MinificationFilterTable) {
  struct Case {
    u32 min, mip;
    GLenum expected;
  };
  // A min value of 2 gives the same filters as 1. Mip 0 picks the nearest level, 1 blends between
  // levels, and 3 uses no mipmaps, so {0, 3} is plain GL_NEAREST. Values outside the table, such
  // as min 3 or mip 2 and 4, give 0.
  const Case cases[] = {
      {0, 0, GL_NEAREST_MIPMAP_NEAREST}, {1, 0, GL_LINEAR_MIPMAP_NEAREST}, {2, 0, GL_LINEAR_MIPMAP_NEAREST},
      {0, 1, GL_NEAREST_MIPMAP_LINEAR},  {2, 1, GL_LINEAR_MIPMAP_LINEAR},  {0, 3, GL_NEAREST},
      {1, 3, GL_LINEAR},                 {1, 2, 0},                        {3, 0, 0},
      {1, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_sRender::getMinFilter(c.min, c.mip), c.expected) << c.min << "," << c.mip;
  }
}

TEST_F(TextureTest, StoredFieldsGoThroughAFile) {
  vrtest::TempDir dir;
  Record<_sTextureImage> image;
  image->setFileName("tex.dds");
  Record<_sTexture> t;
  // Every stored value set from here on differs from its start value, so a field lost on the way
  // cannot pass by its default. Height 0x1234 and width 0x4321 would also show swapped bytes or
  // exchanged fields.
  t->name.set("tex");
  t->alphaRef = 3;
  t->height = 0x1234;
  t->width = 0x4321;
  t->format = 10;
  t->alphaMode = 2;
  t->wrapU = 1;
  t->wrapV = 3;
  t->minFilter = 0;
  t->magFilter = 2;
  t->mipFilter = 3;
  t->useMipmap = 1;
  t->maxMipmapLevel = 5;
  t->anisoNumber = 8;
  t->preserveFormat = 1;
  // This and the other fractions are exact in binary, which allows the plain equality checks after
  // reading.
  t->lodBias = -0.5f;
  t->textureType = 7;
  t->textureID = 9;
  t->uvSetIndex = 2;
  t->uvScale = {2.0f, 0.5f};
  t->uvOffset = {0.25f, -1.0f};
  t->fileName.set("tex.dds");
  t->plugName.set("plug");
  t->normalMapCompressMode.set("dxt5nm");
  t->mipmapFileName.setSize(2);
  t->mipmapFileName[0].set("m1");
  t->mipmapFileName[1].set("m2");
  t->textureImage = image.p;
  t->glTextureID = 4;  // not stored

  // The same record is written and read under both extensions, and the results must be equal.
  for (const char* ext : {"efo", "efz"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir.file(std::string("texture.") + ext);
    palvoren::Serializer writer;
    ASSERT_TRUE(writer.serialize(t.p, path.c_str(), "texture"));
    // A second serializer reads the file, so nothing can carry over from the writer's state.
    palvoren::Serializer reader;
    palvoren::Object* root = reader.deserialize(path.c_str());
    // The cast gives null for any other class. It only views the object; root keeps the reference
    // that is released at the end.
    const _sTexture* r = _sTexture::dynamicCast(root);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name.c_str(), "tex");
    EXPECT_EQ(std::vector<u32>({r->alphaRef, r->height, r->width, r->format, r->alphaMode, r->wrapU, r->wrapV,
                                r->minFilter, r->magFilter, r->mipFilter, r->useMipmap, r->maxMipmapLevel,
                                r->anisoNumber, r->preserveFormat, r->textureType, r->textureID, r->uvSetIndex}),
              std::vector<u32>({3, 0x1234, 0x4321, 10, 2, 1, 3, 0, 2, 3, 1, 5, 8, 1, 7, 9, 2}));
    EXPECT_EQ(r->lodBias, -0.5f);
    EXPECT_EQ(r->uvScale, ov::_sSerial::_sVector2d(2.0f, 0.5f));
    EXPECT_EQ(r->uvOffset, ov::_sSerial::_sVector2d(0.25f, -1.0f));
    EXPECT_STREQ(r->fileName.c_str(), "tex.dds");
    EXPECT_STREQ(r->plugName.c_str(), "plug");
    EXPECT_STREQ(r->normalMapCompressMode.c_str(), "dxt5nm");
    ASSERT_EQ(r->mipmapFileName.getSize(), 2);
    EXPECT_STREQ(r->mipmapFileName[1].c_str(), "m2");
    ASSERT_NE(r->textureImage, nullptr);
    // The linked image is written along with the texture and comes back as an object with its file
    // name.
    EXPECT_STREQ(r->textureImage->getFileName(), "tex.dds");
    // The GL name 4 means nothing to another run, so the record read starts without one, and its
    // sampler settings are pending again.
    EXPECT_EQ(r->glTextureID, 0u);
    EXPECT_TRUE(r->samplerPending);
    root->unlink();
  }
}

}  // namespace

}  // namespace texture_test
