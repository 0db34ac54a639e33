// Starts the reflection library once for a test group and stops it at the
// end, so every registered class and library is released: the environment
// "reflection" of the test groups (testkit/TestGroups.h).
#include <gtest/gtest.h>

#include "base/reflection/System.h"
#include "testkit/TestGroups.h"

namespace {

class ReflectionEnvironment : public testing::Environment {
 public:
  void SetUp() override { palvoren::System::initializeSystem(0, nullptr); }
  void TearDown() override { palvoren::System::terminateSystem(); }
};

VRTEST_ENVIRONMENT(reflection, ReflectionEnvironment);

}  // namespace
