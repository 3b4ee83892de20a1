// The shader stages and effects the program carries for 2-D drawing, the debug font, depth copies and the
// debug primitives: registered once at graphics start-up under fixed handles (vertex stages 1-22, pixel
// stages 0x10000-0x170000, twelve effect slots and three effects made of stages) and released at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

// A built-in image: KVLZ-packed (unpacked into a 32 KB buffer first) or used as it is.
struct gs_builtin_image {
    const uint8_t* data;
    size_t size;
};

constexpr uint32_t kBuiltinVertexStages = 22;
constexpr uint32_t kBuiltinPixelStages = 23;
constexpr uint32_t kBuiltinEffects = 12;
constexpr uint32_t kBuiltinUnpackBytes = 32768;
constexpr uint64_t kBuiltinSimplePixelHandle = 0x140000;
// Stages by number: registered first, a stage's number is its slot (1 for the first of its kind).
constexpr uint16_t kBuiltinVertex2dNoColor = 6;     // "sys_2d_no_color": position and texture coordinate
constexpr uint16_t kBuiltinVertex2d0NoColor = 7;    // "sys_2d0_no_color": position only
constexpr uint16_t kBuiltinPixelDecal = 5;          // "sys_decal": the texture as it is
constexpr uint16_t kBuiltinPixelDepthResolve = 12;  // "sys_depth_resolve": the depth of slot 0 written as depth
constexpr uint64_t kBuiltinSimpleVertexHandles[3] = {8, 19, 20};

extern const char* const kBuiltinVertexStageNames[kBuiltinVertexStages];
extern const char* const kBuiltinPixelStageNames[kBuiltinPixelStages];
extern const char* const kBuiltinEffectNames[kBuiltinEffects];
extern const gs_builtin_image kBuiltinVertexImages[kBuiltinVertexStages];
extern const gs_builtin_image kBuiltinPixelImages[kBuiltinPixelStages];
extern const gs_builtin_image kBuiltinEffectImages[kBuiltinEffects];

// The bytes to register: the image itself, or its unpacked form in `scratch` (kBuiltinUnpackBytes);
// null when a packed image does not unpack.
const uint8_t* gs_builtin_image_unpack(const gs_builtin_image& image, uint8_t* scratch, size_t* size);

// Registers the stages and effects; with skip_default effect slot 0 ("default") stays empty. 0, or
// E_FAIL when an image was refused (what was made stays, for the release to take back).
int32_t gs_register_builtin_shaders(bool skip_default);
// Releases the three stage-made effects, the effect slots and the stages, clearing each slot.
void gs_release_builtin_shaders();

}  // namespace vqd
