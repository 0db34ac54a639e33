// The manifest: one statement a line.
//
//   version V
//   memory NAME tone HZ FRAMES RATE CHANNELS [options]
//   memory NAME wav PATH [options]
//       options: loop START END (samples), volume V (16.16), priority P,
//                assign I, param I (1-based group indices, 0 the default)
//   stream NAME GROUP
//   random NAME SYNTH...
//   control NAME VOLUME
//     part SYNTH LOW HIGH STOP        (a part of the last control synth)
//     curve TARGET BASE:UPPER:SLOPE...  (a curve of the last part)
//   cue ID SYNTH|none                 (ID 0..255)
//   assign VOICEGROUP LIMIT PRIORITY
//   param OUTPUT ENVELOPE PATCHBAY
//   output LEVEL x16
//   envelope VALUE x6
//
// Numbers are decimal or 0x hexadecimal; a synth is named before it is used.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/synth/csbbuild/csbbuild.h"

namespace csbbuild {

namespace {

// Holds the state for one line at a time: words is the split line and next the first word not read
// yet. The names and the sheet carry over from line to line.
struct Parser {
  const std::string& baseDir;
  Sheet& sheet;
  std::map<std::string, s32> names;
  std::vector<std::string> words;
  size_t next = 0;
  std::string error;

  // Keeps the first message, so a caller further out cannot replace the more exact one. The false
  // result lets callers return it directly.
  bool fail(const std::string& message) {
    if (error.empty()) error = message;
    return false;
  }
  bool word(std::string& out) {
    // The word before next exists because statement starts reading at 1, after the statement's own
    // name.
    if (next >= words.size()) return fail("missing value after '" + words[next - 1] + "'");
    out = words[next++];
    return true;
  }
  template <typename T>
  bool number(T& out, s64 lo, s64 hi) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(w.c_str(), &end, 0);
    // Refuses overflow, text after the digits (12x) and a word without digits. The range is tested
    // on the wide value, so the cast below cannot cut anything off when lo and hi fit T.
    if (errno || *end || end == w.c_str() || v < lo || v > hi)
      return fail("'" + w + "' is not a number in " + std::to_string(lo) + ".." + std::to_string(hi));
    out = (T)v;
    return true;
  }
  // Turns a name into its index in sheet.synths; a name that is not defined yet is an error.
  bool synth(s32& out) {
    std::string w;
    if (!word(w)) return false;
    auto it = names.find(w);
    if (it == names.end()) return fail("no synth named '" + w + "'");
    out = it->second;
    return true;
  }
  // The index is taken before the push, so it is the place the synth is about to get. Nothing may
  // reorder or remove synths afterwards, or names and stored indices would point to the wrong
  // ones.
  bool define(const std::string& name, Synth s) {
    if (names.count(name)) return fail("synth '" + name + "' named twice");
    names[name] = (s32)sheet.synths.size();
    sheet.synths.push_back(std::move(s));
    return true;
  }
  // Called once a statement has its values, so that surplus words are an error and not ignored.
  bool done() { return next == words.size() || fail("unexpected '" + words[next] + "'"); }

  // Takes options in any order until the line is used up, which is why memory needs no call to
  // done. A repeated option overwrites the earlier value.
  bool memoryOptions(Synth& s) {
    while (next < words.size()) {
      const std::string& opt = words[next++];
      // Only the chosen branch runs, so just the words of this option are consumed. Each range
      // matches the width of its field.
      bool ok = opt == "loop"       ? number(s.loopStart, 0, UINT32_MAX) && number(s.loopEnd, 0, UINT32_MAX)
                : opt == "volume"   ? number(s.volume, 0, UINT32_MAX)
                : opt == "priority" ? number(s.priority, 0, 255)
                : opt == "assign"   ? number(s.assignGroup, 0, 0xFFFF)
                : opt == "param"    ? number(s.paramGroup, 0, 0xFFFF)
                                    : fail("unknown option '" + opt + "'");
      if (!ok) return false;
    }
    return true;
  }

  bool readWav(const std::string& path, Synth& s) {
    // An absolute path, or any path when baseDir is empty, is used as it stands.
    std::string full = path.empty() || path[0] == '/' || baseDir.empty() ? path : baseDir + "/" + path;
    FILE* fp = std::fopen(full.c_str(), "rb");
    if (!fp) return fail("cannot open '" + full + "'");
    std::vector<u8> bytes;
    u8 buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(fp);
    osqenc::Wav wav;
    std::string why;
    if (!osqenc::readWav(bytes.data(), bytes.size(), wav, why)) return fail("'" + full + "': " + why);
    // The record keeps the rate in 16 bits and build accepts one or two channels, so both are
    // checked before the casts narrow them.
    if (wav.nch < 1 || wav.nch > 2 || wav.sfreq < 1 || wav.sfreq > 0xFFFF)
      return fail("'" + full + "': needs 1 or 2 channels at most 65535 Hz");
    s.channels = (u8)wav.nch;
    s.rate = (u16)wav.sfreq;
    s.samples = std::move(wav.samples);
    return true;
  }

  bool memory() {
    Synth s;
    std::string name, source;
    if (!word(name) || !word(source)) return false;
    if (source == "tone") {
      u32 hz, frames, rate, channels;
      // Read into u32 first and narrowed afterwards; the upper bounds of 0xFFFF and 2 make that
      // lossless. The length stops at 1 << 22 = 4194304 frames.
      if (!number(hz, 1, 96000) || !number(frames, 1, 1 << 22) || !number(rate, 1000, 0xFFFF) ||
          !number(channels, 1, 2))
        return false;
      s.rate = (u16)rate;
      s.channels = (u8)channels;
      s.samples = tone(hz, frames, rate, (u8)channels);
    } else if (source == "wav") {
      std::string path;
      if (!word(path) || !readWav(path, s)) return false;
    } else {
      return fail("a memory synth is 'tone' or 'wav', not '" + source + "'");
    }
    // The synth gets its name and place only when the whole line has been accepted.
    return memoryOptions(s) && define(name, std::move(s));
  }

  // Only the newest synth counts: defining any other synth after a control synth closes it for
  // further parts, while cue or group lines in between do not. The pointer holds only until the
  // next synth is added, since that may move the vector.
  Synth* lastControl() {
    if (sheet.synths.empty() || sheet.synths.back().kind != csb::kControlSynth) return nullptr;
    return &sheet.synths.back();
  }

  // Expects at least one word; parseManifest skips blank lines before calling it.
  bool statement() {
    const std::string& op = words[0];
    next = 1;
    if (op == "version") return number(sheet.version, 0, UINT32_MAX) && done();
    if (op == "memory") return memory();
    std::string name;
    if (op == "stream") {
      Synth s;
      s.kind = csb::kStreamSynth;
      return word(name) && number(s.streamGroup, 0, 255) && done() && define(name, std::move(s));
    }
    if (op == "random") {
      Synth s;
      s.kind = csb::kRandomSynth;
      if (!word(name)) return false;
      // Uses up all remaining words, so surplus ones show up as unknown synths and done is not
      // needed.
      while (next < words.size()) {
        s32 c;
        if (!synth(c)) return false;
        s.choices.push_back(c);
      }
      if (s.choices.empty()) return fail("a random synth needs at least one synth");
      return define(name, std::move(s));
    }
    if (op == "control") {
      Synth s;
      s.kind = csb::kControlSynth;
      return word(name) && number(s.volume, 0, UINT32_MAX) && done() && define(name, std::move(s));
    }
    if (op == "part") {
      Synth* c = lastControl();
      if (!c) return fail("'part' follows a control synth");
      Part p;
      if (!synth(p.synth) || !number(p.low, 0, 0xFFFF) || !number(p.high, 0, 0xFFFF) ||
          !number(p.silenceStop, 0, 255) || !done())
        return false;
      c->parts.push_back(std::move(p));
      return true;
    }
    if (op == "curve") {
      Synth* c = lastControl();
      if (!c || c->parts.empty()) return fail("'curve' follows a part");
      Curve curve;
      if (!number(curve.target, 0, 0xFFFF)) return false;
      // Each remaining word is one point: 0:100:65536 gives base 0, upper 100 and slope 65536. A
      // curve without points is accepted.
      while (next < words.size()) {
        Point p;
        long long v[3];
        if (std::sscanf(words[next].c_str(), "%lli:%lli:%lli", &v[0], &v[1], &v[2]) != 3)
          return fail("a point is BASE:UPPER:SLOPE, not '" + words[next] + "'");
        p = {(s32)v[0], (s32)v[1], (s32)v[2]};
        curve.points.push_back(p);
        next++;
      }
      c->parts.back().curves.push_back(std::move(curve));
      return true;
    }
    if (op == "cue") {
      Cue cue;
      if (!number(cue.id, 0, 255)) return false;
      // Leaves cue.synth at its default of -1, which build writes as offset 0. The word is tested
      // before the names, so a cue cannot reach a synth that is called none.
      if (next < words.size() && words[next] == "none") {
        next++;
      } else if (!synth(cue.synth)) {
        return false;
      }
      sheet.cues.push_back(cue);
      return done();
    }
    if (op == "assign") {
      AssignGroup g;
      if (!number(g.voiceGroup, 0, 255) || !number(g.limit, 0, 255) || !number(g.priority, 0, 0xFFFF)) return false;
      // Rows keep the order of their lines, and memory synths refer to groups by position, so
      // moving a line renumbers the groups.
      sheet.assignGroups.push_back(g);
      return done();
    }
    if (op == "param") {
      ParamGroup g;
      if (!number(g.output, 0, 0xFFFF) || !number(g.envelope, 0, 0xFFFF) || !number(g.patchbay, 0, 0xFFFF))
        return false;
      sheet.paramGroups.push_back(g);
      return done();
    }
    if (op == "output") {
      Output o;
      // All sixteen levels must be given; a shorter line fails in word.
      for (u32& l : o)
        if (!number(l, 0, UINT32_MAX)) return false;
      sheet.outputs.push_back(o);
      return done();
    }
    if (op == "envelope") {
      Envelope e;
      for (s16& v : e)
        if (!number(v, -32768, 32767)) return false;
      sheet.envelopes.push_back(e);
      return done();
    }
    return fail("unknown statement '" + op + "'");
  }
};

}  // namespace

// Adds to the given sheet and stops at the first error. What earlier lines added stays in it, so
// the sheet should not be used after a failure.
bool parseManifest(const std::string& text, const std::string& baseDir, Sheet& sheet, std::string& error) {
  Parser p{baseDir, sheet, {}, {}, 0, {}};
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); n++) {
    // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a WAV path also
    // starts a comment.
    line = line.substr(0, line.find('#'));
    std::istringstream ws(line);
    p.words.clear();
    for (std::string w; ws >> w;) p.words.push_back(w);
    // Blank and comment lines still advance n, so error messages show the line's real place in the
    // text.
    if (p.words.empty()) continue;
    if (!p.statement()) {
      error = "line " + std::to_string(n) + ": " + p.error;
      return false;
    }
  }
  return true;
}

}  // namespace csbbuild
