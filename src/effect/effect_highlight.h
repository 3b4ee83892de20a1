// Highlights: a pulsing outline or glow drawn over characters and objects. A request names a group id and a
// look (a preset); every element under one group id shares the group's look and pulse and is drawn as one
// image: a mask of the targets, blurred into a glow or traced into an edge, coloured by up to three layers.
#pragma once

#include <climits>
#include <cstdint>

#include "src/effect/effect_screen_bounds.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_updater.h"

class Entity;
class Human;
namespace vqd {
struct cgs_model;
}

constexpr int32_t kHighlightNewGroup = INT_MAX;
constexpr uint32_t kHighlightPresetCount = 4;
constexpr uint32_t kHighlightTargetCount = 11;
constexpr int32_t kHighlightMaskTarget = 42;

struct HighlightPreset {
    struct Layer {
        float width;  // fraction of the period; 0 = off
        float phase;
        float rgb[3];
        float fade;  // frames to full; 0 = full at once
    };
    int32_t kind;  // 0 glow, 1 edge
    int32_t period;
    Layer layers[3];
    float edgeWidth;
    float blurWidth;
};

const HighlightPreset* DefaultHighlightPreset();
// Entry n of the preset table (0-3), null outside it.
const HighlightPreset* GetHighlightPreset(int32_t n);
void InitHighlightPresets();

struct HighlightRequest {
    int32_t groupId = kHighlightNewGroup;
    const HighlightPreset* preset = DefaultHighlightPreset();
    int32_t presetIndex = -1;  // the table entry chosen, -1 for the default look
};

struct HighlightTarget {
    Human* human = nullptr;
    Entity* object = nullptr;
    const vqd::cgs_model* model = nullptr;
};

void InitHighlightRequest(HighlightRequest* request);
void ClearHighlightList(HighlightTarget* target);
// Points the request at entry n (0-3) of the preset table; another n leaves the request as it was.
void SetHighlightPreset(HighlightRequest* request, int32_t n);

class HighlightGroup;

class EffectHighlightElem {
public:
    EffectHighlightElem() = default;
    virtual ~EffectHighlightElem();
    EffectHighlightElem(const EffectHighlightElem&) = delete;
    EffectHighlightElem& operator=(const EffectHighlightElem&) = delete;

    virtual void Reserved() {}
    // The target's rectangle on screen under the view-projection; false when it is off screen.
    virtual bool GetScreenRect(ScreenRect* out, const EffectMatrix& viewProjection) = 0;
    virtual void DrawMask() = 0;
    virtual bool IsDrawable() const;
    // False when the element has faded out and dies.
    bool Update();

    int32_t held = 0;
    float fadeOut = 0.0f;
    int32_t startDelay = 0;
    int32_t linger = 0;
    int32_t visible = 1;
    ScreenRect rect = {};
    EffectListLink<EffectHighlightElem> holderLink{this};
    EffectListLink<EffectHighlightElem> groupLink{this};
    EffectListLink<EffectHighlightElem> drawLink{this};
};

class EffectHighlightElemHuman : public EffectHighlightElem {
public:
    explicit EffectHighlightElemHuman(Human* h) : human(h) {}
    bool GetScreenRect(ScreenRect* out, const EffectMatrix& viewProjection) override;
    void DrawMask() override;
    bool IsDrawable() const override;
    Human* human;
};

class EffectHighlightElemReactiveObject : public EffectHighlightElem {
public:
    EffectHighlightElemReactiveObject(Entity* o, const vqd::cgs_model* m) : object(o), model(m) {}
    bool GetScreenRect(ScreenRect* out, const EffectMatrix& viewProjection) override;
    void DrawMask() override;
    bool IsDrawable() const override;
    // The object's world matrix (position and rotation).
    void WorldMatrix(EffectMatrix& out) const;
    Entity* object;
    const vqd::cgs_model* model;
};


class HighlightGroup {
public:
    HighlightGroup(int32_t id, const HighlightPreset* preset);
    ~HighlightGroup();
    HighlightGroup(const HighlightGroup&) = delete;
    HighlightGroup& operator=(const HighlightGroup&) = delete;

    void AddElem(EffectHighlightElem* element);
    // False when no element remains.
    bool Update();
    // The layer colours of this frame; false when all of them are below one step of 255.
    bool GetLayerColours(float (*colours)[4]) const;
    void Draw();

    int32_t id;
    const HighlightPreset* preset;
    int32_t frame = 0;
    int32_t startDelay = 0;
    float levels[3] = {};
    EffectList<EffectHighlightElem> elements;
    EffectList<EffectHighlightElem> drawList;
    EffectListLink<HighlightGroup> managerLink{this};
};

class EffectHighlightMngr : public Singleton<EffectHighlightMngr>, public EffectUpdater {
public:
    EffectHighlightMngr();
    ~EffectHighlightMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    EffectList<HighlightGroup> groups;
    UpdaterLink drawLink{this};
    float stagger = 0.0f;
    uint32_t targetSizes[kHighlightTargetCount][2] = {};
    EffectRenderTargetPool pool;
};

// What one group's draw shares between its passes: the manager's target pool, the union of the listed
// elements' screen rectangles (0-1) and how many passes hold each pool target now.
struct HighlightDrawContext {
    const EffectRenderTargetPool* pool = nullptr;
    ScreenRect rect = {};
    uint8_t uses[kHighlightTargetCount] = {};
};

// What a pass leaves: its pool slot (kEffectNoTarget outside the pool), its render target and the used part
// of that target (left, top, right, bottom as fractions).
struct HighlightImage {
    uint32_t slot = kEffectNoTarget;
    int32_t target = kHighlightMaskTarget;
    float rect[4] = {};
};

// Asks every element of the group's draw list for its screen rectangle under the view-projection matrix: an
// element without one leaves the list, the others keep theirs and the union becomes the context's.
void UnionHighlightRects(HighlightGroup& group, HighlightDrawContext& context, const EffectMatrix& viewProjection);
// The listed elements' silhouettes in the mask target, over the union rectangle widened by the margin.
HighlightImage HighlightMaskPass(HighlightGroup& group, HighlightDrawContext& context, int32_t margin);
// A vertical then a horizontal blur of the input, each into a pool target of half its size.
HighlightImage HighlightBlurPass(HighlightDrawContext& context, const HighlightImage& input, int32_t margin, float width);
// The blurred image weighted by the mask's edge.
HighlightImage HighlightGlowPass(HighlightDrawContext& context, const HighlightImage& blurred, const HighlightImage& mask);
// The mask's outline traced at the sampling width.
HighlightImage HighlightEdgePass(HighlightDrawContext& context, const HighlightImage& mask, float width);
// The image added over the previous target, its three channels weighting the three layer colours.
void HighlightCompositePass(HighlightDrawContext& context, int32_t previous, const HighlightImage& image,
                            const float (*colours)[4]);
// The draw of each preset kind: 0 a glow (mask, two blurs, glow), 1 an edge trace (mask, edge), both then
// composited over the target that was current when the group's draw began.
void HighlightDrawKind0(HighlightGroup& group, HighlightDrawContext& context, const float (*colours)[4]);
void HighlightDrawKind1(HighlightGroup& group, HighlightDrawContext& context, const float (*colours)[4]);
using HighlightDrawFn = void (*)(HighlightGroup& group, HighlightDrawContext& context, const float (*colours)[4]);
constexpr HighlightDrawFn kHighlightDrawKinds[2] = {HighlightDrawKind0, HighlightDrawKind1};

// The manager's stagger value, then moved a tenth of the way towards 30.
float HighlightStagger();
HighlightGroup* FindHighlightGroup(int32_t id);
HighlightGroup* CreateHighlightGroup(const HighlightRequest& request);
// Links the group first in the manager's list, making the manager when there is none; false (the group is
// destroyed) when it cannot be had.
bool RegisterHighlightGroup(HighlightGroup* group);
bool AttachHighlightElem(const HighlightRequest& request, EffectHighlightElem* element);
EffectHighlightElem* CreateHighlightElem(const HighlightRequest& request, const HighlightTarget& target);

class HighlightHolder {
public:
    ~HighlightHolder() { Clear(); }
    // 0 when a new element was needed and could not be made.
    int32_t SetRequest(const HighlightRequest& request, const HighlightTarget& target);
    void Release(int32_t linger);
    void SetVisible(int32_t value);
    void Clear();
    EffectHighlightElem* Current() const { return current.next_owner(); }

    int32_t requestId = kHighlightNewGroup;
    EffectList<EffectHighlightElem> current;
    EffectList<EffectHighlightElem> fading;
};
