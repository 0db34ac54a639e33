/*
 * Turns settings text into linked records packed in a fixed arena, and looks values up by section
 * and key. Parser::run pulls tokens from the Tokenizer and hands each to the handler of the
 * current state; the handlers call getSection and addKeyValue, which take their memory from
 * allocate. Lookups walk the section list from the root and then that section's key list. Returned
 * pointers point into the arena, so they stay valid as long as the registry object does.
 */
#include "engine/core/Registry.h"

#include <cstring>
#include <new>

namespace ov {

// Built during static initialisation, so static constructors in other source files cannot count on
// it being ready.
_sRegistry _sRegistry::_globalRegistry;

namespace {

constexpr size_t kRecordAlign = alignof(_sRegistry::Section);
// allocate rounds to one boundary for both record types, so their alignments must agree.
static_assert(alignof(_sRegistry::Key) == kRecordAlign);

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// The root must be the first record, because root() reads the arena's start as a Section. The
// fresh arena has room for it, so the result of allocate is not tested.
_sRegistry::_sRegistry() : m_arena(m_storage), m_capacity(kCapacity), m_used(0) {
  new (allocate(sizeof(Section))) Section{nullptr, nullptr, {'\0'}};
}

_sRegistry::Section* _sRegistry::root() { return std::launder(reinterpret_cast<Section*>(m_arena)); }

// Rounds m_used up to the record boundary, then takes size bytes. With 8-byte pointers the root
// takes 24 bytes; section "net" starts at 24 and takes 24 + 3, leaving m_used at 51; the next
// record starts at 56.
void* _sRegistry::allocate(size_t size) {
  size_t start = (m_used + kRecordAlign - 1) & ~(kRecordAlign - 1);
  // The count moves to the boundary even when the record is refused.
  m_used = static_cast<u32>(start < m_capacity ? start : m_capacity);
  // Comparing with the room left, instead of adding size to m_used, keeps a huge size from
  // wrapping past the test.
  if (size > m_capacity - m_used) return nullptr;
  m_used += static_cast<u32>(size);
  return m_arena + start;
}

_sRegistry::Section* _sRegistry::findSection(const char* name) {
  if (name == nullptr) return nullptr;
  for (Section* s = root(); s != nullptr; s = s->next) {
    if (std::strcmp(s->name, name) == 0) return s;
  }
  return nullptr;
}

_sRegistry::Section* _sRegistry::getSection(const char* name) {
  if (name == nullptr) return nullptr;
  if (Section* found = findSection(name)) return found;
  size_t length = std::strlen(name);
  // sizeof(Section) already counts one name character, which holds the terminating zero, so only
  // length is added.
  void* memory = allocate(sizeof(Section) + length);
  if (memory == nullptr) return nullptr;
  // New sections go right after the root, the newest first.
  auto* section = new (memory) Section{root()->next, nullptr, {'\0'}};
  std::memcpy(section->name, name, length + 1);
  root()->next = section;
  return section;
}

_sRegistry::Key* _sRegistry::findKeyValue(Section* section, const char* key) {
  if (section == nullptr || key == nullptr) return nullptr;
  for (Key* k = section->first; k != nullptr; k = k->next) {
    if (std::strcmp(k->key, key) == 0) return k;
  }
  return nullptr;
}

bool _sRegistry::addKeyValue(Section* section, const char* key, const char* value) {
  if (section == nullptr || key == nullptr || value == nullptr) return false;
  if (findKeyValue(section, key) != nullptr) return false;
  size_t keyLength = std::strlen(key);
  size_t valueLength = std::strlen(value);
  // The one character inside Key covers the key's terminating zero and the added 1 covers the
  // value's. For port = 8000 that is sizeof(Key) + 4 + 4 + 1.
  void* memory = allocate(sizeof(Key) + keyLength + valueLength + 1);
  if (memory == nullptr) return false;
  auto* record = new (memory) Key{section->first, nullptr, {'\0'}};
  std::memcpy(record->key, key, keyLength + 1);
  char* valueText = record->key + keyLength + 1;
  std::memcpy(valueText, value, valueLength + 1);
  record->value = valueText;
  // Linked last, when both texts are in place, so the list holds complete records. The newest key
  // comes first.
  section->first = record;
  return true;
}

const char* _sRegistry::_getValue(const char* sectionName, const char* key) {
  Key* k = findKeyValue(findSection(sectionName), key);
  return k != nullptr ? k->value : nullptr;
}

// Each call gets a new Parser, so its text must open with a section header even when sections
// exist already. Naming an existing section again adds to it.
bool _sRegistry::_parse(const char* text) { return Parser(this).run(text); }

_sRegistry::Tokenizer::TOKEN _sRegistry::Tokenizer::next() {
  // Punctuation tokens therefore carry an empty text instead of the previous word.
  m_text[0] = '\0';
  for (;;) {
    char c = *m_p;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++m_p;
    } else if (c == '#') {
      while (*m_p != '\0' && *m_p != '\n') ++m_p;
    } else {
      break;
    }
  }
  char c = *m_p;
  // m_p stays on the terminating zero, so further calls return TOKEN_END again.
  if (c == '\0') return TOKEN_END;
  ++m_p;
  switch (c) {
    case '[':
      return TOKEN_OPEN;
    case ']':
      return TOKEN_CLOSE;
    case '=':
      return TOKEN_EQUAL;
    case '"': {
      size_t n = 0;
      for (; *m_p != '"'; ++m_p) {
        if (*m_p == '\0') return TOKEN_ERROR;
        // Characters beyond 255 are read but dropped, so the token still ends at its closing quote
        // and the parser stays in step.
        if (n + 1 < kTextSize) m_text[n++] = *m_p;
      }
      ++m_p;
      m_text[n] = '\0';
      return TOKEN_STRING;
    }
    default:
      break;
  }
  if (!isWordCharacter(c)) return TOKEN_ERROR;
  size_t n = 0;
  m_text[n++] = c;
  for (; isWordCharacter(*m_p); ++m_p) {
    if (n + 1 < kTextSize) m_text[n++] = *m_p;
  }
  m_text[n] = '\0';
  return TOKEN_WORD;
}

// Indexed by STATE, so the order here must match the enum exactly.
const _sRegistry::Parser::Driver _sRegistry::Parser::drivers[STATE_COUNT] = {
    &Parser::onStart,   &Parser::onDefSection1, &Parser::onDefSection2, &Parser::onSection,
    &Parser::onDefKey1, &Parser::onDefKey2,     &Parser::onEnd,         &Parser::onError,
};

bool _sRegistry::Parser::run(const char* text) {
  Tokenizer tokenizer(text);
  for (;;) {
    Tokenizer::TOKEN token = tokenizer.next();
    // The end is not a handler's token: text that stops inside a header or
    // before a value still counts as parsed.
    if (token == Tokenizer::TOKEN_END) return m_state != STATE_ERROR;
    Driver driver = drivers[m_state];
    (this->*driver)(token, tokenizer.text());
    if (m_state == STATE_ERROR) {
      driver = drivers[STATE_ERROR];
      (this->*driver)(token, tokenizer.text());
      return false;
    }
  }
}

void _sRegistry::Parser::onStart(Tokenizer::TOKEN token, const char*) {
  m_state = token == Tokenizer::TOKEN_OPEN ? STATE_DEF_SECTION1 : STATE_ERROR;
}

void _sRegistry::Parser::onDefSection1(Tokenizer::TOKEN token, const char* text) {
  if (token != Tokenizer::TOKEN_WORD) {
    m_state = STATE_ERROR;
    return;
  }
  // A full arena leaves no current section: its keys are dropped.
  m_section = m_registry->getSection(text);
  m_state = STATE_DEF_SECTION2;
}

void _sRegistry::Parser::onDefSection2(Tokenizer::TOKEN token, const char*) {
  m_state = token == Tokenizer::TOKEN_CLOSE ? STATE_SECTION : STATE_ERROR;
}

void _sRegistry::Parser::onSection(Tokenizer::TOKEN token, const char* text) {
  if (token == Tokenizer::TOKEN_OPEN) {
    m_state = STATE_DEF_SECTION1;
  } else if (token == Tokenizer::TOKEN_WORD) {
    size_t length = std::strlen(text);
    if (length >= kKeySize) length = kKeySize - 1;
    std::memcpy(m_key, text, length);
    m_key[length] = '\0';
    m_state = STATE_DEF_KEY1;
  } else {
    m_state = STATE_ERROR;
  }
}

void _sRegistry::Parser::onDefKey1(Tokenizer::TOKEN token, const char*) {
  m_state = token == Tokenizer::TOKEN_EQUAL ? STATE_DEF_KEY2 : STATE_ERROR;
}

// Stores the pair at once, before the next token is seen. An unquoted example.org stores "example"
// first; the dot then reaches onSection as TOKEN_ERROR and the parse fails with that value kept.
void _sRegistry::Parser::onDefKey2(Tokenizer::TOKEN token, const char* text) {
  if (token != Tokenizer::TOKEN_WORD && token != Tokenizer::TOKEN_STRING) {
    m_state = STATE_ERROR;
    return;
  }
  // A repeated key keeps its first value; the refusal is not an error.
  m_registry->addKeyValue(m_section, m_key, text);
  m_state = STATE_SECTION;
}

void _sRegistry::Parser::onEnd(Tokenizer::TOKEN, const char*) {}

void _sRegistry::Parser::onError(Tokenizer::TOKEN, const char*) {}

}  // namespace ov
