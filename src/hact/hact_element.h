// The heat-action element framework: HActEventBase is the base of every set (one per node of the event file)
// and of every timeline element under a node; HActElementBase adds the element record, the motion classes
// add a motion clock, and HActDrawObjectBase is the base of the sets that own a drawn object. A set creates
// its elements from the node's element records (Setup), updates them each frame in four phases (Update), and
// owns and destroys them. Set classes of each node kind are made through a small registry, so that the sets
// built elsewhere plug in without the play data knowing their classes.
#pragma once

#include <cstdint>

class CHActPlayData;
class HActElementBase;
class Fighter;
class Human;
struct HActActorSlot;

namespace Motion {
class SimpleMotion;
}
namespace vqd {
class cmm_matrix_stack;
struct cgs_gmt_resource;
struct cgs_node_motion;
}

// The calling thread's matrix stack (every tree walk and element writes it).
vqd::cmm_matrix_stack* HActThreadMatrixStack();

constexpr float kHActFrameEpsilon = 1.1920929e-7f;
constexpr uint32_t kHActElementRecordBytes = 336;

// Element record types.
constexpr int32_t kHActElemCameraMotion = 1;
constexpr int32_t kHActElemPathMotion = 2;
constexpr int32_t kHActElemObjectMotion = 3;
constexpr int32_t kHActElemShow = 5;
constexpr int32_t kHActElemHide = 6;
constexpr int32_t kHActElemPlaySpeed = 8;
constexpr int32_t kHActElemEffect = 9;

// Element phases, updated in this order each frame.
constexpr int32_t kHActPhaseMotion = 0;
constexpr int32_t kHActPhasePlain = 1;
constexpr int32_t kHActPhaseSpeed = 2;
constexpr int32_t kHActPhaseEffect = 3;
constexpr int32_t kHActPhaseCount = 4;

// Draw-mode kinds 3 and 9 raise this bit of the human renderer's process-wide draw-state word
// (HumanRenderFlags), which switches human shadows off unless a draw asks for them.
constexpr uint32_t kHActHumanDrawStateBit = 0x10000000u;

// Reads of an element record (336 bytes, native after loading). The record pointer must be a whole record.
int32_t HActRecordType(const uint8_t* record);
int32_t HActRecordSubKind(const uint8_t* record);
float HActRecordStart(const uint8_t* record);
float HActRecordEnd(const uint8_t* record);
float HActRecordSpeed(const uint8_t* record);
uint32_t HActRecordMotionNo(const uint8_t* record);
// The record's motion-file name (self-relative offset at +4), null when absent or not terminated inside the
// event file of the play data.
const char* HActRecordFileName(const CHActPlayData* playData, const uint8_t* record);

struct HActKindCount {
    int32_t type;
    int32_t count;
};

class HActEventBase {
public:
    // kinds: the element types the object accepts (kindCount of them); their counts start at 0.
    HActEventBase(uint32_t kindCount, const int32_t* kinds);
    HActEventBase();
    virtual ~HActEventBase();
    HActEventBase(const HActEventBase&) = delete;
    HActEventBase& operator=(const HActEventBase&) = delete;

    // A set's per-frame phase loop; for an element, its per-frame work while its range runs.
    virtual void Update();
    // A set creates its elements from the node's records; an element prepares what it needs.
    virtual void Setup();
    // The factory: the new element for a record of the type, or null.
    virtual HActElementBase* CreateElement(int32_t type, const uint8_t* record);
    virtual void AfterElement(HActElementBase* element);
    virtual void UpdateElement(HActElementBase* element);
    virtual void ElementStarted(HActElementBase* element);

    // ---- What the play data asks of a set (the concrete sets answer these) ----
    // Everything the set needs is loaded (a human's model, a custom object's resources); missing counts ready.
    virtual bool IsReady() const { return true; }
    // Human sets: the actor slot the set animates, and the set's release when its fighter goes.
    virtual void BindActorSlot(HActActorSlot* slot) { m_actorSlot = slot; }
    HActActorSlot* GetActorSlot() const { return m_actorSlot; }
    virtual void Release() {}
    // Drawn sets: whether the object draws this frame.
    virtual bool IsVisible() const { return true; }
    // Custom arms: the heat action's archive number (its model lies in the archive).
    virtual void SetArchiveNo(int32_t /*archiveNo*/) {}
    // Custom objects: the start of play.
    virtual void StartOfPlay() {}
    // Custom arms and custom objects: the model, its bone matrices and bone count for the effect binders.
    virtual const void* GetModel() const { return nullptr; }
    virtual const float* GetBoneMatrices() const { return nullptr; }
    virtual int32_t GetBoneCount() const { return 0; }
    // Custom arms and custom objects draw in every scene pass.
    virtual void Draw(int32_t /*pass*/) {}
    // Camera sets: the last frame of the camera's timeline (the heat action ends there).
    virtual float GetEndFrame() const { return 0.0f; }

    // Binds the set to its node (records counted per kind), then runs Setup.
    void Attach(CHActPlayData* playData, const uint8_t* node);
    // Stores record, play data and node in a fresh element, then runs its Setup. Null does nothing.
    static void Bind(HActElementBase* element, CHActPlayData* playData, const uint8_t* node, const uint8_t* record);

    uint32_t GetNodeId() const;
    const uint8_t* GetNode() const { return m_node; }
    CHActPlayData* GetPlayData() const { return m_playData; }
    uint32_t GetElementCount() const { return m_elementCount; }
    HActElementBase* GetElement(uint32_t i) const { return i < m_elementCount ? m_elements[i] : nullptr; }
    const uint8_t* GetElementRecord(uint32_t i) const;
    uint32_t GetKindCount() const { return m_kindCount; }
    const HActKindCount* GetKinds() const { return m_kinds; }
    // The number of the node's records of a type counted at Attach (0 for a type not listed).
    int32_t CountOf(int32_t type) const;
    // The heat-action clock as the elements read it (floored while the manager's whole-frame flag is set).
    float GetCurrentFrame() const;
    float GetPreviousFrame() const;

    // Fields.
    HActKindCount* m_kinds = nullptr;
    uint32_t m_kindCount = 0;
    HActElementBase** m_elements = nullptr;
    uint32_t m_elementCount = 0;
    float m_world[16];
    const uint8_t* m_node = nullptr;
    CHActPlayData* m_playData = nullptr;
    int32_t m_stopFlags[kHActPhaseCount] = {1, 0, 0, 0};
    int32_t m_phase = kHActPhasePlain;

protected:
    const uint8_t* m_records = nullptr;  // the node's element records (m_elementCount of them), checked
    HActActorSlot* m_actorSlot = nullptr;
    uint32_t m_pendingRecords = 0;  // records found by Attach, for Setup to build
};

class HActElementBase : public HActEventBase {
public:
    using HActEventBase::HActEventBase;

    virtual void OnStart() {}
    virtual void OnEnd() {}
    virtual void OnFrame() {}
    virtual void OnModelReady() {}

    // Frame tests against the manager's clock (current f, previous p).
    bool HasStarted() const;
    bool IsInRange() const;
    bool HasEnded() const;
    bool HasEndedLate() const;
    float GetStartFrame() const;
    float GetEndFrame() const override;
    // The motion clock in seconds: max(0, f - start) * speed / 30.
    float GetMotionTime() const;
    // The same clock at another timeline frame.
    float GetMotionTimeAt(float frame) const;
    // "data/hact/hact_all/%04d/<file name>" of the playing heat action into a buffer of `size` bytes; false
    // (buffer empty) when the name is missing or the path does not fit.
    bool BuildMotionPath(char* buffer, uint32_t size) const;

    const uint8_t* m_record = nullptr;
};

// The pure frame tests, for f (current), p (previous) and x.
bool HActFrameCrossed(float f, float p, float x);

// Blank motion range (types 5 and 6): shows or hides a drawn object while it runs.
class HActMotionBase : public HActElementBase {
public:
    HActMotionBase();
};

class CFileBase;

class HActNormalMotionBase : public HActMotionBase {
public:
    ~HActNormalMotionBase() override;
    // Loads the motion file on BuildMotionPath.
    void Setup() override;
    CFileBase* m_motionFile = nullptr;
};

// A transform animation from the motion file, played into the top of the thread's matrix stack.
class HActMotionSimple : public HActNormalMotionBase {
public:
    ~HActMotionSimple() override;
    void Setup() override;
    void Update() override;
    // The loaded motion file's motions (a counted reference), and the player that follows node 0 of the
    // record's motion number; both null when the file did not load or has no such motion.
    vqd::cgs_gmt_resource* m_motions = nullptr;
    vqd::cgs_node_motion* m_nodeMotion = nullptr;
};

// The path motion element (type 2). The set loop takes the start branch on the start frame instead of the
// update, so the start poses the node as well.
class CHActPathMotionSet : public HActMotionSimple {
public:
    void OnStart() override { Update(); }
};

class HActBoneMotion : public HActNormalMotionBase {
public:
    ~HActBoneMotion() override;
    void Setup() override;
    void Update() override;
    virtual float* GetTargetMatrices() { return m_targetMatrices; }
    virtual const void* GetTargetModel() { return nullptr; }
    // The number of matrices GetTargetMatrices holds (the motion writes no more than that).
    virtual uint32_t GetTargetMatrixCount() { return 0; }
    Motion::SimpleMotion* m_boneMotion = nullptr;
    float* m_targetMatrices = nullptr;
    vqd::cgs_gmt_resource* m_motions = nullptr;  // counted reference of the loaded file's motions
};

// Base of the sets that own a drawn object.
class HActDrawObjectBase : public HActEventBase {
public:
    using HActEventBase::HActEventBase;
    void Update() override;
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override;
    void UpdateElement(HActElementBase* element) override;
    void ElementStarted(HActElementBase* element) override;
    virtual void RequestDrawMode(int32_t kind);
    bool IsVisible() const override { return m_visible != 0; }

    uint8_t m_visible = 0;
    uint16_t m_drawModeRequests = 0;
};

// The first set of the array whose node id equals id; null when none.
template <typename T>
T* FindSetByNodeId(T* const* sets, uint32_t count, uint32_t id) {
    for (uint32_t i = 0; i < count; ++i)
        if (sets[i] != nullptr && sets[i]->GetNode() != nullptr && sets[i]->GetNodeId() == id) return sets[i];
    return nullptr;
}

// The largest start-jump frame of the set's effect elements, 0 when none answers one.
float GetEffectsStartJumpFrame(const HActEventBase* set);

// ---- Set registry: which class the play data builds for each node kind ----
enum class HActSetKind : int32_t { kCamera, kHuman, kArms, kCustomArms, kHotelDoor, kCustomObj, kPath, kCount };
using HActSetCreator = HActEventBase* (*)();
// Installs the creator of a set kind (null restores the plain set).
void RegisterHActSetCreator(HActSetKind kind, HActSetCreator creator);
// A new set of the kind: the registered class, or a plain set that accepts the base element types.
HActEventBase* CreateHActSet(HActSetKind kind);
