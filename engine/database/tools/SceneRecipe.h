// Scene recipes: a scene database described in lines of text, built with
// the scene builder. The sdbbuild command reads them; tests and the build's
// data use them for fixtures that are easier to read as text.
//
// One command a line; words separated by blanks; '#' starts a comment.
// Numbers are decimal or 0x hexadecimal; colours are RRGGBBAA (hexadecimal).
// Names are single words; a name refers to what an earlier line made.
//
//   version HEX | platform N | magic HEX
//   image NAME [ddstool options: --format F --size WxH --levels N --cube
//              --solid RRGGBBAA --gradient RRGGBBAA --seed N ...] [--separate] [--pad N]
//              [--file FILENAME] [--max-level N]
//   texture NAME IMAGE [wrap U V] [filter MIN MAG MIP] [aniso N]
//              [lodbias F] [uvset N] [uvscale U V] [uvoffset U V] [format N]
//   material NAME [fill N] [alpharef N] [depthtest N] [cull N] [lighting N]
//              [influence N] [blend MODE SRC DST] [ambient C] [diffuse C]
//              [specular C] [emission C] [shininess F] [opacity N]
//              [shader NAME] [desc N] [texture TEXTURE]...
//   quad|box|grid|hills NAME [format CODE] [size X Y Z] [cells NX NY] [strips]
//              [color C] [blend B0 .. B7]
//   shared NAME OWNER [format CODE] [color C] [blend B0 .. B7]
//   header NAME [flag N] [sortgroup N] MESH=MATERIAL...
//   skeleton NAME
//   bone SKELETON NAME [parent BONE] [header HEADER] [blend N]
//              [translate X Y Z] [scale X Y Z]
//   userfile NAME TEXT...        (the rest of the line is the file)
//   export KIND NAME             (others import it under NAME)
//   import PATH KIND NAME [list] (a record of a written database, used by
//                                 name; "list" also lists it here)
// KIND is one of image, texture, material, geometry, displaylist, header,
// skeleton.
#pragma once

#include <string>

#include "engine/database/tools/SceneBuilder.h"

namespace ov::sdb {

// Builds the recipe's records into the builder. False, with "line N: why"
// in *error, at the first line that cannot be built; records of the lines
// before stay.
bool buildRecipe(const std::string& text, SceneBuilder& builder, std::string* error);

}  // namespace ov::sdb
