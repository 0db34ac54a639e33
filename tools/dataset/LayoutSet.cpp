/*
 * Turns a text recipe into a layout's pair of files. Repeat blocks are written out first; then the
 * slots built here are lifted into recipe structs, with an empty slot left in the text for the
 * writer's parser. After parsing, chunks made from the structs fill those slots by number, and
 * both files are encoded and written. Two rules hold this together: slots are counted in line
 * order just as the parser meets them, and each expanded line gives exactly one line of parser
 * text, so parser errors can be traced back to the recipe.
 */
#include "tools/dataset/LayoutSet.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <vector>

#include "anim/tools/AnimWriter.h"
#include "engine/database/tools/SceneRecipe.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace dataset {

namespace {

using tesmir_text_table_palvoren::DefaultData;
using tesmir_text_table_palvoren::TesmirText;
using tesmir_text_table_palvoren::TesmirTextTable;

struct TableRecipe {
  size_t slot = 0;  // its place among the resource slots
  std::string name;
  // A text's index here becomes its id in the table.
  std::vector<std::string> texts;
  // Numbered like the texts, by index. String values hold pointers into `strings` below.
  std::vector<ov::_sFontDef::Variant> values;
  // A deque, because adding to its end leaves the earlier strings where they are; in a vector,
  // growth could move them and leave the values' pointers dangling.
  std::deque<std::string> strings;  // the string values' texts, kept while the table is written
};

// A colour slot: a texture database of one solid colour; or, for a cells
// slot, of one pixel a cell, from the colour in its top row to `bottom` in
// its last.
struct ColourRecipe {
  size_t slot = 0;
  std::string name;
  std::string colour;  // RRGGBBAA
  // Empty means one plain colour, with no gradient.
  std::string bottom = {};
  s64 columns = 4, rows = 4;
  // Above 0, this picks the branch in writeLayout that makes several images; columns and rows are
  // then the size of each image.
  s64 surfaces = 0;  // for a surfaces slot: images of one colour each, from `colour` to `bottom`
};

// A surface's image: each shows one colour, so a few pixels do.
constexpr s64 kSurfaceSize = 4;

// The colour `step` of `steps` from RRGGBBAA `from` to `to`, or "" when
// either is no colour.
std::string blendedColour(const std::string& from, const std::string& to, s64 step, s64 steps) {
  // Both colours must be exactly eight hex digits of either case; the result is in upper case.
  if (from.size() != 8 || to.size() != 8 ||
      from.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
      to.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return "";
  }
  std::string out;
  for (size_t i = 0; i < 8; i += 2) {
    const long a = std::strtol(from.substr(i, 2).c_str(), nullptr, 16);
    const long b = std::strtol(to.substr(i, 2).c_str(), nullptr, 16);
    // Step 0 gives `from` and step steps - 1 gives `to` exactly. From 00 to 40 in 5 steps, step 1
    // is 0 + 64 * 1 / 4 = 16, written "10". A single step gives `from`, which also avoids dividing
    // by zero.
    const long c = steps <= 1 ? a : std::lround(static_cast<double>(a) + static_cast<double>((b - a) * step) /
                                                                    static_cast<double>(steps - 1));
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // With step from 0 to steps - 1 the value stays within 0 to 255, so two digits hold it.
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// A gradient slot's image: wide enough to be filtered as a plain colour
// across, tall enough that the blend from top to bottom shows no steps.
constexpr s64 kGradientWidth = 4, kGradientHeight = 64;

// A camera slot: an orthographic camera on the z axis looking at the origin.
struct CameraRecipe {
  size_t slot = 0;
  std::string name;
  s64 id = 0, width = 0, height = 0;
};

// A motion slot: an animation of `frames` frames that lifts each named root
// bone by up to `height` and lets it down again, once a cycle.
struct MotionRecipe {
  size_t slot = 0;
  std::string name;
  s64 frames = 0;
  // May be negative, which lowers the bones first instead of lifting them.
  float height = 0.0f;
  std::vector<std::string> bones;
};

// A model slot: a box scene database of one colour on a root bone.
struct ModelRecipe {
  size_t slot = 0;
  std::string name;
  std::string colour;            // RRGGBBAA
  // Checked as numbers but kept as text, since they are pasted unchanged into the scene recipe.
  std::string width, height, depth;  // positive decimals
  std::string head;                  // a node at the box's top; empty: none
};

// A recipe line after the repeated blocks are written out, with the line of
// the recipe it came from.
struct RecipeLine {
  std::string text;
  // Copies of a repeated line share the number of the one line they came from.
  int number = 0;
};

// Returns false whatever happens, so a caller can report and leave in one statement. The message
// is stored without a null check, so `error` must point to a string.
bool fail(std::string* error, int line, const std::string& why) {
  *error = "line " + std::to_string(line) + ": " + why;
  return false;
}

// The rest of `line` after its first word, leading blanks dropped.
std::string restAfterKey(const std::string& line) {
  // Only spaces separate here, and blanks inside or after the rest are kept: "  text Hello  you"
  // gives "Hello  you". A line of one word, or an empty one, gives "".
  const size_t start = line.find_first_not_of(' ');
  const size_t gap = line.find(' ', start);
  if (gap == std::string::npos) return "";
  const size_t rest = line.find_first_not_of(' ', gap);
  return rest == std::string::npos ? "" : line.substr(rest);
}

// Takes what follows "value": a kind and its text, as in "int 0x10". The value is added to the
// table only once it has parsed, so its index, and with it its id, counts good values.
bool parseValue(const std::string& rest, TableRecipe* table, int line, std::string* error) {
  const size_t gap = rest.find(' ');
  const std::string kind = rest.substr(0, gap);
  const std::string text = gap == std::string::npos ? "" : rest.substr(rest.find_first_not_of(' ', gap));
  ov::_sFontDef::Variant v{};
  v.typeID = TesmirTextTable::getDefaultDataType(kind.c_str());
  // Stays null for strings, which lets them past the check for leftover characters below.
  char* end = nullptr;
  switch (v.typeID) {
    case ov::_sFontDef::kTYPE_SIGNED_INTEGER:
      // Base 0 reads the prefix: "0x10" is 16 and "010" is 8. A missing number counts as 0.
      v.slValue = static_cast<s32>(std::strtol(text.empty() ? "0" : text.c_str(), &end, 0));
      break;
    case ov::_sFontDef::kTYPE_UNSIGNED_INTEGER:
      v.ulValue = static_cast<u32>(std::strtoul(text.empty() ? "0" : text.c_str(), &end, 0));
      break;
    case ov::_sFontDef::kTYPE_FLOAT:
      v.fValue = std::strtof(text.empty() ? "0" : text.c_str(), &end);
      break;
    case ov::_sFontDef::kTYPE_STRING:
      // The variant holds a bare pointer, so the text goes into the table's own deque first.
      v.pString = table->strings.emplace_back(text).c_str();
      break;
    default:
      return fail(error, line, "'" + kind + "' is no value kind (int, uint, float, string)");
  }
  // The number must use up the whole text, so "12x" is refused and not read as 12.
  if (end != nullptr && *end != '\0') return fail(error, line, "'" + text + "' is no " + kind);
  table->values.push_back(v);
  return true;
}

// Builds a real table object from the recipe and has the writer turn it into bytes. An empty
// result is what writeLayout takes as failure.
std::vector<u8> tableChunk(TableRecipe& recipe) {
  auto* table = static_cast<TesmirTextTable*>(TesmirTextTable::getClassObject()->_create());
  table->setName(recipe.name.c_str());
  table->setVectorSize(static_cast<u32>(recipe.texts.size()));
  for (size_t i = 0; i < recipe.texts.size(); ++i) {
    TesmirText text;
    text.id = static_cast<u32>(i);
    text.text.set(recipe.texts[i].c_str());
    table->setTesmirText(static_cast<u32>(i), text);
  }
  table->setDefaultDataVectorSize(static_cast<u32>(recipe.values.size()));
  for (size_t i = 0; i < recipe.values.size(); ++i) {
    DefaultData data;
    data.id = static_cast<u32>(i);
    data.value = recipe.values[i];
    table->setDefaultData(static_cast<s32>(i), data);
  }
  std::vector<u8> chunk = fnkwriter::textTableChunk(table, recipe.name);
  // The chunk holds its own bytes, so the table can go before it is returned.
  table->unlink();
  return chunk;
}

bool positiveNumber(const std::string& text) {
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  // strtof on an empty text stops at its terminator just as a complete number does, so emptiness
  // needs its own test. The comparison also turns away zero, negatives and NaN.
  return !text.empty() && *end == '\0' && value > 0.0f;
}

// The recipe's lines with every "repeat COUNT" block written COUNT times,
// its indentation taken off. Resource keys stay out of a block: each would
// be a slot of its own.
bool expandRepeats(const std::string& recipe, std::vector<RecipeLine>* lines, std::string* error) {
  std::istringstream in(recipe);
  std::vector<RecipeLine> block;
  // Above 0 exactly while a block is being collected; flush sets it back to 0.
  long count = 0;
  int repeatLine = 0;
  // Taken from the block's first line that is neither blank nor a comment; npos until then.
  size_t blockIndent = std::string::npos;
  // Copies the block as a whole, so lines A and B repeated twice come out as A B A B.
  const auto flush = [&]() {
    for (long i = 0; i < count; ++i) {
      for (const RecipeLine& line : block) lines->push_back(line);
    }
    block.clear();
    count = 0;
  };
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const size_t indent = line.find_first_not_of(' ');
    const bool blank = indent == std::string::npos || line[indent] == '#';
    if (count > 0 && (blank || indent > 0)) {
      // Blanks and comments inside a block are dropped, not copied. The numbers kept with the
      // other lines still point to the right places.
      if (blank) continue;
      if (blockIndent == std::string::npos) blockIndent = indent;
      // Cutting blockIndent characters off such a line would eat into its text.
      if (indent < blockIndent) return fail(error, number, "a repeated line is indented less than the block's first");
      std::istringstream words(line);
      std::string key;
      words >> key;
      if (key == "repeat" || key == "textTable" || key == "colour" || key == "cells" || key == "surfaces" ||
          key == "gradient" || key == "camera" || key == "motion" ||
          key == "model" || key == "slot" || key == "noSlot") {
        return fail(error, number, "'" + key + "' does not belong in a repeated block");
      }
      // Deeper lines keep their extra indentation: under a first line at 2 spaces, a line at 6
      // comes out at 4, so nesting survives.
      block.push_back({line.substr(blockIndent), number});
      continue;
    }
    // Getting here with a block open means an unindented line has ended it. The block goes out
    // before that line is handled, which keeps the order.
    if (count > 0) {
      if (block.empty()) return fail(error, repeatLine, "repeat has no indented lines beneath it");
      flush();
    }
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (!blank && key == "repeat") {
      std::string value, extra;
      words >> value;
      char* end = nullptr;
      count = std::strtol(value.c_str(), &end, 10);
      // The empty test comes first because strtol would leave `end` at the terminator and pass the
      // next one. The cap of 1000 bounds how much text a single line can produce.
      if (indent != 0 || value.empty() || *end != '\0' || count < 1 || count > 1000 || (words >> extra)) {
        return fail(error, number, "repeat takes a count (1 to 1000) and is not indented");
      }
      repeatLine = number;
      blockIndent = std::string::npos;
      // The repeat line itself is not passed on; only its block is.
      continue;
    }
    // Blanks and comments outside a block are kept, with their own numbers.
    lines->push_back({line, number});
  }
  // A block that runs to the end of the recipe has no line after it to set off the flush above.
  if (count > 0) {
    if (block.empty()) return fail(error, repeatLine, "repeat has no indented lines beneath it");
    flush();
  }
  return true;
}

// The writer names lines of the text it was given; the recipe's numbers
// are those a person looks up.
std::string recipeMessage(const std::string& why, const std::vector<int>& recipeLineOf) {
  if (why.rfind("line ", 0) != 0) return why;
  const size_t colon = why.find(':');
  const long described = std::strtol(why.c_str() + 5, nullptr, 10);
  // Line numbers count from 1 and the vector from 0; a number outside it leaves the message as it
  // was.
  if (colon == std::string::npos || described < 1 || static_cast<size_t>(described) > recipeLineOf.size()) return why;
  return "line " + std::to_string(recipeLineOf[static_cast<size_t>(described) - 1]) + why.substr(colon);
}

}  // namespace

// Gathers the texts of the tables and their string values in recipe order, adding to *texts
// without clearing it. Apart from the repeat blocks nothing is validated here: lines that do not
// fit are passed over, where writeLayout would report them.
bool layoutTextsOf(const std::string& recipe, std::vector<std::string>* texts, std::string* error) {
  std::vector<RecipeLine> lines;
  if (!expandRepeats(recipe, &lines, error)) return false;
  // As the writer reads them: a table's lines are those indented beneath
  // its "textTable" line.
  bool inTable = false;
  for (const RecipeLine& recipeLine : lines) {
    const std::string& line = recipeLine.text;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line[indent] == '#') continue;
    std::istringstream words(line);
    std::string key, kind;
    words >> key;
    if (indent == 0) {
      // Any unindented line decides this anew, so the next key at the margin closes a table.
      inTable = key == "textTable";
    } else if (inTable && key == "text") {
      texts->push_back(restAfterKey(line));
    } else if (inTable && key == "value" && (words >> kind) && kind == "string") {
      // Two words to drop: "value string Hello" becomes "string Hello", then "Hello".
      texts->push_back(restAfterKey(restAfterKey(line)));
    }
  }
  return true;
}

// Works in three stages: read the lines, let the parser build the two descriptions, then fill the
// slots taken out. Nothing is written until the last statement, so an error before it leaves the
// directory untouched by this function.
bool writeLayout(const std::string& recipe, const std::string& directory, const std::string& name,
                 std::string* error) {
  // The text tables are taken out; the writer's text keeps an empty slot in
  // each one's place (and a blank line for each of its lines, so the
  // writer's line numbers stay the recipe's).
  std::vector<RecipeLine> lines;
  if (!expandRepeats(recipe, &lines, error)) return false;
  std::ostringstream described;
  std::vector<int> recipeLineOf;  // of each line of the described text
  // A deque does not move or copy its tables as it grows. A copied table's string values would
  // still point into the strings of the table it was copied from.
  std::deque<TableRecipe> tables;
  std::vector<ColourRecipe> colours;
  std::vector<CameraRecipe> cameras;
  std::vector<ModelRecipe> models;
  std::vector<MotionRecipe> motions;
  // The number the next slot gets. A slot built here and one left to the parser both use one up.
  size_t slots = 0;
  // The column of the open "textTable" line, or npos when no table is open.
  size_t tableIndent = std::string::npos;
  for (const RecipeLine& recipeLine : lines) {
    const std::string& line = recipeLine.text;
    const int number = recipeLine.number;
    // One entry for each line, matched by one newline written to `described` on every path that
    // goes on; a new kind of line must do the same or the error numbers shift.
    recipeLineOf.push_back(number);
    const size_t indent = line.find_first_not_of(' ');
    const bool blank = indent == std::string::npos || line[indent] == '#';
    // A blank or comment line neither belongs to the table nor closes it; it falls through and is
    // copied as it stands.
    if (!blank && tableIndent != std::string::npos && indent > tableIndent) {
      std::istringstream words(line);
      std::string key;
      words >> key;
      if (key == "text") {
        tables.back().texts.push_back(restAfterKey(line));
      } else if (key == "value") {
        if (!parseValue(restAfterKey(line), &tables.back(), number, error)) return false;
      } else {
        return fail(error, number, "a text table holds \"text\" and \"value\" lines, not '" + key + "'");
      }
      described << '\n';
      continue;
    }
    if (!blank) tableIndent = std::string::npos;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (!blank && key == "textTable") {
      if (indent != 0) return fail(error, number, "textTable is not indented");
      std::string tableName, extra;
      words >> tableName;
      if (tableName.empty() || (words >> extra)) return fail(error, number, "textTable takes one name");
      tables.push_back({slots++, tableName, {}, {}, {}});
      tableIndent = indent;
      // Holds the table's place so that the parser counts the same slots; the chunk is put in
      // after parsing.
      described << "noSlot id=-1\n";
      continue;
    }
    if (!blank && key == "colour") {
      if (indent != 0) return fail(error, number, "colour is not indented");
      ColourRecipe colour{slots++, {}, {}};
      std::string extra;
      words >> colour.name >> colour.colour;
      if (colour.colour.size() != 8 || (words >> extra)) {
        return fail(error, number, "colour takes a name and RRGGBBAA");
      }
      colours.push_back(colour);
      described << "noSlot id=-1\n";
      continue;
    }
    if (!blank && key == "cells") {
      if (indent != 0) return fail(error, number, "cells is not indented");
      ColourRecipe cells{slots++, {}, {}};
      std::string columns, rows, extra;
      words >> cells.name >> columns >> rows >> cells.colour >> cells.bottom;
      char* end = nullptr;
      cells.columns = std::strtoll(columns.c_str(), &end, 10);
      // A word missing from the line leaves its string empty, and strtoll then stops at the
      // terminator, so each number is tested for emptiness as well as for leftovers.
      bool good = !columns.empty() && *end == '\0' && cells.columns > 0 && cells.columns <= 64;
      cells.rows = std::strtoll(rows.c_str(), &end, 10);
      good = good && !rows.empty() && *end == '\0' && cells.rows > 0 && cells.rows <= 64;
      if (!good || cells.colour.size() != 8 || cells.bottom.size() != 8 || (words >> extra)) {
        return fail(error, number, "cells takes a name, COLUMNS and ROWS (1 to 64) and two RRGGBBAA");
      }
      colours.push_back(cells);
      described << "noSlot id=-1\n";
      continue;
    }
    if (!blank && key == "surfaces") {
      if (indent != 0) return fail(error, number, "surfaces is not indented");
      // The two sizes are those of one image. The number of images goes into `surfaces` once it is
      // read.
      ColourRecipe surfaces{slots++, {}, {}, {}, kSurfaceSize, kSurfaceSize};
      std::string count, extra;
      words >> surfaces.name >> count >> surfaces.colour >> surfaces.bottom;
      char* end = nullptr;
      surfaces.surfaces = std::strtoll(count.c_str(), &end, 10);
      const bool good = !count.empty() && *end == '\0' && surfaces.surfaces > 0 && surfaces.surfaces <= 64;
      // Blending at step 0 of 1 serves as a check here: it gives "" unless both colours are eight
      // hex digits.
      if (surfaces.name.empty() || !good || blendedColour(surfaces.colour, surfaces.bottom, 0, 1).empty() ||
          (words >> extra)) {
        return fail(error, number, "surfaces takes a name, a COUNT (1 to 64) and two RRGGBBAA");
      }
      colours.push_back(surfaces);
      described << "noSlot id=-1\n";
      continue;
    }
    if (!blank && key == "gradient") {
      if (indent != 0) return fail(error, number, "gradient is not indented");
      // From here on the same as a cells slot of 4 by 64, with the sizes fixed and not read from
      // the line.
      ColourRecipe gradient{slots++, {}, {}, {}, kGradientWidth, kGradientHeight};
      std::string extra;
      words >> gradient.name >> gradient.colour >> gradient.bottom;
      if (gradient.colour.size() != 8 || gradient.bottom.size() != 8 || (words >> extra)) {
        return fail(error, number, "gradient takes a name and two RRGGBBAA");
      }
      colours.push_back(gradient);
      described << "noSlot id=-1\n";
      continue;
    }
    if (!blank && key == "camera") {
      if (indent != 0) return fail(error, number, "camera is not indented");
      CameraRecipe camera{slots++, {}, 0, 0, 0};
      std::string id, width, height, extra;
      words >> camera.name >> id >> width >> height;
      char* end = nullptr;
      camera.id = std::strtoll(id.c_str(), &end, 10);
      // The limit also keeps the id within the u8 it is cast to below.
      bool good = !id.empty() && *end == '\0' && camera.id >= 0 && camera.id < 48;
      camera.width = std::strtoll(width.c_str(), &end, 10);
      good = good && !width.empty() && *end == '\0' && camera.width > 0;
      camera.height = std::strtoll(height.c_str(), &end, 10);
      // Height must be above zero because the aspect ratio divides by it.
      good = good && !height.empty() && *end == '\0' && camera.height > 0;
      if (!good || (words >> extra)) {
        return fail(error, number, "camera takes a name, an id (0 to 47), a width and a height");
      }
      cameras.push_back(camera);
      described << "noSlot id=-1\n";
      continue;
    }
    if (!blank && key == "model") {
      if (indent != 0) return fail(error, number, "model is not indented");
      ModelRecipe model{slots++, {}, {}, {}, {}, {}, {}};
      std::string option;
      words >> model.name >> model.colour >> model.width >> model.height >> model.depth;
      // Stays -1 without an id= option, the same value the other placeholders carry.
      long long virtualId = -1;
      bool good = true, hasId = false;
      while (good && words >> option) {
        // The options may come in either order but once each: a second id= or head= matches
        // neither branch and is refused.
        if (option.rfind("id=", 0) == 0 && !hasId) {
          char* end = nullptr;
          virtualId = option.size() > 3 ? std::strtoll(option.c_str() + 3, &end, 10) : -1;
          // A bare "id=" leaves `end` null, so it fails here without being read.
          good = end != nullptr && *end == '\0' && virtualId >= 0 && virtualId <= 0x7FFFFFFF;
          hasId = true;
        } else if (option.rfind("head=", 0) == 0 && model.head.empty()) {
          model.head = option.substr(5);
          good = !model.head.empty();
        } else {
          good = false;
        }
      }
      if (model.colour.size() != 8 || !positiveNumber(model.width) || !positiveNumber(model.height) ||
          !positiveNumber(model.depth) || !good) {
        return fail(error, number,
                    "model takes a name, RRGGBBAA, a width, a height and a depth, and maybe id=N (N 0 or more) "
                    "and head=NODE");
      }
      models.push_back(model);
      // Unlike the other kinds, a model can bring an id of its own, handed to the parser through
      // the placeholder.
      described << "noSlot id=" << virtualId << '\n';
      continue;
    }
    if (!blank && key == "motion") {
      if (indent != 0) return fail(error, number, "motion is not indented");
      MotionRecipe motion{slots++, {}, 0, 0.0f, {}};
      std::string frames, height;
      words >> motion.name >> frames >> height;
      char* end = nullptr;
      motion.frames = std::strtoll(frames.c_str(), &end, 10);
      bool good = !frames.empty() && *end == '\0' && motion.frames >= 2 && motion.frames <= 1000;
      motion.height = std::strtof(height.c_str(), &end);
      good = good && !height.empty() && *end == '\0' && std::isfinite(motion.height);
      // All the words left on the line are bone names, so there is no check for extra ones as in
      // the other kinds.
      for (std::string bone; words >> bone;) motion.bones.push_back(bone);
      if (!good || motion.name.empty() || motion.bones.empty()) {
        return fail(error, number, "motion takes a name, FRAMES (2 to 1000), a height and one bone name or more");
      }
      motions.push_back(motion);
      described << "noSlot id=-1\n";
      continue;
    }
    // Slots the parser reads itself are counted too. For the lines slot, colour, slot, textTable
    // the colour gets slot 1 and the table slot 3; without this they would land in 0 and 1.
    if (!blank && indent == 0 && (key == "slot" || key == "noSlot")) ++slots;
    described << line << '\n';
  }

  fnkwriter::FndDescription fnd;
  fnkwriter::FnrDescription fnr;
  std::string why;
  // The parser sees the rewritten text, so its message goes through recipeMessage before it is
  // returned.
  if (!fnkwriter::parseDescription(described.str(), &fnd, &fnr, &why)) {
    *error = recipeMessage(why, recipeLineOf);
    return false;
  }
  for (TableRecipe& table : tables) {
    // Only `present` and `chunk` are set, here and for the other kinds; the slot's other fields
    // stay as the parser read them from the placeholder.
    fnkwriter::FnrSlot& slot = fnr.slots[table.slot];
    slot.present = true;
    slot.chunk = tableChunk(table);
    if (slot.chunk.empty()) {
      *error = "text table " + table.name + " cannot be written";
      return false;
    }
  }
  for (const ColourRecipe& colour : colours) {
    ov::sdb::SceneBuilder builder(colour.name);
    // The image's pixels are 32-bit A8R8G8B8 words, whose bytes in memory
    // (those the solid colour gives) are blue, green, red, alpha.
    const auto bytes = [](const std::string& c) {
      // Reorders the digit pairs and leaves alpha last: "11223344" becomes "33221144".
      return c.substr(4, 2) + c.substr(2, 2) + c.substr(0, 2) + c.substr(6, 2);
    };
    const std::string size = " --format row:7 --size " + std::to_string(colour.columns) + "x" +
                             std::to_string(colour.rows) + " --solid ";
    std::string text;
    if (colour.surfaces > 0) {
      // One texture a surface, in order: surface i is the database's
      // texture i.
      for (s64 i = 0; i < colour.surfaces; ++i) {
        const std::string surface = colour.name + "_" + std::to_string(i);
        // Three surfaces from FF0000FF to 0000FFFF are FF0000FF, 800080FF and 0000FFFF, the middle
        // channels rounding 127.5 up to 128.
        text += "image " + surface + size + bytes(blendedColour(colour.colour, colour.bottom, i, colour.surfaces)) +
                "\ntexture " + surface + " " + surface + "\n";
      }
    } else {
      const std::string gradient = colour.bottom.empty() ? "" : " --gradient " + bytes(colour.bottom);
      text = "image " + colour.name + size + bytes(colour.colour) + gradient + "\ntexture " + colour.name + " " +
             colour.name + "\n";
    }
    // The reason concerns the text made above, not the recipe, so it is given the slot's name and
    // not a recipe line.
    if (!ov::sdb::buildRecipe(text, builder, &why)) {
      *error = "colour " + colour.name + ": " + why;
      return false;
    }
    fnr.slots[colour.slot].present = true;
    fnr.slots[colour.slot].chunk = fnkwriter::sceneChunk(builder);
  }
  for (const ModelRecipe& model : models) {
    ov::sdb::SceneBuilder builder(model.name);
    const std::string& n = model.name;
    // Material, box, header and skeleton all take the model's name, which is how the lines refer
    // to one another. A head node hangs from the root at half the height: for a height of 6 its
    // line ends "translate 0 3.000000 0".
    const std::string text = "material " + n + " cull 1 lighting 0 desc 0x2 emission " + model.colour + "\nbox " + n +
                             " format PNT size " + model.width + " " + model.height + " " + model.depth +
                             "\nheader " + n + " " + n + "=" + n + "\nskeleton " + n + "\nbone " + n +
                             " root header " + n + "\n" +
                             (model.head.empty() ? std::string()
                                                 : "bone " + n + " " + model.head + " parent root translate 0 " +
                                                       std::to_string(std::strtod(model.height.c_str(), nullptr) / 2) +
                                                       " 0\n");
    if (!ov::sdb::buildRecipe(text, builder, &why)) {
      *error = "model " + n + ": " + why;
      return false;
    }
    fnr.slots[model.slot].present = true;
    fnr.slots[model.slot].chunk = fnkwriter::sceneChunk(builder);
  }
  for (const MotionRecipe& recipe : motions) {
    // Sampled a frame each: up and down again over the cycle, so a loop
    // joins without a jump.
    ixo::writer::Animation animation(recipe.name, static_cast<s32>(recipe.frames));
    std::vector<f32> lift;
    for (s64 f = 0; f < recipe.frames; ++f) {
      // Divided by frames, not frames - 1, so the last frame stops one step short of the first
      // pose. Four frames give 0, half, full and half the height, and the loop goes on to 0
      // without showing it twice.
      const double turn = 2.0 * 3.14159265358979 * static_cast<double>(f) / static_cast<double>(recipe.frames);
      lift.push_back(static_cast<f32>(recipe.height * 0.5 * (1.0 - std::cos(turn))));
    }
    for (const std::string& bone : recipe.bones) {
      ixo::writer::NodeTrack& track = animation.nodes.emplace_back();
      track.name = bone;
      // Index 1 is the y translation. The bones all get the same curve, so they rise together.
      track.translationKeys[1].samples = lift;
    }
    fnr.slots[recipe.slot].present = true;
    fnr.slots[recipe.slot].chunk = fnkwriter::animChunk(animation);
    if (fnr.slots[recipe.slot].chunk.empty()) {
      *error = "motion " + recipe.name + " cannot be written";
      return false;
    }
  }
  for (const CameraRecipe& recipe : cameras) {
    auto* camera = static_cast<fenwirth_vud::FenwirthCameraResource*>(
        fenwirth_vud::FenwirthCameraResource::getClassObject()->_create());
    camera->_cameraID = static_cast<u8>(recipe.id);
    // With the near and far distances below, the view takes in z from 99 down to -900, with the
    // origin inside it.
    camera->_position = {0.0f, 0.0f, 100.0f};
    camera->_target = {0.0f, 0.0f, 0.0f};
    camera->_upVector = {0.0f, 1.0f, 0.0f};
    camera->_fFovY = 45.0f;
    // Cast before dividing: as whole numbers 1280 / 720 would be 1 and not 1.78.
    camera->_fAspect = static_cast<float>(recipe.width) / static_cast<float>(recipe.height);
    camera->_fNear = 1.0f;
    camera->_fFar = 1000.0f;
    camera->_bPerspective = false;
    camera->_width = static_cast<u32>(recipe.width);
    camera->_height = static_cast<u32>(recipe.height);
    fnr.slots[recipe.slot].present = true;
    fnr.slots[recipe.slot].chunk = fnkwriter::cameraChunk(camera, recipe.name);
    // Unlinked before the chunk is checked, so the failing path lets the camera go as well.
    camera->unlink();
    if (fnr.slots[recipe.slot].chunk.empty()) {
      *error = "camera " + recipe.name + " cannot be written";
      return false;
    }
  }
  // Both files are encoded in memory first, an empty result meaning failure with the reason in
  // `why`. A layout that cannot be encoded therefore leaves no half of a pair behind.
  const std::vector<u8> fndBytes = fnkwriter::writeFnd(fnd, &why);
  if (fndBytes.empty()) {
    *error = why;
    return false;
  }
  const std::vector<u8> fnrBytes = fnkwriter::writeFnr(fnr, &why);
  if (fnrBytes.empty()) {
    *error = why;
    return false;
  }
  return fnkwriter::writeLayoutPair(directory, name, fndBytes, fnrBytes, error);
}

}  // namespace dataset
