/*
 * Holds the live table of GL and GLX calls and the functions that read or rewrite it by
 * enumerator. The header's entry lists are expanded here into names, reads and writes, so the
 * three stay in step with the enumeration. An address found with glLookup goes into the table
 * through setGLEntry. The table and the current look-up are globals changed without a lock.
 */
#include "engine/runtime/gl/GLEntryPoints.h"

#include "engine/runtime/gl/GLStub.h"

namespace ov {

// Built at compile time, so a static constructor elsewhere that runs early already finds stubs
// instead of null pointers.
constinit GLEntryPoints g_gl = makeGLStubTable<GLSilent>();

namespace {

constexpr const char* kEntryNames[] = {
#define OV_NAME_1(name) #name,
#define OV_NAME_3(name, group, listed) #name,
    OV_GL_CORE_CALLS(OV_NAME_1) OV_GL_GROUP_CALLS(OV_NAME_3)
    OV_GLX_CORE_CALLS(OV_NAME_1) OV_GLX_GROUP_CALLS(OV_NAME_3)
#undef OV_NAME_1
#undef OV_NAME_3
};
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == kGLEntryCount);

void* systemLookup(const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

constinit GLProcLookup g_lookup = &systemLookup;

}  // namespace

const char* glEntryName(GLEntry entry) {
  unsigned i = static_cast<unsigned>(entry);
  return i < kGLEntryCount ? kEntryNames[i] : "";
}

void* glLookup(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  return g_lookup(name);
}

GLProcLookup setGLProcLookup(GLProcLookup lookup) {
  GLProcLookup previous = g_lookup;
  // g_lookup is never left null, so glLookup can call it unchecked.
  g_lookup = lookup != nullptr ? lookup : &systemLookup;
  return previous;
}

void resetGLEntryPoints() { g_gl = makeGLStubTable<GLSilent>(); }

void* glEntryPointer(const GLEntryPoints& table, GLEntry entry) {
  switch (entry) {
#define OV_GET_1(name) \
  case GLEntry::name:  \
    return reinterpret_cast<void*>(table.name);
#define OV_GET_3(name, group, listed) OV_GET_1(name)
    OV_GL_CORE_CALLS(OV_GET_1) OV_GL_GROUP_CALLS(OV_GET_3)
    OV_GLX_CORE_CALLS(OV_GET_1) OV_GLX_GROUP_CALLS(OV_GET_3)
#undef OV_GET_1
#undef OV_GET_3
    case GLEntry::Count:
      break;
  }
  return nullptr;
}

void setGLEntry(GLEntry entry, void* pointer) {
  constexpr GLEntryPoints silent = makeGLStubTable<GLSilent>();
  // The stub comes from the same entry of a silent table, so its signature matches; for Count it
  // stays null and is stored nowhere.
  if (pointer == nullptr) {
    pointer = glEntryPointer(silent, entry);
  }
  switch (entry) {
#define OV_SET_1(name) \
  case GLEntry::name:  \
    g_gl.name = reinterpret_cast<decltype(g_gl.name)>(pointer); \
    break;
#define OV_SET_3(name, group, listed) OV_SET_1(name)
    OV_GL_CORE_CALLS(OV_SET_1) OV_GL_GROUP_CALLS(OV_SET_3)
    OV_GLX_CORE_CALLS(OV_SET_1) OV_GLX_GROUP_CALLS(OV_SET_3)
#undef OV_SET_1
#undef OV_SET_3
    case GLEntry::Count:
      break;
  }
}

}  // namespace ov
