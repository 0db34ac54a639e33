// Scene databases for the table, set-up and destruction tests, made with the
// project's builder, and the engine's graphics with its shader set for them
// (SceneGraphics.h). Header only.
#pragma once

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tests/SceneGraphics.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace vrtest {

using ov::_sScene;
using ov::_sSystem;
using ov::_sSerial::_sSceneDatabase;

// One textured quad: an 8 x 4 image (file name `file`), its texture, a lit
// textured material, the quad's geometry and display list, a shape header
// and a skeleton with one bone. Edit the records before bytes().
struct SmallDatabase {
  explicit SmallDatabase(const std::string& name, const std::string& file = "rock.dds") : b(name) {
    image = b.addImage(name + "_image", ov::dds::pixelHeader(7, 8, 4, 1), {}, {.fileName = file});
    texture = b.addTexture(name + "_texture", image);
    material = b.addMaterial(name + "_material", {.shaderDesc = 0x10102, .textures = {texture}});
    mesh = b.addQuad(name + "_quad");
    header = b.addShapeHeader(name, {{mesh, material}});
    b.addBone(b.addSkeleton(name), "root", {.shapeHeader = header});
  }
  std::vector<u8> bytes() { return b.bytes(); }

  ov::sdb::SceneBuilder b;
  ov::sdb::_sTextureImage* image;
  ov::sdb::_sTexture* texture;
  ov::sdb::_sState* material;
  ov::sdb::Mesh mesh;
  ov::sdb::_sShapeHeader* header;
};

inline _sSceneDatabase* load(const std::vector<u8>& bytes, u32 bank = 0, u32 id = 0) {
  return _sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), bank, id);
}

// The engine's graphics, its shader set (from the build's data directory
// unless VUD_DIR names another) and a fresh scene table for every test; the
// scene's shutdown after every test kills what the test left.
class SceneDatabaseSuite : public SceneGraphicsSuite {
 protected:
  static constexpr u32 kLoadFlags =
      _sSystem::FLAG_SHARED_TEXTURES | _sSystem::FLAG_REUSE_DATABASES | _sSystem::FLAG_PRIMITIVE_RESTART;

  static void SetUpTestSuite() {
    if (!sceneGraphicsMissing().empty()) return;
    setenv("VUD_DIR", VR_DATA_DIR, 0);
    _sScene::initializeShader();
  }
  static void TearDownTestSuite() { _sScene::terminateShader(); }

  void SetUp() override {
    SceneGraphicsSuite::SetUp();
    if (IsSkipped()) return;
    _sSystem::ulFlags &= ~kLoadFlags;
    _sScene::initialize();
    console.clear();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      _sScene::terminate();
      _sSystem::ulFlags &= ~kLoadFlags;
      _sSceneDatabase::_fpPreCreate = nullptr;
      _sSceneDatabase::_fpPostCreate = nullptr;
      _sSceneDatabase::_fpPreDestroy = nullptr;
    }
    SceneGraphicsSuite::TearDown();
  }

  static int occupiedSlots() {
    int n = 0;
    for (u32 slot = 0; slot < _sScene::kSceneDatabaseSlots; ++slot) n += _sSceneDatabase::get(slot) != nullptr;
    return n;
  }
  // Entries of the name map that point to a database.
  static int namedDatabases() {
    int n = 0;
    const _sScene::SceneDatabaseMap* map = _sScene::pMapSceneDatabase;
    for (s32 i = 0; map != nullptr && i < map->getSize(); ++i) n += map->getValue(i) != nullptr;
    return n;
  }
  int consoleLinesWith(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos;
    return n;
  }
  // The driver's own answer, not the engine's table (which has no such entry).
  static bool isBuffer(u32 name) {
    using IsBuffer = GLboolean (*)(GLuint);
    static const auto proc =
        reinterpret_cast<IsBuffer>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glIsBuffer")));
    return proc != nullptr && name != 0 && proc(name) == GL_TRUE;
  }
  static bool isTexture(u32 name) { return name != 0 && ov::g_gl.glIsTexture(name) == GL_TRUE; }

  ConsoleCapture console;
};

}  // namespace vrtest
