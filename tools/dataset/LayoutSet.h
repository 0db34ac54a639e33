// The data set's layouts: a ".fnd"/".fnr" pair written by the layout writer
// from a layout recipe, the recipe line "layout PATH RECIPE [KEY=VALUE]...".
//
// A layout recipe is the layout writer's description text
// (layout/tools/FnkLayoutText.h) with more keys at the top, each
// filling the next resource slot. A colour for quads (a texture of one
// colour):
//
//   colour NAME RRGGBBAA
//
// a texture of COLUMNS by ROWS cells (1 to 64 each) of one pixel each, for
// the kinds that flip through the cells of a grid: the first colour in its
// top row, the second in its last, and the rows between running from one
// to the other:
//
//   cells NAME COLUMNS ROWS RRGGBBAA RRGGBBAA
//
// a texture of COUNT surfaces (1 to 64), each an image of one colour, for
// the kinds that step through a texture's surfaces: the first colour in
// surface 0, the second in the last, and the surfaces between running from
// one to the other:
//
//   surfaces NAME COUNT RRGGBBAA RRGGBBAA
//
// a texture of two colours, the first in its top row and the second in its
// last, blended evenly between (the image writer's gradient, as the skies'
// images), for a scrolling band:
//
//   gradient NAME RRGGBBAA RRGGBBAA
//
// a camera, orthographic, WIDTH by HEIGHT units around the origin, for the
// layout id ID (0 to 47: the render environment a trunk whose camera leaf
// names it draws in), registered under NAME:
//
//   camera NAME ID WIDTH HEIGHT
//
// and a text table, its lines indented beneath it:
//
//   textTable credit            the table's name, as the game asks for it
//     text CREDIT(S)            one text a line, the rest of the line
//     value string G            a default value: int, uint, float or
//     value int 0               string, and the value (a string may be
//                               left out: empty)
//
// a model for model leaves (kind 0): an unlit box of one colour, WIDTH by
// HEIGHT by DEPTH units (decimals allowed), standing on its root bone, which
// is also its one tree's root node; with id=N its slot carries the virtual
// resource id N, which the game binds its own model into; with head=NODE a
// bone NODE, a child of the root, stands at the middle of the box's top
// (where the game hangs decorations on a character's head):
//
//   model NAME RRGGBBAA WIDTH HEIGHT DEPTH [id=N] [head=NODE]
//
// a motion for model leaves (a motion set module's entries, resource list
// 2): FRAMES frames (2 to 1000), sampled a frame each, that lift each named
// bone (a model's root bone is named after the model) by up to HEIGHT units
// and set it down again, so that a looping motion bobs:
//
//   motion NAME FRAMES HEIGHT BONE [BONE]...
//
// Slots are numbered in the order they are listed, so a leaf's
// "resource list=1 slot=N" names a colour or a table as any other slot.
// These slots have no virtual id (-1) unless a model names one; a "slot"
// line of the writer's text gives its own.
//
// A block of records written several times over, for a file of many alike
// trunks (the story scenes: one trunk per scene), its lines indented
// beneath it:
//
//   repeat COUNT                 1 to 1000
//     trunk endTime=120
//       branch id=0
//
// The block's lines are written COUNT times with the block's indentation
// taken off; the writer's messages name the recipe's line.
#pragma once

#include <string>
#include <vector>

namespace dataset {

// Writes "<directory>/<name>.fnd" and ".fnr" from the recipe text. False
// with "line N: why" (or the writer's message) in *error.
bool writeLayout(const std::string& recipe, const std::string& directory, const std::string& name,
                 std::string* error);

// Every text of the recipe's text tables and every string value, in recipe
// order, into *texts, for the fonts that must draw them. False with "line
// N: why" when the recipe's repeated blocks are faulty.
bool layoutTextsOf(const std::string& recipe, std::vector<std::string>* texts, std::string* error);

}  // namespace dataset
