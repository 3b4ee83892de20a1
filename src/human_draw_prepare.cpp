// The per-frame preparation of a person's draw: frame registration, position, the skinning of every part
// with the face channels modulated around it, the wind, the look smoothing and the character lights. The
// frame's walk over the people may batch the preparations: what touches shared state is done in the walk's
// order on the main thread, the rest (each person's own data only) on the job workers.
#include <cstring>
#include <deque>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/system/job.h"
#include "src/cloth_human.h"
#include "src/human_draw.h"
#include "src/human_draw_registry.h"
#include "src/human_draw_skin.h"
#include "src/light_manager/light_manager.h"

namespace {
namespace human_draw_prepare {

// A face record as long as the eyelid records the people build: its header and two entries.
constexpr uint32_t kRecordBytes = FacePoseBytes(2);
// People a job prepares: enough to outweigh a job's own cost, few enough to spread a street over the workers.
constexpr uint32_t kPeoplePerJob = 6;

// One listed preparation: its inputs, the eyelid record copied (the caller's lives on its stack).
struct Entry {
    CHumanDraw* draw;
    float (*palettes)[12];
    const float (*pose)[16];
    uint32_t poseCount;
    uint8_t eyelidFlag;
    bool hasRecord;
    bool pending;  // listed and not prepared yet
    alignas(16) uint8_t record[kRecordBytes];
};

// The preparations one job runs. Groups never move once listed (a deque grows without moving its
// elements), so a job may read its group while the walk lists further people.
struct Group {
    Entry entries[kPeoplePerJob] = {};
    uint32_t count = 0;
    uint32_t ticket = 0;  // the job's ticket once released; 0 while the group is the caller's
    bool released = false;
};

struct Batch {
    bool open = false;
    std::deque<Group> groups;
    size_t used = 0;      // groups listed this batch (the deque keeps earlier batches' groups for reuse)
    size_t released = 0;  // groups handed to the workers, the first ones in order
};
Batch g_batch;

void Finish(Entry& e) {
    if (!e.pending) return;
    e.draw->PrepareOwn(e.palettes, e.pose, e.poseCount, e.eyelidFlag, e.hasRecord ? e.record : nullptr);
    e.pending = false;
}

void FinishGroup(Group& g) {
    for (uint32_t i = 0; i < g.count; ++i) Finish(g.entries[i]);
}

// Hands the full groups (and with `all` the last one too) to the workers; a group no job slot is left for
// is prepared here at once.
void Release(bool all) {
    Batch& b = g_batch;
    const bool jobs = vqd::job_system_running() != 0;
    while (b.released < b.used) {
        Group& g = b.groups[b.released];
        if (g.count < kPeoplePerJob && !all) break;
        g.released = true;
        ++b.released;
        vqd::csl_job::function_t* slot = jobs ? vqd::job_alloc_slots(&g.ticket, 1) : nullptr;
        if (slot == nullptr) {
            g.ticket = 0;
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
            FinishGroup(g);
            vqd::heap_pop_category();
            continue;
        }
        Group* group = &g;
        *slot = [group] { FinishGroup(*group); };
        vqd::job_wake_batch(g.ticket);
    }
}

// The record's bytes from its entry count; 0 when it does not fit an entry's copy.
uint32_t RecordBytes(const void* record) {
    uint32_t count = 0;
    std::memcpy(&count, static_cast<const uint8_t*>(record) + 16, sizeof count);
    return count <= 2 ? FacePoseBytes(count) : 0;
}

}  // namespace human_draw_prepare
}  // namespace

void CHumanDraw::BeginPrepareBatch() {
    // A batch still open is finished first: its jobs still read its groups.
    FinishPrepareBatch();
    // The people's poses of a new frame: what a cloth wrote before now was written against older ones.
    ++CClothHuman::s_preparationFrame;
    human_draw_prepare::g_batch.used = 0;
    human_draw_prepare::g_batch.released = 0;
    human_draw_prepare::g_batch.open = true;
}

void CHumanDraw::ReleasePrepared() {
    if (human_draw_prepare::g_batch.open) human_draw_prepare::Release(false);
}

void CHumanDraw::FinishPrepareBatch() {
    using namespace human_draw_prepare;
    Batch& b = g_batch;
    if (!b.open) return;
    b.open = false;
    Release(true);
    // The jobs' own allocations are the people's (the category stack is the main thread's alone, so the
    // jobs do not push); waiting, this thread runs what no worker has taken yet.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    for (size_t i = 0; i < b.used; ++i) {
        Group& g = b.groups[i];
        if (g.ticket != 0) vqd::job_wait_batch(g.ticket);
        for (uint32_t k = 0; k < g.count; ++k)
            g.entries[k].draw->m_prepareEntry = -1;
        g.count = 0;
        g.ticket = 0;
        g.released = false;
    }
    vqd::heap_pop_category();
    b.used = 0;
    b.released = 0;
}

int32_t CHumanDraw::PrepareDraw(const float (*pose)[16], uint32_t poseCount, const float world[16], uint8_t eyelidFlag,
                                const void* eyelidRecord) {
    using namespace human_draw_prepare;
    Batch& b = g_batch;
    // A person prepared again in the batch: its first preparation ends before the second one starts.
    if (m_prepareEntry >= 0 && size_t(m_prepareEntry) < b.used * kPeoplePerJob) {
        Group& g = b.groups[size_t(m_prepareEntry) / kPeoplePerJob];
        Entry& e = g.entries[size_t(m_prepareEntry) % kPeoplePerJob];
        if (size_t(m_prepareEntry) % kPeoplePerJob >= g.count || e.draw != this) {
            // An index left from a batch that was never finished: not this person's entry.
        } else if (g.released) {
            // The wait may run other people's preparations here: under their category, as the workers do.
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
            if (g.ticket != 0) vqd::job_wait_batch(g.ticket);
            vqd::heap_pop_category();
        } else {
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
            Finish(e);
            vqd::heap_pop_category();
        }
    }
    m_prepareEntry = -1;
    float (*palettes)[12] = PrepareShared(pose, poseCount, world);
    const uint32_t recordBytes = eyelidRecord != nullptr ? RecordBytes(eyelidRecord) : 0;
    if (b.open && (eyelidRecord == nullptr || recordBytes != 0)) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        ReserveOwnBones(palettes, eyelidFlag);
        vqd::heap_pop_category();
        if (b.used == 0 || b.groups[b.used - 1].count == kPeoplePerJob || b.groups[b.used - 1].released) {
            if (b.used == b.groups.size()) b.groups.emplace_back();
            ++b.used;
        }
        Group& g = b.groups[b.used - 1];
        Entry& e = g.entries[g.count];
        e.draw = this;
        e.pending = true;
        e.palettes = palettes;
        e.pose = pose;
        e.poseCount = poseCount;
        e.eyelidFlag = eyelidFlag;
        e.hasRecord = eyelidRecord != nullptr;
        if (e.hasRecord) std::memcpy(e.record, eyelidRecord, recordBytes);
        m_prepareEntry = int32_t((b.used - 1) * kPeoplePerJob + g.count);
        ++g.count;
        return m_lightCount;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    const int32_t lights = PrepareOwn(palettes, pose, poseCount, eyelidFlag, eyelidRecord);
    vqd::heap_pop_category();
    return lights;
}

float (*CHumanDraw::PrepareShared(const float (*pose)[16], uint32_t poseCount, const float world[16]))[12] {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    m_frameFlags |= 1;
    HumanDrawRegistry* registry = HumanDrawRegistry::Get();
    if (registry != nullptr && m_detailLevel <= 2) registry->AddVisible(m_registryId);
    if ((m_frameFlags & 2) == 0) {
        if (registry != nullptr && m_detailLevel <= 2) registry->QueueNew(m_registryId);
        m_frameFlags |= 2;
    }
    m_faceOn = 0;
    m_eyelidsOn = 0;
    for (int32_t n = 0; n < kFaceChannels; ++n)
        if (n != kFaceBlinkChannel && m_face.values[n] > 0.0f) m_faceOn = 1;
    if (m_groundFlag != 0)
        m_materialMask |= 0x100;
    else
        m_materialMask &= ~uint64_t(0x100);

    // The person's matrix: the given one, else the top of the thread's matrix stack.
    if (world != nullptr) {
        std::memcpy(m_world, world, sizeof m_world);
    } else if (const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack(); stack != nullptr && stack->top != nullptr) {
        std::memcpy(m_world, stack->top, sizeof m_world);
    } else {
        static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m_world, kIdentity, sizeof m_world);
    }
    // The position: the root bone's translation in the world when there is a pose, else the matrix's own.
    if (pose != nullptr && poseCount != 0) {
        const float* r = pose[0] + 12;
        for (int c = 0; c < 3; ++c)
            m_position[c] = r[0] * m_world[c] + r[1] * m_world[4 + c] + r[2] * m_world[8 + c] + m_world[12 + c];
        m_position[3] = 1.0f;
    } else {
        std::memcpy(m_position, m_world + 12, sizeof m_position);
    }
    // The character lights at this frame's position, here on the calling thread: a batched preparation
    // answers this frame's count before its skinning has run.
    m_lightCount = 0;
    m_lightIndices[0] = m_lightIndices[1] = 0xFFFF;
    if (const CActLightManager* lights = GetLightManager()) {
        const int32_t n = lights->FindLightsAt(0, m_position, m_lightIndices);
        m_lightCount = n < 0 ? 0 : (n > 2 ? 2 : n);
    }
    float (*palettes)[12] = SkinMemory();
    vqd::heap_pop_category();
    return palettes;
}

int32_t CHumanDraw::PrepareOwn(float (*palettes)[12], const float (*pose)[16], uint32_t poseCount, uint8_t eyelidFlag,
                               const void* eyelidRecord) {
    SkinPose(palettes, pose, poseCount, m_world, eyelidFlag, eyelidRecord);

    m_flags &= ~kFlagFreezeExpressions;
    UpdateWindVector();
    SmoothLookAngles();

    return m_lightCount;
}
