// Collects the kit's reports for a test: installs itself as the ORVERR
// callback while it lives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "audio/middleware/orv_err.h"

// Stores reports as strings under a mutex, so that a test can read them while other threads
// report. The constructor registers the object's own address, which is why copying is deleted. The
// destructor clears the callback and does not put an earlier one back, so two captures must not
// overlap.
class ErrCapture {
 public:
  ErrCapture() { ORVERR_SetCbErr(&ErrCapture::callback, this); }
  ~ErrCapture() { ORVERR_SetCbErr(nullptr, nullptr); }
  ErrCapture(const ErrCapture&) = delete;
  ErrCapture& operator=(const ErrCapture&) = delete;

  std::vector<std::string> texts() const {
    std::lock_guard<std::mutex> lock(m_mtx);
    return m_texts;
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(m_mtx);
    return m_texts.size();
  }
  bool has(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mtx);
    for (const std::string& t : m_texts)
      if (t == text) return true;
    return false;
  }
  std::string last() const {
    std::lock_guard<std::mutex> lock(m_mtx);
    // Empty when nothing was reported, so it can be printed in any failure message.
    return m_texts.empty() ? std::string() : m_texts.back();
  }
  void clear() {
    std::lock_guard<std::mutex> lock(m_mtx);
    m_texts.clear();
  }

 private:
  static void callback(void* obj, const char* text) {
    auto* self = static_cast<ErrCapture*>(obj);
    std::lock_guard<std::mutex> lock(self->m_mtx);
    self->m_texts.emplace_back(text);
  }
  mutable std::mutex m_mtx;
  std::vector<std::string> m_texts;
};
