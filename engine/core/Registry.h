// _sRegistry: an INI-style settings store in a fixed arena of 4096 bytes.
//
// Text of the form
//     # comment
//     [net]
//     port = 8000
//     host = "example.org"
// parses into sections of keys. Words are letters and digits; any other value
// (a dot, a dash, a blank) must be quoted. A quoted string may span lines and
// has no escapes. Sections and keys are records in the arena and are never
// freed: the registry only grows. The first value of a key stays. A section
// takes sizeof(Section) + name length bytes of the arena, a key sizeof(Key) +
// key length + value length + 1; a record that does not fit is refused.
//
// The engine keeps one instance, _sRegistry::_globalRegistry, which
// _sSystem::loadInitializeFile fills.
//
// Thread rules: none; used from the main thread.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

namespace ov {

class _sRegistry {
 public:
  static constexpr u32 kCapacity = 4096;

  struct Key;
  // A section record: its name follows it in the arena.
  struct Section {
    Section* next;
    Key* first;
    char name[1];
  };
  // A key record: the key text and then the value text follow it.
  struct Key {
    Key* next;
    const char* value;
    char key[1];
  };

  class Tokenizer {
   public:
    enum TOKEN {
      TOKEN_OPEN = 1,     // "["
      TOKEN_CLOSE = 2,    // "]"
      TOKEN_EQUAL = 3,    // "="
      TOKEN_WORD = 4,     // letters a-z, A-Z and digits
      TOKEN_STRING = 5,   // the text between two double quotes
      TOKEN_END = 6,      // end of text
      TOKEN_ERROR = 7,    // any other character, or an unclosed quote
    };
    static constexpr size_t kTextSize = 256;  // words and strings keep 255 characters

    explicit Tokenizer(const char* text) : m_p(text != nullptr ? text : "") {}
    // The next token; the text of a word or string is in text().
    TOKEN next();
    const char* text() const { return m_text; }

   private:
    const char* m_p;
    char m_text[kTextSize] = {};
  };

  class Parser {
   public:
    enum STATE {
      STATE_START,
      STATE_DEF_SECTION1,
      STATE_DEF_SECTION2,
      STATE_SECTION,
      STATE_DEF_KEY1,
      STATE_DEF_KEY2,
      STATE_END,
      STATE_ERROR,
      STATE_COUNT
    };
    static constexpr size_t kKeySize = 64;  // a key keeps 63 characters

    explicit Parser(_sRegistry* registry) : m_registry(registry) {}
    // Parses the whole text; false when the parser reached its error state.
    bool run(const char* text);
    STATE state() const { return m_state; }

   private:
    using Driver = void (Parser::*)(Tokenizer::TOKEN token, const char* text);
    void onStart(Tokenizer::TOKEN token, const char* text);
    void onDefSection1(Tokenizer::TOKEN token, const char* text);
    void onDefSection2(Tokenizer::TOKEN token, const char* text);
    void onSection(Tokenizer::TOKEN token, const char* text);
    void onDefKey1(Tokenizer::TOKEN token, const char* text);
    void onDefKey2(Tokenizer::TOKEN token, const char* text);
    void onEnd(Tokenizer::TOKEN token, const char* text);
    void onError(Tokenizer::TOKEN token, const char* text);
    static const Driver drivers[STATE_COUNT];

    STATE m_state = STATE_START;
    _sRegistry* m_registry;
    Section* m_section = nullptr;
    char m_key[kKeySize] = {};
  };

  _sRegistry();
  _sRegistry(const _sRegistry&) = delete;
  _sRegistry& operator=(const _sRegistry&) = delete;

  // Parses zero-terminated text into the registry; true unless the parser
  // reached its error state. What was added before an error stays.
  bool _parse(const char* text);
  // The section of that name (the root for "") or null.
  Section* findSection(const char* name);
  // Finds or creates the section; null for a null name or a full arena.
  Section* getSection(const char* name);
  Key* findKeyValue(Section* section, const char* key);
  // False when the key exists in the section (its value stays), the arena is
  // full, or an argument is null; true when added.
  bool addKeyValue(Section* section, const char* key, const char* value);
  // The value text, or null when the section or key is missing.
  const char* _getValue(const char* sectionName, const char* key);

  u32 getUsed() const { return m_used; }
  u32 getCapacity() const { return m_capacity; }

  static _sRegistry _globalRegistry;

 private:
  // size bytes from the arena at the next record boundary, or null.
  void* allocate(size_t size);
  // The root section, the arena's first record.
  Section* root();

  char* m_arena;
  u32 m_capacity;
  u32 m_used;
  // Records hold pointers, so they start at multiples of the pointer
  // alignment from the arena's start.
  alignas(alignof(Section)) char m_storage[kCapacity];
};

}  // namespace ov
