#include "layout/Vud/TesmirTextTable.h"

namespace tesmir_text_table_palvoren {

void TesmirTextTable::setUserData(const _fnkTrunkStatus* trunk, ov::_sFontDef::Variant* values, u32 count) {
  m_userData.emplace(trunk, std::make_pair(values, count));
}

ov::_sFontDef::Variant* TesmirTextTable::getUserData(const _fnkTrunkStatus* trunk, u32* count) const {
  const auto it = m_userData.find(trunk);
  if (count != nullptr) *count = it != m_userData.end() ? it->second.second : 0;
  return it != m_userData.end() ? it->second.first : nullptr;
}

}  // namespace tesmir_text_table_palvoren
