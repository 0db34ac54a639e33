// The system object's debug overlay of frame figures: 64-frame rings with
// running sums of CPU time, GPU time, packets, used primitive vertices, frame
// time and the triangles and strips the layout runtime's immediate
// primitives queued since the last overlay (the engine counts neither); the averages are refreshed once more than 64
// frames were seen, on frames whose count has bit 2 clear, so the figures hold still enough to read.
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/text/Fix.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/render/QvPrimLow.h"

using ov::_sSystem;

namespace {

constexpr u32 kRing = 64;
constexpr float kBarPixelsPerFrameTime = 300.0f / 16666.668f;  // 300 pixels for a 60 Hz frame
constexpr float kBarHeight = 12.0f;
constexpr float kBarLength = 300.0f;

enum Figure { CPU, GPU, PACKETS, VERTICES, FRAME, POLYGONS, STRIPS, FIGURES };

struct Rings {
  u32 ring[FIGURES][kRing] = {};
  u64 sum[FIGURES] = {};
  u32 average[FIGURES] = {};
  u32 frames = 0;
};
Rings g_rings;

// A filled bar in screen pixels on the current immediate-drawing manager.
void bar(float x, float y, float length, u32 color) {
  if (length <= 0.0f || ov::_sPrimitive::pSceneManagerCurrent == nullptr) return;
  struct Vertex {
    float x, y, z;
    u32 color;
  };
  const Vertex quad[4] = {{x, y, 0, color},
                          {x, y + kBarHeight, 0, color},
                          {x + length, y, 0, color},
                          {x + length, y + kBarHeight, 0, color}};
  ov::_sPrimitive::drawPrimitive(quad, 4, ov::_sAttribute::kScreen2D, ov::_sScene::PRIM_TRIANGLE_STRIP, 0x9);
}

}  // namespace

void VudFenwirthSystem::drawPerformance(u32 column, u32 row) {
  const u32 saved = _sSystem::ulFlags & _sSystem::FLAG_MICROSECOND_TIMER;
  _sSystem::ulFlags |= _sSystem::FLAG_MICROSECOND_TIMER;

  u32 packets = 0;
  for (u32 n = 1; n < ov::_sScene::kSceneManagers; ++n) {
    if (const ov::_sSceneManager* m = ov::_sSceneManager::get(n)) packets += m->getPacketNumber();
  }
  const QvPrimitiveCounts queued = QvPrimitiveTakeCounts();
  const u32 now[FIGURES] = {
      _sSystem::ulPrevCPUTime,          _sSystem::ulPrevGPUTime, packets,      ov::_sPrimitive::getUsedVertexSize(),
      _sSystem::getFrameTimeHighPrec(), queued.polygons,         queued.strips};
  const u32 at = _sSystem::ulCount % kRing;
  for (int f = 0; f < FIGURES; ++f) {
    g_rings.sum[f] -= g_rings.ring[f][at];
    g_rings.ring[f][at] = now[f];
    g_rings.sum[f] += now[f];
  }
  if (g_rings.frames <= kRing) ++g_rings.frames;
  if (g_rings.frames > kRing && (_sSystem::ulCount & 4) == 0) {
    for (int f = 0; f < FIGURES; ++f) g_rings.average[f] = static_cast<u32>(g_rings.sum[f] / kRing);
  }

  const char* interval = (_sSystem::ulFlags & _sSystem::FLAG_NO_FRAME_SLEEP) != 0 ? "No Wait"
                         : _sSystem::ulIntervalCount >= 2                         ? "Fix 30fps"
                                                                                  : "Fix 60fps";
  const vud::Long x = static_cast<vud::Long>(column);
  const vud::Long y = static_cast<vud::Long>(row);
  ov::_sFix::put(x, y + 0, "Frame Rate Interval : %s [push w to toggle] ", interval);
  ov::_sFix::put(x, y + 1, "Polygon Number      : %8d", static_cast<int>(g_rings.average[POLYGONS]));
  ov::_sFix::put(x, y + 2, "Strip Number        : %8d", static_cast<int>(g_rings.average[STRIPS]));
  ov::_sFix::put(x, y + 3, "Packet Number       : %8d", static_cast<int>(g_rings.average[PACKETS]));
  ov::_sFix::put(x, y + 4, "Frame Time(usec)    : %8d", static_cast<int>(g_rings.average[FRAME]));
  ov::_sFix::put(x, y + 5, "CPU Time(usec)      : %8d", static_cast<int>(g_rings.average[CPU]));
  ov::_sFix::put(x, y + 6, "GPU Time(usec)      : %8d", static_cast<int>(g_rings.average[GPU]));
  ov::_sFix::put(x, y + 7, "Primitive Buffer    : %8d", static_cast<int>(g_rings.average[VERTICES]));

  // Bars right of the text (30 cells), one per figure of the last four lines.
  const float left = static_cast<float>((column + 31) * ov::_sFix::kCellWidth);
  const auto top = [&](u32 line) { return static_cast<float>((row + line) * ov::_sFix::kCellHeight + 2); };
  bar(left, top(4), g_rings.average[FRAME] * kBarPixelsPerFrameTime, 0xFF40FF40u);
  bar(left, top(5), g_rings.average[CPU] * kBarPixelsPerFrameTime, 0xFFFFFF40u);
  bar(left, top(6), g_rings.average[GPU] * kBarPixelsPerFrameTime, 0xFFFF4040u);
  const u32 capacity = ov::_sPrimitive::getVertexMaxSize();
  if (capacity != 0) bar(left, top(7), kBarLength * g_rings.average[VERTICES] / capacity, 0xFF40C0FFu);

  if (saved == 0) _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_MICROSECOND_TIMER);
}
