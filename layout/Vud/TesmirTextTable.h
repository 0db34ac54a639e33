// TesmirTextTable: a layout's table of texts with the live values game code
// attaches to a running trunk, so that the trunk's text modules print credits,
// scores and timers.
//
// Stand-in: what it leaves out. The table is a plain object, not the
// reflected class read from a layout resource; it holds no texts. It keeps
// what setUserData attaches, as the runtime does: the first array and count
// given for a trunk's status block stay, later calls for that block change
// nothing.
//
// The arrays stay the caller's. Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "base/platform/Types.h"
#include "engine/text/FontDef.h"

struct _fnkTrunkStatus;

namespace tesmir_text_table_palvoren {

class TesmirTextTable {
 public:
  TesmirTextTable() = default;
  virtual ~TesmirTextTable() = default;

  void setUserData(const _fnkTrunkStatus* trunk, ov::_sFontDef::Variant* values, u32 count);
  // The values attached for the block, with their count; null and 0 when
  // none are.
  ov::_sFontDef::Variant* getUserData(const _fnkTrunkStatus* trunk, u32* count) const;

  // The name the table is registered under with the system object.
  void setName(const char* name) { m_name = name != nullptr ? name : ""; }
  const char* getName() const { return m_name.c_str(); }

 private:
  std::map<const _fnkTrunkStatus*, std::pair<ov::_sFontDef::Variant*, u32>> m_userData;
  std::string m_name;
};

}  // namespace tesmir_text_table_palvoren
