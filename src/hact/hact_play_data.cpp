/*
 * Plays one heat action: the event data's node tree becomes typed sets and timelines, which are
 * stepped against a clock that the manager normally owns. SetEventData must come first, then
 * CreateSets allocates the sets and binds the actors, IsReady reports on those, and Start attaches
 * the rest and registers the timelines. Update, UpdateElements and UpdateCameras then each make
 * their own pass over the tree. Those passes go through Walk, which visits a parent before its
 * children and keeps the current matrix on the thread's matrix stack. Nodes find their sets by
 * node id, and sets reach fighters or plain humans through the actor slots.
 */
#include "src/hact/hact_play_data.h"

#include "engine/base/heap.h"

#include <cmath>
#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/system/debug_output.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite.h"
#include "src/sixaxis_listener.h"
#include "src/fighter/fighter.h"
#include "src/file/file_hact.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/hud/press_notice.h"
#include "src/util/collision_query.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_hands.h"
#include "src/msg/ccc.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_hact_switch.h"

namespace {
namespace hact_play_data {

// The temporary heap on top of the category stack for the length of a scope; a full stack refuses the push,
// and then nothing of the caller's is popped.
struct TempHeap {
    TempHeap() : pushed(vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0) != vqd::kHeapFail) {}
    ~TempHeap() {
        if (pushed) vqd::heap_pop_category();
    }
    bool pushed;
    // Copying is ruled out because two guards holding the same push would pop the category stack
    // twice.
    TempHeap(const TempHeap&) = delete;
    TempHeap& operator=(const TempHeap&) = delete;
};

// Nodes at depths 0 to 63 are visited; a node at depth 64 is skipped together with everything
// below it. This also bounds the recursion in WalkNode.
constexpr uint32_t kMaxWalkDepth = 64;
constexpr int32_t kHActContinueActionId = 62;
constexpr int32_t kHActPlayStageActionId = 7;

void Identity(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// out = a x b (row vectors: translation in row 3).
void Mul(float* out, const float* a, const float* b) {
    // The product is built in a local array, so out may be the same matrix as a or b.
    // ApplyBoneAttachment relies on this when it passes the stack top as both b and out.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

}  // namespace hact_play_data
}  // namespace

// ---- Construction and destruction ----

CHActPlayData::CHActPlayData(uint32_t index, HActActorSlot* slots, CActionHActManager* manager)
    : m_manager(manager), entryIndex(index), actorSlots(slots) {
    hact_play_data::Identity(nodeMatrix);
    hact_play_data::Identity(originMatrix);
    // The clock holds pointers into the manager, not copies, so each getter sees the manager's
    // present values and the manager has to outlive this object. The getters test their pointer
    // first and fall back on a fixed value.
    if (manager != nullptr) {
        m_clock.current = &manager->m_clockCurrent;
        m_clock.next = &manager->m_clockNext;
        m_clock.previous = &manager->m_clockPrevious;
        m_clock.wholeFrame = &manager->m_wholeFrame;
        m_clock.flags = &manager->m_flags;
        m_clock.conditionFlags = &manager->m_conditionFlags;
        m_clock.pendingConditions = &manager->m_pendingConditionFlags;
        m_clock.active = &manager->m_active;
        // Unlike the clock fields this is copied once, so a later change in the manager does not
        // reach this heat action.
        noSkip = manager->m_noSkip;
        if (HACT::ResourceManager* res = manager->GetResources()) {
            const HActTableView view = res->GetTableView();
            const HActEntry* entry = view.GetEntry(index);
            // The table is stored even when the index has no row. The methods that depend on the
            // row test m_entry for null, so such a play goes on without any row flags.
            SetTable(view.Data(), view.Size(), entry);
            if (entry != nullptr) {
                // The pin taken here is given back in the destructor through the same archiveSlot,
                // so that member must not change in between.
                archiveSlot = res->FindSlot(entry->archiveNo);
                CActionHActManager::PinArchive(archiveSlot);
            }
        }
    }
    FlagActors();
}

CHActPlayData::~CHActPlayData() {
    // Every time channel goes back to normal speed, whatever slow motion was running when the play
    // ended.
    if (CActionManager* am = g_pActionManager)
        for (int32_t ch = 0; ch < kTimeGroupCount; ++ch) am->SetTimeScale(ch, 1.0f);
    // A heat action torn down before its finish puts its props back all the same (no-ops after the finish).
    UnparkObjects();
    RestoreListedObjects();
    RestoreAreaObjects();
    trackedEntityCount = 0;
    delete[] timelines;
    timelines = nullptr;
    static const HActSetKind kOrder[] = {HActSetKind::kHuman,     HActSetKind::kCamera,   HActSetKind::kArms,
                                         HActSetKind::kCustomArms, HActSetKind::kHotelDoor, HActSetKind::kCustomObj,
                                         HActSetKind::kPath};
    // The sets are owned here and deleted kind by kind in the order of kOrder, humans first.
    // Clearing each list right after its deletes leaves no dangling pointers for a lookup made
    // while later kinds are being destroyed.
    for (HActSetKind k : kOrder) {
        for (HActEventBase* set : sets[static_cast<int>(k)]) delete set;
        sets[static_cast<int>(k)].clear();
    }
    delete skipListener;
    delete skipPromptSprite;
    delete skipButtonSprite;
    skipListener = nullptr;
    skipPromptSprite = skipButtonSprite = nullptr;
    delete eventFile;
    // Gives back the constructor's pin before the archive itself may be released below.
    CActionHActManager::UnpinArchive(archiveSlot);
    if (m_manager != nullptr && m_entry != nullptr) {
        // Kinds 0, 1, 3 and 9 keep their archives cached for the next time.
        const int32_t kind = m_entry->kind;
        if (kind != 0 && kind != 1 && kind != 3 && kind != 9)
            if (HACT::ResourceManager* res = m_manager->GetResources()) res->ReleaseArchive(m_entry->archiveNo);
    }
}

// Only the pointers are kept, so the table memory must stay valid for as long as
// FindEffectDefinition and FindActorSlotByName may read it.
void CHActPlayData::SetTable(const uint8_t* data, uint32_t size, const HActEntry* entry) {
    m_tableData = data;
    m_tableSize = size;
    m_entry = entry;
}

// The view and the visited marks are replaced together: the walks index m_visited by node index,
// so it needs exactly one entry for each node of the current data.
void CHActPlayData::SetEventData(const uint8_t* data, uint32_t size) {
    m_tev = HActTevView(data, size);
    m_visited.assign(m_tev.GetNodeCount(), 0);
}

// ---- Clock ----

float CHActPlayData::GetCurrentFrame() const {
    // In whole-frame mode the value is rounded down after adding a quarter, so a frame that is
    // nearly reached already counts: 12.8 gives 13.05 and then 13, while 12.7 gives 12.95 and then
    // 12.
    const float f = m_clock.current != nullptr ? *m_clock.current : 0.0f;
    if (m_clock.wholeFrame != nullptr && *m_clock.wholeFrame != 0) return std::floor(f + 0.25f);
    return f;
}

float CHActPlayData::GetPreviousFrame() const {
    return m_clock.previous != nullptr ? *m_clock.previous : -kHActFrameEpsilon;
}

bool CHActPlayData::IsJumpPending() const {
    return m_clock.flags != nullptr && (*m_clock.flags & kHActPlayJumpPendingBit) != 0;
}

uint32_t CHActPlayData::GetConditionFlags() const {
    return m_clock.conditionFlags != nullptr ? *m_clock.conditionFlags : 0;
}

void CHActPlayData::RequestClockJump(float frame) {
    // With a manager the request is left entirely to it; the code below serves a clock that was
    // set up without one.
    if (m_manager != nullptr) {
        m_manager->RequestClockJump(frame);
        return;
    }
    // The first jump of a frame wins, as the manager's own request does.
    if (m_clock.flags != nullptr && (*m_clock.flags & kHActPlayJumpPendingBit) != 0) return;
    // Only the next frame is written, so GetCurrentFrame keeps its value for whatever still runs
    // in this frame. The pending bit is what turns down a second request.
    if (m_clock.next != nullptr) *m_clock.next = frame;
    if (m_clock.flags != nullptr) *m_clock.flags |= kHActPlayJumpPendingBit;
}

// ---- Walks ----

template <typename Fn>
void CHActPlayData::WalkNode(const uint8_t* node, vqd::cmm_matrix_stack* stack, uint32_t depth, Fn& fn) {
    // Visits one node and then its subtree, depth first. The node is marked before the depth test,
    // so a node that is skipped for depth is not tried again through another link.
    const int32_t index = m_tev.NodeIndex(node);
    if (index < 0 || m_visited[index] != 0) return;
    m_visited[index] = 1;
    // A failed push returns without a pop, which keeps pushes and pops paired. The depth test
    // comes first, so a node that is too deep does not push at all.
    if (depth >= hact_play_data::kMaxWalkDepth || !stack->push()) {
        vqd::debug_print("CHActPlayData: node tree deeper than the matrix stack, node %u skipped\n",
                         HActTevView::NodeId(node));
        return;
    }
    // The callback runs between the push and the children: what it does to the stack top is
    // inherited by the whole subtree and dropped again by the pop at the end.
    fn(node);
    for (const uint8_t* child = m_tev.FirstChild(node); child != nullptr; child = m_tev.NextSibling(child)) {
        const int32_t c = m_tev.NodeIndex(child);
        if (c < 0 || m_visited[c] != 0) break;  // a link back into the walked tree ends the run
        WalkNode(child, stack, depth + 1, fn);
    }
    stack->pop();
}

// Visits each reachable node once, starting from originMatrix. The visited marks belong to the
// object and not to the walk, so a callback must not start another Walk: the inner one would wipe
// the marks the outer one depends on.
template <typename Fn>
void CHActPlayData::Walk(Fn&& fn) {
    vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
    const uint8_t* root = m_tev.GetRoot();
    if (stack == nullptr || root == nullptr || !stack->push()) return;
    stack->load(originMatrix);
    std::fill(m_visited.begin(), m_visited.end(), uint8_t{0});
    // The root may have siblings, and each of them is walked as a tree of its own from the same
    // origin matrix. A sibling link back to a visited node ends the loop.
    for (const uint8_t* node = root; node != nullptr; node = m_tev.NextSibling(node)) {
        const int32_t i = m_tev.NodeIndex(node);
        if (i < 0 || m_visited[i] != 0) break;
        WalkNode(node, stack, 0, fn);
    }
    stack->pop();
}

// ---- Sets ----

uint32_t CHActPlayData::GetSetCount(HActSetKind kind) const {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < static_cast<int>(HActSetKind::kCount) ? static_cast<uint32_t>(sets[k].size()) : 0;
}

HActEventBase* CHActPlayData::GetSet(HActSetKind kind, uint32_t index) const {
    // GetSetCount gives 0 for an invalid kind, so this one comparison guards both the kind and the
    // index.
    return index < GetSetCount(kind) ? sets[static_cast<int>(kind)][index] : nullptr;
}

HActEventBase* CHActPlayData::FindSet(HActSetKind kind, uint32_t nodeId) const {
    const uint32_t n = GetSetCount(kind);
    return n == 0 ? nullptr : FindSetByNodeId(sets[static_cast<int>(kind)].data(), n, nodeId);
}

HActEventBase* CHActPlayData::GetHumanSet(uint32_t index) const { return GetSet(HActSetKind::kHuman, index); }

// Allocates all sets and timeline slots, then binds humans, custom arms and custom objects in a
// first walk. Cameras, paths, arms and hotel doors are allocated here but stay unattached until
// SetupSets takes them. Calling it again deletes the earlier sets and starts over.
void CHActPlayData::CreateSets() {
    // The sets and timelines live only as long as the heat action: they come from the temporary heap.
    const hact_play_data::TempHeap temp;
    // Indexed by set kind, so the order must follow HActSetKind. The 0 is a filler for the human
    // kind, whose count is the sum of two header words and is worked out separately below.
    static const uint32_t kWords[] = {kTevWordCameras, 0, kTevWordArms, kTevWordCustomArms,
                                      kTevWordHotelDoors, kTevWordCustomObjs, kTevWordPaths};
    // A header count is taken at its word, but never above the number of nodes: a hostile count must not
    // allocate millions of sets.
    const uint32_t cap = m_tev.GetNodeCount();
    for (int k = 0; k < static_cast<int>(HActSetKind::kCount); ++k) {
        for (HActEventBase* set : sets[k]) delete set;
        sets[k].clear();
        m_setTaken[k] = 0;
        // The sum is made in 64 bits so that it cannot wrap: 0xFFFFFFFF plus 2 would come out as 1
        // in 32 bits, but here stays above the cap and is cut to the node count.
        uint64_t want = k == static_cast<int>(HActSetKind::kHuman)
                            ? uint64_t(m_tev.HeaderWord(kTevWordHumans0)) + m_tev.HeaderWord(kTevWordHumans1)
                            : m_tev.HeaderWord(kWords[k]);
        if (want > cap) want = cap;
        sets[k].reserve(want);
        for (uint64_t i = 0; i < want; ++i) sets[k].push_back(CreateHActSet(static_cast<HActSetKind>(k)));
    }
    delete[] timelines;
    uint32_t slots = m_tev.HeaderWord(kTevWordTimelines);
    // The same cap applies to the timelines: a header that announces 1000 slots for a tree of 40
    // nodes gets 40.
    if (slots > cap) slots = cap;
    timelines = new HActTimelineSlot[slots];
    m_timelineCapacity = slots;
    m_timelineCount = 0;

    Walk([this](const uint8_t* node) {
        const int32_t kind = HActTevView::Kind(node), sub = HActTevView::SubKind(node);
        if (kind == kHActNodeActor && (sub == kHActSubHuman || sub == kHActSubPlacedHuman)) {
            // A human node is matched to its actor slot by name. Without a match no set is taken,
            // so later lookups by this node's id find nothing and the node is passed over.
            HActActorSlot* slot = FindActorSlotByName(m_tev.NodeName(node));
            if (slot == nullptr) return;
            if (HActEventBase* set = TakeSet(HActSetKind::kHuman)) {
                set->BindActorSlot(slot);
                set->Attach(this, node);
            }
        } else if (kind == kHActNodeActor && sub == kHActSubCustomArms) {
            if (HActEventBase* set = TakeSet(HActSetKind::kCustomArms)) {
                set->Attach(this, node);
                set->SetArchiveNo(GetArchiveNo());
            }
        } else if (kind == kHActNodeCustomObj) {
            if (HActEventBase* set = TakeSet(HActSetKind::kCustomObj)) set->Attach(this, node);
        }
    });
}

// Hands out the preallocated sets in walk order. The counter is reset only in CreateSets and
// carries on through SetupSets, so a kind must be taken in just one of the two walks; the other
// has to use FindSet, or it would use up a second set for the same node.
HActEventBase* CHActPlayData::TakeSet(HActSetKind kind) {
    const int k = static_cast<int>(kind);
    if (m_setTaken[k] >= sets[k].size()) {
        vqd::debug_print("CHActPlayData: more set nodes of kind %d than the header announces; node skipped\n", k);
        return nullptr;
    }
    return sets[k][m_setTaken[k]++];
}

// Must be called from inside a walk, since the target spot is read from the stack top. The fighter
// is put there only if no wall lies between; otherwise it is taken out of the heat action.
void CHActPlayData::RelocatePlacedActor(const uint8_t* node) {
    HActEventBase* set = FindSet(HActSetKind::kHuman, HActTevView::NodeId(node));
    HActActorSlot* slot = set != nullptr ? set->GetActorSlot() : nullptr;
    Fighter* f = slot != nullptr && slot->fighterSlot >= 0 ? GetFighterBySlot(slot->fighterSlot) : nullptr;
    vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
    // Only a live fighter walks to its spot; a fallen one stays where it lies.
    if (f == nullptr || f->IsDead() != 0 || stack == nullptr || stack->top == nullptr) return;
    const float* m = stack->top;
    // Both ends of the test line are raised by this much above the positions: a fighter at height
    // 1.0 and a node at 3.0 are tested from 1.2 to 3.2. The placement itself uses the height
    // without the lift.
    constexpr float kLift = 0.2f;
    constexpr uint32_t kWallMask = 19;
    EntityVec4 at;
    f->GetPosition(&at);
    const Brix::vec4 from{at.x, at.y + kLift, at.z, 1.0f};
    const Brix::vec4 to{m[12], m[13] + kLift, m[14], 1.0f};
    uint8_t hit = 0;
    CheckLineCollision(&hit, from, to, kWallMask, nullptr);
    if (hit == 0) {
        // A jump to the spot (the motion warps there), facing the node's heading.
        f->SetPositionEx(EntityVec4{m[12], m[13], m[14], 0.0f}, 0, 0);
        // The mask brings the heading into the range of one full turn, 0 to 65535; a heading of
        // -16384 becomes 49152, the same direction.
        f->SetAngle(Motion::HumanMotion::GetMatrixHeading(m) & 0xFFFF);
        f->OnHActPlaced();
        return;
    }
    if (CHActInterfaceFighter* module = GetHActInterfaceFighter(f); module != nullptr && module->setup != nullptr)
        module->setup->flags &= ~CHActFighterSetup::kFlagAddedBySearch;
    // The set already put its heat-action motion and draw modes on the fighter: it gives them back while it
    // can still find the fighter, or the fighter would keep playing a motion that the set deletes.
    set->Release();
    *slot = HActActorSlot{};
}

// Second walk over the tree, run from Start. Unlike the walk in CreateSets it applies bone and
// arms attachments, so nodes below them are attached with the matrix of the hand or bone they
// follow.
void CHActPlayData::SetupSets() {
    Walk([this](const uint8_t* node) {
        const int32_t kind = HActTevView::Kind(node), sub = HActTevView::SubKind(node);
        const uint32_t id = HActTevView::NodeId(node);
        if (kind == kHActNodeCamera) {
            if (HActEventBase* set = TakeSet(HActSetKind::kCamera)) set->Attach(this, node);
        } else if (kind == kHActNodePath) {
            if (HActEventBase* set = TakeSet(HActSetKind::kPath)) set->Attach(this, node);
        } else if (kind == kHActNodeActor && sub == kHActSubArms) {
            if (HActEventBase* set = TakeSet(HActSetKind::kArms)) set->Attach(this, node);
        } else if (kind == kHActNodeActor && sub == kHActSubHotelDoor) {
            if (HActEventBase* set = TakeSet(HActSetKind::kHotelDoor)) set->Attach(this, node);
        } else if (kind == kHActNodeActor && sub == kHActSubCustomArms) {
            // Custom arms already got their set in CreateSets, so it is looked up rather than
            // taken. Attaching again lets the set see the node with the attachments of this walk
            // on the stack.
            if (HActEventBase* set = FindSet(HActSetKind::kCustomArms, id)) set->Attach(this, node);
        } else if (kind == kHActNodeCustomObj) {
            if (HActEventBase* set = FindSet(HActSetKind::kCustomObj, id)) set->StartOfPlay();
        } else if (kind == kHActNodeBone) {
            ApplyBoneAttachment(node);
        } else if (kind == kHActNodeActor && sub == kHActSubArmsAttach) {
            ApplyArmsAttachment(node);
        } else if (kind == kHActNodeActor && sub == kHActSubPlacedHuman) {
            RelocatePlacedActor(node);
        }
        if (HasTimeline(node)) {
            vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
            // The extra push keeps anything done to the stack during registration away from the
            // node's children. If the stack is full, the timeline is not registered.
            if (stack != nullptr && stack->push()) {
                RegisterTimeline(node);
                stack->pop();
            }
        }
    });
    // The selected camera's start-frame effect moves the clock before play begins.
    if (HActEventBase* camera = GetSelectedCameraSet()) {
        // This runs after the walk because the camera sets are only attached during it. A start
        // frame of 0 asks for no jump, which leaves the pending bit free for another request.
        const float jump = GetEffectsStartJumpFrame(camera);
        if (jump > kHActFrameEpsilon) RequestClockJump(jump);
    }
}

void CHActPlayData::ApplyBoneAttachment(const uint8_t* node) {
    // Multiplies the parent human's bone matrix into the walk; without bone data the node keeps its parent's.
    const uint8_t* parent = m_tev.Parent(node);
    if (parent == nullptr || HActTevView::Kind(parent) != kHActNodeActor) return;
    const int32_t sub = HActTevView::SubKind(parent);
    if (sub != kHActSubHuman && sub != kHActSubPlacedHuman) return;
    HActEventBase* set = FindSet(HActSetKind::kHuman, HActTevView::NodeId(parent));
    if (set == nullptr) return;
    const float* bones = set->GetBoneMatrices();
    const int32_t bone = HActTevView::BoneIndex(node);
    if (bones == nullptr || bone < 0 || bone >= set->GetBoneCount()) return;
    // Each bone matrix takes 16 floats, so bone 3 starts at float 48. With row vectors the bone
    // goes on the left: a child's position is first carried by the bone and then by the human's
    // own frame.
    if (vqd::cmm_matrix_stack* stack = HActThreadMatrixStack(); stack != nullptr && stack->top != nullptr)
        hact_play_data::Mul(stack->top, bones + bone * 16, stack->top);
}

// Looks only at the direct parent, so an attachment nested under another bone or transform node
// finds no human.
Human* CHActPlayData::FindParentHuman(const uint8_t* node) const {
    const uint8_t* parent = m_tev.Parent(node);
    if (parent == nullptr || HActTevView::Kind(parent) != kHActNodeActor) return nullptr;
    const int32_t sub = HActTevView::SubKind(parent);
    if (sub != kHActSubHuman && sub != kHActSubPlacedHuman) return nullptr;
    return FindActorHuman(HActTevView::NodeId(parent));
}

// Gives 1 for the right hand, 0 for the left and -1 for any other name. ApplyArmsAttachment uses
// the result as an index into kHumanHandBones, so the numbering must agree with that table.
int32_t HActArmsAttachHand(const char* name) {
    if (name == nullptr) return -1;
    if (std::strcmp(name, "ARMS_R") == 0) return 1;
    if (std::strcmp(name, "ARMS_L") == 0) return 0;
    return -1;
}

void CHActPlayData::ApplyArmsAttachment(const uint8_t* node) {
    // The children of an arms attachment follow the weapon the parent human holds in the named hand; with an
    // empty hand (or no human) they keep the parent's frame.
    Human* human = FindParentHuman(node);
    const int32_t hand = HActArmsAttachHand(m_tev.ModelName(node));
    const HumanArmsSlots* hands = human != nullptr ? human->GetHands() : nullptr;
    reactive_object* object = hands != nullptr ? hands->GetObjectInHand(hand) : nullptr;
    vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
    if (object == nullptr || stack == nullptr || stack->top == nullptr) return;
    // The weapon as the named hand holds it: the kind's grip in that hand, carried by the hand bone of the
    // human's pose this frame.
    float bone[4][4];
    float grip[4][4];
    if (HumanBoneWorldMatrix(human->m_motion, kHumanHandBones[hand], bone) && hands->GetHeldGripFrame(hand, bone, grip)) {
        // The grip frame replaces the stack top instead of being multiplied into it, because it
        // was built on the hand bone's world matrix and already contains the human's placement.
        stack->load(&grip[0][0]);
        return;
    }
    // A human whose pose cannot tell where its hand is: the object's own placement, turned by its heading.
    EntityVec4 at;
    object->GetPosition(&at);
    // Headings count 65536 steps to a full turn, so 16384 becomes a quarter turn of about 1.5708
    // radians. The cosine is then 0 and the sine 1, and the first row of the frame below is (0, 0,
    // -1).
    const float angle = float(object->GetAngle() & 0xFFFF) * (6.2831853f / 65536.0f);
    const float c = std::cos(angle), sn = std::sin(angle);
    const float frame[16] = {c, 0.0f, -sn, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, sn, 0.0f, c, 0.0f, at.x, at.y, at.z, 1.0f};
    std::memcpy(stack->top, frame, sizeof frame);
}

// Covers the three kinds that CreateSets attaches. Sets without a node are left over from a header
// count that was too high and are ignored, or they would hold up the start forever. The loop does
// not stop at the first unready set, so each attached one is asked on every call.
bool CHActPlayData::IsReady() {
    bool ready = true;
    for (int k : {static_cast<int>(HActSetKind::kHuman), static_cast<int>(HActSetKind::kCustomArms),
                  static_cast<int>(HActSetKind::kCustomObj)})
        for (HActEventBase* set : sets[k])
            if (set != nullptr && set->GetNode() != nullptr && !set->IsReady()) ready = false;
    return ready;
}

HActEventBase* CHActPlayData::GetSelectedCameraSet() const {
    // A negative index means that no camera has been chosen. An index beyond the camera sets also
    // gives null, so callers have to handle null either way.
    return cameraIndex >= 0 ? GetSet(HActSetKind::kCamera, static_cast<uint32_t>(cameraIndex)) : nullptr;
}

bool CHActPlayData::IsPastEnd(float nextFrame) const {
    const HActEventBase* camera = GetSelectedCameraSet();
    // Without a camera there is nothing to film: the heat action is over at once.
    if (camera == nullptr) return true;
    // The play counts as over one frame before the camera's end: with an end frame of 120, a next
    // frame of 119 still plays and 119.5 is past the end.
    return nextFrame > camera->GetEndFrame() - 1.0f;
}

// Returns the end frame of the selected camera. Update uses it as a jump target, and IsPastEnd
// holds for that frame, so the jump finishes the play.
float CHActPlayData::GetCurrentStepValue() const {
    const HActEventBase* camera = GetSelectedCameraSet();
    return camera != nullptr ? camera->GetEndFrame() : 0.0f;
}

int32_t CHActPlayData::GetArchiveNo() const { return m_entry != nullptr ? m_entry->archiveNo : 0; }

HActArchiveSlot* CHActPlayData::GetArchive() const { return archiveSlot; }

// Writes to id only if the row has the follow-up flag. Otherwise the caller's value stays, so it
// has to be set beforehand.
void CHActPlayData::GetFollowUpId(int32_t* id) const {
    if (id != nullptr && m_entry != nullptr && (m_entry->flags & kHActEntryFollowUpArchive) != 0)
        *id = m_entry->archiveNo;
}

const HActEffectDef* CHActPlayData::FindEffectDefinition(const char* name) const {
    if (name == nullptr || name[0] == '\0' || m_entry == nullptr || m_tableData == nullptr) return nullptr;
    const HActTableView view(m_tableData, m_tableSize);
    uint32_t count = 0;
    const HActEffectDef* defs = view.GetEffectDefs(m_entry, &count);
    // The first definition with the name wins, and entries whose text cannot be read are passed
    // over.
    for (uint32_t i = 0; defs != nullptr && i < count; ++i) {
        const char* n = view.Text(&defs[i].name);
        if (n != nullptr && std::strcmp(n, name) == 0) return &defs[i];
    }
    return nullptr;
}

HActActorSlot* CHActPlayData::FindActorSlotByName(const char* name) const {
    if (name == nullptr || actorSlots == nullptr || m_tableData == nullptr) return nullptr;
    const HActTableView view(m_tableData, m_tableSize);
    for (int32_t i = 0; i < kHActPlayActorSlots; ++i) {
        const HActActorReq* req = actorSlots[i].requirement;
        // Slots without a requirement have no name to compare. If two requirements share a name,
        // the lower slot is the one returned.
        if (req == nullptr) continue;
        const char* n = view.Text(&req->actorName);
        if (n != nullptr && std::strcmp(n, name) == 0) return &actorSlots[i];
    }
    return nullptr;
}

Fighter* CHActPlayData::FindActorFighter(uint32_t nodeId) const {
    HActEventBase* set = FindSet(HActSetKind::kHuman, nodeId);
    HActActorSlot* slot = set != nullptr ? set->GetActorSlot() : nullptr;
    if (slot == nullptr || slot->fighterSlot < 0) return nullptr;
    return GetFighterBySlot(slot->fighterSlot);
}

Human* CHActPlayData::FindActorHuman(uint32_t nodeId) const {
    // The fighter comes first; the slot's spawned human is used only if the slot has no fighter or
    // the fighter can no longer be found.
    if (Fighter* f = FindActorFighter(nodeId)) return dynamic_cast<Human*>(static_cast<Entity*>(f));
    HActEventBase* set = FindSet(HActSetKind::kHuman, nodeId);
    HActActorSlot* slot = set != nullptr ? set->GetActorSlot() : nullptr;
    return slot != nullptr ? dynamic_cast<Human*>(slot->spawnedHuman) : nullptr;
}

// Marks every fighter in the actor slots as taking part. It runs at the end of the constructor, so
// the slots must be filled before this object is created.
void CHActPlayData::FlagActors() {
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i) {
        Fighter* f = actorSlots[i].fighterSlot >= 0 ? GetFighterBySlot(actorSlots[i].fighterSlot) : nullptr;
        CHActInterfaceFighter* module = f != nullptr ? GetHActInterfaceFighter(f) : nullptr;
        if (module != nullptr && module->setup != nullptr) module->setup->flags |= CHActFighterSetup::kFlagActor;
    }
}

// Releases the sets but leaves them in the list, where they are still owned and are deleted with
// the others.
void CHActPlayData::ReleaseHumanSetOfFighter(int32_t fighterSlot) {
    for (HActEventBase* set : sets[static_cast<int>(HActSetKind::kHuman)]) {
        HActActorSlot* slot = set != nullptr ? set->GetActorSlot() : nullptr;
        if (slot != nullptr && slot->fighterSlot == fighterSlot) set->Release();
    }
}

bool CHActPlayData::IsSelfActorPlayer() const {
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i) {
        const HActActorReq* req = actorSlots[i].requirement;
        if (req == nullptr || req->selector != 0 || actorSlots[i].fighterSlot < 0) continue;
        Fighter* f = GetFighterBySlot(actorSlots[i].fighterSlot);
        if (f == nullptr) continue;
        // The first slot with selector 0 and a living lookup decides the answer, and later slots
        // are not examined.
        return f == GetPlayerFighter();
    }
    return false;
}

void CHActPlayData::RegisterEffect(HActTevEffectBase* effect) {
    if (effect != nullptr) registeredEffects.push_back(effect);
}

// Only effects of the type HActEffectLast act here; the others are simply dropped from the list.
// As the list is emptied, a second call does nothing.
void CHActPlayData::ReleaseRegisteredEffects() {
    // Registration order; an effect is still owned by its set.
    for (HActTevEffectBase* effect : registeredEffects)
        if (auto* last = dynamic_cast<HActEffectLast*>(effect)) last->ApplyAtEnd();
    registeredEffects.clear();
    registeredEffects.shrink_to_fit();
}

const uint8_t* CHActPlayData::FindOwnerNode(const uint8_t* node) const {
    // Bone and transform nodes hand their timeline to the nearest owning ancestor; a parent chain that loops
    // ends after as many steps as there are nodes.
    for (uint32_t steps = 0; node != nullptr && steps <= m_tev.GetNodeCount(); ++steps) {
        const int32_t kind = HActTevView::Kind(node), sub = HActTevView::SubKind(node);
        switch (kind) {
            case kHActNodeCamera:
            case kHActNodePath:
            case kHActNodeCustomObj: return node;
            case kHActNodeActor:
                // An actor always ends the search: it either owns the timeline or the result is
                // null. The climb does not go past an actor of another sub kind to look for an
                // owner higher up.
                return sub == 0 || sub == 1 || sub == 2 || sub == 5 || sub == 6 || sub == 7 ? node : nullptr;
            case kHActNodeBone:
            // The break leaves only the switch, so the loop goes on with the parent. A null parent
            // ends the loop and gives null.
            case kHActNodeTransform: node = m_tev.Parent(node); break;
            default: return nullptr;
        }
    }
    return nullptr;
}

// ---- Per-frame ----

void CHActPlayData::Start() {
    flags = 0;
    // The camera must be chosen before SetupSets, which reads the selected camera at its end to
    // find the start jump. A camera index that was set earlier is kept.
    if (cameraIndex < 0) ChooseCameraPlain();
    {
        const hact_play_data::TempHeap temp;
        SetupSets();
    }
    if (originMode <= 4) FaceOrigin();
}

// Steps the play for one frame. Holding the fighters, closing popups and handling the skip happen
// even while the clock is inactive; the sets are only updated when it is active.
void CHActPlayData::Update() {
    if (CMission* mission = GetCurrentMission()) mission->m_mode = 1;
    HoldBystanders();
    HoldFightersByRow();
    KeepAreaObjectsHidden();
    // The talk action's popups close unless the row keeps them.
    if (m_entry == nullptr || (m_entry->flags & kHActEntryKeepPopups) == 0)
        if (CCCC* talk = GetCCCC()) talk->CloseAllPopups();
    // The continue screen ends the heat action: the clock jumps to the end of the selected camera.
    if (GetActionById(hact_play_data::kHActContinueActionId) != nullptr) {
        RequestClockJump(GetCurrentStepValue());
        if ((flags & kHActPlayClearPress) != 0) ClearPressSlots();
    }
    UpdateSkip();
    if (m_clock.active != nullptr && *m_clock.active == 0) return;
    if (m_manager != nullptr && m_manager->IsFinishBattleEffectActive() && (flags & kHActPlayCounted) == 0) {
        // The bit makes the counter go up once per play, however many frames the finish effect
        // stays active. Start clears it together with the other flags.
        flags |= kHActPlayCounted;
        m_manager->RaiseFinishCounter();
    }
    ApplyNodes();
    if ((flags & kHActPlayTalkRefresh) != 0) {
        // The bit is cleared before the call, so a refresh requested during RefreshTalk is kept
        // for the next Update instead of being lost.
        flags &= ~kHActPlayTalkRefresh;
        RefreshTalk();
    }
}

void CHActPlayData::HoldFightersByRow() {
    if (m_entry == nullptr) return;
    Fighter* player = GetPlayerFighter();
    if ((m_entry->flags & kHActEntryHoldPlayer) != 0 && player != nullptr) player->OnHActRefresh();
    if ((m_entry->flags & kHActEntryHoldOthers) == 0) return;
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        // The player is left out because the separate player flag above decides about that
        // fighter. Fighters already in a heat action state are not refreshed either.
        Fighter* f = GetFighterBySlot(slot);
        // Only the living are held: a fallen fighter stays down.
        if (f != nullptr && f != player && f->IsDead() == 0 && f->IsInHActState() == 0) f->OnHActRefresh();
    }
}

// Updates the sets in walk order. A human's set is updated at its own node before the walk goes
// down to its bones, so the attachments below use the pose after that update. Camera sets are left
// to UpdateCameras.
void CHActPlayData::ApplyNodes() {
    Walk([this](const uint8_t* node) {
        const int32_t kind = HActTevView::Kind(node), sub = HActTevView::SubKind(node);
        const uint32_t id = HActTevView::NodeId(node);
        HActEventBase* set = nullptr;
        if (kind == kHActNodePath) set = FindSet(HActSetKind::kPath, id);
        else if (kind == kHActNodeCustomObj) set = FindSet(HActSetKind::kCustomObj, id);
        else if (kind == kHActNodeActor && sub == kHActSubHuman) set = FindSet(HActSetKind::kHuman, id);
        else if (kind == kHActNodeActor && sub == kHActSubArms) set = FindSet(HActSetKind::kArms, id);
        else if (kind == kHActNodeActor && sub == kHActSubCustomArms) set = FindSet(HActSetKind::kCustomArms, id);
        else if (kind == kHActNodeActor && sub == kHActSubHotelDoor) set = FindSet(HActSetKind::kHotelDoor, id);
        else if (kind == kHActNodeBone) ApplyBoneAttachment(node);
        else if (kind == kHActNodeActor && sub == kHActSubArmsAttach) ApplyArmsAttachment(node);
        if (set != nullptr) set->Update();
    });
}

void CHActPlayData::UpdateElements() {
    const HActEventBase* camera = GetSelectedCameraSet();
    const uint8_t* cameraNode = camera != nullptr ? camera->GetNode() : nullptr;
    Walk([this, cameraNode](const uint8_t* node) {
        const int32_t kind = HActTevView::Kind(node);
        // Timelines of cameras that are not selected do not run. The return leaves only the
        // callback, so the children of such a camera are still visited. With no camera selected,
        // every camera node is passed over.
        if (kind == kHActNodeCamera && node != cameraNode) return;
        if (kind == kHActNodePath)
            if (HActEventBase* set = FindSet(HActSetKind::kPath, HActTevView::NodeId(node))) set->Update();
        if (HasTimeline(node)) {
            vqd::cmm_matrix_stack* stack = HActThreadMatrixStack();
            if (stack != nullptr && stack->push()) {
                RunTimeline(node);
                stack->pop();
            }
        }
        // Each walk starts again from originMatrix, so the attachments applied in ApplyNodes are
        // gone by now and must be applied again for the nodes below.
        if (kind == kHActNodeBone) ApplyBoneAttachment(node);
        else if (kind == kHActNodeActor && HActTevView::SubKind(node) == kHActSubArmsAttach) ApplyArmsAttachment(node);
    });
}

void CHActPlayData::UpdateCameras() {
    const HActEventBase* selected = GetSelectedCameraSet();
    const uint32_t selectedId = selected != nullptr && selected->GetNode() != nullptr ? selected->GetNodeId() : 0;
    // Kept apart from the id because 0 is also the fallback id: without this test a camera node
    // with id 0 would be taken for the selected one.
    const bool haveCamera = selected != nullptr && selected->GetNode() != nullptr;
    Walk([this, selectedId, haveCamera](const uint8_t* node) {
        const int32_t kind = HActTevView::Kind(node);
        const uint32_t id = HActTevView::NodeId(node);
        if (kind == kHActNodeCamera && haveCamera && id == selectedId) {
            if (HActEventBase* set = FindSet(HActSetKind::kCamera, id)) set->Update();
            currentCameraNode = node;
        } else if (kind == kHActNodePath) {
            if (HActEventBase* set = FindSet(HActSetKind::kPath, id)) set->Update();
        }
    });
}

// ---- Actors ----

void CHActPlayData::ResetFighters() {
    if (m_manager == nullptr) return;
    for (CHActInterface* m = m_manager->GetFirstInterface(); m != nullptr; m = m->next) {
        auto* module = dynamic_cast<CHActInterfaceFighter*>(m);
        if (Fighter* f = module != nullptr ? module->GetFighter() : nullptr) f->SetHActFlag(0);
    }
}

Human* CHActPlayData::GetActorHuman(int32_t index) const {
    if (actorSlots == nullptr || index < 0 || index >= kHActPlayActorSlots) return nullptr;
    const HActActorSlot& slot = actorSlots[index];
    if (slot.fighterSlot >= 0)
        if (Fighter* f = GetFighterBySlot(slot.fighterSlot)) return f;
    return dynamic_cast<Human*>(slot.spawnedHuman);
}

void CHActPlayData::ResetActorCloth() {
    // GetActorHuman gives null when there is no slot array, so this loop and those in
    // RefreshActorDraws and SetActorsBusy need no test for it.
    for (int32_t i = 0; i < kHActPlayActorSlots; ++i) {
        Human* human = GetActorHuman(i);
        if (human == nullptr) continue;
        CHumanDraw* draw = human->GetDraw();
        CHumanDraw::ResetCloth(draw);
        draw->m_flags |= CHumanDraw::kFlagAmbientReset;
    }
}

void CHActPlayData::RefreshActorDraws() {
    // The draw's refresh: its parts step their loading and the draw takes the state they reached.
    for (int32_t i = 0; i < kHActPlayActorSlots; ++i)
        if (Human* human = GetActorHuman(i)) CHumanDraw::UpdateLoadState(human->GetDraw());
}

void CHActPlayData::SetActorsBusy(int32_t value) {
    // The slot's fighter, or its plain human when it has none.
    for (int32_t i = 0; i < kHActPlayActorSlots; ++i)
        if (Human* human = GetActorHuman(i)) human->m_hactBusy = value;
}

// Addresses fighters only; a slot that holds just a spawned human is not notified.
void CHActPlayData::NotifyActorsKind7() {
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i)
        if (actorSlots[i].fighterSlot >= 0)
            if (Fighter* f = GetFighterBySlot(actorSlots[i].fighterSlot)) f->OnHActKind7End();
}

// ---- Stage switches around the heat action ----

void CHActPlayData::SwitchStagePart(int32_t flag) {
    // Stages without such a part and rows without the flag are left alone. Both directions pass
    // the same test, so a part that was switched off for a row can be switched on again by it.
    if (m_entry == nullptr || (m_entry->flags & kHActEntryStagePartOff) == 0 || g_StageHActPart == nullptr) return;
    if (flag != 0)
        g_StageHActPart->SwitchOn();
    else
        g_StageHActPart->SwitchOff();
}

void CHActPlayData::SetLightOverride(int32_t flag) {
    if (m_entry == nullptr || (m_entry->flags & kHActEntryStageSwitches) == 0) return;
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(hact_play_data::kHActPlayStageActionId))) {
        // Only the stage's own flag: the stage's override would also switch its blocks and parts off.
        stage->CActionBase::SetFlag3(uint32_t(flag));
        // With a stage action running, the stage passes the hold on to its parts; without one, all
        // stage parts are addressed directly. The light manager below gets the same value in both
        // cases.
        stage->SetStagePartsHeld(flag);
    } else {
        SetAllStagePartsHeld(flag);
    }
    if (g_pLightManager != nullptr) g_pLightManager->eventLighting = flag;
}
