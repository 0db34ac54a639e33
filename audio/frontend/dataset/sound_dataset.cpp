/*
 * Synthesises test tones in memory, encodes them and writes them below a root directory as cue
 * sheets, OSQ files and an OMQ stream. write() makes the base set and stops at its first failure,
 * leaving earlier files in place. writePlaceholders() then covers the requested names that
 * baseNames() does not list, so it never replaces a base file. The builders return an empty vector
 * when an encoder refuses. No state is kept between calls, and the writers create the directories
 * they need.
 */
#include "audio/frontend/dataset/sound_dataset.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <thread>

#include "audio/frontend/vrb_audio_data.h"
#include "audio/frontend/vrb_sound_data.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/omqmux/omqmux.h"
#include "audio/synth/csbbuild/csbbuild.h"

namespace sounddata {

namespace {

// Paired by position with kSystemIndex: the coin sound gets 900 Hz, credit 1000 and start 1100.
constexpr double kSystemHz[] = {900.0, 1000.0, 1100.0};
constexpr int kSystemIndex[] = {kOsqCoin, kOsqCredit, kOsqStart};

bool writeFile(const std::filesystem::path& path, const std::vector<u8>& bytes, std::string& error) {
  std::error_code ec;
  // The error code is not examined: if the directory cannot be made, opening the file below fails
  // and the stream test reports it.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

// The mask drops the bit that separates looping cues from one-shots, so cue 0x41 sounds like cue
// 0x01. On sheet 2 both give 200 + 20 * 1 + 2 * 2 = 224 Hz.
double cueToneHz(int sheet, int cue) { return 200.0 + 20.0 * (cue & 0x3F) + 2.0 * sheet; }

std::vector<u8> sheetBytes(int sheet) {
  // The set removes members already covered by the fixed ranges and hands the ids out in ascending
  // order, so the same tables always give the same sheet layout.
  std::set<u32> ids;
  for (u32 cue = 0; cue < static_cast<u32>(kOneShotCues); cue++) ids.insert(cue);
  for (u32 cue = kLoopCue; cue < kLoopCue + kLoopCues; cue++) ids.insert(cue);
  // A sheet number outside the table still yields a sheet, with the 32 one-shots and 8 loops
  // alone.
  if (sheet >= 0 && sheet < kCueSheetCount) {
    const RandomCueSheet& groups = RandomCueTable[static_cast<size_t>(sheet)];
    for (int g = 0; g < groups.count; g++)
      for (u32 m = 0; m < groups.group[g].count; m++) ids.insert(groups.group[g].member[m] & 0xFFu);
  }
  csbbuild::Sheet s;
  for (u32 id : ids) {
    csbbuild::Synth synth;
    synth.rate = kToneRate;
    synth.samples = csbbuild::tone(cueToneHz(sheet, static_cast<int>(id)), kToneFrames, kToneRate, 1);
    // Only ids 0x40 to 0x47 loop; a group member such as 0x48 stays a one-shot.
    if (id >= kLoopCue && id < kLoopCue + kLoopCues) synth.loopEnd = kToneFrames;
    s.synths.push_back(synth);
    // Each cue points at the synth pushed just before it, so the push must come first for size() -
    // 1 to be its index.
    s.cues.push_back({id, static_cast<s32>(s.synths.size() - 1)});
  }
  std::vector<u8> bytes;
  std::string error;
  if (!csbbuild::build(s, bytes, error)) bytes.clear();
  return bytes;
}

const char* musicA() { return get_osq_filename(118); }
const char* musicB() { return get_osq_filename(119); }
const char* stream() { return vrbSoundGetOMQFileName(0); }
// Gives all six channels of the stream a different pitch: 400 and 500 Hz, 600 and 700, then 800
// and 900, so a swapped track or channel can be heard.
double streamToneHz(int track, int channel) { return 400.0 + 200.0 * track + 100.0 * channel; }

std::vector<u8> osqTones(const std::vector<double>& hz, int frames, bool loop) {
  osqenc::Params p;
  p.sfreq = kRate;
  p.nch = static_cast<s32>(hz.size());
  p.loop = loop;
  p.loop_start = 0;
  // Rounds the loop end down to a multiple of 32 frames. 1000 frames would loop at 992; the
  // lengths used here, 9600 and 96000, divide evenly and lose nothing.
  p.loop_end = frames / 32 * 32;
  // Samples are interleaved: channel c of frame i sits at i * channels + c.
  std::vector<s16> pcm(static_cast<size_t>(frames) * hz.size());
  for (int i = 0; i < frames; i++)
    for (size_t c = 0; c < hz.size(); c++)
      pcm[static_cast<size_t>(i) * hz.size() + c] =
          static_cast<s16>(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * hz[c] * i / kRate)));
  std::vector<u8> out;
  std::string error;
  if (!osqenc::encode(p, pcm.data(), frames, out, error)) out.clear();
  return out;
}

std::vector<u8> omqTracks(const double (&hz)[3][2], int frames) {
  omqmux::Phrase phrase;
  for (const auto& track : hz) phrase.tracks.push_back(osqTones({track[0], track[1]}, frames, false));
  std::vector<u8> out;
  std::string error;
  if (!omqmux::write({phrase}, {}, out, error)) out.clear();
  return out;
}

bool write(const std::string& root, std::string& error) {
  const std::filesystem::path base(root);
  for (int n = 0; n < kCueSheetCount; n++) {
    const std::vector<u8> bytes = sheetBytes(n);
    if (bytes.empty()) {
      error = std::string("cannot build ") + csb_data_table[n].name;
      return false;
    }
    if (!writeFile(base / "data/csb" / csb_data_table[n].name, bytes, error)) return false;
  }
  const std::filesystem::path osq = base / "data/osq";
  // Each system sound is kRate / 5 = 9600 frames long.
  for (int i = 0; i < 3; i++)
    if (!writeFile(osq / get_osq_filename(kSystemIndex[i]), osqTones({kSystemHz[i]}, kRate / 5, false), error))
      return false;
  if (!writeFile(osq / musicA(), osqTones({300.0, 300.0}, 2 * kRate, true), error)) return false;
  if (!writeFile(osq / musicB(), osqTones({600.0, 600.0}, 2 * kRate, true), error)) return false;
  double hz[3][2];
  for (int t = 0; t < 3; t++)
    for (int c = 0; c < 2; c++) hz[t][c] = streamToneHz(t, c);
  return writeFile(osq / stream(), omqTracks(hz, 2 * kRate), error);
}

std::vector<std::string> writtenFiles() {
  std::vector<std::string> files;
  for (int n = 0; n < kCueSheetCount; n++) files.push_back(std::string("data/csb/") + csb_data_table[n].name);
  // Base names are also in the requested list when the tables hold them, so this set keeps the
  // first occurrence and drops repeats.
  std::set<std::string> seen;
  for (const std::vector<std::string>& names : {baseNames(), requestedNames()}) {
    for (const std::string& name : names) {
      if (seen.insert(name).second) files.push_back("data/osq/" + name);
    }
  }
  return files;
}

// Must name exactly the OSQ and OMQ files write() makes. A file added there but not here could be
// replaced by a placeholder of the same name.
std::vector<std::string> baseNames() {
  std::vector<std::string> names;
  for (int i : kSystemIndex) names.emplace_back(get_osq_filename(i));
  for (const char* name : {musicA(), musicB(), stream()}) names.emplace_back(name);
  return names;
}

bool writePlaceholders(const std::string& root, std::string& error, int workers) {
  const std::filesystem::path osq = std::filesystem::path(root) / "data/osq";
  std::error_code ec;
  std::filesystem::create_directories(osq, ec);
  const std::vector<std::string> base = baseNames();
  std::vector<std::string> names;
  for (const std::string& name : requestedNames())
    if (std::find(base.begin(), base.end(), name) == base.end()) names.push_back(name);
  // Each file is made on its own, so the workers share nothing but the list;
  // the first failure in name order is the one reported.
  std::vector<std::string> errors(names.size());
  // The worker count is captured by reference, so the loop strides by the value clamped below, not
  // by the raw argument. With 4 workers, worker 1 takes names 1, 5, 9 and so on, and each writes
  // only its own slots in errors.
  auto work = [&](size_t first) {
    for (size_t i = first; i < names.size(); i += static_cast<size_t>(workers)) {
      const std::vector<u8> bytes = placeholderBytes(names[i]);
      if (bytes.empty()) {
        errors[i] = "cannot build " + names[i];
      } else if (std::string why; !writeFile(osq / names[i], bytes, why)) {
        errors[i] = why;
      }
    }
  };
  // Has to run before any worker starts: a stride of 0 would never advance the loop.
  workers = std::max(workers, 1);
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; w++) threads.emplace_back(work, static_cast<size_t>(w));
  // The calling thread takes the first share, so a count of 1 starts no thread.
  work(0);
  // All workers must be done before errors is read, and before the locals they refer to go away.
  for (std::thread& t : threads) t.join();
  for (const std::string& why : errors) {
    if (!why.empty()) {
      error = why;
      return false;
    }
  }
  return true;
}

}  // namespace sounddata
