// The ALSA sink: blocking writes to a PCM device, so the device paces the
// mixer thread.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "audio/platform/sink.h"
#include "audio/platform/vexa_mix.h"
#include "base/platform/Platform.h"

namespace vexa {

namespace {

// 50 ms is 2400 frames at 48000 Hz, the latency asked of the device.
constexpr unsigned kLatencyUs = 50000;

// Owns the PCM handle from construction until close. After an error that ALSA cannot recover from,
// m_failed stays set and later writes are dropped, which keeps the report to one.
class AlsaSink final : public Sink {
 public:
  AlsaSink(snd_pcm_t* pcm, unsigned channels, const int* portOfChannel, std::string device)
      : m_pcm(pcm), m_channels(channels), m_device(std::move(device)) {
    // Copies the map, so the caller's array need not outlive the constructor. It must hold at
    // least as many entries as there are channels.
    std::copy(portOfChannel, portOfChannel + channels, m_port);
  }
  ~AlsaSink() override { close(); }

  const char* name() const override { return "alsa"; }
  bool pacedByDevice() const override { return true; }

  void write(const s16* frames, u32 count) override {
    if (m_pcm == nullptr || m_failed) return;
    m_out.resize((size_t)count * m_channels);
    // m_port gives the mix port for each device channel: in the default order, device channel 2
    // takes port 4, the rear left.
    if (m_channels == kPortCount) {
      for (u32 i = 0; i < count; i++)
        for (unsigned c = 0; c < m_channels; c++)
          m_out[(size_t)i * m_channels + c] = frames[(size_t)i * kPortCount + m_port[c]];
    } else {
      DownmixStereo(frames, count, m_out.data());
    }
    const s16* p = m_out.data();
    snd_pcm_uframes_t left = count;
    // A write may take fewer frames than offered, so the loop goes on with the rest.
    while (left > 0) {
      snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, p, left);
      // After an underrun or a suspend, recovery returns 0; nothing is then advanced and the same
      // frames are offered again. Other errors come back negative.
      if (n < 0) n = snd_pcm_recover(m_pcm, (int)n, 1);
      if (n < 0) {
        m_failed = true;
        vud::Platform::diagnosis(vud::EL_ERROR, "audio: ALSA output %s: %s\n", m_device.c_str(),
                                 snd_strerror((int)n));
        return;
      }
      // n counts frames while p steps over samples, hence the factor.
      p += (size_t)n * m_channels;
      left -= (snd_pcm_uframes_t)n;
    }
  }

  void close() override {
    if (m_pcm == nullptr) return;
    // Waits until the queued frames have played; closing straight away would cut off the end of
    // the sound.
    snd_pcm_drain(m_pcm);
    snd_pcm_close(m_pcm);
    // Lets close run twice, as it does when the destructor follows an explicit call.
    m_pcm = nullptr;
  }

 private:
  snd_pcm_t* m_pcm;
  unsigned m_channels;
  int m_port[kPortCount] = {};
  std::string m_device;
  bool m_failed = false;
  std::vector<s16> m_out;
};

// The port each of the device's six channels plays; ALSA's usual 5.1 order
// when the device gives no map.
void PortsOfChannels(snd_pcm_t* pcm, int* port) {
  // The default device order is front left, front right, rear left, rear right, centre, low
  // frequency, written here as port numbers.
  static const int kDefault[kPortCount] = {0, 1, 4, 5, 2, 3};
  std::copy(kDefault, kDefault + kPortCount, port);
  snd_pcm_chmap_t* map = snd_pcm_get_chmap(pcm);
  if (map == nullptr) return;
  // The device's map is collected apart, so one with an unknown position or another channel count
  // leaves the default in port whole.
  int mapped[kPortCount];
  bool complete = map->channels == kPortCount;
  for (unsigned c = 0; complete && c < kPortCount; c++) {
    switch (map->pos[c]) {
      case SND_CHMAP_FL: mapped[c] = 0; break;
      case SND_CHMAP_FR: mapped[c] = 1; break;
      case SND_CHMAP_FC: mapped[c] = 2; break;
      case SND_CHMAP_LFE: mapped[c] = 3; break;
      case SND_CHMAP_RL: case SND_CHMAP_SL: mapped[c] = 4; break;
      case SND_CHMAP_RR: case SND_CHMAP_SR: mapped[c] = 5; break;
      default: complete = false; break;
    }
  }
  if (complete) std::copy(mapped, mapped + kPortCount, port);
  // The map was allocated by ALSA for the caller, who has to free it.
  std::free(map);
}

// ALSA prints its own errors on standard error; the sink reports once, in
// its own words.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void DownmixStereo(const s16* frames, u32 count, s16* out) {
  for (u32 i = 0; i < count; i++) {
    const s16* f = frames + (size_t)i * kPortCount;
    float centre = 0.7071f * f[2];
    // With front left, centre and rear left all at 20000 the sum is about 48284, which is clamped
    // to 32767.
    out[i * 2] = RoundToS16(f[0] + centre + 0.7071f * f[4]);
    out[i * 2 + 1] = RoundToS16(f[1] + centre + 0.7071f * f[5]);
  }
}

std::unique_ptr<Sink> OpenAlsaSink(const std::string& device, std::string& error) {
  static std::once_flag quiet;
  // The handler holds for the whole process, so setting it once covers every later open.
  std::call_once(quiet, [] { snd_lib_error_set_handler(Quiet); });
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (err >= 0) {
    // Six channels are tried first, then two on the same handle. The 1 before the latency lets
    // ALSA resample for a device that does not run at 48000 Hz.
    for (unsigned channels : {(unsigned)kPortCount, 2u}) {
      err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels,
                               kMixRate, 1, kLatencyUs);
      if (err < 0) continue;
      int ports[kPortCount] = {0, 1};
      if (channels == kPortCount) PortsOfChannels(pcm, ports);
      return std::make_unique<AlsaSink>(pcm, channels, ports, device);
    }
    // Reached only when both layouts were refused; err keeps the reason for the last one.
    snd_pcm_close(pcm);
  }
  error = snd_strerror(err);
  // The failed open leaves ALSA's configuration cached for nothing.
  snd_config_update_free_global();
  return nullptr;
}

}  // namespace vexa
