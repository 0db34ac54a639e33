// omqmux: a header and a packet assembled by hand anchor the writer; the tool
// writes what the library writes; refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/omqmux/omqmux.h"
#include "testkit/TempDir.h"

namespace omqmux_test {

namespace {

using Bytes = std::vector<u8>;

// Encodes a sine wave at 48000 Hz. The seed shifts the wave, so streams with different seeds
// differ, while equal arguments give the same samples. A failed encode is recorded as a test
// failure, but the function still returns.
Bytes Stream(s32 nch, s32 frames, u32 seed) {
  std::vector<s16> pcm((size_t)frames * nch);
  for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (s16)(8000 * std::sin(0.01 * (double)(i + seed)));
  osqenc::Params p;
  p.nch = nch;
  p.sfreq = 48000;
  Bytes out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), frames, out, error)) << error;
  return out;
}

// Overwrites in place; the range must already lie inside b.
void Put(Bytes& b, size_t at, std::initializer_list<u8> bytes) {
  for (u8 x : bytes) b[at++] = x;
}

// Gives the command's exit status, or -1 when it did not exit normally, so a crash cannot pass for
// one of the tool's own statuses.
int RunShell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives no bytes, which then fails the comparison with the expected
// ones.
Bytes Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// One phrase of one mono track of 320 samples, byte by byte.
TEST(OmqMux, HandAssembledFile) {
  const Bytes s = Stream(1, 320, 0);
  // The stream and two 16-byte packet headers must fit one sector; only then is the file 6144 +
  // 2048 = 8192 bytes, as laid out below.
  ASSERT_LT(s.size(), 2048u - 32u);
  Bytes want(8192, 0);
  // 0x17F8 is 6136, the header's 6144 bytes less the 8 of the id and this field.
  Put(want, 0x00, {'O', 'M', 'Q', 'F', 0x00, 0x00, 0x17, 0xF8});
  Put(want, 0x18, {0x00, 0x01});
  Put(want, 0x20, {0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x40});  // 6144, 2048, 320
  Put(want, 0x30, {0x01});                                                                    // one song
  Put(want, 0x38, {0x00, 0x00, 0x00, 0x01});                                                  // 0, 1, 0, 0
  Put(want, 0x40, {0x01});                                                                    // one track
  Put(want, 0x48, {0x00, 0x00, 0xBB, 0x80, 0x01});                                            // 48000 Hz, mono
  // Six characters from 6138 end exactly at 6144, where the first packet begins.
  Put(want, 6138, {'(', 'c', ')', 'O', 'R', 'V'});
  const u32 n = (u32)s.size();
  // The size field holds n + 8 and the length field n, both with the high byte first: for n = 1000
  // they end in 03 F0 and 03 E8.
  Put(want, 6144, {'O', 'M', 'Q', 'P', 0x00, 0x00, (u8)((n + 8) >> 8), (u8)(n + 8), 0x00, 0x00, (u8)(n >> 8), (u8)n});
  std::copy(s.begin(), s.end(), want.begin() + 6160);
  // With no payload, the size counts only the 8 header bytes after it. The rest of the sector
  // stays zero.
  Put(want, 6160 + n, {'O', 'M', 'Q', 'E', 0x00, 0x00, 0x00, 0x08});
  Bytes got;
  std::string error;
  ASSERT_TRUE(omqmux::write({{{s}}}, {}, got, error)) << error;
  EXPECT_EQ(got, want);
}

// Packets go round-robin; a track's last packet keeps its stream's tail; the
// tool writes the library's bytes, and the same input the same bytes.
TEST(OmqMux, ToolWritesWhatTheLibraryWrites) {
  vrtest::TempDir dir;
  std::vector<omqmux::Phrase> phrases(2);
  std::string args;
  for (s32 p = 0; p < 2; p++) {
    for (s32 t = 0; t < 3; t++) {
      // The second phrase is 100 frames longer and all six seeds differ, so swapped tracks or
      // phrases would change the bytes.
      phrases[p].tracks.push_back(Stream(2, 2000 + 100 * p, (u32)(10 * p + t)));
      const std::string name = dir.write("p" + std::to_string(p) + "t" + std::to_string(t), phrases[p].tracks.back());
      // The quote opens before track 0 and closes after track 2, so the shell passes each phrase
      // as one comma-separated argument.
      args += (t ? "," : " '") + name + (t == 2 ? "'" : "");
    }
  }
  omqmux::Options options;
  // Small enough to cut each stream into several packets, which the round-robin check below needs.
  options.payload = 1000;
  Bytes lib, again;
  std::string error;
  ASSERT_TRUE(omqmux::write(phrases, options, lib, error)) << error;
  ASSERT_TRUE(omqmux::write(phrases, options, again, error)) << error;
  EXPECT_EQ(lib, again);
  EXPECT_EQ(lib.size() % 2048, 0u);
  // The first packets of phrase 0: tracks 0, 1, 2, 0, ...
  for (s32 k = 0, at = 6144; k < 4; k++) {
    EXPECT_EQ(lib[(size_t)at + 8], k % 3) << k;
    // Bytes 6 and 7 are the low half of the packet's size, enough for packets this small. A size
    // of 1008 moves at by 1016.
    at += 8 + (lib[(size_t)at + 6] << 8 | lib[(size_t)at + 7]);
  }
  const std::string out = dir.file("out.omq");
  ASSERT_EQ(RunShell("'" + std::string(OMQMUX_PATH) + "' -o '" + out + "' --payload 1000" + args), 0);
  EXPECT_EQ(Slurp(out), lib);
  // An input that cannot be read ends with status 1, an unknown fault name below with 2. The
  // messages are expected, so they are discarded.
  EXPECT_EQ(RunShell("'" + std::string(OMQMUX_PATH) + "' -o '" + out + "' '" + dir.file("missing") + "' 2> /dev/null"),
            1);
  EXPECT_EQ(RunShell("'" + std::string(OMQMUX_PATH) + "' -o '" + out + "' --break nonsense" + args + " 2> /dev/null"),
            2);
}

// Each row is refused for its own reason; 63 and 33 lie just outside the limits of 64 and 32. A
// refusal must give a reason and leave the output alone.
TEST(OmqMux, RefusedInputs) {
  const Bytes s = Stream(1, 320, 0);
  struct {
    const char* name;
    std::vector<omqmux::Phrase> phrases;
    s32 payload;
  } rows[] = {
      {"no phrase", {}, 2048},
      {"no track", {{{}}}, 2048},
      {"not a stream", {{{Bytes(64, 7)}}}, 2048},
      {"track counts differ", {{{s}}, {{s, s}}}, 2048},
      {"payload too small", {{{s}}}, 63},
      {"33 tracks", {{std::vector<Bytes>(33, s)}}, 2048},
  };
  for (auto& r : rows) {
    // A recognisable content, so that clearing or partly writing the output would show.
    Bytes out{1};
    std::string error;
    omqmux::Options options;
    options.payload = r.payload;
    EXPECT_FALSE(omqmux::write(r.phrases, options, out, error)) << r.name;
    EXPECT_FALSE(error.empty()) << r.name;
    EXPECT_EQ(out, Bytes{1}) << r.name;
  }
}

}  // namespace omqmux_test
