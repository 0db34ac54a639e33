// The null sink: takes the mix and drops it. Paced by the library's clock, so
// the cursors move as they would on a device.
#include "audio/platform/sink.h"

namespace vexa {

namespace {

class NullSink final : public Sink {
 public:
  const char* name() const override { return "null"; }
  void write(const s16*, u32) override {}
};

}  // namespace

std::unique_ptr<Sink> MakeNullSink() { return std::make_unique<NullSink>(); }

}  // namespace vexa
