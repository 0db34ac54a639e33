// Collects what the engine console prints while it lives: installs a
// capturing sink on construction and puts the previous sink back on
// destruction. Header only; one capture at a time.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Debug.h"

namespace vrtest {

class ConsoleCapture {
 public:
  ConsoleCapture() : m_previous(ov::_sDebug::setConsoleSink(&ConsoleCapture::sink)) { clear(); }
  ~ConsoleCapture() { ov::_sDebug::setConsoleSink(m_previous); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Every message so far, in order.
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> hold(mutex());
    return store();
  }
  // True when some message contains the text.
  bool contains(const std::string& text) const {
    for (const std::string& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(mutex());
    store().clear();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& store() {
    static std::vector<std::string> s;
    return s;
  }
  static void sink(const char* text) {
    std::lock_guard<std::mutex> hold(mutex());
    store().push_back(text);
  }

  ov::_sDebug::ConsoleSink m_previous;
};

}  // namespace vrtest
