// The game's off-screen images by render-target id: the table of 38 render textures behind ids 0-37, the
// four special ids (39 none, 40 the current main target, 41 the other half of the main pair, 42 the 3-D
// work target), the screen sizes they are made at, the letterbox rows, and the rebuild that follows
// every window-size or settings change. One table exists at a time, reached through g_pRenderTarget;
// the static operations do nothing while it is absent.
#pragma once

#include <cstdint>

namespace vqd {
struct gs_depth_surface;
}

constexpr int32_t kRenderTargetCount = 38;
constexpr int32_t kRenderTargetNone = 39;
constexpr int32_t kRenderTargetMain = 40;
constexpr int32_t kRenderTargetOtherMain = 41;
constexpr int32_t kRenderTargetWork3D = 42;
constexpr uint32_t kRenderTargetFormat = 0x8110ED57;       // B8G8R8A8_UNORM
constexpr uint32_t kRenderTargetFloatFormat = 0x811093A9;  // R32_FLOAT

// The screen sizes the table is built at (shared with the frame and the window code).
struct ScreenSizesRecord {
    float renderSize[2];      // window size (at least 800 x 600) times the render scale
    float size2D[2];          // window size, at least 1280 x 720
    float renderSizeCopy[2];  // taken when the table is built
    float aspect;             // render width / render height
    float secondAspect;
    uint8_t letterbox;
    uint8_t mahjongWanted;
    uint8_t seaWanted;
    uint8_t golfWanted;
    uint8_t smallWindow;
    // Set by every rebuild: the next frame draws the normal pass order even when paused, and that
    // frame's end clears it.
    uint8_t forceRedraw;
    uint8_t tallWindow;
};
extern ScreenSizesRecord g_ScreenSizes;
// The window size the sizes were last computed from (what the shell applied).
extern float g_RenderTargetWindowSize[2];

// One render texture and the depth it owns or shares.
class CRenderTexture {
public:
    CRenderTexture(float width, float height, uint32_t format, uint32_t flags, uint32_t noDepth, const char* name);
    virtual ~CRenderTexture();
    CRenderTexture(const CRenderTexture&) = delete;
    CRenderTexture& operator=(const CRenderTexture&) = delete;

    int32_t m_colourId = -1;  // -1 when creation failed
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depthId = -1;  // receives copies of the depth buffer: its own, or the shared one's; -1 none
    vqd::gs_depth_surface* m_depthSurface = nullptr;
    // The depth texture is this record's own (released with it); a shared one belongs to its maker.
    uint8_t m_ownsDepth = 0;
};

struct RenderTargetDescriptor {
    float width, height;
    uint32_t format;
    uint32_t flags;
    uint32_t noDepth;
    const char* name;
};
// The descriptor of an id, with the screen-dependent sizes of the last build.
const RenderTargetDescriptor& RenderTargetDescriptorOf(int32_t id);

class CRenderTarget {
public:
    CRenderTarget();
    virtual ~CRenderTarget();
    CRenderTarget(const CRenderTarget&) = delete;
    CRenderTarget& operator=(const CRenderTarget&) = delete;

    // The record behind an id (null when absent or special without a record).
    CRenderTexture* GetTargetRecord(int32_t id) const;

    // ---- operations on the one table (nothing happens while there is none)
    static bool Exists();
    static CRenderTexture* GetTarget(int32_t id);
    static int32_t IsValid(int32_t id);
    // The previous current id; nothing changes for an id without a record or one already bound.
    static int32_t Select(int32_t id);
    static int32_t SelectMain() { return Select(kRenderTargetMain); }
    static int32_t Select2D() { return Select(2); }
    static int32_t GetCurrent();
    static float GetWidth(int32_t id);
    static float GetHeight(int32_t id);
    static float GetCurrentWidth();
    static float GetCurrentHeight();
    static int32_t GetTextureId(int32_t id);
    static vqd::gs_depth_surface* GetDepthSurface(int32_t id);
    static void SetTexture(int32_t id, int32_t slot);
    static void SetTextureFilter(int32_t id, int32_t filter = 1);
    static void SetTextureAddress(int32_t id, int32_t u = 0, int32_t v = 0, int32_t w = 0);
    static uint32_t SetPingPong(uint32_t flag);
    static void ResolveTo(int32_t id);
    static void ResolveMain(uint32_t mainHalf);
    static void BeginFrame(bool clearToolTargets, bool flip);
    static void ResetFrameSelectors();
    static void SetClearColour(uint32_t colour);
    // Clears the selected target's colour (ARGB) at once; the last colour is kept for the frame code.
    static void ClearColour(uint32_t argb);
    static uint32_t GetLastClearColour();

    // Draws the source target over the whole destination (mode 1: mesh parameter word 0, else 7); nothing
    // when either id is invalid.
    static void Copy(int32_t source, int32_t destination, int32_t mode, uint32_t xOffset);
    // The bound texture as a rectangle of the current target (top first, in pixels); a rectangle that covers
    // the whole target is one oversized triangle. The plain form has no colour word in its vertices.
    static void DrawQuadEx(float top, float left, float width, float height, uint32_t colour, float u0, float v0,
                           float u1, float v1, float xOffset);
    static void DrawQuadPlain(float top, float left, float width, float height, float u0, float v0, float u1,
                              float v1, float xOffset);
    // Target id as a rectangle with blend mode 1 and depth mode 3.
    static void DrawQuad(float top, float left, float width, float height, int32_t id);
    // The UV rectangle of target `source` as a rectangle of the current target with the texture shader and a
    // colour word (its alpha blends); nothing when the source is invalid.
    static void DrawTextureRect(int32_t source, float top, float left, float width, float height, uint32_t colour,
                                float u0, float v0, float u1, float v1);
    // Binds target id's texture to a pixel-shader slot (0-15) of the current render state.
    static void BindPixelTexture(int32_t id, uint32_t slot);
    // The whole current target: with a colour, without, or with a colour and UVs 0-1.
    static void DrawFull(uint32_t colour, float u0, float v0, float u1, float v1, float xOffset);
    static void DrawFullPlain(float u0, float v0, float u1, float v1, float xOffset);
    static void DrawFull(uint32_t colour);
    // The post-effect chain into the current target (the plain copy of the main image).
    static void DrawPostEffect();
    // Draws the table's pending blit, if any. No operation of the table queues a blit (copies are drawn
    // when they are asked for), so there is never one to draw.
    static void FlushPendingBlit() {}
    // Composes target id onto the display with the brightness option and the letterbox rows.
    static void DrawToDisplay(int32_t id);
    // The brightness factor of the display composition: 0.25 + 0.75 x option 7 / 100 (clamped to 0-2).
    static float DisplayBrightness();
    static int32_t CreateMahjongTargets();
    static int32_t CreateSeaTarget();
    static int32_t CreateGolfTarget();
    static void ReleaseMahjongTargets();
    static void ReleaseSeaTarget();
    static void ReleaseGolfTarget();

    // Rebuilds the whole table at the current screen sizes and remakes the post-processing resources.
    static void Rebuild();
    // With defer, queues an apply-settings request; otherwise recomputes the sizes from the window size
    // and rebuilds.
    static void SetScreenSize(ScreenSizesRecord* sizes, int32_t defer);

    CRenderTexture* m_entries[kRenderTargetCount] = {};
    uint32_t m_flip = 0;
    CRenderTexture* m_current = nullptr;
    float m_screenWidth = 800.0f;
    float m_screenHeight = 600.0f;
    uint32_t m_quizView = 0;
    uint32_t m_clearColour = 0xFF000000;
    int32_t m_currentId = kRenderTargetNone;
    int32_t m_textureId = kRenderTargetMain;
    uint32_t m_pingPong = 0;
    uint32_t m_pingPongRequest = 0;
    uint32_t m_refractionCopy = 0;
    // Set by the blood action while splashes exist.
    uint32_t m_bloodFlag = 0;

private:
    void CreateEntry(int32_t id);
    void DeleteEntry(int32_t id);
    void ShareDepth(int32_t id, int32_t from);
};

extern CRenderTarget* g_pRenderTarget;

// Creates the table at the current window size (game start-up) and deletes it (teardown).
void RenderTargetCreate();
void RenderTargetDestroy();
