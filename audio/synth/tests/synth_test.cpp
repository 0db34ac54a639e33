// The synthesiser's frame against the platform library's call log: start-up,
// the voice cache, effects, the frame budget and shutdown.
#include <cstring>
#include <memory>
#include <string>

#include "audio/synth/tests/synth_rig.h"
#include "testkit/CaptureOutput.h"

namespace synth_test {

namespace {

using synthtest::Errors;
using synthtest::Rig;
using synthtest::TestClock;
using vexa::CallId;

// Start-up is driven by hand here because Rig's constructor empties the call log this test reads.
// With 32 voices the log holds 35 calls: Init at index 0, the buffers at 1 to 32 and the two
// output volumes at 33 and 34.
TEST(OrvAuStart, GameParameterCreatesEveryVoiceBufferThenTheOutputLevels) {
  ASSERT_TRUE(vexa::Configure(vexatest::Manual()));
  synthtest::Heap heap;
  OrvAuInitParameter prm = synthtest::GameParameter(heap.get());
  ASSERT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), 0);
  ASSERT_EQ(orvAu_Initialize(), 0);
  std::vector<vexa::Call> calls = vexa::TakeCalls();
  ASSERT_EQ(calls.size(), 1u + 32u + 2u);
  EXPECT_EQ(calls[0].id, CallId::Init);
  for (int i = 1; i <= 32; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].id, CallId::CreateBuffer);
    // rate, format, channels, size, memory given, flags
    EXPECT_EQ(calls[i].args, (std::vector<s64>{48000, 32, 1, 0x180000, 0, 1}));
  }
  EXPECT_EQ(calls[33].text(), "VEXAAPI_SetIOVolume(0, 4294967295) = 0");
  EXPECT_EQ(calls[34].text(), "VEXAAPI_SetIOVolume(1, 4294967295) = 0");

  // These are the values the voice setters compare against, so
  // CachedOperationsReachTheLibraryOnlyOnChange depends on them: setting 48000 or a loop end of
  // 0x180000 on a new voice makes no call there.
  for (s32 i = 0; i < 32; i++) {
    const _orvauvoice_obj& v = orvauwk.voices[i];
    SCOPED_TRACE(i);
    EXPECT_NE(v.buffer, nullptr);
    EXPECT_NE(v.memory, nullptr);
    EXPECT_EQ(v.synthParam[0], 0);
    EXPECT_EQ(v.synthParam[1], 0);
    for (int id = 4; id <= 7; id++) EXPECT_EQ(v.synthParam[id], -12000);
    EXPECT_EQ(v.synthParam[8], 0);
    EXPECT_EQ(v.synthParam[9], -12000);
    EXPECT_EQ(v.sampleRate, 48000u);
    EXPECT_EQ(v.loopStart, 0u);
    EXPECT_EQ(v.loopEnd, 0x180000u);
    EXPECT_EQ(v.endOffset, 0x180000u);
    EXPECT_EQ(v.sendRoute[0][0], 0u);
    EXPECT_EQ(v.sendRoute[0][1], 1u);
    // 0xFFFF0001 marks a slot routed nowhere. Read as a signed 32-bit number it is -65535, the
    // form in which the call log prints it.
    for (int slot = 2; slot < 7; slot++) EXPECT_EQ(v.sendRoute[0][slot], 0xFFFF0001u);
  }
  EXPECT_EQ(orvauwk.freeVoices.count, 32);
  EXPECT_EQ(orvauwk.maxProcessingUs, 4000);
  orvAu_Finalize();
  // The earlier TakeCalls emptied the log, so this one holds only what was called since, and Exit
  // must come last, after the buffers are gone.
  calls = vexa::TakeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().id, CallId::Exit);
  int destroyed = 0;
  for (const vexa::Call& c : calls) destroyed += c.id == CallId::DestroyBuffer;
  EXPECT_EQ(destroyed, 32);
  vexa::ResetConfiguration();
}

// A count of zero selects the full 64 voices but creates no buffer for them, unlike the counted
// start above.
TEST(OrvAuStart, VoiceCountZeroGivesSixtyFourVoicesWithoutBuffers) {
  Rig rig(0);
  ASSERT_EQ(rig.started(), 0);
  EXPECT_EQ(orvauwk.voiceCount, 64);
  EXPECT_EQ(orvauwk.freeVoices.count, 64);
  for (s32 i = 0; i < 64; i++) EXPECT_EQ(orvauwk.voices[i].buffer, nullptr);
}

// More voices than the synthesiser has: it starts with 64 and says so once.
TEST(OrvAuStart, AVoiceCountAboveSixtyFourIsCutAndReported) {
  for (s32 asked : {64, 65, 200}) {
    SCOPED_TRACE(asked);
    std::unique_ptr<Rig> rig;
    // The line is printed during start-up, so the rig has to be constructed inside the capture.
    // The pointer keeps it alive for the checks after it, and its destructor shuts the synthesiser
    // down before the next count is tried.
    const std::string printed = vrtest::captureStderr([&] { rig = std::make_unique<Rig>(asked); });
    ASSERT_EQ(rig->started(), 0);
    EXPECT_EQ(orvauwk.voiceCount, 64);
    const std::string line = "orvAu: " + std::to_string(asked) + " voices asked for; 64 are used";
    size_t count = 0;
    // The search resumes one character past each hit, so a line printed twice would count as 2 and
    // fail.
    for (size_t at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1)) ++count;
    EXPECT_EQ(count, asked > 64 ? 1u : 0u) << printed;
  }
}

// Parameters are checked at set-up, before any start: no heap gives -13, and a pool of 5096 bytes
// gives -1000 while 8192, twice 4096, is accepted.
TEST(OrvAuStart, RefusedParameters) {
  synthtest::Heap heap;
  OrvAuInitParameter prm = synthtest::GameParameter(nullptr);
  EXPECT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), -13);
  prm = synthtest::GameParameter(heap.get());
  prm.pcmPoolSize = 4096 + 1000;
  EXPECT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), -1000);
  prm.pcmPoolSize = 8192;
  EXPECT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), 0);
}

// No Rig here, since it would start the synthesiser. The error list is shared by all tests, so it
// is emptied first, and the callback is removed at the end.
TEST(OrvAuStart, FinalizeWhileNotStartedReportsMinusSix) {
  orvAu_SetupErrCallback([](s32 c) { Errors().push_back(c); });
  Errors().clear();
  orvAu_Finalize();
  EXPECT_EQ(Errors(), std::vector<s32>{-6});
  orvAu_SetupErrCallback(nullptr);
}

// The rig has already initialised once, so the counter stands at 2 after the second call. The
// first Finalize only lowers it and runs one more frame; the second reaches 0 and exits the
// library. The rig's destructor then finds 0 and does not finalize again, which would report -6.
TEST(OrvAuStart, SecondInitializeNeedsSecondFinalize) {
  Rig rig;
  ASSERT_EQ(orvAu_Initialize(), 0);
  vexa::TakeCalls();
  u32 frames = orvauwk.frameCount;
  orvAu_Finalize();
  EXPECT_EQ(orvauwk.frameCount, frames + 1);
  EXPECT_EQ(OrvAuInitCounter, 1);
  EXPECT_TRUE(Rig::calls(CallId::Exit).empty());
  orvAu_Finalize();
  EXPECT_EQ(OrvAuInitCounter, 0);
  EXPECT_EQ(Rig::calls(CallId::Exit).size(), 1u);
}

// With a pool the buffers take the pool's size, 0x10000, instead of the 0x1000 given per voice,
// and are logged with memory given 1 and flags 3, against 0 and 1 without a pool.
TEST(OrvAuStart, PoolModeMapsThePoolIntoEveryVoice) {
  ASSERT_TRUE(vexa::Configure(vexatest::Manual()));
  synthtest::Heap heap(1 << 20);
  OrvAuInitParameter prm = {heap.get(), 0, 2, 0x1000, 0x10000, 0x4000};
  ASSERT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), 0);
  ASSERT_EQ(orvAu_Initialize(), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(orvauwk.pcmPool) % 4096, 0u);
  EXPECT_NE(orvauwk.tmpPcmHeap, nullptr);
  std::vector<vexa::Call> made;
  for (vexa::Call& c : vexa::TakeCalls())
    if (c.id == CallId::CreateBuffer) made.push_back(c);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].args, (std::vector<s64>{48000, 32, 1, 0x10000, 1, 3}));
  // The counter must be back at 0 here, or the Initialize below would only nest instead of
  // starting afresh.
  orvAu_Finalize();
  // A pool that does not fit fails start-up with -12 and leaves nothing.
  prm.pcmPoolSize = 1 << 21;
  // 1 << 21 is twice the whole heap, yet set-up accepts it; the shortage only shows when
  // Initialize allocates.
  ASSERT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), 0);
  EXPECT_EQ(orvAu_Initialize(), -12);
  EXPECT_EQ(OrvAuInitCounter, 0);
  // Only the heap's own object remains allocated, which also shows that the successful start
  // before this one gave back its memory.
  EXPECT_EQ(orvHeap_DebugGetTotalAllocSize(heap.get()), ORVHEAP_OBJ_SIZE);
  vexa::ResetConfiguration();
}

// Of the setter calls below, only those that change a cached value may appear in the log, eleven
// lines in all and in the order made.
TEST(OrvAuVoice, CachedOperationsReachTheLibraryOnlyOnChange) {
  Rig rig;
  _orvauvoice_obj* v = orvauVoice_Attach();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 1);
  vexa::TakeCalls();
  orvauVoice_SetVolume(v, 0);            // as cached
  orvauVoice_SetVolume(v, 120);          // call
  orvauVoice_SetVolume(v, 120);          // as cached
  orvauVoice_SetPitch(v, -300);          // call
  orvauVoice_SetSynthParam(v, 3, 7);     // not passed on
  orvauVoice_SetSynthParam(v, 9, -12000);
  orvauVoice_SetSampleRate(v, 48000);
  orvauVoice_SetSampleRate(v, 22050);    // call
  orvauVoice_SetLoopEnd(v, 0x180000);
  orvauVoice_SetLoopStart(v, 64);        // call
  orvauVoice_SetEndOffset(v, 256);       // call
  orvauVoice_SetLoopState(v, 1);         // call
  orvauVoice_SetLoopState(v, 1);
  // Note-off is sent as release state 1 and cached as such, so the SetReleaseState after it makes
  // no call.
  orvauVoice_NoteOff(v);                 // call
  orvauVoice_SetReleaseState(v, 1);
  orvauVoice_SetSend(v, 0, 0, 0, 0);     // as cached
  orvauVoice_SetSend(v, 0, 0, 0, 1000);  // level only
  orvauVoice_SetSend(v, 0, 2, 0xFF, 0);  // disabled: already routed nowhere
  orvauVoice_SetSend(v, 1, 3, 4, 77);    // route and level
  // The level is still 77 in the cache, so only the routing changes and a single call is logged.
  orvauVoice_SetSend(v, 1, 3, 0xFF, 77); // disabled: routed nowhere
  std::vector<std::string> texts;
  for (const vexa::Call& c : vexa::TakeCalls()) texts.push_back(c.text());
  // The log names a buffer by its number, so the expected texts are built from the number of this
  // voice's buffer.
  u32 n = vexa::BufferNumber(v->buffer);
  auto on = [&](const std::string& rest) { return "#" + std::to_string(n) + rest; };
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "VEXAAPI_SetSynthParam(" + on(", 0, 120) = 0"),
                       "VEXAAPI_SetSynthParam(" + on(", 1, -300) = 0"),
                       "VEXAAPI_SetSampleRate(" + on(", 22050) = 0"),
                       "VEXAAPI_SetStartLoopOffset(" + on(", 64) = 0"),
                       "VEXAAPI_SetEndOffset(" + on(", 256) = 0"),
                       "VEXAAPI_SetLoopState(" + on(", 1) = 0"),
                       "VEXAAPI_SetReleaseState(" + on(", 1) = 0"),
                       "VEXAAPI_SetSendLevel(" + on(", 0, 0, 1000) = 0"),
                       "VEXAAPI_SetSendRouting(" + on(", 1, 3, 4) = 0"),
                       "VEXAAPI_SetSendLevel(" + on(", 1, 3, 77) = 0"),
                       "VEXAAPI_SetSendRouting(" + on(", 1, 3, -65535) = 0"),
                   }));
  orvauVoice_Detach(v);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_PC(), 0);
}

// Effect slots 10 to 13 appear in the library as 0 to 3. Slots 10 and 11 refuse a change of effect
// but still accept parameters, as the preset at the end shows; slot 14 does not exist. Each
// refusal reports -900.
TEST(OrvAuEffect, SlotsAndKinds) {
  Rig rig;
  orvAu_SetEffect_TALLFORGE(10, 0);
  orvAu_SetEffect_TALLFORGE(11, 0);
  orvAu_SetEffectParameter_TALLFORGE(14, 2, "abcd", 4);
  EXPECT_EQ(Errors(), (std::vector<s32>{-900, -900, -900}));
  vexa::TakeCalls();
  // Kind 12 is ignored silently: no library call, and no error either, since the count is still 3
  // at the end.
  orvAu_SetEffect_TALLFORGE(12, 12);
  EXPECT_TRUE(vexa::TakeCalls().empty());

  orvAu_SetEffect_TALLFORGE(12, 0);
  std::vector<u8> loaded = vexa::FxSlotProperty(2, 0x10002);
  ASSERT_EQ(loaded.size(), 16u);
  EXPECT_EQ(std::memcmp(loaded.data(), EAX_REVERB_EFFECT.ucData, 16), 0);
  orvAu_SetEffect_TALLFORGE(13, 11);
  loaded = vexa::FxSlotProperty(3, 0x10002);
  ASSERT_EQ(loaded.size(), 16u);
  EXPECT_EQ(std::memcmp(loaded.data(), EAX_RINGMODULATOR_EFFECT.ucData, 16), 0);

  s32 preset = 9;
  orvAu_SetEffectParameter_TALLFORGE(10, 2, &preset, 4);
  EXPECT_EQ(vexa::FxSlotProperty(0, 2), (std::vector<u8>{9, 0, 0, 0}));
  EXPECT_EQ(Errors().size(), 3u);
}

// Queues n messages carrying their order in the int value.
void queue(int n) {
  // Push returns null once all 512 messages are in use, so n must not exceed the free ones.
  for (int i = 0; i < n; i++) orvauMsg_Push(1)->intValue = i;
}

// Walks the list without taking anything off it, so it can be called between frames.
std::vector<s32> queued() {
  std::vector<s32> v;
  for (_orvaumessage_obj* m = orvauwk.queue.first; m; m = m->next) v.push_back(m->intValue);
  return v;
}

// At seven messages a frame, 20 leave 13, numbered 7 to 19. Those need two more frames, 13 to 6 to
// 0; the third is slack. The clock step is set after the rig because its constructor resets it to
// 0.
TEST(OrvAuFrame, TheBudgetLeavesTheRestQueuedInOrder) {
  Rig rig;
  orvAu_SetMaxProcessingTime_TALLFORGE(6000);
  TestClock::step = 1000;  // each message takes a millisecond
  queue(20);
  orvAu_ExecuteMain();
  std::vector<s32> rest = queued();
  // The seventh message takes the frame past 6000 microseconds.
  ASSERT_EQ(rest.size(), 13u);
  for (int i = 0; i < 13; i++) EXPECT_EQ(rest[i], 7 + i);
  EXPECT_EQ(orvauwk.freeMessages.count, 512 - 13);
  orvAu_ExecuteMain();
  orvAu_ExecuteMain();
  orvAu_ExecuteMain();
  EXPECT_TRUE(queued().empty());
}

// A budget of 0 is already spent after the first message, yet that one is carried out, so the
// queue shrinks 3, 2, 1, 0 and cannot stall.
TEST(OrvAuFrame, NoBudgetCarriesOutOneMessagePerFrame) {
  Rig rig;
  orvAu_SetMaxProcessingTime_TALLFORGE(0);
  TestClock::step = 1;
  queue(3);
  for (int left = 2; left >= 0; left--) {
    orvAu_ExecuteMain();
    EXPECT_EQ(orvauwk.queue.count, left);
  }
  EXPECT_EQ(orvauwk.queue.count, 0);
}

// No frame step runs between the pushes, so nothing returns to the free list. The failed push is a
// warning, not an error.
TEST(OrvAuFrame, AFullQueueDropsTheCommandWithMinusTwentyOne) {
  Rig rig;
  queue(512);
  EXPECT_EQ(orvauMsg_Push(1), nullptr);
  EXPECT_EQ(synthtest::Warnings(), std::vector<s32>{-21});
}

// Positions beyond the left end are clamped to it. The centre gives each side 0.7071, whose
// squares add up to 1, so the power stays constant.
TEST(OrvAuPan, Positions) {
  f32 l, r;
  orvAu_Calculate2DPanpot(-5.0f, &l, &r);
  EXPECT_FLOAT_EQ(l, 1.0f);
  EXPECT_NEAR(r, 0.0f, 1e-6);
  orvAu_Calculate2DPanpot(0.0f, &l, &r);
  EXPECT_NEAR(l, 0.70710678f, 1e-6);
  EXPECT_NEAR(r, 0.70710678f, 1e-6);
  f32 g[4];
  orvAu_Calculate3DPanpot(1.0f, 1.0f, &g[0], &g[1], &g[2], &g[3]);
  EXPECT_NEAR(g[0], 0.0f, 1e-6);
  EXPECT_NEAR(g[1], 1.0f, 1e-6);
  EXPECT_NEAR(g[2], 0.0f, 1e-6);
  EXPECT_NEAR(g[3], 0.0f, 1e-6);
}

}  // namespace

}  // namespace synth_test
