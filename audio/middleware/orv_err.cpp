/*
 * Funnels the error texts of the kit into one installed callback. The SVM and SJERR calls format
 * or join their text and pass it to ORVERR_CallErr, which drops it at level -1 and otherwise calls
 * the callback on the reporting thread.
 */
#include "audio/middleware/orv_err.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

void orverr_Ignore(void*, const char*) {}

// The callback and its object change together, so they are read as a pair
// under a lock; the callback itself runs outside it.
struct OrvErr {
  std::mutex mtx;
  ORVERR_CBFN fn = orverr_Ignore;
  void* obj = nullptr;
  std::atomic<s32> level{0};
};

OrvErr& orverr() {
  // Built on first use, so a report made during static initialisation already finds a working
  // object.
  static OrvErr e;
  return e;
}

}  // namespace

void ORVERR_SetCbErr(ORVERR_CBFN fn, void* obj) {
  OrvErr& e = orverr();
  std::lock_guard<std::mutex> lock(e.mtx);
  e.fn = fn ? fn : orverr_Ignore;
  e.obj = obj;
}

void ORVERR_CallErr(const char* text) {
  OrvErr& e = orverr();
  if (text == nullptr || e.level.load(std::memory_order_relaxed) == -1) return;
  // Copied out under the lock so that the callback may itself report or install another callback
  // without deadlock.
  ORVERR_CBFN fn;
  void* obj;
  {
    std::lock_guard<std::mutex> lock(e.mtx);
    fn = e.fn;
    obj = e.obj;
  }
  fn(obj, text);
}

void ORVERR_SetErrNotifLevel(s32 level) { orverr().level.store(level, std::memory_order_relaxed); }

s32 ORVERR_GetErrNotifLevel() { return orverr().level.load(std::memory_order_relaxed); }

void SVM_CallErr(const char* format, ...) {
  if (format == nullptr) return;
  char buf[SVM_ERR_MAXLEN + 1];
  va_list args;
  va_start(args, format);
  // Cuts the text to 127 characters and always ends it with a zero.
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  ORVERR_CallErr(buf);
}

void SVM_CallErr1(const char* text) {
  if (text == nullptr) return;
  SVM_CallErr("%s", text);
}

void SVM_CallErr2(const char* text1, const char* text2) {
  SVM_CallErr("%s%s", text1 ? text1 : "", text2 ? text2 : "");
}

void SVM_SetCbErr(ORVERR_CBFN fn, void* obj) { ORVERR_SetCbErr(fn, obj); }

void SJERR_CallErr(const char* text) { SVM_CallErr1(text); }
