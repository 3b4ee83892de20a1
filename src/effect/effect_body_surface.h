// What the body effects share: the bone coverage model (a coverage vector and a threshold per bone), the
// redraw of a human's skinned sections with effect shaders through the vertex-format adapters, the texture
// mask by texture-name suffix, and the human queries the body passes gate on.
#pragma once

#include <cstddef>
#include <cstdint>

class CHumanDraw;
class CHumanMesh;
class Human;
namespace vqd {
struct cgs_model;
struct cgs_model_mesh;
struct cgs_model_part;
}  // namespace vqd

// At most this many bones take part in a body effect; larger skeletons are refused.
constexpr uint32_t kBodyMaxBones = 128;
// Coverage registers a section's palette may fill (vertex registers 224-255).
constexpr uint32_t kBodyMaxPaletteRegisters = 32;
// Sections collected per mesh and pass.
constexpr uint32_t kBodyMaxSections = 96;
// Pieces a draw hands over when it chooses them: the sections of eight full meshes.
constexpr uint32_t kBodyMaxPieces = 8 * kBodyMaxSections;
constexpr float kBodyEpsilon = 1.1920929e-7f;

// The three mesh vertex formats the body effects redraw.
constexpr uint64_t kBodyFormatA = 0x418001FC3ull;
constexpr uint64_t kBodyFormatB = 0x41800FFC3ull;
constexpr uint64_t kBodyFormatC = 0x41FE0FFC3ull;

// A shared 15-bit generator step as a value in [0, 1].
float BodyRandom();

// Hidden (entity flag bit 24) or not seen in the main view this frame.
bool BodyHumanHidden(const Human* human);
// The product of the human's fade and opacity while its first module lets it draw (ForwardToModule),
// else 0.
float BodyHumanDrawAlpha(const Human* human);

// The skeleton of a draw: its bone count (0 without one) and a bone's parent (0xFFFF for none) and rest
// translation.
uint32_t BodySkeletonBones(const CHumanDraw* draw);
uint16_t BodyBoneParent(const CHumanDraw* draw, uint32_t bone);
void BodyBoneRest(const CHumanDraw* draw, uint32_t bone, float out[3]);

// A bone's world position and world rotation (rows: the bone's axes in world space) from the human's
// motion: the motion's model matrix times the bone's model-space matrix. False without a motion or pose, or
// for a bone outside the pose.
bool BodyBoneWorld(Human* human, uint32_t bone, float position[3], float rotation[3][3]);
// The motion's model matrix times the bone's model-space matrix, as a 4x4 row-vector matrix.
bool BodyBoneWorldMatrix(Human* human, uint32_t bone, float out[4][4]);

// Normalises v in place; the fallback when its length is kBodyEpsilon or less. Returns the length.
float BodyNormalize(float v[3], const float fallback[3]);

// The coverage vectors of a fading human: every threshold w moved to rest + (w - rest) x alpha. The rest of
// bone i is read at rests + i x stride bytes.
void BodyFadeCoverage(const float (*coverage)[4], const void* rests, size_t stride, uint32_t count, float alpha,
                      float (*out)[4]);

// The section redraw: which adapter each of the three formats uses (-1: the format is skipped), the vertex
// shader, the coverage vectors copied per palette bone (null: none) and the texture mask (null: every
// texture drawn). A section whose first texture index has mask byte 0 is skipped.
struct BodySectionStyle {
    int32_t adapters[3] = {0, 1, 2};
    const char* vertexShader = nullptr;
    const float (*coverage)[4] = nullptr;
    uint32_t coverageCount = 0;
    const uint8_t* mask = nullptr;
    uint32_t maskCount = 0;
    int32_t textureSlot = -1;  // >= 0: the section's first texture is bound there (slot 5 for the shock waves)
    // The draw chooses the pieces (CHumanDraw::CollectMeshPieces, which leaves out the cloth-driven parts);
    // otherwise every part's sections are drawn.
    bool drawChoosesPieces = false;
};
// Draws the sections of the draw's meshes for the current pass bits: at most kBodyMaxSections a mesh, or,
// when the draw chooses the pieces, at most kBodyMaxPieces in all. Returns the number of sections drawn.
uint32_t DrawBodySections(CHumanDraw* draw, const BodySectionStyle& style);
// The adapter a format takes under the style: -1 when it is skipped.
int32_t BodyAdapterFor(const BodySectionStyle& style, uint64_t format);

// The texture mask of a draw: one byte per texture of the first mesh with a texture table, 0 for a texture
// whose name ends with one of the suffixes. Null (count 0) when no mesh has textures or the allocation fails.
uint8_t* BuildBodyTextureMask(const CHumanDraw* draw, const char* const* suffixes, size_t suffixCount,
                              uint32_t* count);
// Whether a name of at most 30 characters (a full field ends after 30) ends with the suffix.
bool BodyNameEndsWith(const uint8_t* field, size_t fieldBytes, const char* suffix);
// Whether at least one mesh of the draw has a texture table.
bool BodyDrawHasTextures(const CHumanDraw* draw);
// The model of the draw's first mesh that has textures, or null.
const vqd::cgs_model* BodyTexturedModel(const CHumanDraw* draw);
