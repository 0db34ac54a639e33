// The general input layer's ports: which record a port mask reads.
#include <gtest/gtest.h>

#include "platform/arcade/input/Interface.h"

namespace {

TEST(Interface, APortMaskReadsTheRecordOfItsLowestPort) {
  struct Row {
    unsigned long mask;
    int record;
  };
  for (int r = 0; r < _sInterface::kPorts; ++r) _sInterface::devList[r] = {1u << r, 0x10u << r, 0, 0};
  for (Row row : {Row{1, 0}, {2, 1}, {4, 2}, {0x6, 1}, {0x10, 4}, {0, 0}, {0x20, 0}}) {
    EXPECT_EQ(_sInterface::getPortInfo(row.mask), &_sInterface::devList[row.record]) << row.mask;
    EXPECT_TRUE(_sInterface::checkStsOn(row.mask, 1u << row.record)) << row.mask;
    EXPECT_FALSE(_sInterface::checkStsOn(row.mask, ~(1u << row.record))) << row.mask;
    EXPECT_TRUE(_sInterface::checkTrgOn(row.mask, 0x10u << row.record)) << row.mask;
  }
  EXPECT_EQ(_sInterface::getDevInfo(7), &_sInterface::devList[0]);
  for (auto& record : _sInterface::devList) record = {};
}

}  // namespace
