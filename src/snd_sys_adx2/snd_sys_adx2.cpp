/*
 * Brings the audio kit up and down and keeps its resources in one static record. Kit objects
 * follow the same path: ask for a work size, allocate a block of that size, hand it over, and on
 * teardown destroy the object before freeing the block. InitializeKit comes before
 * CreateVoicePools, and DestroyVoicePools before FinalizeKit, because the pools and the
 * reservation belong to the running library.
 */
#include "src/snd_sys_adx2/snd_sys_adx2.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

namespace snd_sys_adx2 {

namespace {
namespace kit_layer {

constexpr const char* kSource = "snd_sys_adx2.cpp";

// A bandwidthId of -1 means no reservation; DestroyVoicePools releases ids from 0 up.
KitRecord s_kit = {nullptr, 0, nullptr, 0, -1, nullptr, nullptr, nullptr};

// Kit errors are never shown or logged.
void IgnoreKitError(const char* /*message*/, uint32_t /*code*/, void* /*user*/) {}

constexpr uint32_t kCapacities[23] = {45, 2048, 440, 16, 4, 36, 72, 72, 4, 1, 8, 6,
                                      1,  8,    1,   16, 2, 2,  111, 6, 69, 74, 256};

}  // namespace kit_layer
}  // namespace

// A failed step returns early and leaves m_pool null, which the destructor tests. No heap category
// is pushed here, so CreateVoicePools keeps SOUND pushed while it constructs the pools.
voice_pool_base::voice_pool_base(const plat::sound::voice_pool_config& config) {
    const int32_t size = plat::sound::voice_pool_work_size(config);
    if (size <= 0) return;
    m_work = vqd::heap_alloc_tagged_alt(static_cast<size_t>(size), kit_layer::kSource, __LINE__);
    if (m_work == nullptr) return;
    m_workSize = static_cast<uint32_t>(size);
    m_pool = plat::sound::create_voice_pool(config, m_work, size);
}

voice_pool_base::~voice_pool_base() {
    // The pool was created inside m_work, so it has to be gone before that block is freed.
    if (m_pool != nullptr) plat::sound::destroy_voice_pool(m_pool);
    m_pool = nullptr;
    vqd::heap_free(m_work);
    m_work = nullptr;
}

const KitRecord& GetKitRecord() { return kit_layer::s_kit; }

plat::sound::library_config MakeLibraryConfig() {
    plat::sound::library_config c;
    c.version_words[0] = 0x02170506;
    c.version_words[1] = 0x02141900;
    c.version_words[2] = 0x02770100;
    c.update_frequency[0] = c.update_frequency[1] = c.update_frequency[2] = 60.0f;
    c.output_sampling_rate = 48000;
    c.output_channels = 6;
    for (int i = 0; i < 23; ++i) c.capacities[i] = kit_layer::kCapacities[i];
    c.capacity_float = 2400.0f;
    return c;
}

void InitializeKit() {
    // Set first, so that errors raised while the library starts already reach the callback.
    plat::sound::set_error_callback(&kit_layer::IgnoreKitError, nullptr);
    const plat::sound::library_config config = MakeLibraryConfig();
    const int32_t size = plat::sound::library_work_size(config);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    void* work = size > 0 ? vqd::heap_alloc_tagged_alt(static_cast<size_t>(size), kit_layer::kSource, __LINE__) : nullptr;
    vqd::heap_pop_category();
    // The kit's own failures have no effect the sound system checks; a block the kit did not take is not
    // kept.
    if (!plat::sound::initialize_library(config, work, size)) {
        vqd::heap_free(work);
        work = nullptr;
    }
    kit_layer::s_kit.libraryWork = work;
    kit_layer::s_kit.libraryWorkSize = work != nullptr ? size : 0;
}

void FinalizeKit() {
    plat::sound::finalize_library();
    vqd::heap_free(kit_layer::s_kit.libraryWork);
    kit_layer::s_kit.libraryWork = nullptr;
    kit_layer::s_kit.libraryWorkSize = 0;
}

void CreateVoicePools() {
    KitRecord& k = kit_layer::s_kit;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    plat::sound::bandwidth_config reservation;
    reservation.identifier = 0;
    reservation.max_streams = kBandwidthStreams;
    reservation.max_bit_rate = kBandwidthBitRate;
    reservation.max_movie_streams = 0;
    reservation.reserve_buffers = kBandwidthReserveBuffers;
    const int32_t size = plat::sound::bandwidth_work_size(reservation);
    k.bandwidthWork = size > 0 ? vqd::heap_alloc_tagged_alt(static_cast<size_t>(size), kit_layer::kSource, __LINE__) : nullptr;
    k.bandwidthWorkSize = size;
    k.bandwidthId = plat::sound::create_bandwidth(reservation, k.bandwidthWork, size);

    k.poolSe = new voice_pool_se;
    k.poolAdx6ch = new voice_pool_adx6ch;
    k.poolAdx2ch = new voice_pool_adx2ch;

    plat::sound::set_speaker_angles_4ch(-45.0f, 45.0f, -135.0f, 135.0f);
    plat::sound::set_kit_switch(1);
    // The same four directions as the 4-channel call, 45 degrees to either side in front and 135
    // behind, held at indices 0, 1, 4 and 5; the other entries stay 0.
    const float angles[8] = {-45.0f, 45.0f, 0.0f, 0.0f, -135.0f, 135.0f, 0.0f, 0.0f};
    plat::sound::set_speaker_system_angles(0, angles);
    vqd::heap_pop_category();
}

void DestroyVoicePools() {
    KitRecord& k = kit_layer::s_kit;
    delete k.poolSe;
    k.poolSe = nullptr;
    delete k.poolAdx6ch;
    k.poolAdx6ch = nullptr;
    delete k.poolAdx2ch;
    k.poolAdx2ch = nullptr;
    // The reservation goes after the pools, the reverse of creation. Setting the id back to -1
    // keeps a second call from destroying it again.
    if (k.bandwidthId >= 0) plat::sound::destroy_bandwidth(k.bandwidthId);
    k.bandwidthId = -1;
    vqd::heap_free(k.bandwidthWork);
    k.bandwidthWork = nullptr;
    k.bandwidthWorkSize = 0;
}

}  // namespace snd_sys_adx2
