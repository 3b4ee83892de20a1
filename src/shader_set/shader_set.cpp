/*
 * Fills a shader set's three handle tables from two archives that are read whole into memory. Load
 * queues both reads first, creates the shaders of the main archive while the particle read may
 * still be running, then fills the particle slots. One flag, ok, carries the result: after a
 * failed step or a negative callback the remaining steps are skipped, but the clean-up at the end
 * still runs. The tables start at zero and the destructor releases only non-zero handles, so a set
 * whose load stopped half way can still be destroyed.
 */
#include "src/shader_set/shader_set.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/shader_stage.h"
#include "engine/system/debug_output.h"
#include "engine/system/file_object.h"
#include "engine/system/file_request.h"
#include "engine/system/lock_word.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"

// The constructor, Load and the destructor leave this pointer alone, so the code that creates or
// deletes the set has to keep it in step.
CShaderSet* g_pShaderSet = nullptr;

namespace {
namespace shader_set_load {

constexpr int32_t kShaderHeapCategory = 2;
constexpr uint32_t kReadQueue = 0;

// One archive read whole into a buffer of its own.
struct archive_read {
    // Zero here means no open file, and zero in mounted means no mount; Load's clean-up goes by
    // these values.
    uint32_t file = 0;
    void* buffer = nullptr;
    uint32_t size = 0;
    bool queued = false;
    uint32_t mounted = 0;
};

struct poll_result {
    bool pending;
    // Has a meaning only once pending is false.
    bool ok;
};

poll_result poll(const archive_read& r) {
    vqd::file_object* o = vqd::file_object_get(r.file);
    if (o == nullptr) return {false, false};
    vqd::rw_lock_read(&o->lock);
    poll_result p{false, false};
    // Compared under the lock: when the object no longer carries this handle, the result stays
    // "not pending, not ok" and wait_read ends with a failure.
    if (o->handle == r.file) {
        p.pending = (o->flags & vqd::kFilePending) != 0;
        // A short read counts as a failure too, since the archive is mounted with its full size.
        p.ok = !p.pending && vqd::file_status_result(o->status) == 0 && o->done == r.size;
    }
    vqd::spin_unlock_read(&o->lock);
    return p;
}

// Opens the file and queues the read of all of it into a new buffer; false when any step fails.
bool queue_read(archive_read& r, const char* path) {
    // On a later failure the handle and the buffer stay in r; Load closes and frees them at its
    // end.
    r.file = vqd::file_open_read(path);
    if (r.file == 0) return false;
    const int64_t size = vqd::file_get_size(r.file);
    if (size <= 0 || size > 0x7FFFFFFF) return false;
    r.size = uint32_t(size);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    r.buffer = vqd::heap_alloc_aligned_tagged(r.size, 128, "shader_set", __LINE__);
    vqd::heap_pop_category();
    if (r.buffer == nullptr) return false;
    r.queued = vqd::file_request_read(r.file, r.buffer, r.size, nullptr, 0, kReadQueue) == 0;
    return r.queued;
}

void wait_idle(archive_read& r) {
    if (r.file != 0 && r.queued) vqd::file_request_sync(r.file);
}

void close(archive_read& r) {
    if (r.file == 0) return;
    wait_idle(r);
    vqd::file_close(r.file);
    r.file = 0;
}

// Waits for the read, sleeping 10 ms between checks and keeping the loading screen alive; false when the
// callback aborts (the read is waited for) or the read failed.
bool wait_read(archive_read& r, CShaderSet::LoadCallback callback) {
    for (;;) {
        const poll_result p = poll(r);
        if (!p.pending) return p.ok;
        vqd::sleep(10);
        if (callback != nullptr && callback() < 0) {
            // Without this wait the read could still be writing into the buffer when Load frees
            // it.
            wait_idle(r);
            return false;
        }
    }
}

bool call(CShaderSet::LoadCallback callback) { return callback == nullptr || callback() >= 0; }

}  // namespace shader_set_load
}  // namespace

namespace ssl = shader_set_load;

CShaderSet::CShaderSet() {
    // The handle arrays have no initialisers, and both the empty particle slots and the destructor
    // rely on zero.
    std::memset(m_effects, 0, sizeof m_effects);
    std::memset(m_vertexShaders, 0, sizeof m_vertexShaders);
    std::memset(m_pixelShaders, 0, sizeof m_pixelShaders);
}

CShaderSet::~CShaderSet() {
    for (uint64_t& h : m_effects) {
        if (h != 0) vqd::gs_release_effect(h);
        h = 0;
    }
    for (int32_t& h : m_vertexShaders) {
        // Going through uint32_t keeps a handle with its top bit set from being sign-extended into
        // the upper 32 bits.
        if (h != 0) vqd::gs_release_vertex_shader(uint64_t(uint32_t(h)));
        h = 0;
    }
    for (int32_t& h : m_pixelShaders) {
        if (h != 0) vqd::gs_release_pixel_shader(uint64_t(uint32_t(h)));
        h = 0;
    }
}

// Meant for a fresh set: slots are written without releasing what they held before.
bool CShaderSet::Load(LoadCallback callback, const char* folder) {
    // Kept to be put back at the end; there is no return in between, so each path restores it.
    const uint64_t granularity = vqd::g_game_heap.sub_heaps[ssl::kShaderHeapCategory][0].granularity;
    vqd::heap_set_category_granularity(16, ssl::kShaderHeapCategory, 0);

    char mainPath[vqd::kParNameBytes * 4], particlePath[vqd::kParNameBytes * 4];
    char mainMount[vqd::kParNameBytes * 4], particleMount[vqd::kParNameBytes * 4];
    std::snprintf(mainPath, sizeof mainPath, "%s/sh_vosk_w64.par", folder);
    std::snprintf(particlePath, sizeof particlePath, "%s/sh_ptc_w64.par", folder);
    std::snprintf(mainMount, sizeof mainMount, "%s/sh_vosk_w64/", folder);
    std::snprintf(particleMount, sizeof particleMount, "%s/sh_ptc_w64/", folder);

    ssl::archive_read main, particle;
    bool ok = ssl::call(callback);
    ok = ok && ssl::queue_read(main, mainPath);
    ok = ok && ssl::call(callback);
    // Queued before the main archive is waited for, so that both reads are under way together.
    ok = ok && ssl::queue_read(particle, particlePath);
    ok = ok && ssl::call(callback);
    ok = ok && ssl::wait_read(main, callback);
    if (ok) {
        main.mounted = vqd::archive_mount(mainMount, main.buffer, main.size, 0, vqd::kArchiveOnMemory);
        ok = main.mounted != 0;
    }
    // The file can go now, because the mount works on the memory buffer; the buffer has to stay
    // until the unmount.
    ssl::close(main);

    char path[vqd::kParNameBytes * 8];
    for (uint32_t i = 0; ok && i < kShaderSetEffects; ++i) {
        // With the default folder, slot 20 gives "data/shader/sh_vosk_w64/fx_ripple.fxo".
        std::snprintf(path, sizeof path, "%s%s.fxo", mainMount, ShaderSetEffectName(i));
        m_effects[i] = vqd::gs_load_effect(path);
        ok = ssl::call(callback);
    }
    for (uint32_t i = kShaderSetMainVertexFirst; ok && i < kShaderSetVertexShaders; ++i) {
        std::snprintf(path, sizeof path, "%s%s.vso", mainMount, ShaderSetVertexName(i));
        m_vertexShaders[i] = int32_t(uint32_t(vqd::gs_load_vertex_shader(path)));
        ok = ssl::call(callback);
    }
    for (uint32_t i = kShaderSetMainPixelFirst; ok && i < kShaderSetPixelShaders; ++i) {
        std::snprintf(path, sizeof path, "%s%s.pso", mainMount, ShaderSetPixelName(i));
        m_pixelShaders[i] = int32_t(uint32_t(vqd::gs_load_pixel_shader(path)));
        ok = ssl::call(callback);
    }

    ok = ok && ssl::wait_read(particle, callback);
    if (ok) {
        particle.mounted = vqd::archive_mount(particleMount, particle.buffer, particle.size, 0, vqd::kArchiveOnMemory);
        ok = particle.mounted != 0;
    }
    ssl::close(particle);
    for (uint32_t i = 0; ok && i < kShaderSetParticleVertex; ++i) {
        const char* name = ShaderSetVertexName(i);
        // Gaps in the particle range keep the zero from the constructor and do not call the
        // callback.
        if (name == nullptr) continue;
        std::snprintf(path, sizeof path, "%s%s.vso", particleMount, name);
        m_vertexShaders[i] = int32_t(uint32_t(vqd::gs_load_vertex_shader(path)));
        ok = ssl::call(callback);
    }
    for (uint32_t i = 0; ok && i < kShaderSetParticlePixel; ++i) {
        const char* name = ShaderSetPixelName(i);
        if (name == nullptr) continue;
        std::snprintf(path, sizeof path, "%s%s.pso", particleMount, name);
        m_pixelShaders[i] = int32_t(uint32_t(vqd::gs_load_pixel_shader(path)));
        ok = ssl::call(callback);
    }

    ssl::close(main);
    ssl::close(particle);
    // The unmounts come before the buffers are freed, since the mounts were made over them. The
    // messages also appear when the callback stopped the load before the mount.
    if (main.mounted != 0)
        vqd::archive_unmount(main.mounted);
    else
        vqd::debug_print(kShaderSetMainFailed);
    if (particle.mounted != 0)
        vqd::archive_unmount(particle.mounted);
    else
        vqd::debug_print(kShaderSetParticleFailed);
    for (ssl::archive_read* r : {&main, &particle})
        if (r->buffer != nullptr) vqd::heap_free_any_thread(r->buffer);
    vqd::heap_set_category_granularity(uint32_t(granularity), ssl::kShaderHeapCategory, 0);
    return ok;
}
