// ov::glh_util: small GL utilities shared by the loader and the renderer.
#pragma once

namespace ov {

class glh_util {
 public:
  // Prints each piece of text between separators as "  %s" on the engine
  // console (an extension string, one name a line).
  static void putConsoleSeparate(const char* text, char separator);
};

// The one utility object.
glh_util& sGetGLU();

}  // namespace ov
