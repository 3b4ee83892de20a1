// The skinning-palette job list.
#include "src/scene/skin_jobs.h"

#include <atomic>
#include <cstring>

#include "engine/gs/gs_matrix.h"
#include "engine/model/model_instance.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"

namespace {
namespace skin_jobs {

// tickets holds one job ticket per list index, 0 meaning there is nothing to wait for. counter is
// atomic so that threads submitting at the same time claim different indices; previous and open
// are plain fields without that protection.
struct List {
    uint32_t tickets[kSkinJobCapacity] = {};
    std::atomic<uint32_t> counter{0};
    uint32_t previous = 0;
    bool open = false;
    std::atomic<uint32_t> refusals{0};
};
List g_list;

// output, nodeSource and model are borrowed and must stay valid until the job has run; the world
// matrix is copied in.
struct PaletteWork {
    float world[16];
    float* output;
    const float* nodeSource;
    const vqd::cgs_model* model;
};

}  // namespace skin_jobs
}  // namespace

void ComputeSkinPalette(const float* world, float* output, const float* nodeSource, const vqd::cgs_model* model) {
    using namespace skin_jobs;
    if (model == nullptr || output == nullptr || nodeSource == nullptr) return;
    const vqd::gs_mat4 w = vqd::gs_mat4_load(world);
    for (uint32_t n = 0; n < model->node_count; ++n) {
        vqd::gs_mat4 m = vqd::gs_mat4_mul(vqd::gs_mat4_load(nodeSource + size_t(n) * 16), w);
        // The bone matrix goes on the left, so with row vectors it acts on a vertex first. Nodes
        // past bone_matrix_count keep the plain node x world product.
        if (model->bone_matrices != nullptr && n < model->bone_matrix_count)
            m = vqd::gs_mat4_mul(vqd::gs_mat4_load(&model->bone_matrices[n][0][0]), m);
        float* rows = output + size_t(n) * 12;
        // Column r of the product becomes output row r, which puts the translation m[3][r] into
        // the fourth float of that row.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) rows[r * 4 + c] = m.m[c][r];
    }
}

void BeginSkinJobs() {
    skin_jobs::g_list.open = true;
    skin_jobs::g_list.counter.store(0);
}

int32_t SubmitSkinPaletteJob(const float* world, float* output, const float* nodeSource, const vqd::cgs_model* model) {
    using namespace skin_jobs;
    if (model == nullptr || output == nullptr || nodeSource == nullptr) return -1;
    // An index is claimed even when no job follows, so the count can pass kSkinJobCapacity and
    // includes parts computed at once.
    const uint32_t index = g_list.counter.fetch_add(1);
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = nullptr;
    if (index < kSkinJobCapacity && vqd::job_system_running() != 0) slot = vqd::job_alloc_slot(&ticket);
    if (slot == nullptr) {
        // No job to wait for: the palette is ready when this returns.
        if (index >= kSkinJobCapacity && g_list.refusals.fetch_add(1) == 0)
            vqd::debug_printf_raw("skin palettes: more than %u parts this frame, computed at once\n", kSkinJobCapacity);
        ComputeSkinPalette(world, output, nodeSource, model);
        // Overwrites a ticket that an earlier walk may have left under this index.
        if (index < kSkinJobCapacity) g_list.tickets[index] = 0;
        return -1;
    }
    PaletteWork w{{}, output, nodeSource, model};
    std::memcpy(w.world, world, sizeof w.world);
    *slot = [w] { ComputeSkinPalette(w.world, w.output, w.nodeSource, w.model); };
    vqd::job_add_pending_wake();
    g_list.tickets[index] = ticket;
    return int32_t(index);
}

void WaitSkinPaletteJob(int32_t index) {
    using namespace skin_jobs;
    if (index < 0 || uint32_t(index) >= kSkinJobCapacity) return;
    const uint32_t ticket = g_list.tickets[index];
    if (ticket == 0) return;
    vqd::job_wait_batch(ticket);
    g_list.tickets[index] = 0;
}

void EndSkinJobs() {
    // Kept here because ResetSkinJobCounter later sets the counter to zero.
    skin_jobs::g_list.previous = skin_jobs::g_list.counter.load();
    skin_jobs::g_list.open = false;
}

void ClearSkinJobs() {
    skin_jobs::g_list.previous = 0;
    skin_jobs::g_list.open = false;
}

void ResetSkinJobCounter() {
    skin_jobs::g_list.counter.store(0);
    // Lets the capacity message appear once more after the reset.
    skin_jobs::g_list.refusals.store(0);
}

uint32_t SkinJobCount() { return skin_jobs::g_list.counter.load(); }
uint32_t SkinJobPreviousCount() { return skin_jobs::g_list.previous; }
bool SkinJobsOpen() { return skin_jobs::g_list.open; }
