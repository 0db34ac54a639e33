// The loader: entry points and capability flags of the GL and GLX drivers.
#include "engine/runtime/gl/GLHelper.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ConsoleLevel.h"
#include "engine/core/Debug.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLUtil.h"
#include "engine/runtime/gl/Render.h"

namespace ov {

// Constant-initialised, so this object is complete before dynamic initialisation starts.
// g_glh_helper's constructor, which does run then, calls create_glx on it and relies on that.
constinit glh_helper_glx g_glh_helper_glx;
glh_helper g_glh_helper;

namespace {

using glgroups::Form;
using glgroups::Group;
using glgroups::kGLGroups;
using glgroups::kGLXGroups;

// Suffixes that mark a name as already vendor-specific. Longer ones first
// where one ends another ("NVX" before "NV", "SGIX" before "SGI").
constexpr const char* kVendorSuffixes[] = {"ARB", "EXT", "NVX", "NV", "SGIX", "SGI", "ATI", "MESA"};

// A suffix counts when a lower-case letter or a digit stands before it: "glGenProgramsARB" has 's'
// before "ARB" and qualifies. The length test keeps at least three characters in front of the
// suffix, so the index of that preceding character cannot wrap below zero.
bool carriesSuffix(const char* name) {
  size_t length = std::strlen(name);
  for (const char* suffix : kVendorSuffixes) {
    size_t n = std::strlen(suffix);
    if (length > n + 2 && std::strcmp(name + length - n, suffix) == 0) {
      char before = name[length - n - 1];
      if ((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9')) {
        return true;
      }
    }
  }
  return false;
}

void* lookupWithSuffix(const char* name, const char* suffix) {
  char buffer[160];
  // snprintf returns the length the whole name would have needed, so 160 or more means it was cut.
  // A cut name must not reach the look-up, because this loader would answer it with a stub that
  // looks like a success. Names of up to 159 characters pass.
  int n = std::snprintf(buffer, sizeof(buffer), "%s%s", name, suffix);
  if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer)) {
    return nullptr;
  }
  return glLookup(buffer);
}

// The forms of a group's names that the driver advertises by extension.
u8 advertisedForms(const Group& group, const char* extensions) {
  // Builds a bit mask, so a group advertised by both an ARB and an EXT extension allows both
  // spellings. 0 means that no form was advertised, which callers treat as absent.
  u8 forms = 0;
  for (u8 i = 0; i < group.formCount; ++i) {
    const Form& form = group.forms[i];
    if (!hasExtensionName(extensions, form.extension)) {
      continue;
    }
    if (std::strcmp(form.suffix, "ARB") == 0) {
      forms |= kFormARB;
    } else if (std::strcmp(form.suffix, "EXT") == 0) {
      forms |= kFormEXT;
    } else {
      // Any suffix other than ARB or EXT asks for the listed name unchanged. This serves entries
      // whose listed name already carries its vendor suffix.
      forms |= kFormBare;
    }
  }
  return forms;
}

// The bare form, when the context's version has the group's functions in core.
u8 coreForms(const Group& group, u16 version) {
  // Both versions are packed as 0xMMmm, so a plain comparison orders them: a context of 0x0405
  // satisfies a group with core version 0x0103. A core version of 0 means the group is not judged
  // by version, and an unreadable context version (0) satisfies no group.
  return group.coreVersion != 0 && version >= group.coreVersion ? kFormBare : 0;
}

bool anyExtensionNamed(const Group& group, const char* extensions) {
  for (u8 i = 0; i < group.formCount; ++i) {
    if (hasExtensionName(extensions, group.forms[i].extension)) {
      return true;
    }
  }
  return false;
}

// Resolves a group's entry points into its slots, each in the advertised
// forms and, for the entries the core version has, the core form; true when
// all resolved.
bool resolveEntries(const Group& group, u8 advertised, u8 core, void** slots) {
  bool all = true;
  for (u16 i = 0; i < group.entryCount; ++i) {
    // The entries that core has stand first in the list, coreEntries of them. With three entries,
    // coreEntries 2 and no extension, the first two are looked up bare, the third gets null and
    // the result is false.
    u8 forms = advertised | (i < group.coreEntries ? core : 0);
    if (forms != 0) {
      sGLH_GET_EXTPROC_notype(&slots[i], group.entries[i], forms);
    } else {
      slots[i] = nullptr;
    }
    // The loop goes on after a failure so that every slot of the group is written; reportMissing
    // reads them afterwards. A group with no entries yields true, which is why callers also test
    // the form mask.
    all = all && slots[i] != nullptr;
  }
  return all;
}

void* findSlot(const Group* groups, unsigned groupCount, void* const* slots, const char* name) {
  // Slots lie packed in group order, and first is the index where the current group begins. If the
  // first group has 4 entries, entry 1 of the second group is slot 5. This must agree with the
  // order in which the slots were filled. The first matching name decides, even if its slot is
  // null.
  unsigned first = 0;
  for (unsigned g = 0; g < groupCount; ++g) {
    for (u16 i = 0; i < groups[g].entryCount; ++i) {
      if (std::strcmp(groups[g].entries[i], name) == 0) {
        return slots[first + i];
      }
    }
    first += groups[g].entryCount;
  }
  return nullptr;
}

// Driver strings can be null, and passing null for a %s conversion is undefined.
const char* orNull(const char* text) { return text != nullptr ? text : "NULL"; }

// A listing of the verbose level.
void printList(const char* title, const char* list) {
  if (!isConsoleVerbose()) return;
  _sDebug::putConsole("%s\n", title);
  glh_util::putConsoleSeparate(list, ' ');
}

void clearSlotsNamed(void** slots, unsigned group, const char* const* names, unsigned count) {
  const Group& g = kGLGroups[group];
  unsigned first = glgroups::firstSlot(kGLGroups, group);
  for (u16 i = 0; i < g.entryCount; ++i) {
    for (unsigned k = 0; k < count; ++k) {
      // A null names array clears the whole group. The null test comes first so that names[k] is
      // not read in that case, but count must still be at least 1 or the inner loop does not run.
      if (names == nullptr || std::strcmp(g.entries[i], names[k]) == 0) {
        slots[first + i] = nullptr;
      }
    }
  }
}

}  // namespace

void sGLH_GET_EXTPROC_notype(void** out, const char* name, u8 forms) {
  if (out == nullptr || name == nullptr) {
    return;
  }
  *out = nullptr;
  // The slot was nulled just before, so an earlier pointer cannot survive a failed look-up. With
  // forms 0 nothing is asked, and the name is reported like any other that did not resolve.
  if (carriesSuffix(name)) {
    // Appending another suffix would ask for a name no driver has, and this
    // system's loader answers even those with a stub.
    if (forms != 0) {
      *out = glLookup(name);
    }
  } else {
    if ((forms & kFormARB) != 0) {
      *out = lookupWithSuffix(name, "ARB");
    }
    if (*out == nullptr && (forms & kFormEXT) != 0) {
      *out = lookupWithSuffix(name, "EXT");
    }
    if (*out == nullptr && (forms & kFormBare) != 0) {
      *out = glLookup(name);
    }
  }
  if (*out == nullptr) {
    _sDebug::putConsole(" %s: now found.\n", name);
  }
}

bool hasExtensionName(const char* list, const char* name) {
  if (list == nullptr || name == nullptr || *name == 0) {
    // An empty name is refused because strstr would match it at once and the step of n = 0 would
    // not move the search forward.
    return false;
  }
  size_t n = std::strlen(name);
  // A hit inside a longer word is skipped and the search goes on behind it. Looking for
  // "GL_EXT_texture" in "GL_EXT_texture3D GL_EXT_texture", the first hit is followed by '3' and
  // rejected; the second ends the list and counts.
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    bool startsWord = p == list || p[-1] == ' ';
    bool endsWord = p[n] == 0 || p[n] == ' ';
    if (startsWord && endsWord) {
      return true;
    }
  }
  return false;
}

// Packs major and minor into one byte each, so "4.10" gives 0x040A and compares as newer than
// "4.5" (0x0405). The text must start with a digit, so a string with words before the number gives
// 0.
u16 parseGLVersion(const char* text) {
  if (text == nullptr) {
    return 0;
  }
  unsigned major = 0;
  unsigned minor = 0;
  const char* p = text;
  if (*p < '0' || *p > '9') {
    return 0;
  }
  // Stopping once the value reaches 256 keeps a long run of digits from overflowing; the largest
  // value reached is 2559, and the range check below rejects it.
  while (*p >= '0' && *p <= '9' && major < 256) {
    major = major * 10 + static_cast<unsigned>(*p++ - '0');
  }
  // Steps over the dot and then requires a digit. At the end of the text the first test already
  // succeeds, so the character after the terminator is not read.
  if (*p++ != '.' || *p < '0' || *p > '9') {
    return 0;
  }
  while (*p >= '0' && *p <= '9' && minor < 256) {
    minor = minor * 10 + static_cast<unsigned>(*p++ - '0');
  }
  if (major > 255 || minor > 255) {
    return 0;
  }
  return static_cast<u16>(major << 8 | minor);
}

void glh_helper_glx::create_glx() {
// One macro argument gives both the table index and the text to look up, so the two cannot drift
// apart.
#define OV_FILL(name) setGLEntry(GLEntry::name, glLookup(#name));
  OV_GLX_CORE_CALLS(OV_FILL)
#undef OV_FILL
}

void glh_helper_glx::destroy_glx() {
#define OV_CLEAR(name) setGLEntry(GLEntry::name, nullptr);
  OV_GLX_CORE_CALLS(OV_CLEAR)
#undef OV_CLEAR
}

// Needs an open display in g_pDisplay and the GLX core entries from create_glx, since all queries
// go through the table.
void glh_helper_glx::init_glx_extensions() {
  const GLEntryPoints& gl = g_gl;
  putVerbose("OpenGL Server Vendor   string:\n  %s\n",
                      orNull(gl.glXQueryServerString(g_pDisplay, g_Screen, GLX_VENDOR)));
  putVerbose("OpenGL Server Version  string:\n  %s\n",
                      orNull(gl.glXQueryServerString(g_pDisplay, g_Screen, GLX_VERSION)));
  printList("OpenGL Server EXT string:",
            gl.glXQueryServerString(g_pDisplay, g_Screen, GLX_EXTENSIONS));
  putVerbose("OpenGL Client Vendor   string:\n  %s\n",
                      orNull(gl.glXGetClientString(g_pDisplay, GLX_VENDOR)));
  putVerbose("OpenGL Client Version  string:\n  %s\n",
                      orNull(gl.glXGetClientString(g_pDisplay, GLX_VERSION)));
  printList("OpenGL Client EXT string:", gl.glXGetClientString(g_pDisplay, GLX_EXTENSIONS));
  int major = 0, minor = 0;
  // GLX 1.4 becomes 0x0104. A failed query, or a number that does not fit in a byte, gives 0,
  // which users read as unknown.
  m_version = gl.glXQueryVersion(g_pDisplay, &major, &minor) && major >= 0 && major < 256 && minor >= 0 &&
                      minor < 256
                  ? static_cast<u16>(major << 8 | minor)
                  : 0;
  // What both sides support: the list the GLX groups are judged by.
  m_extensions = gl.glXQueryExtensionsString(g_pDisplay, g_Screen);
  printList("OpenGL EXT string(GLX):", m_extensions);

  unsigned first = 0;
  for (unsigned i = 0; i < kGLXCapCount; ++i) {
    const Group& group = kGLXGroups[i];
    u8 forms = advertisedForms(group, m_extensions);
    bool all = resolveEntries(group, forms, 0, &m_slots[first]);
    // Both parts are needed: resolved pointers do not show support, and an advertised group with a
    // missing entry cannot be used whole. GLX groups have no core form, hence the 0 passed above.
    m_flags[i] = forms != 0 && all;
    if (!m_flags[i]) {
      putVerbose("%s: not found\n", group.name);
    }
    first += group.entryCount;
  }

// Runs after the loop because it reads the flags and slots set there. A group with a clear flag
// gets null even where some of its slots resolved, so the table does not expose half a group.
#define OV_FILL(name, group, listed)                                                  \
  setGLEntry(GLEntry::name, has(GLXCap::group) ? getEntryPoint(#listed) : nullptr);
  OV_GLX_GROUP_CALLS(OV_FILL)
#undef OV_FILL
}

void* glh_helper_glx::getEntryPoint(const char* name) const {
  return name != nullptr ? findSlot(kGLXGroups, kGLXCapCount, m_slots, name) : nullptr;
}

// For the global object this runs during static initialisation, so the GLX core entries are in the
// table before main, in time for creating the context.
glh_helper::glh_helper() { g_glh_helper_glx.create_glx(); }

glh_helper::~glh_helper() { g_glh_helper_glx.destroy_glx(); }

// The order matters: the core GL entries must be in the table before glGetString is called, the
// version and extension string must be known before groups are resolved, and the flags must be
// final before the grouped table entries are filled.
void glh_helper::init_extensions() {
  g_glh_helper_glx.init_glx_extensions();

#define OV_FILL(name) setGLEntry(GLEntry::name, glLookup(#name));
  OV_GL_CORE_CALLS(OV_FILL)
#undef OV_FILL

  const GLEntryPoints& gl = g_gl;
  auto text = [](GLenum which) {
    return reinterpret_cast<const char*>(g_gl.glGetString(which));
  };
  _sDebug::putConsole("OpenGL Vendor   string:\n  %s\n", orNull(text(GL_VENDOR)));
  _sDebug::putConsole("OpenGL Renderer string:\n  %s\n", orNull(text(GL_RENDERER)));
  m_version = parseGLVersion(text(GL_VERSION));
  _sDebug::putConsole("OpenGL Version  string:\n  %s\n", orNull(text(GL_VERSION)));
  m_extensions = text(GL_EXTENSIONS);
  printList("OpenGL EXT string:", m_extensions);

  for (unsigned i = 0; i < kGLCapCount; ++i) {
    resolveGroup(i);
  }

  // These two tests change context state instead of setting a flag. Separate specular adds the
  // highlight after texturing, so the texture does not darken it; GL_COLOR_SUM adds the secondary
  // colour when lighting is off.
  if (hasExtensionName(m_extensions, "GL_EXT_separate_specular_color")) {
    gl.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  } else {
    putVerbose("separate_specular_color: not found\n");
  }
  if (hasExtensionName(m_extensions, "GL_EXT_secondary_color")) {
    gl.glEnable(GL_COLOR_SUM);
  } else {
    putVerbose("secondary_color: not found\n");
  }

#define OV_FILL(name, group, listed) \
  setGLEntry(GLEntry::name, has(GLCap::group) ? getEntryPoint(#listed) : nullptr);
  OV_GL_GROUP_CALLS(OV_FILL)
#undef OV_FILL
}

void glh_helper::resolveGroup(unsigned index) {
  const Group& group = kGLGroups[index];
  u8 forms = advertisedForms(group, m_extensions);
  u8 core = coreForms(group, m_version);
  bool all = resolveEntries(group, forms, core, &m_slots[glgroups::firstSlot(kGLGroups, index)]);
  // Groups tested by entry points need an advertised or core form and a full set of pointers. The
  // others are judged by the extension string alone: their slots are still filled, but neither a
  // null slot nor the core version affects the flag.
  bool present = group.test == glgroups::Test::EntryPoints
                     ? (forms | core) != 0 && all
                     : anyExtensionNamed(group, m_extensions);
  m_flags[index] = present;
  if (!present) {
    reportMissing(index);
  }
  // Called for absent groups too, because some extras set a fallback. It must follow the flag
  // assignment, which the extras read and, for anisotropy, replace.
  applyGroupExtras(static_cast<GLCap>(index));
}

void glh_helper::reportMissing(unsigned index) const {
  const Group& group = kGLGroups[index];
  // Texture objects also name the single entries that are null, since the group line alone would
  // not tell which one failed.
  if (static_cast<GLCap>(index) == GLCap::texture_object) {
    unsigned first = glgroups::firstSlot(kGLGroups, index);
    for (u16 i = 0; i < group.entryCount; ++i) {
      if (m_slots[first + i] == nullptr) {
        putVerbose("%s: not found\n", group.entries[i]);
      }
    }
  }
  putVerbose("%s: not found\n", group.name);
}

void glh_helper::applyGroupExtras(GLCap cap) {
  const GLEntryPoints& gl = g_gl;
  switch (cap) {
    case GLCap::multi_texture: {
      m_textureUnits = 1;
      if (has(cap)) {
        GLint units = 0;
        gl.glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        // units stays 0 if the driver writes nothing, and any answer below 1 becomes 1, so callers
        // can count on at least one unit.
        m_textureUnits = units > 0 ? units : 1;
      }
      break;
    }
    case GLCap::texture_compression: {
      if (!has(cap)) {
        break;
      }
      putVerbose("texture_compression: found\n");
      // The list is read only when it fits the buffer; a driver with more
      // formats would otherwise write past it.
      constexpr GLint kFormats = 1024;
      GLint count = 0;
      gl.glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
      if (count <= 0 || count >= kFormats) {
        break;
      }
      static GLint formats[kFormats];
      std::memset(formats, 0, sizeof(formats));
      gl.glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats);
      // The buffer was zeroed and count is below its size, so a zero follows the last format and
      // ends the loop. With 3 formats, it prints entries 0 to 2 and stops at entry 3.
      for (GLint i = 0; i < kFormats && formats[i] != 0; ++i) {
        putVerbose(" texFormat: 0x%04x\n", static_cast<unsigned>(formats[i]));
      }
      break;
    }
    case GLCap::blend_func_separate: {
      // The wrap table follows the texture-border and mirrored-repeat support.
      // Names are matched as whole words, the first name of the string
      // included: a driver that lists border clamp first does advertise it.
      bool border = hasExtensionName(m_extensions, "GL_ARB_texture_border_clamp");
      bool mirror = hasExtensionName(m_extensions, "GL_ARB_texture_mirrored_repeat");
      // Chosen whether or not the blend group itself is present. Border clamp without mirrored
      // repeat, for example, selects wrap_tableWithBorder.
      _sRender::wrap_table = border && mirror ? _sRender::wrap_tableWithMirrorAndBorder
                             : border         ? _sRender::wrap_tableWithBorder
                             : mirror         ? _sRender::wrap_tableWithMirror
                                              : _sRender::wrap_tableNormal;
      break;
    }
    case GLCap::texture_float: {
      if (has(cap) && !hasExtensionName(m_extensions, "GL_ARB_texture_float")) {
        putVerbose("texture_float: found. but GL_ATI_texture_float\n");
      }
      break;
    }
    case GLCap::texture_filter_anisotropic: {
      unsigned index = static_cast<unsigned>(cap);
      // Replaces the flag resolveGroup just set: the extension name is not enough, the driver must
      // also report a limit above 1. A limit of 16 sets the flag and stores 16.0 and 16; a limit
      // of 1 leaves the flag clear and the stored limits as they were.
      m_flags[index] = false;
      if (!hasExtensionName(m_extensions, kGLGroups[index].forms[0].extension)) {
        break;
      }
      GLfloat greatest = 1.0f;
      GLint greatestNumber = 1;
      gl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &greatest);
      gl.glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &greatestNumber);
      if (greatestNumber > 1) {
        m_flags[index] = true;
        m_maxAnisotropy = greatest;
        m_maxAnisotropyNumber = greatestNumber;
      } else {
        putVerbose("texture_filter_anisotropic: not found\n");
      }
      break;
    }
    default:
      break;
  }
}

// Clears slots only. getEntryPoint then returns null for these names, while the pointers already
// copied into the call table stay there. In the multitexture group just the four listed names are
// cleared.
void glh_helper::term_extensions() {
  static const char* const kMultiTexture[] = {"glActiveTexture", "glClientActiveTexture",
                                              "glMultiTexCoord2f", "glMultiTexCoord2fv"};
  clearSlotsNamed(m_slots, static_cast<unsigned>(GLCap::texture_object), nullptr, 1);
  clearSlotsNamed(m_slots, static_cast<unsigned>(GLCap::multi_texture), kMultiTexture,
                  std::size(kMultiTexture));
  clearSlotsNamed(m_slots, static_cast<unsigned>(GLCap::texture_compression), nullptr, 1);
  g_glh_helper_glx.term_glx_extensions();
}

void* glh_helper::getEntryPoint(const char* name) const {
  return name != nullptr ? findSlot(kGLGroups, kGLCapCount, m_slots, name) : nullptr;
}

// Leaves the call table and the chosen wrap table alone; a caller that wants the GLX core entries
// back must run create_glx itself.
void glh_helper::reset() {
  m_extensions = nullptr;
  m_version = 0;
  std::memset(m_flags, 0, sizeof(m_flags));
  std::memset(m_slots, 0, sizeof(m_slots));
  m_textureUnits = 1;
  m_maxAnisotropy = 1.0f;
  m_maxAnisotropyNumber = 1;
  std::memset(g_glh_helper_glx.m_flags, 0, sizeof(g_glh_helper_glx.m_flags));
  std::memset(g_glh_helper_glx.m_slots, 0, sizeof(g_glh_helper_glx.m_slots));
  g_glh_helper_glx.m_extensions = nullptr;
  g_glh_helper_glx.m_version = 0;
}

}  // namespace ov
