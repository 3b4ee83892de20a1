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

// The system shader table: eleven vertex and nine pixel shaders for 2-D, debug and utility drawing, and
// one effect. Those the graphics context's built-in set carries under the same name are shared with it
// (one more reference each); the others are made from images of their own. Handle 0: not made.
constexpr uint32_t kSystemVertexShaderCount = 11;
constexpr uint32_t kSystemPixelShaderCount = 9;
extern const char* const kSystemVertexShaderNames[kSystemVertexShaderCount];
extern const char* const kSystemPixelShaderNames[kSystemPixelShaderCount];
extern const gs_builtin_image kSystemExtraVertexImages[1];
extern const gs_builtin_image kSystemExtraPixelImages[4];
struct gs_system_shader_set {
    uint64_t vertex[kSystemVertexShaderCount];
    uint64_t pixel[kSystemPixelShaderCount];
    uint64_t effect;  // the built-in default effect, shared with the built-in set when that carries it
};
extern gs_system_shader_set g_system_shaders;
// Makes the table's shaders (after the constant groups) and registers the groups of those it made;
// releases every one of them.
void gs_create_system_shader_table();
void gs_release_system_shader_table();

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
