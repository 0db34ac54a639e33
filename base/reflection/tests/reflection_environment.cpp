// Starts the reflection library once for the whole test program and stops it
// at the end, so every registered class and library is released.
#include <gtest/gtest.h>

#include "base/reflection/System.h"

namespace {

class ReflectionEnvironment : public testing::Environment {
 public:
  void SetUp() override { palvoren::System::initializeSystem(0, nullptr); }
  void TearDown() override { palvoren::System::terminateSystem(); }
};

[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new ReflectionEnvironment);

}  // namespace
