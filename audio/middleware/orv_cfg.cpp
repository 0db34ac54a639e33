/*
 * Keeps named integers in one static array that is searched from the front on every read and
 * write. A pointer to the array doubles as the "initialised" flag, so init must run before other
 * calls succeed. An entry whose name starts with a zero byte is free.
 */
#include "audio/middleware/orv_cfg.h"

#include <cstring>

namespace {

struct OrvCfgEntry {
  char name[ORVCFG_NAME_LEN];  // not necessarily terminated
  s32 value;
};
static_assert(sizeof(OrvCfgEntry) == 16);

OrvCfgEntry orvcfg_table[ORVCFG_NUM_ENTRY];
OrvCfgEntry* orvcfg_ptr = nullptr;
s32 orvcfg_num = 0;

bool orvcfg_Match(const OrvCfgEntry& e, const char* name) {
  return e.name[0] != '\0' && std::strncmp(e.name, name, ORVCFG_NAME_LEN) == 0;
}

}  // namespace

void ORVCFG_Init() {
  std::memset(orvcfg_table, 0, sizeof orvcfg_table);
  orvcfg_ptr = orvcfg_table;
  orvcfg_num = ORVCFG_NUM_ENTRY;
}

void ORVCFG_Finish() {
  orvcfg_ptr = nullptr;
  orvcfg_num = 0;
}

s32 ORVCFG_Write(const char* name, s32 value) {
  if (orvcfg_ptr == nullptr) return -1;
  if (name == nullptr || name[0] == '\0') return -2;
  OrvCfgEntry* slot = nullptr;
  for (s32 i = 0; i < orvcfg_num; i++) {
    if (orvcfg_Match(orvcfg_ptr[i], name)) {
      slot = &orvcfg_ptr[i];
      break;
    }
    // The first free entry is only remembered; the search goes on, since a matching name takes
    // precedence.
    if (slot == nullptr && orvcfg_ptr[i].name[0] == '\0') slot = &orvcfg_ptr[i];
  }
  if (slot == nullptr) return -2;
  std::memset(slot->name, 0, ORVCFG_NAME_LEN);
  // A 12-character name fills the field with no terminator, and a longer one is cut to its first
  // 12.
  std::memcpy(slot->name, name, strnlen(name, ORVCFG_NAME_LEN));
  slot->value = value;
  return 0;
}

s32 ORVCFG_Read(const char* name, s32* value) {
  if (orvcfg_ptr == nullptr) return -1;
  if (name == nullptr) return -3;
  for (s32 i = 0; i < orvcfg_num; i++) {
    if (orvcfg_Match(orvcfg_ptr[i], name)) {
      if (value) *value = orvcfg_ptr[i].value;
      return 0;
    }
  }
  return -3;
}
