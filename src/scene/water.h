// The water of a stage: the reflection plane that pass 6 mirrors the world in, the water level, the wave
// scroll, and the ripple manager that keeps the disturbances objects make when they touch the water.
#pragma once

#include <cstdint>

class CRippleManager;
class CRenderTexture;
namespace vqd {
struct cgs_model;
struct cgs_model_part;
}  // namespace vqd

constexpr uint32_t kRippleTextureSize = 512;
constexpr uint32_t kRippleClearColour = 0x00000080;  // a flat height field
constexpr uint32_t kRippleEffect = 20;                // "fx_ripple" in the shader set
constexpr uint32_t kRippleDiscEffect = 21;            // "fx_ripple2"

// One ripple, in insertion order.
struct RippleRecord {
    float position[4];
    float radius;
    float strength;
    int32_t age;
    int32_t oneShot;
    RippleRecord* next;
};

class WaterState {
public:
    static void EnableReflection(int32_t requester);
    static void DisableReflection(int32_t requester);
    static bool HasReflection();
    // The mirror matrix of the plane n . p + d = 0 (row vectors); no effect without a reflection.
    static void SetReflectionPlane(float nx, float ny, float nz, float d);
    static int32_t GetReflectionMatrix(float* out16);
    static void SetWaterLevel(float y);
    static float GetWaterLevel();
    // Speeds per second; stored per frame (divided by 60).
    static void SetWaveScroll(float xPerSecond, float zPerSecond);
    static const float* GetWaveScroll();
    static int32_t IsWaveScrollOn();
    static void SetRippleAreaSize(float size);
    static float GetRippleAreaSize();
    // The reflection camera's data (sixteen words the camera code reads back); null clears it. Both do
    // nothing without a reflection; the getter answers whether a camera is set.
    static void SetReflectionCamera(const uint32_t* block);
    static int32_t GetReflectionCamera(uint32_t* out);
    // With a reflection: target 9's image on pixel slot 10 and the ripple scale in pixel register 209.
    static void BindReflectionTexture();
    // The refracting water surface of the stage: while it exists, the current image is copied into target
    // 11 and bound to pixel slot 9 for the water shaders.
    static void CreateSurfaceObject();
    static void DeleteSurfaceObject();
    static bool HasSurfaceObject();
    static void BindRefractionTexture();
    // Forgets everything (stage unload).
    static void Reset();
};

class CRippleManager {
public:
    virtual ~CRippleManager();
    static void Create();
    static void Destroy();
    static CRippleManager* Get();
    // 1 when added; refused when the point is above the water level.
    static int32_t AddRipple(const float* position, float radius, float strength, int32_t oneShot);
    // Where the segment crosses the level; refused when both ends are on one side.
    static int32_t AddRippleCrossing(const float* from, const float* to, float radius, float strength, int32_t oneShot);
    // The circle in which the sphere cuts the water plane; refused when it does not reach it.
    static int32_t AddRippleSphere(const float* centre, float radius, float strength, int32_t oneShot);
    // One simulation step: ripples age (new ones are drawn first); aged and one-shot ripples leave.
    static void Step();
    static void ClearRipples();
    static uint32_t RippleCount();
    static const RippleRecord* FirstRipple();
    // Puts the current texture's area in front of the camera (eye towards target, 16-bit field of view),
    // with a small random jitter.
    static void MoveArea(const float* eye, const float* target, int32_t angle);
    static void SetForwardOffset(float offset);
    // The current texture for the water shaders: its centre and scale in vertex register 224, pixel slot 8.
    static void BindHeightTexture();
    // The current texture's id, or -1.
    static int32_t GetHeightTexture();

    // A cut-scene's ripple camera, which is the reflection's: Request creates the manager (heap category
    // INSTANCE) when it does not exist and asks for the reflection as requester 0, or 1 with flag 1.
    // SetSecondaryView hands the reflection a 64-byte camera record, or with null takes it away; nothing
    // without a reflection. ReleaseSecondaryView (1) drops requester 1's hold, (0) requester 0's.
    static void Request(int32_t flag);
    static void SetSecondaryView(const void* record64);
    static void ReleaseSecondaryView(int32_t flag);

    CRenderTexture* m_textures[3] = {};
    uint32_t m_current = 0;
    // The ripples' strength, set by the timelines' ripple-strength elements.
    float m_strength = 1.0f;
    float m_centres[3][4] = {};
    float m_forwardOffset = 0.0f;
    RippleRecord* m_first = nullptr;
    RippleRecord* m_last = nullptr;
};

// Pixel register 208 := (1 / width, 1 / height) of the material's first two textures (an index above 32,766,
// or one outside the model's table, counts as no texture and gives 0).
void SetTextureSizeConstants(const vqd::cgs_model* model, const vqd::cgs_model_part* material,
                             float* written = nullptr);

// The colour of a ripple's disc: a new ripple (age 0) pushes the field down by (1 - strength) x 128 in blue,
// a leaving one (age 3) lifts it to 128 + 127 x strength; green and alpha full.
uint32_t RippleDiscColour(int32_t age, float strength);
