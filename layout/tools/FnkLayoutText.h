// The layout writer's description text and the dumper of a pair of images.
//
// One record per line; indentation nests a record under the nearest line
// above it that is indented less. A line is a key and name=value words:
//
//   # a textured quad
//   trunk param=0x55 flags=0x20 radius=10
//     branch id=7
//       leaf kind=8 x0=-0.5 y1=0.5 x1=0.5 y0=-0.5
//         momentumList
//           momentum moduleId=6 controlId=3 param=1.5,0xDEADBEEF
//   slot id=7 magic=TEST words=0xABCD
//
// Keys: "trunk" and "noTrunk" (an empty trunk table entry) at the top, with
// "param" (the option parameter); beneath them the record keys of
// FnkDataFields.h ("notice", "branch", "chain", "leaf", "resource" with
// list=1..4, "momentumList", "momentum"), each under the record that holds
// its array. A momentum's param= lists its parameter words, comma-separated:
// a float (a '.' or an exponent), an integer, or a layout list
// L(entry;entry) whose entries are ':'-separated data words. "slot" and
// "noSlot" fill the resource image in order: id= the virtual id, magic= and
// words= a plain chunk. Field values are numbers (decimal, 0x hex, floats).
#pragma once

#include <string>

#include "layout/kernel/FnkDataFormat.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace fnkwriter {

// False with a message naming the line when the text is not a description.
bool parseDescription(const std::string& text, FndDescription* fnd, FnrDescription* fnr, std::string* error);

// The description text of solved images (parameter words as raw words:
// only the module kinds know which of them are pointers). Either header may
// be null.
std::string dumpDescription(_fndHeader* fnd, _fnrHeader* fnr);

}  // namespace fnkwriter
