// The shop and bar music: an endless random programme of tracks from one of five channels, with station
// jingles between every three tracks on the two channels that have them. One ADX stream at a time through
// the stream system; its volume lives in a fade controller so that it can be muffled, ducked and restored
// smoothly.
#pragma once

#include <cstdint>

#include "src/action/snd_fade_ctrl.h"

constexpr int32_t kShopcastChannels = 5;
constexpr int32_t kShopcastStreamCategory = 8;
constexpr const char* kShopcastFolder = "data/sound/stream/shopcast/";

// States.
enum : int32_t {
    kShopcastIdle = 0,
    kShopcastChoose = 1,
    kShopcastPrepared = 2,
    kShopcastPlaying = 3,
    kShopcastChanging = 4,
};

struct ShopcastSelection {
    int32_t kind = 0;  // 0 track, 1 jingle
    int32_t index = -1;
    const char* name = nullptr;
};

class CSndShopcastPlayer {
public:
    CSndShopcastPlayer();
    virtual ~CSndShopcastPlayer();
    CSndShopcastPlayer(const CSndShopcastPlayer&) = delete;
    CSndShopcastPlayer& operator=(const CSndShopcastPlayer&) = delete;

    void Init() {}
    // Channel 0-4 (others are refused).
    void SelectChannel(int32_t channel);
    void Start();
    void Stop();
    void Reset();
    void SetPause(int32_t flag);
    void Muffle();
    void Unmuffle();
    void Duck(int32_t fromSilence);
    void Restore();
    void Update();
    // Picks the next track or jingle into the current selection; false when there is nothing to pick.
    bool ChooseNext();

    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    int32_t GetState() const { return m_state; }
    int32_t GetChannel() const { return m_channel; }
    uint32_t GetHandle() const { return m_handle; }
    bool HasJingles() const { return m_hasJingles != 0; }
    const ShopcastSelection& Current() const { return m_currentSel; }
    const ShopcastSelection& Previous() const { return m_previousSel; }
    int32_t GetJinglePosition() const { return m_jinglePosition; }
    const CSndFadeCtrl& Volume() const { return m_volume; }

    // The channel table.
    static int32_t TrackCount(int32_t channel);
    static const char* TrackName(int32_t channel, int32_t index);
    static int32_t JingleCount(int32_t channel);
    static const char* JingleName(int32_t channel, int32_t index);

private:
    void DrawTrack();

    uint8_t m_enabled = 0;
    uint8_t m_paused = 0;
    uint8_t m_hasJingles = 1;
    int32_t m_channel = 2;
    int32_t m_state = kShopcastIdle;
    uint32_t m_handle = 0xFFFFFFFFu;
    ShopcastSelection m_previousSel;
    ShopcastSelection m_currentSel;
    int32_t m_tracksSinceJingle = 0;
    int32_t m_muffleVolume = -1;
    int32_t m_duckVolume = -1;
    CSndFadeCtrl m_volume;
    int32_t m_jinglePosition = 0;
};

// The one shop-music player.
CSndShopcastPlayer& GetShopcastPlayer();
