// Reads back what GL holds of a DDS image and compares it with the writer's
// bytes: every uploaded level of every face of the texture bound to `target`
// (GL_TEXTURE_2D or the cube map), pack alignment 1. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/gl/DdsFormat.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/tools/DdsWriter.h"

namespace vrtest {

inline void expectLevels(const ov::dds::Header& header, unsigned target, const std::string& what,
                         const ov::dds::Content& content = {}) {
  namespace dds = ov::dds;
  const dds::Format format = dds::describe(header);
  const bool cube = dds::isCubeMap(header);
  for (u32 face = 0; face < (cube ? 6u : 1u); ++face) {
    const unsigned t = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + face : target;
    for (u32 level = 0; level < dds::levelCount(header); ++level) {
      if (!dds::levelOf(format, header.width, header.height, level).uploadable) continue;
      const std::vector<u8> want = dds::levelBytes(header, content, face, level);
      std::vector<u8> got(want.size(), 0);
      if (format.compressed) {
        ov::g_gl.glGetCompressedTexImageARB(t, static_cast<GLint>(level), got.data());
      } else {
        ov::g_gl.glGetTexImage(t, static_cast<GLint>(level), format.format, format.type, got.data());
      }
      EXPECT_EQ(got, want) << what << " face " << face << " level " << level;
    }
  }
}

}  // namespace vrtest
