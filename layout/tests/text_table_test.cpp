// Text tables: the class and its library, the ".ttd" bytes against a file
// assembled by hand, values of every kind through a file, the table
// operations and who frees the texts of string values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/tests/ChunkAssembler.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/QvTesmirFont.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace text_table_test {

namespace {

using Bytes = std::vector<u8>;
using ov::_sFontDef::Variant;
using tesmir_text_table_palvoren::DefaultData;
using tesmir_text_table_palvoren::Libtesmir_text_table_palvoren;
using tesmir_text_table_palvoren::TesmirText;
using tesmir_text_table_palvoren::TesmirTextTable;
using vrtest::ChunkAssembler;
using vrtest::FieldRow;

// Builds the table through its class object, so the result comes back as the base type and the
// cast is unchecked. The caller holds the reference and gives it back with unlink().
TesmirTextTable* makeTable() {
  return static_cast<TesmirTextTable*>(TesmirTextTable::getClassObject()->_create());
}

// Reads a table from an object stream; null when the reader refuses it.
TesmirTextTable* readTable(const Bytes& bytes) {
  // The buffer type is left for the serializer to detect, so the callers pass nothing but the
  // bytes.
  palvoren::Serializer serializer;
  palvoren::Object* object =
      serializer.deserializeFromMemory(bytes.data(), static_cast<u32>(bytes.size()), palvoren::Serializer::BUFFER_TYPE_DETECT);
  TesmirTextTable* table = TesmirTextTable::dynamicCast(object);
  // An object of another class makes the cast give null while the object still exists. It is
  // released here because the caller, seeing only null, could not do it.
  if (table == nullptr && object != nullptr) object->unlink();
  return table;
}

// The fields as the class table of a file lists them.
const FieldRow kTableFields[] = {{"_vecText", 1, 0}, {"_vecDefaultData", 1, 0}, {"_strName", 1, 0}};

// A file around the three fields' contents, assembled without the writer.
Bytes assemble(u32 version, const Bytes& texts, const Bytes& defaults, const Bytes& name) {
  ChunkAssembler a;
  // The version of palvoren is asked of the linked library, so the expected bytes follow it. The
  // table library's version is the caller's, which lets a test put a wrong one into an otherwise
  // good file.
  a.begin("tesmir_text_table_palvoren::TesmirTextTable", "tbl",
          {{"palvoren", static_cast<u32>(palvoren::Libpalvoren::getLibrary()->getVersion())},
           {"tesmir_text_table_palvoren", version}});
  a.classRecord("palvoren::Object", 0, nullptr, 0);
  a.classRecord("tesmir_text_table_palvoren::TesmirTextTable", 1, kTableFields, std::size(kTableFields));
  a.endClasses();
  a.s16v(1);
  // The three blocks must stand in the order of kTableFields: texts, defaults, name. Each content
  // gets a sized block of its own.
  a.object(2, [&] {
    a.sized([&] { a.bytes(texts); });
    a.sized([&] { a.bytes(defaults); });
    a.sized([&] { a.bytes(name); });
  });
  return a.finish();
}

// One text "Hi" (id 5), one default "abc" (id 9), the name "score", typed
// from the layout of the fields.
const Bytes kTexts = {1, 0, 0, 0, 5, 0, 0, 0, 3, 0, 'H', 'i', 0};
// Traced: a count of 1 in four bytes, low byte first; id 9; kind 3 for a string; then a two-byte
// length of 4, which counts the terminating zero after "abc".
const Bytes kDefaults = {1, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 4, 0, 'a', 'b', 'c', 0};
// A two-byte length and the text: 6 is the five letters of "score" and the zero.
const Bytes kName = {6, 0, 's', 'c', 'o', 'r', 'e', 0};

TEST(TextTables, ClassLibraryAndFields) {
  const palvoren::ClassObject* cls = TesmirTextTable::getClassObject();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->getClassName(), "tesmir_text_table_palvoren::TesmirTextTable");
  EXPECT_STREQ(cls->getSuperClass()->getClassName(), "palvoren::Object");
  EXPECT_TRUE(cls->isConcrete());
  EXPECT_EQ(cls->getClassRequirement(), 1);
  const palvoren::LibraryBase* library = Libtesmir_text_table_palvoren::getLibrary();
  EXPECT_EQ(cls->getLibrary(), library);
  EXPECT_STREQ(library->getLibraryName(), "tesmir_text_table_palvoren");
  EXPECT_EQ(library->getVersion(), 1000);
  // One version matches and its neighbours on both sides do not, so the test is for equality and
  // not for a minimum. The negative of the right number is refused as well.
  for (auto [version, accepted] : {std::pair{999, false}, {1000, true}, {1001, false}, {-1000, false}}) {
    EXPECT_EQ(library->testVersion(version), accepted) << version;
  }

  // name | type name as the field keeps it | element type name | field kind's class
  struct Row {
    const char* name;
    const char* type;
    const char* element;
    const char* kind;
  };
  const Row rows[] = {
      {"_vecText", "Vector", "TesmirText", "palvoren::ArrayField<tesmir_text_table_palvoren::TesmirText>"},
      {"_vecDefaultData", "Vector", "DefaultData",
       "palvoren::ArrayField<tesmir_text_table_palvoren::DefaultData>"},
      {"_strName", "String", nullptr, "palvoren::PrimitiveField<palvoren::String>"},
  };
  // Follows the field list link by link, so the rows also fix the order of the fields. The null
  // check after the loop catches a field too many.
  const palvoren::FieldObject* f = cls->getFirstField();
  for (const Row& row : rows) {
    ASSERT_NE(f, nullptr) << row.name;
    EXPECT_STREQ(f->getFieldName(), row.name);
    EXPECT_STREQ(f->getTypeName(), row.type) << row.name;
    // Just the two vector fields derive from the array field class. The null element of the string
    // row keeps this unchecked cast away from a field that is none.
    if (row.element != nullptr) {
      EXPECT_STREQ(static_cast<const palvoren::ArrayFieldAbstract*>(f)->getArgTypeName(), row.element);
    }
    EXPECT_EQ(f->getFieldRequirement(), 1) << row.name;
    // Each field has a class of its own, named after the field: "_strName" gives
    // "tesmir_text_table_palvoren::_strNameField". The std::string on the right makes this a
    // comparison of contents, not of pointers.
    EXPECT_EQ(f->getClass()->getClassName(), "tesmir_text_table_palvoren::" + std::string(row.name) + "Field");
    EXPECT_EQ(f->getClass()->getLibrary(), library);
    EXPECT_STREQ(f->getClass()->getSuperClass()->getClassName(), row.kind) << row.name;
    f = f->getNext();
  }
  EXPECT_EQ(f, nullptr);
}

TEST(TextTables, TheWrittenFileIsTheHandAssembledOneAndLoads) {
  TesmirTextTable* table = makeTable();
  table->setVectorSize(1);
  table->setTesmirText(0, TesmirText{5, "Hi"});
  table->setDefaultDataVectorSize(1);
  DefaultData abc;
  abc.id = 9;
  abc.value.typeID = ov::_sFontDef::kTYPE_STRING;
  abc.value.pString = "abc";
  table->setDefaultData(0, abc);
  table->setName("score");
  // The same hand-made bytes serve both directions: the writer has to produce them and the reader
  // has to accept them. A mistake shared by writer and reader would therefore still show.
  const Bytes expected = assemble(1000, kTexts, kDefaults, kName);
  EXPECT_EQ(fnkwriter::textTableChunk(table, "tbl"), expected);
  table->unlink();  // "abc" is a literal: a table made by code frees none

  TesmirTextTable* back = readTable(expected);
  ASSERT_NE(back, nullptr);
  // A static flag, so it belongs to the class and not to this table; it is expected to be set once
  // a load has gone through.
  EXPECT_TRUE(TesmirTextTable::_bDeserialize);
  EXPECT_STREQ(back->getName(), "score");
  ASSERT_EQ(back->_vecText.getSize(), 1);
  TesmirText text;
  back->getTesmirText(0, text);
  EXPECT_EQ(text.id, 5u);
  EXPECT_STREQ(text.text.c_str(), "Hi");
  ASSERT_EQ(back->_vecDefaultData.getSize(), 1);
  DefaultData value;
  back->getDefaultData(0, value);
  EXPECT_EQ(value.id, 9u);
  EXPECT_EQ(value.value.typeID, ov::_sFontDef::kTYPE_STRING);
  EXPECT_STREQ(value.value.pString, "abc");
  back->unlink();  // frees the text it read (the leak check holds it to that)

}

TEST(TextTables, AVerifyingReaderTakesVersion1000Only) {
  // The switch is static and would stay on for the tests that run later. The loop uses EXPECT and
  // no ASSERT, so a failure cannot return before the switch is put back below.
  palvoren::ChunkProcessorBinary::_verifyClass = true;
  for (auto [version, accepted] : {std::pair{999u, false}, {1000u, true}, {1001u, false}}) {
    TesmirTextTable* table = readTable(assemble(version, kTexts, kDefaults, kName));
    EXPECT_EQ(table != nullptr, accepted) << version;
    if (table != nullptr) table->unlink();
  }
  palvoren::ChunkProcessorBinary::_verifyClass = false;
}

// One default value per row: how it is stored and what reads back.
TEST(TextTables, ValuesOfEveryKindThroughAFile) {
  struct Row {
    const char* what;
    Variant value;
    Bytes stored;  // kind, then the value
  };
  // The kind is set first with an empty value, then the member that belongs to the kind is filled
  // in.
  Variant allBits{ov::_sFontDef::kTYPE_UNSIGNED_INTEGER, {}};
  allBits.ulValue = 0xFFFFFFFFu;
  Variant minusOne{ov::_sFontDef::kTYPE_SIGNED_INTEGER, {}};
  minusOne.slValue = -1;
  Variant half{ov::_sFontDef::kTYPE_FLOAT, {}};
  half.fValue = 0.5f;
  Variant empty{ov::_sFontDef::kTYPE_STRING, {}};
  empty.pString = "";
  Variant none{ov::_sFontDef::kTYPE_STRING, {}};
  none.pString = nullptr;
  // Numbers are stored low byte first, so 0.5f, which is 0x3F000000, ends in 0x3F. An empty text
  // and a null one give the same bytes, length 1 and a zero, so a file cannot tell them apart.
  const Row rows[] = {
      {"unsigned, all bits", allBits, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"signed -1", minusOne, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"float", half, {2, 0, 0, 0, 0x00, 0x00, 0x00, 0x3F}},
      {"empty text", empty, {3, 0, 0, 0, 1, 0, 0}},
      {"null text", none, {3, 0, 0, 0, 1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TesmirTextTable* table = makeTable();
    table->setDefaultDataVectorSize(1);
    table->setDefaultData(0, DefaultData{7, row.value});
    const Bytes file = fnkwriter::textTableChunk(table, "tbl");
    table->unlink();
    // What stands before each row's bytes: a count of 1 and the id 7, four bytes each.
    Bytes defaults = {1, 0, 0, 0, 7, 0, 0, 0};
    defaults.insert(defaults.end(), row.stored.begin(), row.stored.end());
    // The texts and the name were never set. They are written all the same, as a count of 0 and as
    // a name of length 1 holding just its zero.
    EXPECT_EQ(file, assemble(1000, {0, 0, 0, 0}, defaults, {1, 0, 0}));

    TesmirTextTable* back = readTable(file);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->_vecDefaultData.getSize(), 1);
    // A reference into the table's vector, good only until the unlink at the end of the loop.
    const Variant& read = back->_vecDefaultData[0].value;
    EXPECT_EQ(read.typeID, row.value.typeID);
    if (row.value.typeID == ov::_sFontDef::kTYPE_STRING) {
      // A null text comes back as an empty one, not as null.
      EXPECT_STREQ(read.pString, row.value.pString != nullptr ? row.value.pString : "");
    } else {
      // Compares the raw bits for the signed and the float rows too, which rests on the value
      // members sharing their storage: -1 has to read as 0xFFFFFFFF.
      EXPECT_EQ(read.ulValue, row.value.ulValue);
    }
    back->unlink();
  }
}

// Stored texts the writer never makes: read safely all the same.
TEST(TextTables, OddStoredValuesReadSafely) {
  struct Row {
    const char* what;
    Bytes value;  // kind, then the value
    s32 type;
    const char* text;  // for string values
  };
  // The last stored byte gives way to the terminating zero, so "xyz" of length 3 reads as "xy".
  // Length 0 still gives an empty text and not null. The unknown kind 9 is kept as it is, takes no
  // value bytes and leaves the value 0.
  const Row rows[] = {
      {"length 0", {3, 0, 0, 0, 0, 0}, ov::_sFontDef::kTYPE_STRING, ""},
      {"no terminating zero", {3, 0, 0, 0, 3, 0, 'x', 'y', 'z'}, ov::_sFontDef::kTYPE_STRING, "xy"},
      {"a zero inside", {3, 0, 0, 0, 4, 0, 'p', 0, 'q', 0}, ov::_sFontDef::kTYPE_STRING, "p"},
      {"kind 9: the kind word alone", {9, 0, 0, 0}, 9, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Bytes defaults = {1, 0, 0, 0, 7, 0, 0, 0};
    defaults.insert(defaults.end(), row.value.begin(), row.value.end());
    TesmirTextTable* back = readTable(assemble(1000, {0, 0, 0, 0}, defaults, kName));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->_vecDefaultData.getSize(), 1);
    const Variant& read = back->_vecDefaultData[0].value;
    EXPECT_EQ(read.typeID, row.type);
    if (row.text != nullptr) {
      EXPECT_STREQ(read.pString, row.text);
    } else {
      EXPECT_EQ(read.slValue, 0);
    }
    // The name follows the defaults in the file, so reading it right shows that the odd value did
    // not upset the next field.
    EXPECT_STREQ(back->getName(), "score");
    back->unlink();
  }
}

// The reader keeps a kind it does not know, but the writer returns no bytes at all for one, rather
// than a file with a part missing.
TEST(TextTables, TheWriterRefusesAValueOfNoKnownKind) {
  TesmirTextTable* table = makeTable();
  table->setDefaultDataVectorSize(1);
  Variant odd{ov::_sFontDef::kTYPE_MAX, {}};
  table->setDefaultData(0, DefaultData{1, odd});
  EXPECT_TRUE(fnkwriter::textTableChunk(table, "tbl").empty());
  table->unlink();
}

TEST(TextTables, DefaultDataTypesByName) {
  // The match is exact, in case and in length: "Int" and "ints" both fail. Whatever does not
  // match, an empty or null name included, gives 4, which is kTYPE_MAX.
  const std::pair<const char*, s32> rows[] = {{"int", 0}, {"uint", 1}, {"float", 2}, {"string", 3},
                                              {"Int", 4}, {"", 4},     {"ints", 4},  {nullptr, 4}};
  for (const auto& [name, type] : rows) {
    // The message swaps a null name for a printable text, since a null char pointer must not be
    // streamed.
    EXPECT_EQ(TesmirTextTable::getDefaultDataType(name), type) << (name != nullptr ? name : "(null)");
  }
  EXPECT_STREQ(ov::_sFontDef::__enumVariantTypeID[1].name, "kTYPE_UNSIGNED_INTEGER");
  EXPECT_EQ(ov::_sFontDef::__enumVariantTypeID[4].value, ov::_sFontDef::kTYPE_MAX);
}

TEST(TextTables, ResizingKeepsTheFirstEntries) {
  TesmirTextTable* table = makeTable();
  table->setVectorSize(2);
  table->setTesmirText(0, TesmirText{1, "one"});
  table->setTesmirText(1, TesmirText{2, "two"});
  table->setDefaultDataVectorSize(2);
  Variant three{ov::_sFontDef::kTYPE_SIGNED_INTEGER, {}};
  three.slValue = 3;
  table->setDefaultData(0, DefaultData{1, three});
  table->setDefaultData(1, DefaultData{2, three});

  // Growing from 2 to 3 has to carry the old entries over, ids and texts alike, and to start the
  // new one empty.
  table->setVectorSize(3);
  table->setDefaultDataVectorSize(3);
  TesmirText text;
  table->getTesmirText(1, text);
  EXPECT_EQ(text.id, 2u);
  EXPECT_STREQ(text.text.c_str(), "two");
  // The variable still holds entry 1, so id 0 and an empty text show that the getter overwrites
  // both members even for an entry never set.
  table->getTesmirText(2, text);
  EXPECT_EQ(text.id, 0u);
  EXPECT_STREQ(text.text.c_str(), "");
  DefaultData value;
  table->getDefaultData(1, value);
  EXPECT_EQ(value.value.slValue, 3);
  table->getDefaultData(2, value);
  EXPECT_EQ(value.id, 0u);
  // A new default is a signed integer of value 0, so it has a kind the writer accepts and no text
  // to release.
  EXPECT_EQ(value.value.typeID, ov::_sFontDef::kTYPE_SIGNED_INTEGER);
  EXPECT_EQ(value.value.slValue, 0);

  table->setVectorSize(1);
  table->getTesmirText(0, text);
  EXPECT_STREQ(text.text.c_str(), "one");
  table->setVectorSize(0);
  table->setDefaultDataVectorSize(0);
  EXPECT_EQ(table->_vecText.getSize(), 0);
  EXPECT_EQ(table->_vecDefaultData.getSize(), 0);
  table->unlink();
}

// A loaded table frees the texts it read, also when they were shrunk away or
// overwritten, and never the texts code stored into it.
TEST(TextTables, ALoadedTableFreesExactlyTheTextsItRead) {
  // Two string defaults, id 1 with "a" and id 2 with "b". Each length is 2, the letter and its
  // zero.
  Bytes defaults = {2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 'a', 0, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 'b', 0};
  TesmirTextTable* back = readTable(assemble(1000, {0, 0, 0, 0}, defaults, kName));
  ASSERT_NE(back, nullptr);
  DefaultData mine;
  mine.value.typeID = ov::_sFontDef::kTYPE_STRING;
  mine.value.pString = "mine";
  back->setDefaultData(0, mine);  // "a" is freed here
  back->setDefaultDataVectorSize(1);  // "b" here
  EXPECT_STREQ(back->_vecDefaultData[0].value.pString, "mine");
  back->unlink();  // and "mine" is not freed
  // The literal is not one of the texts a load made, so the release answers false for it. That is
  // how a table can hold texts of both origins.
  EXPECT_FALSE(ov::_sFontDef::releaseReadText("mine"));
}

TEST(TextTables, TheFirstValuesAttachedToATrunkStay) {
  // The arrays and trunks live on the stack, and the table is released while they still exist.
  Variant first[9] = {}, second[2] = {};
  FnkTrunk a(1.0f), b(1.0f);
  TesmirTextTable* table = readTable(assemble(1000, kTexts, kDefaults, kName));
  ASSERT_NE(table, nullptr);
  // Starts at a value that is neither expected count, so the 0 below shows that the getter writes
  // the count even when nothing is attached.
  u32 count = 7;
  EXPECT_EQ(table->getUserData(&a._status, &count), nullptr);
  EXPECT_EQ(count, 0u);
  table->setUserData(&a._status, first, 9);
  // The second call for the same status changes nothing: the 9 values stay, not these 2. The
  // address of the status is the key, so trunk b can still take the same array.
  table->setUserData(&a._status, second, 2);
  table->setUserData(&b._status, second, 2);
  // The very pointer passed in comes back, so the table keeps the caller's array and no copy. The
  // array has to last as long as it can be asked for.
  EXPECT_EQ(table->getUserData(&a._status, &count), first);
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(table->getUserData(&b._status, &count), second);
  EXPECT_EQ(count, 2u);
  table->unlink();
}

// The wrapper takes over the reader's reference and drops it when destroyed;
// the wrapper itself goes with the deferred deletion.
TEST(TextTables, TheWrapperOfALoadedTableReleasesIt) {
  QvContainer::Init(4);
  TesmirTextTable* table = readTable(assemble(1000, kTexts, kDefaults, kName));
  ASSERT_NE(table, nullptr);
  table->link();  // the test's own, to watch the wrapper's go
  auto* font = new QvTesmirFont(table);
  // One reference is the test's and one the reader's, now held by the wrapper. A count of 3 would
  // mean that the wrapper had added its own.
  EXPECT_EQ(table->getRefCount(), 2);
  EXPECT_EQ(font->Destroy(), 1);
  // The wrapper may still be read after Destroy because it only waits in the delete list. After
  // DeleteAll the pointer must not be used.
  EXPECT_EQ(font->_pTable, nullptr);
  EXPECT_EQ(table->getRefCount(), 1);
  EXPECT_EQ(QvContainer::getDeleteListCount(), 1u);
  QvContainer::DeleteAll();
  EXPECT_EQ(QvContainer::getDeleteListCount(), 0u);
  // Drops the last reference, the test's own, so the table goes here.
  table->unlink();
  // The list is static and would outlast the test, so it is set back to empty.
  QvContainer::_ppDestroyList = {};
}

}  // namespace

}  // namespace text_table_test
