// omqmux: writes OMQ files (audio/middleware/formats/omq_fmt.h) from OSQ
// streams: each phrase of each track is one complete OSQ stream, cut into
// "OMQP" packets that go round-robin over the tracks, with an "OMQE" packet
// at each phrase's end and each phrase starting on a sector boundary. A
// track's last packet holds its stream's last block and end block together,
// so a player meets a stream's end code with its last samples.
//
// It also writes the broken files the tests of the demultiplexer need.
// The same input always gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

namespace omqmux {

// One phrase: a complete OSQ stream per track, the same tracks in every
// phrase.
struct Phrase {
  std::vector<std::vector<u8>> tracks;
};

enum class Fault {
  None,
  WrongHeaderSize,  // S of 6000 (the marker moved with it)
  OwqHeader,        // an OWQ stream's header in place of "OMQF"
  BadTrackNumber,   // the first packet names a track the file does not have
  ShortPacket,      // the first packet's payload runs past its packet
  Garbage,          // bytes that are no packet between every two packets
};

struct Options {
  s32 payload = 2048;  // track bytes per packet, 64 to 4096
  Fault fault = Fault::None;
};

// False, with the reason in `error` and `out` untouched, when the phrases
// are refused: no phrase, more than the header holds, a track count outside
// 1..32 or different between phrases, a track that is not an OSQ stream, or
// a payload size out of range.
bool write(const std::vector<Phrase>& phrases, const Options& options, std::vector<u8>& out, std::string& error);

// The names of the faults on the tool's command line ("wrong-size",
// "owq-header", "bad-track", "short-packet", "garbage"); false for others.
bool faultByName(const std::string& name, Fault& fault);

}  // namespace omqmux

#pragma pop_macro("None")
