// The presentation objects in the main object's start-up order: main object,
// camera manager (init), light manager (init), render layers, shader frame
// (initialize); torn down in reverse, globals cleared. Header only.
#pragma once

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/Shader.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace vrtest {

struct PresentationStack {
  // kWindow: the shader frame is set up as before a GL context exists, so it
  // makes no render targets and the layers draw straight into the window
  // (tests of what the layers draw). kRenderTargets: the real frame, the 3D
  // layers into the back buffer and the post effects into the window.
  enum Targets { kWindow, kRenderTargets };
  explicit PresentationStack(Targets targets = kWindow) {
    g_pAcpMain = &main;
    main.m_pCameraManager = new acpCameraManager;
    main.m_pCameraManager->init();
    main.m_pLightManager = new acpLightManager;
    main.m_pLightManager->init();
    g_pSceneManager = new VRBSceneManager;
    g_pShader = new acpShader;
    const GLXContext context = ov::g_hGLContext;
    if (targets == kWindow) ov::g_hGLContext = nullptr;
    g_pShader->initialize();
    ov::g_hGLContext = context;
  }
  ~PresentationStack() {
    delete g_pShader;
    g_pShader = nullptr;
    delete g_pSceneManager;
    g_pSceneManager = nullptr;
    delete main.m_pLightManager;
    delete main.m_pCameraManager;
    g_pAcpMain = nullptr;
  }
  PresentationStack(const PresentationStack&) = delete;
  PresentationStack& operator=(const PresentationStack&) = delete;

  acpCameraManager& cameras() { return *main.m_pCameraManager; }
  ov::_sSceneManager* layer(int n) { return g_pSceneManager->m_pSceneManager[n]; }
  // The main object's frame steps of the presentation: cameras, lights,
  // layers' begin, shader frame.
  void frame() {
    cameras().start();
    cameras().attach();
    cameras().exec();
    main.m_pLightManager->exec();
    g_pSceneManager->begin();
    g_pShader->execute();
  }
  // The engine's draw phase without drawing: every list emptied and the
  // packet pool rewound.
  void drawn() {
    for (int n = 1; n < VRBSceneManager::kLayers; ++n) layer(n)->initializePacketList();
    ov::_sScene::initializePacket();
  }
  // The engine's own draw phase over the do-nothing GL: every begun layer
  // executes its packets (the draw adds its pass markers to the list) and
  // ends its list, and the packet pool is rewound.
  void draw() {
    const u32 flags = ov::_sSystem::ulFlags;
    ov::_sSystem::ulFlags |= ov::_sSystem::FLAG_GRAPHICS_READY;
    ov::_sScene::execute();
    ov::_sSystem::ulFlags = flags;
  }

  acpMain main;
};

}  // namespace vrtest
