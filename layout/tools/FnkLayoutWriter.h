// The layout writer: builds ".fnd" (FNDA) and ".fnr" (FNRS) images from a
// description, with the POF0 list written by ZvChunkAddress. The records'
// fields come from their one description (layout/kernel/FnkDataFields.h):
// every field left out takes its default, the counts are filled from the
// children. The same description always gives the same bytes.
//
// Records are laid out depth-first: a record, then for each of its array
// fields the pointer array followed by each element's record with its own
// subtree; the POF0 block closes the image.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "layout/kernel/FnkDataFields.h"

namespace ixo::writer {
struct Animation;
}  // namespace ixo::writer
namespace ov::sdb {
class SceneBuilder;
}  // namespace ov::sdb
namespace fenwirth_vud {
class FenwirthCameraResource;
}  // namespace fenwirth_vud
namespace palvoren {
class Object;
}  // namespace palvoren
namespace tesmir_text_table_palvoren {
class TesmirTextTable;
}  // namespace tesmir_text_table_palvoren

namespace fnkwriter {

// A growable image: zero-filled, 4-byte aligned allocations addressed by
// offset; pointer fields are recorded as they are set.
class ImageBuilder {
 public:
  // Starts with a zeroed header of `headerSize` bytes holding the magic and
  // the format version.
  ImageBuilder(const char* magic, u32 headerSize);

  u32 alloc(u32 bytes);
  void u32at(u32 at, u32 v);
  void f32at(u32 at, float v);
  void bytesAt(u32 at, const void* data, u32 n);
  // Stores target (a chunk offset) in the pointer field at `field` and
  // records the field; a target of 0 stores 0 and records nothing.
  void pointer(u32 field, u32 target);
  u32 size() const { return static_cast<u32>(m_bytes.size()); }
  // Appends the POF0 block, sets the header's POF0 offset and returns the
  // image.
  std::vector<u8> finish();

 private:
  std::vector<u8> m_bytes;
  std::vector<u32> m_fields;
};

// A layout list inside a parameter block: a count, then a pointer to an
// array of pointers to entries {an unread word, a pointer to the data}.
struct LayoutList {
  std::vector<std::vector<u32>> entries;  // each entry's data words
};

// One word of a parameter block: a raw value, or a pointer to a layout list.
struct ParamWord {
  u32 raw = 0;
  bool isList = false;
  LayoutList list;
};

// One record of the layout tree.
struct Node {
  FndRecordKind kind;
  std::map<std::string, double> values;              // fields by name; others take their defaults
  std::map<std::string, std::vector<Node>> arrays;   // array fields by name
  std::vector<ParamWord> param;                      // a momentum record's parameter block

  explicit Node(FndRecordKind k) : kind(k) {}
  Node& set(const std::string& field, double v) {
    values[field] = v;
    return *this;
  }
  Node& add(const std::string& array, Node child) {
    arrays[array].push_back(std::move(child));
    return *this;
  }
};

struct Trunk {
  bool present = true;  // false: a trunk table entry of 0
  u32 param = 0;        // the trunk's option parameter
  Node control{FND_TRUNK};
};

struct FndDescription {
  std::vector<Trunk> trunks;
};

struct FnrSlot {
  bool present = true;      // false: an empty slot
  u32 virtualId = 0;
  std::vector<u8> chunk;    // a plain chunk or a prepared object stream
};

struct FnrDescription {
  std::vector<FnrSlot> slots;
};

// A plain resource chunk: the magic, the total length, then the payload.
std::vector<u8> plainChunk(const char* magic, const std::vector<u8>& payload);

// A camera resource as an object stream written by the serializer (binary,
// little-endian), its database named `name`: the name under which the
// render environment registers the camera. Empty when it cannot be written.
std::vector<u8> cameraChunk(fenwirth_vud::FenwirthCameraResource* camera, const std::string& name);
// A text table as an object stream of the same form: both the content of a
// ".ttd" file and the chunk of a text-table resource. Empty when it cannot
// be written (a default value whose kind is not one of the four value kinds
// among them: the reader could not find the entries after it).
std::vector<u8> textTableChunk(tesmir_text_table_palvoren::TesmirTextTable* table, const std::string& name);
// Any reflected object as such a stream; empty when it cannot be written.
std::vector<u8> objectChunk(palvoren::Object* object, const std::string& name);
// A scene database (the builder's uncompressed object file) and an animation
// database as resource chunks; empty when they cannot be written.
std::vector<u8> sceneChunk(ov::sdb::SceneBuilder& builder);
std::vector<u8> animChunk(const ixo::writer::Animation& animation);

// Writes "<name>.fnd" and "<name>.fnr" into `directory` (made with its
// parents), the pair the bank manager loads as one layout: an archive packed
// from the directory lists the data immediately before its resources. False
// with a message when a file cannot be written.
bool writeLayoutPair(const std::string& directory, const std::string& name, const std::vector<u8>& fnd,
                     const std::vector<u8>& fnr, std::string* error);

// The images. An unknown field name is an error: the message says which, and
// the image is empty.
std::vector<u8> writeFnd(const FndDescription& description, std::string* error);
std::vector<u8> writeFnr(const FnrDescription& description, std::string* error);

}  // namespace fnkwriter
