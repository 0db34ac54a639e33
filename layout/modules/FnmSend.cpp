/*
 * Holds the senders' two plain helpers, one reading the channel list when a sender is constructed,
 * the other placing spline keys in time, and binds the ids 700 to 712.
 */
#include "layout/modules/FnmSend.h"

#include "layout/kernel/FnkMomKinds.h"

bool _fnmReadChannels(const _fnkMomBase* module, std::vector<u32>* out) {
  const FnkMomParam p(module);
  out->clear();
  const u32 n = p.listCount(0u);
  for (u32 k = 0; k < n; ++k) {
    const u32* data = p.listData(0u, k, 1u);
    // One bad entry discards those already read, so the sender is disabled whole instead of
    // sending on part of its list.
    if (data == nullptr) {
      out->clear();
      return false;
    }
    out->push_back(data[0]);
  }
  return !out->empty();
}

std::vector<f32> _fnmSendSplineTimes(const std::vector<f32>& spans) {
  std::vector<f32> times;
  f32 time = 0.0f;
  for (f32 span : spans) {
    // Stored before adding: spans 10, 20, 5 give times 0, 10, 30, and the last span has no effect.
    times.push_back(time);
    time += span;
  }
  return times;
}

FNK_BIND_MOMENTUM_KIND(700, _fnmSendParamNormal, GetId)
FNK_BIND_MOMENTUM_KIND(701, _fnmSendParamAdd, GetId)
FNK_BIND_MOMENTUM_KIND(702, _fnmSendParamAccel, GetId)
FNK_BIND_MOMENTUM_KIND(703, _fnmSendParamSin, GetId)
FNK_BIND_MOMENTUM_KIND(704, _fnmSendParamRandomNormal, GetId)
FNK_BIND_MOMENTUM_KIND(705, _fnmSendParamRandomAdd, GetId)
FNK_BIND_MOMENTUM_KIND(706, _fnmSendParamRandomAccel, GetId)
FNK_BIND_MOMENTUM_KIND(707, _fnmSendParamRandomSin, GetId)
FNK_BIND_MOMENTUM_KIND(708, _fnmSendParamGoal, GetId)
FNK_BIND_MOMENTUM_KIND(709, _fnmSendParamAddGoal, GetId)
FNK_BIND_MOMENTUM_KIND(710, _fnmSendParamSpline, GetId)
FNK_BIND_MOMENTUM_KIND(711, _fnmSendParamRandomGoal, GetId)
FNK_BIND_MOMENTUM_KIND(712, _fnmSendParamEqualSpace, GetId)
