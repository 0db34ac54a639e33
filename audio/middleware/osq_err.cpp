/*
 * Reports OSQ errors by two routes. Each entry call builds its text in a local buffer, and
 * osqerr_Report gives it to the OSQ callback, if one is set, and then to the server manager's
 * error path.
 */
#include "audio/middleware/osq_err.h"

#include <cstdio>
#include <mutex>

namespace {

struct OsqErr {
  std::mutex mtx;
  ORVERR_CBFN fn = nullptr;
  void* obj = nullptr;
};

OsqErr& osqerr() {
  static OsqErr e;
  return e;
}

void osqerr_Set(ORVERR_CBFN fn, void* obj) {
  OsqErr& e = osqerr();
  std::lock_guard<std::mutex> lock(e.mtx);
  e.fn = fn;
  e.obj = obj;
}

void osqerr_Report(const char* buf) {
  OsqErr& e = osqerr();
  ORVERR_CBFN fn;
  void* obj;
  {
    // Held only while the pair is copied, so the callback may install another one or report again.
    std::lock_guard<std::mutex> lock(e.mtx);
    fn = e.fn;
    obj = e.obj;
  }
  if (fn) fn(obj, buf);
  // The text is data, never a format: file names may hold '%'.
  SVM_CallErr("%s", buf);
}

}  // namespace

// Clears the OSQ callback only; one already given to the server manager stays installed there.
void OSQERR_Init() { osqerr_Set(nullptr, nullptr); }

void OSQERR_Finish() { osqerr_Set(nullptr, nullptr); }

void OSQERR_EntryErrFunc(ORVERR_CBFN fn, void* obj) {
  osqerr_Set(fn, obj);
  SVM_SetCbErr(fn, obj);
}

void OSQERR_CallErrFunc1_(const char* text) {
  char buf[OSQERR_MAXLEN + 1];
  std::snprintf(buf, sizeof buf, "%s", text ? text : "Error");
  osqerr_Report(buf);
}

void OSQERR_CallErrFunc2_(const char* text1, const char* text2) {
  char buf[OSQERR_MAXLEN + 1];
  if (text1 == nullptr || text2 == nullptr)
    std::snprintf(buf, sizeof buf, "Error");
  else
    std::snprintf(buf, sizeof buf, "%s%s", text1, text2);
  osqerr_Report(buf);
}

void OSQERR_ItoA2(s32 a, s32 b, char* buf, s32 size) {
  if (buf == nullptr || size <= 0) return;
  // With size 4, the values 12 and 34 give "12 " and the terminating zero.
  std::snprintf(buf, (size_t)size, "%d %d", a, b);
}

void OSQERR_ItoA(s32 value, char* buf, s32 size) {
  if (buf == nullptr || size <= 0) return;
  std::snprintf(buf, (size_t)size, "%d", value);
}

void OMQERR_CallErr(const char* text) { OSQERR_CallErrFunc1_(text); }
