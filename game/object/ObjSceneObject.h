// VrbObjModuleSceneObject: the model and animation sequencer that animated
// game objects embed. Scripts read its named nodes' world matrices (a gun
// follows a character's wrist, a camera target its chest) and set its
// one-shot motion flag.
//
// Stand-in: what it leaves out. No model, animation or sequences: the
// module remembers the model's name, and every node asked for by name is a
// node of its own whose world matrix follows the body's (setWorldMatrix),
// so whatever follows it stays where the object is.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Node.h"

class VrbObjModuleSceneObject {
 public:
  VrbObjModuleSceneObject() = default;
  virtual ~VrbObjModuleSceneObject() = default;
  VrbObjModuleSceneObject(const VrbObjModuleSceneObject&) = delete;
  VrbObjModuleSceneObject& operator=(const VrbObjModuleSceneObject&) = delete;

  // The model (a scene database name; null keeps none).
  void initSceneObject(const char* model) { m_model = model != nullptr ? model : ""; }
  // The node of that name, made on first request; null for a null name.
  // The node lives as long as the module.
  ov::_sSceneNode* getSceneNode(const char* name);
  // Places the model: every node's world matrix follows.
  void setWorldMatrix(const ov::_sSerial::_sMatrix34* matrix);
  const ov::_sSerial::_sMatrix34* getWorldMatrix() const { return &m_matWorld; }
  const std::string& getModel() const { return m_model; }

  bool m_bOneShotMotion = false;  // play the next motion once

 private:
  struct Node {
    std::string name;
    std::unique_ptr<ov::_sSceneNode> node;
  };
  std::string m_model;
  ov::_sSerial::_sMatrix34 m_matWorld = ov::_sSerial::_sMatrix34::unit;
  std::vector<Node> m_nodes;
};
