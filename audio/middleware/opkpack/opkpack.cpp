/*
 * Lays out an OPK archive in memory as a table, then writes that table and the input files to disk
 * one after another. The packer measures each input first, has the table built from those sizes,
 * and copies exactly that many bytes per file, so what lands on disk matches the offsets already
 * written. Both halves round each file up to whole sectors in the same way, which is what keeps
 * them in step.
 */
#include "audio/middleware/opkpack/opkpack.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace opk {

bool buildTable(const std::vector<u64>& sizes, Mode mode, std::vector<u8>& table, std::string& error) {
  if ((s64)sizes.size() > kMaxFiles) {
    error = "too many files: " + std::to_string(sizes.size()) + " (at most " + std::to_string(kMaxFiles) + ")";
    return false;
  }
  std::vector<u8> out((size_t)TableBytes((s64)sizes.size()), 0);
  std::copy(kMagic, kMagic + 3, out.begin());
  StoreLe32(&out[4], (u32)sizes.size());
  u64 offset = (u64)FirstFileOffset((s64)sizes.size());
  for (size_t k = 0; k < sizes.size(); k++) {
    // The size is capped at 4 GiB before the signed cast and the rounding, so a huge value cannot
    // overflow here and still fails the 32-bit check below.
    u64 nsct = (u64)Sectors((s64)std::min<u64>(sizes[k], UINT32_MAX + (u64)1));
    if (mode == MODE_NORMAL && nsct > (u64)kMaxNormalSectors) {
      error = "file " + std::to_string(k) + " is " + std::to_string(sizes[k]) +
              " bytes: normal mode takes files of fewer than 65536 sectors (use long mode)";
      return false;
    }
    if (sizes[k] > UINT32_MAX || offset > UINT32_MAX) {
      error = "file " + std::to_string(k) + " lies past 4 GiB of the archive";
      return false;
    }
    StoreLe32(&out[8 + 8 * k], (u32)offset);
    StoreLe32(&out[12 + 8 * k], (u32)sizes[k]);
    // With sizes 5000 and 2048 the table takes 24 bytes, so file 0 starts at 2048, fills 3
    // sectors, and file 1 starts at 8192.
    offset += nsct * kSectorSize;
  }
  table = std::move(out);
  return true;
}

namespace {

// Copies `path` to fp and pads it to a whole sector.
bool appendFile(FILE* fp, const std::string& path, u64 size) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  std::vector<u8> chunk(1 << 16);
  u64 done = 0;
  // Stops at the measured size even if the file has grown since; a file that has shrunk ends the
  // loop early and fails the check after it.
  while (done < size) {
    size_t n = std::fread(chunk.data(), 1, (size_t)std::min<u64>(chunk.size(), size - done), in);
    if (n == 0 || std::fwrite(chunk.data(), 1, n, fp) != n) break;
    done += n;
  }
  std::fclose(in);
  if (done != size) return false;
  // A 5000-byte file gets 1144 zeros to reach 6144; an exact multiple of 2048, or an empty file,
  // gets none.
  std::vector<u8> pad((size_t)(Sectors((s64)size) * kSectorSize - (s64)size), 0);
  return pad.empty() || std::fwrite(pad.data(), 1, pad.size(), fp) == pad.size();
}

}  // namespace

bool pack(const std::vector<std::string>& inputs, Mode mode, const std::string& output, std::string& error) {
  std::vector<u64> sizes;
  for (const std::string& in : inputs) {
    std::error_code ec;
    u64 size = std::filesystem::file_size(in, ec);
    if (ec) {
      error = "cannot read " + in;
      return false;
    }
    sizes.push_back(size);
  }
  std::vector<u8> table;
  // The sizes are checked before the output is opened, because opening truncates it; a refused
  // list leaves an existing file as it was.
  if (!buildTable(sizes, mode, table, error)) return false;
  table.resize((size_t)FirstFileOffset((s64)sizes.size()), 0);

  FILE* fp = std::fopen(output.c_str(), "wb");
  if (fp == nullptr) {
    error = "cannot write " + output;
    return false;
  }
  bool ok = std::fwrite(table.data(), 1, table.size(), fp) == table.size();
  for (size_t k = 0; ok && k < inputs.size(); k++) {
    ok = appendFile(fp, inputs[k], sizes[k]);
    if (!ok) error = "cannot read " + inputs[k];
  }
  // Closing flushes buffered bytes, so it can fail after every write succeeded. An earlier failure
  // keeps its own message.
  if (std::fclose(fp) != 0 && ok) {
    ok = false;
    error = "cannot write " + output;
  }
  if (!ok) {
    if (error.empty()) error = "cannot write " + output;
    std::remove(output.c_str());
  }
  return ok;
}

}  // namespace opk
