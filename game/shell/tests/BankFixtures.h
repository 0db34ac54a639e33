// Fixtures of the bank manager's tests and benchmarks: archives packed with
// the project's archive writer from files made by the project's own writers
// (a scene database, an animation, a reflected object, a font, layouts with
// their text tables) and a file of another suffix; the recording GL driver
// and the scene tables the loads need. Header only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "base/files/tools/XafWriter.h"
#include "base/reflection/Serializer.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/text/tesmir/tools/FontBuilder.h"
#include "game/collision/VRBPal.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/tests/TextTableFiles.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/render/QvContainer.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"
#include "testkit/TempDir.h"

namespace banktest {

using Bytes = std::vector<u8>;
using ov::_sSerial::_sSceneDatabase;

// A scene database of one quad under `name`: one shape header per entry of
// `shapes`.
inline Bytes sceneBytes(const std::string& name, const std::vector<std::string>& shapes = {"body"}) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {});
  for (const std::string& shape : shapes) {
    ov::sdb::Mesh quad = b.addQuad(shape + "_quad");
    b.addShapeHeader(shape, {{quad, material}});
  }
  return b.bytes();
}

template <class T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

// The object file of a collision model whose box and data carry `seed`
// ("pvz": compressed).
inline Bytes objectBytes(const vrtest::TempDir& dir, int seed, const std::string& extension = "pvo") {
  auto* model = make<VRBPal::CollisionObject>();
  model->m_vecAllmin = {-1.0f * seed, -2.0f, -3.0f};
  model->m_vecAllmax = {1.0f * seed, 2.0f, 3.0f};
  model->m_uMatNum = seed;
  model->m_Data.setSize(3);
  for (s32 i = 0; i < 3; ++i) model->m_Data[i] = seed * 10 + i;
  const std::string path = dir.file("object_" + std::to_string(seed) + "." + extension);
  {
    palvoren::Serializer writer;
    EXPECT_TRUE(writer.serialize(model, path.c_str()));
  }
  model->unlink();
  Bytes bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<u8>(c));
    std::fclose(f);
  }
  return bytes;
}

// A font of the given codes (the printable ASCII ones by default), each
// glyph a solid 6 x 8 box.
inline Bytes fontBytes(const std::string& name, std::vector<u32> codes = {}) {
  if (codes.empty()) {
    for (u32 code = 0x21; code < 0x7F; ++code) codes.push_back(code);
  }
  ov::mfo::Face face;
  face.name = name;
  face.point = 8;
  face.ascent = 8;
  face.descent = 2;
  for (u32 code : codes) {
    ov::mfo::FaceGlyph g;
    g.code = code;
    g.advance = 8;
    g.width = 6;
    g.height = 8;
    g.pixels.assign(48, 1);
    face.glyphs.push_back(g);
  }
  ov::mfo::FontOptions options;
  options.name = name;
  ov::mfo::FontBuilder builder;
  std::string error;
  EXPECT_TRUE(builder.build(face, options, &error)) << error;
  return builder.bytes(false);
}

// A 30-frame animation of one node whose height is sampled.
inline ixo::writer::Animation walkAnimation() {
  ixo::writer::Animation walk("walk", 30, ixo::writer::kCompact);
  ixo::writer::NodeTrack& hip = walk.nodes.emplace_back();
  hip.name = "hip";
  for (int frame = 0; frame < 30; ++frame) hip.translationKeys[1].samples.push_back(0.1f * static_cast<f32>(frame));
  return walk;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A writer-made layout: one trunk with branches of ids 1 and 2 (the first
// with a text leaf reading slot 0), and its resources: a text table named
// `table` in slot 0.
struct LayoutPair {
  Bytes fnd, fnr;
};
// `trunks` copies of one trunk, for layouts whose callers pick a trunk by
// number; the text tables by name in slots 0, 1, ...
inline LayoutPair layoutPair(const std::vector<std::string>& tables, int trunks = 1) {
  fnkwriter::FndDescription fnd;
  fnkwriter::FnrDescription unused;
  std::string error;
  std::string text;
  for (int i = 0; i < trunks; ++i) text += "trunk\n  branch id=1\n    leaf kind=4\n      resource list=1 slot=0\n  branch id=2\n";
  EXPECT_TRUE(fnkwriter::parseDescription(text, &fnd, &unused, &error)) << error;
  fnkwriter::FnrDescription fnr;
  addTextTables(fnr, tables);
  for (const fnkwriter::FnrSlot& slot : fnr.slots) EXPECT_FALSE(slot.chunk.empty());
  LayoutPair pair{fnkwriter::writeFnd(fnd, &error), fnkwriter::writeFnr(fnr, &error)};
  EXPECT_FALSE(pair.fnd.empty() || pair.fnr.empty()) << error;
  return pair;
}
inline LayoutPair layoutPair(const std::string& table = "menu", int trunks = 1) {
  return layoutPair(std::vector<std::string>{table}, trunks);
}
// Adds "<path>.fnd" and "<path>.fnr" of a writer-made layout to the files.
inline void addLayout(std::map<std::string, Bytes>& files, const std::string& path,
                      const std::vector<std::string>& tables, int trunks = 1) {
  LayoutPair pair = layoutPair(tables, trunks);
  files[path + ".fnd"] = std::move(pair.fnd);
  files[path + ".fnr"] = std::move(pair.fnr);
}
inline void addLayout(std::map<std::string, Bytes>& files, const std::string& path,
                      const std::string& table = "menu", int trunks = 1) {
  addLayout(files, path, std::vector<std::string>{table}, trunks);
}

// Packs files (paths under the archive's top directory, which is their
// first component) into `archive` inside `dir`; the archive's path.
inline std::string pack(const vrtest::TempDir& dir, const std::string& archive,
                        const std::map<std::string, Bytes>& files) {
  const std::string source = "src_" + archive;
  for (const auto& [path, bytes] : files) dir.write(source + "/" + path, bytes);
  const std::string out = dir.file(archive);
  char error[256] = {};
  EXPECT_TRUE(brevo::xaf::packDirectory(dir.file(source).c_str(), out.c_str(), {}, error, sizeof error)) << error;
  return out;
}

// The system bank's fixture: every kind of file, in the order the archive
// lists them (names sorted within each directory).
inline std::map<std::string, Bytes> systemFiles(const vrtest::TempDir& dir) {
  const LayoutPair menu = layoutPair("menu");
  return {
      {"system/anim/walk.ixo", ixo::writer::bytes(walkAnimation())},
      {"system/collision/box_col.pvo", objectBytes(dir, 1)},
      {"system/common/box.pvo", objectBytes(dir, 2)},
      {"system/model/box.efo", sceneBytes("box", {"body", "lid"})},
      {"system/model/broken.efo", text("not a scene database")},
      {"system/other/fenwirth/hud/menu.fnd", menu.fnd},
      {"system/other/fenwirth/hud/menu.fnr", menu.fnr},
      {"system/other/fenwirth/hud/solo.efo", sceneBytes("solo")},
      {"system/other/fenwirth/hud/solo.fnr", text("resources without their data")},
      {"system/other/font/vrbFont_0000.mfo", fontBytes("font0")},
      {"system/readme.txt", text("another suffix")},
      {"system/zz_broken.pvo", text("not an object file")},
  };
}

// The recording GL and the scene tables for a suite; the object system comes
// from the test program's environment. Each test gets a directory, a console
// capture with the game console's echo on, and cleans the engine's tables
// and the layout runtime afterwards.
class BankSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override { *g_dbgConsole.getDebugOutFlag() = true; }
  // The layout runtime, for suites whose layouts' text tables must be
  // registered as they load; TearDown deletes it.
  static void startLayoutRuntime() {
    if (VudFenwirthSystem::_pInstance == nullptr) VudFenwirthSystem::initialize(1, nullptr, nullptr, 0xFFFFFFFFu);
  }
  void TearDown() override {
    banks.reset();
    delete VudFenwirthSystem::_pInstance;
    VudFenwirthSystem::_pInstance = nullptr;
    // What layouts released without the system object running.
    QvContainer::DeleteAll();
    _sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
    *g_dbgConsole.getDebugOutFlag() = false;
  }

  // A manager with the system fixture open as bank 0.
  vrbBankManager* openSystem() {
    banks = std::make_unique<vrbBankManager>();
    EXPECT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, pack(dir, "system.xaf", systemFiles(dir)).c_str()));
    return banks.get();
  }
  // The index of a full name in the bank, or -1.
  int indexOf(int bank, const std::string& name) const {
    for (int i = 0; i < banks->getFileNum(bank); ++i) {
      if (name == banks->getName(bank, i)) return i;
    }
    return -1;
  }
  int stateOf(int bank, const std::string& name) const { return banks->getState(bank, indexOf(bank, name)); }
  // Console lines containing the text.
  int count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  vrtest::TempDir dir{"bank"};
  vrtest::ConsoleCapture console;
  std::unique_ptr<vrbBankManager> banks;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

// Runs the test body in another working directory.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) : m_old(getcwd(nullptr, 0)) {
    EXPECT_EQ(chdir(path.c_str()), 0);
  }
  ~WorkingDirectory() {
    if (m_old != nullptr && chdir(m_old) != 0) ADD_FAILURE() << "cannot return to " << m_old;
    free(m_old);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  char* m_old;
};

// Files packed as the system bank of a bank manager of its own, which is
// g_pBankManager until the bank ends; the suite keeps the scene tables up
// (BankSuite's or its own). The databases it loaded die with it.
//
//   banktest::MountedBank bank("models");
//   bank.add("system/model/si_test.efo", bytes);
//   ASSERT_TRUE(bank.open());   // loads every file
class MountedBank {
 public:
  explicit MountedBank(const std::string& name = "bank") : m_name(name), m_dir(name.c_str()) {}
  ~MountedBank() {
    if (g_pBankManager == m_banks.get()) g_pBankManager = nullptr;
    m_banks.reset();
    _sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
  }
  MountedBank(const MountedBank&) = delete;
  MountedBank& operator=(const MountedBank&) = delete;

  void add(const std::string& path, Bytes bytes) { m_files[path] = std::move(bytes); }
  // Packs the files, opens them as the system bank and loads them all.
  bool open() {
    m_banks = std::make_unique<vrbBankManager>();
    const std::string archive = pack(m_dir, m_name + ".xaf", m_files);
    if (!m_banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str())) return false;
    g_pBankManager = m_banks.get();
    m_banks->load("", false);
    return true;
  }
  vrbBankManager& banks() { return *m_banks; }

 private:
  std::string m_name;
  vrtest::TempDir m_dir;
  std::map<std::string, Bytes> m_files;
  std::unique_ptr<vrbBankManager> m_banks;
};

}  // namespace banktest
