// ov::sdb::SceneBuilder: builds scene databases for tests, benchmarks and
// the program's data, record by record, and writes them with
// _sSceneDatabase::write. No original data exists; every fixture that needs a
// scene database makes it here (or with the sdbbuild command, SceneRecipe.h).
//
//   ov::sdb::SceneBuilder b("stage");                  // the database's name
//   auto* image = b.addImage("rock", ov::dds::dxtHeader('1', 64, 64, 7));
//   auto* tex = b.addTexture("rock", image);
//   auto* mat = b.addMaterial("rock", {.emission = {80, 60, 40, 255}, .textures = {tex}});
//   ov::sdb::Mesh quad = b.addQuad("floor", {.format = "PNT", .size = {4, 4, 0}});
//   auto* header = b.addShapeHeader("floor", {{quad, mat}});
//   auto* skel = b.addSkeleton("floor");
//   b.addBone(skel, "root", {.shapeHeader = header});
//   std::vector<u8> file = b.bytes();                    // or b.write("stage.efo")
//
// What the builder fills in so the records load the way real data does:
// - the database: version 0x04112904, platform 1, magic 0, fileSize the whole
//   file's uncompressed size (object part and separately stored images);
// - every record's name and full name are the name given;
// - geometries: vertexDesc, strideSize, vertexNumber and vertexSize from the
//   format; display lists: primitive lists with their index ranges;
// - shape headers: the shapes sorted by their material's fill type (opaque,
//   cut-out, translucent), the bounds of the meshes, both name lists, and
//   FLAG_VERTEX_BLEND when a mesh has blend words;
// - bones: parentIndex -1 for a root and blendIndex -1 for no blend (the
//   record's creation values are 0), parent/child/sibling links, and the
//   skeleton's blendBoneNumber (the highest blend index plus one);
// - textures: the image's file name (databases of a bank share images by it)
//   and the texture format of the image.
//
// Materials: the colour rule replaces "constant" on every load (white for
// lighting model 3, else a copy of "emission"); set "emission" for a constant
// colour.
//
// Meshes are front-facing towards +Z (quads, grids), outwards (boxes) or
// towards their axis (hills) under the engine's clockwise front faces. Vertex colours are written in memory
// order red, green, blue, alpha; blend words are the bytes given, in memory
// order (what they mean is the vertex programs'). A second texture set repeats
// the first.
//
// Output: little-endian ("efo" handler), big-endian, or LZW-compressed
// ("efz"); separately stored images follow the object part (an ".efs" file),
// each in a block of its size, which may be padded. The same records always
// give the same bytes. A database that cannot be written correctly (the
// object-file writer's limits: at most 32767 objects, strings below 32767
// bytes; separate images in a compressed file) gives false (or no bytes) and
// a message on the report channel.
//
// Ownership: the builder owns the database and through it every record; the
// pointers it returns stay valid while the builder lives. Records imported
// from other databases stay owned by their builder (or loaded file), which
// must outlive this one's writing. Main thread only; no GL.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/SceneDatabase.h"
#include "engine/runtime/gl/DdsFormat.h"
#include "engine/runtime/tools/DdsWriter.h"

namespace palvoren {
class Serializer;
}

namespace ov::sdb {

using _sSerial::_sBone;
using _sSerial::_sColor8;
using _sSerial::_sDisplayList;
using _sSerial::_sGeometry;
using _sSerial::_sSceneDatabase;
using _sSerial::_sShapeHeader;
using _sSerial::_sSkeleton;
using _sSerial::_sState;
using _sSerial::_sTexture;
using _sSerial::_sTextureImage;
using _sSerial::_sVector2d;
using _sSerial::_sVector3d;

struct ImageOptions {
  std::string fileName{};  // default: the image's name with ".dds"
  bool separate = false;  // stored after the object part (".efs")
  u32 padding = 0;        // bytes after a separate image, inside its block
  u8 maxMipmapLevel = 0;
};

struct TextureOptions {
  u8 wrapU = 0, wrapV = 0;  // 0 repeat, 1 mirrored repeat, 2 clamp, 3 border
  u8 minFilter = 1, magFilter = 1, mipFilter = 1;
  u8 anisoNumber = 1;
  f32 lodBias = 0.0f;
  u8 uvSetIndex = 0;
  _sVector2d uvScale{1.0f, 1.0f};
  _sVector2d uvOffset{0.0f, 0.0f};
  int format = -1;  // _sScene::TEXTURE_FORMAT; -1: from the image
};

struct MaterialOptions {
  u8 fillType = 0;  // 0 opaque, 1 cut-out, 2 translucent
  u8 alphaRef = 0;
  u8 depthTest = 1;
  u8 cullMode = 1;  // 0 front, 1 back, 2 none
  u8 lightingModel = 1;
  u8 maxInfluence = 0;
  u8 blendMode = 0, blendSrc = 4, blendDst = 5;
  _sColor8 ambient{192, 192, 192, 255};
  _sColor8 diffuse{255, 255, 255, 255};
  _sColor8 specular{255, 255, 255, 255};
  _sColor8 emission{0, 0, 0, 255};
  f32 shininess = 20.0f;
  u8 opacity = 255;
  u32 shaderDesc = 0;
  std::string shaderName{};
  std::vector<_sTexture*> textures{};  // bound to units 0, 1, ...
};

// Hills: a ring of far hills around the y axis, seen from inside: a band of
// cellsX columns (at least 3) whose foot is a quarter of size.y below y = 0
// and whose top is a fixed, smooth hill line between a tenth of size.y and
// size.y above it; size.x is the ring's diameter. The texture's u runs once
// around the ring, its v from 0 at the top to 1 at the foot.
enum class MeshKind : u8 { Quad, Box, Grid, Hills };

struct MeshOptions {
  std::string format = "PNT";  // one of the 78 vertex format codes
  _sVector3d size{1.0f, 1.0f, 1.0f};  // quads, grids and hills use x and y
  u32 cellsX = 1, cellsY = 1;         // grids; hills use cellsX
  bool strips = false;                // grids: one strip per row, each its own range
  _sColor8 color{255, 255, 255, 255};
  u8 blend[8] = {};  // W2: the first four bytes; W4: all eight
};

// A mesh: its geometry and display list, its bounds, and how it was made (a
// mesh sharing its indices repeats the shape).
struct Mesh {
  _sGeometry* geometry = nullptr;
  _sDisplayList* displayList = nullptr;
  _sVector3d min{0, 0, 0}, max{0, 0, 0};
  MeshKind kind = MeshKind::Quad;
  MeshOptions options;
};

// One shape of a shape header: a mesh drawn with a material.
struct Part {
  Mesh mesh;
  _sState* material = nullptr;
};

struct BoneOptions {
  std::string parent{};  // empty: a root
  _sShapeHeader* shapeHeader = nullptr;
  s32 blendIndex = -1;  // -1: not blended
  _sVector3d translation{0, 0, 0};
  _sVector3d scale{1, 1, 1};
};

struct WriteOptions {
  bool bigEndian = false;
  bool compressed = false;  // LZW (".efz"); no separate images then
};

// The entry of a vertex format code ("PNCT2W4"), or null.
const _sSerial::VertexFormatInfo* formatInfo(const std::string& code);

class SceneBuilder {
 public:
  explicit SceneBuilder(const std::string& name);
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  _sSceneDatabase* database() const { return m_db; }
  const std::string& name() const { return m_name; }

  _sTextureImage* addImage(const std::string& name, const std::vector<u8>& dds, const ImageOptions& options = {});
  _sTextureImage* addImage(const std::string& name, const dds::Header& header, const dds::Content& content = {},
                           const ImageOptions& options = {});
  _sTexture* addTexture(const std::string& name, _sTextureImage* image, const TextureOptions& options = {});
  _sState* addMaterial(const std::string& name, const MaterialOptions& options = {});

  // Null members of the result (and a message) for an unknown format code.
  Mesh addQuad(const std::string& name, const MeshOptions& options = {});
  Mesh addBox(const std::string& name, const MeshOptions& options = {});
  Mesh addGrid(const std::string& name, const MeshOptions& options = {});
  Mesh addHills(const std::string& name, const MeshOptions& options = {});
  // A mesh of the owner's shape whose display list draws the owner's
  // indices (its displayListRef); its geometry has its own vertices made
  // with `options` (format, colour, blend bytes; the shape is the owner's).
  Mesh addSharedMesh(const std::string& name, const Mesh& owner, const MeshOptions& options);

  _sShapeHeader* addShapeHeader(const std::string& name, const std::vector<Part>& parts, u32 flag = 0,
                                u16 sortGroup = 0);
  _sSkeleton* addSkeleton(const std::string& name);
  // Null (and a message) when the parent is not a bone of the skeleton yet.
  _sBone* addBone(_sSkeleton* skeleton, const std::string& name, const BoneOptions& options = {});

  void addUserFile(const std::string& name, const std::vector<u8>& bytes);

  // A record other databases may import under `symbol`.
  void exportRecord(palvoren::Object* record, const std::string& symbol);
  // A record exported by another database: not written here, the file names
  // it "<database>/<symbol>". Null (and a message) when not exported there.
  palvoren::Object* importRecord(const SceneBuilder& from, const std::string& symbol);
  // The same from a database file, loaded once (without GL) and kept.
  palvoren::Object* importRecord(const std::string& path, const std::string& symbol);

  _sSceneDatabase* setVersion(u32 v) { return m_db->setVersion(v); }
  _sSceneDatabase* setPlatform(u32 p) { return m_db->setPlatform(p); }
  _sSceneDatabase* setMagic(u32 m) { return m_db->setMagic(m); }

  // The whole file; empty (with a message) when it cannot be written.
  std::vector<u8> bytes(const WriteOptions& options = {});
  // Writes the file; a path ending ".efz" is compressed. False, with a
  // message, when the file cannot be written.
  bool write(const std::string& path, bool bigEndian = false);

 private:
  struct Source {
    std::string database;
    std::map<std::string, palvoren::Object*> exports;
    palvoren::Serializer* loaded = nullptr;  // a file's object graph
  };
  struct Separate {
    _sTextureImage* image;
    std::vector<u8> bytes;
    u32 padding;
  };
  struct Import {
    palvoren::Object* record;
    std::string symbol;
    std::string database;
  };
  Mesh makeMesh(const std::string& name, MeshKind kind, const MeshOptions& options, const Mesh* owner);
  palvoren::Object* importFrom(const std::string& database, const std::map<std::string, palvoren::Object*>& exports,
                               const std::string& symbol);
  bool serializeOnce(bool bigEndian, bool compressed, std::vector<u8>* out);

  std::string m_name;
  _sSceneDatabase* m_db;
  std::vector<Separate> m_separate;
  std::map<const _sTextureImage*, std::vector<u8>> m_imageBytes;
  std::vector<std::pair<std::string, std::vector<u8>>> m_userFiles;
  std::map<std::string, palvoren::Object*> m_exports;
  std::vector<Import> m_imports;
  std::map<std::string, std::unique_ptr<Source>> m_files;
};

}  // namespace ov::sdb
