/*
 * Feeds short texts to the registry's parser and checks the returned flag as well as what can be
 * looked up afterwards. A table of cases fixes the grammar, and the tests after it cover list
 * order, the cutting of long words, a full arena and the global instance. The tests that parse
 * build their own registry on the heap, so nothing stored in one reaches another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace registry_test {

namespace {

using ov::_sRegistry;

// One lookup to make after the parse. A null value asks for the lookup itself to return null,
// which is not the same as a stored empty string.
struct Expect {
  const char* section;
  const char* key;
  const char* value;  // null: the key is missing
};

// The values are checked even where the result is false, so a failing text also fixes what was
// stored before the error. With no values, the flag alone is tested.
struct ParseCase {
  const char* name;
  const char* text;
  bool result;
  std::vector<Expect> values;
};

TEST(Registry, ParsesTheTextsOfTheTable) {
  const ParseCase cases[] = {
      {"header then key", "[net]\nport = 8000\n", true, {{"net", "port", "8000"}}},
      // The word before the dot or dash is taken; the parser fails at the character.
      {"dot unquoted fails", "[net]\nhost = a.b\nk = 1\n", false,
       {{"net", "host", "a"}, {"net", "k", nullptr}}},
      {"dash unquoted fails", "[net]\nmode = x-y\n", false, {{"net", "mode", "x"}}},
      {"dot and dash quoted", "[net]\nhost = \"a.b-c\"\n", true, {{"net", "host", "a.b-c"}}},
      {"repeated key keeps the first", "[a]\nk = 1\nk = 2\n", true, {{"a", "k", "1"}}},
      {"two headers fill one section", "[a]\nx = 1\n[b]\ny = 2\n[a]\nz = 3\n", true,
       {{"a", "x", "1"}, {"a", "z", "3"}, {"b", "y", "2"}}},
      {"comment", "# settings\n[a] # the section\nk = v # the key\n#k2 = w\n", true,
       {{"a", "k", "v"}, {"a", "k2", nullptr}}},
      {"quoted value spans lines", "[a]\nk = \"one\ntwo\"\n", true, {{"a", "k", "one\ntwo"}}},
      {"blanks and tabs and carriage returns", "\t[ a ]\r\n k\t=\t\"v w\"\r\n", true,
       {{"a", "k", "v w"}}},
      {"unclosed quote fails", "[a]\nk = \"open\n", false, {{"a", "k", nullptr}}},
      {"key before any section fails", "k = v\n", false, {{"", "k", nullptr}}},
      {"quoted section name fails", "[\"a\"]\n", false, {}},
      {"quoted key fails", "[a]\n\"k\" = v\n", false, {{"a", "k", nullptr}}},
      {"stops before a value", "[a]\nk =", true, {{"a", "k", nullptr}}},
      {"keys before an error stay", "[a]\nk = 1\n!\n", false, {{"a", "k", "1"}}},
      {"underscore is not a word", "[a]\nmy_key = 1\n", false, {}},
  };
  for (const ParseCase& c : cases) {
    // A new registry for each case is needed because the cases reuse section "a" and key "k" and
    // the first value wins: the "1" of the repeated-key case would hide the "v" that the comment
    // case expects.
    auto registry = std::make_unique<_sRegistry>();
    EXPECT_EQ(registry->_parse(c.text), c.result) << c.name;
    for (const Expect& e : c.values) {
      const char* value = registry->_getValue(e.section, e.key);
      if (e.value == nullptr) {
        EXPECT_EQ(value, nullptr) << c.name << ": " << e.key;
      } else {
        // A missing value leaves the whole test function, so the cases after it do not run.
        ASSERT_NE(value, nullptr) << c.name << ": " << e.key;
        EXPECT_STREQ(value, e.value) << c.name;
      }
    }
  }
}

TEST(Registry, EmptyTextAddsNothingAndAnOpenHeaderCreatesItsSection) {
  auto registry = std::make_unique<_sRegistry>();
  const u32 empty = registry->getUsed();
  EXPECT_EQ(empty, sizeof(_sRegistry::Section));  // the root section only
  EXPECT_TRUE(registry->_parse(""));
  EXPECT_TRUE(registry->_parse(nullptr));
  EXPECT_EQ(registry->getUsed(), empty);
  EXPECT_EQ(registry->findSection("abc"), nullptr);

  // The text ends before the closing bracket, yet the parse succeeds and the section exists.
  EXPECT_TRUE(registry->_parse("[abc"));
  EXPECT_NE(registry->findSection("abc"), nullptr);
  EXPECT_EQ(registry->findSection(""), registry->getSection(""));  // the root
}

TEST(Registry, SectionsAndKeysAreListedNewestFirst) {
  auto registry = std::make_unique<_sRegistry>();
  ASSERT_TRUE(registry->_parse("[a]\nx = 1\ny = 2\n[b]\n"));
  // The empty name finds the root, which heads the section list. A new section goes in right
  // behind it, so "b", parsed after "a", comes first.
  _sRegistry::Section* root = registry->findSection("");
  ASSERT_NE(root->next, nullptr);
  EXPECT_STREQ(root->next->name, "b");
  EXPECT_STREQ(root->next->next->name, "a");
  EXPECT_STREQ(registry->findSection("a")->first->key, "y");
  EXPECT_STREQ(registry->findSection("a")->first->next->key, "x");
}

TEST(Registry, WordsAndKeysAreCut) {
  auto registry = std::make_unique<_sRegistry>();
  std::string longKey(70, 'k');
  std::string longValue(300, 'v');
  ASSERT_TRUE(registry->_parse(("[a]\n" + longKey + " = " + longValue + "\n").c_str()));
  // The lookup uses the key as it was cut, 63 of its 70 letters, and 255 of the 300 value letters
  // remain. Comparing with a std::string compares the text, not the pointers.
  EXPECT_EQ(registry->_getValue("a", longKey.substr(0, 63).c_str()), std::string(255, 'v'));
  ASSERT_TRUE(registry->_parse(("[a]\nq = \"" + longValue + "\"\nr = 1\n").c_str()));
  EXPECT_EQ(registry->_getValue("a", "q"), std::string(255, 'v'));
  EXPECT_STREQ(registry->_getValue("a", "r"), "1");  // the rest of the string was skipped
}

TEST(Registry, FullArenaRefusesRecordsAndTheParserGoesOn) {
  auto registry = std::make_unique<_sRegistry>();
  EXPECT_EQ(registry->getSection(nullptr), nullptr);
  int made = 0;
  char name[16];
  // Distinct names make each call ask for a new section, so the loop ends when the arena has no
  // room for another; a repeated name would find its old section and never end it.
  for (;; ++made) {
    std::snprintf(name, sizeof name, "s%d", made);
    if (registry->getSection(name) == nullptr) break;
  }
  EXPECT_GT(made, 10);
  EXPECT_LE(registry->getUsed(), registry->getCapacity());
  _sRegistry::Section* last = registry->findSection("s0");
  ASSERT_NE(last, nullptr);
  // The room left was too small for a section, and it must be too small for a key record as well.
  EXPECT_FALSE(registry->addKeyValue(last, "k", "v"));

  // The header of a new section finds no room: its keys are dropped, but a
  // section that exists still takes its own header again.
  EXPECT_TRUE(registry->_parse("[fresh]\nk = v\n[s0]\nj = w\n"));
  EXPECT_EQ(registry->findSection("fresh"), nullptr);
  // The section is found but its key had no room. The parse still returned true, so a dropped key
  // shows in the lookup and not in the result.
  EXPECT_EQ(registry->_getValue("s0", "j"), nullptr);
  EXPECT_LE(registry->getUsed(), registry->getCapacity());
}

TEST(Registry, TheGlobalRegistryExistsBeforeMain) {
  EXPECT_NE(_sRegistry::_globalRegistry.findSection(""), nullptr);
  EXPECT_EQ(_sRegistry::_globalRegistry.getCapacity(), _sRegistry::kCapacity);
}

}  // namespace

}  // namespace registry_test
