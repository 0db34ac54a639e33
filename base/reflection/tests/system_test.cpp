#include <gtest/gtest.h>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/ObjectSystem.h"
#include "base/reflection/System.h"
#include "base/reflection/tests/TestClasses.h"

using palvoren::ChunkProcessorBinary;
using palvoren::Object;
using palvoren::System;

namespace {

TEST(System, StartAndStopAreCountedAndFlagsCancelByTheirHighHalf) {
  EXPECT_EQ(Object::getObjectSystem(), nullptr);
  EXPECT_EQ(test::Base::getClassObject(), nullptr);
  struct { unsigned flags; bool verifyClass; bool verifyCRC; } cases[] = {
      {0x00060006u, false, false}, {0x00000006u, true, true}, {0x00000002u, true, false},
      {0x00020006u, false, true},  {0x00000000u, false, false}};
  for (auto c : cases) {
    System::initializeSystem(c.flags, nullptr);
    ASSERT_NE(Object::getObjectSystem(), nullptr);
    EXPECT_EQ(vud::Platform::_pDiagnosisHandler, &vud::defaultDiagnosisHandler);
    EXPECT_EQ(ChunkProcessorBinary::_verifyClass, c.verifyClass) << c.flags;
    EXPECT_EQ(ChunkProcessorBinary::_verifyCRC, c.verifyCRC) << c.flags;
    // The registrars ran.
    EXPECT_EQ(Object::getObjectSystem()->getClassByName("test::Base"), test::Base::getClassObject());
    EXPECT_NE(test::Base::getClassObject(), nullptr);

    System::initializeSystem(~c.flags & 6u, nullptr);  // counted: no effect
    EXPECT_EQ(System::_nInstance, 2);
    EXPECT_EQ(ChunkProcessorBinary::_verifyClass, c.verifyClass);
    System::terminateSystem();
    EXPECT_NE(Object::getObjectSystem(), nullptr);
    System::terminateSystem();
    EXPECT_EQ(Object::getObjectSystem(), nullptr);
    EXPECT_EQ(System::_nInstance, 0);
    // Nothing points at the destroyed registry.
    EXPECT_EQ(test::Base::getClassObject(), nullptr);
    EXPECT_EQ(Object::getClassObject(), nullptr);
    EXPECT_EQ(palvoren::PrimitiveField<s32>::getClassObject(), nullptr);
    EXPECT_EQ(test::LibTest::_pLibrary, nullptr);
    EXPECT_EQ(palvoren::Libpalvoren::_pLibrary, nullptr);
  }
}

}  // namespace
