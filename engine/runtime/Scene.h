// _sScene: the engine's static scene object. It owns the process-wide scene
// tables (scene database slots, scene managers, lights), starts and stops the
// graphics (window, primary frame buffer and context, extensions, frame
// pacing), runs the frame's draw phase and ends every frame with the frame
// wait and buffer swap.
//
// Thread rules: main thread only (the thread that holds the GL context).
#pragma once

#include "base/platform/Types.h"
#include "base/reflection/String.h"
#include "base/reflection/Tree.h"

namespace ov {

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
class _sTextureImage;
}
class _sSceneManager;
class _sLight;
class _sShaderManager;
class _sSceneFrameBuffer;

// Start-up parameters of the scene; nothing reads them.
struct _sSceneInitParam {};

class _sScene {
 public:
  static constexpr u32 kSceneDatabaseSlots = 512;
  static constexpr u32 kSceneManagers = 48;
  static constexpr u32 kLights = 256;

  // Render-setting enumerations; their GL equivalents are _sRender's tables.
  enum BLEND_MODE : u32 { BLEND_ADD, BLEND_SUB, BLEND_REVSUB, BLEND_MIN, BLEND_MAX };
  enum BLEND_FACTOR : u32 {
    BLEND_ZERO, BLEND_ONE, BLEND_SRC_COLOR, BLEND_INV_SRC_COLOR, BLEND_SRC_ALPHA,
    BLEND_INV_SRC_ALPHA, BLEND_DST_COLOR, BLEND_INV_DST_COLOR, BLEND_DST_ALPHA,
    BLEND_INV_DST_ALPHA, BLEND_SRC_ALPHA_SATURATE, BLEND_CONSTANT_COLOR,
    BLEND_INV_CONSTANT_COLOR
  };
  enum CMP_KIND : u32 {
    CMP_NEVER, CMP_ALWAYS, CMP_EQUAL, CMP_NOTEQUAL, CMP_LESS, CMP_LEQUAL, CMP_GREATER,
    CMP_GEQUAL, CMP_LESS2, CMP_LEQUAL2, CMP_GREATER2, CMP_GEQUAL2
  };
  enum CULL_MODE : u8 { CULL_FRONT, CULL_BACK, CULL_NONE };
  enum DEPTHBUFFER_KIND : u32 { DEPTHBUFFER_NONE, DEPTHBUFFER_ON, DEPTHBUFFER_ON2 };
  enum STENCIL_OP_MODE : u32 {
    STENCIL_KEEP, STENCIL_ZERO, STENCIL_REPLACE, STENCIL_INCR_WRAP, STENCIL_DECR_WRAP,
    STENCIL_INVERT, STENCIL_INCR, STENCIL_DECR
  };
  enum FOG_KIND : u32 { FOG_NONE, FOG_LINEAR, FOG_EXP, FOG_EXP2 };
  enum PRIMITIVE_TYPE : u32 {
    PRIM_POINTS, PRIM_LINES, PRIM_LINE_STRIP, PRIM_TRIANGLES, PRIM_TRIANGLE_STRIP,
    PRIM_TRIANGLE_FAN, PRIM_QUADS, PRIM_LINE_LOOP, PRIM_QUAD_STRIP
  };
  // Texture formats 0..26; _sRender::format_table gives the GL internal format.
  enum TEXTURE_FORMAT : u32 {
    TEXFMT_RGB5, TEXFMT_RGBA8, TEXFMT_RGBA4, TEXFMT_RGB5_A1, TEXFMT_LUMINANCE8_ALPHA8,
    TEXFMT_INTENSITY8, TEXFMT_DXT1, TEXFMT_DXT1_2, TEXFMT_DXT3, TEXFMT_DXT3_2, TEXFMT_DXT5,
    TEXFMT_DXT1_3, TEXFMT_ALPHA8, TEXFMT_INDEX8, TEXFMT_DEPTH16, TEXFMT_DEPTH32, TEXFMT_RGB8,
    TEXFMT_INDEX4, TEXFMT_R16F, TEXFMT_RG16F, TEXFMT_RGBA16F, TEXFMT_R32F, TEXFMT_RG32F,
    TEXFMT_RGBA32F, TEXFMT_DEPTH24, TEXFMT_DEPTH24_STENCIL8, TEXFMT_RGB8_2
  };

  using SceneDatabaseMap = palvoren::Tree<palvoren::String, _sSerial::_sSceneDatabase*>;
  using CallbackProc = void (*)(void* data);

  static _sSerial::_sSceneDatabase* pSceneDatabaseList[kSceneDatabaseSlots];
  static SceneDatabaseMap* pMapSceneDatabase;
  static _sSceneManager* pSceneManagerList[kSceneManagers];
  static _sLight* pLightList[kLights];
  static _sSceneManager* pCurrentSceneManager;
  static _sShaderManager* pShaderManager;
  static _sSceneFrameBuffer* _pPrimaryFrameBuffer;
  static bool _bIsUseFBO;
  static u32 ulFSAASample;
  static u32 ulFSAASampleQuality;
  static CallbackProc pPreSceneCallbackProc;
  static void* pPreSceneCallbackData;
  static CallbackProc pPostSceneCallbackProc;
  static void* pPostSceneCallbackData;
  static bool bPacketOverflow;
  static bool bPacketOverflowIgnore;
  static f32 fTextureLODBiasBase;
  static f32 fZBufferFar;
  static f32 fZBufferNear;

  // Starts the graphics: window, primary frame buffer with the GL context,
  // extensions, render state, frame pacing. `param` is not read. Sets
  // _sSystem::FLAG_GRAPHICS_READY on success; on failure sets
  // _sSystem::kStartFailedFlags, reports why through the diagnosis and leaves
  // nothing of the graphics behind.
  static void initializeGraph(_sSceneInitParam* param);
  // Releases the primary frame buffer (and with it the context), restores the
  // display mode after full screen, and clears FLAG_GRAPHICS_READY.
  static void terminateGraph();
  // Clears the scene tables, makes an empty database name map and rewinds
  // the packet pool.
  static void initialize();
  // Ends every registered scene manager, kills every scene database in the
  // slots (placeholders included), then empties and deletes the name map.
  static void terminate();
  // The shader manager starts and stops here. Without GLSL shader objects no
  // manager is made. A failed start (missing sources or caches, a program
  // that does not compile) is reported on standard error and the console,
  // naming the file and VUD_DIR; the manager stays with what it loaded.
  static void initializeShader();
  static void terminateShader();

  // Return the system flag word.
  static u32 beginGraph();
  static u32 endGraph();
  // The draw phase: pre-scene callback; every scene manager whose packet
  // list was begun in the last game phase, from 47 down to 0, draws its
  // sorted packets and empties its list (its time in
  // _sSystem::ulSceneGraphTime, 0 for the others); the debug overlay; the
  // immediate primitives' buffers rewound; the window as render target with
  // a full viewport; the packet pool rewound; post-scene callback. Does
  // nothing while the graphics are not up. Defined with the scene managers
  // (engine/system), so a program that calls it links that library.
  static void execute();
  // Nothing, and the window as render target with a full viewport. Nothing
  // in the engine calls them.
  static void executeStart();
  static void executeEnd();
  // Rewinds the render packet pool (ScenePacket.h).
  static void initializePacket();
  // Enters and leaves the state for drawing immediate geometry in screen
  // space from inside the draw phase (callback packets, the debug overlay):
  // screen matrices, no depth bias, texturing off, white material colour, no
  // culling, alpha blending of the source alpha, no fog, no depth test or
  // writes, no alpha test, UV animation of unit 0 reset; on leaving, the
  // state the manager's packets expect (front faces culled, depth test by
  // the camera's kind, with writes outside the transparent pass, the alpha
  // test at 254 or, in the transparent pass, blending and the test at 4) and
  // no program. Defined with the scene managers (engine/runtime/scene).
  static void initializeDirectRender();
  static void terminateDirectRender();

  // Occlusion queries (samples passed). createOcclusionQuery is false for a
  // null output or when no query name was made; getOcclusionResult waits for
  // the query's result.
  static bool createOcclusionQuery(u32* outId);
  static void destroyOcclusionQuery(u32 id);
  static void startOcclusionQuery(u32 id);
  static void endOcclusionQuery(u32 id);
  static u32 getOcclusionResult(u32 id);

  // Four words, all 0: the engine keeps no memory statistics.
  struct MemoryInfo {
    u32 value[4];
  };
  static MemoryInfo getMemoryInfo();
  // The end of a frame: counts it, waits as the pacing method says, swaps.
  // Does nothing while FLAG_GRAPHICS_READY is clear.
  static void waitFrame();

  // A null procedure turns the callback off.
  static void setPreSceneCallBack(CallbackProc proc, void* data);
  static void setPostSceneCallBack(CallbackProc proc, void* data);
  // Slots outside 0..511 are refused.
  static void setSceneDatabase(u32 slot, _sSerial::_sSceneDatabase* database);
  // The step of terminate that kills every scene database left in the slots.
  // The databases live in a folder above this one (engine/database), whose
  // library installs it when the program starts; without it terminate only
  // reports and clears occupied slots. Returns the step it replaces.
  using SceneDatabaseRelease = void (*)();
  static SceneDatabaseRelease setSceneDatabaseRelease(SceneDatabaseRelease release);
  // The step of terminate that ends each registered scene manager (its
  // terminate), installed the same way by the scene managers' library
  // (engine/runtime/scene); without it terminate reports and clears the
  // slots. Returns the step it replaces.
  using SceneManagerRelease = void (*)(_sSceneManager* manager);
  static SceneManagerRelease setSceneManagerRelease(SceneManagerRelease release);
  static void setFSAASampleQuality(u32 quality);
  static u32 getFSAASampleQuality() { return ulFSAASampleQuality; }
  static void setIsUseFBO(bool on) { _bIsUseFBO = on; }

  // Textures made at run time. These are defined with the texture records
  // (engine/database), so a program that calls them links that library.
  // GL context current, main thread.
  //
  // A render target's texture: GL storage without contents of the format
  // (depth formats 14, 15, 24, 25 as depth textures, 25 with packed stencil
  // when the driver has it), the record made a render-target description
  // (flags 0x24 colour, 0x3C depth) with its sampler set. False, with a
  // console message, for a null texture or a format the driver cannot make.
  static bool createRenderTexture(_sSerial::_sTexture* texture, u32 width, u32 height, u32 format);
  // Deletes the render target's GL texture (terminate). Null does nothing.
  static void destroyRenderTexture(_sSerial::_sTexture* texture);
  // A texture filled from the CPU: a zeroed lock buffer of width x height x 4
  // bytes (the record's, freed by destroyTexture) uploaded as RGBA bytes,
  // clamped, linear, one level. The depth formats 14 and 15 only set the
  // GL target. False as createRenderTexture.
  static bool createTexture(_sSerial::_sTexture* texture, u32 width, u32 height, u32 format);
  // terminate, then frees the lock buffer. Null does nothing.
  static void destroyTexture(_sSerial::_sTexture* texture);
  // A texture and its image read from a DDS file (or a buffer): on success
  // both are stored in the out parameters, each with one reference for the
  // caller, and the texture has the image's GL texture. On failure nothing
  // is left behind and the out parameters are untouched: an unreadable file
  // prints "[_sScene] err: can not open texture file[<path>]" on standard
  // output; an image that cannot become a GL texture is reported on the
  // console. Null out parameters are refused.
  static bool createTextureFromFile(const char* path, _sSerial::_sTexture** outTexture,
                                    _sSerial::_sTextureImage** outImage);
  static bool createTextureFromMemory(const void* buffer, u32 size, _sSerial::_sTexture** outTexture,
                                      _sSerial::_sTextureImage** outImage);

 private:
  static void waitMain();
  static void applyMultisampleFilterHint();
  // The swap interval last given to GLX.
  static u32 nOldRate;
  static SceneDatabaseRelease pSceneDatabaseRelease;
  static SceneManagerRelease pSceneManagerRelease;
};

// True when the engine waits for the vertical blank itself (the environment
// variable "__GL_SYNC_TO_VBLANK" was unset at graphics start).
extern bool g_bUseUserVideoSyncControl;

}  // namespace ov
