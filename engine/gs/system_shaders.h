// The post-processing members of the system shader set: the FXAA pixel shader, the CMAA2 and CAS compute
// shaders and the ASSAO pixel shaders, created at render start-up (their handles go to the
// post-processing block) and released at shutdown. The 2-D, debug and utility stages and effects are the
// built-in shader set's (builtin_shader.h).
#pragma once

#include <cstdint>

#include "engine/gs/builtin_shader.h"

namespace vqd {

constexpr uint32_t kPostfxPixelCount = 9;    // "sys_fxaa", then the eight ASSAO shaders
constexpr uint32_t kPostfxComputeCount = 6;  // four CMAA2 shaders, then the two CAS shaders

extern const char* const kPostfxPixelNames[kPostfxPixelCount];
extern const char* const kPostfxComputeNames[kPostfxComputeCount];
extern const gs_builtin_image kPostfxPixelImages[kPostfxPixelCount];
extern const gs_builtin_image kPostfxComputeImages[kPostfxComputeCount];

// Creates them in table order; one that cannot be made leaves its handle 0 and the start-up goes on.
void gs_create_postfx_shaders();
// Enters the constant groups of the built-in vertex and pixel stages and of the built-in effects. The
// graphics context makes them before the render backend builds the groups, so this runs right after the
// groups are built; a slot without a stage is passed over.
void gs_register_builtin_shader_constants();
void gs_release_postfx_shaders();

}  // namespace vqd
