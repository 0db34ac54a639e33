/*
 * Checks that starts and stops of the object system are counted, that the start flags choose the
 * verification switches, and that the last stop clears what the first start built. Both tests work
 * on process-wide state, so each begins by expecting no system and ends with its starts and stops
 * balanced.
 */
#include <gtest/gtest.h>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/ObjectSystem.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "base/reflection/tests/TestClasses.h"

namespace system_test {

using palvoren::ChunkProcessorBinary;
using palvoren::Object;
using palvoren::System;

namespace {

TEST(System, StartAndStopAreCountedAndFlagsCancelByTheirHighHalf) {
  EXPECT_EQ(Object::getObjectSystem(), nullptr);
  EXPECT_EQ(test::Base::getClassObject(), nullptr);
  // A high-half bit cancels the same bit in the low half: in 0x00020006 the low 6 asks for both
  // checks and the high 2 takes the class check back, leaving only the CRC check.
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

    // For 0x00000002 this passes 4, which on a first start would leave the class check off, so an
    // unchanged switch shows the call was only counted.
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

TEST(System, TheExtensionTableLivesWithTheSystem) {
  using palvoren::Serializer;
  EXPECT_EQ(Serializer::_pHandlerList, nullptr);
  palvoren::SerializeHandlerBinary early;
  // The refusal matters here: the table deletes its handlers, and this one lives on the stack.
  EXPECT_FALSE(Serializer::registerHandler(&early, "pvo"));  // no table yet
  // The second round shows that the table is rebuilt: entries surviving the first would push the
  // count past 4.
  for (int cycle = 0; cycle < 2; ++cycle) {
    System::initializeSystem(0, nullptr);
    // The library bound its extensions while it registered.
    ASSERT_EQ(Serializer::getNumHandler(), 4);
    const char* expected[] = {"pvo", "pvl", "pvb", "pvz"};
    for (s32 i = 0; i < 4; ++i) {
      EXPECT_STREQ(Serializer::getHandlerExtension(i), expected[i]);
      EXPECT_NE(Serializer::getHandler(i), nullptr);
    }
    // Handlers left registered are deleted with the table, once each.
    auto* twice = new palvoren::SerializeHandlerBinaryLZW();
    // Two entries now share one heap object, so deleting per entry would free it twice.
    EXPECT_TRUE(Serializer::registerHandler(twice, "one"));
    EXPECT_TRUE(Serializer::registerHandler(twice, "two"));
    System::terminateSystem();
    EXPECT_EQ(Serializer::_pHandlerList, nullptr);
    EXPECT_EQ(Serializer::getNumHandler(), 0);
    EXPECT_EQ(Serializer::getHandlerByExtension("pvo"), nullptr);
  }
}

}  // namespace

}  // namespace system_test
