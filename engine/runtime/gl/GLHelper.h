// What the GL and GLX drivers offer: ov::g_glh_helper (OpenGL) and
// ov::g_glh_helper_glx (GLX) hold one flag per capability group, the entry
// points of each group, and a few driver limits. init_extensions runs once the
// window's context is current; the flags then stay fixed.
//
// A group's flag is set only when the driver advertises it: its extension
// appears in the extension string (the GLX extension string for GLX groups),
// or, for a group whose functions are core, the context's GL version includes
// it. A group found by its entry points additionally needs every entry point
// to resolve. The system's loader answers any name, so a resolved pointer on
// its own proves nothing.
//
// Thread rules: main thread only; written during graphics start, read after.
#pragma once

#include "base/platform/Types.h"
#include "engine/runtime/gl/GLCapabilities.h"
#include "engine/runtime/gl/GLGroups.h"

namespace ov {

// Forms of an entry-point name the resolver may ask for, in its order of
// preference: name + "ARB", name + "EXT", the name itself.
enum GLNameForm : u8 {
  kFormARB = 0x1,
  kFormEXT = 0x2,
  kFormBare = 0x4,
  kFormAll = kFormARB | kFormEXT | kFormBare,
};

// Resolves one entry point through glLookup: asks for the allowed forms in the
// order ARB, EXT, bare and stores the first answer that is not null. A name
// that already ends in a vendor suffix ("glGenProgramsARB",
// "glXSwapIntervalSGI") is asked for only as it is. Does nothing when out or
// name is null; stores null and reports " %s: now found." when nothing
// resolves.
void sGLH_GET_EXTPROC_notype(void** out, const char* name, u8 forms = kFormAll);

// True when `name` is one whole blank-separated word of `list`. A null list
// has no names.
bool hasExtensionName(const char* list, const char* name);

// "4.5 (Compatibility Profile) Mesa" -> 0x0405; 0 for null or unreadable text.
u16 parseGLVersion(const char* text);

class glh_helper_glx {
 public:
  // Fills the GLX entries of the call table by their exact names.
  void create_glx();
  // Puts the GLX entries back to their do-nothing stubs.
  void destroy_glx();
  // Reads and reports the GLX strings, then sets the GLX group flags.
  void init_glx_extensions();
  void term_glx_extensions() {}

  bool has(GLXCap cap) const { return m_flags[static_cast<unsigned>(cap)]; }
  // The GLX version of the display as 0xMMmm (0 when unknown); from 1.3 on
  // frame-buffer configurations and pbuffers are GLX's own calls.
  u16 getVersion() const { return m_version; }
  // The GLX extension string of the display's default screen (not copied).
  const char* getExtensionString() const { return m_extensions; }
  // The slot of a GLX group's entry point (by its listed name), or null.
  void* getEntryPoint(const char* name) const;

 private:
  friend class glh_helper;
  bool m_flags[kGLXCapCount] = {};
  void* m_slots[glgroups::kGLXSlotCount] = {};
  const char* m_extensions = nullptr;
  u16 m_version = 0;
};

class glh_helper {
 public:
  glh_helper();
  ~glh_helper();
  glh_helper(const glh_helper&) = delete;
  glh_helper& operator=(const glh_helper&) = delete;

  // Fills the call table and both objects; the window's context must be
  // current. Nothing here fails: a missing group keeps its flag clear.
  void init_extensions();
  // Clears the texture-object, multitexture and texture-compression slots;
  // the flags keep their values.
  void term_extensions();

  bool has(GLCap cap) const { return m_flags[static_cast<unsigned>(cap)]; }
  // The GL_EXTENSIONS string as the driver returned it (not copied).
  const char* getExtensionString() const { return m_extensions; }
  // The context's GL version as 0xMMmm.
  u16 getGLVersion() const { return m_version; }
  // GL_MAX_TEXTURE_UNITS with multi_texture, else 1.
  s32 getTextureUnitNumber() const { return m_textureUnits; }
  // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT as float and as integer (1 by default).
  f32 getMaxAnisotropy() const { return m_maxAnisotropy; }
  s32 getMaxAnisotropyNumber() const { return m_maxAnisotropyNumber; }
  // The slot of a group's entry point (by its listed name), or null.
  void* getEntryPoint(const char* name) const;

  // Back to the state before init_extensions (flags clear, slots null); for
  // tests that run the loader more than once.
  void reset();

 private:
  void resolveGroup(unsigned group);
  void applyGroupExtras(GLCap cap);
  void reportMissing(unsigned group) const;

  const char* m_extensions = nullptr;
  u16 m_version = 0;
  bool m_flags[kGLCapCount] = {};
  void* m_slots[glgroups::kGLSlotCount] = {};
  s32 m_textureUnits = 1;
  f32 m_maxAnisotropy = 1.0f;
  s32 m_maxAnisotropyNumber = 1;
};

extern glh_helper g_glh_helper;
extern glh_helper_glx g_glh_helper_glx;

}  // namespace ov
