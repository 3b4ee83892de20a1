// The frame's skinning-palette jobs: the parts drawn in a frame each queue one job that turns the part's bone
// matrices into its skinning palette; the draw keeps the list index and waits for that job's ticket before
// the palette is read.
#include <atomic>
#include <cstring>

#include "engine/gs/model_palette.h"
#include "engine/model/model_instance.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "src/human_draw_skin.h"

namespace {
namespace human_draw_skin_jobs {

// Ticket per list index; 0 once waited for (or never a job). An entry is the only record of its job: the
// part keeps the index, not the ticket.
std::atomic<uint32_t> g_tickets[kSkinJobCapacity];
// Jobs issued since the list opened (the counter the section reports).
std::atomic<int32_t> g_issued{0};
// The next list index to hand out. It starts again with the counter, but an index is handed out again only
// once the job its entry names is done or waited for: the list opens again within a job frame (a second walk,
// a walk after parts skinned outside one) while parts of the earlier walk have not waited yet, and a job of
// theirs may still be running, on a worker preempted in it or left to the workers by a wait; overwriting its
// entry would leave its part nothing to wait for, so that the part would draw (or free) its palette and bones
// while the job still writes or reads them.
std::atomic<int32_t> g_next{0};
int32_t g_previous = 0;
bool g_open = false;

// What one job captures: 112 bytes in the functor arena with the functor's own header.
struct SkinJob {
    const vqd::cgs_model* model;
    float (*out)[12];
    const float (*nodes)[16];
    float world[16];
};

// The next list index whose entry names no job still to be waited for (see g_next); past the list's end when
// none is left.
int32_t TakeListIndex() {
    for (;;) {
        const int32_t index = g_next.fetch_add(1, std::memory_order_relaxed);
        if (index >= kSkinJobCapacity) return index;
        const uint32_t held = g_tickets[index].load(std::memory_order_relaxed);
        if (held == 0 || vqd::job_batch_done(held) != 0) return index;
    }
}

}  // namespace human_draw_skin_jobs
}  // namespace

void BeginSkinJobs() {
    human_draw_skin_jobs::g_open = true;
    human_draw_skin_jobs::g_issued.store(0, std::memory_order_relaxed);
    human_draw_skin_jobs::g_next.store(0, std::memory_order_relaxed);
}

void EndSkinJobs() {
    using namespace human_draw_skin_jobs;
    const int32_t n = g_issued.load(std::memory_order_relaxed);
    g_previous = n < kSkinJobCapacity ? n : kSkinJobCapacity;
    g_open = false;
}

void ClearSkinJobs() {
    human_draw_skin_jobs::g_previous = 0;
    human_draw_skin_jobs::g_open = false;
}

void ResetSkinJobCounter() {
    human_draw_skin_jobs::g_issued.store(0, std::memory_order_relaxed);
    human_draw_skin_jobs::g_next.store(0, std::memory_order_relaxed);
}

int32_t SkinJobsIssued() {
    const int32_t n = human_draw_skin_jobs::g_issued.load(std::memory_order_relaxed);
    return n < kSkinJobCapacity ? n : kSkinJobCapacity;
}
int32_t SkinJobsPrevious() { return human_draw_skin_jobs::g_previous; }
bool SkinJobsOpen() { return human_draw_skin_jobs::g_open; }

void ComputeSkinPalette(const vqd::cgs_model* model, float (*out)[12], const float (*nodes)[16], const float world[16]) {
    if (model == nullptr || out == nullptr || nodes == nullptr) return;
    // Only the bones: the palette and the source hold bone_count matrices, while the model may have more nodes.
    vqd::gs_model_palette34_range_base(model, out, reinterpret_cast<const vqd::gs_matrix44*>(nodes), world, 0,
                                       model->bone_count);
}

int32_t SubmitSkinningJob(const float world[16], float (*out)[12], const float (*nodes)[16],
                             const vqd::cgs_model* model) {
    using namespace human_draw_skin_jobs;
    if (model == nullptr || out == nullptr || nodes == nullptr) return -1;
    if (vqd::job_system_running() == 0) {
        ComputeSkinPalette(model, out, nodes, world);
        return -1;
    }
    g_issued.fetch_add(1, std::memory_order_relaxed);
    const int32_t index = TakeListIndex();
    if (index >= kSkinJobCapacity) {
        // No list entry left free this frame: this part is skinned here, no ticket to keep.
        if (index == kSkinJobCapacity) vqd::debug_print("human skinning: no free entry in the %d-job list this frame\n", kSkinJobCapacity);
        ComputeSkinPalette(model, out, nodes, world);
        return -1;
    }
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
    if (slot == nullptr) {
        g_tickets[index].store(0, std::memory_order_relaxed);
        ComputeSkinPalette(model, out, nodes, world);
        return -1;
    }
    SkinJob job{model, out, nodes, {}};
    std::memcpy(job.world, world, sizeof job.world);
    *slot = [job] { ComputeSkinPalette(job.model, job.out, job.nodes, job.world); };
    g_tickets[index].store(ticket, std::memory_order_relaxed);
    vqd::job_add_pending_wake();
    return index;
}

void WaitSkinPaletteJob(int32_t index) {
    using namespace human_draw_skin_jobs;
    if (index < 0 || index >= kSkinJobCapacity) return;
    const uint32_t ticket = g_tickets[index].exchange(0, std::memory_order_relaxed);
    if (ticket != 0) vqd::job_wait_batch(ticket);
}
