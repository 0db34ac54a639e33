// The request log: off, it keeps nothing; on, every request call leaves its
// function, cue id or file, position, further words and frame, even when no sound object
// exists to play it.
#include <gtest/gtest.h>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/runtime/System.h"

namespace request_log_test {

namespace {

TEST(RequestLog, RecordsEachRequestOnlyWhileOn) {
  vrbAudio_request_add_base(0x620501, 0, false);
  EXPECT_TRUE(vrbRequestLog_entries().empty());

  const ov::_sSerial::_sVector3d at{1.0f, 2.0f, 3.0f};
  {
    audiotest::RequestLogScope log;
    ov::_sSystem::ulCount = 41;
    vrbAudio_request_add_base(0x620501, 0, false);
    ov::_sSystem::ulCount = 42;
    vrbAudio_request3d_add_base(0x31000, 0, at, false, false);
    test_request_osq("voice_a.osq", 0, 0, 0, false);
    test_request3d_osq("splash.osq", 0, 0, false, at);
    test_request_omq("", 0);

    struct Row {
      const char* call;
      u32 id;
      const char* file;
      bool positional;
      u32 frame;
    };
    const Row rows[] = {
        {"vrbAudio_request_add_base", 0x620501, "", false, 41},
        {"vrbAudio_request3d_add_base", 0x31000, "", true, 42},
        {"test_request_osq", 0, "voice_a.osq", false, 42},
        {"test_request3d_osq", 0, "splash.osq", true, 42},
        {"test_request_omq", 0, "", false, 42},
    };
    ASSERT_EQ(log.all().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
      const vrbRequestLogEntry& e = log.all()[i];
      SCOPED_TRACE(rows[i].call);
      EXPECT_STREQ(e.call, rows[i].call);
      EXPECT_EQ(e.id, rows[i].id);
      EXPECT_EQ(e.file, rows[i].file);
      EXPECT_EQ(e.positional, rows[i].positional);
      if (e.positional) {
        EXPECT_EQ(e.position.y, 2.0f);
      }
      EXPECT_EQ(e.frame, rows[i].frame);
    }
    EXPECT_EQ(log.of("test_request_osq").size(), 1u);

    // A 3D request keeps its further words: the second word, force, track.
    vrbAudio_request3d_add_base(0x31000, 7, at, true, true);
    const vrbRequestLogEntry& full = log.all().back();
    EXPECT_EQ(full.args[0], 7.0f);
    EXPECT_EQ(full.args[1], 1.0f);
    EXPECT_EQ(full.args[2], 1.0f);
    ov::_sSystem::ulCount = 0;
  }
  vrbAudio_request_add_base(0x620501, 0, false);
  EXPECT_TRUE(vrbRequestLog_entries().empty());
}

}  // namespace

}  // namespace request_log_test
