// The second gallery's own shadow map: casters register with the manager, which each frame fits an
// orthographic light looking straight down over the active casters' boxes (world pass) and draws them
// into render target 15 (overlay pass); receivers project that target with the manager's texture matrix.
#pragma once

#include <cstdint>

class IStagePartMesh;

namespace vqd {
struct cgs_model;
}

namespace MGShooting {

class MGShooting2ShadowMngr;

// A shadow caster; it stays in the manager's list from its owner's set-up until it is destroyed.
class MGShooting2Shadow {
public:
    struct Link {
        MGShooting2Shadow* owner = nullptr;
        Link* next = nullptr;
        MGShooting2ShadowMngr* list = nullptr;
        Link* prev = nullptr;
    };

    MGShooting2Shadow() { m_link.owner = this; }
    MGShooting2Shadow(const MGShooting2Shadow&) = delete;
    MGShooting2Shadow& operator=(const MGShooting2Shadow&) = delete;
    virtual ~MGShooting2Shadow() { Unlink(); }
    virtual int32_t IsActive() { return 1; }
    // The caster's box in the space of `m` (row-vector form, 4 x 4).
    virtual void GetBounds(float* min, float* max, const float* m) = 0;
    virtual void Draw() = 0;

    void Unlink();
    bool Linked() const { return m_link.list != nullptr; }

    Link m_link;
};

class MGShooting2ShadowMngr {
public:
    static constexpr int32_t kTarget = 15;
    static constexpr float kLightHeight = 128.0f;

    MGShooting2ShadowMngr();
    ~MGShooting2ShadowMngr();
    MGShooting2ShadowMngr(const MGShooting2ShadowMngr&) = delete;
    MGShooting2ShadowMngr& operator=(const MGShooting2ShadowMngr&) = delete;
    static MGShooting2ShadowMngr* Instance() { return s_instance; }

    // Links the caster at the tail (it leaves any list it was in first).
    void Add(MGShooting2Shadow* caster);
    void Remove(MGShooting2Shadow* caster);
    // The light over the active casters, from the current view of the render context.
    void Fit();
    // The light placed 128 above the ground point under a view's eye, fitted to the casters' boxes.
    void FitFromView(const float* view);
    // The active casters drawn into the shadow target with the light.
    void Render();
    // out = base x light view x light projection x bias; 1.0.
    float GetTextureMatrix(float* out, const float* base) const;
    // The same with the inverse of the current camera view as base.
    float GetTextureMatrix(float* out) const;
    static void SetDrawState();
    int32_t CountCasters() const;

    int32_t m_active = 0;
    float m_lightView[16] = {};
    float m_lightProjection[16] = {};
    MGShooting2Shadow::Link* m_first = nullptr;
    MGShooting2Shadow::Link* m_last = nullptr;

private:
    static inline MGShooting2ShadowMngr* s_instance = nullptr;
};

// Orthographic projection in row-vector form: x from l..r to -1..1, y from t..b to -1..1, depth -n..-f to 0..1.
void MakeOrthoLightProjection(float* out, float left, float right, float top, float bottom, float near, float far);
// A model's meshes under one base matrix: the node matrices are walked with the matrix pushed on the
// calling thread's matrix stack (popped again before the draw), then every mesh section is drawn.
void DrawModelShadow(const vqd::cgs_model* model, const float* matrix);

}  // namespace MGShooting
