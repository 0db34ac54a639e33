// The configuration blob: stream-handle parameters, stream-synth assign groups
// and hardware voice groups, kept as tables into the caller's blob.
#include <cstring>

#include "audio/synth/csb_fmt.h"
#include "audio/synth/orvau_local.h"

namespace {

constexpr u32 kConfigVersion = 8;
constexpr u32 kConfigWalkLimit = 12;
constexpr u32 kConfigFirstChunk = 16;

struct ConfigChunk {
  char tag[5];
  u32 entrySize;
  // Names the work field that receives the entries, so one loop serves every tag.
  OrvAuTable OrvAuWork::*table;
};
constexpr ConfigChunk kConfigChunks[] = {
    {"STMH", 8, &OrvAuWork::streamHandleParams},
    {"SSAG", 4, &OrvAuWork::streamSynthGroups},
    {"HWVG", 4, &OrvAuWork::voiceGroups},
};

}  // namespace

// The null and version checks come before any change, so a blob refused there leaves an earlier
// configuration attached.
s32 orvAu_BeginConfig(const void* blob) {
  const u8* d = static_cast<const u8*>(blob);
  if (!d) {
    orvau_Error(ORVAU_ERR_NULL_CONFIG);
    return ORVAU_ERR_NULL_CONFIG;
  }
  if (csb::load32(d + kConfigVersion) <= csb::kOldestRefusedVersion) {
    orvau_Error(ORVAU_ERR_OLD_CONFIG);
    return ORVAU_ERR_OLD_CONFIG;
  }
  OrvAuWork& w = orvauwk;
  w.config = d;
  // Cleared first, so a table whose chunk is absent from the new blob does not keep pointing into
  // the old one.
  w.streamHandleParams = w.streamSynthGroups = w.voiceGroups = OrvAuTable{};
  // The blob carries no size of its own: its walk limit bounds every chunk.
  u32 limit = csb::load32(d + kConfigWalkLimit);
  csb::WalkEnd end = csb::walk(d, limit, limit, kConfigFirstChunk, [&](u32 pos) {
    for (const ConfigChunk& c : kConfigChunks) {
      if (std::memcmp(d + pos, c.tag, 4) != 0) continue;
      u32 count;
      if (!csb::countedEntries(d, limit, pos, c.entrySize, &count)) return false;
      // Points into the blob without copying. If a tag occurs twice, the later chunk replaces the
      // earlier.
      w.*c.table = OrvAuTable{d + pos + csb::kChunkEntries, (s32)count};
    }
    return true;
  });
  // The blob stays attached here, with the tables read before the bad chunk.
  if (end == csb::WalkEnd::Outside) {
    orvau_Error(ORVAU_ERR_SHORT_DATA);
    return ORVAU_ERR_SHORT_DATA;
  }
  // Other unfinished walks return -1 without calling the error callback.
  return end == csb::WalkEnd::Done ? 0 : -1;
}

s32 orvAu_EndConfig() {
  OrvAuWork& w = orvauwk;
  if (!w.config) {
    orvau_Error(ORVAU_ERR_NO_CONFIG);
    return ORVAU_ERR_NO_CONFIG;
  }
  w.config = nullptr;
  // The tables point into the blob, so they must go with it; the blob itself is not freed.
  w.streamHandleParams = w.streamSynthGroups = w.voiceGroups = OrvAuTable{};
  return 0;
}
