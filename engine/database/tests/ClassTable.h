// Reads the class description of an object file image, independently of the
// library's reader: per class its name and its fields with their requirement
// flags and storage sizes, in file order. For tests that check what a writer
// announces. Either byte order; an image it cannot walk gives no classes.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/platform/Types.h"

namespace recordtest {

struct FieldEntry {
  std::string name;
  int flags;
  int storageSize;
  bool operator==(const FieldEntry&) const = default;
};

struct ClassEntry {
  std::string name;
  int superIndex;  // 1-based position in the table, 0 for none
  std::vector<FieldEntry> fields;
};

class ClassTableReader {
 public:
  explicit ClassTableReader(const std::vector<unsigned char>& image) : m_image(image) {}

  // The classes in file order; empty when the image cannot be walked.
  std::vector<ClassEntry> classes() {
    std::vector<ClassEntry> out;
    if (m_image.size() < 16) return out;
    if (std::memcmp(m_image.data(), "PALX", 4) == 0) {
      m_big = false;
    } else if (std::memcmp(m_image.data(), "XLAP", 4) == 0) {
      m_big = true;
    } else {
      return out;
    }
    m_at = 16;
    // Meta strings: index, long string; ended by index 0.
    for (;;) {
      int index = s8at();
      if (!m_ok || index == 0) break;
      skip(number(2));
    }
    skip(shortLength());  // database name
    for (int n; m_ok && (n = shortLength()) != 0;) skip(n + 4);  // libraries
    for (;;) {
      const std::string name = shortText();
      if (!m_ok || name.empty()) break;
      ClassEntry c{name, 0, {}};
      s8at();
      c.superIndex = static_cast<s16>(number(2));
      for (;;) {
        const std::string field = shortText();
        if (!m_ok || field.empty()) break;
        const int flags = s8at();
        const int size = static_cast<s16>(number(2));
        c.fields.push_back({field, flags, size});
      }
      out.push_back(c);
    }
    if (!m_ok) out.clear();
    return out;
  }

 private:
  u32 number(int width) {
    if (m_at + static_cast<size_t>(width) > m_image.size()) {
      m_ok = false;
      return 0;
    }
    u32 v = 0;
    for (int i = 0; i < width; ++i) {
      const u32 byte = m_image[m_at + static_cast<size_t>(m_big ? i : width - 1 - i)];
      v = v << 8 | byte;
    }
    m_at += static_cast<size_t>(width);
    return v;
  }
  int s8at() { return static_cast<s8>(number(1)); }
  void skip(int n) {
    if (n < 0 || m_at + static_cast<size_t>(n) > m_image.size()) {
      m_ok = false;
      return;
    }
    m_at += static_cast<size_t>(n);
  }
  // A short string's stored length (its zero counted).
  int shortLength() { return s8at(); }
  std::string shortText() {
    const int n = shortLength();
    if (!m_ok || n <= 0) return "";
    if (m_at + static_cast<size_t>(n) > m_image.size()) {
      m_ok = false;
      return "";
    }
    std::string text(reinterpret_cast<const char*>(&m_image[m_at]), static_cast<size_t>(n - 1));
    m_at += static_cast<size_t>(n);
    return text;
  }

  std::vector<unsigned char> m_image;
  size_t m_at = 0;
  bool m_big = false;
  bool m_ok = true;
};

}  // namespace recordtest
