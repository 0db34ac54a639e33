// The fields of the layout tree records, described once: the solvers' walk,
// the layout writer and its text dumper all read these tables. Fields left
// out of a table are not read by the runtime and are written as 0.
#pragma once

#include <span>

#include "base/platform/Types.h"

enum class FndType : u8 {
  U8,
  U32,
  S32,
  F32,
  // The element count of the array or block field that names it; the writer
  // fills it, the walk bounds the target with it.
  Count,
  // -> an array of `count` pointers to records of kind `target`.
  Array,
  // -> a parameter block of `count` 32-bit words.
  Block,
};

enum FndRecordKind : u8 {
  FND_TRUNK,
  FND_NOTICE,
  FND_BRANCH,
  FND_CHAIN,
  FND_LEAF,
  FND_RESOURCE_REF,
  FND_MOMENTUM_LIST,
  FND_MOMENTUM,
  FND_RECORD_KINDS,
};

struct FndField {
  u16 offset;
  FndType type;
  const char* name;
  float defaultValue;  // for U8 to F32
  u16 countOffset;     // Array and Block: the offset of their Count field
  FndRecordKind target;  // Array: the kind of the records
};

struct FndRecord {
  const char* name;  // the record's own name, used in messages
  const char* key;   // the word of the writer's description text
  u32 size;
  std::span<const FndField> fields;
};

// Indexed by FndRecordKind.
extern const FndRecord kFndRecords[FND_RECORD_KINDS];

// The field of `record` named `name`, or null.
const FndField* FndFindField(const FndRecord& record, const char* name);
