// The capability groups of the GL and GLX drivers, as one list each, in the
// order the loader examines them. Engine and game test a group's flag before
// they use the feature (ov::g_glh_helper.has(GLCap::multi_texture)).
#pragma once

#include "base/platform/Types.h"

namespace ov {

// Each user passes a macro as X, which is applied to the names in turn, so the enum and the count
// below come from one list and cannot drift apart. A new group is added here only; its place
// decides its number and moves those after it.
#define OV_GL_CAPABILITIES(X)                                                                \
  X(texture_object) X(blend_color) X(polygon_offset) X(texture_lod) X(blend_minmax)          \
  X(draw_range_elements) X(multi_texture) X(transpose_matrix) X(multisample)                 \
  X(texture_env_add) X(texture_cube_map) X(texture_compression) X(point_parameters)          \
  X(texture_env_combine) X(texture_env_crossbar) X(depth_texture) X(shadow)                  \
  X(blend_func_separate) X(window_pos) X(vertex_program) X(fragment_program)                 \
  X(vertex_buffer_object) X(occlusion_query) X(shader_objects) X(vertex_shader)              \
  X(fragment_shader) X(texture_non_power_of_two) X(point_sprite) X(fragment_program_shadow)  \
  X(draw_buffers) X(texture_rectangle) X(color_buffer_float) X(half_float_pixel)             \
  X(texture_float) X(pixel_buffer_object) X(abgr) X(copy_texture) X(vertex_array)            \
  X(texture_filter_anisotropic) X(blend_equation_separate) X(framebuffer_object)             \
  X(packed_depth_stencil) X(NV_texture_env_combine4) X(NV_fence) X(NV_vertex_program)        \
  X(NV_multisample_filter_hint) X(NV_half_float) X(NV_primitive_restart)                     \
  X(NV_gpu_program_parameters) X(NVX_instanced_arrays) X(ATI_texture_env_combine3)        \
  X(separate_shader_objects)

// Values follow the list from 0: texture_object is 0, blend_color 1. The u8 base leaves room for
// 256 groups.
enum class GLCap : u8 {
#define OV_CAP_ENUM(name) name,
  OV_GL_CAPABILITIES(OV_CAP_ENUM)
#undef OV_CAP_ENUM
};
#define OV_CAP_COUNT(name) +1
// Expands to 0 +1 +1 ..., one step per name, so the count is a compile-time constant, one above
// the last enumerator.
constexpr unsigned kGLCapCount = 0 OV_GL_CAPABILITIES(OV_CAP_COUNT);

#define OV_GLX_CAPABILITIES(X) X(swap_control) X(video_sync) X(fbconfig) X(pbuffer)

// Numbered separately from GLCap, from swap_control as 0 to pbuffer as 3.
enum class GLXCap : u8 {
#define OV_CAP_ENUM(name) name,
  OV_GLX_CAPABILITIES(OV_CAP_ENUM)
#undef OV_CAP_ENUM
};
// Uses OV_CAP_COUNT a second time, so that macro may be undefined only after this line.
constexpr unsigned kGLXCapCount = 0 OV_GLX_CAPABILITIES(OV_CAP_COUNT);
#undef OV_CAP_COUNT

}  // namespace ov
