/*
 * Builds the two binary images in a growing byte buffer, where records refer to one another by
 * offset. writeFnd and writeFnr reserve the header and its entry table first, then append the
 * content of each present entry and patch the entry to point at it. writeNode walks a record tree
 * by the kFndRecords table, while ImageBuilder notes where pointers were stored so that finish()
 * can list them in the closing POF0 block. The chunk functions prepare bytes for the resource
 * slots. A refused image comes back as an empty vector with a message.
 */
#include "layout/tools/FnkLayoutWriter.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "anim/tools/AnimWriter.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "engine/database/tools/SceneBuilder.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/math/ZvChunkAdr.h"

namespace fnkwriter {

ImageBuilder::ImageBuilder(const char* magic, u32 headerSize) : m_bytes(headerSize, 0) {
  std::memcpy(m_bytes.data(), magic, 4);
  u32at(offsetof(ZvChunk, version), kFnkChunkVersion);
}

// Returns the old end of the image and grows it by the size rounded up to 4: with 24 bytes in use,
// alloc(5) returns 24 and leaves 32. Growing may move the buffer, so callers keep offsets and not
// addresses.
u32 ImageBuilder::alloc(u32 bytes) {
  const u32 at = size();
  m_bytes.resize(at + ((bytes + 3) & ~3u), 0);
  return at;
}

void ImageBuilder::u32at(u32 at, u32 v) { std::memcpy(&m_bytes[at], &v, 4); }
void ImageBuilder::f32at(u32 at, float v) { std::memcpy(&m_bytes[at], &v, 4); }
void ImageBuilder::bytesAt(u32 at, const void* data, u32 n) {
  if (n != 0) std::memcpy(&m_bytes[at], data, n);
}

// Offset 0 is the image's own header, which is why it can stand for "no target".
void ImageBuilder::pointer(u32 field, u32 target) {
  u32at(field, target);
  if (target != 0) m_fields.push_back(field);
}

// Call it last and once: the buffer is moved out to the caller.
std::vector<u8> ImageBuilder::finish() {
  ZvChunkAddress address(m_bytes.data());
  // The addresses handed over point into m_bytes, so the list has to be taken before the alloc
  // calls below, which may move the buffer.
  for (u32 field : m_fields) address.AttachOffsetAddress(reinterpret_cast<u32*>(&m_bytes[field]));
  std::vector<u32> list(address.GetSize() / 4, 0);
  if (address.Out(list.data()) == 0) list = {4};  // no pointer fields: a list of its length word alone
  const u32 pof0 = alloc(sizeof(ZvPOF0Block));
  bytesAt(pof0, "POF0", 4);
  // Counted from the start of the POF0 block, whereas the header's pof0Offset counts from the
  // start of the image.
  u32at(pof0 + offsetof(ZvPOF0Block, listOffset), sizeof(ZvPOF0Block));
  const u32 at = alloc(static_cast<u32>(4 * list.size()));
  bytesAt(at, list.data(), static_cast<u32>(4 * list.size()));
  u32at(offsetof(ZvChunk, pof0Offset), pof0);
  return std::move(m_bytes);
}

namespace {

void storeValue(ImageBuilder& image, u32 at, FndType type, double v) {
  switch (type) {
    case FndType::U8: {
      // Going through s64 makes negative values wrap: -1 becomes 255 here, and 0xFFFFFFFF in a
      // 32-bit field.
      const u8 b = static_cast<u8>(static_cast<s64>(v));
      image.bytesAt(at, &b, 1);
      break;
    }
    case FndType::F32:
      image.f32at(at, static_cast<float>(v));
      break;
    default:
      image.u32at(at, static_cast<u32>(static_cast<s64>(v)));
      break;
  }
}

// Returns the offset of the list head. With entries {1, 2} and {3} and the image ending at 100,
// the head is at 100, the pointer array at 108, the first entry at 116 with data at 124, the
// second at 132 with data at 140, and the image ends at 144.
u32 writeLayoutList(ImageBuilder& image, const LayoutList& list) {
  const u32 count = static_cast<u32>(list.entries.size());
  const u32 head = image.alloc(8);
  image.u32at(head, count);
  // The head's pointer stays 0 from the zero-filled allocation.
  if (count == 0) return head;
  const u32 array = image.alloc(4 * count);
  image.pointer(head + 4, array);
  for (u32 i = 0; i < count; ++i) {
    const u32 entry = image.alloc(8);
    image.pointer(array + 4 * i, entry);
    const std::vector<u32>& data = list.entries[i];
    // An entry without data keeps a null data pointer. The number of data words is not stored for
    // any entry.
    if (data.empty()) continue;
    const u32 words = image.alloc(static_cast<u32>(4 * data.size()));
    image.bytesAt(words, data.data(), static_cast<u32>(4 * data.size()));
    image.pointer(entry + 4, words);
  }
  return head;
}

// Writes the record and then its subtree, giving the record's offset in at. Names and child kinds
// are checked before anything is allocated for this record; children are checked in turn when the
// recursion reaches them.
bool writeNode(ImageBuilder& image, const Node& node, u32* at, std::string* error) {
  const FndRecord& record = kFndRecords[node.kind];
  for (const auto& [name, value] : node.values) {
    const FndField* f = FndFindField(record, name.c_str());
    // Counts, arrays and parameter blocks cannot be set as values, because they are derived from
    // the children and from node.param.
    if (f == nullptr || f->type == FndType::Count || f->type == FndType::Array || f->type == FndType::Block) {
      *error = std::string(record.key) + " has no field " + name;
      return false;
    }
  }
  for (const auto& [name, children] : node.arrays) {
    const FndField* f = FndFindField(record, name.c_str());
    if (f == nullptr || f->type != FndType::Array) {
      *error = std::string(record.key) + " has no array " + name;
      return false;
    }
    for (const Node& child : children)
      if (child.kind != f->target) {
        *error = std::string(record.key) + " " + name + " holds " + kFndRecords[f->target].key + " records";
        return false;
      }
  }
  const u32 self = image.alloc(record.size);
  *at = self;
  // Scalars need no further allocation, so they are filled first, with the table's default for a
  // field not given.
  for (const FndField& f : record.fields) {
    if (f.type == FndType::Count || f.type == FndType::Array || f.type == FndType::Block) continue;
    const auto it = node.values.find(f.name);
    storeValue(image, self + f.offset, f.type, it != node.values.end() ? it->second : f.defaultValue);
  }
  for (const FndField& f : record.fields) {
    if (f.type == FndType::Block) {
      const u32 n = static_cast<u32>(node.param.size());
      // The count is written even when it is 0; the pointer then stays null.
      image.u32at(self + f.countOffset, n);
      if (n == 0) continue;
      const u32 block = image.alloc(4 * n);
      image.pointer(self + f.offset, block);
      for (u32 i = 0; i < n; ++i) {
        // A list is written after the block, and its word in the block becomes a recorded pointer;
        // other words are copied as they are.
        if (node.param[i].isList)
          image.pointer(block + 4 * i, writeLayoutList(image, node.param[i].list));
        else
          image.u32at(block + 4 * i, node.param[i].raw);
      }
      continue;
    }
    if (f.type != FndType::Array) continue;
    const auto it = node.arrays.find(f.name);
    const u32 n = it == node.arrays.end() ? 0 : static_cast<u32>(it->second.size());
    image.u32at(self + f.countOffset, n);
    if (n == 0) continue;
    // The pointer array is reserved whole before the first child, so it stays contiguous while the
    // children's subtrees are appended behind it.
    const u32 array = image.alloc(4 * n);
    image.pointer(self + f.offset, array);
    for (u32 i = 0; i < n; ++i) {
      u32 child = 0;
      if (!writeNode(image, it->second[i], &child, error)) return false;
      image.pointer(array + 4 * i, child);
    }
  }
  return true;
}

}  // namespace

// The length counts the 8 header bytes, so a payload of 4 bytes gives 12. The chunk itself is not
// padded; ImageBuilder::alloc pads it when it is placed in an image.
std::vector<u8> plainChunk(const char* magic, const std::vector<u8>& payload) {
  std::vector<u8> chunk(8 + payload.size());
  std::memcpy(chunk.data(), magic, 4);
  const u32 length = static_cast<u32>(chunk.size());
  std::memcpy(&chunk[4], &length, 4);
  if (!payload.empty()) std::memcpy(&chunk[8], payload.data(), payload.size());
  return chunk;
}

std::vector<u8> cameraChunk(fenwirth_vud::FenwirthCameraResource* camera, const std::string& name) {
  return objectChunk(camera, name);
}

std::vector<u8> textTableChunk(tesmir_text_table_palvoren::TesmirTextTable* table, const std::string& name) {
  if (table == nullptr) return {};
  // One default value with a type outside the range refuses the whole table.
  for (s32 i = 0; i < table->_vecDefaultData.getSize(); ++i) {
    const s32 type = table->_vecDefaultData[i].value.typeID;
    if (type < ov::_sFontDef::kTYPE_SIGNED_INTEGER || type > ov::_sFontDef::kTYPE_STRING) return {};
  }
  return objectChunk(table, name);
}

std::vector<u8> objectChunk(palvoren::Object* object, const std::string& name) {
  if (object == nullptr) return {};
  palvoren::MemoryStream memory;
  memory.initializeWriteBuffer(0);
  // Declared outside the block so that the serializer is destroyed before the stream's buffer is
  // read.
  bool written;
  {
    palvoren::Serializer serializer;
    written = serializer.serialize(object, "object.pvo", name.c_str(), &memory);
  }
  if (!written) return {};
  return std::vector<u8>(memory.getWriteData(), memory.getWriteData() + memory.getWriteSize());
}

std::vector<u8> sceneChunk(ov::sdb::SceneBuilder& builder) { return builder.bytes(); }

std::vector<u8> animChunk(const ixo::writer::Animation& animation) { return ixo::writer::bytes(animation); }

bool writeLayoutPair(const std::string& directory, const std::string& name, const std::vector<u8>& fnd,
                     const std::vector<u8>& fnr, std::string* error) {
  // A failure to make the directory is not reported by itself; it shows when the file in it cannot
  // be written.
  std::error_code code;
  std::filesystem::create_directories(directory, code);
  for (const auto& [extension, bytes] : {std::pair{".fnd", &fnd}, std::pair{".fnr", &fnr}}) {
    const std::string path = directory + "/" + name + extension;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // Flushing pushes buffered bytes out, so a late write error is caught here, as is a failed
    // open. If the second file fails, the first stays on disk.
    if (!out.flush()) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

std::vector<u8> writeFnd(const FndDescription& description, std::string* error) {
  const u32 count = static_cast<u32>(description.trunks.size());
  // The trunk table directly follows the header, so its entries have fixed offsets before any
  // content is appended.
  ImageBuilder image("FNDA", sizeof(_fndHeader) + sizeof(_fndTrunkEntry) * count);
  image.u32at(offsetof(ZvChunk, count), count);
  image.bytesAt(offsetof(_fndHeader, dataType), "2LE", 3);
  for (u32 i = 0; i < count; ++i) {
    const Trunk& trunk = description.trunks[i];
    const u32 entry = sizeof(_fndHeader) + sizeof(_fndTrunkEntry) * i;
    // An absent trunk keeps its parameter; only its pointer remains 0.
    image.u32at(entry + 4, trunk.param);
    if (!trunk.present) continue;
    const u32 header = image.alloc(sizeof(_fndTrunkChunk));
    image.pointer(entry, header);
    u32 control = 0;
    if (trunk.control.kind != FND_TRUNK) {
      *error = "a trunk's control record is not a trunk";
      return {};
    }
    if (!writeNode(image, trunk.control, &control, error)) return {};
    // Relative to the trunk's own chunk header, unlike the pointers, which count from the start of
    // the image. It is therefore stored as a plain number and not recorded for the POF0 list.
    image.u32at(header + offsetof(_fndTrunkChunk, controlOffset), control - header);
  }
  return image.finish();
}

// Same layout scheme as writeFnd, with ready-made chunks copied in place of record trees.
std::vector<u8> writeFnr(const FnrDescription& description, std::string* error) {
  const u32 count = static_cast<u32>(description.slots.size());
  ImageBuilder image("FNRS", sizeof(_fnrHeader) + sizeof(_fnrEntry) * count);
  image.u32at(offsetof(ZvChunk, count), count);
  for (u32 i = 0; i < count; ++i) {
    const FnrSlot& slot = description.slots[i];
    const u32 entry = sizeof(_fnrHeader) + sizeof(_fnrEntry) * i;
    image.u32at(entry + 4, slot.virtualId);
    if (!slot.present) continue;
    const u32 size = static_cast<u32>(slot.chunk.size());
    // The length is read from the chunk's own content and bounded by the bytes at hand; 0 refuses
    // the whole image.
    if (FnkResourceChunkLength(slot.chunk.data(), size) == 0) {
      *error = "resource slot " + std::to_string(i) + " holds no whole chunk";
      return {};
    }
    // The padding added here keeps the next chunk 4-byte aligned, whatever this one's size.
    const u32 at = image.alloc(size);
    image.bytesAt(at, slot.chunk.data(), size);
    image.pointer(entry, at);
  }
  return image.finish();
}

}  // namespace fnkwriter
