// The scene builder's records (images, textures, materials, shape headers,
// skeletons, user files, imports and exports) and its output.
#include "engine/database/tools/SceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/platform/Platform.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/Serializer.h"
#include "engine/database/tools/SceneBuilderLocal.h"
#include "engine/runtime/Scene.h"

namespace ov::sdb {

using _sSerial::_sShape;

namespace {

// The texture format of a DDS image's texels.
u8 textureFormatOf(const std::vector<u8>& bytes) {
  // Too short for a header, which includes an image with no bytes at all. RGBA8 is the answer
  // wherever the format can't be told.
  if (bytes.size() < dds::kHeaderBytes) return _sScene::TEXFMT_RGBA8;
  const dds::Header h = dds::readHeader(bytes.data());
  if (h.magic != dds::kMagic) return _sScene::TEXFMT_RGBA8;
  if (h.pixelFlags == dds::kPixelFlagsFourCC) {
    switch (h.fourCC) {
      case dds::fourCC('D', 'X', 'T', '1'): return _sScene::TEXFMT_DXT1;
      case dds::fourCC('D', 'X', 'T', '3'): return _sScene::TEXFMT_DXT3;
      case dds::fourCC('D', 'X', 'T', '5'): return _sScene::TEXFMT_DXT5;
      // The field holds a plain number here and not four letters: 'q' is 113 and 't' is 116, the
      // Direct3D format codes for four 16-bit and four 32-bit floats.
      case 'q': return _sScene::TEXFMT_RGBA16F;
      case 't': return _sScene::TEXFMT_RGBA32F;
      default: return _sScene::TEXFMT_RGBA8;
    }
  }
  // Uncompressed texels are recognised by looking up the header's pixel layout. The row found
  // gives the GL format and type that decide the rest.
  const dds::PixelRow* row = dds::findPixelRow(h);
  if (row == nullptr) return _sScene::TEXFMT_RGBA8;
  // texture format | GL pixel type and whether the row has alpha
  struct Match {
    GLenum type;
    bool alpha;
    u8 format;
  };
  // The last two rows have the same pixel type and differ only in alpha, so both columns have to
  // match.
  static constexpr Match kMatches[] = {
      {GL_UNSIGNED_SHORT_5_6_5, false, _sScene::TEXFMT_RGB5},
      {GL_UNSIGNED_SHORT_1_5_5_5_REV, true, _sScene::TEXFMT_RGB5_A1},
      {GL_UNSIGNED_SHORT_4_4_4_4_REV, true, _sScene::TEXFMT_RGBA4},
      {GL_UNSIGNED_INT_8_8_8_8_REV, true, _sScene::TEXFMT_RGBA8},
      {GL_UNSIGNED_INT_8_8_8_8_REV, false, _sScene::TEXFMT_RGB8},
  };
  // These two are decided by the GL format and must come before the loop, which looks only at the
  // pixel type and alpha.
  if (row->format == GL_ALPHA) return _sScene::TEXFMT_ALPHA8;
  if (row->format == GL_LUMINANCE_ALPHA && row->type == GL_UNSIGNED_BYTE) return _sScene::TEXFMT_LUMINANCE8_ALPHA8;
  for (const Match& m : kMatches) {
    if (m.type == row->type && m.alpha == (row->alphaMask != 0)) return m.format;
  }
  return _sScene::TEXFMT_RGBA8;
}

}  // namespace

// If the record classes are not registered, create() gives null and m_db stays null. bytes()
// checks for this and returns an empty file.
SceneBuilder::SceneBuilder(const std::string& name) : m_name(name), m_db(create<_sSceneDatabase>()) {
  if (m_db == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: the record classes are not registered "
                             "(start the object system first).\n");
    return;
  }
  nameRecord(m_db, name);
  m_db->setVersion(_sSceneDatabase::kVersion)->setPlatform(_sSceneDatabase::kPlatform);
}

// The database goes first, because it can still point at records imported from the loaded files,
// and those belong to the serializers deleted after it. The serializers are plain pointers inside
// their Source, so they are deleted by hand.
SceneBuilder::~SceneBuilder() {
  if (m_db != nullptr) m_db->unlink();
  for (auto& [path, source] : m_files) delete source->loaded;
}

// The bytes either go into the record or, for a separate image, wait in m_separate until bytes()
// appends them behind the object part. Both kinds are also kept in m_imageBytes for addTexture().
_sTextureImage* SceneBuilder::addImage(const std::string& name, const std::vector<u8>& bytes,
                                       const ImageOptions& options) {
  _sTextureImage* image = addRecord(m_db->textureImage, name);
  if (image == nullptr) return nullptr;
  // With no file name given, an image "rock" gets "rock.dds". The temporary string lives until the
  // end of this statement, so the pointer is valid during the call.
  image->setFileName(options.fileName.empty() ? (name + ".dds").c_str() : options.fileName.c_str());
  image->setMaxMipmapLevel(options.maxMipmapLevel);
  if (options.separate) {
    // The record carries only the block's size; its offset is set when the
    // object part's length is known.
    image->setSeparateImageSize(static_cast<u32>(bytes.size() + options.padding));
    // The order of this list is the order of the blocks in the file. The size set above includes
    // the padding: 100 bytes with a padding of 28 count as 128.
    m_separate.push_back({image, bytes, options.padding});
  } else if (!bytes.empty()) {
    image->readFileFromMemory(bytes.data(), static_cast<vud::ULong>(bytes.size()));
  }
  // Kept even for separate images, whose record holds no texels that a texture could take its
  // format and size from.
  m_imageBytes[image] = bytes;
  return image;
}

// Builds the DDS file in memory first, so both overloads store an image in the same way.
_sTextureImage* SceneBuilder::addImage(const std::string& name, const dds::Header& header,
                                       const dds::Content& content, const ImageOptions& options) {
  return addImage(name, dds::writeImage(header, content), options);
}

// Format, width and height come from the image's DDS header, unless the options name a format. The
// size can't be given through the options.
_sTexture* SceneBuilder::addTexture(const std::string& name, _sTextureImage* image, const TextureOptions& options) {
  _sTexture* t = addRecord(m_db->texture, name);
  if (t == nullptr) return nullptr;
  t->textureImage = image;
  t->wrapU = options.wrapU;
  t->wrapV = options.wrapV;
  t->minFilter = options.minFilter;
  t->magFilter = options.magFilter;
  t->mipFilter = options.mipFilter;
  t->anisoNumber = options.anisoNumber;
  t->lodBias = options.lodBias;
  t->uvSetIndex = options.uvSetIndex;
  t->uvScale = options.uvScale;
  t->uvOffset = options.uvOffset;
  if (image != nullptr) {
    t->fileName.set(image->getFileName());
    // An image that this builder didn't make, such as an imported one, has no bytes here. Its
    // texture then gets RGBA8 unless the options say otherwise, and width and height are left as
    // created.
    auto it = m_imageBytes.find(image);
    const std::vector<u8> none;
    const std::vector<u8>& bytes = it != m_imageBytes.end() ? it->second : none;
    // A negative format in the options means that it is to be worked out from the image. Zero and
    // above are taken as given.
    t->format = options.format >= 0 ? static_cast<u8>(options.format) : textureFormatOf(bytes);
    if (bytes.size() >= dds::kHeaderBytes) {
      const dds::Header h = dds::readHeader(bytes.data());
      t->width = static_cast<u16>(h.width);
      t->height = static_cast<u16>(h.height);
    }
  } else if (options.format >= 0) {
    // Without an image there is nothing to work the format out from, so it changes only when the
    // options name one.
    t->format = static_cast<u8>(options.format);
  }
  return t;
}

// The fields are copied before postDeserialize() runs at the end, because what it works out
// depends on them. A field set on the record afterwards is not taken into account there.
_sState* SceneBuilder::addMaterial(const std::string& name, const MaterialOptions& o) {
  _sState* s = addRecord(m_db->state, name);
  if (s == nullptr) return nullptr;
  s->fillType = o.fillType;
  s->alphaRef = o.alphaRef;
  s->depthTest = o.depthTest;
  s->cullMode = o.cullMode;
  s->lightingModel = o.lightingModel;
  s->maxInfluence = o.maxInfluence;
  s->blendMode = o.blendMode;
  s->blendSrc = o.blendSrc;
  s->blendDst = o.blendDst;
  s->ambient = o.ambient;
  s->diffuse = o.diffuse;
  s->specular = o.specular;
  s->emission = o.emission;
  s->shininess = o.shininess;
  s->opacity = o.opacity;
  s->shaderDesc = o.shaderDesc;
  s->shaderName.set(o.shaderName.c_str());
  // The vector is sized before it is filled by index, and entry i of the options becomes texture i
  // of the material.
  s->texture.setSize(static_cast<s32>(o.textures.size()));
  for (size_t i = 0; i < o.textures.size(); ++i) s->texture.set(static_cast<s32>(i), o.textures[i]);
  // As it will read back: the colour rule and the sort key.
  s->postDeserialize(_sSerial::Lib_sSerial::kVersion);
  return s;
}

// Makes one shape per part, orders the shapes by their material's fill type, and derives the
// header's bounding box and sphere from the boxes of the meshes.
_sShapeHeader* SceneBuilder::addShapeHeader(const std::string& name, const std::vector<Part>& parts, u32 flag,
                                            u16 sortGroup) {
  _sShapeHeader* h = addRecord(m_db->shapeHeader, name);
  if (h == nullptr) return nullptr;
  std::vector<Part> sorted = parts;
  // Fill types 1 and 2 form groups of their own; other types, and parts without a material, go to
  // group 0. Parts with fill types 2, 0, 3, 1 thus end up in the order 0, 3, 1, 2.
  auto group = [](const Part& p) {
    const u8 f = p.material != nullptr ? p.material->fillType : 0;
    return f == 1 || f == 2 ? f : 0;
  };
  // The sort has to be stable, so that parts of the same group keep the order the caller gave
  // them.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Part& a, const Part& b) { return group(a) < group(b); });
  // Creates the shapes that getShape() hands out below, so it has to come before the loop.
  h->createShape(static_cast<u32>(sorted.size()));
  // With no parts the loop doesn't run, and box and sphere stay at the origin with size zero.
  _sVector3d lo{0, 0, 0}, hi{0, 0, 0};
  for (size_t i = 0; i < sorted.size(); ++i) {
    _sShape* shape = h->getShape(static_cast<s32>(i));
    const Mesh& mesh = sorted[i].mesh;
    // A shape is named after its mesh's geometry, or after the header when the mesh has none.
    nameRecord(shape, mesh.geometry != nullptr ? mesh.geometry->name.c_str() : name);
    shape->state = sorted[i].material;
    shape->displayList = mesh.displayList;
    const _sSerial::VertexFormatInfo* info = formatInfo(mesh.options.format);
    // One part with blend data in its vertex format is enough to set the flag for the whole
    // header. A format without an entry adds nothing.
    if (info != nullptr && info->components.blendWords != 0) flag |= _sShapeHeader::FLAG_VERTEX_BLEND;
    // The first box is taken as it is. Widening the zero box instead would pull the origin into
    // the bounds of a shape that lies far from it.
    if (i == 0) {
      lo = mesh.min;
      hi = mesh.max;
    } else {
      lo = {std::min(lo.x, mesh.min.x), std::min(lo.y, mesh.min.y), std::min(lo.z, mesh.min.z)};
      hi = {std::max(hi.x, mesh.max.x), std::max(hi.y, mesh.max.y), std::max(hi.z, mesh.max.z)};
    }
  }
  h->flag = flag;
  h->sortGroup = sortGroup;
  h->BBoxCenter = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
  h->BBoxSize = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  // Half the diagonal of the box, so the sphere encloses the box: a size of 2, 4, 4 has a diagonal
  // of 6 and gives a radius of 3.
  const f32 radius = 0.5f * std::sqrt(h->BBoxSize.x * h->BBoxSize.x + h->BBoxSize.y * h->BBoxSize.y +
                                      h->BBoxSize.z * h->BBoxSize.z);
  h->BSphere = {h->BBoxCenter.x, h->BBoxCenter.y, h->BBoxCenter.z, radius};
  h->createStateAndTextureName();
  return h;
}

_sSkeleton* SceneBuilder::addSkeleton(const std::string& name) { return addRecord(m_db->skeleton, name); }

// Adds a bone and links it into the tree twice, by index and by pointer. The parent is looked up
// by name, so it has to be added before its children.
_sBone* SceneBuilder::addBone(_sSkeleton* skeleton, const std::string& name, const BoneOptions& o) {
  if (skeleton == nullptr) return nullptr;
  _sBone* parent = nullptr;
  if (!o.parent.empty()) {
    parent = skeleton->getBoneByName(o.parent.c_str());
    // Checked before the record is added, so a bad parent name leaves the skeleton as it was.
    if (parent == nullptr) {
      vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: bone <%s>: no parent <%s> in skeleton <%s>.\n",
                               name.c_str(), o.parent.c_str(), skeleton->name.c_str());
      return nullptr;
    }
  }
  _sBone* b = addRecord(skeleton->bone, name);
  if (b == nullptr) return nullptr;
  // -1 marks a bone without a parent.
  b->parentIndex = parent != nullptr ? indexIn(skeleton->bone, parent) : -1;
  b->parent = parent;
  b->parentName.set(parent != nullptr ? parent->name.c_str() : "");
  if (parent != nullptr) {
    // A bone points at its first child only, and the other children hang on that child's sibling
    // chain.
    if (parent->child == nullptr) {
      parent->child = b;
    } else {
      // Goes to the end of the chain, so siblings stay in the order in which they were added.
      _sBone* last = parent->child;
      while (last->sibling != nullptr) last = last->sibling;
      last->sibling = b;
    }
  }
  b->shapeHeader = o.shapeHeader;
  b->shapeHeaderIndex = o.shapeHeader != nullptr ? indexIn(m_db->shapeHeader, o.shapeHeader) : -1;
  b->blendIndex = o.blendIndex;
  b->vertexBlendTarget = o.blendIndex >= 0;
  if (o.blendIndex >= 0) {
    // The highest blend index plus one, not the number of blended bones: indexes 0 and 4 alone
    // give 5.
    skeleton->blendBoneNumber = std::max(skeleton->blendBoneNumber, static_cast<u32>(o.blendIndex) + 1u);
  }
  b->translation = o.translation;
  b->scale = o.scale;
  // Scale goes on the diagonal and translation in the fourth column, so scale applies first: with
  // scale 2 and translation 5, x = 3 becomes 11. The options' values set no rotation.
  _sSerial::_sMatrix34 local = _sSerial::_sMatrix34::unit;
  local.m[0][0] = o.scale.x;
  local.m[1][1] = o.scale.y;
  local.m[2][2] = o.scale.z;
  local.m[0][3] = o.translation.x;
  local.m[1][3] = o.translation.y;
  local.m[2][3] = o.translation.z;
  b->mtxLocal = local;
  b->mtxDefault = local;
  return b;
}

// The database's table is created anew with the larger count at each call, and then filled again
// from m_userFiles. The third call therefore writes entries 0, 1 and 2, which is why the earlier
// bytes are kept.
void SceneBuilder::addUserFile(const std::string& name, const std::vector<u8>& bytes) {
  m_userFiles.emplace_back(name, bytes);
  m_db->createUserFile(static_cast<s32>(m_userFiles.size()));
  for (size_t i = 0; i < m_userFiles.size(); ++i) {
    const auto& [fileName, data] = m_userFiles[i];
    m_db->setUserFileName(static_cast<s32>(i), fileName.c_str());
    // An empty file still gets its entry and name, just no contents.
    if (!data.empty()) {
      m_db->getUserFile(static_cast<s32>(i))->readFileFromMemory(data.data(), static_cast<vud::ULong>(data.size()));
    }
  }
}

// A null record is ignored, and a symbol used twice keeps the later record. Whether the record
// belongs to this database is checked only when the file is written.
void SceneBuilder::exportRecord(palvoren::Object* record, const std::string& symbol) {
  if (record != nullptr) m_exports[symbol] = record;
}

// Finds the symbol among the source's exports and notes the record for the import table. The
// record itself is returned, so the caller can link to it like one of its own.
palvoren::Object* SceneBuilder::importFrom(const std::string& database,
                                           const std::map<std::string, palvoren::Object*>& exports,
                                           const std::string& symbol) {
  auto it = exports.find(symbol);
  if (it == exports.end()) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: <%s> exports no <%s>.\n", database.c_str(),
                             symbol.c_str());
    return nullptr;
  }
  // A record is listed once. If it is imported again under another symbol, the first symbol and
  // database name stay in force.
  for (const Import& i : m_imports) {
    if (i.record == it->second) return i.record;
  }
  m_imports.push_back({it->second, symbol, database});
  return it->second;
}

palvoren::Object* SceneBuilder::importRecord(const SceneBuilder& from, const std::string& symbol) {
  return importFrom(from.m_name, from.m_exports, symbol);
}

// Loads a file on first use and keeps it in m_files, so later imports from the same path share one
// set of records. The key is the path as written, so two spellings of one file are loaded
// separately.
palvoren::Object* SceneBuilder::importRecord(const std::string& path, const std::string& symbol) {
  auto it = m_files.find(path);
  if (it == m_files.end()) {
    auto source = std::make_unique<Source>();
    source->loaded = new palvoren::Serializer;
    palvoren::Object* root = source->loaded->deserialize(path.c_str());
    palvoren::ObjectDatabase* db = source->loaded->_pDatabase;
    // A failed load is not stored, so a later call with the same path tries to read the file
    // again.
    if (root == nullptr || db == nullptr) {
      vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: can not read database file <%s>.\n",
                               path.c_str());
      if (root != nullptr) root->unlink();
      delete source->loaded;
      return nullptr;
    }
    root->unlink();  // the serializer's object graph keeps it
    // The name can be a null pointer, from which a std::string must not be built.
    source->database = db->_strName.c_str() != nullptr ? db->_strName.c_str() : "";
    for (s32 i = 0; i < db->getNumExportSymbols(); ++i) {
      // The export table is copied into a map, so importFrom() treats a file and another builder
      // alike.
      source->exports[db->getExportSymbol(i)] = db->getExportObject(i);
    }
    // The source is moved into the map here, so the return below has to go through the iterator.
    it = m_files.emplace(path, std::move(source)).first;
  }
  return importFrom(it->second->database, it->second->exports, symbol);
}

// Writes the database and its symbol table once into memory and copies the result to out. bytes()
// calls it twice, first to measure and then for the real file.
bool SceneBuilder::serializeOnce(bool bigEndian, bool compressed, std::vector<u8>* out) {
  auto* memory = new palvoren::MemoryStream;
  memory->initializeWriteBuffer(0);
  // The extension selects the kind of stream, and compressed takes precedence over bigEndian. The
  // output itself goes to the memory stream.
  const std::string path = m_name + (compressed ? ".efz" : bigEndian ? ".pvb" : ".efo");
  palvoren::Stream* chain = palvoren::Serializer::createStreamChain(path.c_str(), true, memory);
  // No chain has taken over the memory stream at this point, so it is deleted here.
  if (chain == nullptr) {
    delete memory;
    return false;
  }
  auto* symbols = new palvoren::ObjectDatabase;
  bool ok = true;
  // Imports are entered before the walk from m_db, which can reach those same records through
  // links. Exports come after it, because setExportSymbol() fails for a record that is not in the
  // table yet.
  for (const Import& i : m_imports) {
    ok = ok && symbols->setImportSymbol(i.record, i.symbol.c_str(), i.database.c_str());
  }
  symbols->addObjectRecursive(m_db);
  // Goes on after a failure, so one run reports each export that doesn't fit.
  for (const auto& [symbol, record] : m_exports) {
    if (!symbols->setExportSymbol(record, symbol.c_str())) {
      vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: exported <%s> is not a record of <%s>.\n",
                               symbol.c_str(), m_name.c_str());
      ok = false;
    }
  }
  if (!ok) {
    delete symbols;
    delete chain;  // owns the memory stream when it wraps it
    if (chain != memory) delete memory;
    return false;
  }
  ok = _sSceneDatabase::write(m_db, path.c_str(), symbols, chain);
  // Flushed before the state is checked and the data read, so that bytes still held in the chain
  // reach the memory stream and a late write error is counted.
  chain->flush();
  ok = ok && chain->isAvailable();
  // Copied before the streams are deleted, since the data belongs to the memory stream.
  out->assign(memory->getWriteData(), memory->getWriteData() + memory->getWriteSize());
  if (chain != memory) {
    delete chain;  // and with it the memory stream
  } else {
    delete memory;
  }
  return ok;
}

// Returns the complete file, or an empty vector on failure. It works in two passes, because the
// records hold offsets and a file size that depend on the length of the object part itself.
std::vector<u8> SceneBuilder::bytes(const WriteOptions& options) {
  std::vector<u8> file;
  if (m_db == nullptr) return file;
  // The offsets are counted from the uncompressed length, so they would not fit behind a
  // compressed object part.
  if (options.compressed && !m_separate.empty()) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: <%s>: separately stored images need an "
                             "uncompressed file.\n", m_name.c_str());
    return file;
  }
  // The object part's length does not depend on the offsets or the file
  // size (fixed-width numbers): measure it, then fill them in.
  for (Separate& s : m_separate) s.image->setSeparateImageOffset(1);
  m_db->setFileSize(0);
  std::vector<u8> objectPart;
  // Measured without compression and in one byte order, since swapping bytes doesn't change the
  // length.
  if (!serializeOnce(false, false, &objectPart)) return {};
  // With an object part of 1000 bytes and images of 128 and 64 bytes, padding included, the
  // offsets are 1000 and 1128 and the file size is 1192.
  u32 at = static_cast<u32>(objectPart.size());
  for (Separate& s : m_separate) {
    s.image->setSeparateImageOffset(at);
    at += s.image->getSeparateImageSize();
  }
  // In a compressed file there are no separate images, so this is the uncompressed length of the
  // object part and not the size on disk.
  m_db->setFileSize(at);
  if (!serializeOnce(options.bigEndian, options.compressed, &file)) return {};
  // Same order as the loop that gave out the offsets. Bytes plus zero padding add up to the size
  // set in addImage(), so each block starts where its record says.
  for (const Separate& s : m_separate) {
    file.insert(file.end(), s.bytes.begin(), s.bytes.end());
    file.insert(file.end(), s.padding, 0);
  }
  return file;
}

bool SceneBuilder::write(const std::string& path, bool bigEndian) {
  // Compression follows from the path's ending alone, and the comparison is case-sensitive.
  const bool compressed = path.size() >= 4 && path.compare(path.size() - 4, 4, ".efz") == 0;
  const std::vector<u8> file = bytes({bigEndian, compressed});
  // Returns before the file is opened, so a failed build leaves an existing file at this path
  // untouched.
  if (file.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose() comes before the test of ok, so the file is closed even after a short write. Its
  // result counts too, because buffered data may fail to reach the disk only at that point.
  ok = f != nullptr && std::fclose(f) == 0 && ok;
  if (!ok) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: can not write <%s>.\n", path.c_str());
  }
  return ok;
}

}  // namespace ov::sdb
