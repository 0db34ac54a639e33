// Compares two graphs of records through their class objects, the way the
// object file sees them: every field of every class level, values by the
// bytes their stream operators write, arrays element by element, links by
// following them (two records met before must correspond to each other).
// For tests that read back what a writer built.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/reflection/ClassObject.h"
#include "base/reflection/FieldObject.h"
#include "base/reflection/PrimitiveOperator.h"

namespace recordtest {

class GraphCompare {
 public:
  // Field names that are not compared (as "constant", which the colour rule
  // rewrites on loading).
  std::set<std::string> ignored;
  // The first difference found, with the path that leads to it.
  std::string difference;

  bool same(const palvoren::Object* a, const palvoren::Object* b) { return object(a, b, "root"); }

 private:
  using Bytes = std::vector<unsigned char>;

  bool differ(const std::string& path, const std::string& what) {
    difference = path + ": " + what;
    return false;
  }

  template <typename Dump>
  static Bytes bytesOf(Dump dump) {
    palvoren::PrimitiveOperatorLE op;
    dump(op);
    return Bytes(op.getBuffer().data(), op.getBuffer().data() + op.getBuffer().getSize());
  }

  bool object(const palvoren::Object* a, const palvoren::Object* b, const std::string& path) {
    if (a == nullptr || b == nullptr) return a == b || differ(path, "one link is null");
    auto seen = m_map.find(a);
    if (seen != m_map.end()) return seen->second == b || differ(path, "links to another record");
    m_map[a] = b;
    if (a->getClass() == nullptr || b->getClass() == nullptr ||
        std::string(a->getClass()->getClassName()) != b->getClass()->getClassName()) {
      return differ(path, "classes differ");
    }
    for (const palvoren::ClassObject* c = a->getClass(); c != nullptr; c = c->getSuperClass()) {
      for (const palvoren::FieldObject* f = c->getFirstField(); f != nullptr; f = f->getNext()) {
        if (ignored.count(f->getFieldName()) != 0) continue;
        if (!field(f, a, b, path + "." + f->getFieldName())) return false;
      }
    }
    return true;
  }

  bool field(const palvoren::FieldObject* f, const palvoren::Object* a, const palvoren::Object* b,
             const std::string& path) {
    if (auto* v = dynamic_cast<const palvoren::PrimitiveFieldAbstract*>(f)) {
      const Bytes x = bytesOf([&](palvoren::PrimitiveOperator& op) { v->dump(a, op); });
      const Bytes y = bytesOf([&](palvoren::PrimitiveOperator& op) { v->dump(b, op); });
      return x == y || differ(path, "values differ");
    }
    if (auto* v = dynamic_cast<const palvoren::ArrayFieldAbstract*>(f)) {
      const int n = v->getArraySize(a);
      if (n != v->getArraySize(b)) return differ(path, "counts differ");
      for (int i = 0; i < n; ++i) {
        const Bytes x = bytesOf([&](palvoren::PrimitiveOperator& op) { v->dumpByIndex(a, i, op); });
        const Bytes y = bytesOf([&](palvoren::PrimitiveOperator& op) { v->dumpByIndex(b, i, op); });
        if (x != y) return differ(path + "[" + std::to_string(i) + "]", "values differ");
      }
      return true;
    }
    if (auto* l = dynamic_cast<const palvoren::ObjectFieldAbstract*>(f)) {
      return object(l->get(a), l->get(b), path);
    }
    if (auto* l = dynamic_cast<const palvoren::ObjectArrayFieldAbstract*>(f)) {
      const int n = l->getArraySize(a);
      if (n != l->getArraySize(b)) return differ(path, "counts differ");
      for (int i = 0; i < n; ++i) {
        if (!object(l->getByIndex(a, i), l->getByIndex(b, i), path + "[" + std::to_string(i) + "]")) return false;
      }
      return true;
    }
    return differ(path, "a field of no known kind");
  }

  std::map<const palvoren::Object*, const palvoren::Object*> m_map;
};

}  // namespace recordtest
