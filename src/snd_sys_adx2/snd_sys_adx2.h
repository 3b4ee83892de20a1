// The sound system's kit layer: start and end of the audio kit, the streaming reservation and the three
// voice pools the sounds render in, and the watch of the default audio output device.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sound/kit.h"
#include "platform/sound/output_device.h"

class CActionBase;

namespace snd_sys_adx2 {

// A kit voice pool with its work block (allocated in the SOUND heap category).
class voice_pool_base {
public:
    virtual ~voice_pool_base();
    voice_pool_base(const voice_pool_base&) = delete;
    voice_pool_base& operator=(const voice_pool_base&) = delete;

    void* m_work = nullptr;
    uint32_t m_workSize = 0;
    plat::sound::voice_pool* m_pool = nullptr;

protected:
    explicit voice_pool_base(const plat::sound::voice_pool_config& config);
};

// A pool of a fixed configuration: kind, voices, codec (-1 any), channels, streaming, maximum rate.
template <int Kind, int Voices, int Codec, int Channels, int Streaming, int Rate>
class voice_pool : public voice_pool_base {
public:
    static plat::sound::voice_pool_config Config() {
        plat::sound::voice_pool_config c;
        c.kind = Codec < 0 ? plat::sound::pool_kind::standard : plat::sound::pool_kind::adx;
        c.identifier = 0;
        c.voices = Voices;
        c.channels = Channels;
        c.max_sampling_rate = Rate;
        c.streaming = Streaming != 0;
        c.sound_renderer = 2;
        c.codec = Codec;
        return c;
    }
    voice_pool() : voice_pool_base(Config()) {}
};

template <int Kind, int Voices, int Channels, int Streaming, int Rate>
class voice_pool_adx_base : public voice_pool<Kind, Voices, 1, Channels, Streaming, Rate> {};

template <int Kind, int Voices, int Channels, int Streaming, int Rate>
class voice_pool_se_base : public voice_pool<Kind, Voices, -1, Channels, Streaming, Rate> {};

class voice_pool_se final : public voice_pool_se_base<0, 36, 2, 1, 72000> {};
class voice_pool_adx6ch final : public voice_pool_adx_base<1, 4, 6, 1, 48000> {};
class voice_pool_adx2ch final : public voice_pool_adx_base<2, 4, 2, 1, 44100> {};

// The streaming bandwidth reservation: 11 streams at up to 8 two-channel 48 kHz streams' bit rate.
constexpr uint32_t kBandwidthStreams = 11;
constexpr uint32_t kBandwidthBitRate = 3456000;
constexpr uint32_t kBandwidthReserveBuffers = 4;

// The kit resources the sound system holds.
struct KitRecord {
    void* libraryWork;
    int32_t libraryWorkSize;
    void* bandwidthWork;
    int32_t bandwidthWorkSize;
    int32_t bandwidthId;
    voice_pool_se* poolSe;
    voice_pool_adx6ch* poolAdx6ch;
    voice_pool_adx2ch* poolAdx2ch;
};
const KitRecord& GetKitRecord();

// The kit's configuration as the sound system fills it: 60 updates a second, 48 kHz 6-channel output.
plat::sound::library_config MakeLibraryConfig();

// Sets the (silent) error callback and starts the kit library.
void InitializeKit();
// Ends the kit library and frees its work block.
void FinalizeKit();
// The reservation, the SE, ADX 6-channel and ADX 2-channel pools, then the speaker settings.
void CreateVoicePools();
void DestroyVoicePools();

// ---- output device watch
constexpr int32_t kDeviceWatchInterval = 50;  // the countdown restarts here: one check every 51 frames
constexpr int32_t kDeviceLostPopupId = 245;
constexpr int32_t kDeviceRatePopupId = 246;
constexpr int32_t kDeviceLostPopupKind = 1;
constexpr int32_t kDeviceRatePopupKind = 2;
constexpr int32_t kDevicePopupFlags = 7;

struct DeviceWatchState {
    int32_t countdown;
    bool hasId;
    std::u16string id;
    plat::sound::device_format format;
    uint8_t popupShown;
    CActionBase* popup;
};
const DeviceWatchState& GetDeviceWatchState();
// Back to the state of start-up: no id, no format, no popup, check on the next call.
void ResetDeviceWatch();
void WatchOutputDevice();

}  // namespace snd_sys_adx2
