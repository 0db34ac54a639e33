/*
 * Checks that the _sSerial library is registered, which data versions it accepts, and that its
 * file extensions are bound only while it is registered. The tests share the process-wide object
 * system and serializer tables, so they act on the one real library object. The last test
 * unregisters that object and registers it again, which is why the first can still expect the
 * start-up registration.
 */
#include <gtest/gtest.h>

#include "base/reflection/Object.h"
#include "base/reflection/ObjectSystem.h"
#include "base/reflection/Serializer.h"
#include "engine/serial/Lib_sSerial.h"

namespace lib_sserial_test {

using namespace ov;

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
  // The versions one below and one above kVersion must fail, since testVersion passes kVersion as
  // both ends of its range.
  const Case cases[] = {{0x20050222, true}, {0x20050221, false}, {0x20050223, false}, {0, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(library->testVersion(c.version), c.readable) << std::hex << c.version;
}

// Kept last: it takes the library down and back up.
TEST(Lib_sSerial, BindsTheSceneDatabaseExtensionsWhileRegistered) {
  using palvoren::Serializer;
  struct Row {
    const char* extension;
    bool compressed;
  };
  const Row rows[] = {{"efo", false}, {"efs", false}, {"efz", true}};
  // ASSERT_NE returns from the lambda only, so a missing handler ends this check but not the test.
  const auto check = [&](bool bound) {
    for (const Row& row : rows) {
      const palvoren::SerializeHandler* handler = Serializer::getHandlerByExtension(row.extension);
      if (!bound) {
        EXPECT_EQ(handler, nullptr) << row.extension;
        continue;
      }
      ASSERT_NE(handler, nullptr) << row.extension;
      // Exactly one of the two casts may succeed per row: for "efz" the LZW cast must work and the
      // plain binary cast must give null.
      EXPECT_EQ(dynamic_cast<const palvoren::SerializeHandlerBinaryLZW*>(handler) != nullptr, row.compressed)
          << row.extension;
      EXPECT_EQ(dynamic_cast<const palvoren::SerializeHandlerBinary*>(handler) != nullptr, !row.compressed)
          << row.extension;
    }
  };
  check(true);
  EXPECT_NE(Serializer::getHandlerByExtension("efo"), Serializer::getHandlerByExtension("efs"))
      << "one handler object per extension";

  Lib_sSerial::unregisterLibrary();
  EXPECT_EQ(Lib_sSerial::_pLibrary, nullptr);
  EXPECT_EQ(palvoren::Object::getObjectSystem()->getLibraryByName("_sSerial"), nullptr);
  check(false);

  // This call does the registering, so it has to come before the second check(true).
  ASSERT_NE(Lib_sSerial::getLibrary(), nullptr) << "registers again on first use";
  check(true);
}

}  // namespace

}  // namespace lib_sserial_test
