/*
 * Requests are appended to one shared list while the switch is on; calls with extra numbers append
 * first, then fill those in on the new last entry.
 */
#include "audio/frontend/vrb_request_log.h"

#include "engine/runtime/System.h"

namespace {

bool g_bOn = false;

// Built on first use, so a call during another file's static initialisation still finds a
// constructed list.
std::vector<vrbRequestLogEntry>& entries() {
  static std::vector<vrbRequestLogEntry> list;
  return list;
}

// Keeps the `call` pointer without copying its text, so it must outlive the entry; `name` is
// copied, null becoming empty.
void add(const char* call, u32 id, const char* name, const ov::_sSerial::_sVector3d* position) {
  vrbRequestLogEntry e{call, id, name != nullptr ? name : "", position != nullptr,
                       position != nullptr ? *position : ov::_sSerial::_sVector3d::zero, ov::_sSystem::ulCount};
  entries().push_back(std::move(e));
}

}  // namespace

void vrbRequestLog_enable(bool on) { g_bOn = on; }
// The live list, not a snapshot: a later append may move its entries.
const std::vector<vrbRequestLogEntry>& vrbRequestLog_entries() { return entries(); }
void vrbRequestLog_clear() { entries().clear(); }

void vrbRequestLog_cue(const char* call, u32 id, const ov::_sSerial::_sVector3d* position) {
  if (g_bOn) add(call, id, nullptr, position);
}

void vrbRequestLog_cue3d(const char* call, u32 id, const ov::_sSerial::_sVector3d& position, float a, float b,
                         float c) {
  if (!g_bOn) return;
  add(call, id, nullptr, &position);
  vrbRequestLogEntry& e = entries().back();
  e.args[0] = a;
  e.args[1] = b;
  e.args[2] = c;
}

void vrbRequestLog_file(const char* call, const char* name, const ov::_sSerial::_sVector3d* position) {
  if (g_bOn) add(call, 0, name, position);
}

void vrbRequestLog_args(const char* call, u32 id, const char* name, float a, float b, float c) {
  if (!g_bOn) return;
  add(call, id, name, nullptr);
  vrbRequestLogEntry& e = entries().back();
  e.args[0] = a;
  e.args[1] = b;
  e.args[2] = c;
}
