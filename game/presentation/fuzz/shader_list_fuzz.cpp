// The extra shader list's reader over arbitrary bytes: rows of four tokens,
// every token shorter than the limit, or the whole list refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/presentation/ExtraShader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ShaderSetting> rows;
  const bool accepted = ExtraShader::parseShaderSettings(reinterpret_cast<const char*>(data), size, rows);
  if (!accepted && !rows.empty()) std::abort();
  for (const ShaderSetting& row : rows) {
    for (const std::string* token : {&row.shader, &row.vertex, &row.pixel, &row.reserved}) {
      if (token->empty() || token->size() >= ExtraShader::kTokenSize) std::abort();
    }
  }
  return 0;
}
