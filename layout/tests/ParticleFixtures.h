// Fixtures of the particle kinds' tests: a parameter block written word by
// word over a kind's defaults, with its key lists, and a module suite whose
// leaf is a texture leaf that draws no quad of its own, so what is queued is
// the module's, under a camera on +Z looking at the origin with the unit
// view. Header only.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "layout/tests/ModuleFixtures.h"

namespace particletest {

using modtest::Mom;

// A kind's block by word: each a float, an integer or a key list.
struct Block {
  Block(u32 kind, u32 words, u32 colourKeys, u32 sizeAnimation)
      : kind(kind), colourWord(colourKeys), sizeWord(sizeAnimation) {
    this->words.assign(words, "0");
  }
  Block& f(u32 w, float v) { return words[w] = Mom::real(v), *this; }
  Block& i(u32 w, s64 v) { return words[w] = std::to_string(v), *this; }
  Block& range(u32 w, float a, float b) { return f(w, a).f(w + 1, b); }
  // Three ranges of single values from word w: x, y, z.
  Block& vector(u32 w, float x, float y, float z) { return range(w, x, x).range(w + 2, y, y).range(w + 4, z, z); }
  // Keys of (duration, red, green, blue, alpha).
  Block& colours(const std::vector<std::vector<float>>& keys) { return words[colourWord] = list(keys), *this; }
  // Keys of (duration, width scale, height scale) with a plain spline shape;
  // size animation on.
  Block& sizes(const std::vector<std::vector<float>>& keys) {
    std::vector<std::vector<float>> full;
    for (auto k : keys) {
      k.resize(10, 0.0f);
      full.push_back(k);
    }
    words[sizeWord] = "1";
    return words[sizeWord + 1] = list(full), *this;
  }
  static std::string list(const std::vector<std::vector<float>>& keys) {
    std::string s = "L(";
    for (size_t e = 0; e < keys.size(); ++e) {
      if (e != 0) s += ';';
      for (size_t w = 0; w < keys[e].size(); ++w) s += (w != 0 ? ":" : "") + Mom::real(keys[e][w]);
    }
    return s + ")";
  }
  Mom mom() const {
    Mom m{kind};
    m.words = words;
    return m.keepCalling();
  }

  u32 kind, colourWord, sizeWord;
  std::vector<std::string> words;
};

class ParticleSuite : public modtest::ModuleSuite {
 protected:
  void SetUp() override {
    ModuleSuite::SetUp();
    ov::_sRandom::initRandMT(5489);
    camera()->vPosition = {0, 0, 10};
    camera()->vTarget = {0, 0, 0};
    camera()->mtxView = ov::_sSerial::_sMatrix34::unit;
  }
  ov::_sCamera* camera() const { return savedCamera->_pCamera; }

  // A texture leaf (two resources of a texture of one surface) running the
  // chain.
  FnkTrunk& playOn(const std::vector<Mom>& chain) {
    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, datatest::texturesChunk("a", 1)});
    r.slots.push_back({true, 1, datatest::texturesChunk("b", 1)});
    std::string text =
        "trunk\n  branch id=0\n    leaf kind=8 flags=2 probability=100\n      resource list=1 slot=0\n"
        "      resource list=1 slot=1\n      momentumList\n";
    for (const Mom& m : chain) text += "        " + m.line() + "\n";
    load(text, &r);
    return another(0);
  }
  FnkTrunk& playOn(const Block& b) { return playOn(std::vector<Mom>{b.mom()}); }
  template <class T>
  T& kind(const FnkTrunk& t, u32 i = 0) const {
    return *moduleOf<T>(leafOf(t), i);
  }
};

}  // namespace particletest
