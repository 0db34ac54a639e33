// The program's data set, made from the recipes in tools/dataset/recipes/
// with the project's own writers: the game's banks (archives packed with the
// archive writer, under "data/" as the bank manager opens them), the fonts in
// them (font databases made by the font builder from BDF faces of Debian's
// bitmap font packages), the layouts (pairs made by the layout writer from
// layout recipes), the stage skies (scene databases built from scene
// recipes), the stage courses' placeholder models, splines and ground grids,
// and the sound data set. The build runs the vrdataset command into its data
// directory; tests run it into temporary ones.
//
//   std::string error;
//   dataset::Inputs in{"tools/dataset/recipes", "build/faces"};
//   if (!dataset::generate(in, "build/asan/data", &error)) ...
//
// The set recipe ("dataset.txt" in the recipe folder), one command a line,
// words separated by blanks, '#' starting a comment:
//   bank ARCHIVE               starts a bank: the lines up to "end" are its
//                              files, packed into data/ARCHIVE; a bank
//                              named again takes more files, and its
//                              archive is packed again with all of them
//   end                        ends the bank
//   font PATH FACE [point N] codes FIRST-LAST... [chars SOURCE...] [icons BDF]
//                              a font database of the face's glyphs in the
//                              code ranges (hexadecimal); ".mfz" compressed;
//                              with "chars", also every character of each
//                              SOURCE: a UTF-8 text file (its path from the
//                              recipe folder), or "layouts", the texts and
//                              string values of the text tables of every
//                              layout this recipe writes. A character the
//                              face has no glyph for fails the run. With
//                              "icons", every glyph of BDF (a face of the
//                              recipe folder) joins the font, in place of
//                              the face's glyph of the same code
//   scene PATH RECIPE [KEY=VALUE]...
//                              a scene database from the scene recipe, each
//                              "${KEY}" of it replaced by VALUE; named after
//                              the file's base name
//   layout PATH RECIPE [KEY=VALUE]...
//                              the layout pair PATH.fnd and PATH.fnr from the
//                              layout recipe (LayoutSet.h), its "${KEY}"
//                              replaced as for a scene
//   text PATH WORDS...         a file holding the rest of the line
//   lines PATH WORDS...        a file holding each word on a line of its own
//   stage DIGIT                the placeholder course data of the stage
//                              folder "field/stageDIGIT/" (StageSet.h)
//   collision PATH HALF [HY HZ]
//                              a shot collision file: a box of HALF each
//                              way, or of HALF, HY and HZ along x, y and z
//                              (StageSet.h)
//   linemotion PATH BONE FRAMES X Y Z DX DY DZ
//                              a motion moving BONE from (X, Y, Z) by
//                              (DX, DY, DZ) a frame (StageSet.h)
//   speciesmotions FOLDER SPECIES
//                              the motions a species' animation table
//                              names, under FOLDER of the bank (StageSet.h)
//   armmotions FOLDER          the players' arm and weapon motions under
//                              FOLDER of the bank (StageSet.h)
//   charactermotions FOLDER    the scripted characters' motions under
//                              FOLDER of the bank (StageSet.h)
//   fixture                    the fixture course's files (FixtureCourse.h)
//                              and the reference species' (FixtureSample.h)
//   preload PATH RECIPE        the preload lists (PreloadSet.h), the recipe
//                              copied once each entry resolves to exactly
//                              one file of the banks written before it
//   fixturepoints VOLUME       the fixture course's arrangement points, the
//                              stage's enemy-control model under VOLUME
//   plant KIND VOLUME          an arranged plant (kinds 1 to 9): its
//                              skinned model, loop, shot and crush
//                              animations and leaves' collision under
//                              VOLUME (game/object/arrange/tools/PlantWriter.h)
//   sounds                     the sound data set ("data/csb/", "data/osq/")
//                              with a placeholder for every other sound
//                              the game requests by name
// A PATH inside a bank is the file's name in the archive, whose first
// directory is the bank's volume ("system/other/font/vrbFont_0000.mfo");
// outside a bank it is relative to the output directory. FACE names a BDF
// file of the face directory.
//
// Every run writes the same bytes for the same recipes and faces. Files the
// set held before and no longer does are not removed.
//
// A complete run ends by writing the manifest (kManifest): each file of the
// set it wrote outside the banks' work (the banks' archives, the files
// outside them, the sound files), by its path under the output directory,
// with its size and CRC-32. damage() compares the set with it, so that the
// build writes a set again when a file of it went missing or changed.
#pragma once

#include <string>
#include <vector>

namespace dataset {

struct Inputs {
  std::string recipes;  // the recipe folder
  std::string faces;    // the folder of the BDF faces the recipe names
};

inline constexpr const char* kManifest = "data/dataset.manifest";

// False, with "FILE:LINE: why" or the writer's message in *error, at the
// first step that fails; what was written before stays, and no manifest.
bool generate(const Inputs& in, const std::string& out, std::string* error);

// How the set in `out` differs from what its last complete run wrote there:
// a line for each file of the manifest that is missing, or whose size or
// checksum is not the one written ("data/bank_stage1.xaf holds 300000
// bytes, not the 784384 written"), or a single line when there is no
// manifest. Empty when the set is as it was written.
std::vector<std::string> damage(const std::string& out);

}  // namespace dataset
