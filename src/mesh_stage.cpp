/*
 * Prepares a stage model for drawing. Setup checks the model and builds records, bins and lists in
 * memory the mesh owns; later walks over the node tree sort the objects into them. PrepareWalk
 * stores the view and world matrices and starts the bin reset and the culling; Walk waits for
 * both, then fades and bins the objects that pass and places the instances. The draw routines read
 * the resulting bins, lists and draw tables. The walks share one node stack and write depths,
 * flags and alphas into the records, so two walks of one mesh must not overlap.
 */
#include "src/mesh_stage.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "src/fighter/name_key.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/visibility_jobs.h"
#include "src/util/math_helper.h"

namespace {
namespace stage_mesh {
constexpr const char* kSource = "src/mesh_stage";
// Depths are negative in front of the camera, so a farther object has the smaller value and "depth
// < limit" means beyond the limit. This value serves objects whose attributes give no draw
// distance.
constexpr float kNoLimit = -10000.0f;
constexpr float kFarDepth = -70.0f;
constexpr float kHighDetailLimit = -1000.0f;
constexpr float kNearFade = -1.5f;
constexpr float kNearReturn = -1.7f;
constexpr float kDefaultSwitch = -50.0f;
// Ends a chain of first_child or next_sibling links.
constexpr uint16_t kNoNode = 0xFFFF;
constexpr uint32_t kNoObject = 0xFFFFFFFFu;
constexpr uint32_t kPassBlended = 4096;
constexpr uint32_t kPassCaster = 32;
constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// A scope guard, so that the early returns in Setup also put back the heap category and the flag
// stack.
struct StageHeap {
    // The city stage keeps its set-up in the temporary heap (sub-category 2).
    StageHeap()
        : category(g_StageId == 0 ? vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 2)
                                  : vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0)) {
        vqd::bool_stack_push(1);
    }
    // The flag goes first; the category (when its push was taken) after it.
    ~StageHeap() { vqd::bool_stack_pop(); }

    MemoryCategoryScopeExit category;
};

// Zero-fills the block and runs no constructors, so T must be valid as all zero bytes; the records
// rely on this for a fadeState of 0. A count of 0 gives null as well, which is why callers that
// can have an empty array test the count along with the pointer.
template <typename T>
T* Alloc(size_t count) {
    if (count == 0) return nullptr;
    void* p = vqd::heap_alloc_tagged(sizeof(T) * count, kSource, __LINE__);
    if (p != nullptr) std::memset(p, 0, sizeof(T) * count);
    return static_cast<T*>(p);
}

// Copies bytes because an attribute offset need not be aligned for a wider read. The value is
// taken in the machine's byte order.
uint16_t U16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Returns false so that a failed check can report and leave in one statement. The constructor then
// runs Teardown on whatever was built so far.
bool Refuse(const char* why) {
    vqd::debug_print("stage mesh refused: %s\n", why);
    return false;
}

// True when a bit of the mask's upper byte is set; the walk records this in separate flags of the
// mesh.
bool High(uint16_t mask) { return (mask & 0xFF00) != 0; }
}  // namespace stage_mesh
}  // namespace

// Fills t with the near fade-out and return depths, then the far fade-out and return depths. The
// gap in each pair keeps an object at the limit from flickering: on stage 85 a far object fades
// out below -56.5 and comes back only above -50. The result is 0 for stage 0 and otherwise the
// stage number less 84, so stage 85 gives 1.
int32_t StageFadeThresholds(float t[4]) {
    t[0] = stage_mesh::kNearFade;
    t[1] = stage_mesh::kNearReturn;
    if (g_StageId == 0) {
        t[2] = -106.5f, t[3] = -100.0f;
    } else if (g_StageId >= 84 && g_StageId <= 86) {
        t[2] = -56.5f, t[3] = -50.0f;
    } else {
        t[2] = -46.5f, t[3] = -40.0f;
    }
    return g_StageId == 0 ? 0 : g_StageId - 84;
}

// After a failed Setup the mesh keeps no tables and setUp is false, which makes Walk return at
// once. PrepareDrawTables reads the finished records, groups and instance counts, so it follows a
// successful Setup.
CStageMesh::CStageMesh(int32_t modelHandle) : CMesh(modelHandle) {
    if (!Setup()) Teardown();
    else PrepareDrawTables();
}

CStageMesh::~CStageMesh() {
    // A pending bin-reset job still writes this mesh's bins.
    WaitBinReset();
    Teardown();
}

// Gives -1 for a node without an object, for a node number out of range and while no table exists,
// so callers need to test for a negative value alone.
int32_t CStageMesh::ObjectOfNode(uint32_t node) const {
    return nodeObject != nullptr && node < model->node_count ? nodeObject[node] : -1;
}

// The whole attribute block must lie inside group_table, whose entries are two bytes each: with a
// group_count of 100 the table has 200 bytes, and an offset of 200 gives null. Setup calls this
// for every object and refuses the model on null, which is why later code reads the result without
// a test.
const uint8_t* CStageMesh::Attributes(uint32_t object) const {
    if (object >= ObjectCount() || model->group_table == nullptr) return nullptr;
    const uint64_t offset = model->volumes[object].attribute;
    const uint64_t bytes = uint64_t(model->group_count) * 2;
    if (offset + kStageAttributeBytes > bytes) return nullptr;
    return reinterpret_cast<const uint8_t*>(model->group_table) + offset;
}

// Checks the model's numbers before building, since the walks use them as indices without further
// tests. The order of the builders matters: the records need instanceCount, the bins need the
// records' flags and drawGroups, and the instances need the records and the node stack. On false,
// partly built arrays are left for Teardown.
bool CStageMesh::Setup() {
    using namespace stage_mesh;
    if (model == nullptr || model->kind != kStageModelKind) return false;
    objectCount = ObjectCount();
    const uint32_t nodes = model->nodes != nullptr ? model->node_count : 0;
    if (objectCount == 0 || nodes == 0) return Refuse("no objects or nodes");
    StageHeap heap;
    nodeObject = Alloc<int32_t>(nodes);
    nodeStack = Alloc<uint32_t>(nodes);
    if (nodeObject == nullptr || nodeStack == nullptr) return Refuse("out of memory");
    for (uint32_t n = 0; n < nodes; ++n) nodeObject[n] = -1;
    for (uint32_t j = 0; j < objectCount; ++j) {
        const uint16_t n = model->volumes[j].node;
        // When several objects name the same node, the first one keeps it. The walks reach a
        // record through its node, so they do not visit the later ones.
        if (n < nodes && nodeObject[n] < 0) nodeObject[n] = int32_t(j);
        if (Attributes(j) == nullptr) return Refuse("an object's attributes lie outside the value table");
    }
    // Every section names a material and a mesh number of the model.
    for (uint32_t i = 0; i < SectionCount(); ++i) {
        if (model->meshes[i].material >= MaterialCount()) return Refuse("a section's material is out of range");
        if (model->meshes[i].index >= SectionCount()) return Refuse("a mesh number is out of range");
    }
    // The node links form a tree: every index in range and no node reached twice.
    {
        // One byte per node marks what was reached from node 0. A node is marked when it is
        // pushed, so it enters the stack once. The later walks depend on this result: they end,
        // and a stack with one entry per node is large enough for them.
        uint8_t* seen = Alloc<uint8_t>(nodes);
        if (seen == nullptr) return Refuse("out of memory");
        uint32_t top = 0;
        nodeStack[top++] = 0;
        seen[0] = 1;
        bool ok = true;
        while (top != 0 && ok) {
            const uint32_t n = nodeStack[--top];
            for (uint16_t next : {model->nodes[n].first_child, model->nodes[n].next_sibling}) {
                if (next == kNoNode) continue;
                // A link back to node 0 is refused too, because node 0 was marked before the loop
                // began.
                if (next >= nodes || seen[next] != 0 || top >= nodes) {
                    ok = false;
                    break;
                }
                seen[next] = 1;
                nodeStack[top++] = next;
            }
        }
        vqd::heap_free(seen);
        if (!ok) return Refuse("the node tree loops or names a missing node");
    }
    // The object of node 0 supplies the mesh's flags in its first attribute byte. The next sibling
    // of node 0, where there is one, heads the instance part of the tree, and its object's first
    // four attribute bytes are the instance count.
    const int32_t root0 = ObjectOfNode(0);
    if (root0 < 0) return Refuse("root node 0 has no object");
    meshFlags = Attributes(uint32_t(root0))[0];
    const uint16_t root1 = model->nodes[0].next_sibling;
    const int32_t root1Object = root1 != kNoNode ? ObjectOfNode(root1) : -1;
    if (root1Object >= 0) {
        instanceCount = U32(Attributes(uint32_t(root1Object)));
        // List capacities are 16 bits wide, so a larger count would be cut off by the cast in
        // BuildBins.
        if (instanceCount > 0xFFFF) return Refuse("too many instances");
    }
    if (!BuildRecords() || !BuildBins() || !BuildInstances()) return false;
    if (meshFlags & kStageMeshTextureTable) {
        textureTable = Alloc<uint32_t>(model->texture_count);
        if (model->texture_count != 0 && textureTable == nullptr) return Refuse("out of memory");
    }
    // The visibility bytes, depths and per-mesh flags are the base mesh's (shown until culled).
    if (objectCount != 0 && (objectVisible == nullptr || objectDepth == nullptr || meshVisible == nullptr))
        return Refuse("out of memory");
    // Set last, because Walk and SubmitBinReset take this flag as proof that the tables exist.
    setUp = true;
    return true;
}

// Unpacks an object's attribute bytes: 0 holds flags, 2 the draw distance, 3 the light count, 4
// and 5 the draw and variant groups, 6 to 11 three 16-bit numbers. Fields not set here, such as
// fadeState and instance, keep the zeros that BuildRecords got from Alloc.
void StageObjectRecordInit(StageObjectRecord& r, const vqd::cgs_model_volume& volume, const uint8_t* a, uint32_t index,
                           uint16_t meshFlags) {
    using namespace stage_mesh;
    std::memcpy(r.sphere, volume.bounds[0], sizeof r.sphere);
    // Repeats each half extent over four lanes, so an extent of 3 is stored as 3, 3, 3, 3.
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 4; ++c) r.half[k][c] = volume.bounds[1][k];
    r.object = int32_t(index);
    // A byte of 80 becomes a limit of -80, while 0 means that the object sets no limit.
    r.drawDistance = a[2] != 0 ? -float(a[2]) : kNoLimit;
    r.boundsValue = 0;
    // Copies the four bytes as they are, without a numeric conversion.
    std::memcpy(&r.boundsValue, &volume.bounds[1][3], 4);
    r.alpha = 1.0f;
    // The record holds the two light numbers in the opposite order to the attribute bytes.
    r.lights[0] = U16(a + 10);
    r.lights[1] = U16(a + 8);
    r.flags = uint16_t(a[0] | ((meshFlags & kStageMeshOverride) ? kStageObjOverride : 0));
    r.index = uint16_t(index);
    r.lightCount = a[3];
    r.drawGroup = a[4];
    r.variantGroup = a[5];
    r.instanceIndex = U16(a + 6);
}

// Makes one record per object and, when there are instances, blank instance records whose object
// of -1 means none chosen. drawGroups becomes the highest group number plus one, so groups 0 and 4
// give 5; a mesh without groups gets 1.
bool CStageMesh::BuildRecords() {
    using namespace stage_mesh;
    records = Alloc<StageObjectRecord>(objectCount);
    if (records == nullptr) return Refuse("out of memory");
    if (instanceCount != 0) {
        instances = Alloc<StageInstanceRecord>(instanceCount);
        if (instances == nullptr) return Refuse("out of memory");
        for (uint32_t i = 0; i < instanceCount; ++i) instances[i].object = -1;
    }
    uint32_t largest = 0;
    bool anyGroup = false;
    for (uint32_t j = 0; j < objectCount; ++j) {
        StageObjectRecord& r = records[j];
        StageObjectRecordInit(r, model->volumes[j], Attributes(j), j, meshFlags);
        if (r.drawGroup != kStageNone8) {
            anyGroup = true;
            if (r.drawGroup > largest) largest = r.drawGroup;
        }
    }
    drawGroups = anyGroup ? largest + 1 : 1;
    return true;
}

// Lays the bins out material by material: near opaque, far opaque and, if the mesh has a
// translucent material, a near and a far bin per draw group. All of them take their entries from
// binPool. With 3 draw groups a material has 2 * (1 + 3) = 8 bins; 5 sections need 10 pool
// entries, and 30 more if that material is translucent.
bool CStageMesh::BuildBins() {
    using namespace stage_mesh;
    const uint32_t materials = MaterialCount();
    for (uint32_t m = 0; m < materials; ++m)
        if (materialMasks[m] & 0xEE) hasTranslucent = true;
    const uint32_t perMaterial = 2 * (1 + (hasTranslucent ? drawGroups : 0));
    binCount = materials * perMaterial;
    size_t pool = 0;
    for (uint32_t m = 0; m < materials; ++m) {
        const uint32_t sections = model->parts[m].mesh_count;
        if (sections > kStageListCapacityLimit) return Refuse("a material has too many sections");
        pool += 2 * size_t(sections);
        if (hasTranslucent && (materialMasks[m] & 0xEE)) pool += 2 * size_t(sections) * drawGroups;
    }
    bins = Alloc<StageList<StageBinEntry>>(binCount);
    binPool = Alloc<StageBinEntry>(pool);
    if ((binCount != 0 && bins == nullptr) || (pool != 0 && binPool == nullptr)) return Refuse("out of memory");
    size_t used = 0;
    for (uint32_t m = 0; m < materials; ++m) {
        const uint32_t sections = model->parts[m].mesh_count;
        for (uint32_t b = 0; b < perMaterial; ++b) {
            StageList<StageBinEntry>& bin = bins[m * perMaterial + b];
            const bool translucent = b >= 2;
            // A material without translucent bits keeps its translucent slots, so that the index
            // formula holds for every material, but they get no room.
            bin.capacity = uint16_t(translucent && !(materialMasks[m] & 0xEE) ? 0 : sections);
            bin.items = binPool + used;
            used += bin.capacity;
            bin.Reset();
        }
    }
    // Counts the most that one walk can list. A fading object may enter listA whatever its
    // materials are, so it is counted regardless of its mask. A walk lists an object at most once
    // in either list, so one slot per object is enough.
    uint32_t capA = 0, capB = 0;
    for (uint32_t j = 0; j < objectCount; ++j) {
        const bool fades = (records[j].flags & (kStageObjFadeNear | kStageObjFadeFar)) != 0;
        const uint16_t low = objectMasks != nullptr ? objectMasks[j] & 0xFF : 0;
        if (fades || (low & 0xEE)) ++capA;
        if (fades || (low & 0x22)) ++capB;
    }
    if (capA > kStageListCapacityLimit || capB > kStageListCapacityLimit) return Refuse("too many listed objects");
    // One block serves listA, listB and the five instance lists, each of which can take up to
    // instanceCount entries.
    const size_t lists = size_t(capA) + capB + 5 * size_t(instanceCount);
    listStorage = Alloc<StageObjectRecord*>(lists);
    if (lists != 0 && listStorage == nullptr) return Refuse("out of memory");
    StageObjectRecord** next = listStorage;
    // Hands out the next run of listStorage. The capacities placed below add up to the size
    // allocated above, so both must change together.
    auto place = [&](StageList<StageObjectRecord*>& list, uint32_t capacity) {
        list.capacity = uint16_t(capacity);
        list.items = next;
        next += capacity;
        list.Reset();
    };
    place(listA, capA);
    place(listB, capB);
    for (auto* l : {&collected, &instTranslucent, &instCaster, &instIndividual, &instNearPlain}) place(*l, instanceCount);
    return true;
}

// Null when no bins are built or the material is out of range. The index has to repeat the layout
// of BuildBins: with 8 bins per material, the far bin of material 2 is 2 * 8 + 1 = 17.
const StageList<StageBinEntry>* CStageMesh::OpaqueBin(uint32_t m, bool far) const {
    const uint32_t perMaterial = 2 * (1 + (hasTranslucent ? drawGroups : 0));
    if (bins == nullptr || m >= MaterialCount()) return nullptr;
    return &bins[m * perMaterial + (far ? 1 : 0)];
}

// Steps over the material's two opaque bins first: with 3 draw groups, the far bin of group 1 in
// material 2 is 16 + 2 + 2 + 1 = 21. A mesh without translucent materials has no such bins and
// gets null.
const StageList<StageBinEntry>* CStageMesh::TranslucentBin(uint32_t g, uint32_t m, bool far) const {
    const uint32_t perMaterial = 2 * (1 + (hasTranslucent ? drawGroups : 0));
    if (bins == nullptr || !hasTranslucent || m >= MaterialCount() || g >= drawGroups) return nullptr;
    return &bins[m * perMaterial + 2 + 2 * g + (far ? 1 : 0)];
}

// The near half comes before the far half, and within a half variant 0 of all groups before
// variant 1. With 3 groups, the far bin of variant 1 and group 2 is 6 + 3 + 2 = 11, the last of
// 12.
const StageList<StageObjectRecord*>* CStageMesh::InstanceBin(uint32_t variant, uint32_t group, bool far) const {
    if (instanceBins == nullptr || variant > 1 || group >= groupCount) return nullptr;
    return &instanceBins[(far ? 2 * groupCount : 0) + variant * groupCount + group];
}

// Ticket 0 means that no job is pending, so a repeated call does nothing. The bins must not be
// filled or freed while a reset job can still write them.
void CStageMesh::WaitBinReset() {
    if (binResetTicket != 0) vqd::job_wait_batch(uint32_t(binResetTicket));
    binResetTicket = 0;
}

namespace {
namespace stage_mesh_bins {
// The bins as the slot-reset job sees them: 16-byte records whose first word is the count, the second the
// back index and the third the capacity.
template <typename T>
uint16_t (*Slots(StageList<T>* lists))[8] {
    // The job addresses these words by position, so a change to the layout of StageList has to
    // stop the build here.
    static_assert(sizeof(StageList<T>) == 16 && offsetof(StageList<T>, count) == 0 && offsetof(StageList<T>, back) == 2 &&
                  offsetof(StageList<T>, capacity) == 4);
    return reinterpret_cast<uint16_t (*)[8]>(lists);
}
}  // namespace stage_mesh_bins
}  // namespace

// Starts emptying the bins for the next walk and keeps the ticket for WaitBinReset. Waiting for
// the previous ticket first keeps two jobs from writing the same bins.
void CStageMesh::SubmitBinReset() {
    using namespace stage_mesh_bins;
    WaitBinReset();
    if (!setUp) return;
    // The material bins, then the near and the far instance bins (two variants of every group each).
    // Emptied here and now when no job can be had (ticket 0).
    const uint32_t half = instanceBins != nullptr ? 2 * groupCount : 0;
    binResetTicket = int32_t(SubmitSlotResetJob(Slots(bins), binCount, half != 0 ? Slots(instanceBins) : nullptr, half,
                                                half != 0 ? Slots(instanceBins + half) : nullptr));
}

// A null matrix leaves the one from the previous call in force. V and M are stored for later use
// as well: PlaceInstances reads both, and the light binding of the draw bodies reads M.
void CStageMesh::PrepareWalk(const float (*view)[4], const float (*world)[4]) {
    if (view != nullptr) std::memcpy(V, view, sizeof V);
    if (world != nullptr) std::memcpy(M, world, sizeof M);
    // Both jobs run beside each other; the walk waits for them before it reads the bins and the culling.
    SubmitBinReset();
    SubmitObjectCulling(M);
}

// Does the same clearing as SubmitBinReset on the calling thread, with the instance bins split
// into the same near and far halves.
void CStageMesh::ResetBins() {
    using namespace stage_mesh_bins;
    const uint32_t half = instanceBins != nullptr ? 2 * groupCount : 0;
    ResetDrawSlots(Slots(bins), binCount, half != 0 ? Slots(instanceBins) : nullptr, half,
                   half != 0 ? Slots(instanceBins + half) : nullptr);
}

// Reads the instance part of the tree. The node beside node 0 has five children that count: the
// first four hold instances, sorted by how PlaceInstances turns them, and the fifth holds the
// variant groups. Groups come before the matrices, which tie instances to them and count their
// members; the bins come last because those counts set their sizes.
bool CStageMesh::BuildInstances() {
    using namespace stage_mesh;
    const uint16_t root1 = model->nodes[0].next_sibling;
    if (root1 == kNoNode || instanceCount == 0) return true;
    uint32_t found = 0;
    for (uint16_t c = model->nodes[root1].first_child; c != kNoNode && found < 5; c = model->nodes[c].next_sibling)
        rootChildren[found++] = c;
    if (found < 5) return true;  // no instance structure: the instance walk is skipped
    const int32_t groupObject = ObjectOfNode(uint32_t(rootChildren[4]));
    groupCount = groupObject >= 0 ? U32(Attributes(uint32_t(groupObject))) : 0;
    if (groupCount > kStageMaxVariantGroups) return Refuse("too many variant groups");
    if (groupCount != 0) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        groups = Alloc<StageVariantGroup>(groupCount);
        // Popped before the null test, so that a failed allocation does not leave the category
        // pushed.
        vqd::heap_pop_category();
        if (groups == nullptr) return Refuse("out of memory");
    }
    uint32_t k = 0;
    // The object of each child is variant 0 of a group, and the object of that child's first
    // child, if there is one, is variant 1. The distance byte of variant 1 sets the switch depth:
    // 30 gives -30, while 0 or a missing variant gives -50.
    for (uint16_t c = model->nodes[rootChildren[4]].first_child; c != kNoNode && k < groupCount;
         c = model->nodes[c].next_sibling, ++k) {
        StageVariantGroup& g = groups[k];
        g.variant[0] = ObjectOfNode(c);
        const uint16_t child = model->nodes[c].first_child;
        g.variant[1] = child != kNoNode ? ObjectOfNode(child) : -1;
        const uint8_t distance = g.variant[1] >= 0 ? Attributes(uint32_t(g.variant[1]))[2] : 0;
        g.switchDistance = distance != 0 ? -float(distance) : kDefaultSwitch;
        g.index = uint8_t(k);
    }
    // Groups that were counted but have no node get no variants. ChooseVariant then returns -1 for
    // their instances, and the binning drops them.
    for (; k < groupCount; ++k) {
        groups[k].variant[0] = groups[k].variant[1] = -1;
        groups[k].switchDistance = kDefaultSwitch;
        groups[k].index = uint8_t(k);
    }
    for (int kind = 0; kind < 4; ++kind)
        if (!BuildInstanceMatrices(uint32_t(rootChildren[kind]), 0)) return false;
    // Walk and PrepareDrawTables test this before they use the instances, so a mesh whose instance
    // part is incomplete skips them.
    instancesBuilt = true;
    // The instance bins: near then far, two variants of every group, each as large as its members.
    uint32_t members = 0;
    for (uint32_t g = 0; g < groupCount; ++g) members += groups[g].members;
    if (groupCount != 0) {
        instanceBins = Alloc<StageList<StageObjectRecord*>>(4 * size_t(groupCount));
        // A member may land in the near or the far bin of either variant, hence four slots for
        // each. The extra slot keeps the request above zero when no group has members, where Alloc
        // would return null and look like a failure.
        StageObjectRecord** storage = Alloc<StageObjectRecord*>(4 * size_t(members) + 1);
        if (instanceBins == nullptr || storage == nullptr) {
            // The mesh does not hold this pointer yet, so Teardown could not free it.
            vqd::heap_free(storage);
            return Refuse("out of memory");
        }
        // Keeps the start of the block for Teardown, since storage moves forward as the bins take
        // their parts.
        instanceBinStorage = storage;
        for (uint32_t far = 0; far < 2; ++far)
            for (uint32_t v = 0; v < 2; ++v)
                for (uint32_t g = 0; g < groupCount; ++g) {
                    StageList<StageObjectRecord*>& bin = instanceBins[far * 2 * groupCount + v * groupCount + g];
                    bin.capacity = uint16_t(groups[g].variant[v] >= 0 ? groups[g].members : 0);
                    bin.items = storage;
                    storage += bin.capacity;
                    bin.Reset();
                }
    }
    return true;
}

// Ties the records below one kind node to their instances and stores each node's placement as the
// matrix L. The groups must exist already, since their numbers are checked and their members
// counted here. An index out of range refuses the whole mesh.
bool CStageMesh::BuildInstanceMatrices(uint32_t kindNode, uint32_t) {
    using namespace stage_mesh;
    // Every leaf below the kind node whose object carries an instance index is an instance.
    const uint16_t first = model->nodes[kindNode].first_child;
    if (first == kNoNode) return true;
    uint32_t top = 0;
    nodeStack[top++] = first;
    while (top != 0) {
        const uint32_t n = nodeStack[--top];
        const vqd::cgs_model_node& node = model->nodes[n];
        if (node.next_sibling != kNoNode) nodeStack[top++] = node.next_sibling;
        if (node.first_child != kNoNode) {
            nodeStack[top++] = node.first_child;
            continue;
        }
        const int32_t object = ObjectOfNode(n);
        if (object < 0) continue;
        StageObjectRecord& r = records[object];
        // A leaf without an instance index keeps a null instance, which PlaceInstances and
        // BinInstance pass over.
        if (r.instanceIndex == kStageNotInstance) continue;
        if (r.instanceIndex >= instanceCount) return Refuse("an instance index is out of range");
        if (r.variantGroup != kStageNone8 && r.variantGroup >= groupCount) return Refuse("a variant group is out of range");
        StageInstanceRecord& inst = instances[r.instanceIndex];
        r.flags |= kStageObjInstance;
        r.instance = &inst;
        // L: the rotation rows scaled by the node's scale, the translation in row 3.
        float rotation[4][4];
        // The node's vectors are its translation, its rotation as a quaternion and its scale, in
        // that order. Scale is applied by rows, so a scale of 2 in the second component doubles
        // L[1][0] to L[1][2].
        vqd::MatrixFromQuat(rotation, node.vectors[1]);
        for (int i = 0; i < 3; ++i) {
            for (int c = 0; c < 3; ++c) inst.L[i][c] = rotation[i][c] * node.vectors[2][i];
            inst.L[i][3] = 0.0f;
        }
        for (int c = 0; c < 3; ++c) inst.L[3][c] = node.vectors[0][c];
        inst.L[3][3] = 1.0f;
        // Without a variant group the instance shows one fixed object. In a group it starts with
        // none, because ChooseVariant picks the object by depth during the walk.
        if (r.variantGroup == kStageNone8) {
            inst.object = object;
            inst.group = nullptr;
            inst.hasVariants = 0;
        } else {
            inst.object = -1;
            inst.group = &groups[r.variantGroup];
            ++inst.group->members;
            inst.hasVariants = 1;
        }
    }
    return true;
}

// After a failed Setup this runs twice, from the constructor and again from the destructor. The
// pointers and counts are therefore cleared after the memory is released, which also makes the bin
// accessors return null.
void CStageMesh::Teardown() {
    setUp = false;
    vqd::heap_free(records);
    vqd::heap_free(instances);
    vqd::heap_free(groups);
    vqd::heap_free(nodeObject);
    vqd::heap_free(nodeStack);
    vqd::heap_free(bins);
    vqd::heap_free(binPool);
    vqd::heap_free(instanceBins);
    vqd::heap_free(instanceBinStorage);
    vqd::heap_free(listStorage);
    // The model draws from its own table again before the copy goes.
    if (modelTextures != nullptr && model != nullptr && model->texture_handles == textureTable)
        model->texture_handles = modelTextures;
    modelTextures = nullptr;
    vqd::heap_free(textureTable);
    records = nullptr;
    instances = nullptr;
    groups = nullptr;
    nodeObject = nullptr;
    nodeStack = nullptr;
    bins = nullptr;
    binPool = nullptr;
    instanceBins = nullptr;
    instanceBinStorage = nullptr;
    listStorage = nullptr;
    textureTable = nullptr;
    binCount = objectCount = instanceCount = groupCount = 0;
    // The lists hold pointers into listStorage and have to be emptied along with it.
    for (auto* l : {&listA, &listB, &collected, &instTranslucent, &instCaster, &instIndividual, &instNearPlain}) *l = {};
}

// Advances the object's fade by one walk from the depth that PassNode stored. State 0 is fully
// shown; 1, 2 and 3 are going out, out and coming back on the near side, and 4, 5 and 6 the same
// on the far side. A fade that has begun runs to its end before the depth is looked at again.
void CStageMesh::Fade(StageObjectRecord& r) {
    float t[4];
    StageFadeThresholds(t);
    const float d = r.depth;
    const bool nearFade = (r.flags & kStageObjFadeNear) != 0, farFade = (r.flags & kStageObjFadeFar) != 0;
    // In immediate mode the fade-out depths alone decide, without the gap to the return depths.
    // The matching rest state is stored too, so that gradual fading can carry on from it.
    if (meshFlags & kStageMeshImmediate) {
        if (nearFade && d > t[0]) r.alpha = 0.0f, r.fadeState = 2;
        else if (farFade && d < t[2]) r.alpha = 0.0f, r.fadeState = 5;
        else r.alpha = 1.0f, r.fadeState = 0;
        return;
    }
    if (g_StageFadesFrozen) return;
    const float s = g_StageFrameStep;
    switch (r.fadeState) {
        case 0:
            // Alpha is still 1 in the walk that starts a fade, so the object is drawn solid once
            // more and first drops a walk later. The near test comes first for an object that has
            // both flags.
            if (nearFade && d > t[0]) r.alpha = 1.0f, r.fadeState = 1;
            else if (farFade && d < t[2]) r.alpha = 1.0f, r.fadeState = 4;
            break;
        case 1:
            // With s = 0.0625, alpha goes 0.75, 0.5, 0.25, 0 and then -0.25, so the fifth step
            // clamps it and enters state 2. The far side uses half this rate.
            r.alpha -= 4 * s;
            if (r.alpha < 0) r.alpha = 0, r.fadeState = 2;
            break;
        case 2:
            // Tests the return depth and not the fade-out depth: at -1.6 the object stays out, at
            // -1.8 it starts to come back.
            if (d < t[1]) r.alpha = 0, r.fadeState = 3;
            break;
        case 3:
            r.alpha += 4 * s;
            // The state ends only above 1, but the walks already treat an alpha of exactly 1 as
            // solid.
            if (r.alpha > 1) r.alpha = 1, r.fadeState = 0;
            break;
        case 4:
            r.alpha -= 2 * s;
            if (r.alpha < 0) r.alpha = 0, r.fadeState = 5;
            break;
        case 5:
            if (d > t[3]) r.alpha = 0, r.fadeState = 6;
            break;
        case 6:
            r.alpha += 2 * s;
            if (r.alpha > 1) r.alpha = 1, r.fadeState = 0;
            break;
        default:
            r.alpha = 1, r.fadeState = 0;
            break;
    }
}

// Spreads the visible sections of a solid object over the material bins and notes in meshFlags
// which kinds of bin were used. Objects without a draw group may also enter listA and listB here.
void CStageMesh::Bin(StageObjectRecord& r) {
    using namespace stage_mesh;
    if (r.object < 0) return;
    const bool far = (r.flags & kStageObjFar) != 0;
    uint16_t sections[1024];
    const uint32_t n = ObjectSections(uint32_t(r.object), sections, 1024);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cgs_model_mesh& s = model->meshes[sections[i]];
        if (meshVisible[s.index] == 0) continue;
        const uint16_t cls = materialMasks[s.material];
        StageList<StageBinEntry>* bin;
        // A translucent section needs a draw group to get a translucent bin. Without one it goes
        // into the material's opaque bin, and listA below brings its object to the sorted passes.
        if (r.drawGroup != kStageNone8 && (cls & 0xEE) && hasTranslucent) {
            bin = const_cast<StageList<StageBinEntry>*>(TranslucentBin(r.drawGroup, s.material, far));
            meshFlags |= kStageMeshTranslucent | (High(cls) ? kStageMeshHighTranslucent : 0);
        } else {
            bin = const_cast<StageList<StageBinEntry>*>(OpaqueBin(s.material, far));
            meshFlags |= kStageMeshOpaque | (High(cls) ? kStageMeshHighOpaque : 0);
        }
        if (bin == nullptr) continue;
        const StageBinEntry e{&r, sections[i]};
        // Objects with lights of their own fill the bin from the back and the others from the
        // front. This splits the bin into an unlit and a lit run without sorting.
        if (r.lightCount != 0) bin->AddBack(e);
        else bin->AddFront(e);
    }
    if (r.drawGroup == kStageNone8) {
        const uint16_t low = objectMasks[r.object] & 0xFF;
        // Listed objects reach the sorted passes only through the mesh's flag for them, set here also for
        // a mesh where nothing fades.
        if (low & 0xEE) listA.AddFront(&r);
        if (!far && (low & 0x22)) listB.AddFront(&r);
        if (low & 0xEE) meshFlags |= kStageMeshFading;
    }
}

// Decides whether an object takes part in this walk, and if so stores its depth and far flag for
// the fading, variant and binning steps that follow. On false the record keeps its old depth, and
// VisitNodes leaves out the subtree.
bool CStageMesh::PassNode(StageObjectRecord& r, bool distanceTest) {
    using namespace stage_mesh;
    if (((meshFlags & kStageMeshReduced) && (r.flags & kStageObjReduced)) || (r.flags & kStageObjHidden) ||
        objectVisible[r.index] == 0)
        return false;
    const float d = objectDepth[r.index];
    if (distanceTest && (r.flags & kStageObjReduced)) {
        const bool highDetail = g_StageGeometryQuality == 2 || g_StageGeometryQuality == 3 ||
                                (g_StageGeometryQuality != 0 && g_StageHighDetail);
        // Applies just to objects with the reduced flag. With a drawDistance of -80, depth -95 is
        // dropped and -60 is kept; in high detail the limit is -1000 instead, so -95 is kept as
        // well.
        if (d < (highDetail ? kHighDetailLimit : r.drawDistance)) return false;
    }
    r.depth = d;
    // The record outlives the walk, so the flag has to be cleared as well as set. A depth of
    // exactly -70 still counts as near.
    if (d < kFarDepth && !g_StageFarSwitch) r.flags |= kStageObjFar;
    else r.flags &= uint16_t(~kStageObjFar);
    return true;
}

// Walks depth first from a node through its siblings and children, and calls leaf for childless
// nodes whose object passes PassNode. An object that fails takes its subtree with it, while a node
// without an object lets the walk through. The leaf must not start another walk, because nodeStack
// is shared.
template <typename Leaf>
void CStageMesh::VisitNodes(uint32_t first, bool distanceTest, Leaf&& leaf) {
    using namespace stage_mesh;
    uint32_t top = 0;
    nodeStack[top++] = first;
    uint32_t steps = 0;
    // The step count ends the walk after as many nodes as the model has.
    while (top != 0 && steps++ < model->node_count) {
        const uint32_t n = nodeStack[top - 1];
        const vqd::cgs_model_node& node = model->nodes[n];
        // The sibling takes over the node's slot before the object is tested. The continue
        // statements below can then skip the children without losing the siblings.
        if (node.next_sibling != kNoNode) nodeStack[top - 1] = node.next_sibling;
        else --top;
        const int32_t object = ObjectOfNode(n);
        if (object >= 0) {
            StageObjectRecord& r = records[object];
            if (!PassNode(r, distanceTest)) continue;
            if (node.first_child == kNoNode) {
                leaf(r);
                continue;
            }
        }
        if (node.first_child != kNoNode && top < model->node_count) nodeStack[top++] = node.first_child;
    }
}

// Bins solid objects by section. A partly faded object bypasses the bins and enters listA as a
// whole, and at alpha 0 it is listed nowhere. When g_StageFadingOn is off, objects with fade flags
// are binned whatever alpha they hold.
void CStageMesh::WalkNodes(uint32_t first) {
    using namespace stage_mesh;
    VisitNodes(first, true, [this](StageObjectRecord& r) {
        if ((r.flags & (kStageObjFadeNear | kStageObjFadeFar)) && g_StageFadingOn) {
            Fade(r);
            if (r.alpha >= 1.0f) {
                Bin(r);
            } else if (r.alpha > 0.0f) {
                listA.AddFront(&r);
                meshFlags |= kStageMeshFading | (High(objectMasks[r.object]) ? kStageMeshHighFading : 0);
            }
        } else {
            Bin(r);
        }
    });
}

void CStageMesh::CollectInstances(uint32_t first) {
    // Instances carry no draw distance: only the culling, the hidden and reduced flags gate them.
    VisitNodes(first, false, [this](StageObjectRecord& r) { collected.AddFront(&r); });
}

// Picks the object that an instance shows at its current depth. With a switchDistance of -50 and a
// scale of 1, depth -60 gives variant 1, since -50 > -60; a scale of 2 moves the switch to -100
// and gives variant 0. High detail keeps variant 0. The result is -1 if the instance has no
// object.
int32_t CStageMesh::ChooseVariant(const StageObjectRecord& r) const {
    const StageInstanceRecord* inst = r.instance;
    if (inst == nullptr) return r.object;
    if (!inst->hasVariants || inst->group == nullptr) return inst->object;
    const StageVariantGroup& g = *inst->group;
    const bool highDetail = g_StageGeometryQuality == 2 || g_StageGeometryQuality == 3 ||
                            (g_StageGeometryQuality != 0 && g_StageHighDetail);
    if (!highDetail && g.variant[1] >= 0 && g_StageLodScale * g.switchDistance > r.depth) return g.variant[1];
    return g.variant[0];
}

// Stores the object to show in r.object, which Placed later reads as the node to draw. Instances
// of a variant group are gathered by variant and group, while the others are listed one by one.
void CStageMesh::BinInstance(StageObjectRecord& r) {
    const StageInstanceRecord* inst = r.instance;
    if (inst == nullptr) return;
    const bool far = (r.flags & kStageObjFar) != 0;
    if (inst->hasVariants && inst->group != nullptr) {
        const int32_t v = ChooseVariant(r);
        r.object = v;
        if (v < 0) return;
        const uint16_t pm = objectMasks[v];
        // The three tests are independent, so one instance can be entered several times: a near
        // one with mask 0x31 goes into an instance bin, instTranslucent and instCaster.
        if (pm & 0x11) {
            const uint32_t variant = v == inst->group->variant[1] ? 1 : 0;
            auto* bin = const_cast<StageList<StageObjectRecord*>*>(InstanceBin(variant, inst->group->index, far));
            if (bin != nullptr) {
                if (r.lightCount != 0) bin->AddBack(&r);
                else bin->AddFront(&r);
            }
        }
        if (pm & 0xEE) instTranslucent.AddFront(&r);
        if ((pm & 0x22) && !far) instCaster.AddFront(&r);
        if (stage_mesh::High(pm)) meshFlags |= kStageMeshHighListed;
        return;
    }
    r.object = inst->object;
    if (r.object < 0) return;
    instIndividual.AddFront(&r);
    if (!far) instNearPlain.AddFront(&r);
    if (stage_mesh::High(objectMasks[r.object])) meshFlags |= kStageMeshHighListed;
}

// Computes the world matrix W of the collected instances from L and a matrix C. Kind 3 follows M
// alone, kind 0 also turns with the view, and kinds 1 and 2 turn about the X or the Y axis only.
// It has to run before FillInstanceDraws, which copies W.
void CStageMesh::PlaceInstances(uint32_t kind, uint32_t) {
    using namespace stage_mesh;
    float C[4][4];
    if (kind == 3) {
        std::memcpy(C, M, sizeof C);
    } else if (kind == 0) {
        // The transposed rotation of V and its translation column, placed by M.
        for (int k = 0; k < 4; ++k) {
            float row[4] = {0, 0, 0, 0};
            for (int j = 0; j < 3; ++j)
                for (int c = 0; c < 4; ++c) row[c] += V[j][k] * M[j][c];
            if (k == 3)
                for (int c = 0; c < 4; ++c) row[c] += M[3][c];
            std::memcpy(C[k], row, sizeof row);
        }
    }
    for (uint32_t i = 0; i < collected.Size(); ++i) {
        StageObjectRecord& r = *collected.At(i);
        if (r.instance == nullptr) continue;
        // Here C depends on the node's own rotation and is rebuilt for every instance; kinds 0 and
        // 3 share the one made above. The angle comes from two elements of the node's rotation
        // after it is combined with V.
        if (kind == 1 || kind == 2) {
            const uint16_t n = model->volumes[r.index].node;
            float Q[4][4];
            vqd::MatrixRotateByQuat(Q, V, model->nodes[n].vectors[1]);
            float R[4][4];
            if (kind == 1) vqd::MatrixRotateX16(R, kIdentity, vqd::math_atan2_angle16(Q[1][2], Q[2][2]));
            else vqd::MatrixRotateY16(R, kIdentity, vqd::math_atan2_angle16(Q[0][2], Q[2][2]));
            vqd::MulMatrixAffine(C, R, M);
        }
        vqd::MulMatrixAffine(r.instance->W, C, r.instance->L);
    }
}

// Handles the four kinds in turn. The list collected is reused, so placing and binning one kind
// must be finished before the next Reset.
void CStageMesh::WalkInstances() {
    for (uint32_t kind = 0; kind < 4; ++kind) {
        const int32_t node = rootChildren[kind];
        if (node < 0 || model->nodes[node].first_child == stage_mesh::kNoNode) continue;
        collected.Reset();
        CollectInstances(model->nodes[node].first_child);
        if (collected.Size() == 0) continue;
        meshFlags |= kStageMeshInstances;
        PlaceInstances(kind, uint32_t(node));
        for (uint32_t i = 0; i < collected.Size(); ++i) {
            StageObjectRecord& r = *collected.At(i);
            if ((r.flags & (kStageObjFadeNear | kStageObjFadeFar)) && g_StageFadingOn) {
                Fade(r);
                if (r.alpha >= 1.0f) {
                    BinInstance(r);
                } else if (r.alpha > 0.0f) {
                    // A fading instance has an alpha of its own, so it is listed singly instead of
                    // joining the bin of its variant. Its object still has to be chosen here,
                    // because BinInstance is not called.
                    r.object = ChooseVariant(r);
                    if (r.object < 0) continue;
                    instIndividual.AddFront(&r);
                    if (stage_mesh::High(objectMasks[r.object])) meshFlags |= kStageMeshHighListed;
                }
            } else {
                BinInstance(r);
            }
        }
    }
}

// Empties the object lists on every call but refills them, like the bins, only when a walk is due,
// and then clears that flag. PrepareWalk should come first, as it supplies the matrices and starts
// the jobs waited for here.
void CStageMesh::Walk() {
    using namespace stage_mesh;
    if (!setUp) return;
    for (auto* l : {&listA, &listB, &instTranslucent, &instCaster, &instIndividual, &instNearPlain}) l->Reset();
    if (g_StageImmediateFade) meshFlags |= kStageMeshImmediate;
    else meshFlags &= uint16_t(~kStageMeshImmediate);
    if (meshFlags & kStageMeshWalkDue) {
        // The waits must come before the first read: the reset job still writes the bins, and the
        // culling job supplies the visibility and depths that PassNode reads.
        WaitBinReset();
        WaitAuxJob();
        WaitCullJob();
        const uint16_t first = model->nodes[0].first_child;
        if (first != kNoNode) WalkNodes(first);
        // The passes draw the instances of the last due walk (a walk that is not due keeps them).
        ClearInstanceDraws();
        if (instanceCount != 0 && instancesBuilt) {
            WalkInstances();
            // Copies out of the instance bins and lists, so it has to follow WalkInstances.
            FillInstanceDraws();
        }
        meshFlags &= uint16_t(~kStageMeshWalkDue);
    }
    if (!g_StageDrawOn) return;
    // The stage draw action's sort objects take the calling thread's world matrix: the frame's default for
    // the listed objects. The fading objects go to the blended pass from the mesh's main draw and the
    // casters to the sorted luminance map from its luminance draw, once a frame and not on the city stage;
    // the placed instances are drawn and queued by the mesh's passes from its instance groups and lists.
    vqd::gs_set_world_default();
}

// Queues the objects of listA for the blended pass: the fading body for an alpha between 0 and 1,
// the steady body from 1 upwards, and nothing at 0.
void CStageMesh::DrawFadingLists(StageObjectBody fading, StageObjectBody steady) {
    for (uint32_t i = 0; i < listA.Size(); ++i) {
        StageObjectRecord* r = listA.At(i);
        if (r->alpha > 0.0f && r->alpha < 1.0f) StageDrawNodeAdd(stage_mesh::kPassBlended, this, r, fading, r->depth, stage_mesh::kIdentity);
        else if (r->alpha >= 1.0f) StageDrawNodeAdd(stage_mesh::kPassBlended, this, r, steady, r->depth, stage_mesh::kIdentity);
    }
}

// Queues solid objects only, so an object that is still fading is left out of the caster pass.
void CStageMesh::DrawCasterList(StageObjectBody body) {
    for (uint32_t i = 0; i < listB.Size(); ++i) {
        StageObjectRecord* r = listB.At(i);
        if (r->alpha >= 1.0f) StageDrawNodeAdd(stage_mesh::kPassCaster, this, r, body, r->depth, stage_mesh::kIdentity);
    }
}

namespace {
namespace stage_mesh {

// Draws the sections of the record's object whose material has the group (only the visible ones when
// asked), with the material operation before each draw.
enum class MaterialOp { None, Begin, Texture };
// The group is a set of pass-mask bits, and a section is drawn if it shares any of them. The masks
// of the mesh and the object are tested before any state is set, so an object without a matching
// section changes no state.
void Group(CStageMesh* mesh, StageObjectRecord* r, uint16_t group, int32_t blend, int32_t depth, MaterialOp op,
           bool visibleOnly) {
    if (r->object < 0 || (mesh->passMaskUnion & group) == 0 || (mesh->objectMasks[r->object] & group) == 0) return;
    vqd::gs_mesh_set_blend(blend);
    vqd::gs_mesh_set_depth(depth);
    uint16_t sections[1024];
    const uint32_t n = mesh->ObjectSections(uint32_t(r->object), sections, 1024);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cgs_model_mesh* s = &mesh->model->meshes[sections[i]];
        if (visibleOnly && mesh->meshVisible[s->index] == 0) continue;
        if ((mesh->SectionPassMask(s) & group) == 0) continue;
        if (op == MaterialOp::Begin) mesh->OnMaterialBegin(mesh->SectionMaterial(s));
        if (op == MaterialOp::Texture) mesh->OnMaterialTexture(mesh->SectionMaterial(s));
        mesh->DrawSection(s);
    }
}

// The light-state mode switched for one draw body and put back when the body ends (also by unwinding).
class LightModeScope {
public:
    // With a null manager the scope does nothing; Blended uses this to apply its second mode to
    // some objects only.
    LightModeScope(CActLightManager* lights, int32_t mode) : lights_(lights) {
        if (lights_ != nullptr) previous_ = lights_->SetLightStateMode(mode);
    }
    ~LightModeScope() {
        if (lights_ != nullptr) lights_->SetLightStateMode(previous_);
    }
    // A copy would put the old mode back a second time.
    LightModeScope(const LightModeScope&) = delete;
    LightModeScope& operator=(const LightModeScope&) = delete;

private:
    CActLightManager* lights_;
    int32_t previous_ = 0;
};

// The light manager when it lights the calling thread's draws (light set 0 switches lighting off).
CActLightManager* ObjectLights() {
    CActLightManager* lights = GetLightManager();
    const uint32_t slot = vqd::gs_worker_slot();
    // The slot is checked before it indexes lightSet. A null result tells the draw body to leave
    // the light state alone.
    if (lights == nullptr || slot >= kLightSlots || lights->lightSet[slot] == 0) return nullptr;
    return lights;
}

// Binds the object's local lights (placed by the mesh's world matrix), or none.
void BindObjectLights(CActLightManager* lights, const CStageMesh* mesh, const StageObjectRecord* r) {
    // An object without lights unbinds explicitly, so that lights bound for an earlier object do
    // not carry over to it.
    if (r->lightCount == 0) {
        lights->UnbindStageLights();
        return;
    }
    const float* c = r->sphere;
    float p[3];
    // Treats the centre as a row vector, with the translation in row 3: centre (1, 0, 0) gives row
    // 0 of M plus row 3.
    for (int a = 0; a < 3; ++a) p[a] = c[0] * mesh->M[0][a] + c[1] * mesh->M[1][a] + c[2] * mesh->M[2][a] + mesh->M[3][a];
    lights->BindStageLightsForModel(p, r->lights, r->lightCount);
}

// Draws the object's material groups in a fixed order, each with its own blend and depth setting.
// The caster form leaves out the sections that have just the bits 0x11 and does not touch the
// alpha in the render state.
void Blended(CStageMesh* mesh, StageObjectRecord* r, bool caster, bool visibleOnly) {
    CActLightManager* lights = ObjectLights();
    // Lit with the object's own lights in mode 1; an object that follows the stage's override draws in
    // mode 0. The mode in force before the body comes back after it.
    LightModeScope lit(lights, 1);
    if (lights != nullptr) BindObjectLights(lights, mesh, r);
    vqd::gs_mesh_set_culling((r->flags & kStageObjTwoSided) ? 2 : 0);
    // Declared after lit and so destroyed before it: the mode goes from 0 back to 1 and then to
    // the one found on entry. Swapping the two declarations would break that order.
    LightModeScope overridden((r->flags & kStageObjOverride) ? lights : nullptr, 0);
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    // The object's alpha reaches the draws through the shared render state, so it is set back to 1
    // at the end and does not affect the next object.
    if (!caster) s.colour[3] = r->alpha;
    Group(mesh, r, caster ? 0x22 : 0x33, 0, 1, MaterialOp::Begin, visibleOnly);
    Group(mesh, r, 0x44, 1, 3, MaterialOp::Begin, visibleOnly);
    Group(mesh, r, 0x88, 1, 2, MaterialOp::Begin, visibleOnly);
    if (!caster) s.colour[3] = 1.0f;
}

void Shadow(CStageMesh* mesh, StageObjectRecord* r, bool visibleOnly) {
    vqd::gs_mesh_set_culling((r->flags & kStageObjTwoSided) ? 2 : 0);
    // The remainder keeps the index within 0 to 7, so light set 9 uses entry 1.
    const uint32_t set = vqd::gs_render_state().light_set % 8;
    vqd::gs_mesh_shadow_state(0, 0);
    vqd::gs_mesh_set_selector(g_MeshShadowSelectors.receiverRigid[set] | g_MeshShadowSelectors.receiverBase[set]);
    Group(mesh, r, 0x02, 1, 0, MaterialOp::None, visibleOnly);
    vqd::gs_mesh_shadow_state(1, 0);
    // These sections call OnMaterialTexture before each draw and use a different shadow state,
    // whereas the 0x02 sections above need no material operation.
    Group(mesh, r, 0x20, 1, 0, MaterialOp::Texture, visibleOnly);
}

}  // namespace stage_mesh
}  // namespace

// These wrappers give the draw nodes bodies with one common signature. The Visible forms skip
// sections whose meshVisible entry is 0, and the others draw them regardless.
void StageObjDrawBlended(CStageMesh* mesh, StageObjectRecord* r) { stage_mesh::Blended(mesh, r, false, false); }
void StageObjDrawBlendedVisible(CStageMesh* mesh, StageObjectRecord* r) { stage_mesh::Blended(mesh, r, false, true); }
void StageObjDrawCaster(CStageMesh* mesh, StageObjectRecord* r) { stage_mesh::Blended(mesh, r, true, false); }
void StageObjDrawCasterVisible(CStageMesh* mesh, StageObjectRecord* r) { stage_mesh::Blended(mesh, r, true, true); }
void StageObjDrawShadow(CStageMesh* mesh, StageObjectRecord* r) { stage_mesh::Shadow(mesh, r, false); }
void StageObjDrawShadowVisible(CStageMesh* mesh, StageObjectRecord* r) { stage_mesh::Shadow(mesh, r, true); }

// ---- the draw data of the pass routines

void CStageMesh::PrepareDrawTables() {
    // Emptied first, so that a repeated call rebuilds the tables instead of adding to them.
    for (StageMaterialRuns& g : draw.groups) g.a.clear(), g.b.clear();
    const uint32_t materials = model != nullptr ? MaterialCount() : 0;
    draw.tableA.entries.assign(materials, StageDrawEntry{});
    draw.tableB.entries.assign(materials, StageDrawEntry{});
    draw.layers.clear();
    if (materials == 0) return;
    struct RunBit {
        uint32_t group;
        bool runB;
        uint16_t bit;
    };
    // A material joins run a by its low bit, else run b by its high bit; group 4 keeps its two runs apart
    // (each is walked by itself), groups 5 and 6 take both glare bits in one run.
    static constexpr RunBit kRuns[] = {{0, false, 0x1},    {0, true, 0x10}, {1, false, 0x2}, {1, true, 0x20},
                                       {2, false, 0x8},    {2, true, 0x80}, {3, false, 0x4}, {3, true, 0x40},
                                       {5, false, 0x2200}, {6, false, 0x8800}};
    for (uint32_t m = 0; m < materials; ++m) {
        const uint16_t bits = materialMasks != nullptr ? materialMasks[m] : 0;
        for (uint32_t i = 0; i < sizeof kRuns / sizeof kRuns[0]; ++i) {
            const RunBit& r = kRuns[i];
            if ((bits & r.bit) == 0) continue;
            (r.runB ? draw.groups[r.group].b : draw.groups[r.group].a).push_back(uint16_t(m));
            // A material with bits 0x11 joins run a of group 0 and skips run b, while 0x10 alone
            // joins run b. This relies on each high-bit entry directly following its low-bit
            // partner in kRuns.
            if (!r.runB && r.group < 4) ++i;  // the high bit's run is taken only without the low bit
        }
        if ((bits & 0x100) != 0) draw.groups[4].a.push_back(uint16_t(m));
        if ((bits & 0x1000) != 0) draw.groups[4].b.push_back(uint16_t(m));
    }

    // The object record that owns each section (the first object listing it), when the mesh has records.
    const uint32_t sectionCount = SectionCount();
    std::vector<const StageObjectRecord*> owner(sectionCount, nullptr);
    for (uint32_t j = 0; j < ObjectRecordCount(); ++j) {
        const StageObjectRecord* r = Record(j);
        if (r == nullptr || r->object < 0) continue;
        uint16_t sections[kStageMaxNodeSections];
        const uint32_t n = ObjectSections(uint32_t(r->object), sections, kStageMaxNodeSections);
        for (uint32_t i = 0; i < n; ++i)
            if (owner[sections[i]] == nullptr) owner[sections[i]] = r;
    }
    // The variants of the variant groups are models for their instances, never drawn where they stand.
    std::vector<uint8_t> variantObject(ObjectRecordCount(), 0);
    for (uint32_t g = 0; g < groupCount; ++g)
        for (int32_t v : groups[g].variant)
            if (v >= 0 && uint32_t(v) < variantObject.size()) variantObject[uint32_t(v)] = 1;
    // Per material its sections: far objects into table B, translucent parts of grouped objects into the
    // layer of their draw group, the rest into table A; in each entry the items without point lights first,
    // then those with their own. Instanced objects are drawn through their instances, not here.
    auto add = [](StageDrawEntry& e, const StageDrawItem& item) {
        if (item.record.lightCount == 0) {
            // Inserting at staticCount keeps the unlit items in front and in their order. Items
            // that arrive lit, unlit, unlit end up unlit, unlit, lit, with staticCount 2, start 2
            // and end 3.
            e.items.insert(e.items.begin() + e.staticCount, item);
            ++e.staticCount;
        } else {
            e.items.push_back(item);
        }
        e.start = e.staticCount;
        e.end = uint32_t(e.items.size());
    };
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const vqd::cgs_model_mesh& section = model->meshes[i];
        if (section.material >= materials) continue;
        const StageObjectRecord* r = owner[i];
        if (r != nullptr && ((r->flags & kStageObjInstance) != 0 || variantObject[r->index] != 0)) continue;
        StageDrawItem item;
        item.section = i;
        // A section that no record owns keeps the default item record and ends up in table A.
        if (r != nullptr) {
            std::memcpy(item.record.position, r->sphere, sizeof item.record.position);
            item.record.flags = uint16_t(r->flags & kStageDrawTwoSided);
            // The record has room for two light numbers, so a higher count is cut to 2.
            item.record.lightCount = r->lightCount > 2 ? 2 : r->lightCount;
            item.record.lights[0] = r->lights[0];
            item.record.lights[1] = r->lights[1];
        }
        const bool far = r != nullptr && (r->flags & kStageObjFar) != 0;
        const uint16_t bits = materialMasks != nullptr ? materialMasks[section.material] : 0;
        if (r != nullptr && r->drawGroup < kStageTranslLayers && (bits & 0xEE) != 0) {
            // Layers are made on demand: if group 2 comes first, layers 0 to 2 appear at once. A
            // layer's table then gets one entry per material, so it can be indexed by material
            // like the main tables.
            if (draw.layers.size() <= r->drawGroup) draw.layers.resize(r->drawGroup + 1u);
            StageTranslLayer& layer = draw.layers[r->drawGroup];
            StageDrawTable& t = far ? layer.b : layer.a;
            if (t.entries.size() < materials) t.entries.resize(materials);
            add(t.entries[section.material], item);
            continue;
        }
        add((far ? draw.tableB : draw.tableA).entries[section.material], item);
    }

    // The instance groups (variant v of variant group g at index v * groups + g) and the node-instance
    // lists, sized for every instance so that the walks fill them without growing them.
    draw.groupsA.clear();
    draw.groupsB.clear();
    // ClearInstanceDraws and FillInstanceDraws test this and return at once when the tables below
    // were not made.
    draw.placesInstances = instancesBuilt && instanceCount != 0;
    if (!draw.placesInstances) return;
    for (auto* table : {&draw.groupsA, &draw.groupsB}) {
        table->resize(2 * size_t(groupCount));
        for (uint32_t v = 0; v < 2; ++v)
            for (uint32_t g = 0; g < groupCount; ++g) {
                StageInstanceGroup& group = (*table)[v * groupCount + g];
                // A variant the group lacks shows no node, so its empty group applies no material.
                group.node = groups[g].variant[v] >= 0 ? uint32_t(groups[g].variant[v]) : stage_mesh::kNoObject;
                group.instances.reserve(groups[g].members);
            }
    }
    for (StageNodeInstanceList* l : {&draw.mainList, &draw.extraList, &draw.luminanceList, &draw.extraLuminanceList})
        l->items.reserve(instanceCount);
}

// ---- the placed instances in the pass routines' groups and lists

namespace {
namespace stage_mesh {
// A placed instance as the passes draw it: its world matrix, the object it shows this frame, its fade and
// depth, and its lights at its placed centre.
StageNodeInstance Placed(const StageObjectRecord& r) {
    // Copies everything by value, so an entry stays unchanged if the record moves on before it is
    // drawn. The record needs an instance and, through PlaceInstances, a current W.
    StageNodeInstance n;
    const float (*W)[4] = r.instance->W;
    for (int c = 0; c < 3; ++c)
        n.record.position[c] = r.sphere[0] * W[0][c] + r.sphere[1] * W[1][c] + r.sphere[2] * W[2][c] + W[3][c];
    n.record.position[3] = r.sphere[3];
    n.record.flags = uint16_t(r.flags & (kStageDrawTwoSided | kStageDrawLightType0));
    n.record.lightCount = r.lightCount > 2 ? 2 : r.lightCount;
    n.record.lights[0] = r.lights[0];
    n.record.lights[1] = r.lights[1];
    n.node = uint32_t(r.object);
    std::memcpy(n.world, W, sizeof n.world);
    n.depth = r.depth;
    n.fade = r.alpha;
    return n;
}

void ClearList(StageNodeInstanceList& l) {
    // Clearing a vector keeps its capacity, so the room reserved by PrepareDrawTables is still
    // there for the next fill.
    l.items.clear();
    l.staticCount = l.start = l.end = 0;
}

// The instances of a walk list: those without lights of their own first (the static run), then the lit range.
void FillList(StageNodeInstanceList& out, const StageList<StageObjectRecord*>& in) {
    ClearList(out);
    // The first pass takes the unlit records and the second the lit ones. A list of lit, unlit,
    // lit becomes unlit, lit, lit, with staticCount 1 and a lit range from 1 to 3.
    for (int lit = 0; lit < 2; ++lit)
        for (uint32_t i = 0; i < in.Size(); ++i) {
            const StageObjectRecord* r = in.At(i);
            if (r->object < 0 || r->instance == nullptr || (r->lightCount != 0) != (lit != 0)) continue;
            out.items.push_back(Placed(*r));
            if (lit == 0) ++out.staticCount;
        }
    out.start = out.staticCount;
    out.end = uint32_t(out.items.size());
}
}  // namespace stage_mesh
}  // namespace

void CStageMesh::ClearInstanceDraws() {
    using namespace stage_mesh;
    if (!draw.placesInstances) return;
    for (auto* table : {&draw.groupsA, &draw.groupsB})
        for (StageInstanceGroup& g : *table) {
            g.instances.clear();
            g.staticCount = g.start = g.end = 0;
        }
    for (StageNodeInstanceList* l : {&draw.mainList, &draw.extraList, &draw.luminanceList, &draw.extraLuminanceList})
        ClearList(*l);
}

void CStageMesh::FillInstanceDraws() {
    using namespace stage_mesh;
    if (!draw.placesInstances) return;
    // The variant instances by the bin of their chosen variant: near ones in table A, far ones in table B;
    // a bin's front (unlit) entries are the group's static run, its back (lit) ones its range.
    for (uint32_t far = 0; far < 2; ++far) {
        std::vector<StageInstanceGroup>& table = far != 0 ? draw.groupsB : draw.groupsA;
        for (uint32_t v = 0; v < 2; ++v)
            for (uint32_t g = 0; g < groupCount && v * groupCount + g < table.size(); ++g) {
                const StageList<StageObjectRecord*>* bin = InstanceBin(v, g, far != 0);
                StageInstanceGroup& group = table[v * groupCount + g];
                if (bin == nullptr) continue;
                for (uint32_t i = 0; i < bin->Size(); ++i) {
                    const StageObjectRecord* r = bin->At(i);
                    if (r->object >= 0 && r->instance != nullptr) group.instances.push_back(Placed(*r));
                }
                // The bin's front count can serve as the length of the static run because
                // BinInstance enters only records with an instance and a chosen object. The test
                // above therefore drops none of them, and positions in the bin and the group
                // agree.
                group.staticCount = bin->count;
                group.start = bin->count;
                group.end = uint32_t(group.instances.size());
            }
    }
    // Single instances and fading variants one by one; the variants' translucent parts and the near ones'
    // kind-A parts for the sorted passes; the near single ones also into the luminance map.
    FillList(draw.mainList, instIndividual);
    FillList(draw.extraList, instTranslucent);
    FillList(draw.luminanceList, instNearPlain);
    FillList(draw.extraLuminanceList, instCaster);
}

// ---- render-texture slots

void CStageMesh::SetupRenderTextures(const uint8_t (*slotKeys)[32]) {
    // Works once per mesh: a second run would save the mesh's own copy as the model's table and
    // lose the original pointer.
    if ((meshFlags & kStageMeshTextureTable) == 0 || (meshFlags & kStageMeshRenderTexturesSet) != 0) return;
    if (model == nullptr || textureTable == nullptr || model->texture_handles == nullptr) return;
    const uint32_t n = model->texture_count;
    std::memcpy(textureTable, model->texture_handles, n * sizeof(uint32_t));
    modelTextures = model->texture_handles;
    // From here on the model draws through the mesh's copy, so slots can be changed while the
    // original handles stay intact for RestoreRenderTextures and Teardown.
    model->texture_handles = textureTable;
    // The meaning of minusOne changes here. Before this call it holds the texture waiting for a
    // slot, afterwards the slot's index in the table; -1 means none in both cases.
    for (uint32_t slot = 0; slot < 4; ++slot) {
        int32_t index = -1;
        // Stops at the first matching key. Without a match, or without any keys, the slot gets -1
        // and SetRenderTexture ignores it from then on.
        for (uint32_t t = 0; t < n && model->texture_keys != nullptr && index < 0; ++t)
            if (std::memcmp(model->texture_keys[t].bytes, slotKeys[slot], 32) == 0) index = int32_t(t);
        // A texture the slot was given before now goes into its place.
        if (index >= 0 && minusOne[slot] != -1) textureTable[index] = uint32_t(minusOne[slot]);
        minusOne[slot] = index;
    }
    meshFlags |= kStageMeshRenderTexturesSet;
}

// Before the table is in place the texture is kept in minusOne for SetupRenderTextures to enter;
// afterwards it is written straight into the table.
void CStageMesh::SetRenderTexture(uint32_t slot, uint32_t texture) {
    if ((meshFlags & kStageMeshTextureTable) == 0 || slot >= 4) return;
    if ((meshFlags & kStageMeshRenderTexturesSet) == 0) {
        minusOne[slot] = int32_t(texture);
        return;
    }
    if (minusOne[slot] >= 0) textureTable[minusOne[slot]] = texture;
}

// Before the set-up this drops the textures that are waiting. Afterwards it copies the original
// handles over the whole table, which undoes what SetRenderTexture wrote; the slot indices remain,
// so the slots can be filled again.
void CStageMesh::RestoreRenderTextures() {
    if ((meshFlags & kStageMeshTextureTable) == 0) return;
    if ((meshFlags & kStageMeshRenderTexturesSet) == 0) {
        for (int32_t& held : minusOne) held = -1;
        return;
    }
    std::memcpy(textureTable, modelTextures, model->texture_count * sizeof(uint32_t));
}

// Makes the keys for the names rendertex00 to rendertex03, one per slot, by which
// SetupRenderTextures finds the textures in the model.
void StageMeshFileNotify(CStageMesh* mesh) {
    if (mesh == nullptr) return;
    uint8_t keys[4][32];
    for (uint32_t slot = 0; slot < 4; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "rendertex%02u", slot);
        MakeNameKey(keys[slot], name);
    }
    mesh->SetupRenderTextures(keys);
}
