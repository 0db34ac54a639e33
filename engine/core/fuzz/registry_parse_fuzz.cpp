// Arbitrary text through the registry's tokenizer and parser: whatever the
// text, the arena never overflows and every stored value reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto registry = std::make_unique<ov::_sRegistry>();
  registry->_parse(text.c_str());
  if (registry->getUsed() > registry->getCapacity()) std::abort();
  for (auto* section = registry->findSection(""); section != nullptr; section = section->next) {
    if (registry->findSection(section->name) == nullptr) std::abort();
    for (auto* key = section->first; key != nullptr; key = key->next) {
      if (std::strlen(key->key) >= ov::_sRegistry::Parser::kKeySize) std::abort();
      if (std::strlen(key->value) >= ov::_sRegistry::Tokenizer::kTextSize) std::abort();
    }
  }
  return 0;
}
