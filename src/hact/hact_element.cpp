/*
 * Builds the elements of a heat-action set from its node's records and plays them against the play
 * data's clock. Attach reads and counts the records, then Setup makes an element for each record
 * of a listed kind; Bind gives an element its play data, node and record before that element's own
 * Setup loads anything. Each frame, Update walks the phases and chooses start, update or end
 * handling from the current and previous frame. Motion elements work through the thread's matrix
 * stack and the owner's bone matrices, so the order of phases and elements affects the result.
 */
#include "src/hact/hact_element.h"

#include "engine/base/heap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_resource.h"
#include "engine/model/node_motion.h"
#include "engine/model/model_instance.h"
#include "src/motion/simple_motion.h"
#include "engine/model/motion_thread.h"
#include "src/file/file_base.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_play_data.h"
#include "src/human_render.h"

vqd::cmm_matrix_stack* HActThreadMatrixStack() { return vqd::cgs_thread_matrix_stack(); }

namespace {
namespace hact_element {

// Records are raw bytes, so values are copied out instead of being read through a cast pointer,
// which would demand alignment.
int32_t LoadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float LoadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Record types outside a set's kind list are neither counted nor built; a set that needs another
// type must list it as well as create it.
const int32_t kPlainSetKinds[] = {kHActElemPathMotion, kHActElemShow, kHActElemHide, kHActElemEffect};

HActEventBase* CreatePlainSet() { return new HActEventBase(4, kPlainSetKinds); }
HActEventBase* CreatePlainDrawSet() { return new HActDrawObjectBase(4, kPlainSetKinds); }

HActSetCreator g_setCreators[static_cast<int>(HActSetKind::kCount)] = {};

HActSetCreator DefaultCreator(HActSetKind kind) {
    switch (kind) {
        case HActSetKind::kCamera:
        case HActSetKind::kPath:
            return &CreatePlainSet;
        default:
            return &CreatePlainDrawSet;
    }
}

}  // namespace hact_element
}  // namespace

// These readers do not test for null; the caller must hold a whole record.
int32_t HActRecordType(const uint8_t* record) { return hact_element::LoadI32(record + 8); }
int32_t HActRecordSubKind(const uint8_t* record) { return hact_element::LoadI32(record + 16); }
float HActRecordStart(const uint8_t* record) { return hact_element::LoadF32(record + 272); }
float HActRecordEnd(const uint8_t* record) { return hact_element::LoadF32(record + 276); }
float HActRecordSpeed(const uint8_t* record) { return hact_element::LoadF32(record + 280); }
uint32_t HActRecordMotionNo(const uint8_t* record) { return static_cast<uint32_t>(hact_element::LoadI32(record + 284)); }

const char* HActRecordFileName(const CHActPlayData* playData, const uint8_t* record) {
    if (playData == nullptr || record == nullptr) return nullptr;
    return playData->GetTev().Text(record + 4);
}

// ---- HActEventBase ----

HActEventBase::HActEventBase() : HActEventBase(0, nullptr) {}

// The kinds are copied, so the caller's array need not outlive the call. With no kinds the set
// builds no elements, whatever records its node has.
HActEventBase::HActEventBase(uint32_t kindCount, const int32_t* kinds) {
    if (kindCount > 0 && kinds != nullptr) {
        m_kinds = new HActKindCount[kindCount];
        m_kindCount = kindCount;
        for (uint32_t i = 0; i < kindCount; ++i) m_kinds[i] = HActKindCount{kinds[i], 0};
    }
    std::memset(m_world, 0, sizeof m_world);
    m_world[0] = m_world[5] = m_world[10] = m_world[15] = 1.0f;
}

HActEventBase::~HActEventBase() {
    // The set owns its elements but not the records or the node. Slots of unlisted records are
    // null, which delete accepts.
    for (uint32_t i = 0; i < m_elementCount; ++i) delete m_elements[i];
    delete[] m_elements;
    delete[] m_kinds;
}

// Counts come from the records seen at Attach, not from the elements that were made, so a record
// whose creation gave null is still counted.
int32_t HActEventBase::CountOf(int32_t type) const {
    for (uint32_t i = 0; i < m_kindCount; ++i)
        if (m_kinds[i].type == type) return m_kinds[i].count;
    return 0;
}

// The id is the node's first four bytes. Since 0 is also the answer for no node, callers that must
// tell the two apart test m_node.
uint32_t HActEventBase::GetNodeId() const {
    if (m_node == nullptr) return 0;
    uint32_t id;
    std::memcpy(&id, m_node, 4);
    return id;
}

// Records and elements share one index: element i was made from record i.
const uint8_t* HActEventBase::GetElementRecord(uint32_t i) const {
    return m_records != nullptr && i < m_elementCount ? m_records + i * kHActElementRecordBytes : nullptr;
}

float HActEventBase::GetCurrentFrame() const { return m_playData != nullptr ? m_playData->GetCurrentFrame() : 0.0f; }

float HActEventBase::GetPreviousFrame() const {
    // Just below zero, so that without play data the step from here to frame 0 crosses a start
    // frame of 0.
    return m_playData != nullptr ? m_playData->GetPreviousFrame() : -kHActFrameEpsilon;
}

void HActEventBase::Attach(CHActPlayData* playData, const uint8_t* node) {
    m_playData = playData;
    m_node = node;
    uint32_t count = 0;
    const uint8_t* records = playData != nullptr && node != nullptr ? playData->GetTev().Elements(node, &count) : nullptr;
    m_records = records;
    for (uint32_t i = 0; i < m_kindCount; ++i) m_kinds[i].count = 0;
    for (uint32_t r = 0; records != nullptr && r < count; ++r) {
        const int32_t type = HActRecordType(records + r * kHActElementRecordBytes);
        for (uint32_t k = 0; k < m_kindCount; ++k) {
            if (m_kinds[k].type == type) {
                ++m_kinds[k].count;
                break;
            }
        }
    }
    // A set attached again (the custom arms at the start of play) rebuilds its elements.
    for (uint32_t i = 0; i < m_elementCount; ++i) delete m_elements[i];
    delete[] m_elements;
    // Cleared before Setup runs, because Setup also deletes whatever array it finds and would
    // otherwise free this one twice.
    m_elements = nullptr;
    m_elementCount = 0;
    m_pendingRecords = records != nullptr ? count : 0;
    Setup();
}

void HActEventBase::Bind(HActElementBase* element, CHActPlayData* playData, const uint8_t* node,
                         const uint8_t* record) {
    if (element == nullptr) return;
    element->m_record = record;
    element->m_playData = playData;
    element->m_node = node;
    // Comes last because an element's Setup reads the three fields set above.
    element->Setup();
}

void HActEventBase::Setup() {
    // Only a set with records builds elements; an element's own Setup is empty here.
    if (m_records == nullptr || m_pendingRecords == 0) return;
    const uint32_t count = m_pendingRecords;
    // Makes the build one-shot: another Setup call without a new Attach returns early and keeps
    // the elements.
    m_pendingRecords = 0;
    for (uint32_t i = 0; i < m_elementCount; ++i) delete m_elements[i];
    delete[] m_elements;
    // The elements live only as long as the heat action: they come from the temporary heap.
    const bool pushed = vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0) != vqd::kHeapFail;
    // The parentheses zero the array, so records of unlisted kinds leave null slots and the
    // indices stay in step with the records.
    m_elements = new HActElementBase*[count]();
    m_elementCount = count;
    for (uint32_t r = 0; r < count; ++r) {
        const uint8_t* record = m_records + r * kHActElementRecordBytes;
        const int32_t type = HActRecordType(record);
        bool listed = false;
        for (uint32_t k = 0; k < m_kindCount && !listed; ++k) listed = m_kinds[k].type == type;
        if (listed) m_elements[r] = CreateElement(type, record);
    }
    // Popped only if the push succeeded, or a category pushed by someone else would be removed.
    if (pushed) vqd::heap_pop_category();
}

HActElementBase* HActEventBase::CreateElement(int32_t type, const uint8_t* record) {
    HActElementBase* made = nullptr;
    switch (type) {
        case kHActElemPathMotion:
            made = new CHActPathMotionSet();
            break;
        case kHActElemShow:
        case kHActElemHide:
            // Show and hide share one class; the draw set tells them apart later by the record's
            // type.
            made = new HActMotionBase();
            break;
        case kHActElemEffect:
            // The effect factory binds what it makes.
            return CreateTevEffect(nullptr, m_playData, m_node, record);
        default:
            return nullptr;
    }
    Bind(made, m_playData, m_node, record);
    return made;
}

void HActEventBase::AfterElement(HActElementBase* element) { element->OnFrame(); }

void HActEventBase::UpdateElement(HActElementBase* element) { element->Update(); }

void HActEventBase::ElementStarted(HActElementBase*) {}

// For a range of 10 to 20 with the clock going one frame at a time, frame 10 runs OnStart, frames
// 11 to 19 run Update and frame 20 runs OnEnd. Frames outside the range only reach AfterElement.
void HActEventBase::Update() {
    for (int32_t phase = 0; phase < kHActPhaseCount; ++phase) {
        for (uint32_t i = 0; i < m_elementCount; ++i) {
            HActElementBase* e = m_elements[i];
            if (e == nullptr || e->m_phase != phase) continue;
            // Tested before the range, so a frame that starts an element runs neither its Update
            // nor its OnEnd.
            if (e->HasStarted()) {
                e->OnStart();
                ElementStarted(e);
                AfterElement(e);
            } else if (e->IsInRange()) {
                UpdateElement(e);
                // A raised stop flag ends this phase's pass: the current element gets no
                // AfterElement and the later ones are not visited, but the next phase still runs.
                // Only in-range updates are followed by this test.
                if (m_stopFlags[phase] != 0) break;
                AfterElement(e);
            } else if (e->HasEnded()) {
                e->OnEnd();
                AfterElement(e);
            } else {
                AfterElement(e);
            }
        }
    }
}

// ---- HActElementBase ----

bool HActFrameCrossed(float f, float p, float x) {
    // The second part is the half-open step (p, f], so a clock going from 9.5 to 10.5 crosses 10
    // once. The first part catches landing on x when p is not below it, as in a jump back from 20
    // to 10 with x = 10; x <= f keeps it from firing early.
    return (std::fabs(f - x) < kHActFrameEpsilon && x <= f) || (p < x && x <= f);
}

float HActElementBase::GetStartFrame() const { return m_record != nullptr ? HActRecordStart(m_record) : 0.0f; }

float HActElementBase::GetEndFrame() const { return m_record != nullptr ? HActRecordEnd(m_record) : 0.0f; }

bool HActElementBase::HasStarted() const {
    const float f = GetCurrentFrame(), p = GetPreviousFrame();
    // A clock held at one frame must not start the element again, hence f != p. Frame 0 is exempt
    // so that a start at 0 still fires when the previous frame is also 0.
    return (f != p || f == 0.0f) && HActFrameCrossed(f, p, GetStartFrame());
}

bool HActElementBase::IsInRange() const {
    const float f = GetCurrentFrame();
    // The end frame itself is outside the range, which leaves that frame to HasEnded.
    return GetStartFrame() <= f && f < GetEndFrame();
}

bool HActElementBase::HasEnded() const { return HActFrameCrossed(GetCurrentFrame(), GetPreviousFrame(), GetEndFrame()); }

bool HActElementBase::HasEndedLate() const {
    // Half a frame later than HasEnded: an end of 20 becomes 20.5, which the step from 20 to 21
    // crosses.
    return HActFrameCrossed(GetCurrentFrame(), GetPreviousFrame(), GetEndFrame() + 0.5f);
}

float HActElementBase::GetMotionTime() const { return GetMotionTimeAt(GetCurrentFrame()); }

float HActElementBase::GetMotionTimeAt(float frame) const {
    if (m_record == nullptr) return 0.0f;
    const float d = frame - GetStartFrame();
    // Frames before the start give 0 instead of a negative time. The result is in seconds: start
    // 10, frame 40 and speed 2 give 30 * 2 / 30 = 2.0.
    return (d > 0.0f ? d : 0.0f) * HActRecordSpeed(m_record) / 30.0f;
}

bool HActElementBase::BuildMotionPath(char* buffer, uint32_t size) const {
    if (buffer == nullptr || size == 0) return false;
    // Emptied first, so a caller that ignores a failed result finds an empty string.
    buffer[0] = '\0';
    const char* name = HActRecordFileName(m_playData, m_record);
    if (name == nullptr || m_playData == nullptr) return false;
    const int n = std::snprintf(buffer, size, "data/hact/hact_all/%04d/%s", m_playData->GetArchiveNo(), name);
    // snprintf returns the length the full path needs, so n >= size means it was cut; a shortened
    // path could name another file and is dropped. Archive 7 gives the folder 0007.
    if (n < 0 || static_cast<uint32_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// ---- Motion elements ----

HActMotionBase::HActMotionBase() { m_phase = kHActPhaseMotion; }

HActNormalMotionBase::~HActNormalMotionBase() { delete m_motionFile; }

void HActNormalMotionBase::Setup() {
    char path[260];
    if (!BuildMotionPath(path, sizeof path)) return;
    delete m_motionFile;
    m_motionFile = new CFileBase(path, 12, kFileLoadAlloc, 0);
    // Waits here because the derived Setups read the file's result, size and buffer as soon as
    // this returns.
    m_motionFile->WaitLoaded();
}

namespace hact_element_motion {

// Motion files key their tracks in frames of 30 per second; the element clock is in seconds.
constexpr float kMotionFramesPerSecond = 30.0f;

// The motions of the element's loaded file, with one more reference; null when it did not load or is no
// motion file.
vqd::cgs_gmt_resource* AcquireMotions(const CFileBase* file) {
    if (file == nullptr || file->result != 1 || file->buffer == nullptr || file->size == 0) return nullptr;
    return vqd::cgs_gmt_resource_acquire(file->buffer, file->size);
}

}  // namespace hact_element_motion

// Runs before the base destructor deletes the file, which gives the order the data needs: the
// player, then the motions it plays, then the file buffer they were acquired from.
HActMotionSimple::~HActMotionSimple() {
    vqd::cgs_node_motion_delete(m_nodeMotion);
    if (m_motions != nullptr) vqd::cgs_gmt_resource_release(m_motions);
}

void HActMotionSimple::Setup() {
    // Releases in the same order as the destructor, so Setup can run again on an element that
    // already holds a motion.
    vqd::cgs_node_motion_delete(m_nodeMotion);
    m_nodeMotion = nullptr;
    if (m_motions != nullptr) vqd::cgs_gmt_resource_release(m_motions);
    m_motions = nullptr;
    HActNormalMotionBase::Setup();
    m_motions = hact_element_motion::AcquireMotions(m_motionFile);
    if (m_motions == nullptr) return;
    // A motion number the file does not hold leaves the element without animation.
    const uint32_t number = m_record != nullptr ? HActRecordMotionNo(m_record) : 0;
    if (number >= m_motions->motion_count || m_motions->motions == nullptr || m_motions->motions[number] == nullptr)
        return;
    m_nodeMotion = vqd::cgs_node_motion_create(0, 1);
    if (m_nodeMotion == nullptr) return;
    // Any non-zero answer counts as failure. The player is then deleted so that a non-null
    // m_nodeMotion is all Update has to test.
    if (vqd::cgs_node_motion_set_slot(m_nodeMotion, 0, m_motions->motions[number]) != 0) {
        vqd::cgs_node_motion_delete(m_nodeMotion);
        m_nodeMotion = nullptr;
        return;
    }
    vqd::cgs_node_motion_play(m_nodeMotion, 0);
    m_nodeMotion->time = 0.0f;
}

void HActMotionSimple::Update() {
    // Without a transform animation the node keeps the matrix its parent gave it.
    if (m_nodeMotion == nullptr) return;
    vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
    if (stack == nullptr || stack->top == nullptr) return;
    // The time is set from the heat-action clock, not advanced, so the pose follows jumps. With
    // start 10, speed 1 and frame 25 this is 0.5 s, or key frame 15.
    m_nodeMotion->time = GetMotionTime() * hact_element_motion::kMotionFramesPerSecond;
    float moved[16];
    vqd::cgs_node_motion_evaluate(m_nodeMotion, moved, stack);
    // Replaces the top in place without a push, so whatever reads the stack top next works from
    // the moved matrix.
    std::memcpy(stack->top, moved, sizeof moved);
}

// The player goes before the motions that were added to it, and the base destructor deletes the
// file after both.
HActBoneMotion::~HActBoneMotion() {
    delete m_boneMotion;
    if (m_motions != nullptr) vqd::cgs_gmt_resource_release(m_motions);
}

void HActBoneMotion::Setup() {
    delete m_boneMotion;
    m_boneMotion = nullptr;
    if (m_motions != nullptr) vqd::cgs_gmt_resource_release(m_motions);
    m_motions = nullptr;
    HActNormalMotionBase::Setup();
    // The bones belong to the model of the owning set; without one there is nothing to animate.
    auto* model = static_cast<vqd::cgs_model*>(const_cast<void*>(GetTargetModel()));
    float* matrices = GetTargetMatrices();
    if (model == nullptr || matrices == nullptr) return;
    m_motions = hact_element_motion::AcquireMotions(m_motionFile);
    if (m_motions == nullptr || m_motions->motion_count == 0) return;
    // The matrix array is the owner's: never more bones than it holds.
    const uint32_t nodes = std::min<uint32_t>(model->node_count & 0xFFFF, GetTargetMatrixCount());
    // Zero when either the model has no nodes or the owner holds no matrices.
    if (nodes == 0) return;
    m_boneMotion = new Motion::SimpleMotion(model, m_motions->motion_count);
    m_boneMotion->AttachBoneMatrices(matrices, nodes, nodes);
    m_boneMotion->Initialize();
    if (!m_boneMotion->AddMotions(m_motions)) {
        delete m_boneMotion;
        m_boneMotion = nullptr;
        return;
    }
    const uint32_t number = m_record != nullptr ? HActRecordMotionNo(m_record) : 0;
    // An unknown motion number falls back to motion 0, unlike HActMotionSimple, which then stays
    // without animation. With 3 motions, number 5 plays motion 0; the count was checked above, so
    // motion 0 exists.
    m_boneMotion->PlayMotion(number < m_motions->motion_count ? number : 0);
    m_boneMotion->SetPlayMode(false);
}

void HActBoneMotion::Update() {
    if (m_boneMotion == nullptr) return;
    m_boneMotion->SetFrame(GetMotionTime() * hact_element_motion::kMotionFramesPerSecond);
    // The bones are evaluated at once under the node's matrix.
    if (vqd::cmm_matrix_stack* stack = HActThreadMatrixStack(); stack != nullptr && stack->top != nullptr)
        m_boneMotion->SetMatrix(stack->top);
    m_boneMotion->EvaluatePose(0);
}

// ---- Draw objects ----

void HActDrawObjectBase::Update() {
    // The node's matrix is saved before the elements run, because a motion element may replace the
    // stack top. With no stack the last matrix is kept.
    if (vqd::cmm_matrix_stack* stack = HActThreadMatrixStack(); stack != nullptr && stack->top != nullptr)
        std::memcpy(m_world, stack->top, sizeof m_world);
    // Visibility is decided afresh each frame: unless a motion-phase element starts or is in
    // range, the set stays hidden.
    m_visible = 0;
    HActEventBase::Update();
}

HActElementBase* HActDrawObjectBase::CreateElement(int32_t type, const uint8_t* record) {
    // Passes this set as the owner, where the base passes null; the creators of built-in effects
    // receive it.
    if (type == kHActElemEffect) return CreateTevEffect(this, m_playData, m_node, record);
    return HActEventBase::CreateElement(type, record);
}

void HActDrawObjectBase::UpdateElement(HActElementBase* element) {
    // The base loop reports only the start frame. Update has just cleared m_visible, so it must be
    // set again on every later frame of the range too.
    ElementStarted(element);
    element->Update();
}

void HActDrawObjectBase::ElementStarted(HActElementBase* element) {
    if (element->m_phase != kHActPhaseMotion || element->m_record == nullptr) return;
    // The last motion-phase element handled decides: if a show and a later hide are both in range,
    // the set is hidden.
    m_visible = HActRecordType(element->m_record) != kHActElemHide ? 1 : 0;
}

void HActDrawObjectBase::RequestDrawMode(int32_t kind) {
    // Kinds are 0..15; anything else would shift past the mask.
    if (kind < 0 || kind > 15) return;
    // Requests add up: kinds 3 and 9 together give 0x208.
    m_drawModeRequests = static_cast<uint16_t>(m_drawModeRequests | (1u << kind));
    if (kind == 3 || kind == 9) HumanRenderFlags |= kHActHumanDrawStateBit;
}

// ---- Helpers ----

float GetEffectsStartJumpFrame(const HActEventBase* set) {
    if (set == nullptr) return 0.0f;
    float best = 0.0f;
    for (uint32_t i = 0; i < set->GetElementCount(); ++i) {
        HActElementBase* e = set->GetElement(i);
        if (e == nullptr || e->m_record == nullptr || HActRecordType(e->m_record) != kHActElemEffect) continue;
        auto* effect = dynamic_cast<HActTevEffectBase*>(e);
        // The largest start frame wins, so effects at 12 and 30 give 30. The search begins at 0,
        // so a negative frame is never returned.
        if (effect != nullptr && effect->GetStartJumpFrame() > best) best = effect->GetStartJumpFrame();
    }
    return best;
}

void RegisterHActSetCreator(HActSetKind kind, HActSetCreator creator) {
    const int i = static_cast<int>(kind);
    if (i < 0 || i >= static_cast<int>(HActSetKind::kCount)) return;
    // Storing null brings the default creator back; an earlier registration for the same kind is
    // replaced.
    hact_element::g_setCreators[i] = creator;
}

HActEventBase* CreateHActSet(HActSetKind kind) {
    const int i = static_cast<int>(kind);
    if (i < 0 || i >= static_cast<int>(HActSetKind::kCount)) return nullptr;
    HActSetCreator c = hact_element::g_setCreators[i];
    if (c == nullptr) c = hact_element::DefaultCreator(kind);
    // The default creators return a set with no records or elements; Attach has to run before it
    // can play anything.
    return c();
}
