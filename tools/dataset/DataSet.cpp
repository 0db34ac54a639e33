/*
 * Builds a data set by running the commands of dataset.txt one line at a time, and can later check
 * the written files against a manifest. A Generator reads each line into words and hands them to
 * command(), which writes fonts, scenes, layouts, motions and plain texts. Between "bank" and
 * "end" the output gathers in a work folder and is then packed into one archive under data/;
 * outside a bank it goes straight to the output directory. The name of the open bank is the state
 * that the writing methods share, and it decides both where a file lands and whether the manifest
 * lists it. The manifest is written last, after the work folder is gone, and damage() recomputes
 * its lines to find missing or changed files.
 */
#include "tools/dataset/DataSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "audio/frontend/dataset/sound_dataset.h"
#include "base/files/tools/XafWriter.h"
#include "base/reflection/ChunkProcessorBinary.h"
#include "engine/database/tools/SceneRecipe.h"
#include "engine/text/tesmir/tools/BdfFace.h"
#include "engine/text/tesmir/tools/FontBuilder.h"
#include "game/stage/tools/StageWriter.h"
#include "game/object/arrange/ArrangePlant.h"
#include "game/object/arrange/tools/PlantWriter.h"
#include "tools/dataset/FixtureCourse.h"
#include "tools/dataset/FixtureSample.h"
#include "tools/dataset/LayoutSet.h"
#include "tools/dataset/PreloadSet.h"
#include "tools/dataset/StageSet.h"

namespace dataset {

namespace {

namespace fs = std::filesystem;

// False only when the file cannot be opened, and then *text keeps its old value.
bool readText(const fs::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  // For an empty file this insertion sets the fail bit of s, but s.str() is still the empty
  // string, so an empty file counts as read.
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Replaces the file at path, making its parent folders first. An error from the folder step is not
// looked at here, because opening the file below then fails and gives false.
bool writeBytes(const fs::path& path, const void* data, size_t size) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// "FIRST-LAST" in hexadecimal.
bool parseRange(const std::string& word, u32* first, u32* last) {
  const size_t dash = word.find('-');
  if (dash == std::string::npos) return false;
  s64 a = 0, b = 0;
  // Both ends are inclusive and bare hexadecimal, as the prefix is added here: "20-7E" gives 0x20
  // to 0x7E. A single code has to be written as a range, "41-41", and a range running backwards is
  // refused.
  if (!ov::mfo::parseNumber("0x" + word.substr(0, dash), 0, 0xFFFF, &a) ||
      !ov::mfo::parseNumber("0x" + word.substr(dash + 1), 0, 0xFFFF, &b) || a > b) {
    return false;
  }
  *first = static_cast<u32>(a);
  *last = static_cast<u32>(b);
  return true;
}

// Cuts at the first dot of the last path component, not the last one: "ui/menu.en.mfz" gives
// "menu".
std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string body = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = body.find('.');
  return dot == std::string::npos ? body : body.substr(0, dot);
}

// The characters of UTF-8 text, control characters left out. False, with
// why in *error, for text that is no UTF-8 or holds a character beyond the
// fonts' 16-bit codes.
bool charactersOf(const std::string& text, std::set<u32>* codes, std::string* error) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length of the sequence. A continuation byte (0x80 to 0xBF)
    // or a byte from 0xF8 up cannot start one and gets 0, which the check below turns into an
    // error.
    const size_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    u32 code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    // The length is compared with the bytes left before the loop reads them, so a sequence cut off
    // by the end of the text is refused without reading past it.
    bool good = length != 0 && i + length <= text.size();
    for (size_t k = 1; good && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      good = (next & 0xC0) == 0x80;
      // Each continuation byte adds six bits. For E2 82 AC the lead leaves 0x2, then 0x2 << 6 |
      // 0x02 is 0x82, and 0x82 << 6 | 0x2C is 0x20AC.
      code = code << 6 | (next & 0x3Fu);
    }
    // The least code that needs each length, indexed by the length. It refuses overlong forms: C0
    // 80 decodes to 0, which is below the 0x80 that a two-byte sequence must reach. Surrogate
    // codes are refused in the same test.
    static constexpr u32 kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!good || code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF)) {
      *error = "no UTF-8 at byte " + std::to_string(i);
      return false;
    }
    if (code > 0xFFFF) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%X", code);
      *error = std::string(name) + " lies beyond the fonts' 16-bit codes";
      return false;
    }
    // Line breaks and tabs of a text file thus ask for no glyph, but the space (0x20) is kept and
    // needs one.
    if (code >= 0x20 && code != 0x7F) codes->insert(code);
    i += length;
  }
  return true;
}

// "SIZE CHECKSUM PATH": a file's line of the manifest (its size in bytes and
// its CRC-32 in hexadecimal); false when it cannot be read.
bool manifestLine(const fs::path& out, const std::string& path, std::string* line) {
  // Both generate() and damage() make their lines here, so an unchanged file gives the same text
  // each time. A change of this format makes older manifests look damaged.
  std::error_code ec;
  const uintmax_t size = fs::file_size(out / path, ec);
  std::ifstream in(out / path, std::ios::binary);
  // The checksum function is given a 32-bit length, so a larger file is refused instead of having
  // its size cut short.
  if (ec || !in || size > 0xFFFFFFFFu) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  // The peek must meet the end of the file: a file that grew after its size was taken is refused,
  // as is one that shrank, which fails the read. An empty file passes both tests.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size)) || in.peek() != std::char_traits<char>::eof()) {
    return false;
  }
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "%zu %08x ", bytes.size(),
                palvoren::calc_crc(bytes.data(), static_cast<u32>(bytes.size())));
  *line = numbers + path;
  return true;
}

// One run over a recipe. An object is meant for a single run() call, since the line count, the
// list of written files and the open bank are not reset at its start.
class Generator {
 public:
  Generator(const Inputs& in, const fs::path& out) : m_in(in), m_out(out), m_work(out / ".dataset-work") {}

  bool run(std::string* error) {
    std::error_code ec;
    // Files left by an earlier run that failed would otherwise be packed into this run's banks,
    // because packing takes a bank's whole folder.
    fs::remove_all(m_work, ec);
    // A run that fails leaves no manifest, so the build writes the set again.
    fs::remove(m_out / kManifest, ec);
    const fs::path recipe = fs::path(m_in.recipes) / "dataset.txt";
    std::string text;
    if (!readText(recipe, &text)) return fail(error, "can not read " + recipe.string());
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      ++m_line;
      // The comment is cut before the line is split, so a '#' cannot be part of a path, a value or
      // the body of a "text" command.
      const size_t hash = line.find('#');
      if (hash != std::string::npos) line.resize(hash);
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.empty()) continue;
      // The raw line goes along with the words because "text" needs the original spacing. The
      // command's message gets the recipe's name and line number in front, as in "dataset.txt:12:
      // unknown command 'x'".
      if (!command(w, line, error)) {
        *error = recipe.filename().string() + ":" + std::to_string(m_line) + ": " + *error;
        return false;
      }
    }
    if (!m_bank.empty()) {
      *error = recipe.filename().string() + ":" + std::to_string(m_line) + ": bank " + m_bank + " has no \"end\"";
      return false;
    }
    // The work folder stays until here, not just until each "end", because bankNames() and the
    // plant command use the folders of banks already packed.
    fs::remove_all(m_work, ec);
    return writeManifest(error);
  }

 private:
  // Returns false so that a caller can set the message and leave in one statement. Methods that
  // return a pointer ignore the result and return nullptr themselves.
  static bool fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
  }

  // With bank "a.xaf" open, "ui/b.bin" becomes .dataset-work/a.xaf/ui/b.bin under the output
  // directory; with no bank open it becomes ui/b.bin there.
  fs::path target(const std::string& path) const { return m_bank.empty() ? m_out / path : m_work / m_bank / path; }

  // Notes a file written at `path` of the recipe: outside a bank, it is a
  // file of the set; inside one, the bank's archive holds it.
  void wrote(const std::string& path) {
    // The path is normalised so that "ui/./b.bin" and "ui/b.bin" make one entry of the set, not
    // two lines of the manifest.
    if (m_bank.empty()) m_written.insert(fs::path(path).lexically_normal().generic_string());
  }

  // The manifest: every file of the set this run wrote, by its path under
  // the output directory, with its size and checksum.
  bool writeManifest(std::string* error) {
    // The files are read back from disk at the end of the run, so a file that two commands wrote
    // is listed once, with its final content. The header starts with '#', which damage() skips.
    std::string text = "# The files of the data set: size in bytes, CRC-32, path (written by vrdataset).\n";
    for (const std::string& path : m_written) {
      std::string line;
      if (!manifestLine(m_out, path, &line)) return fail(error, "can not read " + path + " back");
      text += line + '\n';
    }
    if (!writeBytes(m_out / kManifest, text.data(), text.size()))
      return fail(error, std::string("can not write ") + kManifest);
    return true;
  }

  // Carries out one recipe line; w holds at least the verb. Commands that depend on a bank check
  // for it first, since with an empty m_bank their folder would be the work folder itself.
  bool command(const std::vector<std::string>& w, const std::string& line, std::string* error) {
    const std::string& verb = w[0];
    if (verb == "bank") {
      if (w.size() != 2) return fail(error, "bank takes one archive name");
      if (!m_bank.empty()) return fail(error, "bank " + m_bank + " is still open");
      m_bank = w[1];
      return true;
    }
    if (verb == "end") {
      if (m_bank.empty()) return fail(error, "\"end\" without a bank");
      const fs::path archive = m_out / "data" / m_bank;
      std::error_code ec;
      // An archive name may itself contain folders, so the parent is made from the full archive
      // path.
      fs::create_directories(archive.parent_path(), ec);
      char message[1024] = {};
      if (!brevo::xaf::packDirectory((m_work / m_bank).c_str(), archive.c_str(), brevo::xaf::PackOptions{}, message,
                                     sizeof message)) {
        return fail(error, message);
      }
      // Entered directly, because wrote() ignores paths while a bank is open and m_bank is cleared
      // only after this.
      m_written.insert("data/" + m_bank);
      m_bank.clear();
      return true;
    }
    if (verb == "font") return font(w, error);
    if (verb == "scene") return scene(w, error);
    if (verb == "layout") return layout(w, error);
    if (verb == "text") {
      if (w.size() < 2) return fail(error, "text needs a path");
      // The body is taken from the raw line after the path, so runs of blanks inside it survive:
      // "text a.txt one  two" writes "one  two" and a line break. With nothing after the path, the
      // file holds just the line break.
      const size_t at = line.find(w[1]) + w[1].size();
      std::string body = line.substr(
          line.find_first_not_of(" \t", at) == std::string::npos ? line.size() : line.find_first_not_of(" \t", at));
      body += '\n';
      if (!writeBytes(target(w[1]), body.data(), body.size())) return fail(error, "can not write " + w[1]);
      wrote(w[1]);
      return true;
    }
    if (verb == "lines") {
      if (w.size() < 2) return fail(error, "lines needs a path");
      std::string body;
      // Puts each word on a line of its own: "lines a.txt one two" writes two lines. With no words
      // the file is written empty.
      for (size_t i = 2; i < w.size(); ++i) body += w[i] + '\n';
      if (!writeBytes(target(w[1]), body.data(), body.size())) return fail(error, "can not write " + w[1]);
      wrote(w[1]);
      return true;
    }
    if (verb == "stage") {
      if (m_bank.empty()) return fail(error, "stage data lies inside a bank");
      if (w.size() != 2 || w[1].size() != 1 || w[1][0] < '0' || w[1][0] > '9') {
        return fail(error, "stage takes one folder digit");
      }
      // The writer gets the root of the bank's folder instead of a target() path. No wrote()
      // follows here or in the other bank-only commands, since the archive is what the manifest
      // lists.
      return writeStageData(w[1][0] - '0', (m_work / m_bank).string(), error);
    }
    if (verb == "collision") {
      if (m_bank.empty()) return fail(error, "a collision file lies inside a bank");
      float half[3] = {0.0f, 0.0f, 0.0f};
      bool good = w.size() == 3 || w.size() == 5;
      for (size_t i = 2; good && i < w.size(); ++i) {
        std::istringstream word(w[i]);
        // eof() demands that the number takes up the whole word, so "1.5x" is refused rather than
        // read as 1.5.
        good = (word >> half[i - 2]) && word.eof() && half[i - 2] > 0.0f && std::isfinite(half[i - 2]);
      }
      if (!good) return fail(error, "collision takes a path and a half size above 0 (or three: along x, y and z)");
      // One size serves all three axes: "collision p 2" gives 2, 2, 2, while five words set x, y
      // and z separately.
      if (w.size() == 3) half[1] = half[2] = half[0];
      return writeShotCollision(target(w[1]).string(), half[0], half[1], half[2], error);
    }
    if (verb == "linemotion") {
      float v[6] = {};
      int frames = 0;
      // Ten words: the verb, the path, the bone, the frame count, then three numbers of the start
      // and three of the step. They land in v[0] to v[2] and v[3] to v[5], which is why v + 3 is
      // passed as the step.
      bool good = w.size() == 10;
      if (good) {
        std::istringstream word(w[3]);
        good = (word >> frames) && word.eof() && frames > 0;
      }
      for (size_t i = 4; good && i < w.size(); ++i) {
        std::istringstream word(w[i]);
        good = (word >> v[i - 4]) && word.eof() && std::isfinite(v[i - 4]);
      }
      if (!good) return fail(error, "linemotion takes a path, a bone, frames above 0, a start and a step");
      return writeLineMotion(target(w[1]).string(), w[2], frames, v, v + 3, error);
    }
    if (verb == "speciesmotions") {
      if (m_bank.empty()) return fail(error, "a species' motions lie inside a bank");
      if (w.size() != 3) return fail(error, "speciesmotions takes a folder and a species");
      return writeSpeciesMotions((m_work / m_bank).string(), w[1], w[2], error);
    }
    if (verb == "armmotions") {
      if (m_bank.empty()) return fail(error, "the arm motions lie inside a bank");
      if (w.size() != 2) return fail(error, "armmotions takes one folder");
      return writeArmMotions((m_work / m_bank).string(), w[1], error);
    }
    if (verb == "charactermotions") {
      if (m_bank.empty()) return fail(error, "the characters' motions lie inside a bank");
      if (w.size() != 2) return fail(error, "charactermotions takes one folder");
      return writeCharacterMotions((m_work / m_bank).string(), w[1], error);
    }
    if (verb == "fixture") {
      if (m_bank.empty()) return fail(error, "the fixture course lies inside a bank");
      if (w.size() != 1) return fail(error, "fixture takes no argument");
      vrbStageTools::StageArchive files;
      addFixtureCourse(files);
      // The sample is written only after the course's files were written without error; otherwise
      // the first error is the one reported.
      return files.write((m_work / m_bank).string(), error) && writeFixtureSample((m_work / m_bank).string(), error);
    }
    if (verb == "preload") return preload(w, error);
    if (verb == "fixturepoints") {
      if (m_bank.empty()) return fail(error, "the fixture course's points lie inside a bank");
      if (w.size() != 2) return fail(error, "fixturepoints takes the bank's volume");
      vrbStageTools::StageArchive files;
      addFixturePoints(files, w[1]);
      return files.write((m_work / m_bank).string(), error);
    }
    if (verb == "plant") {
      if (m_bank.empty()) return fail(error, "a plant lies inside a bank");
      s64 kind = 0;
      if (w.size() != 3 || !ov::mfo::parseNumber(w[1], 1, kPlantKindNum - 1, &kind)) {
        return fail(error, "plant takes a kind from 1 to 9 and the bank's volume");
      }
      vrbStageTools::StageArchive files;
      vrbPlantTools::PlantFiles plant;
      plant.kind = static_cast<int>(kind);
      // This call gets the work folder above the banks, while the write below goes into the open
      // bank's own folder.
      plant.addTo(files, m_work.string(), w[2] + "/");
      return files.write((m_work / m_bank).string(), error);
    }
    if (verb == "sounds") {
      if (!m_bank.empty()) return fail(error, "the sound data set lies outside the banks");
      std::string why;
      if (!sounddata::write(m_out.string(), why) || !sounddata::writePlaceholders(m_out.string(), why)) {
        return fail(error, "sounds: " + why);
      }
      // Requires that no bank is open, as checked above; wrote() would otherwise drop these paths
      // and the manifest would lack them.
      for (const std::string& path : sounddata::writtenFiles()) wrote(path);
      return true;
    }
    return fail(error, "unknown command '" + verb + "'");
  }

  // Faces are read once a run: the same face serves several fonts.
  const ov::mfo::Face* face(const std::string& name, std::string* error) {
    // The returned pointer stays good for the life of the Generator: the map owns each face
    // through a unique_ptr and entries are not removed. A face that fails to read is not stored.
    auto found = m_faces.find(name);
    if (found != m_faces.end()) return found->second.get();
    const fs::path path = fs::path(m_in.faces) / name;
    std::string text, why;
    if (!readText(path, &text)) {
      fail(error, "can not read the face " + path.string());
      return nullptr;
    }
    auto read = std::make_unique<ov::mfo::Face>();
    if (!ov::mfo::readBdf(text, read.get(), &why)) {
      fail(error, path.string() + ": " + why);
      return nullptr;
    }
    return m_faces.emplace(name, std::move(read)).first->second.get();
  }

  // A face of the project's own drawings in the recipe folder, read once a
  // run as the faces are.
  const ov::mfo::Face* iconFace(const std::string& name, std::string* error) {
    // Both kinds of face share m_faces but come from different folders. The prefix keeps an icon
    // file from being mistaken for a face file of the same name.
    const std::string key = "icons:" + name;
    auto found = m_faces.find(key);
    if (found != m_faces.end()) return found->second.get();
    const fs::path path = fs::path(m_in.recipes) / name;
    std::string text, why;
    if (!readText(path, &text)) {
      fail(error, "can not read the icon face " + path.string());
      return nullptr;
    }
    auto read = std::make_unique<ov::mfo::Face>();
    if (!ov::mfo::readBdf(text, read.get(), &why)) {
      fail(error, path.string() + ": " + why);
      return nullptr;
    }
    return m_faces.emplace(key, std::move(read)).first->second.get();
  }

  // The line reads: font PATH FACE [point N] codes FIRST-LAST... [chars SOURCE...] [icons FILE],
  // with the parts in that order. Ranges choose glyphs if the face has them; characters from
  // "chars" must have a glyph, or the font fails.
  bool font(const std::vector<std::string>& w, std::string* error) {
    if (w.size() < 5) return fail(error, "font needs a path, a face and codes");
    ov::mfo::FontOptions options;
    options.name = baseName(w[1]);
    std::vector<std::pair<u32, u32>> ranges;
    size_t i = 3;
    if (w[i] == "point") {
      s64 point = 0;
      if (i + 1 >= w.size() || !ov::mfo::parseNumber(w[i + 1], 1, 0xFFFF, &point)) {
        return fail(error, "point takes a number");
      }
      options.point = static_cast<u32>(point);
      i += 2;
    }
    if (i >= w.size() || w[i] != "codes") return fail(error, "font needs \"codes\" and its ranges");
    // i walks the words once and is left on "chars", "icons" or the end, and the next parts start
    // from there.
    for (++i; i < w.size() && w[i] != "chars" && w[i] != "icons"; ++i) {
      u32 first = 0, last = 0;
      if (!parseRange(w[i], &first, &last)) return fail(error, "'" + w[i] + "' is no FIRST-LAST range");
      ranges.emplace_back(first, last);
    }
    if (ranges.empty()) return fail(error, "font needs at least one code range");
    std::set<u32> chars;
    if (i < w.size() && w[i] == "chars") {
      if (i + 1 == w.size() || w[i + 1] == "icons") return fail(error, "chars needs a text file or \"layouts\"");
      for (++i; i < w.size() && w[i] != "icons"; ++i) {
        if (!textCharacters(w[i], &chars, error)) return false;
      }
    }
    const ov::mfo::Face* icons = nullptr;
    if (i < w.size()) {
      // A word left at this point can only be "icons", as the loops above stop nowhere else.
      // Exactly one file name may follow it.
      if (i + 2 != w.size()) return fail(error, "icons needs one BDF file of the recipe folder, last on the line");
      icons = iconFace(w[i + 1], error);
      if (icons == nullptr) return false;
    }
    const ov::mfo::Face* source = face(w[2], error);
    if (source == nullptr) return false;
    // A copy, because the face in m_faces serves later fonts too. It keeps the face's other data
    // and gets a new list of glyphs.
    ov::mfo::Face chosen = *source;
    chosen.glyphs.clear();
    // The icon face's glyphs take the place of the face's at their codes.
    std::set<u32> drawn;
    if (icons != nullptr) {
      for (const ov::mfo::FaceGlyph& g : icons->glyphs) drawn.insert(g.code);
    }
    for (const ov::mfo::FaceGlyph& g : source->glyphs) {
      if (drawn.count(g.code) != 0) continue;
      // The erase does two jobs: it tells whether the character was asked for and crosses it off.
      // What remains in chars after both glyph loops has no glyph.
      bool wanted = chars.erase(g.code) != 0;
      for (size_t r = 0; !wanted && r < ranges.size(); ++r)
        wanted = g.code >= ranges[r].first && g.code <= ranges[r].second;
      if (wanted) chosen.glyphs.push_back(g);
    }
    if (icons != nullptr) {
      // The icon face goes in whole, even at codes that no range or text names, and its glyphs
      // also satisfy characters asked for by "chars".
      for (const ov::mfo::FaceGlyph& g : icons->glyphs) {
        chars.erase(g.code);
        chosen.glyphs.push_back(g);
      }
      // The icons were appended behind the face's glyphs, so the merged list is put in rising
      // order of code.
      std::sort(chosen.glyphs.begin(), chosen.glyphs.end(),
                [](const ov::mfo::FaceGlyph& a, const ov::mfo::FaceGlyph& b) { return a.code < b.code; });
    }
    // A character the font is asked to carry and the face cannot draw would
    // show as a gap wherever the text is written.
    if (!chars.empty()) {
      char name[16];
      // Names the lowest missing character and counts the rest: with U+3042, U+3044 and U+3046
      // missing it reports U+3042 "(nor for 2 more)".
      std::snprintf(name, sizeof name, "U+%04X", *chars.begin());
      const std::string more = chars.size() > 1 ? " (nor for " + std::to_string(chars.size() - 1) + " more)" : "";
      return fail(error, w[1] + ": " + w[2] + " has no glyph for " + name + " of its texts" + more);
    }
    ov::mfo::FontBuilder builder;
    std::string why;
    if (!builder.build(chosen, options, &why)) return fail(error, w[1] + ": " + why);
    // The path's ending alone decides on compression. The length test comes first so that size() -
    // 4 cannot wrap around for a short path.
    const bool compressed = w[1].size() > 4 && w[1].compare(w[1].size() - 4, 4, ".mfz") == 0;
    const std::vector<u8> bytes = builder.bytes(compressed);
    if (bytes.empty() || !writeBytes(target(w[1]), bytes.data(), bytes.size())) {
      return fail(error, "can not write " + w[1]);
    }
    wrote(w[1]);
    return true;
  }

  // The characters a font carries for `source`: every character of the
  // text file of that name in the recipe folder, or for "layouts" every
  // character of the texts and string values of the layouts this recipe
  // writes.
  bool textCharacters(const std::string& source, std::set<u32>* codes, std::string* error) {
    if (source == "layouts") {
      for (const std::string& text : layoutTexts()) {
        // The new message is put together before fail() assigns it, so *error can be both part of
        // the text and its destination.
        if (!charactersOf(text, codes, error)) return fail(error, "a layout's text: " + *error);
      }
      return true;
    }
    const fs::path path = fs::path(m_in.recipes) / source;
    std::string text;
    if (!readText(path, &text)) return fail(error, "can not read " + path.string());
    if (!charactersOf(text, codes, error)) return fail(error, source + ": " + *error);
    return true;
  }

  // The texts of every layout the set recipe names, read once. A layout
  // recipe that cannot be read is left out here: its own line fails the run.
  const std::vector<std::string>& layoutTexts() {
    // The optional tells "not read yet" from "read, with no texts", so a set without layouts is
    // not scanned again for each font.
    if (m_layoutTexts) return *m_layoutTexts;
    m_layoutTexts.emplace();
    std::string recipe, ignored;
    // The recipe is read a second time, ahead of the main loop, because a font line may stand
    // before the layout lines whose characters it must carry.
    readText(fs::path(m_in.recipes) / "dataset.txt", &recipe);
    std::istringstream lines(recipe);
    for (std::string line; std::getline(lines, line);) {
      // Without a '#', find() gives npos, the largest size_t, and min() keeps the whole line.
      line.resize(std::min(line.size(), line.find('#')));
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      std::string text;
      if (w.size() >= 3 && w[0] == "layout" && recipeText(w, &text, &ignored)) {
        std::vector<std::string> texts;
        if (layoutTextsOf(text, &texts, &ignored))
          m_layoutTexts->insert(m_layoutTexts->end(), texts.begin(), texts.end());
      }
    }
    return *m_layoutTexts;
  }

  // The recipe w[2] with each "${KEY}" replaced by the VALUE of the words
  // KEY=VALUE from w[3] on.
  bool recipeText(const std::vector<std::string>& w, std::string* text, std::string* error) {
    const fs::path recipePath = fs::path(m_in.recipes) / w[2];
    if (!readText(recipePath, text)) return fail(error, "can not read " + recipePath.string());
    for (size_t i = 3; i < w.size(); ++i) {
      // The first '=' splits the word, so a value may hold more of them: "A=b=c" sets A to "b=c".
      // Blanks cannot occur in a value, as the line was split at them.
      const size_t eq = w[i].find('=');
      if (eq == std::string::npos) return fail(error, "'" + w[i] + "' is no KEY=VALUE");
      const std::string key = "${" + w[i].substr(0, eq) + "}";
      const std::string value = w[i].substr(eq + 1);
      // The search goes on behind the inserted value, so a value that contains its own "${KEY}"
      // does not loop forever. Keys are handled from left to right, so a later key is also
      // replaced inside an earlier value.
      for (size_t at = text->find(key); at != std::string::npos; at = text->find(key, at + value.size())) {
        text->replace(at, key.size(), value);
      }
    }
    // Catches a placeholder that the command line gave no value for. The message quotes up to 12
    // characters from it; the opposite case, a key the recipe does not use, passes without an
    // error.
    if (text->find("${") != std::string::npos) {
      return fail(error, w[2] + " keeps an unreplaced " + text->substr(text->find("${"), 12));
    }
    return true;
  }

  bool layout(const std::vector<std::string>& w, std::string* error) {
    if (w.size() < 3) return fail(error, "layout needs a path and a recipe");
    std::string text, why;
    if (!recipeText(w, &text, error)) return false;
    const fs::path path = target(w[1]);
    // The writer takes the folder and the name apart. The two files entered in the manifest below
    // are that name with ".fnd" and ".fnr" added.
    if (!writeLayout(text, path.parent_path().string(), path.filename().string(), &why)) {
      return fail(error, w[2] + ": " + why);
    }
    wrote(w[1] + ".fnd");
    wrote(w[1] + ".fnr");
    return true;
  }

  // The names the bank manager gives the files of the banks written so far:
  // the volume (an archive's first directory) and the path in the archive.
  std::vector<std::string> bankNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code form does not throw on a file system error: if the work folder does not exist
    // because no bank has been filled, the loop is skipped and the list is empty.
    for (fs::recursive_directory_iterator it(m_work, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      const fs::path inBank = fs::relative(it->path(), m_work);  // ARCHIVE/volume/...
      const fs::path entry = fs::relative(it->path(), m_work / *inBank.begin());
      const std::string path = entry.generic_string();
      // For a.xaf/ui/x/b.bin in the work folder, the entry is "ui/x/b.bin" and the name
      // "ui:ui/x/b.bin".
      names.push_back(path.substr(0, path.find('/')) + ":" + path);
    }
    return names;
  }

  // Checks a preload list against the files of the banks and then copies it unchanged. The line
  // must come after the banks it refers to, since bankNames() sees only what has been written by
  // then.
  bool preload(const std::vector<std::string>& w, std::string* error) {
    if (!m_bank.empty()) return fail(error, "the preload lists lie outside the banks");
    if (w.size() != 3) return fail(error, "preload takes a path and a recipe");
    const fs::path recipePath = fs::path(m_in.recipes) / w[2];
    std::string text;
    if (!readText(recipePath, &text)) return fail(error, "can not read " + recipePath.string());
    std::string why;
    if (!checkPreloadLists(text, bankNames(), &why)) return fail(error, w[2] + ":" + why);
    if (!writeBytes(target(w[1]), text.data(), text.size())) return fail(error, "can not write " + w[1]);
    wrote(w[1]);
    return true;
  }

  // Fills in the recipe's keys, builds the scene in memory and writes it in one go, so a recipe
  // with an error leaves no new file. The scene is named after its path, without folders and
  // extensions.
  bool scene(const std::vector<std::string>& w, std::string* error) {
    if (w.size() < 3) return fail(error, "scene needs a path and a recipe");
    std::string text;
    if (!recipeText(w, &text, error)) return false;
    ov::sdb::SceneBuilder builder(baseName(w[1]));
    std::string why;
    if (!ov::sdb::buildRecipe(text, builder, &why)) return fail(error, w[2] + ": " + why);
    const std::vector<u8> bytes = builder.bytes();
    if (bytes.empty() || !writeBytes(target(w[1]), bytes.data(), bytes.size())) {
      return fail(error, "can not write " + w[1]);
    }
    wrote(w[1]);
    return true;
  }

  // A reference, not a copy: the caller's Inputs must outlive the Generator.
  const Inputs& m_in;
  fs::path m_out;
  fs::path m_work;
  // The archive name of the open bank, empty when none is open. It is also the name of the bank's
  // folder under m_work.
  std::string m_bank;
  int m_line = 0;
  // Keyed by file name, with "icons:" in front for icon faces.
  std::map<std::string, std::unique_ptr<ov::mfo::Face>> m_faces;
  std::set<std::string> m_written;  // the set's files, by their path under m_out
  std::optional<std::vector<std::string>> m_layoutTexts;
};

}  // namespace

// The Generator lives just for this call, so each call starts with no open bank and no cached
// faces. On false, *error holds the reason.
bool generate(const Inputs& in, const std::string& out, std::string* error) { return Generator(in, out).run(error); }

// One message for each problem found; an empty list means that the listed files match. Files in
// the directory that the manifest does not name are not reported.
std::vector<std::string> damage(const std::string& out) {
  const fs::path root(out);
  std::string manifest;
  if (!readText(root / kManifest, &manifest))
    return {std::string("no ") + kManifest + " (no complete set was written)"};
  std::vector<std::string> found;
  std::istringstream lines(manifest);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string size, sum, path, now;
    // An absolute path would replace root when joined to it, and ".." could lead out of it, so
    // both count as malformed lines. path[0] is read only after the extraction succeeded, when
    // path is not empty.
    if (!(words >> size >> sum >> path) || path.find("..") != std::string::npos || path[0] == '/') {
      found.push_back(std::string(kManifest) + ":" + std::to_string(number) + ": no SIZE CHECKSUM PATH line");
      continue;
    }
    std::error_code ec;
    if (!fs::is_regular_file(root / path, ec)) {
      found.push_back(path + " is missing");
    } else if (!manifestLine(root, path, &now)) {
      found.push_back(path + " can not be read");
    } else if (now != line) {
      // The whole line is compared first, and the size only picks the message: 118 bytes now
      // against 120 in the manifest reports the sizes, while equal sizes mean that the checksum
      // differs.
      const std::string bytes = now.substr(0, now.find(' '));
      found.push_back(path + (bytes != size ? " holds " + bytes + " bytes, not the " + size + " written"
                                            : " changed since it was written (its checksum differs)"));
    }
  }
  return found;
}

}  // namespace dataset
