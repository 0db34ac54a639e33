// Scene recipes: one handler per command, options read from one table per
// command.
#include "engine/database/tools/SceneRecipe.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

namespace ov::sdb {

namespace {

using Words = std::vector<std::string>;

// Turns the text of a recipe into calls on a SceneBuilder, one command to a line. buildRecipe
// strips comments, splits each line into words and passes them to Recipe::line, which picks a
// handler by the first word. Handlers read their options, call the builder and enter the result in
// a table by name; later lines find it there, so a thing must be made or imported before a line
// uses it. Helpers and handlers report failure by returning false with the reason in
// Recipe::error, and the first failure ends the build. The number parsers accept a word only if
// all of it was used.
bool number(const std::string& text, u32* value) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != 0 || text[0] == '-' || v > 0xFFFFFFFFull) return false;
  *value = static_cast<u32>(v);
  return true;
}

// Takes a minus sign, unlike number. Base 0 reads "0x10" as 16 and "010" as 8. strtoll stops at
// the limits of long long on overflow, so the range test refuses such input as well.
bool signedNumber(const std::string& text, s32* value) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || *end != 0 || v < -0x80000000ll || v > 0x7FFFFFFFll) return false;
  *value = static_cast<s32>(v);
  return true;
}

// The target is written even when the word is refused, so callers must drop the value on false.
bool real(const std::string& text, f32* value) {
  char* end = nullptr;
  *value = std::strtof(text.c_str(), &end);
  return !text.empty() && *end == 0;
}

// Eight hex digits in the order red, green, blue, alpha: "ff8000ff" is 255, 128, 0, 255. The
// length test makes leading zeros and the alpha compulsory, and the added "0x" lets number do the
// parsing.
bool colour(const std::string& text, _sColor8* value) {
  u32 v = 0;
  if (text.size() != 8 || !number("0x" + text, &v)) return false;
  *value = _sColor8{static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v)};
  return true;
}

// The options after the positional words: each key takes `arity` words; a
// repeated key keeps every occurrence.
struct Options {
  std::multimap<std::string, Words> values;
  bool has(const std::string& key) const { return values.count(key) != 0; }
  // The key must be present: the iterator is not checked, so callers ask has first.
  const Words& get(const std::string& key) const { return values.find(key)->second; }
};

// Keeps the state of one recipe. There is a table for each kind, so an image, a texture and a
// material may all be called "rock". The tables hold plain pointers to records they do not own,
// and the builder must outlive the Recipe.
struct Recipe {
  explicit Recipe(SceneBuilder& builder) : b(builder) {}

  SceneBuilder& b;
  std::map<std::string, _sTextureImage*> images;
  std::map<std::string, _sTexture*> textures;
  std::map<std::string, _sState*> materials;
  std::map<std::string, Mesh> meshes;
  std::map<std::string, _sShapeHeader*> headers;
  std::map<std::string, _sSkeleton*> skeletons;
  std::string error;

  // Returns false in every case, so that a condition can end in "|| fail(...)" and a handler can
  // return its result directly.
  bool fail(const std::string& why) {
    error = why;
    return false;
  }

  // key | number of words it takes
  bool read(const Words& w, size_t from, std::initializer_list<std::pair<const char*, int>> keys, Options* out) {
    // i steps from key to key, over the values. With "size 4 4 0" at i = 2, the arity is 3, at
    // least 6 words are needed, and the next key is looked for at 6.
    for (size_t i = from; i < w.size();) {
      int arity = -1;
      for (const auto& [key, n] : keys) {
        if (w[i] == key) arity = n;
      }
      if (arity < 0) return fail("unknown option '" + w[i] + "'");
      if (i + 1 + static_cast<size_t>(arity) > w.size()) return fail("'" + w[i] + "' needs " + std::to_string(arity) + " values");
      // An option of arity 0, such as "strips", is stored with an empty word list; only its
      // presence counts.
      out->values.emplace(w[i], Words(w.begin() + static_cast<long>(i) + 1, w.begin() + static_cast<long>(i) + 1 + arity));
      i += 1 + static_cast<size_t>(arity);
    }
    return true;
  }

  template <typename T>
  bool find(const std::map<std::string, T>& table, const std::string& name, const char* what, T* out) {
    auto it = table.find(name);
    if (it == table.end()) return fail(std::string("no ") + what + " '" + name + "'");
    *out = it->second;
    return true;
  }
  template <typename T>
  bool fresh(const std::map<std::string, T>& table, const std::string& name, const char* what) {
    // A name that is free passes without touching error. This matters because handlers look at
    // error afterwards to tell a duplicate from a line that is too short.
    return table.count(name) == 0 || fail(std::string(what) + " '" + name + "' made twice");
  }

  // An absent key is a success that leaves the defaults alone. The number of pointers must not
  // exceed the arity given to read for that key, since the words are indexed without a check.
  bool u8s(const Options& o, const char* key, std::initializer_list<u8*> out) {
    if (!o.has(key)) return true;
    size_t i = 0;
    for (u8* p : out) {
      u32 v = 0;
      if (!number(o.get(key)[i++], &v) || v > 0xFF) return fail(std::string("bad value for '") + key + "'");
      *p = static_cast<u8>(v);
    }
    return true;
  }
  bool reals(const Options& o, const char* key, std::initializer_list<f32*> out) {
    if (!o.has(key)) return true;
    size_t i = 0;
    for (f32* p : out) {
      // A refused word may already have changed its target, which does no harm because the handler
      // then gives up its whole option set.
      if (!real(o.get(key)[i++], p)) return fail(std::string("bad value for '") + key + "'");
    }
    return true;
  }
  // Absent, or present and valid, gives true; only a present but bad colour reaches fail.
  bool colourOf(const Options& o, const char* key, _sColor8* out) {
    return !o.has(key) || colour(o.get(key)[0], out) || fail(std::string("bad colour for '") + key + "'");
  }

  bool scalar(const Words& w) {
    u32 v = 0;
    if (w.size() != 2 || !number(w[1], &v)) return fail("'" + w[0] + "' takes one number");
    if (w[0] == "version") b.setVersion(v);
    if (w[0] == "platform") b.setPlatform(v);
    if (w[0] == "magic") b.setMagic(v);
    return true;
  }

  bool image(const Words& w) {
    // With too few words fresh is not called and error is still empty, so the usage text is shown;
    // for a duplicate, error holds the message from fresh. This works because error stays empty
    // until the first failure, which ends the build.
    if (w.size() < 2 || !fresh(images, w[1], "image")) return fail(error.empty() ? "image needs a name" : error);
    ImageOptions io;
    // The words this handler does not know go to the image parser as a command line, starting with
    // a program name and the image's name. The pointers refer to strings in w, which outlives the
    // call.
    std::vector<const char*> argv = {"ddstool", w[1].c_str()};
    for (size_t i = 2; i < w.size(); ++i) {
      u32 v = 0;
      const bool hasValue = i + 1 < w.size();
      if (w[i] == "--separate") {
        io.separate = true;
      } else if ((w[i] == "--pad" || w[i] == "--max-level") && hasValue && number(w[i + 1], &v)) {
        if (w[i] == "--pad") io.padding = v;
        if (w[i] == "--max-level") io.maxMipmapLevel = static_cast<u8>(v);
        ++i;
      } else if (w[i] == "--file" && hasValue) {
        io.fileName = w[++i];
      } else {
        argv.push_back(w[i].c_str());
      }
    }
    dds::ToolOptions dds;
    std::string why;
    if (!dds::parseToolOptions(static_cast<int>(argv.size()), argv.data(), &dds, &why)) return fail(why);
    std::vector<u8> bytes = dds::writeImage(dds.header, dds.content);
    // Zero means no cut. The size is compared first so that resize can only shorten the bytes, not
    // pad them.
    if (dds.truncate != 0 && dds.truncate < bytes.size()) bytes.resize(dds.truncate);
    images[w[1]] = b.addImage(w[1], bytes, io);
    return images[w[1]] != nullptr || fail("image not made");
  }

  bool texture(const Words& w) {
    _sTextureImage* img = nullptr;
    Options o;
    if (w.size() < 3 || !fresh(textures, w[1], "texture")) return fail(error.empty() ? "texture NAME IMAGE" : error);
    if (!find(images, w[2], "image", &img)) return false;
    if (!read(w, 3, {{"wrap", 2}, {"filter", 3}, {"aniso", 1}, {"lodbias", 1}, {"uvset", 1}, {"uvscale", 2},
                     {"uvoffset", 2}, {"format", 1}},
              &o)) {
      return false;
    }
    TextureOptions t;
    u8 format = 0;
    // The chain stops at the first failing option, so error keeps that option's message.
    if (!u8s(o, "wrap", {&t.wrapU, &t.wrapV}) || !u8s(o, "filter", {&t.minFilter, &t.magFilter, &t.mipFilter}) ||
        !u8s(o, "aniso", {&t.anisoNumber}) || !u8s(o, "uvset", {&t.uvSetIndex}) || !u8s(o, "format", {&format}) ||
        !reals(o, "lodbias", {&t.lodBias}) || !reals(o, "uvscale", {&t.uvScale.x, &t.uvScale.y}) ||
        !reals(o, "uvoffset", {&t.uvOffset.x, &t.uvOffset.y})) {
      return false;
    }
    // The value is read into a u8 of its own and copied only if given, because the default of -1
    // (take the format from the image) does not fit a u8.
    if (o.has("format")) t.format = format;
    textures[w[1]] = b.addTexture(w[1], img, t);
    return textures[w[1]] != nullptr || fail("texture not made");
  }

  bool material(const Words& w) {
    Options o;
    if (w.size() < 2 || !fresh(materials, w[1], "material")) return fail(error.empty() ? "material NAME" : error);
    if (!read(w, 2, {{"fill", 1}, {"alpharef", 1}, {"depthtest", 1}, {"cull", 1}, {"lighting", 1}, {"influence", 1},
                     {"blend", 3}, {"ambient", 1}, {"diffuse", 1}, {"specular", 1}, {"emission", 1},
                     {"shininess", 1}, {"opacity", 1}, {"shader", 1}, {"desc", 1}, {"texture", 1}},
              &o)) {
      return false;
    }
    MaterialOptions m;
    if (!u8s(o, "fill", {&m.fillType}) || !u8s(o, "alpharef", {&m.alphaRef}) ||
        !u8s(o, "depthtest", {&m.depthTest}) || !u8s(o, "cull", {&m.cullMode}) ||
        !u8s(o, "lighting", {&m.lightingModel}) || !u8s(o, "influence", {&m.maxInfluence}) ||
        !u8s(o, "blend", {&m.blendMode, &m.blendSrc, &m.blendDst}) || !u8s(o, "opacity", {&m.opacity}) ||
        !reals(o, "shininess", {&m.shininess}) || !colourOf(o, "ambient", &m.ambient) ||
        !colourOf(o, "diffuse", &m.diffuse) || !colourOf(o, "specular", &m.specular) ||
        !colourOf(o, "emission", &m.emission)) {
      return false;
    }
    if (o.has("shader")) m.shaderName = o.get("shader")[0];
    if (o.has("desc") && !number(o.get("desc")[0], &m.shaderDesc)) return fail("bad value for 'desc'");
    // Repeated texture options keep their order of the line.
    for (size_t i = 2; i + 1 < w.size(); ++i) {
      if (w[i] != "texture") continue;
      _sTexture* t = nullptr;
      if (!find(textures, w[i + 1], "texture", &t)) return false;
      m.textures.push_back(t);
    }
    materials[w[1]] = b.addMaterial(w[1], m);
    return materials[w[1]] != nullptr || fail("material not made");
  }

  // Serves both new and shared meshes. For a shared mesh the size, cells and strips read here are
  // later replaced by the owner's.
  bool meshOptions(const Words& w, size_t from, MeshOptions* m) {
    Options o;
    if (!read(w, from, {{"format", 1}, {"size", 3}, {"cells", 2}, {"strips", 0}, {"color", 1}, {"blend", 8}}, &o)) {
      return false;
    }
    if (o.has("format")) m->format = o.get("format")[0];
    m->strips = o.has("strips");
    u8* blend = m->blend;
    if (!reals(o, "size", {&m->size.x, &m->size.y, &m->size.z}) || !colourOf(o, "color", &m->color) ||
        !u8s(o, "blend", {blend, blend + 1, blend + 2, blend + 3, blend + 4, blend + 5, blend + 6, blend + 7})) {
      return false;
    }
    // The first number goes to cellsX, the second to cellsY. Hills need both words here, although
    // they use only the first.
    if (o.has("cells") && (!number(o.get("cells")[0], &m->cellsX) || !number(o.get("cells")[1], &m->cellsY))) {
      return fail("bad value for 'cells'");
    }
    return true;
  }

  bool mesh(const Words& w) {
    MeshOptions m;
    if (w.size() < 2 || !fresh(meshes, w[1], "mesh")) return fail(error.empty() ? w[0] + " NAME" : error);
    if (!meshOptions(w, 2, &m)) return false;
    // line sends only four commands here, so whatever is not a quad, box or hills is a grid.
    const Mesh made = w[0] == "quad"    ? b.addQuad(w[1], m)
                      : w[0] == "box"   ? b.addBox(w[1], m)
                      : w[0] == "hills" ? b.addHills(w[1], m)
                                        : b.addGrid(w[1], m);
    // The table is filled only after this test, so later lines cannot find a mesh without a
    // geometry.
    if (made.geometry == nullptr) return fail("mesh not made (format '" + m.format + "'?)");
    meshes[w[1]] = made;
    return true;
  }

  bool shared(const Words& w) {
    Mesh owner;
    MeshOptions m;
    if (w.size() < 3 || !fresh(meshes, w[1], "mesh")) return fail(error.empty() ? "shared NAME OWNER" : error);
    // The owner is copied out of the table, with the kind and options that addSharedMesh needs to
    // rebuild its shape.
    if (!find(meshes, w[2], "mesh", &owner) || !meshOptions(w, 3, &m)) return false;
    const Mesh made = b.addSharedMesh(w[1], owner, m);
    if (made.geometry == nullptr) return fail("mesh not made");
    meshes[w[1]] = made;
    return true;
  }

  bool header(const Words& w) {
    if (w.size() < 2 || !fresh(headers, w[1], "header")) return fail(error.empty() ? "header NAME" : error);
    std::vector<Part> parts;
    u32 flag = 0, sortGroup = 0;
    // "flag" and "sortgroup" take the next word as their number, and they may stand before,
    // between or after the parts.
    for (size_t i = 2; i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      if ((w[i] == "flag" || w[i] == "sortgroup") && i + 1 < w.size()) {
        if (!number(w[i + 1], w[i] == "flag" ? &flag : &sortGroup)) return fail("bad value for '" + w[i] + "'");
        ++i;
      } else if (eq != std::string::npos) {
        // The word is split at its first "=": "floor=rock" gives mesh "floor" and material "rock".
        // Both must already be in their tables.
        Part p;
        if (!find(meshes, w[i].substr(0, eq), "mesh", &p.mesh) ||
            !find(materials, w[i].substr(eq + 1), "material", &p.material)) {
          return false;
        }
        parts.push_back(p);
      } else {
        return fail("'" + w[i] + "' is not MESH=MATERIAL");
      }
    }
    headers[w[1]] = b.addShapeHeader(w[1], parts, flag, static_cast<u16>(sortGroup));
    return headers[w[1]] != nullptr || fail("header not made");
  }

  bool skeleton(const Words& w) {
    // The word count must be exact, as a skeleton takes no options.
    if (w.size() != 2 || !fresh(skeletons, w[1], "skeleton")) return fail(error.empty() ? "skeleton NAME" : error);
    skeletons[w[1]] = b.addSkeleton(w[1]);
    return skeletons[w[1]] != nullptr || fail("skeleton not made");
  }

  bool bone(const Words& w) {
    _sSkeleton* s = nullptr;
    Options o;
    if (w.size() < 3) return fail("bone SKELETON NAME");
    // The skeleton is looked up first, so an unknown one is reported before any bad option.
    if (!find(skeletons, w[1], "skeleton", &s) ||
        !read(w, 3, {{"parent", 1}, {"header", 1}, {"blend", 1}, {"translate", 3}, {"scale", 3}}, &o)) {
      return false;
    }
    BoneOptions bo;
    if (o.has("parent")) bo.parent = o.get("parent")[0];
    if (o.has("header") && !find(headers, o.get("header")[0], "header", &bo.shapeHeader)) return false;
    // Read as a signed number so that a recipe can write -1, the value for a bone that is not
    // blended.
    if (o.has("blend") && !signedNumber(o.get("blend")[0], &bo.blendIndex)) return fail("bad value for 'blend'");
    if (!reals(o, "translate", {&bo.translation.x, &bo.translation.y, &bo.translation.z}) ||
        !reals(o, "scale", {&bo.scale.x, &bo.scale.y, &bo.scale.z})) {
      return false;
    }
    // Bones have no table here. Parents are passed by name, and addBone gives null if the parent
    // is not yet in the skeleton, so parents must come first.
    return b.addBone(s, w[2], bo) != nullptr || fail("bone '" + w[2] + "' not made");
  }

  // The contents are the rest of the line as written, with the spaces between its words, and not
  // the words joined again. With a name only, the file is empty.
  bool userFile(const Words& w, const std::string& rest) {
    if (w.size() < 2) return fail("userfile NAME TEXT");
    b.addUserFile(w[1], std::vector<u8>(rest.begin(), rest.end()));
    return true;
  }

  // Returns null both for an unknown kind and for a name missing from its table; exportLine
  // reports the two alike.
  palvoren::Object* recordOf(const std::string& kind, const std::string& name) {
    auto get = [&](const auto& table) -> palvoren::Object* {
      auto it = table.find(name);
      return it != table.end() ? it->second : nullptr;
    };
    if (kind == "image") return get(images);
    if (kind == "texture") return get(textures);
    if (kind == "material") return get(materials);
    if (kind == "header") return get(headers);
    if (kind == "skeleton") return get(skeletons);
    // Geometries and display lists have no tables of their own: both are reached through the mesh
    // that holds them, under the mesh's name.
    auto mesh = meshes.find(name);
    if (mesh == meshes.end()) return nullptr;
    if (kind == "geometry") return mesh->second.geometry;
    if (kind == "displaylist") return mesh->second.displayList;
    return nullptr;
  }

  bool exportLine(const Words& w) {
    if (w.size() != 3) return fail("export KIND NAME");
    palvoren::Object* r = recordOf(w[1], w[2]);
    if (r == nullptr) return fail("no " + w[1] + " '" + w[2] + "'");
    // The symbol other databases import by is the record's name in this recipe.
    b.exportRecord(r, w[2]);
    return true;
  }

  bool importLine(const Words& w) {
    if (w.size() < 4 || w.size() > 5 || (w.size() == 5 && w[4] != "list")) return fail("import PATH KIND NAME [list]");
    // w[3] serves twice: as the symbol looked up in the file and as the name under which later
    // lines find the record.
    palvoren::Object* r = b.importRecord(w[1], w[3]);
    if (r == nullptr) return fail("'" + w[3] + "' is not exported by " + w[1]);
    _sSceneDatabase* db = b.database();
    const bool list = w.size() == 5;
    const std::string& kind = w[2];
    // Both the record's real class and the kind written in the recipe must match. A texture
    // imported as "image" passes every branch and ends in the last message.
    if (auto* t = _sTexture::dynamicCast(r); t != nullptr && kind == "texture") {
      textures[w[3]] = t;
      // Without "list" the record can be used by later lines but is not added to this database's
      // own textures.
      if (list) db->addTexture(t);
    } else if (auto* i = _sTextureImage::dynamicCast(r); i != nullptr && kind == "image") {
      images[w[3]] = i;
      if (list) db->addTextureImage(i);
    } else if (auto* s = _sState::dynamicCast(r); s != nullptr && kind == "material") {
      materials[w[3]] = s;
      if (list) return fail("only images and textures are listed");
    } else if (auto* h = _sShapeHeader::dynamicCast(r); h != nullptr && kind == "header") {
      headers[w[3]] = h;
      if (list) return fail("only images and textures are listed");
    } else {
      return fail("'" + w[3] + "' is not a " + kind);
    }
    return true;
  }

  // w must not be empty, since the first word is read at once; buildRecipe skips blank lines for
  // that reason.
  bool line(const Words& w, const std::string& rest) {
    const std::string& c = w[0];
    if (c == "version" || c == "platform" || c == "magic") return scalar(w);
    if (c == "image") return image(w);
    if (c == "texture") return texture(w);
    if (c == "material") return material(w);
    if (c == "quad" || c == "box" || c == "grid" || c == "hills") return mesh(w);
    if (c == "shared") return shared(w);
    if (c == "header") return header(w);
    if (c == "skeleton") return skeleton(w);
    if (c == "bone") return bone(w);
    if (c == "userfile") return userFile(w, rest);
    if (c == "export") return exportLine(w);
    if (c == "import") return importLine(w);
    return fail("unknown command '" + c + "'");
  }
};

}  // namespace

// Stops at the first bad line. What earlier lines made stays in the builder, so after a false
// result the builder holds a partly built scene. error may be null and is left alone on success.
bool buildRecipe(const std::string& text, SceneBuilder& builder, std::string* error) {
  Recipe recipe(builder);
  std::istringstream lines(text);
  std::string line;
  // The count goes up in the loop header, so blank and comment lines are counted too and the
  // number in a message matches the text.
  for (int number = 1; std::getline(lines, line); ++number) {
    // A "#" starts a comment wherever it stands, even inside a word or a user file's text.
    const size_t hash = line.find('#');
    const std::string code = hash == std::string::npos ? line : line.substr(0, hash);
    std::istringstream in(code);
    Words words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    // The text after the command and the name, for user files.
    std::string rest;
    if (words.size() > 2) {
      // Each search starts behind the word before it, so a repeated or contained word is not found
      // too early. In "userfile e e  x" the name is sought after "userfile", which itself contains
      // an e, and the text after the name, giving "e  x". The loop below trims trailing blanks and
      // a carriage return.
      const size_t at = code.find(words[2], code.find(words[1], code.find(words[0]) + words[0].size()) + words[1].size());
      rest = code.substr(at);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
    }
    if (!recipe.line(words, rest)) {
      if (error != nullptr) *error = "line " + std::to_string(number) + ": " + recipe.error;
      return false;
    }
  }
  return true;
}

}  // namespace ov::sdb
