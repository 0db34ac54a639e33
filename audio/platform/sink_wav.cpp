// The WAV sink: the mix as a six-channel extensible WAV file. The header is
// written with zero sizes at open, brought up to date after every second of
// the mix and completed at close, so a file cut short by a kill reads as a
// WAV of all but its last second.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/platform/sink.h"
#include "audio/platform/vexa_wav.h"
#include "base/platform/Platform.h"

namespace vexa {

namespace {

class WavSink final : public Sink {
 public:
  WavSink(FILE* fp, std::string path) : m_fp(fp), m_path(std::move(path)) {}
  ~WavSink() override { close(); }

  const char* name() const override { return "wav"; }

  void write(const s16* frames, u32 count) override {
    if (m_fp == nullptr || m_failed) return;
    u64 bytes = (u64)count * kWavBlockAlign;
    if (m_dataBytes + bytes > kWavMaxData) {
      report("is full; the rest of the mix is dropped");
      return;
    }
    m_bytes.resize(bytes);
    for (u64 i = 0; i < (u64)count * kWavChannels; i++) PutLe16(&m_bytes[i * 2], (u16)frames[i]);
    if (std::fwrite(m_bytes.data(), 1, bytes, m_fp) != bytes) {
      report(std::strerror(errno));
      return;
    }
    m_dataBytes += bytes;
    if (m_dataBytes - m_headerBytes >= kBytesPerSecond) updateHeader();
  }

  void close() override {
    if (m_fp == nullptr) return;
    updateHeader();
    if (std::fclose(m_fp) != 0) report(std::strerror(errno));
    m_fp = nullptr;
  }

 private:
  static constexpr u64 kBytesPerSecond = (u64)kWavRate * kWavBlockAlign;

  // The samples reach the file before the header that counts them, so the
  // header never claims more than the file holds. Written at its offset,
  // leaving the stream where the samples go on.
  void updateHeader() {
    m_headerBytes = m_dataBytes;
    u8 header[kWavHeaderSize];
    WavHeader(header, (u32)m_dataBytes);
    if (std::fflush(m_fp) != 0 || pwrite(fileno(m_fp), header, sizeof header, 0) != (ssize_t)sizeof header)
      report(std::strerror(errno));
  }

  void report(const char* why) {
    if (m_failed) return;
    m_failed = true;
    vud::Platform::diagnosis(vud::EL_ERROR, "audio: WAV output %s: %s\n", m_path.c_str(), why);
  }

  FILE* m_fp;
  std::string m_path;
  u64 m_dataBytes = 0;
  u64 m_headerBytes = 0;  // the data size the file's header holds
  bool m_failed = false;
  std::vector<u8> m_bytes;
};

}  // namespace

void PutLe16(u8* p, u16 v) {
  p[0] = (u8)v;
  p[1] = (u8)(v >> 8);
}

void PutLe32(u8* p, u32 v) {
  PutLe16(p, (u16)v);
  PutLe16(p + 2, (u16)(v >> 16));
}

void WavHeader(u8* out, u32 dataBytes) {
  // The PCM sub-format id of the extensible format.
  static const u8 kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  std::memcpy(out + 0, "RIFF", 4);
  PutLe32(out + 4, kWavHeaderSize - 8 + dataBytes);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  PutLe32(out + 16, 40);
  PutLe16(out + 20, 0xFFFE);
  PutLe16(out + 22, kWavChannels);
  PutLe32(out + 24, kWavRate);
  PutLe32(out + 28, kWavRate * kWavBlockAlign);
  PutLe16(out + 32, kWavBlockAlign);
  PutLe16(out + 34, 16);
  PutLe16(out + 36, 22);
  PutLe16(out + 38, 16);
  PutLe32(out + 40, kWavChannelMask);
  std::memcpy(out + 44, kPcmSubFormat, 16);
  std::memcpy(out + 60, "data", 4);
  PutLe32(out + 64, dataBytes);
}

std::unique_ptr<Sink> OpenWavSink(const std::string& path, std::string& error) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  u8 header[kWavHeaderSize];
  WavHeader(header, 0);
  if (std::fwrite(header, 1, sizeof header, fp) != sizeof header) {
    error = std::strerror(errno);
    std::fclose(fp);
    return nullptr;
  }
  return std::make_unique<WavSink>(fp, path);
}

}  // namespace vexa
