// Layout images: the POF0 list in both directions, the two solvers with their
// messages and checks, and the accessors, against byte fixtures typed in from
// the chunk tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/platform/Platform.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/tests/ChunkFixtures.h"
#include "testkit/CaptureOutput.h"

namespace chunk_test {

namespace {

using layouttest::Image;

// Views the image's bytes as a chunk without copying. The solvers therefore change m.bytes itself,
// and the pointer holds only while that vector is not resized.
ZvChunk* chunk(Image& m) { return reinterpret_cast<ZvChunk*>(m.bytes.data()); }
// Reads through memcpy, so the offset needs no alignment. The caller must keep at + 4 within the
// image.
u32 word(const Image& m, size_t at) {
  u32 v;
  std::memcpy(&v, &m.bytes[at], 4);
  return v;
}

TEST(LayoutChunk, MinimalFndaSolvesToTypedRecords) {
  using namespace layouttest::fnda;
  Image m = layouttest::minimalFnda();
  _fndHeader* h = FnkSolveChunkFNDA(chunk(m), m.bytes.size());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->chunk.state, kFnkChunkSolved);
  EXPECT_TRUE(FnkVersionCheckFNDA(&h->chunk));
  ASSERT_EQ(FnkGetTrunkNum(h), 1u);
  EXPECT_EQ(FnkGetTrunkParam(h, 0), 0x55u);
  _fndTrunkControl* trunk = FnkGetTrunkData(h, 0);
  // The accessor returns an address inside the image, not a converted copy, so the records live
  // exactly as long as the bytes.
  ASSERT_EQ(reinterpret_cast<u8*>(trunk), m.bytes.data() + kTrunk);
  EXPECT_EQ(trunk->flags, 0x20u);
  EXPECT_EQ(trunk->radius, 10.0f);
  // A pointer field that holds zero reads as null and not as an address at the field itself.
  EXPECT_EQ(trunk->notices.get(), nullptr);
  ASSERT_EQ(trunk->branchCount, 1u);
  // Arrays hold pointer fields and not records: the first get reaches the array, the second
  // follows the element. The count is asserted before element 0 is used.
  _fndBranchControl* branch = trunk->branches.get()[0].get();
  EXPECT_EQ(branch->id, 7);
  EXPECT_EQ(branch->node, -1);
  _fndLeafControl* leaf = branch->leaves.get()[0].get();
  EXPECT_EQ(leaf->kind, 8u);
  EXPECT_EQ(leaf->x0, -0.5f);
  EXPECT_EQ(leaf->y1, 0.5f);
  _fndMomentumList* list = leaf->momentumLists.get()[0].get();
  EXPECT_EQ(list->momentumCount, 1u);
  _fndMomentum* momentum = list->momenta.get()[0].get();
  EXPECT_EQ(momentum->moduleId, 6u);
  EXPECT_EQ(momentum->controlId, 3);
  EXPECT_EQ(momentum->windowEnd, -1.0f);
  ASSERT_EQ(momentum->wordCount, 2u);
  // Parameter words are plain u32. This one carries the bits of a float and is copied out as such,
  // while the next is compared as an integer.
  float first;
  std::memcpy(&first, momentum->param.get()->words, 4);
  EXPECT_EQ(first, 1.5f);
  EXPECT_EQ(momentum->param.get()->words[1], 0xDEADBEEFu);

  // Solved records read the same from a copy at another address, and a
  // second solve changes no byte.
  std::vector<u8> copy(m.bytes.size() + 64);
  // This works because a solved field holds the distance from itself to its target, which does not
  // change when the whole image moves. The shift of 32 bytes keeps the alignment, and the spare 64
  // bytes make room for it.
  std::memcpy(copy.data() + 32, m.bytes.data(), m.bytes.size());
  auto* moved = reinterpret_cast<_fndHeader*>(copy.data() + 32);
  EXPECT_EQ(FnkGetTrunkData(moved, 0)->branches.get()[0].get()->leaves.get()[0].get()->momentumLists.get()[0].get()
                ->momenta.get()[0].get()->param.get()->words[1],
            0xDEADBEEFu);
  const std::vector<u8> once = m.bytes;
  // The state word tells the solver that the fields are distances already. Subtracting the
  // positions a second time would ruin them.
  EXPECT_EQ(FnkSolveChunkFNDA(chunk(m), m.bytes.size()), h);
  EXPECT_EQ(m.bytes, once);
}

TEST(LayoutChunk, MinimalFnrsSolvesAndKeepsItsStateBits) {
  using namespace layouttest::fnrs;
  Image m = layouttest::minimalFnrs();
  // Offset 12 is the chunk's state. The solver has to add its own bit to what is there: 0x0003
  // becomes 0x0103.
  m.u32at(12, 0x0003);
  _fnrHeader* h = FnkSolveChunkFNRS(chunk(m), m.bytes.size());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->chunk.state, 0x0103);
  EXPECT_EQ(FnkGetResourceNum(h), 1u);
  EXPECT_EQ(FnkGetResourceData(h, 0), m.bytes.data() + kResource);
  EXPECT_EQ(FnkGetVirtualResourceId(h, 0), 7u);
  EXPECT_EQ(FnkResourceChunkLength(FnkGetResourceData(h, 0), 32), 12u);
}

TEST(LayoutChunk, AccessorsRefuseWhatIsNotThere) {
  Image m = layouttest::minimalFnda();
  _fndHeader* h = FnkSolveChunkFNDA(chunk(m), m.bytes.size());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FnkGetTrunkData(h, 1), nullptr);
  EXPECT_EQ(FnkGetTrunkParam(h, 1), 0u);
  EXPECT_EQ(FnkGetTrunkNum(nullptr), 0u);
  EXPECT_EQ(FnkGetTrunkData(nullptr, 0), nullptr);
  // The accessors test the magic as well as the pointer, so an FNDA header passed as FNRS counts
  // as one without resources.
  EXPECT_EQ(FnkGetResourceNum(reinterpret_cast<_fnrHeader*>(h)), 0u);  // wrong magic
  EXPECT_EQ(FnkGetResourceData(reinterpret_cast<_fnrHeader*>(h), 0), nullptr);
  EXPECT_EQ(FnkGetVirtualResourceId(nullptr, 0), 0u);
  Image empty = layouttest::minimalFnda();
  // The trunk count stays 1, so index 0 is in range and the null result below comes from the empty
  // table entry. Its offset list entry has to go too.
  empty.u32at(layouttest::fnda::kTrunkTable, 0);  // and no POF0 entry for it
  // The list's first two entries (8 and 15 words) become one of 23 words.
  auto entries = empty.bytes.begin() + layouttest::fnda::kList0 + 4;
  // A one-byte entry is 0x40 plus the distance in words from the previous field. 8 + 15 = 23
  // words, or byte 92, so the second field is still found where it was once the first is dropped.
  entries[0] = 0x40 | 23;
  // The remaining entries move down by one byte. A forward copy is right for this overlap, as the
  // destination starts before the source.
  std::copy(entries + 2, entries + 12, entries + 1);
  ASSERT_NE(FnkSolveChunkFNDA(chunk(empty), empty.bytes.size()), nullptr);
  EXPECT_EQ(FnkGetTrunkData(reinterpret_cast<_fndHeader*>(empty.bytes.data()), 0), nullptr);
}

// What the solvers say on the report channel while f runs.
template <typename F>
std::string reported(F&& f) {
  // The handler is a plain function pointer, so its lambda can capture nothing and the text has to
  // be static. For that reason calls must not be nested: an inner one would clear what the outer
  // has gathered.
  static std::string text;
  text.clear();
  const vud::DiagnosisHandler saved = vud::Platform::_pDiagnosisHandler;
  vud::Platform::setDiagnosisHandler([](vud::ErrorLevel level, const char* message) {
    // Messages of other levels are dropped, and the rest are joined without a separator, so the
    // line breaks in the expected texts come from the solvers.
    if (level == vud::EL_ERROR) text += message;
  });
  f();
  // The previous handler comes back before the text is returned. A failed ASSERT inside f only
  // leaves f, so this line still runs.
  vud::Platform::setDiagnosisHandler(saved);
  return text;
}

TEST(LayoutChunk, SolverMessages) {
  struct Row {
    const char* name;
    bool fnda;
    void (*change)(Image&);
    const char* expected;  // the whole output; null: solves
  };
  // Byte 28 holds the data type and bytes 29 and 30 the byte order. The order "XX" is refused with
  // the fixture's own type but passes when byte 28 is '7', so the order is examined only for
  // certain types. The wrong versions lie one to either side of kVersion, since nothing but an
  // exact match will do.
  const Row rows[] = {
      {"wrong magic", true, [](Image& m) { m.text(0, "FNDX"); }, "[Fnk][Err]FNDA is wrong.\n"},
      {"no byte order", true, [](Image& m) { m.text(29, "XX"); },
       "[Fnk][Err]FNDA(Fenwirth Native Data) Unknown Endian.\n"},
      {"64-bit data", true, [](Image& m) { m.bytes[28] = 'd'; },
       "[Fnk][Err]FNDA(Fenwirth Native Data) Data Type is incorrect (must be 32-bit data).\n"},
      {"version one below", true, [](Image& m) { m.u32at(16, layouttest::kVersion - 1); },
       "[Fnk][Err]FNDA(Fenwirth Native Data) Version is incorrect.\n"
       "[Fnk][Err] -> Brisoln : Ver20040831 R2.\n"
       "[Fnk][Err] -> FNDA    : Ver20040831 R1.\n"},
      {"no POF0", true, [](Image& m) { m.text(layouttest::fnda::kPof0, "POFX"); }, "[Fnk][Err]Not found POF0.\n"},
      {"other data type skips the byte order", true, [](Image& m) { m.text(28, "7XX"); }, nullptr},
      {"BE passes", true, [](Image& m) { m.text(29, "BE"); }, nullptr},
      {"FNRS wrong magic", false, [](Image& m) { m.text(0, "FNDA"); }, "[Fnk][Err]FNRS is wrong.\n"},
      {"FNRS version", false, [](Image& m) { m.u32at(16, layouttest::kVersion + 1); },
       "[Fnk][Err]FNRS(Fenwirth Resource Data) Version is incorrect.\n"
       "[Fnk][Err] -> Brisoln : Ver20040831 R2.\n"
       "[Fnk][Err] -> FNRS    : Ver20040831 R3.\n"},
      {"FNRS no POF0", false, [](Image& m) { m.u32at(24, 9999); }, "[Fnk][Err]Not found POF0.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Image m = row.fnda ? layouttest::minimalFnda() : layouttest::minimalFnrs();
    row.change(m);
    // The snapshot is taken after the row's change, so it is the image as the solver receives it.
    const std::vector<u8> before = m.bytes;
    void* result = nullptr;
    std::string out;
    // Messages must travel through the diagnosis handler alone, so nothing may appear on standard
    // output.
    const std::string printed = vrtest::captureStdout([&] {
      out = reported([&] {
        result = row.fnda ? static_cast<void*>(FnkSolveChunkFNDA(chunk(m), m.bytes.size()))
                          : static_cast<void*>(FnkSolveChunkFNRS(chunk(m), m.bytes.size()));
      });
    });
    EXPECT_EQ(printed, "");
    if (row.expected == nullptr) {
      EXPECT_NE(result, nullptr);
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(out, row.expected);
      // A refusal must leave no field half converted, which means the checks have to come before
      // the first write.
      EXPECT_EQ(m.bytes, before);
    }
  }
  std::string out = reported([] {
    EXPECT_EQ(FnkSolveChunkFNDA(nullptr, 0), nullptr);
    EXPECT_EQ(FnkSolveChunkFNRS(nullptr, 0), nullptr);
  });
  EXPECT_EQ(out, "[Fnk][Err]FNDA chunk is NULL.\n[Fnk][Err]FNRS chunk is NULL.\n");

  // The caller's subject follows every line, the inner one while it lives.
  Image bad = layouttest::minimalFnda();
  bad.text(0, "FNDX");
  out = reported([&] {
    // A subject is in force for its scope. The inner one replaces the outer instead of adding to
    // it, and when it ends the outer applies again, as the third expected line shows.
    FnkReportSubject outer("bank 3 stage1, [ stage1:a.fnd ]");
    FnkSolveChunkFNDA(chunk(bad), bad.bytes.size());
    {
      FnkReportSubject inner("bank 3 stage1, [ stage1:a.fnr ]");
      FnkSolveChunkFNRS(nullptr, 0);
    }
    FnkSolveChunkFNRS(nullptr, 0);
  });
  EXPECT_EQ(out,
            "[Fnk][Err]FNDA is wrong. (bank 3 stage1, [ stage1:a.fnd ])\n"
            "[Fnk][Err]FNRS chunk is NULL. (bank 3 stage1, [ stage1:a.fnr ])\n"
            "[Fnk][Err]FNRS chunk is NULL. (bank 3 stage1, [ stage1:a.fnd ])\n");
  // Both subjects are gone by now, so the message has no bracketed part.
  EXPECT_EQ(reported([] { FnkSolveChunkFNRS(nullptr, 0); }), "[Fnk][Err]FNRS chunk is NULL.\n");
}

TEST(LayoutChunk, BadImagesAreRefusedUnchanged) {
  using namespace layouttest::fnda;
  // A change to a listed field writes a chunk offset, which a solved field
  // would read as a distance from itself: such rows spoil only the file form,
  // and rows that write a solved field's distance only the solved form.
  enum Forms { kBoth, kFileOnly, kSolvedOnly };
  // In both-form rows the changed value means the same before and after solving, as with counts,
  // lengths and entries of the list itself.
  struct Row {
    const char* name;
    bool fnda;
    void (*change)(Image&);
    const char* says;  // part of the one message line
    Forms forms = kBoth;
  };
  // Ten entry bytes start at kList0 + 4, so kList0 + 13 is the last and kList0 + 14 the first
  // padding byte. 0xBF 0xFF is a two-byte entry of 16383 words, far past the end. The solved-only
  // rows write target minus field: 8 - kBranchArray wraps as a u32 but leads back to byte 8.
  const Row rows[] = {
      {"POF0 entry past the end", true, [](Image& m) { m.bytes[kList0 + 13] = 0xBF; m.bytes[kList0 + 14] = 0xFF; },
       "past the end"},
      {"POF0 entry in its own list", true, [](Image& m) { m.bytes[kList0 + 13] = 0x4E; }, "lies in the list"},
      {"listed offset past the end", true, [](Image& m) { m.u32at(kBranchArray, kSize); }, "points past the end",
       kFileOnly},
      {"listed offset not aligned", true, [](Image& m) { m.u32at(kBranchArray, kBranch + 2); }, "not 4-aligned",
       kFileOnly},
      {"listed offset at its own field", true, [](Image& m) { m.u32at(kBranchArray, kBranchArray); },
       "points at itself", kFileOnly},
      {"list past the chunk", true, [](Image& m) { m.u32at(kList0, 32); }, "POF0 list runs past the chunk"},
      // Solving would move the header's own word (here the POF0 offset).
      {"listed field in the chunk header", true,
       [](Image& m) {
         u8* entries = &m.bytes[kList0 + 4];
         // The ten entries move up by one byte to make room in front. Source and destination
         // overlap, hence memmove.
         std::memmove(entries + 1, entries, 10);
         // The first distance of 8 words is split into 6 and 2. The new entry names byte 24 of the
         // header, the next still reaches byte 32, and the later fields keep their places.
         entries[0] = 0x40 | 6;
         entries[1] = 0x40 | 2;
       },
       "FNDA POF0 names a field in the chunk header"},
      // Solving would move the list away from under the next walk.
      {"listed field in the POF0 block", true, [](Image& m) { m.bytes[kList0 + 14] = 0x40 | 5; },
       "FNDA POF0 names a field in the POF0 block"},
      {"trunk count past the image", true, [](Image& m) { m.u32at(20, 100); }, "trunk table runs past the chunk"},
      {"trunk word 8 leaves the chunk", true, [](Image& m) { m.u32at(kTrunkChunk + 8, kSize); },
       "trunk 0 header word 8 leaves the chunk"},
      {"trunk word 8 not aligned", true, [](Image& m) { m.u32at(kTrunkChunk + 8, 14); },
       "trunk 0 header word 8 is not 4-aligned"},
      // A second, empty entry: the first trunk's header now lies over it.
      {"trunk over the trunk table", true, [](Image& m) { m.u32at(20, 2); },
       "FNDA trunk 0 header lies in the chunk header"},
      {"array count past the end", true, [](Image& m) { m.u32at(kBranch + 64, 1000); },
       "_fndBranchControl leaves array runs past the chunk"},
      {"record past the end", true, [](Image& m) { m.u32at(kLeafArray, kList0); },
       "_fndLeafControl runs past the chunk", kFileOnly},
      {"record in the chunk header", true, [](Image& m) { m.u32at(kBranchArray, 8); },
       "_fndBranchControl lies in the chunk header", kFileOnly},
      {"solved record in the chunk header", true,
       [](Image& m) { m.u32at(kBranchArray, static_cast<u32>(8 - static_cast<s32>(kBranchArray))); },
       "_fndBranchControl lies in the chunk header", kSolvedOnly},
      {"solved record before the chunk", true,
       [](Image& m) { m.u32at(kBranchArray, static_cast<u32>(-4 - static_cast<s32>(kBranchArray))); },
       "_fndBranchControl lies before the chunk", kSolvedOnly},
      {"solved record not aligned", true, [](Image& m) { m.u32at(kBranchArray, kBranch + 2 - kBranchArray); },
       "_fndBranchControl is not 4-aligned", kSolvedOnly},
      {"parameter block past the end", true, [](Image& m) { m.u32at(kMomentum + 20, 10); },
       "_fndMomentum param block runs past the chunk"},
      {"resource past the image", false, [](Image& m) { m.u32at(layouttest::fnrs::kResource + 4, 40); },
       "resource 0 runs past the chunk"},
      {"object stream past the image", false,
       [](Image& m) {
         // With this text at the start, the resource's length is read from offset 8 and not from
         // offset 4 as in the row before.
         m.text(layouttest::fnrs::kResource, "PALX");
         m.u32at(layouttest::fnrs::kResource + 8, 100);
       },
       "resource 0 runs past the chunk"},
      // Its length word is the header's state: solving would change it.
      {"listed resource in the chunk header", false,
       [](Image& m) {
         // The resource now begins at byte 8, so its length word is at byte 12. The 16 written
         // there ends it at byte 24, within the image, which leaves its position as the reason for
         // refusal.
         m.u32at(layouttest::fnrs::kTable, 8);
         m.u32at(12, 16);
       },
       "resource 0 lies in the chunk header", kFileOnly},
      // A second, empty slot: the first resource now lies over it, its length
      // the slot's virtual id.
      {"resource over the resource table", false,
       [](Image& m) {
         // The second slot starts where the first resource begins. Zeroing its offset keeps the
         // slot empty, so the overlap is what gets reported.
         m.u32at(20, 2);
         m.u32at(layouttest::fnrs::kResource, 0);
       },
       "FNRS resource 0 lies in the chunk header"},
      {"resource count past the image", false, [](Image& m) { m.u32at(20, 100); }, "resource table runs past"},
  };
  for (const Row& row : rows) {
    for (bool solvedBefore : {false, true}) {
      if (row.forms == (solvedBefore ? kFileOnly : kSolvedOnly)) continue;
      SCOPED_TRACE(std::string(row.name) + (solvedBefore ? " (arriving solved)" : ""));
      Image m = row.fnda ? layouttest::minimalFnda() : layouttest::minimalFnrs();
      // The image is solved first and spoiled afterwards. The solved bit must not let the second
      // call skip its checks, because the bytes may have changed since.
      if (solvedBefore) {
        ASSERT_NE(row.fnda ? static_cast<void*>(FnkSolveChunkFNDA(chunk(m), m.bytes.size()))
                           : static_cast<void*>(FnkSolveChunkFNRS(chunk(m), m.bytes.size())),
                  nullptr);
      }
      row.change(m);
      const std::vector<u8> before = m.bytes;
      // The result starts as a non-null address, so the null expected below must have come from
      // the solver.
      void* result = &m;
      const std::string out = reported([&] {
        result = row.fnda ? static_cast<void*>(FnkSolveChunkFNDA(chunk(m), m.bytes.size()))
                          : static_cast<void*>(FnkSolveChunkFNRS(chunk(m), m.bytes.size()));
      });
      EXPECT_EQ(result, nullptr);
      EXPECT_NE(out.find("[Fnk][Err]"), std::string::npos) << out;
      EXPECT_NE(out.find(row.says), std::string::npos) << out;
      // The first line break has to be the last character, which means exactly one message line.
      // An empty text would pass here, with npos on both sides, and is caught by the check for the
      // prefix above.
      EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
      EXPECT_EQ(m.bytes, before);
    }
  }
}

// A pointer field that the offset list does not name keeps its chunk offset
// when the image is solved; followed as a solved field it reads other bytes.
TEST(LayoutChunk, PointerFieldsTheListDoesNotNameAreRefused) {
  const char* const fnda[] = {
      "trunk table entry 0",
      "_fndTrunkControl branches",
      "_fndTrunkControl branches entry 0",
      "_fndBranchControl leaves",
      "_fndBranchControl leaves entry 0",
      "_fndLeafControl momentumLists",
      "_fndLeafControl momentumLists entry 0",
      "_fndMomentumList momenta",
      "_fndMomentumList momenta entry 0",
      "_fndMomentum param",
  };
  static_assert(std::size(fnda) == 10);
  // The names stand in the order of minimalFndaFields, because the same index picks the field to
  // unlist and the message to expect. Equal counts keep the two in step.
  ASSERT_EQ(layouttest::minimalFndaFields().size(), std::size(fnda));
  // The loop runs one past the names on purpose: the extra round takes the single pointer field of
  // the FNRS image.
  for (size_t index = 0; index <= std::size(fnda); ++index) {
    const bool isFnda = index < std::size(fnda);
    const std::string field = isFnda ? fnda[index] : "resource table entry 0";
    for (bool solvedBefore : {false, true}) {
      SCOPED_TRACE(field + (solvedBefore ? " (arriving solved)" : ""));
      Image m = isFnda ? layouttest::minimalFnda() : layouttest::minimalFnrs();
      // The lambda refers to m and does not copy it, so the call below sees the image after its
      // list was changed.
      auto solve = [&] {
        return isFnda ? static_cast<void*>(FnkSolveChunkFNDA(chunk(m), m.bytes.size()))
                      : static_cast<void*>(FnkSolveChunkFNRS(chunk(m), m.bytes.size()));
      };
      if (solvedBefore) {
        ASSERT_NE(solve(), nullptr);
      }
      if (isFnda) {
        layouttest::unlistFndaField(m, index);
      } else {
        // The FNRS list has one entry, in the byte after its length word. Zero is padding, so the
        // list now names nothing.
        m.bytes[layouttest::fnrs::kList0 + 4] = 0;
      }
      const std::vector<u8> before = m.bytes;
      void* result = &m;
      const std::string out = reported([&] { result = solve(); });
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(out,
                std::string("[Fnk][Err]") + (isFnda ? "FNDA " : "FNRS ") + field + " is not named by the POF0 list.\n");
      EXPECT_EQ(m.bytes, before);
    }
  }
}

// POF0 lists -------------------------------------------------------------

std::vector<u32> writeList(void* base, const std::vector<size_t>& fields) {
  ZvChunkAddress address(base);
  // Attaching returns 1 for a new field, so the offsets passed in must be distinct. A field may
  // still hold zero here.
  for (size_t f : fields) EXPECT_EQ(address.AttachOffsetAddress(reinterpret_cast<u32*>(static_cast<u8*>(base) + f)), 1);
  std::vector<u32> list(address.GetSize() / 4);
  // Out reports 0 when no field was attached, which is not an error.
  EXPECT_EQ(address.Out(list.data()), fields.empty() ? 0 : 1);
  return list;
}

TEST(LayoutPof0, EntrySizesByDistance) {
  struct Row {
    u32 words;
    u32 entryBytes;
  };
  // The rows sit on the limits of the entry forms: six bits of distance reach 63 words, fourteen
  // bits reach 16383, and anything beyond takes four bytes.
  for (Row row : {Row{63, 1}, Row{64, 2}, Row{16383, 2}, Row{16384, 4}}) {
    SCOPED_TRACE(row.words);
    std::vector<u32> image(row.words + 2, 0);
    image[row.words] = 4;  // a field holding offset 4
    const std::vector<u32> list = writeList(image.data(), {4 * size_t{row.words}});
    // The length counts its own word and is rounded up to a multiple of four. With a single entry
    // of 1, 2 or 4 bytes it comes to 8.
    EXPECT_EQ(list[0], (4 + row.entryBytes + 3) & ~3u);
    ZvPOF0_ManualInitialize(image.data(), list.data(), 0);
    // Solving turns the offset into target minus field. At word 63 the offset 4 becomes 4 - 252 =
    // -248, and the inverse call below adds the 252 back.
    EXPECT_EQ(static_cast<s32>(image[row.words]), 4 - 4 * static_cast<s32>(row.words));
    ZvPOF0_ManualClrAdrInfo(image.data(), list.data(), 0);
    EXPECT_EQ(image[row.words], 4u);
  }
}

TEST(LayoutPof0, MixedEntriesArePackedAndPadded) {
  std::vector<u32> image(1 + 64 + 16384 + 2, 0);
  // The distances are 1, 64 and 16384 words, one for each entry size, with the first measured from
  // the start of the image.
  const std::vector<size_t> fields = {4, 4 + 4 * 64, 4 + 4 * 64 + 4 * 16384};
  const std::vector<u32> list = writeList(image.data(), fields);
  ASSERT_EQ(list.size(), 3u);
  const u8* b = reinterpret_cast<const u8*>(list.data());
  const std::vector<u8> bytes(b, b + 12);
  // The length 12 is a little-endian word, but entries have their high byte first. 0x41 is 1 word,
  // 0x80 0x40 is 64 and 0xC0 0x00 0x40 0x00 is 16384. These are 7 bytes after the length, so one
  // zero pads the list to 12.
  EXPECT_EQ(bytes, (std::vector<u8>{12, 0, 0, 0, 0x41, 0x80, 64, 0xC0, 0x00, 0x40, 0x00, 0x00}));
}

TEST(LayoutPof0, CheckNamesExactlyTheListedFields) {
  // Fields in one 64-word block, across blocks and far apart (entries of 1,
  // 2 and 4 bytes), each holding the offset of word 3; the list after them.
  const std::vector<size_t> fields = {4, 8, 252, 256, 264, 264 + 4 * 64, 264 + 4 * 64 + 4 * 16384};
  std::vector<u32> image(fields.back() / 4 + 1, 0);
  // The value 12 suits both forms tested below: as an offset it means word 3, as a solved distance
  // it means 12 bytes past the field, and both lie within the image.
  for (size_t f : fields) image[f / 4] = 12;
  std::vector<u32> list = writeList(image.data(), fields);
  // The list's offset must be taken before the insert, while the image still ends at its last
  // field.
  const size_t listOffset = 4 * image.size();
  image.insert(image.end(), list.begin(), list.end());
  const size_t size = 4 * image.size();
  for (ZvPOF0Form form : {ZvPOF0Form::Offsets, ZvPOF0Form::Solved}) {
    ZvPOF0Fields named;
    ASSERT_EQ(ZvPOF0_Check(image.data(), size, listOffset, form, &named), "");
    std::vector<size_t> found;
    // Looking at each aligned position, and not just the listed ones, also catches a field that is
    // named without being in the list.
    for (size_t at = 0; at < size; at += 4)
      if (named.has(at)) found.push_back(at);
    EXPECT_EQ(found, fields);
    // A position at the very end is answered with false and not looked up out of range.
    EXPECT_FALSE(named.has(size));
  }
}

TEST(LayoutPof0, AttachRules) {
  std::vector<u32> image(8, 0);
  ZvChunkAddress address(image.data());
  EXPECT_EQ(address.AttachOffsetAddress(&image[2]), 1);
  EXPECT_EQ(address.AttachOffsetAddress(&image[2]), 0);
  // A null field counts as success but records nothing. The size below proves it: the length word
  // and one padded entry make 8 bytes.
  EXPECT_EQ(address.AttachOffsetAddress(nullptr), 1);
  EXPECT_EQ(address.AttachOffsetAddressEx(12), 1);  // holds 0: nothing recorded
  EXPECT_EQ(address.GetSize(), 8u);                 // one entry
  // A solved field becomes its chunk offset again.
  image[5] = static_cast<u32>(-8);  // points at word 3
  EXPECT_EQ(address.AttachOffsetAddressEx(20), 1);
  EXPECT_EQ(image[5], 12u);
  EXPECT_EQ(address.AttachOffsetAddressEx(20), 0);

  // Without a base address there is nothing to measure from, so attaching is refused and the list
  // has no size and no output.
  ZvChunkAddress disabled(nullptr);
  EXPECT_EQ(disabled.AttachOffsetAddress(&image[1]), 0);
  EXPECT_EQ(disabled.GetSize(), 0u);
  EXPECT_EQ(disabled.Out(image.data()), 0);
  ZvChunkAddress empty(image.data());
  EXPECT_EQ(empty.Out(image.data()), 0);
}

TEST(LayoutPof0, ControlInBothDirections) {
  // A list whose length is just its own word names no field. Solving with it succeeds and changes
  // nothing.
  const u32 length4 = 4;
  std::vector<u32> image = {0, 8, 0x11223344, 0x55};
  const std::vector<u32> original = image;
  EXPECT_EQ(ZvPOF0_ManualInitialize(image.data(), &length4, 0), 1);
  EXPECT_EQ(image, original);
  EXPECT_EQ(ZvPOF0_ManualControl(nullptr, &length4, 1, 0), 0);
  EXPECT_EQ(ZvPOF0_ManualControl(image.data(), nullptr, 1, 0), 0);

  const std::vector<u32> list = writeList(image.data(), {4, 8});
  ZvPOF0_ManualInitialize(image.data(), list.data(), 0);
  ZvPOF0_ManualClrAdrInfo(image.data(), list.data(), 0);
  EXPECT_EQ(image, original);

  // Swapped on solving only: each field is its byte-swapped original.
  ZvPOF0_ManualInitialize(image.data(), list.data(), 1);
  // The first call leaves bswap(x) - d and this one adds d without swapping, so the byte-swapped
  // original remains.
  ZvPOF0_ManualClrAdrInfo(image.data(), list.data(), 0);
  EXPECT_EQ(image[1], __builtin_bswap32(original[1]));
  EXPECT_EQ(image[2], __builtin_bswap32(original[2]));
  // Swapped both times: bswap(bswap(x) - d) + d for the field at distance d.
  image = original;
  ZvPOF0_ManualInitialize(image.data(), list.data(), 1);
  ZvPOF0_ManualClrAdrInfo(image.data(), list.data(), 1);
  // The distance d is 4 * i bytes. The second call swaps before it adds, so the addition works on
  // the bytes in the other order and does not cancel the earlier subtraction. Swapping twice is
  // therefore no way back to the original.
  for (u32 i : {1u, 2u}) EXPECT_EQ(image[i], __builtin_bswap32(__builtin_bswap32(original[i]) - 4 * i) + 4 * i);
}

TEST(LayoutPof0, WriterListsTheMinimalFndaFields) {
  Image m = layouttest::minimalFnda();
  // The fixture's list was typed in by hand, so agreement here confirms the writer and the fixture
  // against each other.
  const std::vector<u32> list = writeList(m.bytes.data(), layouttest::minimalFndaFields());
  // Ten one-byte entries and the length word take 14 bytes, which are padded to 16.
  ASSERT_EQ(list.size() * 4, 16u);
  EXPECT_EQ(std::memcmp(list.data(), &m.bytes[layouttest::fnda::kList0], 16), 0);
  EXPECT_EQ(word(m, layouttest::fnda::kList0), 16u);
}

}  // namespace

}  // namespace chunk_test
