// The per-frame preparation of a person's draw: frame registration, position, the skinning of every part
// with the face channels modulated around it, the wind, the look smoothing and the character lights. The
// frame's walk over the people may batch the preparations: what touches shared state is done in the walk's
// order on the main thread, the rest (each person's own data only) on the job workers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/system/job.h"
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
    alignas(16) uint8_t record[kRecordBytes];
};

struct Batch {
    bool open = false;
    std::vector<Entry> entries;
};
Batch g_batch;

void Finish(Entry& e) {
    if (e.draw == nullptr) return;
    e.draw->PrepareOwn(e.palettes, e.pose, e.poseCount, e.eyelidFlag, e.hasRecord ? e.record : nullptr);
    e.draw->m_prepareEntry = -1;
    e.draw = nullptr;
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
    human_draw_prepare::g_batch.entries.clear();
    human_draw_prepare::g_batch.open = true;
}

void CHumanDraw::FinishPrepareBatch() {
    using namespace human_draw_prepare;
    g_batch.open = false;
    std::vector<Entry>& entries = g_batch.entries;
    const uint32_t count = uint32_t(entries.size());
    if (count == 0) return;
    // The workers' allocations land where the preparations' own would (the category stack is the main
    // thread's alone, so the jobs do not push).
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    const uint32_t jobs = (count + kPeoplePerJob - 1) / kPeoplePerJob;
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slots =
        jobs <= vqd::csl_job::kMaxBatch && vqd::job_system_running() != 0 ? vqd::job_alloc_slots(&ticket, jobs) : nullptr;
    if (slots == nullptr) {
        for (Entry& e : entries) Finish(e);
    } else {
        Entry* first = entries.data();
        for (uint32_t j = 0; j < jobs; ++j) {
            Entry* from = first + j * kPeoplePerJob;
            Entry* to = first + std::min(count, (j + 1) * kPeoplePerJob);
            slots[j] = [from, to] {
                for (Entry* e = from; e != to; ++e) Finish(*e);
            };
        }
        vqd::job_wake_batch(ticket);
        vqd::job_wait_batch(ticket);
    }
    vqd::heap_pop_category();
    entries.clear();
}

int32_t CHumanDraw::PrepareDraw(const float (*pose)[16], uint32_t poseCount, const float world[16], uint8_t eyelidFlag,
                                const void* eyelidRecord) {
    using namespace human_draw_prepare;
    // A person prepared again in the batch: its first preparation ends before the second one starts.
    if (m_prepareEntry >= 0 && size_t(m_prepareEntry) < g_batch.entries.size()) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
        Finish(g_batch.entries[size_t(m_prepareEntry)]);
        vqd::heap_pop_category();
    }
    m_prepareEntry = -1;
    float (*palettes)[12] = PrepareShared(pose, poseCount, world);
    const uint32_t recordBytes = eyelidRecord != nullptr ? RecordBytes(eyelidRecord) : 0;
    if (g_batch.open && (eyelidRecord == nullptr || recordBytes != 0)) {
        Entry& e = g_batch.entries.emplace_back();
        e.draw = this;
        e.palettes = palettes;
        e.pose = pose;
        e.poseCount = poseCount;
        e.eyelidFlag = eyelidFlag;
        e.hasRecord = eyelidRecord != nullptr;
        if (e.hasRecord) std::memcpy(e.record, eyelidRecord, recordBytes);
        m_prepareEntry = int32_t(g_batch.entries.size() - 1);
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

    m_lightCount = 0;
    m_lightIndices[0] = m_lightIndices[1] = 0xFFFF;
    if (const CActLightManager* lights = GetLightManager()) {
        const int32_t n = lights->FindLightsAt(0, m_position, m_lightIndices);
        m_lightCount = n < 0 ? 0 : (n > 2 ? 2 : n);
    }
    return m_lightCount;
}
