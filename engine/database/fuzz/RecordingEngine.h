// What the database fuzz targets run on: the reflection library with the
// record classes, the engine console dropped, and a recording driver that
// claims the GL version and extensions given. Made once, kept for the
// program's life. Header only.
#pragma once

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"

namespace vrfuzz {

// `prepare` may set the recorder's answers before the extensions are read.
template <typename Prepare>
ov::GLRecorder* startRecordingEngine(const char* version, const char* extensions, Prepare prepare) {
  palvoren::System::initializeSystem(0, nullptr);
  ov::_sDebug::setConsoleSink(nullptr);
  auto* made = new ov::GLRecorder;
  made->glStrings[GL_VERSION] = version;
  made->glStrings[GL_EXTENSIONS] = extensions;
  prepare(*made);
  ov::g_glh_helper.init_extensions();
  return made;
}

inline ov::GLRecorder* startRecordingEngine(const char* version, const char* extensions) {
  return startRecordingEngine(version, extensions, [](ov::GLRecorder&) {});
}

}  // namespace vrfuzz
