/*
 * Builds the per-frame rotation tables and decides which compound curves get one: those whose
 * present parts are all short plots. The constructor asks the curve for frames 0 to last, and
 * findArcs then completes the entries from the stored rotations, so it has to run once they are
 * all in.
 */
#include "anim/RotationSampleTable.h"

namespace ixo {

using ov::_sSerial::_sQuaternion;

RotationSampleTable::RotationSampleTable(const AnimCurvePrimitive& curve, u32 last)
    : RotationSampleTable(last, [&curve](float frame) {
        _sQuaternion q;
        curve.calcValue(frame, &q);
        return q;
      }) {}

void RotationSampleTable::findArcs() {
  for (u32 i = 0; i <= _last; ++i) {
    Entry& entry = _entries[i];
    // The last entry is its own neighbour: with _last = 2, entry 1 looks at 2 and entry 2 at
    // itself.
    entry.next = _entries[std::min(i + 1, _last)].rotation;
    entry.arc = shortArcBetween(entry.rotation, entry.next);
    entry.halfway = slerpOnShortArc(entry.rotation, entry.next, entry.arc, 0.5f);
  }
}

namespace curve_detail {

std::shared_ptr<const RotationSampleTable> sampledRotationTable(const AnimCurvePrimitive& curve,
                                                                const std::unique_ptr<AnimCurvePrimitive>* parts) {
  // Every outcome counts: a reader keeping the curve's former table drops it
  // whether a new one is made or none.
  RotationSampleTable::s_generation.fetch_add(1, std::memory_order_relaxed);
  u32 last = 0;
  for (u32 i = 0; i < 4; ++i) {
    const AnimCurvePrimitive* part = parts[i].get();
    if (part == nullptr) continue;
    if (part->exactSeriesType() != AnimCurveShortPlotPrimitive::kTypeId) return nullptr;
    const s32 count = static_cast<const AnimCurveShortPlotPrimitive*>(part)->_data.getSize();
    // Parts of 10, 0 and 25 samples give last = 25, hence 26 entries.
    last = std::max(last, static_cast<u32>(std::max(count, 0)));
  }
  return std::make_shared<const RotationSampleTable>(curve, last);
}

}  // namespace curve_detail

}  // namespace ixo
