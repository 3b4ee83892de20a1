// The frame task table and the frame close.
#include "src/scene/frame_jobs.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "src/scene/pickup_batch.h"
#include "src/scene/segment_casts.h"
#include "src/human_draw_skin.h"

namespace {
namespace frame_task_table {

// Hands out fixed-size task records by bumping a shared atomic counter, and reopens the table when
// the frame closes. FrameTasksInit has to set up the memory first; before that, and after
// FrameTasksShutdown, requests get null. A ticket joins the record's index to the current
// generation, so tickets for the same record from neighbouring generations differ. FrameJobsClose
// moves the generation on, drains the jobs and only then resets the counter.
struct Table {
    uint8_t* records = nullptr;
    int32_t capacity = 0;
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> generation{1};
    std::atomic<uint32_t> ticketBase{1u << 24};
    std::atomic<int32_t> refusals{0};
};
Table g_table;

uint8_t* TakeRecord(int32_t* index) {
    if (g_table.records == nullptr) return nullptr;
    // Uniqueness needs just the atomic add, so relaxed order is enough. The counter keeps rising
    // past the capacity on refused requests, which is why FrameTasksUsed clamps it.
    const int32_t i = g_table.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= g_table.capacity) {
        if (g_table.refusals.fetch_add(1) == 0)
            vqd::debug_printf_raw("frame tasks: more than %d records this frame, request refused\n", g_table.capacity);
        return nullptr;
    }
    *index = i;
    return g_table.records + size_t(i) * kFrameTaskRecordBytes;
}

}  // namespace frame_task_table
}  // namespace

uint32_t FrameTasksInit(int32_t capacity) {
    using namespace frame_task_table;
    FrameTasksShutdown();
    if (capacity <= 0) return kFrameTaskFail;
    const size_t bytes = size_t(capacity) * kFrameTaskRecordBytes;
    // aligned_alloc needs a size that is a multiple of the alignment, which 128-byte records give
    // for any capacity. The memory is zeroed here but not between frames, so a reused record still
    // holds its earlier bytes.
    void* memory = std::aligned_alloc(128, bytes);
    if (memory == nullptr) return kFrameTaskFail;
    std::memset(memory, 0, bytes);
    g_table.records = static_cast<uint8_t*>(memory);
    g_table.capacity = capacity;
    g_table.generation.store(1);
    g_table.ticketBase.store(1u << 24);
    g_table.next.store(0);
    g_table.refusals.store(0);
    if (!SegmentCastRing::Init()) return kFrameTaskFail;
    return 0;
}

void FrameTasksShutdown() {
    using namespace frame_task_table;
    SegmentCastRing::Shutdown();
    std::free(g_table.records);
    g_table.records = nullptr;
    g_table.capacity = 0;
}

// Index 5 in generation 1 gives ticket 0x01010005. Indexes must stay below 0x10000, or they would
// run into the fixed bit and the generation.
uint8_t* AllocFrameTask(uint32_t* ticket) {
    using namespace frame_task_table;
    int32_t index = 0;
    uint8_t* record = TakeRecord(&index);
    *ticket = record == nullptr ? 0 : (uint32_t(index) | g_table.ticketBase.load() | 0x10000u);
    return record;
}

uint8_t* AllocFrameTaskRecord() {
    int32_t index = 0;
    uint8_t* record = frame_task_table::TakeRecord(&index);
    return record == nullptr ? nullptr : record + 32;
}

void FrameJobsClose() {
    using namespace frame_task_table;
    // The generation has eight bits in the ticket and skips 0: after 255 comes 1.
    int32_t g = (g_table.generation.load() + 1) & 0xFF;
    if (g == 0) g = 1;
    g_table.generation.store(g);
    g_table.ticketBase.store(uint32_t(g) << 24);
    // Finish every job before the counter reopens the table: a job of this frame may still file a task. The
    // frame's last jobs are often announced while the workers sleep: this thread runs them rather than wait
    // for a worker to wake.
    vqd::job_finish_all();
    g_table.next.store(0);
    g_table.refusals.store(0);
    ResetSkinJobCounter();
    SegmentCastRing::Flip();
    ClosePickupBatch();
}

int32_t FrameTaskGeneration() { return frame_task_table::g_table.generation.load(); }
int32_t FrameTasksUsed() {
    const int32_t n = frame_task_table::g_table.next.load();
    return n < frame_task_table::g_table.capacity ? n : frame_task_table::g_table.capacity;
}
