// cgCreateProgram: the assembled text compiled as GLSL on the driver, and the
// compiled text written from what the linked program uses.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/shader/ShaderCompilerLocal.h"

namespace ov::cglayer {

namespace {

using glsl::Feed;
using glsl::Stage;
using glsl::UniformType;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text with its first "#version" line (the first non-blank characters of
// the line) moved to the front; GLSL accepts nothing before it.
std::string versionFirst(const char* text) {
  std::string s = text;
  size_t line = 0;
  while (line < s.size()) {
    size_t end = s.find('\n', line);
    // end is one past the newline, so a line is cut out together with its terminator; the last
    // line may have none and then ends at the end of the text.
    end = end == std::string::npos ? s.size() : end + 1;
    size_t p = line;
    while (p < end && isBlank(s[p])) ++p;
    if (s.compare(p, 8, "#version") == 0) {
      if (line == 0) {
        return s;
      }
      // "a\n#version 120\nb" becomes "#version 120\na\nb". A directive on an unterminated last
      // line is given a newline, or the text put after it would run on in the same line.
      std::string version = s.substr(line, end - line);
      if (version.back() != '\n') version += '\n';
      s.erase(line, end - line);
      return version + s;
    }
    line = end;
  }
  return s;
}

// Takes only the stage from the profile. An unlisted profile also returns Vertex, so the caller
// must look at *known before using the result.
Stage stageOf(CGprofile profile, bool* known) {
  *known = true;
  switch (profile) {
    case CG_PROFILE_VP20:
    case CG_PROFILE_VP30:
    case CG_PROFILE_VP40:
    case CG_PROFILE_ARBVP1:
      return Stage::Vertex;
    case CG_PROFILE_FP20:
    case CG_PROFILE_FP30:
    case CG_PROFILE_FP40:
    case CG_PROFILE_ARBFP1:
      return Stage::Pixel;
    default:
      *known = false;
      return Stage::Vertex;
  }
}

struct Active {
  std::string name;
  GLint size = 1;  // array elements; 0 for a plain (non-array) parameter
  const UniformType* type = nullptr;
};

std::string format(const char* f, auto... args) {
  // The first snprintf only measures, the second writes. The terminator lands on the string's own
  // final null, hence size() + 1. A formatting error or an empty result gives an empty string.
  const int n = std::snprintf(nullptr, 0, f, args...);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) {
    std::snprintf(out.data(), out.size() + 1, f, args...);
  }
  return out;
}

// The active uniforms (attributes with `attributes`) of the program, each of
// a type the engine feeds.
bool readActive(GLhandleARB program, bool attributes, std::vector<Active>* out, std::string* why) {
  for (glsl::ActiveParameter& p : glsl::activeParameters(program, attributes)) {
    // Size 0 marks a plain parameter, so an array of one element stays distinct from it and is
    // still written with its [0] subscript.
    Active a{std::move(p.name), p.array ? p.size : 0, glsl::findUniformType(p.type)};
    if (a.name.find_first_of(".[") != std::string::npos) {
      *why = "parameter " + a.name + " is a structure or block member, which the engine does not feed";
      return false;
    }
    // Uniforms may have any type the table knows, arrays included; a vertex input must also be a
    // float type and not an array.
    if (a.type == nullptr || (attributes && (a.type->feed != Feed::Float || a.size != 0))) {
      *why = format("parameter %s has a type (0x%x) the engine does not feed", a.name.c_str(), p.type);
      return false;
    }
    out->push_back(std::move(a));
  }
  return true;
}

}  // namespace

bool describeProgram(GLhandleARB program, Stage stage, const std::string& source, std::string* compiled,
                     std::string* why) {
  std::vector<Active> inputs;
  std::vector<Active> uniforms;
  // Attributes are read for the vertex stage only, as a fragment program has no vertex inputs to
  // describe.
  if ((stage == Stage::Vertex && !readActive(program, true, &inputs, why)) ||
      !readActive(program, false, &uniforms, why)) {
    return false;
  }
  std::string out = glsl::kStageLine[static_cast<int>(stage)];
  out += '\n';
  u32 number = 0;

  struct Bound {
    const Active* active;
    const glsl::Input* input;
  };
  std::vector<Bound> bound;
  for (const Active& a : inputs) {
    const glsl::Input* input = nullptr;
    if (a.name.compare(0, glsl::kInputPrefix.size(), glsl::kInputPrefix) == 0) {
      input = glsl::findInput(std::string_view(a.name).substr(glsl::kInputPrefix.size()));
    }
    if (input == nullptr) {
      *why = "vertex input " + a.name + " is not one of the engine's inputs (_Input_Position, _Input_Normal, ...)";
      return false;
    }
    // Keeps a pointer into inputs, so that vector must not grow or be reordered while bound is in
    // use.
    bound.push_back({&a, input});
  }
  // Ordered by attribute index rather than by the driver's listing, so the lines and parameter
  // numbers do not depend on the order in which the driver reports inputs.
  std::sort(bound.begin(), bound.end(), [](const Bound& x, const Bound& y) { return x.input->index < y.input->index; });
  for (const Bound& b : bound) {
    // number++ is evaluated once, as an argument of format, although format prints twice inside.
    // Numbering goes on from here into the uniforms and then the samplers.
    out += format("#var %s _Input.%s : $vin.ATTR%u : ATTR%u : %u : 1\n", b.active->type->varName, b.input->name,
                  b.input->index, b.input->index, number++);
  }

  // The name order fixes the register layout: renaming or adding a uniform can move the registers
  // of those sorted after it.
  std::sort(uniforms.begin(), uniforms.end(), [](const Active& x, const Active& y) { return x.name < y.name; });
  u32 reg = 0;
  for (const Active& a : uniforms) {
    if (a.type->feed == Feed::Sampler) {
      continue;
    }
    const u32 regs = a.type->registers;
    // The register count is written only when above one: four registers from c[0] read "c[0], 4",
    // a single one just "c[0]".
    const std::string count = regs > 1 ? format(", %u", regs) : std::string();
    if (a.size == 0) {
      out += format("#var %s %s :  : c[%u]%s : %u : 1\n", a.type->varName, a.name.c_str(), reg, count.c_str(), number);
      reg += regs;
    } else {
      // The elements take consecutive registers but share one parameter number. If a four-register
      // uniform comes first and a two-element array of single registers second, the array gets
      // c[4] and c[5], both under the number after the first uniform's.
      for (GLint e = 0; e < a.size; ++e) {
        out += format("#var %s %s[%d] :  : c[%u]%s : %u : 1\n", a.type->varName, a.name.c_str(), e, reg,
                      count.c_str(), number);
        reg += regs;
      }
    }
    ++number;
  }
  // Samplers get their own pass after the other uniforms, since they take texture units and must
  // not use up c[] registers.
  for (const Active& a : uniforms) {
    if (a.type->feed != Feed::Sampler) {
      continue;
    }
    const u32 unit = glsl::samplerUnit(a.name);
    const u32 elements = a.size == 0 ? 1u : static_cast<u32>(a.size);
    // The whole array has to fit: two elements starting at unit 3 take units 3 and 4, so
    // kTextureUnits must be at least 5.
    if (unit + elements > glsl::kTextureUnits) {
      *why = format("sampler %s names a texture unit beyond the %u units", a.name.c_str(), glsl::kTextureUnits);
      return false;
    }
    for (u32 e = 0; e < elements; ++e) {
      const std::string name = a.size == 0 ? a.name : format("%s[%u]", a.name.c_str(), e);
      out += format("#var %s %s :  : texunit %u : %u : 1\n", a.type->varName, name.c_str(), unit + e, number);
    }
    ++number;
  }
  // *compiled is assigned only after every check has passed, so a failed call leaves the caller's
  // string as it was.
  out += source;
  *compiled = std::move(out);
  return true;
}

}  // namespace ov::cglayer

using namespace ov::cglayer;

CGprogram cgCreateProgram(CGcontext context, CGenum type, const char* text, CGprofile profile, const char* entry,
                          const char** /*args*/) {
  // The handle is checked before anything else, because adopt uses the context without checking
  // it. The arguments and the profile are checked next, so a bad call never reaches the driver.
  if (!isLive(context)) {
    setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
    return nullptr;
  }
  if (type != CG_SOURCE) {
    setError(CG_INVALID_ENUMERANT_ERROR);
    return nullptr;
  }
  if (text == nullptr || (entry != nullptr && std::strcmp(entry, "main") != 0)) {
    setError(CG_INVALID_PARAMETER_ERROR);
    return nullptr;
  }
  bool known = false;
  const Stage stage = stageOf(profile, &known);
  if (!known) {
    setError(CG_INVALID_PROFILE_ERROR);
    return nullptr;
  }
  const char* stageName = stage == Stage::Vertex ? "vertex" : "fragment";

  const std::string source = versionFirst(text);
  std::vector<ov::glsl::AttributeBinding> bindings;
  if (stage == Stage::Vertex) {
    // Every engine input is bound, whether or not this source uses it, so an input has the same
    // attribute index in each vertex program. A fragment program passes an empty list.
    for (const ov::glsl::Input& input : ov::glsl::kInputs) {
      bindings.push_back({std::string(ov::glsl::kInputPrefix) + input.name, input.index});
    }
  }
  // Counted before the build, so compiledProgramCount includes attempts that fail but not calls
  // turned away by the checks above.
  countCompile();
  std::string log;
  const GLhandleARB linked =
      ov::glsl::buildProgram(stage, source.data(), source.size(), bindings.data(), bindings.size(), &log);
  if (linked == 0) {
    std::fprintf(stderr, "[shader compiler] err: the %s program did not compile:\n%s\n", stageName, log.c_str());
    setError(CG_COMPILER_ERROR);
    return nullptr;
  }
  auto program = std::make_unique<Program>();
  program->stage = stage;
  program->profile = profile;
  std::string why;
  const bool described = describeProgram(linked, stage, source, &program->compiled, &why);
  // The driver's program is needed only for the description. Deleting it before testing the result
  // covers both outcomes; what the returned handle keeps is the text, stage and profile.
  ov::g_gl.glDeleteObjectARB(linked);
  if (!described) {
    std::fprintf(stderr, "[shader compiler] err: the %s program: %s\n", stageName, why.c_str());
    setError(CG_COMPILER_ERROR);
    return nullptr;
  }
  return adopt(context, std::move(program));
}
