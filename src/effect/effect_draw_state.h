// The render-state vocabulary the effect passes draw with, on the calling thread's render context: shading
// type, cull mode, blend preset, depth mode, a shader pair or a vertex and pixel program of the shader set
// by name, texture slots, the draw constants (vertex registers from 224) and the effect constants (pixel
// registers from 208), and the state of one five-tap blur pass.
#pragma once

#include <cstdint>

namespace effect_draw {

constexpr uint32_t kDrawConstantRegister = 224;
constexpr uint32_t kEffectConstantRegister = 208;
// The screen mask's value, in all four lanes, past the sixteen effect constants the grading fills.
constexpr uint32_t kMaskValueRegister = 224;

// The shading type: the draw-parameter word the pixel stage reads (effects use 7, copies and blurs 0).
void SetShadingType(uint32_t type);
// 0 back faces culled, 2 no culling.
void SetCullMode(uint32_t mode);
// The low four bits select the preset.
void SetBlendPreset(uint32_t preset);
// 1 test without write, 3 no depth test.
void SetDepthMode(uint32_t mode);
// The vertex and pixel shaders of the shader-set effect of that name; false when there is none (the state
// is left as it was).
bool SetShaderPair(const char* effect);
// The shader-set vertex and pixel programs of those names; false when either is missing.
bool SetPrograms(const char* vertexProgram, const char* pixelProgram);
bool SetVertexProgram(const char* vertexProgram);
void SetTexture(uint32_t slot, int32_t texture);
// count rows of four floats into vertex registers 224 on, or pixel registers 208 on.
void SetDrawConstants(const float (*rows)[4], uint32_t count);
void SetEffectConstants(const float (*rows)[4], uint32_t count);
// The screen mask's value word, unchanged, in the four lanes of the mask register.
void SetMaskValue(uint32_t value);

// The effect slot, vertex slot or pixel slot of a shader-set name, or -1.
int32_t FindEffectSlot(const char* name);
int32_t FindVertexSlot(const char* name);
int32_t FindPixelSlot(const char* name);

// The render backend's screen-copy vertex stage with the shader-set pixel program of that name; false when
// the program is missing (the state is left as it was).
bool SetScreenCopyPixelProgram(const char* pixelProgram);

// The built-in 2-D vertex stage with the built-in pixel stage that draws the vertex colour alone, or the one
// that multiplies the texture of slot 0 by it.
constexpr uint16_t kScreenColourPixelStage = 3;   // "sys_diffuse"
constexpr uint16_t kScreenTexturePixelStage = 1;  // "sys_modulatealpha"
void SetScreenColourShaders();
void SetScreenTextureShaders();

}  // namespace effect_draw

// Copies the three rows of a draw-parameter record (sample offsets, then the weights InitEffectDrawParams
// fills) into vertex registers 224-226 and binds the five-tap blur "fx_wblur5".
void SetBlurPassState(const float (*rows)[4]);
