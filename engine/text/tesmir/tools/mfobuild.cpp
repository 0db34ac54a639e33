// mfobuild: makes a font database from a BDF bitmap face (FontBuilder.h).
//
//   mfobuild FACE.bdf OUT.mfo|OUT.mfz [--first CODE] [--last CODE]
//            [--name NAME] [--comment TEXT] [--platform TEXT] [--point N]
//            [--page N] [--margin N] [--kerning FILE] [--filter nearest|linear]
//
// The font is named after the output file's base name unless --name says
// otherwise. An output ending ".mfz" is LZW-compressed. Prints one line with
// the file's size, glyphs, pairs and pages; an input error names its line.
// Exit status: 0 written, 1 a file could not be read or written, 2 bad
// arguments or input.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/reflection/System.h"
#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/tools/BdfFace.h"

namespace {

using namespace ov::mfo;

// Turns a command line into one font file in a single pass. run fills a FontOptions and a few
// paths from the arguments, reads the face and the optional kerning list, hands both to
// FontBuilder and writes the bytes it returns. Each stage stops the run with its own message and
// exit status, and the output is opened last, so bad arguments or input leave an existing output
// file as it was. main starts the reflection system before run and ends it afterwards, when the
// builder and its font are already gone.
const char kUsage[] =
    "usage: mfobuild FACE.bdf OUT.mfo|OUT.mfz [--first CODE] [--last CODE] [--name NAME] [--comment TEXT]\n"
    "                [--platform TEXT] [--point N] [--page N] [--margin N] [--kerning FILE]\n"
    "                [--filter nearest|linear]\n";

// Cuts at the first dot after the last slash of either kind, so "out/small.v2.mfz" gives "small".
// A name that starts with its dot, such as ".mfz", gives an empty string, which the builder
// refuses as a font name.
std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string body = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = body.find('.');
  return dot == std::string::npos ? body : body.substr(0, dot);
}

// The size test comes first because s.size() - t.size() is unsigned and would wrap for a string
// shorter than the tail.
bool endsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Binary mode hands line ends to the readers unchanged. An empty file still counts as read and
// gives an empty text, which readBdf then refuses.
bool readText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

int usage(const std::string& why) {
  std::fprintf(stderr, "mfobuild: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int run(int argc, char** argv) {
  std::string facePath, output, kerningPath, filter = "nearest";
  FontOptions options;
  // Options taking a number: the option, its range and where it goes.
  struct NumberOption {
    const char* name;
    // The range is checked on the signed 64-bit value, so the later cast to u32 can not change a
    // number that passed.
    s64 min, max;
    u32* target;
  };
  const NumberOption numberOptions[] = {
      {"--first", 0, 0xFFFF, &options.first}, {"--last", 0, 0xFFFF, &options.last},
      {"--point", 1, 0xFFFF, &options.point}, {"--page", 1, 8192, &options.pageSize},
      {"--margin", 1, 255, &options.margin},
  };
  struct TextOption {
    const char* name;
    std::string* target;
  };
  const TextOption textOptions[] = {
      {"--name", &options.name},   {"--comment", &options.comment}, {"--platform", &options.platform},
      {"--kerning", &kerningPath}, {"--filter", &filter},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Whatever does not begin with two dashes is a path, even "-x". Paths and options may be mixed
    // in any order; the first path is the face and the second the output.
    if (arg.rfind("--", 0) != 0) {
      if (facePath.empty()) {
        facePath = arg;
      } else if (output.empty()) {
        output = arg;
      } else {
        return usage("one face and one output only: '" + arg + "'");
      }
      continue;
    }
    // Each option takes the next argument as its value, whatever that looks like: "--name --page"
    // names the font "--page". An unknown option in last place is therefore reported as lacking a
    // value.
    if (i + 1 >= argc) return usage("'" + arg + "' needs a value");
    const std::string value = argv[++i];
    bool known = false;
    for (const NumberOption& o : numberOptions) {
      if (arg != o.name) continue;
      s64 v = 0;
      if (!parseNumber(value, o.min, o.max, &v)) {
        return usage(arg + " takes a number of " + std::to_string(o.min) + " to " + std::to_string(o.max) + ", not '" +
                     value + "'");
      }
      *o.target = static_cast<u32>(v);
      known = true;
    }
    for (const TextOption& o : textOptions) {
      if (arg == o.name) *o.target = value, known = true;
    }
    if (!known) return usage("unknown option '" + arg + "'");
  }
  if (facePath.empty() || output.empty()) return usage("a face and an output are needed");
  if (!endsWith(output, ".mfo") && !endsWith(output, ".mfz")) return usage("the output must end in .mfo or .mfz");
  if (filter != "nearest" && filter != "linear") return usage("--filter takes nearest or linear");
  options.linearFilter = filter == "linear";
  // This waits until the loop is done because --name may follow the output path. An empty --name
  // also falls back to the base name.
  if (options.name.empty()) options.name = baseName(output);

  std::string text, error;
  if (!readText(facePath, &text)) {
    std::fprintf(stderr, "mfobuild: can not read %s\n", facePath.c_str());
    return 1;
  }
  Face face;
  if (!readBdf(text, &face, &error)) {
    std::fprintf(stderr, "mfobuild: %s: %s\n", facePath.c_str(), error.c_str());
    return 2;
  }
  if (!kerningPath.empty()) {
    if (!readText(kerningPath, &text)) {
      std::fprintf(stderr, "mfobuild: can not read %s\n", kerningPath.c_str());
      return 1;
    }
    if (!readKerning(text, &options.kerning, &error)) {
      std::fprintf(stderr, "mfobuild: %s: %s\n", kerningPath.c_str(), error.c_str());
      return 2;
    }
  }
  FontBuilder builder;
  // The builder checks the options and kerning pairs too, so a pair naming a code the font lacks
  // is reported under the face's path.
  if (!builder.build(face, options, &error)) {
    std::fprintf(stderr, "mfobuild: %s: %s\n", facePath.c_str(), error.c_str());
    return 2;
  }
  const std::vector<u8> file = builder.bytes(endsWith(output, ".mfz"));
  std::FILE* f = file.empty() ? nullptr : std::fopen(output.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose stands before ok in the condition so that the file is closed even after a short write.
  // Its result counts because buffered bytes may fail to reach the disk only here.
  ok = f != nullptr && std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "mfobuild: can not write %s\n", output.c_str());
    return 1;
  }
  const tesmir::Database* font = builder.database();
  std::printf("%s: %zu bytes, %u glyphs, %zu kerning pairs, %u pages of %u x %u\n", output.c_str(), file.size(),
              font->glyph_cnt, options.kerning.size(), font->tex_page.get(), font->tex_w, font->tex_h);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  palvoren::System::initializeSystem(0, nullptr);
  // The status is kept in a variable so that run's locals, the builder among them, are destroyed
  // before the system is terminated.
  const int status = run(argc, argv);
  palvoren::System::terminateSystem();
  return status;
}
