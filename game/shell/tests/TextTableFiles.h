// Text-table resources for writer-made layouts in test fixtures and
// benchmarks: a table of a given name, written as the layout runtime reads
// it from a ".fnr" file, so that the runtime registers it under that name
// when the layout loads. Header only; no test framework.
#pragma once

#include <string>
#include <vector>

#include "layout/Vud/TesmirTextTable.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace banktest {

// A text-table resource named `name` holding one text, the name itself;
// empty when it cannot be written.
inline std::vector<u8> textTableBytes(const std::string& name) {
  using tesmir_text_table_palvoren::TesmirTextTable;
  auto* t = static_cast<TesmirTextTable*>(TesmirTextTable::getClassObject()->_create());
  t->setName(name.c_str());
  t->setVectorSize(1);
  tesmir_text_table_palvoren::TesmirText line;
  line.text.set(name.c_str());
  t->setTesmirText(0, line);
  std::vector<u8> bytes = fnkwriter::textTableChunk(t, name);
  t->unlink();
  return bytes;
}

// Appends one text-table resource per name to a layout's resources, in the
// slots after those it has.
inline void addTextTables(fnkwriter::FnrDescription& fnr, const std::vector<std::string>& tables) {
  for (const std::string& name : tables) fnr.slots.push_back({true, 0, textTableBytes(name)});
}

}  // namespace banktest
