/*
 * Saves small object graphs, loads them back from disk, from memory images and through stream
 * chains, and checks the restored fields, the bytes written and the messages printed. Most fixture
 * tests start from saveGraph(), which writes the graph of makeGraph(); expectGraph() then checks
 * what a load returns. Others alter bytes, names or the process's file-size limit in between. A
 * root that a load returns carries a reference for the caller, who must unlink it. The extension
 * table and the CRC switch are process-wide, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/FileStream.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "base/reflection/tests/TestClasses.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace serializer_test {

using palvoren::MemoryStream;
using palvoren::Object;
using palvoren::ObjectDatabase;
using palvoren::Serializer;
using palvoren::SerializeHandler;
using Bytes = std::vector<unsigned char>;

namespace {

using test::make;

// A root with a string, an array, two links to one node and a strong array:
// every kind of field and a shared target.
test::Derived* makeGraph() {
  auto* d = make<test::Derived>();
  d->m_count = 42;
  d->m_scale = 2.5f;
  d->m_name = "root";
  d->m_values.setSize(3);
  for (s32 i = 0; i < 3; ++i) d->m_values[i] = static_cast<u16>(100 + i);
  auto* shared = make<test::Node>();
  shared->m_id = 7;
  d->m_strong = shared;  // takes the creation reference
  // Both links name one node, so a load must restore one object and not two copies: expectGraph()
  // compares the two pointers.
  d->m_weak = shared;
  d->m_children.setSize(2);
  for (s32 i = 0; i < 2; ++i) {
    auto* n = make<test::Node>();
    n->m_id = 20 + i;
    d->m_children.set(i, n);
    // Gives up the creation reference, which leaves the node to the array; without this it would
    // outlive the root.
    n->unlink();
  }
  return d;
}

void expectGraph(const Object* root) {
  // An ASSERT_ here returns only from this function, so a caller runs on after a null root and
  // must test the pointer itself before it unlinks.
  const auto* d = test::Derived::dynamicCast(root);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_count, 42);
  EXPECT_EQ(d->m_scale, 2.5f);
  EXPECT_STREQ(d->m_name.c_str(), "root");
  ASSERT_EQ(d->m_values.getSize(), 3);
  EXPECT_EQ(d->m_values[2], 102);
  ASSERT_NE(d->m_strong, nullptr);
  EXPECT_EQ(d->m_strong->m_id, 7);
  EXPECT_EQ(d->m_weak, d->m_strong);
  ASSERT_EQ(d->m_children.getSize(), 2);
  EXPECT_EQ(d->m_children[1]->m_id, 21);
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Expands a compressed image through the chain of a compressed extension.
Bytes expand(const Bytes& image, const char* name) {
  auto* memory = new MemoryStream();
  memory->initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  palvoren::Stream* chain = Serializer::createStreamChain(name, false, memory);
  Bytes out;
  unsigned char block[256];
  for (u32 n; (n = chain->read(block, sizeof block)) != 0;) out.insert(out.end(), block, block + n);
  delete chain;  // deletes the memory stream too
  return out;
}

// Unregisters a test's own handlers when the scope ends, so that a failing
// test never leaves them for the table's final deletion.
struct UnregisterAtEnd {
  std::vector<const SerializeHandler*> handlers;
  ~UnregisterAtEnd() {
    for (const SerializeHandler* h : handlers) Serializer::unregisterHandler(h);
  }
};

template <class Handler>
bool isA(const SerializeHandler* handler) {
  // A null handler, as an unbound extension gives, casts to null and yields false; a class derived
  // from Handler passes as well.
  return dynamic_cast<const Handler*>(handler) != nullptr;
}

class SerializerFiles : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir.file(name); }

  // Saves the test graph under `name` with a fresh serializer.
  bool saveGraph(const std::string& name) {
    test::Derived* root = makeGraph();
    Serializer s;
    bool saved = s.serialize(root, path(name).c_str());
    root->unlink();
    return saved;
  }

  vrtest::TempDir dir{"serializer"};
};

TEST_F(SerializerFiles, EveryExtensionSavesAndLoads) {
  // "tsz" binds the LZSS handler, which no extension of the library uses.
  palvoren::SerializeHandlerBinaryLZSS lzss;
  // Declared after the handler and therefore destroyed before it, so the table isn't left with a
  // pointer to a dead object.
  UnregisterAtEnd bound{{&lzss}};
  ASSERT_TRUE(Serializer::registerHandler(&lzss, "tsz"));
  // The magic is stored in the byte order of the file, so PALX in a little-endian file turns into
  // XLAP in a big-endian one. The two compressed formats share P and S and differ in the third
  // byte, 2 for pvz and 1 for tsz.
  struct Case {
    const char* extension;
    Bytes start;  // the first four bytes of the file
  } cases[] = {
      {"pvo", {'P', 'A', 'L', 'X'}}, {"pvl", {'P', 'A', 'L', 'X'}}, {"pvb", {'X', 'L', 'A', 'P'}},
      {"pvz", {'P', 'S', 2, 0}},     {"tsz", {'P', 'S', 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    std::string file = path(std::string("graph.") + c.extension);
    ASSERT_TRUE(saveGraph("graph." + std::string(c.extension)));
    Bytes bytes = readFile(file);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), c.start);

    Object* root = nullptr;
    {
      Serializer s;
      root = s.deserialize(file.c_str());
      ASSERT_NE(s._pDatabase, nullptr);
      EXPECT_STREQ(s._pDatabase->_strName.c_str(), "graph");  // the path's body
      EXPECT_STREQ(s._pDatabase->_strMetaInfo[ObjectDatabase::METAINFO_ROOTCLASS].c_str(), "test::Derived");
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(root->getRefCount(), 2);  // the database's and the caller's
    }
    // The caller's reference outlives the serializer.
    EXPECT_EQ(root->getRefCount(), 1);
    expectGraph(root);
    root->unlink();
  }
  // Same database, same bytes: little-endian is the default order, and the
  // compressed files expand to the plain one.
  Bytes plain = readFile(path("graph.pvo"));
  // Whole images can be compared because the database name is part of the file and comes from the
  // path's body: all five were saved as "graph". A different body would change the bytes.
  EXPECT_EQ(readFile(path("graph.pvl")), plain);
  EXPECT_EQ(expand(readFile(path("graph.pvz")), "x.pvz"), plain);
  EXPECT_EQ(expand(readFile(path("graph.tsz")), "x.tsz"), plain);
}

TEST_F(SerializerFiles, CompressedImageInMemoryLoadsThroughItsChain) {
  ASSERT_TRUE(saveGraph("graph.pvz"));
  Bytes image = readFile(path("graph.pvz"));
  auto* memory = new MemoryStream();
  memory->initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  palvoren::Stream* chain = Serializer::createStreamChain("dummy.pvz", false, memory);
  ASSERT_NE(chain, nullptr);
  Serializer s;
  // No file dummy.pvz exists: the name picks the handler by its extension and the bytes come from
  // the chain, which stays the caller's to delete.
  Object* root = s.deserialize("dummy.pvz", chain);
  expectGraph(root);
  if (root != nullptr) root->unlink();
  delete chain;  // and with it the memory stream
}

// deserializeFromMemory() doesn't unpack: the pvz image is refused here, although the same kind of
// image loads through a reading chain in the test above.
TEST_F(SerializerFiles, MemoryImagesByKind) {
  ASSERT_TRUE(saveGraph("graph.pvo") && saveGraph("graph.pvb") && saveGraph("graph.pvz"));
  Bytes little = readFile(path("graph.pvo"));
  Bytes big = readFile(path("graph.pvb"));
  Bytes compressed = readFile(path("graph.pvz"));
  const auto detect = Serializer::BUFFER_TYPE_DETECT;
  const auto binary = Serializer::BUFFER_TYPE_BINARY;
  struct Case {
    const char* what;
    Bytes image;
    Serializer::BUFFER_TYPE type;
    bool loads;
  } cases[] = {
      {"little-endian, detected", little, detect, true},
      {"big-endian, detected", big, detect, true},
      {"little-endian, stated", little, binary, true},
      // Detection needs more than the magic.
      {"the magic alone", Bytes(little.begin(), little.begin() + 4), detect, false},
      {"compressed image", compressed, detect, false},
      {"no magic", Bytes(64, 0x5A), detect, false},
      {"empty", Bytes(), detect, false},
      {"unknown kind", little, static_cast<Serializer::BUFFER_TYPE>(2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serializer s;
    Object* root = nullptr;
    // Another kind of buffer is refused without a word.
    EXPECT_EQ(vrtest::captureStderr([&] { root = s.deserializeFromMemory(c.image.data(), static_cast<u32>(c.image.size()), c.type); }),
              "");
    EXPECT_EQ(root != nullptr, c.loads);
    if (root == nullptr) continue;
    expectGraph(root);
    root->unlink();
  }
}

TEST_F(SerializerFiles, UnknownExtensionsAreSilentExceptWhenBuildingAChain) {
  struct Case {
    const char* name;
    const char* extension;  // as the chain's message names it
  } cases[] = {
      {"models.old/sky", "old/sky"},  // the only '.' is in a directory
      {"noext", ""},
      {"ends.", ""},
      {"graph.xyz", "xyz"},
      {"graph.PVO", "PVO"},  // extensions are case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The extension starts after the last '.' of the whole path, so "noext" has an empty one only
    // while the temporary directory's own path contains no '.'.
    std::string file = path(c.name);
    test::Derived* root = makeGraph();
    std::string out = vrtest::captureStderr([&] {
      Serializer s;
      EXPECT_FALSE(s.serialize(root, file.c_str()));
      EXPECT_EQ(s.deserialize(file.c_str()), nullptr);
      EXPECT_EQ(s.deserializeHeaderOnly(file.c_str()), nullptr);
      EXPECT_EQ(s.deserialize(file.c_str()), nullptr);  // completes the empty pending parse
    });
    root->unlink();
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(vrtest::captureStderr([&] { EXPECT_EQ(Serializer::createStreamChain(file.c_str(), true), nullptr); }),
              std::string("Platform : ERROR : Serializer : Don't know how to handle <.") + c.extension + ">.\n");
  }
}

TEST_F(SerializerFiles, MissingAndBrokenFilesGiveNull) {
  ASSERT_TRUE(saveGraph("graph.pvo") && saveGraph("graph.pvz"));
  Bytes plain = readFile(path("graph.pvo"));
  Bytes compressed = readFile(path("graph.pvz"));
  // The message is a part of the expected output, and an empty one demands silence. The number
  // shown is the first four bytes read as a little-endian word: a compressed file begins with 50
  // 53 02 00, which gives 0x00025350, and a file of no bytes gives 0.
  struct Case {
    const char* name;
    Bytes content;  // empty name: no file at all
    const char* message;
  } cases[] = {
      {"missing.pvo", {}, ""},
      {"missing.pvz", {}, ""},
      {"empty.pvo", Bytes{}, "Invalid magic-number 0x00000000"},
      {"plain.pvz", plain, "Invalid magic-number 0x00000000"},  // not a compressed stream
      {"packed.pvo", compressed, "Invalid magic-number 0x00025350"},
      {"cut.pvz", Bytes(compressed.begin(), compressed.begin() + compressed.size() / 2), "unexpected end of data"},
      {"cut.pvo", Bytes(plain.begin(), plain.begin() + 40), "unexpected end of data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Names that begin with the seven letters "missing" get no file. The content can't decide
    // this, as empty.pvo has none either and still needs a file of zero bytes.
    if (std::strncmp(c.name, "missing", 7) != 0) writeFile(path(c.name), c.content);
    Serializer s;
    Object* root = nullptr;
    std::string out = vrtest::captureStderr([&] { root = s.deserialize(path(c.name).c_str()); });
    EXPECT_EQ(root, nullptr);
    // A load that fails keeps no database, unlike one that merely finds no root or lacks an
    // import, where _pDatabase stays set.
    EXPECT_EQ(s._pDatabase, nullptr);
    if (*c.message == '\0') {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
  }
}

// The size field of the header serves only the CRC check: without it a file
// reads to its end, from disk as from memory; with it both refuse the file.
TEST_F(SerializerFiles, TheSizeFieldCountsOnlyForTheCrc) {
  ASSERT_TRUE(saveGraph("graph.pvo"));
  Bytes good = readFile(path("graph.pvo"));
  // More than 48 bytes make real exceed 32, so real - 32 neither wraps below zero nor equals the
  // first case's 0.
  ASSERT_GT(good.size(), 48u);
  // The field counts the bytes after the first 16: a file of 500 bytes would hold 484, and the
  // short case writes 452.
  u32 real = static_cast<u32>(good.size() - 16);
  struct Case {
    const char* what;
    u32 size;
  } cases[] = {{"size field 0", 0}, {"size field 32 short", real - 32}};
  for (const Case& c : cases) {
    Bytes file = good;
    // Puts the size at bytes 8 to 11, lowest byte first: 452 is 0x1C4 and becomes C4 01 00 00.
    for (int i = 0; i < 4; ++i) file[8 + i] = static_cast<u8>(c.size >> (8 * i));
    writeFile(path("sized.pvo"), file);
    for (bool verify : {false, true}) {
      // A static switch shared by the whole process, so the last line of the test turns it off
      // again. An ASSERT_ placed directly in these loops would return early and skip that.
      palvoren::ChunkProcessorBinary::_verifyCRC = verify;
      for (bool fromDisk : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + (verify ? ", crc on" : ", crc off") + (fromDisk ? ", disk" : ", memory"));
        Serializer s;
        Object* root = nullptr;
        std::string out = vrtest::captureStderr([&] {
          root = fromDisk ? s.deserialize(path("sized.pvo").c_str())
                          : s.deserializeFromMemory(file.data(), static_cast<u32>(file.size()),
                                                    Serializer::BUFFER_TYPE_DETECT);
        });
        if (verify) {
          EXPECT_EQ(root, nullptr);
          EXPECT_NE(out.find("Broken CRC"), std::string::npos) << out;
        } else {
          expectGraph(root);
          EXPECT_EQ(out, "");
        }
        if (root != nullptr) root->unlink();
      }
    }
  }
  palvoren::ChunkProcessorBinary::_verifyCRC = false;
}

TEST_F(SerializerFiles, ImportsResolveAgainstReferenceDatabases) {
  // The exporter, named "lib", exports a node as "shared"; the saved root
  // links to it.
  ObjectDatabase exporter;
  auto [shared, d] = test::exportSharedNode(exporter);
  {
    auto* prepared = new ObjectDatabase();
    // Marks the node as symbol "shared" of library "lib", so the file stores these names in place
    // of the node itself.
    ASSERT_TRUE(prepared->setImportSymbol(shared, "shared", "lib"));
    Serializer w;
    w.setDatabase(prepared);
    ASSERT_TRUE(w.serialize(d, path("user.pvo").c_str(), "user"));
  }
  d->unlink();

  // The header alone names the database and what it depends on; the pending
  // parse then completes, whatever path the completing call names.
  Serializer s;
  ObjectDatabase* header = s.deserializeHeaderOnly(path("user.pvo").c_str());
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(s.isHeaderPending());
  EXPECT_STREQ(header->_strName.c_str(), "user");
  EXPECT_STREQ(header->_strMetaInfo[ObjectDatabase::METAINFO_DEPEND].c_str(), "lib");
  EXPECT_STREQ(header->_strMetaInfo[ObjectDatabase::METAINFO_ROOTCLASS].c_str(), "test::Derived");
  EXPECT_EQ(header->getNumObjects(), 0);

  // The null result means just that the root is withheld: the pending parse has run to its end and
  // the objects are in the database.
  EXPECT_EQ(s.deserialize(path("no-such-file.pvo").c_str()), nullptr);  // the import is missing
  EXPECT_FALSE(s.isHeaderPending());
  ASSERT_NE(s._pDatabase, nullptr);
  auto* loaded = test::Derived::dynamicCast(s._pDatabase->getObject(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_strong, nullptr);
  // resolve() can be called again later and returns null while the import is still open.
  EXPECT_EQ(s.resolve(), nullptr);

  // The exporter was declared before s and is destroyed after it, so the address passed here stays
  // valid for the life of s.
  s.appendReferenceDatabase(&exporter);
  Object* root = s.resolve();
  EXPECT_EQ(root, loaded);
  EXPECT_EQ(loaded->m_strong, shared);
  if (root != nullptr) root->unlink();
  shared->unlink();  // the exporter keeps its own reference
}

TEST_F(SerializerFiles, HeaderOnlyParsesAreCompletedOrDropped) {
  ASSERT_TRUE(saveGraph("graph.pvo"));
  Bytes image = readFile(path("graph.pvo"));
  const auto detect = Serializer::BUFFER_TYPE_DETECT;

  Serializer s;
  ObjectDatabase* header = s.deserializeFromMemoryHeaderOnly(image.data(), static_cast<u32>(image.size()), detect);
  ASSERT_NE(header, nullptr);
  EXPECT_STREQ(header->_strName.c_str(), "graph");
  Object* root = s.deserializeFromMemory(nullptr, 0, detect);  // continues the image above
  expectGraph(root);
  if (root != nullptr) root->unlink();

  // A second header-only call drops the first; a database handed over drops
  // a pending parse, as does the destructor.
  ASSERT_NE(s.deserializeHeaderOnly(path("graph.pvo").c_str()), nullptr);
  ASSERT_NE(s.deserializeFromMemoryHeaderOnly(image.data(), static_cast<u32>(image.size()), detect), nullptr);
  s.setDatabase(new ObjectDatabase());
  EXPECT_FALSE(s.isHeaderPending());
  EXPECT_NE(s.deserializeHeaderOnly(path("graph.pvo").c_str()), nullptr);
  EXPECT_EQ(s.deserializeHeaderOnly(path("missing.pvo").c_str()), nullptr);
}

TEST_F(SerializerFiles, SavingNothingWritesAnEmptyDatabase) {
  Serializer w;
  // The same serializer saves again right after this failure, so a failed save mustn't leave
  // anything that blocks the next one.
  EXPECT_FALSE(w.serialize(nullptr, path("dir.x/empty.pvo").c_str()));  // no such directory
  ASSERT_TRUE(w.serialize(nullptr, path("empty.pvo").c_str()));
  Serializer r;
  EXPECT_EQ(r.deserialize(path("empty.pvo").c_str()), nullptr);  // no root
  // A null root alone doesn't mean failure; the database that is set tells a valid file without
  // objects from a broken one.
  ASSERT_NE(r._pDatabase, nullptr);
  EXPECT_EQ(r._pDatabase->getNumObjects(), 0);
  EXPECT_STREQ(r._pDatabase->_strName.c_str(), "empty");
}

TEST_F(SerializerFiles, AnIncompleteSaveIsAFailure) {
  auto* big = make<test::Everything>();
  // 20000 floats take 80000 bytes, far past the 512 allowed below. The values vary so that the
  // packed file also stays above the limit; a long run of equal values could shrink too far for
  // the save to fail.
  big->m_floats.setSize(20000);
  for (s32 i = 0; i < 20000; ++i) big->m_floats[i] = static_cast<float>(i) * 1.37f;
  // The process may not grow a file past 512 bytes: writing past it fails
  // as on a full disk.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. With the signal ignored, the write that
  // crosses the limit returns an error instead, so this must come before the limit is lowered.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit drops; the hard one stays, so the process is allowed to raise the limit
  // again without privileges.
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool plain = Serializer().serialize(big, path("big.pvo").c_str());
  bool packed = Serializer().serialize(big, path("big.pvz").c_str());
  // The limit covers every regular file the process writes, test output redirected to a file
  // included, so it is lifted before the results are checked.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(plain);
  EXPECT_FALSE(packed);
  EXPECT_TRUE(Serializer().serialize(big, path("big.pvz").c_str()));
  big->unlink();
}

TEST(SerializerTable, RegistrationFollowsTheRows) {
  palvoren::SerializeHandlerBinary first;
  palvoren::SerializeHandlerBinaryBE second;
  UnregisterAtEnd bound{{&first, &second}};
  const s32 rows = Serializer::getNumHandler();
  // These three calls put first in rows and rows + 1 and second in rows + 2; a repeated pair is
  // accepted and gets its own row.
  ASSERT_TRUE(Serializer::registerHandler(&first, "tst"));
  ASSERT_TRUE(Serializer::registerHandler(&first, "tst"));
  ASSERT_TRUE(Serializer::registerHandler(&second, "tst"));
  EXPECT_EQ(Serializer::getNumHandler(), rows + 3);
  EXPECT_EQ(Serializer::getHandlerByExtension("tst"), &first);  // the first row wins
  EXPECT_EQ(Serializer::getHandlerByExtension("TST"), nullptr);

  // One call clears both rows of the handler, which is why the next one finds nothing and returns
  // false.
  EXPECT_TRUE(Serializer::unregisterHandler(&first));
  EXPECT_FALSE(Serializer::unregisterHandler(&first));
  EXPECT_EQ(Serializer::getNumHandler(), rows + 3);  // the rows stay, empty
  EXPECT_EQ(Serializer::getHandler(rows), nullptr);
  EXPECT_EQ(Serializer::getHandler(rows + 1), nullptr);
  EXPECT_STREQ(Serializer::getHandlerExtension(rows + 1), "tst");
  // The lookup passes over the two emptied rows, although they still carry the extension, and
  // reaches second in rows + 2.
  EXPECT_EQ(Serializer::getHandlerByExtension("tst"), &second);
  EXPECT_TRUE(Serializer::unregisterHandler(&second));
  EXPECT_EQ(Serializer::getHandlerByExtension("tst"), nullptr);

  // Indices out of range and refused registrations.
  EXPECT_EQ(Serializer::getHandler(-1), nullptr);
  EXPECT_EQ(Serializer::getHandlerExtension(rows + 3), nullptr);
  EXPECT_FALSE(Serializer::registerHandler(nullptr, "tst"));
  EXPECT_FALSE(Serializer::registerHandler(&first, nullptr));
  EXPECT_EQ(vrtest::captureStderr([&] { EXPECT_FALSE(Serializer::registerHandler(&first, "pvzz")); }),
            "Platform : ERROR : Serializer : extension <pvzz> is longer than 3 characters.\n");
  EXPECT_EQ(Serializer::getNumHandler(), rows + 3);
}

TEST(SerializerTable, TheLibraryBindsItsExtensionsAndUnbindsThem) {
  struct Case {
    const char* extension;
    bool (*isItsHandler)(const SerializeHandler*);
  } cases[] = {
      {"pvo", &isA<palvoren::SerializeHandlerBinary>},
      {"pvl", &isA<palvoren::SerializeHandlerBinaryLE>},
      {"pvb", &isA<palvoren::SerializeHandlerBinaryBE>},
      {"pvz", &isA<palvoren::SerializeHandlerBinaryLZW>},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.isItsHandler(Serializer::getHandlerByExtension(c.extension))) << c.extension;

  const s32 rows = Serializer::getNumHandler();
  palvoren::Libpalvoren::registerExtensions(true);
  for (const Case& c : cases) EXPECT_EQ(Serializer::getHandlerByExtension(c.extension), nullptr) << c.extension;
  EXPECT_EQ(Serializer::getNumHandler(), rows);
  // Other tests need these bindings, so the checks in between are EXPECT_, which lets a failing
  // test go on and bind them again.
  palvoren::Libpalvoren::registerExtensions(false);
  // Binding again appends four new rows and doesn't refill the emptied ones, so each cycle makes
  // the table longer.
  EXPECT_EQ(Serializer::getNumHandler(), rows + 4);
  for (const Case& c : cases) EXPECT_TRUE(c.isItsHandler(Serializer::getHandlerByExtension(c.extension))) << c.extension;
}

TEST(SerializerPaths, ExtensionAndBodyNeverOverflow) {
  // The extension starts after the last '.', wherever that stands. The body runs from the last '/'
  // or '\\' to the first '.' behind it, so "a\\b.tar.pvz" gives "pvz" and "b". A null path counts
  // as an empty one and still succeeds.
  struct Case {
    const char* path;
    const char* extension;
    const char* body;
  } cases[] = {
      {"data/sky.pvo", "pvo", "sky"},     {"models.old/sky", "old/sky", "sky"}, {"noext", "", "noext"},
      {"ends.", "", "ends"},              {"a\\b.tar.pvz", "pvz", "b"},         {".hidden", "hidden", ""},
      {"", "", ""},                       {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
    char extension[Serializer::kPathPartSize];
    char body[Serializer::kPathPartSize];
    EXPECT_TRUE(Serializer::getExtension(extension, c.path));
    EXPECT_STREQ(extension, c.extension);
    EXPECT_TRUE(Serializer::getBody(body, c.path));
    EXPECT_STREQ(body, c.body);
  }
  // 255 characters fit the working buffer; 256 are refused, not cut.
  std::string fits(255, 'e');
  std::string tooLong(256, 'e');
  char part[Serializer::kPathPartSize];
  EXPECT_TRUE(Serializer::getExtension(part, ("x." + fits).c_str()));
  EXPECT_EQ(std::strlen(part), 255u);
  EXPECT_FALSE(Serializer::getExtension(part, ("x." + tooLong).c_str()));
  EXPECT_STREQ(part, "");
  EXPECT_TRUE(Serializer::getBody(part, ("dir/" + fits + ".pvo").c_str()));
  EXPECT_FALSE(Serializer::getBody(part, ("dir/" + tooLong + ".pvo").c_str()));
  EXPECT_STREQ(part, "");
  // No size is passed, so the length of the array itself must bound the copy: "pvo" and its
  // terminator fill the 4 bytes, while "pvoo" would need 5.
  char small[4];
  EXPECT_TRUE(Serializer::getExtension(small, "x.pvo"));
  EXPECT_FALSE(Serializer::getExtension(small, "x.pvoo"));

  // A save whose database must be named after a body that does not fit is
  // refused with a message, and no file is made.
  auto* one = make<test::One>();
  std::string longName = testing::TempDir() + tooLong + ".pvo";
  std::string out = vrtest::captureStderr([&] { EXPECT_FALSE(Serializer().serialize(one, longName.c_str())); });
  EXPECT_NE(out.find("Serializer : the name of <"), std::string::npos) << out;
  // The name is longer than common file systems allow, and exists() without an error code would
  // throw for it.
  std::error_code error;
  EXPECT_FALSE(std::filesystem::exists(longName, error));
  one->unlink();
}

}  // namespace

}  // namespace serializer_test
