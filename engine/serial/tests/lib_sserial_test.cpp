#include <gtest/gtest.h>

#include "base/reflection/Object.h"
#include "base/reflection/ObjectSystem.h"
#include "engine/serial/Lib_sSerial.h"

using _sSerial::Lib_sSerial;

namespace {

TEST(Lib_sSerial, RegistersAtStartUpUnderItsName) {
  palvoren::ObjectSystem* system = palvoren::Object::getObjectSystem();
  ASSERT_NE(system, nullptr);
  ASSERT_NE(Lib_sSerial::_pLibrary, nullptr) << "the registrar registered it during start-up";
  palvoren::LibraryBase* library = Lib_sSerial::getLibrary();
  EXPECT_EQ(library, Lib_sSerial::_pLibrary);
  EXPECT_EQ(Lib_sSerial::getLibrary(), library) << "the same object on every call";
  EXPECT_EQ(system->getLibraryByName("_sSerial"), library);
  EXPECT_STREQ(library->getLibraryName(), "_sSerial");
  EXPECT_EQ(library->getVersion(), 0x20050222);
}

TEST(Lib_sSerial, ReadsOnlyItsOwnVersion) {
  const palvoren::LibraryBase* library = Lib_sSerial::getLibrary();
  struct Case {
    int version;
    bool readable;
  };
  const Case cases[] = {{0x20050222, true}, {0x20050221, false}, {0x20050223, false}, {0, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(library->testVersion(c.version), c.readable) << std::hex << c.version;
}

}  // namespace
