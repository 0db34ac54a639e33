// The chunks and sizes a data instance keeps and the text values attached to
// a trunk.
#include <gtest/gtest.h>

#include <vector>

#include "layout/Vud/TesmirTextTable.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkTrunk.h"

namespace layout_test {

namespace {

// Views the vector's own storage without copying, so the pointer holds only while that vector
// lives and keeps its size.
ZvChunk* chunk(std::vector<unsigned char>& bytes) { return reinterpret_cast<ZvChunk*>(bytes.data()); }

TEST(LayoutDataInstance, HoldsItsChunksAndCountsAttachGenerations) {
  std::vector<unsigned char> data(16), resource(16), other(16);
  FnkDataInst instance(chunk(data), 16, false);
  EXPECT_EQ(instance.getData(), chunk(data));
  EXPECT_FALSE(instance.isAsync());
  EXPECT_EQ(instance.getDataSize(), 16u);
  EXPECT_EQ(instance.AttachResource(chunk(resource), 12, 0), 1);
  EXPECT_EQ(instance.getResource(), chunk(resource));
  EXPECT_EQ(instance.getResourceSize(), 12u);
  // A null attach returns 0 and raises FLAG_FAILED but leaves the earlier resource and its size of
  // 12 in place. It takes no generation number either: the next good attach returns 2, not 3, and
  // clears the flag.
  EXPECT_EQ(instance.AttachResource(nullptr, 0, 0), 0);
  EXPECT_NE(instance.flags & FnkDataInst::FLAG_FAILED, 0u);
  EXPECT_EQ(instance.getResource(), chunk(resource));
  EXPECT_EQ(instance.getResourceSize(), 12u);
  EXPECT_EQ(instance.AttachResource(chunk(other), 16, 0), 2);
  EXPECT_EQ(instance.flags & FnkDataInst::FLAG_FAILED, 0u);
}

TEST(LayoutTextTable, TheFirstValuesAttachedToATrunkStay) {
  ov::_sFontDef::Variant first[9] = {}, second[2] = {};
  FnkTrunk a(1.0f), b(1.0f);
  tesmir_text_table_palvoren::TesmirTextTable table;
  // Starts at a value other than 0, so the lookup of an unknown key has to write the 0 itself.
  u32 count = 7;
  EXPECT_EQ(table.getUserData(&a._status, &count), nullptr);
  EXPECT_EQ(count, 0u);
  table.setUserData(&a._status, first, 9);
  // Ignored, as this key already has values. The same array is accepted for b, whose status
  // address is a different key.
  table.setUserData(&a._status, second, 2);
  table.setUserData(&b._status, second, 2);
  EXPECT_EQ(table.getUserData(&a._status, &count), first);
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(table.getUserData(&b._status, &count), second);
  EXPECT_EQ(count, 2u);
}

}  // namespace

}  // namespace layout_test
