// The GL loader on a recording driver: the resolver's order, extension-name
// tests, and which capability flags a driver's strings earn.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"

namespace gl_loader_test {

namespace {

using ov::GLCap;
using ov::GLRecorder;
using ov::GLXCap;
using ov::g_glh_helper;
using ov::g_glh_helper_glx;

// Fake addresses, distinct per name.
void* fakeAddress(const std::string& name) {
  // A map's nodes do not move when others are added, so a name keeps the same address for the
  // whole run. The addresses are only compared, never called.
  static std::map<std::string, char> storage;
  return &storage[name];
}

TEST(GLResolver, LookupOrderAndSuffixedNames) {
  // One lookup: the names the driver offers, the exact sequence it should be asked for, and the
  // name whose address should end up in the slot.
  struct Case {
    const char* name;
    ov::GLNameForm forms;
    std::set<std::string> offered;  // names the driver has
    std::vector<std::string> asked;
    std::string resolvedTo;  // "" for null
  };
  // The forms are a bit mask, but the order is fixed: ARB, then EXT, then the bare name, stopping
  // at the first answer. With glFooARB and glFoo both offered, only glFooARB is asked for. A mask
  // of 0 asks for nothing, even though the driver has the name.
  const Case cases[] = {
      {"glFoo", ov::kFormAll, {"glFoo"}, {"glFooARB", "glFooEXT", "glFoo"}, "glFoo"},
      {"glFoo", ov::kFormAll, {"glFooARB", "glFoo"}, {"glFooARB"}, "glFooARB"},
      {"glFoo", ov::kFormAll, {"glFooEXT", "glFoo"}, {"glFooARB", "glFooEXT"}, "glFooEXT"},
      {"glFoo", ov::kFormAll, {}, {"glFooARB", "glFooEXT", "glFoo"}, ""},
      // Only the forms the driver advertises are asked for.
      {"glFoo", ov::GLNameForm(ov::kFormEXT | ov::kFormBare), {"glFooARB", "glFoo"},
       {"glFooEXT", "glFoo"}, "glFoo"},
      {"glFoo", ov::GLNameForm(0), {"glFoo"}, {}, ""},
      // Names that already carry a suffix are asked for as they are.
      {"glGenProgramsARB", ov::kFormAll, {"glGenProgramsARB"}, {"glGenProgramsARB"},
       "glGenProgramsARB"},
      {"glProgramParameters4fvNV", ov::kFormAll, {"glProgramParameters4fvNV"},
       {"glProgramParameters4fvNV"}, "glProgramParameters4fvNV"},
      {"glXGetVideoSyncSGI", ov::kFormBare, {}, {"glXGetVideoSyncSGI"}, ""},
      {"glInstanceDivisorNVX", ov::kFormBare, {}, {"glInstanceDivisorNVX"}, ""},
      // A name merely ending in capitals of its own is not suffixed.
      {"glVertexAttrib4Nubv", ov::kFormARB, {"glVertexAttrib4NubvARB"},
       {"glVertexAttrib4NubvARB"}, "glVertexAttrib4NubvARB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case, so the list of lookups starts empty.
    GLRecorder recorder;
    recorder.otherNames = [&c](const std::string& name) -> void* {
      return c.offered.count(name) != 0 ? fakeAddress(name) : nullptr;
    };
    // Starts as a non-null pointer, so that a null afterwards proves the resolver wrote it and did
    // not merely leave the slot alone.
    void* out = &recorder;
    ov::sGLH_GET_EXTPROC_notype(&out, c.name, c.forms);
    // The whole sequence is compared, so a needless lookup after a hit fails as much as a wrong
    // order.
    EXPECT_EQ(recorder.lookups, c.asked);
    // What the driver answers for the name: entries of the call table answer
    // with their recording stubs.
    EXPECT_EQ(out, c.resolvedTo.empty() ? nullptr : ov::glLookup(c.resolvedTo.c_str()));
  }

  GLRecorder recorder;
  // Without a slot to write to, or without a name, the resolver returns before asking the driver.
  // An unresolved name sets its slot to null, but a null name leaves the slot as it was.
  ov::sGLH_GET_EXTPROC_notype(nullptr, "glFoo");
  void* untouched = &recorder;
  ov::sGLH_GET_EXTPROC_notype(&untouched, nullptr);
  EXPECT_EQ(untouched, &recorder);
  EXPECT_TRUE(recorder.lookups.empty());
}

TEST(GLResolver, ExtensionNamesAreWholeWords) {
  // GL_ARB_shadow is the start of the second name and ARB_shadow_ambient its end, so a plain
  // substring search would find both and report extensions the driver does not have.
  const char* list = "GL_ARB_texture_border_clamp GL_ARB_shadow_ambient GL_EXT_abgr";
  struct Case {
    const char* list;
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {list, "GL_ARB_texture_border_clamp", true},  // first name
      {list, "GL_EXT_abgr", true},                  // last name
      {list, "GL_ARB_shadow", false},               // only the start of a name
      {list, "ARB_shadow_ambient", false},          // only the end of a name
      {list, "GL_ARB_shadow_ambient", true},
      {"", "GL_EXT_abgr", false},
      {nullptr, "GL_EXT_abgr", false},
      {list, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ov::hasExtensionName(c.list, c.name), c.found);
  }
}

TEST(GLResolver, VersionText) {
  struct Case {
    const char* text;
    u16 version;
  };
  // The major number goes into the high byte and the minor into the low one, so 10.12 becomes
  // 0x0A0C and versions compare as plain numbers. Text that does not start with both numbers gives
  // 0, as does 999.1, whose major does not fit in a byte.
  const Case cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 0x0405}, {"2.1", 0x0201},
      {"1.5.0 NVIDIA", 0x0105}, {"10.12", 0x0A0C},
      {nullptr, 0}, {"", 0}, {"Mesa 4.5", 0}, {"4", 0}, {"4.", 0}, {"999.1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    EXPECT_EQ(ov::parseGLVersion(c.text), c.version);
  }
}

// A recording driver with the given strings; init_extensions runs on it.
struct FakeDriver {
  GLRecorder recorder;
  // Sets the strings but loads nothing yet; the GLX extensions are kept apart from the GL ones, as
  // they earn flags in a separate helper.
  explicit FakeDriver(const std::string& version, const std::string& extensions,
                      const std::string& glxExtensions = "") {
    recorder.glStrings[GL_VERSION] = version;
    recorder.glStrings[GL_VENDOR] = "recorder";
    recorder.glStrings[GL_EXTENSIONS] = extensions;
    recorder.glxExtensions = glxExtensions;
  }
  // Separate from the constructor, so that a test can first set integers, floats or missing names,
  // which init_extensions reads while it runs.
  void load() { g_glh_helper.init_extensions(); }
};

TEST(GLCapabilities, FlagsFollowTheStringsNotTheLoader) {
  // This loader answers every name, as the system's does.
  FakeDriver driver("1.1",
                    "GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader "
                    "GL_EXT_blend_minmax GL_ARB_depth_texture GL_ARB_texture_float",
                    "GLX_SGI_swap_control");
  driver.load();
  struct Case {
    GLCap cap;
    bool present;
  };
  // Apart from texture_object, the flags that should be set each have their extension in the
  // string. The others must stay clear although the loader has an address for their functions: an
  // address does not prove that the driver supports the call.
  const Case cases[] = {
      {GLCap::shader_objects, true},      {GLCap::vertex_shader, true},
      {GLCap::fragment_shader, true},     {GLCap::blend_minmax, true},
      {GLCap::depth_texture, true},       {GLCap::texture_float, true},
      {GLCap::texture_object, true},      // core in 1.1
      {GLCap::multi_texture, false},      {GLCap::blend_equation_separate, false},
      {GLCap::framebuffer_object, false}, {GLCap::NV_fence, false},
      {GLCap::NV_vertex_program, false},  {GLCap::NV_half_float, false},
      {GLCap::NVX_instanced_arrays, false}, {GLCap::NV_primitive_restart, false},
      {GLCap::texture_lod, false},        {GLCap::shadow, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cap));
    EXPECT_EQ(g_glh_helper.has(c.cap), c.present);
  }
  EXPECT_TRUE(g_glh_helper_glx.has(GLXCap::swap_control));
  EXPECT_FALSE(g_glh_helper_glx.has(GLXCap::video_sync));
  EXPECT_FALSE(g_glh_helper_glx.has(GLXCap::fbconfig));

  // Slots of missing groups stay empty; nothing was even asked for them.
  EXPECT_EQ(g_glh_helper.getEntryPoint("glDeleteFencesNV"), nullptr);
  EXPECT_EQ(g_glh_helper_glx.getEntryPoint("glXWaitVideoSyncSGI"), nullptr);
  for (const std::string& asked : driver.recorder.lookups) {
    EXPECT_EQ(asked.find("FenceNV"), std::string::npos) << asked;
    EXPECT_EQ(asked.find("VideoSync"), std::string::npos) << asked;
  }
  // The GL 1.1 group is asked for by its bare names only.
  EXPECT_NE(g_glh_helper.getEntryPoint("glBindTexture"), nullptr);
  for (const std::string& asked : driver.recorder.lookups) {
    EXPECT_NE(asked, "glBindTextureARB");
  }
}

TEST(GLCapabilities, GroupFormsFollowExtensionsAndVersion) {
  // listed is the name under which the helper keeps the slot, resolvedTo the one the driver was
  // asked for. They differ when an extension form fills the slot: glActiveTexture holds the
  // address of glActiveTextureARB.
  struct Case {
    const char* name;
    std::string version;
    std::string extensions;
    std::set<std::string> missing;  // names the driver lacks
    GLCap cap;
    bool present;
    const char* listed;
    std::string resolvedTo;  // "" for null
  };
  // The flag and the slot are separate results. At 2.0 without the extension,
  // glVertexAttribPointer is filled from core while vertex_program stays clear, as glProgramString
  // has no core form. The other way round, an advertised GL_ARB_shader_objects with one entry
  // point missing loses its flag and the slot stays null.
  const Case cases[] = {
      {"extension form", "1.1", "GL_EXT_blend_equation_separate", {},
       GLCap::blend_equation_separate, true, "glBlendEquationSeparate", "glBlendEquationSeparateEXT"},
      {"core form", "2.0", "", {}, GLCap::blend_equation_separate, true,
       "glBlendEquationSeparate", "glBlendEquationSeparate"},
      {"neither", "1.5", "", {}, GLCap::blend_equation_separate, false,
       "glBlendEquationSeparate", ""},
      {"ARB before core", "1.3", "GL_ARB_multitexture", {}, GLCap::multi_texture, true,
       "glActiveTexture", "glActiveTextureARB"},
      {"advertised but an entry point is missing", "1.1",
       "GL_ARB_shader_objects", {"glGetHandleARB"}, GLCap::shader_objects, false,
       "glGetHandle", ""},
      {"framebuffer objects through the unsuffixed ARB names", "2.1",
       "GL_ARB_framebuffer_object", {}, GLCap::framebuffer_object, true, "glBindFramebuffer",
       "glBindFramebuffer"},
      {"vertex program entry points with the extension", "1.1", "GL_ARB_vertex_program", {},
       GLCap::vertex_program, true, "glGenProgramsARB", "glGenProgramsARB"},
      {"vertex program entry points without it", "1.1", "", {}, GLCap::vertex_program, false,
       "glGenProgramsARB", ""},
      {"vertex attribute calls in their extension form", "1.5", "GL_ARB_vertex_program", {},
       GLCap::vertex_program, true, "glVertexAttribPointer", "glVertexAttribPointerARB"},
      {"vertex attribute calls are core from 2.0", "2.0", "", {}, GLCap::vertex_program, false,
       "glVertexAttribPointer", "glVertexAttribPointer"},
      {"so are their enables", "2.0", "", {}, GLCap::vertex_program, false,
       "glEnableVertexAttribArray", "glEnableVertexAttribArray"},
      {"and their queries", "2.1", "", {}, GLCap::vertex_program, false,
       "glGetVertexAttribPointerv", "glGetVertexAttribPointerv"},
      {"the program calls are not", "2.0", "", {}, GLCap::vertex_program, false, "glProgramString", ""},
      {"nor before 2.0", "1.5", "", {}, GLCap::vertex_program, false, "glVertexAttribPointer", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDriver driver(c.version, c.extensions);
    // Has to be in place before load(), which does all its lookups in one run. The names in
    // missing get null; others get an address of their own.
    driver.recorder.otherNames = [&c](const std::string& name) -> void* {
      return c.missing.count(name) != 0 ? nullptr : fakeAddress(name);
    };
    driver.load();
    EXPECT_EQ(g_glh_helper.has(c.cap), c.present);
    void* slot = g_glh_helper.getEntryPoint(c.listed);
    if (c.resolvedTo.empty()) {
      EXPECT_EQ(slot, nullptr);
    } else {
      // The name must have been asked for exactly once, so a group is not resolved a second time
      // under the same name.
      EXPECT_EQ(std::count(driver.recorder.lookups.begin(), driver.recorder.lookups.end(),
                           c.resolvedTo), 1);
      // Entries of the call table answer with their recording stubs.
      EXPECT_EQ(slot, ov::glLookup(c.resolvedTo.c_str()));
    }
  }
}

TEST(GLCapabilities, CallTableFollowsTheFlags) {
  {
    // The inner block ends this driver's recorder before the next one is made, so that only one is
    // recording at a time.
    FakeDriver driver("2.1", "GL_EXT_blend_equation_separate");
    driver.load();
    // Loading makes GL calls of its own; they are cleared so that the list holds just the call
    // made below.
    driver.recorder.calls.clear();
    ov::g_gl.glBlendEquationSeparateEXT(GL_FUNC_ADD, GL_MIN);
    EXPECT_EQ(driver.recorder.calls,
              std::vector<std::string>{GLRecorder::text("glBlendEquationSeparateEXT", GL_FUNC_ADD, GL_MIN)});
  }
  {
    // Missing group: the entry is a do-nothing stub, never the loader's answer.
    FakeDriver driver("1.1", "");
    driver.load();
    driver.recorder.calls.clear();
    // Calling an entry of a missing group has to be harmless, since the table holds a stub there
    // and not a null pointer. Neither call may reach the recorder.
    ov::g_gl.glBlendEquationSeparateEXT(GL_FUNC_ADD, GL_MIN);
    ov::g_gl.glPrimitiveRestartIndexNV(0xFFFF);
    EXPECT_TRUE(driver.recorder.calls.empty());
  }
}

TEST(GLCapabilities, Extras) {
  struct Case {
    const char* name;
    std::string extensions;
    // The limit is given both as a float and as an integer, so the case holds whichever of the two
    // queries the loader makes.
    GLfloat anisotropy;
    GLint anisotropyNumber;
    bool anisotropic;
    f32 storedAnisotropy;
    bool textureFloat;
  };
  // Without the extension the driver's 16 is ignored and 1.0 is stored. With it, a limit of 1
  // still leaves the flag clear, because 1 means no anisotropic filtering at all.
  const Case cases[] = {
      {"no anisotropy", "", 16.0f, 16, false, 1.0f, false},
      {"anisotropy of 1", "GL_EXT_texture_filter_anisotropic", 1.0f, 1, false, 1.0f, false},
      {"anisotropy of 16", "GL_EXT_texture_filter_anisotropic", 16.0f, 16, true, 16.0f, false},
      {"float textures through the other vendor's name", "GL_ATI_texture_float", 1.0f, 1, false,
       1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDriver driver("2.1", c.extensions);
    driver.recorder.floats[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = c.anisotropy;
    driver.recorder.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = {c.anisotropyNumber};
    driver.load();
    EXPECT_EQ(g_glh_helper.has(GLCap::texture_filter_anisotropic), c.anisotropic);
    EXPECT_EQ(g_glh_helper.getMaxAnisotropy(), c.storedAnisotropy);
    EXPECT_EQ(g_glh_helper.has(GLCap::texture_float), c.textureFloat);
  }

  FakeDriver driver("2.1", "GL_ARB_multitexture");
  // GL_MAX_TEXTURE_UNITS is set before load(), which is when the helper takes the number over.
  driver.recorder.integers[GL_MAX_TEXTURE_UNITS] = {8};
  driver.load();
  EXPECT_EQ(g_glh_helper.getTextureUnitNumber(), 8);
}

TEST(GLCapabilities, CompressedFormatListIsReadOnlyWhenItFits) {
  struct Case {
    GLint count;
    size_t listReads;
  };
  // Three formats fit and are read. A count of 0 has nothing to read, and 1024 and 100000 are too
  // many: glGetIntegerv takes no buffer size and would write past the end of a smaller buffer.
  for (const Case& c : {Case{3, 1}, Case{0, 0}, Case{1024, 0}, Case{100000, 0}}) {
    SCOPED_TRACE(c.count);
    FakeDriver driver("1.3", "");
    driver.recorder.integers[GL_NUM_COMPRESSED_TEXTURE_FORMATS] = {c.count};
    driver.recorder.integers[GL_COMPRESSED_TEXTURE_FORMATS] = {0x83F0, 0x83F2, 0x83F3};
    driver.load();
    // Compression is core from GL 1.3, so the flag is set without an extension, and also when the
    // list is not read.
    EXPECT_TRUE(g_glh_helper.has(GLCap::texture_compression));
    // &driver only serves as a non-null pointer for the recorded text; the loader's own buffer has
    // another address.
    EXPECT_EQ(driver.recorder.count(
                  GLRecorder::text("glGetIntegerv", GL_COMPRESSED_TEXTURE_FORMATS, &driver)),
              c.listReads);
  }
}

TEST(GLCapabilities, WrapTableFollowsBorderAndMirror) {
  struct Case {
    std::string extensions;
    const GLenum* table;
  };
  // Both, border only, mirror only and neither. The names in the last case continue past the real
  // ones with _x, so they must not count, and the plain table is chosen.
  const Case cases[] = {
      {"GL_ARB_texture_border_clamp GL_ARB_texture_mirrored_repeat",
       ov::_sRender::wrap_tableWithMirrorAndBorder},
      {"GL_EXT_abgr GL_ARB_texture_border_clamp", ov::_sRender::wrap_tableWithBorder},
      {"GL_ARB_texture_mirrored_repeat", ov::_sRender::wrap_tableWithMirror},
      {"GL_ARB_texture_border_clamp_x GL_ARB_texture_mirrored_repeat_x",
       ov::_sRender::wrap_tableNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extensions);
    FakeDriver driver("1.1", c.extensions);
    driver.load();
    // Compares the pointer: the loader selects one of four fixed tables and does not fill in a
    // table of its own.
    EXPECT_EQ(ov::_sRender::wrap_table, c.table);
  }
}

TEST(GLCapabilities, FixedStateFollowsExtensions) {
  FakeDriver with("2.1", "GL_EXT_separate_specular_color GL_EXT_secondary_color");
  with.load();
  // Both calls are made by load() itself, and the recorder is not cleared in between. Each is
  // expected exactly once.
  EXPECT_EQ(with.recorder.count(GLRecorder::text("glLightModeli", GL_LIGHT_MODEL_COLOR_CONTROL,
                                                 GL_SEPARATE_SPECULAR_COLOR)), 1u);
  EXPECT_EQ(with.recorder.count(GLRecorder::text("glEnable", GL_COLOR_SUM)), 1u);
}

TEST(GLCapabilities, TermKeepsFlagsAndClearsTextureSlots) {
  FakeDriver driver("2.1", "GL_ARB_multitexture GL_ARB_texture_compression");
  driver.load();
  // The slot must be filled beforehand, or the null found after term_extensions would prove
  // nothing.
  ASSERT_NE(g_glh_helper.getEntryPoint("glBindTexture"), nullptr);
  g_glh_helper.term_extensions();
  // The flags outlive the slots: after term_extensions a set flag no longer means that
  // getEntryPoint returns an address.
  EXPECT_TRUE(g_glh_helper.has(GLCap::multi_texture));
  EXPECT_TRUE(g_glh_helper.has(GLCap::texture_object));
  for (const char* name : {"glBindTexture", "glActiveTexture", "glMultiTexCoord2fv",
                           "glCompressedTexImage2D"}) {
    EXPECT_EQ(g_glh_helper.getEntryPoint(name), nullptr) << name;
  }
  // Not the whole multitexture group is cleared: glMultiTexCoord2fv is null by now while
  // glMultiTexCoord3f keeps its address.
  EXPECT_NE(g_glh_helper.getEntryPoint("glMultiTexCoord3f"), nullptr);
}

}  // namespace

}  // namespace gl_loader_test
