/*
 * Turns indented description text into the trunk and slot descriptions the layout writer takes,
 * and prints a pair of solved images in the same notation. Reading goes line by line: the words
 * after the key are cut at their first '=', and a stack of open records picks the parent a new
 * record joins. The table kFndRecords drives both directions, deciding which array a record
 * belongs in when reading and which fields are printed when dumping. A record's field names are
 * not checked here; writeNode rejects an unknown one when the image is built.
 */
#include "layout/tools/FnkLayoutText.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace fnkwriter {

namespace {

// Succeeds only when the whole text is consumed, so "12abc" fails. The empty text needs its own
// test: the conversion would stop at once on the terminator and look complete.
bool number(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const bool hex = text.find("0x") != std::string::npos || text.find("0X") != std::string::npos;
  if (hex) {
    const long long v = std::strtoll(text.c_str(), &end, 0);
    *out = static_cast<double>(v);
  } else {
    *out = std::strtod(text.c_str(), &end);
  }
  return end != nullptr && *end == '\0';
}

// One parameter word or layout-list data word.
bool word(const std::string& text, u32* out) {
  // Both forms go through a double, which holds any 32-bit integer exactly.
  double v;
  if (!number(text, &v)) return false;
  // The spelling picks the encoding: "10" stores the integer 10, while "10.0" stores the float's
  // bits, 0x41200000. The 0x test keeps a hex word such as 0xBEEF from being taken for a float
  // because of its E.
  if (text.find_first_of(".eE") != std::string::npos && text.find("0x") == std::string::npos) {
    const float f = static_cast<float>(v);
    std::memcpy(out, &f, 4);
  } else {
    *out = static_cast<u32>(static_cast<s64>(v));
  }
  return true;
}

// Yields one part more than there are separators, keeping empty ones: "1,,2" gives "1", "" and
// "2", and an empty text gives one empty part. Callers to whom empty means no items test for it
// first.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// Commas are split first, so a layout list has to use ';' and ':' inside its parentheses. On
// failure, the words before the bad one are already in out.
bool paramWords(const std::string& text, std::vector<ParamWord>* out) {
  for (const std::string& item : split(text, ',')) {
    ParamWord w;
    if (item.size() >= 3 && item.compare(0, 2, "L(") == 0 && item.back() == ')') {
      w.isList = true;
      // Drops "L(" and ")". For "L(1:2;3)", 8 characters long, this takes 5 characters from index
      // 2, "1:2;3", which become the entries {1, 2} and {3}. "L()" is a list without entries.
      const std::string inner = item.substr(2, item.size() - 3);
      if (!inner.empty())
        for (const std::string& entry : split(inner, ';')) {
          std::vector<u32> data;
          // An empty entry is kept as an entry without data, so "L(1;;2)" has three entries.
          if (!entry.empty())
            for (const std::string& d : split(entry, ':')) {
              u32 v;
              if (!word(d, &v)) return false;
              data.push_back(v);
            }
          w.list.entries.push_back(data);
        }
    } else if (!word(item, &w.raw)) {
      return false;
    }
    out->push_back(std::move(w));
  }
  return true;
}

// A record that can still take children, with the indentation of its line.
struct Open {
  size_t indent;
  Node* node;
};

}  // namespace

// Appends to fnd and fnr as it goes, so after a failure they hold what was read before the bad
// line. The error text is set only on failure.
bool parseDescription(const std::string& text, FndDescription* fnd, FnrDescription* fnr, std::string* error) {
  std::istringstream in(text);
  std::string line;
  // Holds the chain of ancestors of the next line, outermost first, with strictly growing
  // indentation. The node pointers stay valid because a vector grows only after the entries
  // pointing at its elements have been popped: siblings are popped by equal or smaller
  // indentation, and a new trunk at indentation 0 empties the stack.
  std::vector<Open> open;
  int number_ = 0;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(number_) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in a message matches the text. Skipped
    // lines leave the open records as they are.
    ++number_;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line[indent] == '#') continue;
    std::istringstream words(line.substr(indent));
    std::string key;
    words >> key;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::string w; words >> w;) {
      const size_t eq = w.find('=');
      if (eq == std::string::npos || eq == 0) return fail("expected name=value, found " + w);
      pairs.emplace_back(w.substr(0, eq), w.substr(eq + 1));
    }
    while (!open.empty() && open.back().indent >= indent) open.pop_back();

    // Top-level lines have indentation 0, so the stack is empty by now. A slot is not pushed, and
    // a record indented under it is refused as having no parent.
    if (key == "slot" || key == "noSlot") {
      if (indent != 0) return fail(key + " is not indented");
      FnrSlot slot;
      slot.present = key == "slot";
      std::string magic = "DATA";
      std::vector<u8> payload;
      for (const auto& [name, value] : pairs) {
        double v;
        if (name == "id" && number(value, &v)) {
          slot.virtualId = static_cast<u32>(static_cast<s64>(v));
        } else if (name == "magic" && value.size() == 4) {
          // The chunk header has room for exactly four magic characters; another length falls
          // through to the error.
          magic = value;
        } else if (name == "words") {
          for (const std::string& item : split(value, ',')) {
            u32 w;
            if (!word(item, &w)) return fail("bad word " + item);
            // Appends the word's four bytes in the host's byte order.
            payload.insert(payload.end(), reinterpret_cast<u8*>(&w), reinterpret_cast<u8*>(&w) + 4);
          }
        } else {
          return fail("slot has no " + name + " of that form");
        }
      }
      if (slot.present) slot.chunk = plainChunk(magic.c_str(), payload);
      fnr->slots.push_back(std::move(slot));
      continue;
    }

    if (key == "trunk" || key == "noTrunk") {
      if (indent != 0) return fail(key + " is not indented");
      Trunk trunk;
      trunk.present = key == "trunk";
      for (const auto& [name, value] : pairs) {
        double v;
        if (!number(value, &v)) return fail("bad number " + value);
        if (name == "param")
          trunk.param = static_cast<u32>(static_cast<s64>(v));
        else if (trunk.present)
          trunk.control.values[name] = v;
        else
          return fail("noTrunk has no " + name);
      }
      // The trunk is moved into the vector first, since the stack must point at the stored control
      // record and not at the local one. A noTrunk is not pushed and so takes no children.
      fnd->trunks.push_back(std::move(trunk));
      if (fnd->trunks.back().present) open.push_back({indent, &fnd->trunks.back().control});
      continue;
    }

    // FND_RECORD_KINDS doubles as the "not found" value. The trunk kind is refused as well,
    // because it is the root and cannot be nested.
    FndRecordKind kind = FND_RECORD_KINDS;
    for (int k = 0; k < FND_RECORD_KINDS; ++k)
      if (key == kFndRecords[k].key) kind = static_cast<FndRecordKind>(k);
    if (kind == FND_RECORD_KINDS || kind == FND_TRUNK) return fail("unknown record " + key);
    if (open.empty()) return fail(key + " is not under a record");
    Node* parent = open.back().node;
    Node node(kind);
    // Picks among the parent's resource arrays: list=3 selects "resources3", and without list= the
    // record goes to "resources1".
    std::string list = "1";
    for (const auto& [name, value] : pairs) {
      if (kind == FND_RESOURCE_REF && name == "list") {
        list = value;
      } else if (kind == FND_MOMENTUM && name == "param") {
        if (!paramWords(value, &node.param)) return fail("bad parameter words " + value);
      } else {
        double v;
        if (!number(value, &v)) return fail("bad number " + value);
        node.values[name] = v;
      }
    }
    // The parent's field table decides the nesting: the child goes to the array field whose target
    // is its kind. A resource reference must also match the array's name, since several arrays
    // hold that kind.
    const char* array = nullptr;
    for (const FndField& f : kFndRecords[parent->kind].fields)
      if (f.type == FndType::Array && f.target == kind &&
          (kind != FND_RESOURCE_REF || std::string(f.name) == "resources" + list))
        array = f.name;
    if (array == nullptr) return fail(key + " does not belong under " + kFndRecords[parent->kind].key);
    std::vector<Node>& children = parent->arrays[array];
    children.push_back(std::move(node));
    open.push_back({indent, &children.back()});
  }
  return true;
}

namespace {

// Formats one scalar field by its table type. The bytes are copied out with memcpy, so the address
// needs no particular alignment.
std::string value(const FndField& f, const u8* at) {
  char text[32];
  u32 raw;
  switch (f.type) {
    case FndType::U8:
      std::snprintf(text, sizeof(text), "%u", at[0]);
      break;
    case FndType::F32: {
      float v;
      std::memcpy(&v, at, 4);
      // Nine significant digits are enough to tell any two floats apart, so the value reads back
      // unchanged.
      std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(v));
      break;
    }
    case FndType::S32: {
      s32 v;
      std::memcpy(&v, at, 4);
      std::snprintf(text, sizeof(text), "%" PRId32, v);
      break;
    }
    default:
      std::memcpy(&raw, at, 4);
      // Bit masks are recognised by the field's name and print in hex.
      if (std::strstr(f.name, "flags") != nullptr || std::strstr(f.name, "Bits") != nullptr)
        std::snprintf(text, sizeof(text), "0x%" PRIX32, raw);
      else
        std::snprintf(text, sizeof(text), "%" PRIu32, raw);
      break;
  }
  return text;
}

// The fields of the record at p and then its children, one line each.
void dumpRecord(std::string* out, FndRecordKind kind, const u8* p, int depth, const char* extra) {
  const FndRecord& r = kFndRecords[kind];
  // Two spaces per level give the nesting parseDescription looks for.
  std::string line(2 * static_cast<size_t>(depth), ' ');
  line += depth == 0 ? "trunk" : r.key;
  if (extra != nullptr) line += extra;
  for (const FndField& f : r.fields) {
    // Counts are implied by the child lines, and arrays follow after this line.
    if (f.type == FndType::Count || f.type == FndType::Array) continue;
    if (f.type == FndType::Block) {
      u32 n;
      std::memcpy(&n, p + f.countOffset, 4);
      const auto* block = reinterpret_cast<const ZvPtr<_fndMomParam>*>(p + f.offset)->get();
      if (n == 0 || block == nullptr) continue;
      line += " param=";
      for (u32 i = 0; i < n; ++i) {
        char text[32];
        // Prints the stored words without interpreting them: a parameter written as 1.5 appears as
        // 0x3FC00000.
        std::snprintf(text, sizeof(text), "%s0x%08" PRIX32, i == 0 ? "" : ",", block->words[i]);
        line += text;
      }
      continue;
    }
    line += std::string(" ") + f.name + "=" + value(f, p + f.offset);
  }
  *out += line + "\n";
  for (const FndField& f : r.fields) {
    if (f.type != FndType::Array) continue;
    u32 n;
    std::memcpy(&n, p + f.countOffset, 4);
    const auto* array = reinterpret_cast<const ZvPtr<ZvPtr<u8>>*>(p + f.offset)->get();
    std::string list;
    // The list number is the rest of the field name after "resources", the reverse of how the
    // parser builds the name.
    if (f.target == FND_RESOURCE_REF) list = std::string(" list=") + (f.name + std::strlen("resources"));
    for (u32 i = 0; i < n && array != nullptr; ++i)
      dumpRecord(out, f.target, array[i].get(), depth + 1, list.empty() ? nullptr : list.c_str());
  }
}

}  // namespace

// Trunks come first, then slots, both in table order. An empty trunk or slot still prints its
// parameter or id, since the entry holds it apart from the data.
std::string dumpDescription(_fndHeader* fnd, _fnrHeader* fnr) {
  std::string out;
  for (u32 t = 0; t < FnkGetTrunkNum(fnd); ++t) {
    const std::string param = " param=" + std::to_string(FnkGetTrunkParam(fnd, t));
    const _fndTrunkControl* trunk = FnkGetTrunkData(fnd, t);
    if (trunk == nullptr)
      out += "noTrunk" + param + "\n";
    else
      dumpRecord(&out, FND_TRUNK, reinterpret_cast<const u8*>(trunk), 0, param.c_str());
  }
  for (u32 s = 0; s < FnkGetResourceNum(fnr); ++s) {
    const std::string id = " id=" + std::to_string(FnkGetVirtualResourceId(fnr, s));
    const u8* chunk = FnkGetResourceData(fnr, s);
    if (chunk == nullptr) {
      out += "noSlot" + id + "\n";
      continue;
    }
    u32 length;
    std::memcpy(&length, chunk + 4, 4);
    out += "slot" + id + " magic=" + std::string(reinterpret_cast<const char*>(chunk), 4);
    // These two magics mark object streams, for which only the length is shown; parseDescription
    // takes no stream= word. The bound passed is half the size_t range, as the slot's size is not
    // known here.
    if (std::memcmp(chunk, "PALX", 4) == 0 || std::memcmp(chunk, "XLAP", 4) == 0) {
      out += " stream=" + std::to_string(FnkResourceChunkLength(chunk, ~size_t{0} >> 1)) + "\n";
      continue;
    }
    // The length includes the 8 header bytes: a length of 12 prints one word, and 8 prints no
    // words= at all. Bytes after the last whole word are not shown.
    for (u32 i = 8; i + 4 <= length; i += 4) {
      u32 w;
      std::memcpy(&w, chunk + i, 4);
      char text[32];
      std::snprintf(text, sizeof(text), "%s0x%08" PRIX32, i == 8 ? " words=" : ",", w);
      out += text;
    }
    out += "\n";
  }
  return out;
}

}  // namespace fnkwriter
