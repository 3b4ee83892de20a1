// The fighting aura: the flame-like glow around a fighter whose heat is high, or around a character a
// timeline gives it to. One element belongs to one character and one row of the tone table; it owns flame
// generators that leave ribbon trails behind moving limbs and bone caps that glow along bone segments. The
// manager (update group 1, draw group 7) moves every element's content under a small force field made from
// the chest's motion and draws it as a blurred, tone-coloured mask over the scene.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_screen_bounds.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_updater.h"

class CHumanDraw;
class Fighter;
class Human;
class WaterMapRender;
namespace vqd {
struct cgs_name_table;
}

using AuraMatrix = float[4][4];
using AuraBones = const float (*)[16];

constexpr uint32_t kAuraToneRows = 36;
constexpr uint32_t kAuraToneRowWords = 26;
constexpr size_t kAuraToneTableBytes = size_t(kAuraToneRows) * kAuraToneRowWords * 4;
constexpr uint32_t kAuraTrailNodes = 256;
constexpr int32_t kAuraMaxBones = 72;
constexpr int32_t kAuraChestBone = 11;
constexpr uint32_t kAuraTargetCount = 11;
constexpr float kAuraClockRebase = 108000.0f;
// The fighter heat below which the aura has no level.
constexpr float kAuraHeatFloor = 6800.0f;

// One row of the tone table, native order after the start-up conversion.
struct EffectAura2ToneRow {
    uint32_t drawKind;  // 0-3
    float unread[13];
    uint32_t blend1;
    float shading1, offsetA1, offsetB1;
    uint32_t filled;
    uint32_t tone1;
    uint32_t layer2On;
    uint32_t tone2;
    uint32_t blend2;
    float shading2, offsetA2, offsetB2;
};
static_assert(sizeof(EffectAura2ToneRow) == kAuraToneRowWords * 4);

// What the composite of one tone layer reads.
struct EffectAura2ToneLayer {
    int32_t texture;
    uint32_t blend;
    float shading;
    float offsetA;
    float offsetB;
};

// The tone table in force (36 rows); valid after the start-up conversion ran.
const EffectAura2ToneRow* GetAuraToneTable();
// The row of a tone index, null outside 0-35.
const EffectAura2ToneRow* GetAuraToneRow(int32_t toneIndex);
// The built-in table as it is stored: 36 rows of 26 big-endian words.
const uint8_t* AuraToneTableImage();

// What an element is made from.
struct EffectAura2Setup {
    int32_t toneIndex = 0;
    int32_t heatKind = 4;
    Fighter* fighter = nullptr;
    Human* human = nullptr;
    CHumanDraw* draw = nullptr;
    const float (*boneMatrices)[16] = nullptr;
    int32_t boneCount = 0;

    void InitForFighter(Human* h);
    void InitForHuman(Human* h);
};

// The heat at which the level reaches 1 for a heat kind.
float AuraHeatMaximum(int32_t heatKind);
// True while the message player runs a talk.
bool IsTalkRunning();
// out = the input's axis rows turned about the unit axis by the angle (radians); the fourth row is kept.
void RotateMatrixAxisAngle(AuraMatrix& out, const float* axis, float angle, const AuraMatrix& in);

class EffectAura2;
class EffectAura2Interface;

// A three-pointer list link (object, previous, next) of the interface and player lists.
template <class T>
using AuraLink = otl::link<T>;

class EffectAura2 {
public:
    struct FrameParam {
        float step, inverseStep;
        int32_t heatAction, talk;
        float decay, smoothingA, smoothingB, smoothingC;
        static FrameParam Make(float step, int32_t heatAction, int32_t talk);
    };
    struct BoneFrame {
        EffectAura2* element;
        float time;
        int32_t spawnAllowed;
        const float (*bones)[16];
        AuraMatrix world;
    };
    struct FlowField {
        float k, g, f;
        float d[4];
        AuraMatrix motionDelta, wobble;
        float chest[4];
        // The flow force at p (xyz).
        void Force(float* out, const float* p) const;
    };

    struct GenParam {
        uint32_t boneA = 0;
        float offsetA[3] = {};
        uint32_t boneB = 0;
        float offsetB[3] = {};
        float lifetime = 30.0f;
        float fadeBase = 0.4f, fadeGain = 0.6f;
        float dissolveMin = 0.5f, dissolveMax = 1.32f;
        float trailGrowth = 2.0f;
        int32_t version = -1;
        float crossPosition = 0.5f, crossHalfWidth = 0.15f;
        float last = 0.0f;
    };
    static_assert(sizeof(GenParam) == 72);
    struct GenSetup {
        float rate = 0.8f;
        int32_t gameplay = 0;
        GenParam param;
    };

    struct TrailNode {
        float birth = 0.0f;
        float dissolveA = 1.0f, dissolveB = 1.0f;
        float trailA = 0.0f, trailB = 0.0f;
        float pointA[4] = {}, pointB[4] = {};
        float velocityA[4] = {}, velocityB[4] = {};
        EffectListLink<TrailNode> link{this};
        void Update(const FlowField& field, const FrameParam& frame);
    };

    class Gen {
    public:
        Gen();
        virtual ~Gen();
        virtual void GetEndpoints(float* a, float* b, const float* aPrev, const float* bPrev, const BoneFrame& frame,
                                  const FlowField& field) const;
        void Init(const GenSetup& setup, const BoneFrame& frame);
        bool Update(const FrameParam& frame, const BoneFrame& bones);
        // Returns every spawned node to the pool.
        void FreeNodes();
        // Spawned nodes, head excluded.
        uint32_t NodeCount() const;
        void Detach();

        int32_t gameplay = 0;
        EffectList<TrailNode>* pool = nullptr;
        float spawnCarry = -3.4e38f;
        float velocityGain = 1.0f, velocityCarry = 0.0f;
        float phaseA = 0.0f, phaseB = 0.0f;
        float offsetA[4] = {0, 0, 0, 1}, offsetB[4] = {0, 0, 0, 1};
        float velocityA[4] = {}, velocityB[4] = {};
        GenParam param;
        TrailNode head;
        EffectListLink<TrailNode> tail;
        EffectListLink<Gen> elementLink{this};
        int32_t alive = 1;
        float level = 0.0f;
        AuraLink<Gen> playerLink{this};

    protected:
        void PlainEndpoints(float* a, float* b, const BoneFrame& frame) const;
    };
    class GenCross : public Gen {
    public:
        void GetEndpoints(float* a, float* b, const float* aPrev, const float* bPrev, const BoneFrame& frame,
                          const FlowField& field) const override;
    };

    struct CapParam {
        uint32_t boneA = 0;
        float offsetA[3] = {};
        uint32_t boneB = 0;
        float offsetB[3] = {};
        float lifetime = 30.0f;
        float radiusA = 0.4f, radiusB = 0.4f;
        float shadeA = 1.0f, shadeB = 0.8f;
        float textureScaleA = 2.0f, textureScaleB = 2.0f;
        float last = 0.0f;
    };
    static_assert(sizeof(CapParam) == 64);
    struct CapSetup {
        int32_t gameplay = 0;
        CapParam param;
    };
    struct Cap {
        int32_t alive = 1;
        int32_t gameplay = 0;
        float level = 0.0f;
        float offsetA[4] = {}, offsetB[4] = {};
        float pointA[4] = {}, prevA[4] = {}, velocityA[4] = {}, textureA[4] = {};
        float pointB[4] = {}, prevB[4] = {}, velocityB[4] = {}, textureB[4] = {};
        CapParam param;
        EffectListLink<Cap> elementLink{this};
        AuraLink<Cap> playerLink{this};

        void Init(const CapSetup& setup, const BoneFrame& frame);
        bool Update(const FrameParam& frame, const BoneFrame& bones);
        void Detach();
    };

    EffectAura2();
    virtual ~EffectAura2();
    EffectAura2(const EffectAura2&) = delete;
    EffectAura2& operator=(const EffectAura2&) = delete;

    virtual void GetWorldMatrix(AuraMatrix& out) const;
    virtual AuraBones GetBoneMatrices() const;
    virtual int32_t GetBoneCount() const;
    virtual bool IsVisible() const;
    virtual void SetBoneMatrices(const float (*source)[16], int32_t count);
    virtual bool IsHeatBoosted() const;
    virtual float GetLevel() const;

    static EffectAura2* CreateForHuman(const EffectAura2Setup& setup);
    static int32_t FindToneTexture(uint32_t toneNumber);
    // The start-up conversion: every word of the big-endian image byte-swapped into rows; rows without the
    // filled flag take the layer defaults. False (nothing written) when the image is not a whole table.
    static bool SwapToneTable(EffectAura2ToneRow* out, const uint8_t* image, size_t size);

    bool Init(const EffectAura2Setup& setup);
    bool Update(const FrameParam& frame);
    void AdvanceTime(float step);
    FlowField MakeFlowField(int32_t gameplay) const;
    BoneFrame MakeBoneFrame(int32_t spawnAllowed) const;
    Gen* AddGen(const GenSetup& setup);
    Gen* AddGenCross(const GenSetup& setup);
    Cap* AddCap(const CapSetup& setup);
    // The largest level over the caps and generators (0 without any).
    float ContentLevel() const;

    // What one element's draw carries from pass to pass: the content level, the manager's target pool, the
    // covered screen rectangle (0-1, y down) and which pool targets are in use.
    struct DrawArgs {
        float level = 0.0f;
        const EffectRenderTargetPool* pool = nullptr;
        ScreenRect rect = {3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
        uint8_t uses[kAuraTargetCount] = {};
    };
    // An image one pass produced: its pool slot (kEffectNoTarget: not from the pool), its render target (43
    // before a pass filled it) and the part of the target it covers.
    struct TargetImage {
        uint32_t slot = kEffectNoTarget;
        int32_t target = 43;
        float rect[4] = {};
    };
    void Draw();
    // The four draw kinds of the tone rows (0-3): the mask pass, its blur and the tone layers composited over
    // the scene, each with its own pass order, pads and composite.
    void DrawEdge(DrawArgs& args) const;
    void DrawGlow(DrawArgs& args) const;
    void DrawGlowOverSilhouette(DrawArgs& args) const;
    void DrawEdgeBody(DrawArgs& args) const;
    // The two-pass blur of an image (vertical at half height, then horizontal at half width) into pooled
    // targets; the blurred image's slot is not held afterwards.
    TargetImage BlurMask(DrawArgs& args, const TargetImage& source, float sigma, int32_t pad) const;
    // One tone layer over the scene: the glow ("fx_aura_db") or the edge ("fx_aura_edge", with the kind's
    // extra vector).
    void CompositeGlow(const DrawArgs& args, const TargetImage& blurred, const TargetImage& mask,
                       const EffectAura2ToneLayer& layer) const;
    void CompositeEdge(const DrawArgs& args, const TargetImage& blurred, const TargetImage& mask,
                       const EffectAura2ToneLayer& layer, const float extra[4]) const;
    // The mask's flame ribbons (one joined strip) and cap discs (strips of up to 19 caps).
    void DrawRibbons() const;
    void DrawCapDiscs() const;

    Fighter* fighter = nullptr;
    Human* human = nullptr;
    CHumanDraw* draw = nullptr;
    WaterMapRender* waterMap = nullptr;
    uint32_t toneIndex = 0;
    const EffectAura2ToneRow* toneRow = nullptr;
    uint32_t bodyBounds = 0;
    int32_t spawnHold = 0;
    float glow = 0.0f;
    int32_t toneTexture1 = 0, toneTexture2 = 0;
    float wobblePhase1 = 0.0f, wobblePhase2 = 0.0f;
    float wobbleSpeed1 = 0.049866553f, wobbleSpeed2 = 0.032724924f;
    float wobbleScale = 0.5f;
    float chest[4] = {};
    AuraMatrix wobble = {};
    float inverseStep = 1.0f;
    float chestVelocity[4] = {};
    AuraMatrix motionDelta = {};
    AuraMatrix prevChest = {};
    EffectListLink<EffectAura2> managerLink{this};
    AuraLink<EffectAura2> interfaceLink{this};
    float time = 1.0f, prevTime = 0.0f;
    EffectList<Gen> gens;
    EffectList<Cap> caps;
    EffectList<TrailNode> pool;
    TrailNode nodes[kAuraTrailNodes];
    float heatMaximum = 22400.0f;

private:
    Gen* LinkGen(Gen* g, const GenSetup& setup);
};

// The element of a human that is not a fighter: the default heat level.
class EffectAura2Human : public EffectAura2 {
public:
    bool IsHeatBoosted() const override { return false; }
    float GetLevel() const override;
};

// The element of a cut-scene character: bone matrices of its own, copied from the timeline through a remap
// of the standard skeleton order onto the character's nodes.
class EffectAura2Event : public EffectAura2 {
public:
    void GetWorldMatrix(AuraMatrix& out) const override;
    AuraBones GetBoneMatrices() const override { return boneMatrices; }
    int32_t GetBoneCount() const override { return boneCount; }
    bool IsVisible() const override { return true; }
    void SetBoneMatrices(const float (*source)[16], int32_t count) override;
    bool IsHeatBoosted() const override { return false; }
    float GetLevel() const override;

    // remap[i] = i, then the node of the standard name i in the model's node-name table where it has one.
    static void MapBones(uint32_t* remap, const CHumanDraw* character);
    static void MapBonesByNames(uint32_t* remap, const vqd::cgs_name_table* names);
    bool InitEvent(const EffectAura2Setup& setup);

    int32_t boneCount = 0;
    uint32_t remap[kAuraMaxBones] = {};
    float boneMatrices[kAuraMaxBones][16] = {};
};

// The manager of every aura element.
class EffectAura2Mngr : public Singleton<EffectAura2Mngr>, public EffectUpdater {
public:
    EffectAura2Mngr();
    ~EffectAura2Mngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawList) override;

    static bool AddAura(EffectAura2* element);
    void UpdateAuras();

    EffectList<EffectAura2> elements;
    UpdaterLink drawLink{this};
    uint32_t targetSizes[kAuraTargetCount][2] = {};
    EffectRenderTargetPool pool;
};

// A character's aura elements.
class EffectAura2Interface {
public:
    EffectAura2Interface() = default;
    virtual ~EffectAura2Interface();
    EffectAura2Interface(const EffectAura2Interface&) = delete;
    EffectAura2Interface& operator=(const EffectAura2Interface&) = delete;

    EffectAura2* First() const { return elements.next_owner(); }
    static EffectAura2* Next(const EffectAura2* e) { return e->interfaceLink.next_owner(); }
    bool EnsureAura(const EffectAura2Setup& setup);
    EffectAura2* FindByTone(int32_t toneIndex) const;
    void DeleteAll();
    void Link(EffectAura2* element) { element->interfaceLink.insert_after(elements); }

    int32_t AddModuleGens(AuraLink<EffectAura2::Gen>* list, int32_t toneIndex);
    int32_t AddGens(AuraLink<EffectAura2::Gen>* list, int32_t toneIndex, const EffectAura2::GenSetup& setup);
    int32_t AddGenCrosses(AuraLink<EffectAura2::Gen>* list, int32_t toneIndex, const EffectAura2::GenSetup& setup);
    int32_t AddCaps(AuraLink<EffectAura2::Cap>* list, int32_t toneIndex, const EffectAura2::CapSetup& setup);
    int32_t AddModuleCaps(AuraLink<EffectAura2::Cap>* list, int32_t toneIndex);
    void ReseedGens();

    AuraLink<EffectAura2> elements;
};

// The random changes a generator row gets before use.
EffectAura2::GenParam JitterGenParam(const EffectAura2::GenParam& row);
// The module's generator and cap rows.
const EffectAura2::GenParam* AuraModuleGenRows();  // 4
const EffectAura2::CapParam* AuraModuleCapRows();  // 5
// Detaches every generator or cap of a player or module list.
void DetachAuraGens(AuraLink<EffectAura2::Gen>* list);
void DetachAuraCaps(AuraLink<EffectAura2::Cap>* list);
// The shading type a tone layer composites with at a level: 255 at level 0, the layer's value at level 1.
int32_t AuraShadingType(float shading, float level);
// A uniform draw in 0-1 from the shared 15-bit generator.
float AuraRandom();
