// The scene builder: every feature's database reads back (without GL) equal
// to what was built, in both byte orders and compressed; the same records
// give the same bytes; what cannot be written is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/Serializer.h"
#include "engine/database/tests/RecordCompare.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace scene_builder_test {

namespace {

using namespace ov::sdb;
using ov::_sSerial::_sPrimitiveList;
using ov::_sSerial::_sVertexArray;
using ov::_sSerial::kVertexFormats;
using palvoren::Serializer;

// Reads a whole file image (object part only for .efs images); the serializer
// keeps the records.
struct Loaded {
  Serializer serializer;
  // Points into records the serializer keeps alive, so it is valid only as long as this Loaded. It
  // stays null when the bytes hold no scene database.
  _sSceneDatabase* db = nullptr;
  explicit Loaded(const std::vector<u8>& file) {
    u32 objectPart = static_cast<u32>(file.size());
    // The size test comes first so that the magic and the header bytes read below exist. A
    // big-endian file starts with "XLAP" and a compressed one has another start, so both are
    // passed on at their full length.
    if (file.size() >= 16 && std::memcmp(file.data(), "PALX", 4) == 0) {
      // Bytes 8 to 11 hold the length of the object part, low byte first, without the 16-byte
      // header: 0x40 0x01 0 0 is 320, so 336 bytes are handed over and separately stored images
      // behind them are left out. The last byte is cast before the shift because a value of 128 or
      // more shifted by 24 would overflow int.
      objectPart = (file[8] | file[9] << 8 | file[10] << 16 | static_cast<u32>(file[11]) << 24) + 16u;
    }
    palvoren::Object* root = serializer.deserializeFromMemory(file.data(), objectPart, Serializer::BUFFER_TYPE_DETECT);
    db = _sSceneDatabase::dynamicCast(root);
    if (root != nullptr) root->unlink();  // the serializer keeps one
  }
};

// Writes through the file handlers (the .efz one decompresses on reading).
_sSceneDatabase* loadFile(Serializer& s, const std::string& path) {
  // The caller's reference is dropped at once because s holds its own; the returned database must
  // therefore not be used after s is gone.
  palvoren::Object* root = s.deserialize(path.c_str());
  if (root != nullptr) root->unlink();
  return _sSceneDatabase::dynamicCast(root);
}

// Walks both record graphs and reports the first difference found. The field "constant" is left
// out of the comparison, so a test that cares about it has to check it directly, as the material
// test does for "opaque". A failed ASSERT here leaves only this helper; the calling test goes on.
void expectSame(const _sSceneDatabase* built, const _sSceneDatabase* loaded) {
  ASSERT_NE(loaded, nullptr);
  recordtest::GraphCompare compare;
  compare.ignored = {"constant"};
  EXPECT_TRUE(compare.same(built, loaded)) << compare.difference;
}

// Every output form reads back equal, and writing again gives the same bytes.
void expectRoundTrips(SceneBuilder& b) {
  vrtest::TempDir dir;
  struct Form {
    const char* file;
    bool bigEndian;
  };
  // Three forms: little-endian, big-endian and compressed. A failed write ends the whole helper,
  // so the forms after it are not tried.
  for (const Form& f : {Form{"x.efo", false}, Form{"x.efo", true}, Form{"x.efz", false}}) {
    SCOPED_TRACE(std::string(f.file) + (f.bigEndian ? " big-endian" : ""));
    const std::string path = dir.file(f.file);
    ASSERT_TRUE(b.write(path, f.bigEndian));
    const std::vector<u8> first = vrtest::readFile(path);
    // Writing the same builder again to the same path shows that the first write left nothing
    // behind in the records that changes the output.
    ASSERT_TRUE(b.write(path, f.bigEndian));
    EXPECT_EQ(vrtest::readFile(path), first);
    // Compares two truth values: the plain magic must be there for "x.efo" and must be absent for
    // "x.efz". The second half catches a compressed form that was silently written uncompressed.
    EXPECT_EQ(std::memcmp(first.data(), f.bigEndian ? "XLAP" : "PALX", 4) == 0, std::string(f.file) == "x.efo");
    Serializer s;
    expectSame(b.database(), loadFile(s, path));
  }
}

// Builds one quad per vertex format and then the shapes, all in a single builder, so the round
// trip at the end covers the lot.
TEST(SceneBuilder, MeshesInEveryFormat) {
  SceneBuilder b("formats");
  // info has to be a reference: its address minus the start of the table gives the format's index,
  // which selects the expected vertex array class below. A copy would break that subtraction.
  for (const auto& info : kVertexFormats) {
    SCOPED_TRACE(info.code);
    MeshOptions o;
    o.format = info.code;
    o.color = {10, 20, 30, 40};
    // Blend bytes become 1 to 8, each different, so a byte read from the wrong place is noticed.
    for (int i = 0; i < 8; ++i) o.blend[i] = static_cast<u8>(i + 1);
    const Mesh quad = b.addQuad(std::string("quad") + info.code, o);
    ASSERT_NE(quad.geometry, nullptr);
    EXPECT_EQ(quad.geometry->vertexDesc, ov::_sSerial::vertexDescOf(info.components));
    EXPECT_EQ(quad.geometry->strideSize, info.layout.size);
    EXPECT_EQ(quad.geometry->vertexNumber, 4u);
    EXPECT_EQ(quad.geometry->vertexSize, 4u * info.layout.size);
    EXPECT_EQ(quad.geometry->vertexArray->getClass(), ov::_sSerial::vertexArrayClass(static_cast<int>(&info - kVertexFormats)));
    // Colour and blend bytes lie in memory order.
    const u8* v = static_cast<const u8*>(quad.geometry->vertexArray->getBuffer());
    // A negative offset means the format lacks that component, so the offset must be tested before
    // it is added to the buffer pointer.
    if (info.layout.offset[ov::_sSerial::kVertexColor] >= 0) {
      EXPECT_EQ(std::vector<u8>(v + info.layout.offset[ov::_sSerial::kVertexColor],
                                v + info.layout.offset[ov::_sSerial::kVertexColor] + 4),
                (std::vector<u8>{10, 20, 30, 40}));
    }
    if (info.layout.offset[ov::_sSerial::kVertexBlend1] >= 0) {
      // The second blend group starts with the fifth value, blend[4], which the loop above set to
      // 5.
      EXPECT_EQ(v[info.layout.offset[ov::_sSerial::kVertexBlend1]], 5);
    }
  }
  // The shapes: a quad strip, a box of six faces as one list, a grid in
  // strips (one range per row) and as one list, a ring of hills (two rows
  // of columns, the last repeating the first) as one list.
  struct Case {
    const char* name;
    Mesh mesh;
    // Indices count the entries over all ranges. Type 3 is a triangle list and 4 a strip: the box
    // has 6 faces with 4 vertices and 6 indices each, giving 24 and 36, while a strip of n indices
    // gives n - 2 triangles.
    u32 vertices, indices, ranges, type, polygons;
  };
  // Cells of 3 by 2 need 4 x 3 = 12 vertices. As a list that is 6 cells x 6 indices = 36; as
  // strips each row takes 2 x 4 = 8 indices, 16 in two ranges, and each row gives 6 triangles, so
  // both forms count 12.
  MeshOptions grid;
  grid.cellsX = 3;
  grid.cellsY = 2;
  MeshOptions strips = grid;
  strips.strips = true;
  MeshOptions hills;
  hills.cellsX = 8;
  const Case cases[] = {
      {"quad", b.addQuad("q"), 4, 4, 1, 4, 2},
      {"box", b.addBox("b"), 24, 36, 1, 3, 12},
      {"grid", b.addGrid("g", grid), 12, 36, 1, 3, 12},
      {"grid strips", b.addGrid("s", strips), 12, 16, 2, 4, 12},
      {"hills", b.addHills("h", hills), 18, 48, 1, 3, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mesh.geometry->vertexNumber, c.vertices);
    EXPECT_EQ(c.mesh.displayList->index.getSize(), static_cast<s32>(c.indices));
    ASSERT_EQ(c.mesh.displayList->primitiveList.getSize(), static_cast<s32>(c.ranges));
    EXPECT_EQ(c.mesh.displayList->polygonNumber, c.polygons);
    const _sPrimitiveList* last = c.mesh.displayList->primitiveList[static_cast<s32>(c.ranges) - 1];
    EXPECT_EQ(last->primitiveType, c.type);
    // The last range has to end exactly where the index list ends, and endNumber, an inclusive
    // vertex number, has to stay below the vertex count.
    EXPECT_EQ(last->indexStart + last->indexNumber, c.indices);
    EXPECT_LT(last->endNumber, c.vertices);
  }
  // The quad faces +Z: its strip runs bottom left, top left, bottom right,
  // top right (clockwise seen from +Z).
  const auto* q = static_cast<const ov::_sSerial::_sVertexPNT*>(cases[0].mesh.geometry->vertexArray->getBuffer());
  const auto& index = cases[0].mesh.displayList->index;
  ASSERT_EQ(index.getSize(), 4);
  const ov::_sSerial::_sVectorStruct3d corners[4] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0},
                                                      {0.5f, 0.5f, 0}};
  // Looks the corners up through the indices, so it fixes the order in which they are drawn and
  // leaves their order in the buffer free.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q[index[i]].position, corners[i]) << i;
  EXPECT_EQ(q[0].normal.z, 1.0f);
  expectRoundTrips(b);
}

// A ring of hills is seen from its axis: every vertex on the ring, its
// normal towards the axis, every triangle clockwise seen from there; the
// foot below y = 0 and the hill line between a tenth of the height and the
// height, closed where the ring meets itself.
TEST(SceneBuilder, HillsRingTheAxisAndFaceIt) {
  SceneBuilder b("far");
  // The x size is the ring's diameter, giving radius 1500, and y is the height. 24 columns need 25
  // vertices per row because the last repeats the first, so two rows make 50.
  const Mesh m = b.addHills("hills", {.size = {3000, 200, 0}, .cellsX = 24});
  ASSERT_NE(m.geometry, nullptr);
  const auto* v = static_cast<const ov::_sSerial::_sVertexPNT*>(m.geometry->vertexArray->getBuffer());
  const u32 count = m.geometry->vertexNumber;
  ASSERT_EQ(count, 50u);
  for (u32 i = 0; i < count; ++i) {
    const auto& p = v[i].position;
    EXPECT_NEAR(std::hypot(p.x, p.z), 1500.0f, 0.01f) << i;
    // A unit normal aimed at the axis is (-x/1500, -z/1500). Its dot product with the position is
    // -(x² + z²)/1500, which is -1500 on the ring, so one check covers both length and direction.
    EXPECT_NEAR(v[i].normal.x * p.x + v[i].normal.z * p.z, -1500.0f, 0.01f) << i;
    // The buffer holds the foot row first (0 to 24) and then the hill line (25 to 49). The lower
    // bound of 20 is a tenth of the height of 200.
    if (i < count / 2) {
      EXPECT_EQ(p.y, -50.0f) << i;
    } else {
      EXPECT_GE(p.y, 20.0f) << i;
      EXPECT_LE(p.y, 200.0f) << i;
    }
  }
  // Compared exactly, not nearly: any difference between vertices 49 and 25 would leave a gap
  // where the ring closes. The next check makes sure the line is not simply flat.
  EXPECT_EQ(v[count - 1].position, v[count / 2].position);
  EXPECT_NE(v[count / 2].position.y, v[count / 2 + 1].position.y);
  // Clockwise seen from the axis: the winding's normal points away from it.
  const auto& index = m.displayList->index;
  for (s32 t = 0; t + 2 < index.getSize(); t += 3) {
    const auto &a = v[index[t]].position, &c1 = v[index[t + 1]].position, &c2 = v[index[t + 2]].position;
    const float ux = c1.x - a.x, uy = c1.y - a.y, uz = c1.z - a.z;
    const float wx = c2.x - a.x, wy = c2.y - a.y, wz = c2.z - a.z;
    // Only the x and z parts of the cross product are needed, since outward from the axis is
    // horizontal. The dot product with the first corner must be above zero, so a triangle without
    // area, which gives 0, fails too.
    const float nx = uy * wz - uz * wy, nz = ux * wy - uy * wx;
    EXPECT_GT(nx * a.x + nz * a.z, 0.0f) << "triangle " << t / 3;
  }
  EXPECT_EQ(m.min.y, -50.0f);
  EXPECT_NEAR(m.max.x, 1500.0f, 0.01f);
  expectRoundTrips(b);
}

TEST(SceneBuilder, MaterialsTexturesAndShapeHeaders) {
  SceneBuilder b("stage");
  _sTextureImage* rock = b.addImage("rock", ov::dds::dxtHeader('1', 16, 16, 5));
  _sTextureImage* sky = b.addImage("sky", ov::dds::pixelHeader(7, 8, 4, 1), {}, {.fileName = "sky/day.dds"});
  _sTextureImage* env = b.addImage("env", ov::dds::dxtHeader('5', 8, 8, 4, true));
  _sTexture* tRock = b.addTexture("rock", rock, {.wrapU = 2, .wrapV = 2});
  _sTexture* tSky = b.addTexture("sky", sky, {.uvScale = {2, 2}});
  _sTexture* tEnv = b.addTexture("env", env);
  EXPECT_EQ(tRock->format, ov::_sScene::TEXFMT_DXT1);
  EXPECT_EQ(tSky->format, ov::_sScene::TEXFMT_RGBA8);
  EXPECT_EQ(tEnv->format, ov::_sScene::TEXFMT_DXT5);
  EXPECT_EQ(tRock->width, 16);
  EXPECT_STREQ(tSky->fileName.c_str(), "sky/day.dds");
  // With no fileName option the name is made from the record's name and ".dds"; the sky image
  // shows a given name being kept instead.
  EXPECT_STREQ(tRock->fileName.c_str(), "rock.dds");

  // The fill type is left at its default here. The other two set 1 and 2, which gives the shape
  // header below three groups to sort.
  _sState* opaque = b.addMaterial("opaque", {.emission = {10, 20, 30, 255}, .textures = {tRock, tSky}});
  _sState* cut = b.addMaterial("cut", {.fillType = 1, .alphaRef = 128, .textures = {tSky}});
  _sState* glass = b.addMaterial("glass", {.fillType = 2, .lightingModel = 3, .textures = {tEnv}});
  EXPECT_EQ(opaque->constant, (_sColor8{10, 20, 30, 255}));  // the colour rule, as loading applies it
  // Lighting model 3 gives a white constant, where "opaque", with the default model, takes its
  // emission colour.
  EXPECT_EQ(glass->constant, (_sColor8{255, 255, 255, 255}));

  const Mesh a = b.addQuad("a"), c = b.addBox("c", {.size = {2, 2, 2}}), d = b.addGrid("d");
  // The shapes are given out of order on purpose: glass, opaque, cut, opaque. After grouping they
  // run c, a, d, a, with c still ahead of a among the opaque ones because it was given first.
  _sShapeHeader* h = b.addShapeHeader("props", {{a, glass}, {c, opaque}, {d, cut}, {a, opaque}}, 0x100, 3);
  ASSERT_EQ(h->getShapeNumber(), 4);
  // Grouped by fill type, in the given order within a group.
  EXPECT_EQ(h->getShape(0)->state, opaque);
  EXPECT_EQ(h->getShape(0)->displayList, c.displayList);
  EXPECT_EQ(h->getShape(1)->state, opaque);
  EXPECT_EQ(h->getShape(2)->state, cut);
  EXPECT_EQ(h->getShape(3)->state, glass);
  EXPECT_EQ(h->flag, 0x100u);
  EXPECT_EQ(h->sortGroup, 3);
  EXPECT_EQ(h->BBoxSize, (_sVector3d{2, 2, 2}));
  // The radius is half the diagonal of the 2 x 2 x 2 bounds: sqrt(4 + 4 + 4) / 2, about 1.73.
  EXPECT_FLOAT_EQ(h->BSphere.w, std::sqrt(12.0f) / 2);
  // Four shapes give three names because "opaque" is listed once. The list follows the grouped
  // order, so "glass", given first, comes last; likewise the textures run rock, sky, env although
  // sky is used by two materials.
  ASSERT_EQ(h->stateNameList.getSize(), 3);
  EXPECT_STREQ(h->stateNameList[2].c_str(), "glass");
  ASSERT_EQ(h->textureNameList.getSize(), 3);
  EXPECT_STREQ(h->textureNameList[1].c_str(), "sky");
  b.addUserFile("notes", {'h', 'i'});
  // A user file without content has to survive the round trip as well.
  b.addUserFile("empty", {});

  // Loaded without GL, the header counts its groups.
  Loaded loaded(b.bytes());
  expectSame(b.database(), loaded.db);
  _sShapeHeader* lh = loaded.db->getShapeHeaderByName("props");
  ASSERT_NE(lh, nullptr);
  // initialize has to run before the counts are read. They come out as 2, 1, 1 for fill types 0, 1
  // and 2.
  ASSERT_TRUE(lh->initialize());
  EXPECT_EQ(std::vector<u16>(lh->fillTypeShapeNumber, lh->fillTypeShapeNumber + 3), (std::vector<u16>{2, 1, 1}));
  EXPECT_EQ(loaded.db->getStateByName("opaque")->constant, (_sColor8{10, 20, 30, 255}));
  EXPECT_EQ(loaded.db->getStateByName("opaque")->slSortKey, opaque->slSortKey);
  EXPECT_STREQ(loaded.db->getUserFileName(0), "notes");
  // Rebuilds the expected bytes from the same header arguments as the "rock" image above, so the
  // two calls must be changed together. The size is asserted first to keep memcmp within both
  // buffers.
  const std::vector<u8> rockDds = ov::dds::writeImage(ov::dds::dxtHeader('1', 16, 16, 5));
  const auto* held = loaded.db->getTextureImageByName("rock");
  ASSERT_EQ(static_cast<size_t>(held->getFileSize()), rockDds.size());
  EXPECT_EQ(std::memcmp(held->getTexFile(), rockDds.data(), rockDds.size()), 0);
  expectRoundTrips(b);
}

TEST(SceneBuilder, SkeletonsAndSkinnedMeshes) {
  SceneBuilder b("figure");
  _sState* skin = b.addMaterial("skin", {.maxInfluence = 2});
  MeshOptions w2{.format = "PNTW2", .blend = {0, 1, 128, 127}};
  MeshOptions w4{.format = "PbCT2W4", .blend = {0, 1, 2, 3, 64, 64, 64, 63}};
  _sShapeHeader* body = b.addShapeHeader("body", {{b.addBox("torso", w2), skin}});
  _sShapeHeader* arm = b.addShapeHeader("arm", {{b.addQuad("sleeve", w4), skin}});
  _sShapeHeader* hat = b.addShapeHeader("hat", {{b.addQuad("brim"), skin}});
  // The three headers share the material "skin", yet only body and arm get the flag, so it follows
  // from the blended vertex formats of their meshes and not from the state.
  EXPECT_EQ(body->flag & _sShapeHeader::FLAG_VERTEX_BLEND, _sShapeHeader::FLAG_VERTEX_BLEND);
  EXPECT_EQ(arm->flag & _sShapeHeader::FLAG_VERTEX_BLEND, _sShapeHeader::FLAG_VERTEX_BLEND);
  EXPECT_EQ(hat->flag, 0u);

  _sSkeleton* s = b.addSkeleton("figure");
  _sBone* root = b.addBone(s, "root", {.shapeHeader = body, .blendIndex = 0});
  // The parent is looked up by name among the bones already added, so parents come first. Indices
  // follow the order of adding: root 0, left 1, right 2, top 3.
  _sBone* left = b.addBone(s, "left", {.parent = "root", .shapeHeader = arm, .blendIndex = 2,
                                       .translation = {1, 2, 3}});
  _sBone* right = b.addBone(s, "right", {.parent = "root", .blendIndex = 1});
  _sBone* top = b.addBone(s, "top", {.parent = "left", .shapeHeader = hat});
  // An unknown parent gives null and adds no bone; the round trip below still finds a consistent
  // skeleton.
  EXPECT_EQ(b.addBone(s, "lost", {.parent = "nobody"}), nullptr);
  EXPECT_EQ(root->parentIndex.get(), -1);
  EXPECT_EQ(left->parentIndex.get(), 0);
  EXPECT_EQ(top->parentIndex.get(), 1);
  EXPECT_EQ(top->blendIndex.get(), -1);
  EXPECT_FALSE(top->vertexBlendTarget);
  // A bone points to its first child, and further children hang on that child's sibling link: root
  // leads to left, and left to right.
  EXPECT_EQ(root->child, left);
  EXPECT_EQ(left->sibling, right);
  EXPECT_EQ(left->child, top);
  EXPECT_EQ(right->parent, root);
  EXPECT_STREQ(top->parentName.c_str(), "left");
  // Shape headers are numbered in the order they were made, body 0 and arm 1; -1 marks a bone
  // without one.
  EXPECT_EQ(left->shapeHeaderIndex.get(), 1);
  EXPECT_EQ(right->shapeHeaderIndex.get(), -1);
  // The translation sits in the last column, so row 1, column 3 holds y, which is 2.
  EXPECT_EQ(left->mtxLocal.m[1][3], 2.0f);
  EXPECT_EQ(left->mtxDefault, left->mtxLocal);
  // Three bones were given blend indices (0, 2 and 1). "top" has none and does not count.
  EXPECT_EQ(s->blendBoneNumber, 3u);
  expectRoundTrips(b);
  Loaded loaded(b.bytes());
  // Compares pointers within the loaded database, so the parent link must lead to the loaded bone
  // and not merely to one of the same name.
  EXPECT_EQ(loaded.db->getBoneByName("top")->parent, loaded.db->getBoneByName("left"));
}

TEST(SceneBuilder, SharedDisplayLists) {
  SceneBuilder b("shared");
  // Strips of 2 by 2 cells give the owner two ranges, one per row, which the sharer's own range
  // list has to repeat.
  MeshOptions grid{.size = {2, 2, 0}, .cellsX = 2, .cellsY = 2, .strips = true};
  const Mesh owner = b.addGrid("owner", grid);
  // The sharer gets vertices of its own in another format, but no indices: its display list refers
  // to the owner's. That works only while both have the same number of vertices in the same order.
  const Mesh sharer = b.addSharedMesh("sharer", owner, {.format = "PC", .color = {255, 0, 0, 255}});
  ASSERT_NE(sharer.displayList, nullptr);
  EXPECT_EQ(sharer.displayList->displayListRef, owner.displayList);
  EXPECT_EQ(sharer.displayList->index.getSize(), 0);
  EXPECT_EQ(sharer.geometry->vertexNumber, owner.geometry->vertexNumber);
  ASSERT_EQ(sharer.displayList->primitiveList.getSize(), 2);
  EXPECT_EQ(sharer.displayList->primitiveList[1]->indexStart, owner.displayList->primitiveList[1]->indexStart);
  // The cell counts were not passed for the sharer; they are taken over from the owner's options.
  EXPECT_EQ(sharer.options.cellsX, 2u);
  expectRoundTrips(b);
  Loaded loaded(b.bytes());
  _sDisplayList* l = loaded.db->getDisplayListByName("sharer");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->displayListRef, loaded.db->getDisplayListByName("owner"));
  // Clearing the value first proves that the next call computes it anew instead of leaving the
  // stored number in place.
  l->primitiveList[0]->endNumber = 0;
  l->initializePrimitiveList();  // reads the owner's indices
  EXPECT_EQ(l->primitiveList[0]->endNumber, owner.displayList->primitiveList[0]->endNumber);
}

TEST(SceneBuilder, SeparatelyStoredImagesFollowTheObjectPart) {
  SceneBuilder b("streamed");
  const std::vector<u8> first = ov::dds::writeImage(ov::dds::dxtHeader('1', 8, 8, 4));
  const std::vector<u8> second = ov::dds::writeImage(ov::dds::pixelHeader(7, 4, 4, 3, true));
  // Stored the ordinary way, so this image lies inside the object part and adds nothing to the
  // bytes behind it.
  b.addImage("held", ov::dds::dxtHeader('5', 4, 4, 1));
  _sTextureImage* one = b.addImage("one", first, {.separate = true, .padding = 100});
  _sTextureImage* two = b.addImage("two", second, {.separate = true});
  // The file has to be built before the offsets are checked, because they start at the end of the
  // object part, whose length depends on everything added before.
  const std::vector<u8> file = b.bytes();
  ASSERT_FALSE(file.empty());
  const u32 objectPart = (file[8] | file[9] << 8 | file[10] << 16 | static_cast<u32>(file[11]) << 24) + 16u;
  EXPECT_EQ(file.size(), objectPart + first.size() + 100 + second.size());
  EXPECT_EQ(b.database()->getFileSize(), file.size());
  EXPECT_EQ(one->getSeparateImageOffset(), objectPart);
  // Padding counts towards the image it follows, so "two" starts 100 bytes after the end of the
  // first image's own data. "two" has no padding, and the file therefore ends with its last byte.
  EXPECT_EQ(one->getSeparateImageSize(), first.size() + 100);
  EXPECT_EQ(two->getSeparateImageOffset(), objectPart + first.size() + 100);
  EXPECT_EQ(two->getSeparateImageSize(), second.size());
  EXPECT_EQ(static_cast<u32>(one->getFileSize()), 0u);  // the bytes are not in the object part
  EXPECT_EQ(std::vector<u8>(file.begin() + objectPart, file.begin() + objectPart + static_cast<long>(first.size())),
            first);
  EXPECT_EQ(std::vector<u8>(file.end() - static_cast<long>(second.size()), file.end()), second);
  // Building again must give the same bytes although the records now carry the sizes and offsets
  // from the first time.
  EXPECT_EQ(b.bytes(), file);
  Loaded loaded(file);
  expectSame(b.database(), loaded.db);
  EXPECT_EQ(loaded.db->getTextureImageByName("two")->getSeparateImageOffset(), two->getSeparateImageOffset());

  // Compressed files carry no separate images.
  std::vector<u8> refused;
  const std::string said = vrtest::captureStderr([&] { refused = b.bytes({.compressed = true}); });
  EXPECT_TRUE(refused.empty());
  EXPECT_NE(said.find("separately stored images need an uncompressed file"), std::string::npos);
}

TEST(SceneBuilder, ImportsFromAnotherDatabase) {
  vrtest::TempDir dir;
  SceneBuilder shared("common");
  _sTexture* rock = shared.addTexture("rock", shared.addImage("rock", ov::dds::dxtHeader('1', 4, 4, 1)));
  // The export name is the key importRecord searches for; "sand" was not exported, so asking for
  // it below gives null.
  shared.exportRecord(rock, "rock");
  ASSERT_TRUE(shared.write(dir.file("common.efo")));

  SceneBuilder stage("stage");
  auto* imported = _sTexture::dynamicCast(stage.importRecord(shared, "rock"));
  // The import hands back the exporter's own record, not a copy, so shared has to outlive the use
  // of stage.
  ASSERT_EQ(imported, rock);
  EXPECT_EQ(stage.importRecord(shared, "sand"), nullptr);
  stage.addMaterial("ground", {.textures = {imported}});
  const std::vector<u8> file = stage.bytes();
  ASSERT_FALSE(file.empty());

  // Alone the file waits for its import; with the exporter's objects it
  // resolves to the exporter's texture.
  Serializer exporter;
  palvoren::Object* commonRoot = exporter.deserialize(dir.file("common.efo").c_str());
  ASSERT_NE(commonRoot, nullptr);
  commonRoot->unlink();
  Serializer s;
  // The null result means an unresolved import, not a lost file: s keeps the partly read database,
  // whose metadata names what it depends on. Once that database is appended, resolve finishes the
  // work without reading the bytes again.
  EXPECT_EQ(s.deserializeFromMemory(file.data(), static_cast<u32>(file.size()), Serializer::BUFFER_TYPE_DETECT),
            nullptr);
  ASSERT_NE(s._pDatabase, nullptr);
  EXPECT_STREQ(s._pDatabase->_strMetaInfo[palvoren::ObjectDatabase::METAINFO_DEPEND].c_str(), "common");
  s.appendReferenceDatabase(exporter._pDatabase);
  palvoren::Object* root = s.resolve();
  auto* db = _sSceneDatabase::dynamicCast(root);
  ASSERT_NE(db, nullptr);
  _sTexture* loadedRock = _sTexture::dynamicCast(exporter._pDatabase->getExportObject("rock"));
  EXPECT_EQ(db->getStateByName("ground")->texture[0], loadedRock);
  // The imported texture is reached through the material but is not listed among the stage's own
  // textures.
  EXPECT_EQ(db->getTextureNumber(), 0);
  root->unlink();

  // The same through a written file.
  SceneBuilder again("stage");
  EXPECT_NE(again.importRecord(dir.file("common.efo"), "rock"), nullptr);
  EXPECT_EQ(again.importRecord(dir.file("missing.efo"), "rock"), nullptr);
}

TEST(SceneBuilder, WhatCannotBeWrittenIsRefused) {
  SceneBuilder b("limits");
  _sState* s = b.addMaterial("long");
  s->shaderName.set(std::string(32766, 'x').c_str());
  EXPECT_FALSE(b.bytes().empty());  // 32766 characters and the zero fit
  // One character more makes 32768 bytes with the zero, one past the largest signed 16-bit number.
  // The refusal covers the whole file: the result is empty, not cut short.
  s->shaderName.set(std::string(32767, 'x').c_str());
  std::vector<u8> file;
  const std::string said = vrtest::captureStderr([&] { file = b.bytes(); });
  EXPECT_TRUE(file.empty());
  EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
  // The temporary directory lasts until the end of this full expression, long enough for write to
  // try the path and report failure.
  EXPECT_FALSE(b.write(vrtest::TempDir().file("limits.efo")));
  // An unknown vertex format makes no mesh, nor do more vertices than 16-bit
  // indices reach (refused before they are made).
  EXPECT_EQ(b.addQuad("q", {.format = "PX"}).geometry, nullptr);
  struct Case {
    const char* name;
    // A member pointer lets grids and hills share one table, so both functions must keep this
    // signature.
    Mesh (SceneBuilder::*add)(const std::string&, const MeshOptions&);
    // A grid has (x + 1)(y + 1) vertices: 255 x 257 = 65535 is accepted, 256 x 257 = 65792 is not.
    // Hills have 2(x + 1): 65534 and 65536. The billions would overflow a 32-bit product, so the
    // limit has to be judged in a wider type or before multiplying.
    u32 cellsX, cellsY;
    bool made;
  } const cases[] = {
      {"grid of 65535 vertices", &SceneBuilder::addGrid, 254, 256, true},
      {"grid of 65792", &SceneBuilder::addGrid, 255, 256, false},
      {"grid of billions", &SceneBuilder::addGrid, 4000000000u, 4000000000u, false},
      {"hills of 65534 vertices", &SceneBuilder::addHills, 32766, 1, true},
      {"hills of 65536", &SceneBuilder::addHills, 32767, 1, false},
      {"hills of billions", &SceneBuilder::addHills, 4000000000u, 1, false},
  };
  for (const Case& c : cases) {
    Mesh m;
    const MeshOptions options{.cellsX = c.cellsX, .cellsY = c.cellsY};
    const std::string said = vrtest::captureStderr([&] { m = (b.*c.add)(c.name, options); });
    // A refused mesh comes back with a null geometry, and the reason goes to stderr; for the
    // accepted sizes the captured text is not looked at.
    EXPECT_EQ(m.geometry != nullptr, c.made) << c.name;
    if (!c.made) {
      EXPECT_NE(said.find("16-bit indices"), std::string::npos) << said;
    }
  }
}

}  // namespace

}  // namespace scene_builder_test
