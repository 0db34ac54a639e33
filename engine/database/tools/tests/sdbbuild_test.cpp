// Scene recipes and the sdbbuild command: what each command builds, the
// tool's output for a good recipe (the file the library writes), and its
// errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "engine/database/tools/SceneRecipe.h"
#include "testkit/ChildProcess.h"
#include "testkit/TempDir.h"

namespace sdbbuild_test {

namespace {

using namespace ov::sdb;

// Checks the sdbbuild recipe language twice over: in process, by feeding text to buildRecipe and
// inspecting the records in the SceneBuilder's database, and from outside, by running the
// executable on files in a temporary directory. This one recipe serves both routes, so the tool's
// output can be compared byte for byte with what the library makes from the same text. Its lines
// name records made on earlier lines (image, texture, material, mesh, header, bone), so their
// order matters. An edit here also changes the counts, indices and sizes expected further down.
const char kRecipe[] =
    "# every command once\n"
    "version 0x04112904\n"
    "image rock --format DXT1 --size 16x16 --levels 5\n"
    "image sky --format row:7 --size 8x8 --separate --pad 64 --file sky/day.dds\n"
    "texture rock rock wrap 2 2 filter 0 1 3 aniso 4 uvscale 2 2\n"
    "texture sky sky uvset 1\n"
    "material rock emission 102030FF lighting 1 texture rock texture sky\n"
    "material glass fill 2 blend 0 4 1 shader glass desc 0x10000\n"
    "quad floor format PNT size 4 4 0\n"
    "box crate format PnCT color FF8000FF\n"
    "grid field format PT2 cells 3 2 strips\n"
    "hills ridge format PNT size 3000 200 0 cells 24 1\n"
    "shared field2 field format PCW2 blend 0 1 200 55 0 0 0 0\n"
    "header stage sortgroup 2 floor=rock crate=glass field=rock field2=rock\n"
    "skeleton stage\n"
    "bone stage root header stage\n"
    "bone stage arm parent root translate 1 2 3 blend 0\n"
    "userfile notes a short note  \n"
    "export texture rock\n";

struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the executable named by SDBBUILD_PATH as a child process and hands back its exit status
// with both streams kept apart, so a test can compare stdout and stderr as whole strings.
ToolRun tool(const std::vector<std::string>& args) {
  vrtest::ChildProcess p(SDBBUILD_PATH, args, {}, {});
  const int status = p.waitExit(300);
  return {status, p.output(), p.errors()};
}

TEST(SceneRecipe, CommandsBuildTheirRecords) {
  SceneBuilder b("stage");
  std::string error;
  ASSERT_TRUE(buildRecipe(kRecipe, b, &error)) << error;
  _sSceneDatabase* db = b.database();
  _sTexture* rock = db->getTextureByName("rock");
  ASSERT_NE(rock, nullptr);
  // Compared as one vector so that a mismatch prints all six settings together: wrap 2 2, filter 0
  // 1 3, aniso 4.
  EXPECT_EQ(std::vector<u32>({rock->wrapU, rock->wrapV, rock->minFilter, rock->magFilter, rock->mipFilter,
                              rock->anisoNumber}),
            std::vector<u32>({2, 2, 0, 1, 3, 4}));
  EXPECT_EQ(rock->uvScale, (_sVector2d{2, 2}));
  EXPECT_EQ(db->getTextureByName("sky")->uvSetIndex, 1);
  EXPECT_STREQ(db->getTextureImageByName("sky")->getFileName(), "sky/day.dds");
  // The terms add up to 256 + 128 + 64 = 448 bytes; the 64 is the recipe's --pad.
  EXPECT_EQ(db->getTextureImageByName("sky")->getSeparateImageSize(), 8u * 8u * 4u + 128u + 64u);
  _sState* glass = db->getStateByName("glass");
  EXPECT_EQ(glass->fillType, 2);
  EXPECT_EQ(glass->blendDst, 1);
  EXPECT_STREQ(glass->shaderName.c_str(), "glass");
  EXPECT_EQ(glass->shaderDesc.get(), 0x10000u);
  _sState* rockState = db->getStateByName("rock");
  // The recipe's 102030FF is read two hex digits at a time, in the order written.
  EXPECT_EQ(rockState->emission, (_sColor8{0x10, 0x20, 0x30, 0xFF}));
  ASSERT_EQ(rockState->texture.getSize(), 2);
  EXPECT_EQ(rockState->texture[1], db->getTextureByName("sky"));
  _sShapeHeader* stage = db->getShapeHeaderByName("stage");
  // The header line names four of the five meshes; ridge is left out. Crate is written second
  // there but ends at index 3, because its material glass is the one that blends.
  ASSERT_EQ(stage->getShapeNumber(), 4);
  EXPECT_EQ(stage->getShape(3)->state, glass);  // translucent last
  EXPECT_EQ(stage->sortGroup, 2);
  EXPECT_EQ(stage->flag, _sShapeHeader::FLAG_VERTEX_BLEND);  // field2 has blend words
  // A shared mesh gets its own display list record, which points at the list of field instead of
  // repeating it.
  EXPECT_EQ(db->getDisplayListByName("field2")->displayListRef, db->getDisplayListByName("field"));
  EXPECT_EQ(db->getDisplayListByName("ridge")->polygonNumber, 48u);  // two triangles a column
  // The recipe gives the parent by name; the record stores its index, 0 because root is the first
  // bone of the skeleton.
  EXPECT_EQ(db->getBoneByName("arm")->parentIndex.get(), 0);
  EXPECT_EQ(db->getBoneByName("arm")->translation, (_sVector3d{1, 2, 3}));
  EXPECT_EQ(db->getBoneByName("root")->shapeHeader, stage);
  EXPECT_STREQ(db->getUserFileName(0), "notes");
  // The recipe line ends in two spaces. The expected size is 12, so they are trimmed and no
  // terminator is counted.
  EXPECT_EQ(static_cast<u32>(db->getUserFile(0)->getFileSize()), std::strlen("a short note"));
}

TEST(SceneRecipe, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Lines count from 1, and blank and comment lines count too: the second case fails on its third
  // line, after one of each.
  const Case cases[] = {
      {"frobnicate x\n", "line 1: unknown command 'frobnicate'"},
      {"\n# nothing\nmaterial m shine 3\n", "line 3: unknown option 'shine'"},
      {"material m emission 12345\n", "line 1: bad colour for 'emission'"},
      {"material m fill 300\n", "line 1: bad value for 'fill'"},
      {"material m\nmaterial m\n", "line 2: material 'm' made twice"},
      {"material m texture nothing\n", "line 1: no texture 'nothing'"},
      {"texture t\n", "line 1: texture NAME IMAGE"},
      {"quad q format PQ\n", "line 1: mesh not made (format 'PQ'?)"},
      {"quad q size 1 2\n", "line 1: 'size' needs 3 values"},
      {"header h q=m\n", "line 1: no mesh 'q'"},
      {"skeleton s\nbone s b parent a\n", "line 2: bone 'b' not made"},
      {"image i --format DXT9\n", "line 1: unknown format: DXT9"},
      {"version x\n", "line 1: 'version' takes one number"},
      {"export texture t\n", "line 1: no texture 't'"},
      {"import missing.efo texture t\n", "line 1: 't' is not exported by missing.efo"},
  };
  for (const Case& c : cases) {
    // A fresh builder for each case keeps names apart. Several cases make a material 'm', which a
    // shared builder could reject as made twice.
    SceneBuilder b("bad");
    std::string error;
    EXPECT_FALSE(buildRecipe(c.text, b, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(SdbBuildTool, WritesTheFileTheLibraryWrites) {
  vrtest::TempDir dir;
  dir.write("stage.txt", std::vector<unsigned char>(kRecipe, kRecipe + std::strlen(kRecipe)));
  // Both passes write the same stage.efs, so the second must replace the first pass's file
  // completely to match.
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    std::vector<std::string> args = {dir.file("stage.txt"), dir.file("stage.efs")};
    if (bigEndian) args.push_back("--big-endian");
    const ToolRun r = tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<u8> file = vrtest::readFile(dir.file("stage.efs"));
    // The summary counts records, not uses: ridge is among the 5 geometries though no header holds
    // it, and field2 adds a display list though it refers to field's.
    EXPECT_EQ(r.out, dir.file("stage.efs") + ": " + std::to_string(file.size()) +
                         " bytes, 1 shape headers, 2 states, 5 geometries, 5 display lists, 2 textures, "
                         "1 skeletons, 2 texture images, 1 user files\n");
    // The tag is the same four characters reversed, as a word stored in the other byte order would
    // be.
    EXPECT_EQ(std::memcmp(file.data(), bigEndian ? "XLAP" : "PALX", 4), 0);
    SceneBuilder b("stage");
    std::string error;
    ASSERT_TRUE(buildRecipe(kRecipe, b, &error)) << error;
    // No --name was passed, yet the bytes must equal those of a builder named stage, the stem
    // shared by the recipe and output files.
    EXPECT_EQ(file, b.bytes({.bigEndian = bigEndian}));
  }

  // Another database imports the exported texture from the written file.
  ToolRun r = tool({dir.file("stage.txt"), dir.file("stage.efo")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string importing = "import " + dir.file("stage.efo") + " texture rock list\nmaterial ground texture rock\n";
  dir.write("user.txt", std::vector<unsigned char>(importing.begin(), importing.end()));
  r = tool({dir.file("user.txt"), dir.file("user.efz"), "--name", "user"});
  EXPECT_EQ(r.status, 0) << r.err;
  palvoren::Serializer exporter, reader;
  palvoren::Object* stage = exporter.deserialize(dir.file("stage.efo").c_str());
  ASSERT_NE(stage, nullptr);
  stage->unlink();
  EXPECT_EQ(reader.deserialize(dir.file("user.efz").c_str()), nullptr);  // waits for its import
  // The order is needed: the first read gives null while the import is open, the exporter's
  // database is then supplied, and only after that does resolve return the root. The exporter must
  // stay in scope, since its database is used again below.
  reader.appendReferenceDatabase(exporter._pDatabase);
  palvoren::Object* root = reader.resolve();
  auto* user = _sSceneDatabase::dynamicCast(root);
  ASSERT_NE(user, nullptr);
  EXPECT_STREQ(user->name.c_str(), "user");
  ASSERT_EQ(user->getTextureNumber(), 1);
  // Pointer equality shows that the import resolves to the exporter's own texture object, not to a
  // copy.
  EXPECT_EQ(user->getTexture(0), exporter._pDatabase->getExportObject("rock"));
  EXPECT_EQ(user->getStateByName("ground")->texture[0], user->getTexture(0));
  root->unlink();
}

TEST(SdbBuildTool, ReportsErrors) {
  vrtest::TempDir dir;
  // Both lines of this recipe are bad, but the whole of stderr is compared, so only the first may
  // be reported.
  dir.write("bad.txt", std::vector<unsigned char>{'b', 'o', 'x', '\n', 'q', '\n'});
  ToolRun r = tool({dir.file("bad.txt"), dir.file("bad.efo")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "sdbbuild: " + dir.file("bad.txt") + ": line 1: box NAME\n");
  EXPECT_TRUE(vrtest::readFile(dir.file("bad.efo")).empty());
  r = tool({dir.file("missing.txt"), dir.file("x.efo")});
  // An unreadable recipe exits with 1, while a bad recipe or bad arguments exit with 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "sdbbuild: can not read " + dir.file("missing.txt") + "\n");
  r = tool({});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "usage: sdbbuild RECIPE OUT.efo|OUT.efs|OUT.efz [--big-endian] [--name NAME]\n");
  // The recipe here is the broken one from above, so getting only the argument message shows that
  // arguments are checked before the recipe is built.
  r = tool({dir.file("bad.txt"), dir.file("x.efo"), "--fast"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "sdbbuild: unknown argument '--fast'\n");
}

}  // namespace

}  // namespace sdbbuild_test
