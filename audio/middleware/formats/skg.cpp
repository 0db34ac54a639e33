/*
 * Hashes a key string into three 16-bit key values. One error callback, shared by the whole
 * process together with the init count, sits behind a mutex. SKG_GenerateKey reports a null output
 * through it before writing anything.
 */
#include "audio/middleware/formats/skg.h"

#include <mutex>

namespace {

struct Skg {
  std::mutex mtx;
  s32 init_cnt = 0;
  SKG_ERRFN fn = SKG_NopFunc;
  void* obj = nullptr;
};

Skg& skg() {
  static Skg s;
  return s;
}

constexpr u64 kFnvBasis = 0xCBF29CE484222325ull;
constexpr u64 kFnvPrime = 0x100000001B3ull;

}  // namespace

void SKG_NopFunc(void*, const char*) {}

void SKG_Init() {
  Skg& s = skg();
  std::lock_guard<std::mutex> lock(s.mtx);
  if (s.init_cnt++ == 0) {
    s.fn = SKG_NopFunc;
    s.obj = nullptr;
  }
}

void SKG_Finish() {
  Skg& s = skg();
  std::lock_guard<std::mutex> lock(s.mtx);
  if (s.init_cnt > 0 && --s.init_cnt == 0) {
    s.fn = SKG_NopFunc;
    s.obj = nullptr;
  }
}

void SKG_EntryErrFunc(SKG_ERRFN fn, void* obj) {
  Skg& s = skg();
  std::lock_guard<std::mutex> lock(s.mtx);
  s.fn = fn ? fn : SKG_NopFunc;
  s.obj = obj;
}

// Copies the callback out and calls it with the lock released: the mutex is not recursive, so a
// callback that enters SKG_EntryErrFunc would otherwise lock it twice.
void SKG_CallErrFunc(const char* text) {
  Skg& s = skg();
  SKG_ERRFN fn;
  void* obj;
  {
    std::lock_guard<std::mutex> lock(s.mtx);
    fn = s.fn;
    obj = s.obj;
  }
  fn(obj, text);
}

s32 SKG_GenerateKey(const char* str, u16* k0, u16* km, u16* ka) {
  if (k0 == nullptr || km == nullptr || ka == nullptr) {
    SKG_CallErrFunc("SKG_GenerateKey : NULL pointer is passed.");
    return -1;
  }
  if (str == nullptr || *str == '\0') {
    *k0 = *km = *ka = 0;
    return 0;
  }
  u64 h = kFnvBasis;
  for (const char* p = str; *p; p++) {
    // The cast keeps a negative char from sign-extending over the upper hash bits.
    h ^= (u8)*p;
    h *= kFnvPrime;
  }
  *k0 = (u16)h;
  *km = (u16)(((h >> 16) & 0xFFFC) | 1);
  *ka = (u16)((h >> 32) | 1);
  return 0;
}

s32 SKG_GetDefKey(u16* k0, u16* km, u16* ka) { return SKG_GenerateKey(SKG_DEFAULT_KEY_STRING, k0, km, ka); }
