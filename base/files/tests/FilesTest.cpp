/*
 * Starts the file layer before the manager for each test and ends them in reverse.
 */
#include "base/files/tests/FilesTest.h"

namespace brevo::test {

void FilesTest::SetUp() {
  m_fileLayer.emplace();
  ASSERT_TRUE(m_fileLayer->isReady());
  ASSERT_NE(FileManager::create(nullptr, 2, nullptr), nullptr);
}

void FilesTest::TearDown() {
  FileManager::destroy();
  m_fileLayer.reset();
}

}  // namespace brevo::test
