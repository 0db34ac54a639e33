// The PCM output channel: pans, volume, speaker and effect sends in the talk
// library's units, as they reach the renderer and the platform's ports.
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osqrna.h"
#include "audio/middleware/osqt_hn.h"
#include "audio/middleware/tests/playback_rig.h"

namespace osqrna_test {

using playtest::Playback;
using playtest::Ring;

namespace {

// Gives each test one output channel fed by one ring, and reads back the levels that reach its
// renderer.
class OutputChannel : public ::testing::Test {
 protected:
  OutputChannel() : ring(32768) {
    OSQRNA_Init();
    SJ sj[1] = {ring.sj};
    c = OSQRNA_Create(sj, 1);
  }
  // The body runs before the members are destroyed, so the library shuts down while the ring it
  // was given still exists.
  ~OutputChannel() override { OSQRNA_Finish(); }

  // Returns the level in decibels from an input to a port of the mix. A failed lookup is recorded
  // as a test failure and does not end the test.
  float send(s32 input, s32 port) {
    float db = 0;
    EXPECT_EQ(LBRNA_GetSendLevel(OSQRNA_GetRenderer(c), input, port, &db), 0);
    return db;
  }

  Playback pb;
  Ring ring;
  OSQRNA c = nullptr;
};

}  // namespace

TEST_F(OutputChannel, PanDrivesTheFrontPairUntilASpeakerLevelIsSet) {
  ASSERT_NE(c, nullptr);
  struct Row {
    s32 pan;
    float left, right;
  };
  // The pair keeps constant power: at 0 each side has half, -3.0103 dB, and at 5 the left has a
  // quarter and the right three quarters. The left entry of the table is the distance of the pan
  // from -15, so 5 uses entry 20. Past the end, -20 is 5 away and uses entry 5, so the near side
  // drops again.
  const Row rows[] = {
      {-15, 0.0f, -192.6592f}, {15, -192.6592f, 0.0f}, {0, -3.0103f, -3.0103f},
      {-20, osqrna_pan_table[5], -192.6592f}, {20, -192.6592f, osqrna_pan_table[5]}, {5, -6.0206f, -1.2494f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pan);
    OSQRNA_SetOutPan(c, 0, row.pan);
    EXPECT_FLOAT_EQ(send(0, 0), row.left);
    EXPECT_FLOAT_EQ(send(0, 1), row.right);
    for (s32 port = 2; port < 6; port++) EXPECT_FLOAT_EQ(send(0, port), OSQRNA_SILENT_DB);
    EXPECT_EQ(OSQRNA_GetOutPan(c, 0), row.pan);
  }
  // Entry 30 belongs to the far side of a full pan and has to convert to a level of exactly 0.
  EXPECT_LE(lbrna_DbToLevel(osqrna_pan_table[30]), 0u);

  // Speaker levels are in tenths of a decibel, so -60 arrives as -6.0, and speaker 2 sits on port
  // 4. Setting one takes the front pair away from the pan.
  OSQRNA_SetSendSpeakerLevel(c, 0, 2, -60);
  EXPECT_FLOAT_EQ(send(0, 4), -6.0f);
  EXPECT_EQ(OSQRNA_GetSendSpeakerLevel(c, 0, 2), -60);
  OSQRNA_SetOutPan(c, 0, -15);
  EXPECT_EQ(OSQRNA_GetOutPan(c, 0), -15) << "stored";
  EXPECT_FLOAT_EQ(send(0, 0), osqrna_pan_table[20]) << "the pan of 5 stays";
  // The reset silences the six ports and hands control back to the pan, but the stored pan is not
  // applied by itself. The sound returns with the next OSQRNA_SetOutPan.
  OSQRNA_ResetAllSendSpeakerLevel(c);
  for (s32 port = 0; port < 6; port++) EXPECT_FLOAT_EQ(send(0, port), OSQRNA_SILENT_DB);
  OSQRNA_SetOutPan(c, 0, -15);
  EXPECT_FLOAT_EQ(send(0, 0), 0.0f) << "pan drives again";
}

TEST_F(OutputChannel, VolumeAtOrBelowMinus960IsSilent) {
  const VEXAHANDLE h = OSQRNA_GetBufferHandle(c);
  // The limit is tested one step apart: -959, or -95.9 dB, must still give the platform a non-zero
  // volume, and -960 must give 0.
  const struct {
    s32 vol;
    bool silent;
  } rows[] = {{0, false}, {-959, false}, {-960, true}, {-2000, true}};
  for (const auto& row : rows) {
    // Empties the record of platform calls, so the loop below sees only what this volume change
    // caused.
    vexa::TakeCalls();
    OSQRNA_SetOutVol(c, row.vol);
    EXPECT_EQ(OSQRNA_GetOutVol(c), row.vol);
    float db = 0;
    LBRNA_GetVolume(OSQRNA_GetRenderer(c), &db);
    if (row.silent) {
      EXPECT_FLOAT_EQ(db, -192.7f);
    }
    for (const vexa::Call& call : vexa::TakeCalls())
      if (call.id == vexa::CallId::SetChannelVolume) {
        EXPECT_EQ(call.buffer, vexa::BufferNumber(h));
        EXPECT_EQ(call.args[1] == 0, row.silent) << row.vol;
      }
  }
}

// Speaker indices 0..5 land on ports 0, 1, 4, 5, 2, 3 of the mix; effect
// slots route to ports 10..13.
TEST_F(OutputChannel, SpeakerAndEffectSendsReachTheirPorts) {
  // A constant input of 1000 makes the routing easy to read: at 0 dB a port carries either 1000 or
  // 0.
  ring.feed(std::vector<s16>(16384, 1000));
  OSQRNA_SetOutVol(c, 0);
  OSQRNA_SetPlaySw(c, 1);
  OSQRNA_Flush(c);
  OSQRNA_ExecServer();
  EXPECT_EQ(OSQRNA_GetStat(c), 2);
  const int expected[6] = {0, 1, 4, 5, 2, 3};
  for (s32 spk = 0; spk < 6; spk++) {
    // Clears the previous speaker, so that exactly one port may sound in each round.
    OSQRNA_ResetAllSendSpeakerLevel(c);
    OSQRNA_SetSendSpeakerLevel(c, 0, spk, 0);
    const std::vector<s16> mix = vexatest::Rig::render(64);
    // The mix is interleaved with kPortCount values to a frame, and the check looks at frame 32 of
    // the 64 rendered.
    for (int port = 0; port < vexa::kPortCount; port++)
      EXPECT_EQ(mix[32 * vexa::kPortCount + port], port == expected[spk] ? 1000 : 0) << spk << " " << port;
  }
  // Drops the calls made by the speaker rounds, leaving only the effect routings to be collected.
  vexa::TakeCalls();
  for (s32 slot = 0; slot < 4; slot++) {
    OSQRNA_ResetAllSendSpeakerLevel(c);
    OSQRNA_SetSendFxLevel(c, 0, slot, -30);
  }
  std::vector<s64> dests;
  for (const vexa::Call& call : vexa::TakeCalls())
    if (call.id == vexa::CallId::SetSendRouting) dests.push_back(call.args[2]);
  EXPECT_EQ(dests, (std::vector<s64>{10, 11, 12, 13}));
  s32 n = 0, rate = 0;
  OSQRNA_GetTime(c, &n, &rate);
  // Each of the six speaker rounds rendered 64 frames and the effect rounds rendered none, so the
  // time stands at 384 samples.
  EXPECT_EQ(n, 6 * 64);
  EXPECT_EQ(rate, 48000);
}

// The talk handle's send entry points: the null and unused handle texts,
// and a live handle reaching its output channel.
TEST_F(OutputChannel, TalkHandleSendEntryPoints) {
  OSQCRS_Init();
  ErrCapture err;
  // Both handles are filled in by hand. The zeroed one has used at 0 and must be refused, while
  // the live one needs only used and the output channel for these calls.
  _osq_talk unused{};
  _osq_talk live{};
  live.used = 1;
  live.rna = c;
  struct Row {
    OSQT h;
    int call;  // 0 set, 1 get, 2 reset
    const char* text;
  };
  const Row rows[] = {
      {nullptr, 0, "E2005061604 : NULL pointer is passed."},
      {nullptr, 1, "E2005061603 : NULL pointer is passed."},
      {nullptr, 2, "E2005102601 : NULL pointer is passed."},
      {&unused, 0, "E2005061608 : Invalid handle is passed."},
      {&unused, 1, "E2005061607 : Invalid handle is passed."},
      {&unused, 2, "E2005102602 : Invalid handle is passed."},
  };
  for (const Row& row : rows) {
    err.clear();
    if (row.call == 0) OSQT_SetSendSpeakerLevel(row.h, 0, 0, -30);
    if (row.call == 1) {
      // A refused get still returns a value, and that value is 0.
      EXPECT_EQ(OSQT_GetSendSpeakerLevel(row.h, 0, 0), 0);
    }
    if (row.call == 2) OSQT_ResetAllSendSpeakerLevel(row.h);
    EXPECT_TRUE(err.has(row.text)) << row.text << " got " << err.last();
  }
  err.clear();
  OSQT_SetSendSpeakerLevel(&live, 0, 3, -125);
  // The renderer keeps the full -12.5 dB, but reading it back drops the fraction: -12.5 becomes
  // -12 and is returned as -120.
  EXPECT_EQ(OSQT_GetSendSpeakerLevel(&live, 0, 3), -120) << "whole decibels, cut toward zero";
  EXPECT_FLOAT_EQ(send(0, 5), -12.5f);
  OSQT_ResetAllSendSpeakerLevel(&live);
  EXPECT_FLOAT_EQ(send(0, 5), OSQRNA_SILENT_DB);
  EXPECT_EQ(err.count(), 0u);
  OSQCRS_Finish();
}

}  // namespace osqrna_test
