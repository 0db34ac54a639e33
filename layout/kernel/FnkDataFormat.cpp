#include "layout/kernel/FnkDataFormat.h"

#include <cstring>
#include <string>

#include "base/platform/Platform.h"
#include "layout/kernel/FnkDataFields.h"

namespace {

thread_local const char* t_reportSubject = nullptr;

// One report line: the text, and the file it is about when the caller said.
void error(const std::string& text) {
  if (t_reportSubject != nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[Fnk][Err]%s (%s)\n", text.c_str(), t_reportSubject);
  } else {
    vud::Platform::diagnosis(vud::EL_ERROR, "[Fnk][Err]%s\n", text.c_str());
  }
}

u32 load32FnkDataFormat(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// Walks every record reachable from a solved header, each whole inside the
// image past the header and its table, and every pointer field on the way
// named by the offset list: an unnamed one kept its chunk offset when the
// image was solved, so following it would read other bytes. Records may be
// shared, but the number of visits is bounded by the image's pointer fields,
// so a small image cannot make the walk run long.
class Walker {
 public:
  Walker(const u8* base, size_t size, const char* chunkName, const ZvPOF0Fields& listed)
      : m_base(base), m_size(size), m_chunkName(chunkName), m_listed(listed), m_budget(size / 4 + 1) {}

  bool fnda() {
    const u64 count = load32FnkDataFormat(m_base + offsetof(ZvChunk, count));
    if (count > (m_size - sizeof(_fndHeader)) / sizeof(_fndTrunkEntry)) return fail("trunk table runs past the chunk");
    m_headerEnd = sizeof(_fndHeader) + count * sizeof(_fndTrunkEntry);
    for (u64 i = 0; i < count; ++i) {
      const u64 entry = sizeof(_fndHeader) + i * sizeof(_fndTrunkEntry);
      if (load32FnkDataFormat(m_base + entry) == 0) continue;
      const auto named = [i](const std::string& rest) { return "trunk " + std::to_string(i) + rest; };
      if (!m_listed.has(entry)) return fail("trunk table entry " + std::to_string(i) + kUnlisted);
      u64 trunk;
      if (const Place p = locate(entry, sizeof(_fndTrunkChunk), &trunk); p != Place::Inside)
        return fail(named(std::string(" header") + why(p)));
      const u64 control = trunk + load32FnkDataFormat(m_base + trunk + offsetof(_fndTrunkChunk, controlOffset));
      if (control % 4 != 0) return fail(named(" header word 8 is not 4-aligned"));
      if (control > m_size || m_size - control < sizeof(_fndTrunkControl))
        return fail(named(" header word 8 leaves the chunk"));
      if (!record(FND_TRUNK, control)) return false;
    }
    return true;
  }

  bool fnrs() {
    const u64 count = load32FnkDataFormat(m_base + offsetof(ZvChunk, count));
    if (count > (m_size - sizeof(_fnrHeader)) / sizeof(_fnrEntry)) return fail("resource table runs past the chunk");
    m_headerEnd = sizeof(_fnrHeader) + count * sizeof(_fnrEntry);
    for (u64 i = 0; i < count; ++i) {
      const u64 entry = sizeof(_fnrHeader) + i * sizeof(_fnrEntry);
      if (load32FnkDataFormat(m_base + entry) == 0) continue;
      const auto named = [i](const std::string& rest) { return "resource " + std::to_string(i) + rest; };
      if (!m_listed.has(entry)) return fail("resource table entry " + std::to_string(i) + kUnlisted);
      u64 t;
      if (const Place p = locate(entry, 8, &t); p != Place::Inside) return fail(named(why(p)));
      if (FnkResourceChunkLength(m_base + t, m_size - t) == 0) return fail(named(" runs past the chunk"));
    }
    return true;
  }

 private:
  static constexpr const char* kUnlisted = " is not named by the POF0 list";

  // Where the target of a pointer field lies, with the bytes it must hold.
  enum class Place : u8 { Inside, BeforeChunk, InHeader, Misaligned, PastEnd };

  static const char* why(Place p) {
    switch (p) {
      case Place::BeforeChunk: return " lies before the chunk";
      case Place::InHeader: return " lies in the chunk header";
      case Place::Misaligned: return " is not 4-aligned";
      default: return " runs past the chunk";
    }
  }

  // Places the target of the solved pointer field at chunk offset `field`
  // (which the caller has checked lies inside): Inside, with its chunk offset
  // in *at, when it lies past the header and its table, is 4-aligned, and
  // `bytes` from it lie inside the image. The header and its table hold no
  // record: solving marks the header once the walk is over, so a record read
  // from there would read otherwise on the next walk, and one over the table
  // would read the table's entries as its own fields.
  Place locate(u64 field, u64 bytes, u64* at) const {
    const s32 raw = static_cast<s32>(load32FnkDataFormat(m_base + field));
    const s64 t = static_cast<s64>(field) + raw;
    if (t < 0) return Place::BeforeChunk;
    if (static_cast<u64>(t) < m_headerEnd) return Place::InHeader;
    if (t % 4 != 0) return Place::Misaligned;
    if (static_cast<u64>(t) > m_size || m_size - static_cast<u64>(t) < bytes) return Place::PastEnd;
    *at = static_cast<u64>(t);
    return Place::Inside;
  }

  bool fail(const std::string& what) {
    error(std::string(m_chunkName) + " " + what + ".");
    return false;
  }

  bool record(FndRecordKind kind, u64 at) {
    const FndRecord& r = kFndRecords[kind];
    if (m_budget == 0) return fail("records are shared past the walk's limit");
    --m_budget;
    if (at > m_size || m_size - at < r.size) return fail(std::string(r.name) + " runs past the chunk");
    for (const FndField& f : r.fields) {
      if (f.type != FndType::Array && f.type != FndType::Block) continue;
      // The field's name in a message, made only for a refusal: the walk
      // passes every pointer field of the image.
      const auto named = [&](const std::string& rest) { return std::string(r.name) + " " + f.name + rest; };
      const u64 field = at + f.offset;
      const u32 count = load32FnkDataFormat(m_base + at + f.countOffset);
      if (load32FnkDataFormat(m_base + field) == 0) {
        if (count != 0 && f.type == FndType::Array) return fail(named(" is NULL with a count"));
        continue;
      }
      if (!m_listed.has(field)) return fail(named(kUnlisted));
      u64 t;
      if (const Place p = locate(field, 4 * static_cast<u64>(count), &t); p != Place::Inside)
        return fail(named(std::string(f.type == FndType::Block ? " block" : " array") + why(p)));
      if (f.type == FndType::Block) continue;
      const FndRecord& target = kFndRecords[f.target];
      for (u32 i = 0; i < count; ++i) {
        const u64 element = t + 4 * static_cast<u64>(i);
        if (load32FnkDataFormat(m_base + element) == 0) return fail(named(" entry " + std::to_string(i) + " is NULL"));
        if (!m_listed.has(element)) return fail(named(" entry " + std::to_string(i) + kUnlisted));
        u64 e;
        if (const Place p = locate(element, target.size, &e); p != Place::Inside)
          return fail(std::string(target.name) + why(p));
        if (!record(f.target, e)) return false;
      }
    }
    return true;
  }

  const u8* m_base;
  size_t m_size;
  const char* m_chunkName;
  const ZvPOF0Fields& m_listed;
  u64 m_headerEnd = sizeof(ZvChunk);
  u64 m_budget;
};

// The steps the two solvers share; `fnda` selects the byte-order check, the
// messages and the walk.
ZvChunk* solve(ZvChunk* chunk, size_t size, bool fnda) {
  const char* name = fnda ? "FNDA" : "FNRS";
  const char* longName = fnda ? "FNDA(Fenwirth Native Data)" : "FNRS(Fenwirth Resource Data)";
  if (chunk == nullptr) {
    error(std::string(name) + " chunk is NULL.");
    return nullptr;
  }
  if (size < 4 || std::memcmp(chunk->magic, name, 4) != 0) {
    error(std::string(name) + " is wrong.");
    return nullptr;
  }
  const size_t headerSize = fnda ? sizeof(_fndHeader) : sizeof(_fnrHeader);
  if (size < headerSize || reinterpret_cast<uintptr_t>(chunk) % 4 != 0) {
    error(std::string(name) + " header runs past the image.");
    return nullptr;
  }
  u8* base = reinterpret_cast<u8*>(chunk);
  // A solved image is walked again, against the same offset list: which of
  // its fields were solved is known from the list alone.
  const bool solved = (chunk->state & kFnkChunkSolved) != 0;
  if (fnda && !solved) {
    const _fndHeader* h = reinterpret_cast<const _fndHeader*>(chunk);
    if (h->dataType == kFndDataType32 && std::memcmp(h->byteOrder, "BE", 2) != 0 &&
        std::memcmp(h->byteOrder, "LE", 2) != 0) {
      error(std::string(longName) + " Unknown Endian.");
      return nullptr;
    }
    if (h->dataType == kFndDataType64) {
      error(std::string(longName) + " Data Type is incorrect (must be 32-bit data).");
      return nullptr;
    }
  }
  if (!solved && chunk->version != kFnkChunkVersion) {
    error(std::string(longName) + " Version is incorrect.");
    vud::Platform::diagnosis(vud::EL_ERROR, "[Fnk][Err] -> Brisoln : Ver%8d R%d.\n", kFnkRuntimeVersion,
                             kFnkRuntimeRevision);
    vud::Platform::diagnosis(vud::EL_ERROR, "[Fnk][Err] -> %s    : Ver%8d R%d.\n", name,
                             static_cast<s32>(chunk->version / 100), static_cast<s32>(chunk->version % 100));
    return nullptr;
  }
  const u64 pof0 = chunk->pof0Offset;
  if (pof0 % 4 != 0 || pof0 > size || size - pof0 < sizeof(ZvPOF0Block) || std::memcmp(base + pof0, "POF0", 4) != 0) {
    error("Not found POF0.");
    return nullptr;
  }
  const u64 list = pof0 + load32FnkDataFormat(base + pof0 + offsetof(ZvPOF0Block, listOffset));
  ZvPOF0Fields listed;
  const std::string bad = ZvPOF0_Check(base, size, list > size ? size + 1 : list,
                                       solved ? ZvPOF0Form::Solved : ZvPOF0Form::Offsets, &listed);
  if (!bad.empty()) {
    error(std::string(name) + " " + bad + ".");
    return nullptr;
  }
  // Neither the header's own words nor the POF0 block hold a pointer:
  // solving one would change the count, the version or the way to the list
  // under the next walk.
  const auto listsAny = [&](u64 from, u64 to) {
    for (u64 field = from; field < to; field += 4)
      if (listed.has(field)) return true;
    return false;
  };
  const char* where = listsAny(0, headerSize)                      ? "the chunk header"
                      : listsAny(pof0, pof0 + sizeof(ZvPOF0Block)) ? "the POF0 block"
                                                                   : nullptr;
  if (where != nullptr) {
    error(std::string(name) + " POF0 names a field in " + where + ".");
    return nullptr;
  }
  Walker walker(base, size, name, listed);
  if (solved) return (fnda ? walker.fnda() : walker.fnrs()) ? chunk : nullptr;
  ZvPOF0_ManualInitialize(base, base + list, 0);
  if (!(fnda ? walker.fnda() : walker.fnrs())) {
    ZvPOF0_ManualClrAdrInfo(base, base + list, 0);
    return nullptr;
  }
  chunk->state = fnda ? kFnkChunkSolved : static_cast<u16>(chunk->state | kFnkChunkSolved);
  return chunk;
}

bool isChunk(const ZvChunk* chunk, const char* magic) {
  return chunk != nullptr && std::memcmp(chunk->magic, magic, 4) == 0;
}

}  // namespace

FnkReportSubject::FnkReportSubject(const char* subject) : m_outer(t_reportSubject) { t_reportSubject = subject; }

FnkReportSubject::~FnkReportSubject() { t_reportSubject = m_outer; }

_fndHeader* FnkSolveChunkFNDA(ZvChunk* chunk, size_t size) {
  return reinterpret_cast<_fndHeader*>(solve(chunk, size, true));
}

_fnrHeader* FnkSolveChunkFNRS(ZvChunk* chunk, size_t size) {
  return reinterpret_cast<_fnrHeader*>(solve(chunk, size, false));
}

bool FnkVersionCheckFNDA(const ZvChunk* chunk) { return isChunk(chunk, "FNDA") && chunk->version == kFnkChunkVersion; }

bool FnkVersionCheckFNRS(const ZvChunk* chunk) { return isChunk(chunk, "FNRS") && chunk->version == kFnkChunkVersion; }

u32 FnkGetTrunkNum(_fndHeader* header) { return header != nullptr && isChunk(&header->chunk, "FNDA") ? header->chunk.count : 0; }

_fndTrunkControl* FnkGetTrunkData(_fndHeader* header, u32 index) {
  if (index >= FnkGetTrunkNum(header)) return nullptr;
  _fndTrunkChunk* trunk = header->trunks()[index].chunk.get();
  if (trunk == nullptr) return nullptr;
  return reinterpret_cast<_fndTrunkControl*>(reinterpret_cast<u8*>(trunk) + trunk->controlOffset);
}

u32 FnkGetTrunkParam(_fndHeader* header, u32 index) {
  return index < FnkGetTrunkNum(header) ? header->trunks()[index].param : 0;
}

u32 FnkGetResourceNum(_fnrHeader* header) { return header != nullptr && isChunk(&header->chunk, "FNRS") ? header->chunk.count : 0; }

u8* FnkGetResourceData(_fnrHeader* header, u32 index) {
  return index < FnkGetResourceNum(header) ? header->resources()[index].chunk.get() : nullptr;
}

u32 FnkGetVirtualResourceId(_fnrHeader* header, u32 index) {
  return index < FnkGetResourceNum(header) ? header->resources()[index].virtualId : 0;
}

u64 FnkResourceChunkLength(const u8* p, size_t available) {
  if (available < 8) return 0;
  u64 length;
  if (std::memcmp(p, "PALX", 4) == 0 || std::memcmp(p, "XLAP", 4) == 0) {
    if (available < 12) return 0;
    const u32 word = load32FnkDataFormat(p + 8);
    length = 16 + static_cast<u64>(p[0] == 'X' ? __builtin_bswap32(word) : word);
  } else {
    length = load32FnkDataFormat(p + 4);
    if (length < 8) return 0;
  }
  return length <= available ? length : 0;
}
