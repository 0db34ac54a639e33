// Where the mix goes: one interface, one file per sink (sink_alsa.cpp,
// sink_wav.cpp, sink_null.cpp).
//
// A sink takes frames of six interleaved signed 16-bit channels at 48000 Hz in
// port order (front left, front right, centre, low frequency, rear left, rear
// right). Only the mixer's thread (or the caller of the manual clock) writes
// to it; sinks hold no lock of the library's. A sink never fails a write: an
// output error is reported once through vud::Platform::diagnosis and the rest
// is dropped.
#pragma once

#include <memory>
#include <string>

#include "base/platform/Types.h"

namespace vexa {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual const char* name() const = 0;
  virtual void write(const s16* frames, u32 count) = 0;
  // True when write blocks at the device's pace; other sinks are paced by the
  // library's clock.
  virtual bool pacedByDevice() const { return false; }
  // Flushes and finishes the output (a WAV file's header); the destructor
  // does it too.
  virtual void close() {}
};

std::unique_ptr<Sink> MakeNullSink();

// Six-channel extensible WAV (channel mask 0x3F, so the file's channel order
// is the port order); the header's sizes are completed at close. Null with a
// reason in error when the file cannot be created.
std::unique_ptr<Sink> OpenWavSink(const std::string& path, std::string& error);

// The ALSA device: 16-bit at 48000 Hz, six channels in the device's own
// channel order when it takes six, else two with this downmix (clamped):
//   left  = front left  + 0.7071 × centre + 0.7071 × rear left
//   right = front right + 0.7071 × centre + 0.7071 × rear right
// The low-frequency channel is dropped from the downmix. Null with a reason
// in error when the device does not open.
std::unique_ptr<Sink> OpenAlsaSink(const std::string& device, std::string& error);
// The downmix above: count frames of six channels into count frames of two.
void DownmixStereo(const s16* frames, u32 count, s16* out);

}  // namespace vexa
