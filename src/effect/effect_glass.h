// Refracting glass: before the glass meshes are drawn the image rendered so far is copied into a work
// target, which the glass shaders sample. The "Glass" stage gimmick makes one element per pane; the glass
// manager owns the list, culls the panes against the view at the end of the glare pass (13) and draws the
// visible ones there and in draw group 7 (pass 14).
#pragma once

#include <cstdint>

#include "src/effect/effect_screen_bounds.h"
#include "src/effect/effect_updater.h"
#include "src/effect/effect_vertex_format.h"

class IStagePartMesh;

constexpr int32_t kGlassDrawGroup = 7;
constexpr int32_t kGlassUpdateGroup = 1;
constexpr int32_t kGlassRefractionTarget = 13;  // eRT_INDEX_WORK_S
constexpr uint32_t kGlassNoTexture = 0x7FFF;

// The vertex formats drawn as glass and the shader pair of each.
struct GlassVertexFormat {
    uint64_t code;
    const char* shader;
};
constexpr GlassVertexFormat kGlassVertexFormats[3] = {
    {0x418E0FC03ull, "fx_glass2"},
    {0xEFFFFFF428E0FC03ull, "fx_glass2"},
    {0xEFFFFFF428E01C03ull, "fx_glass"},
};
// The shader pair of a glass format, or null for any other format.
const char* GlassShaderForFormat(uint64_t code);

struct GlassDesc {
    IStagePartMesh* model = nullptr;  // not owned
    float world[4][4] = {};
};

struct EffectGlassElem {
    uint32_t visible = 0;
    IStagePartMesh* model = nullptr;
    float world[4][4] = {};
    EffectListLink<EffectGlassElem> link{this};

    // The box test of one glass against a view; sets and returns the visible flag.
    static uint32_t UpdateVisibility(EffectGlassElem* elem, const EffectMatrix& view);
    void Draw();
};

class EffectGlassMngr : public Singleton<EffectGlassMngr>, public EffectUpdater {
public:
    EffectGlassMngr();
    // Unlinks every glass it still lists: the stage gimmick owns them and frees them later.
    ~EffectGlassMngr() override;

    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawGroup) override;

    static EffectGlassElem* CreateGlass(const GlassDesc& desc);
    static bool AddGlass(EffectGlassElem* elem);
    static void DestroyGlass(EffectGlassElem* elem);
    // The end of the glare pass (13): visibility, then the draw.
    static void DrawRefraction();
    void UpdateVisibility();
    void DrawWithTexture(int32_t texture);

    int32_t anyVisible = 0;
    EffectList<EffectGlassElem> glasses;
    UpdaterLink drawLink{this};

    // Control side: while set, the manager cannot be made.
    static inline bool s_failCreation = false;

private:
    void DrawGlasses();
    EffectVertexFormatRef m_adapters;
};

// The bound texture as the glasses' refraction source (slot 1) and their fixed states.
void BindRefractionTexture(int32_t texture);
