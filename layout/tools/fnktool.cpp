// fnktool: writes a layout's ".fnd"/".fnr" pair from a description text
// (FnkLayoutText.h), or dumps a pair as that text.
//
//   fnktool write <description.txt> <out.fnd> <out.fnr>
//   fnktool dump <in.fnd> <in.fnr>
//     the description text on standard output (parameter words as raw
//     words); a refused image is reported and makes the status 1.
//
// Exit status: 0 done, 1 failed (message on stderr), 2 bad usage.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: fnktool write <description.txt> <out.fnd> <out.fnr>\n"
               "       fnktool dump <in.fnd> <in.fnr>\n");
  return 2;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "[fnktool] err: %s\n", what.c_str());
  return 1;
}

bool readFile(const char* path, std::vector<u8>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool writeFile(const char* path, const std::vector<u8>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int write(const char* description, const char* fndPath, const char* fnrPath) {
  std::vector<u8> text;
  if (!readFile(description, &text)) return fail(std::string("cannot read ") + description);
  fnkwriter::FndDescription fnd;
  fnkwriter::FnrDescription fnr;
  std::string error;
  if (!fnkwriter::parseDescription(std::string(text.begin(), text.end()), &fnd, &fnr, &error))
    return fail(std::string(description) + " " + error);
  const std::vector<u8> fndImage = fnkwriter::writeFnd(fnd, &error);
  if (fndImage.empty()) return fail(error);
  const std::vector<u8> fnrImage = fnkwriter::writeFnr(fnr, &error);
  if (fnrImage.empty()) return fail(error);
  if (!writeFile(fndPath, fndImage)) return fail(std::string("cannot write ") + fndPath);
  if (!writeFile(fnrPath, fnrImage)) return fail(std::string("cannot write ") + fnrPath);
  return 0;
}

int dump(const char* fndPath, const char* fnrPath) {
  std::vector<u8> fndBytes, fnrBytes;
  if (!readFile(fndPath, &fndBytes)) return fail(std::string("cannot read ") + fndPath);
  if (!readFile(fnrPath, &fnrBytes)) return fail(std::string("cannot read ") + fnrPath);
  // Whole words keep the images 4-aligned.
  std::vector<u32> fndWords(fndBytes.size() / 4 + 1), fnrWords(fnrBytes.size() / 4 + 1);
  std::memcpy(fndWords.data(), fndBytes.data(), fndBytes.size());
  std::memcpy(fnrWords.data(), fnrBytes.data(), fnrBytes.size());
  _fndHeader* fnd = FnkSolveChunkFNDA(reinterpret_cast<ZvChunk*>(fndWords.data()), fndBytes.size());
  _fnrHeader* fnr = FnkSolveChunkFNRS(reinterpret_cast<ZvChunk*>(fnrWords.data()), fnrBytes.size());
  std::fflush(stdout);
  if (fnd == nullptr) return fail(std::string(fndPath) + " is not a layout data image");
  if (fnr == nullptr) return fail(std::string(fnrPath) + " is not a layout resource image");
  std::fputs(fnkwriter::dumpDescription(fnd, fnr).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "write") == 0) return write(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "dump") == 0) return dump(argv[2], argv[3]);
  return usage();
}
