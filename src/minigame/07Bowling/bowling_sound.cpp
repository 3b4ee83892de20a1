/*
 * Plays numbered effects and character voices through a cue layer, keeping one handle per effect
 * and one per character and voice kind. A request is first turned into a cue id, by the effect
 * table or GetVoiceCue, and the stored handle then serves later status and stop calls. The
 * constructor loads the bowling sheet, asks for the music and claims the singleton slot; the
 * destructor undoes this and releases voice sheets still counted as loaded. Handle values 0 and
 * kNoHandle both mean that nothing is held.
 */
#include "src/minigame/07Bowling/bowling_sound.h"

#include "src/action/action_sound_bgm_manager.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/mission/mt_random.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace mng_bowling {

namespace {

// The index is the effect number callers pass, so the order matters. An id holds its sheet above
// the low 16 bits: 0x90000A is cue 10 of sheet 0x90 = 144, which is kBowlingSheet.
constexpr uint32_t kEffectCues[kBowlingSeCount] = {
    0x10000,  0x10001,  0x10003,  0x900000, 0x900001, 0x900002, 0x900003, 0x900004,
    0x900005, 0x900006, 0x90000A, 0x90000B, 0x90000C, 0x900007, 0x900008, 0x900009,
    0x90000D, 0x90000E, 0x90000F, 0x900010, 0x900011, 0x900012, 0x900013, 0x900014,
    0x900015, 0x900016, 0x900017, 0,        0x90001B, 0x90001A, 0x90001C, 0x90001D,
};

// First and second voice sheet of each character (0 = none).
constexpr uint32_t kVoiceSheets[kBowlingVoiceCharacters][2] = {
    {1239, 151},  {1387, 1370}, {1397, 1347}, {1399, 1348}, {1239, 1239}, {0, 0},       {601, 740},
    {1648, 0},    {0, 0},       {1395, 1199}, {1389, 1209}, {1388, 1371}, {1393, 1207}, {1396, 1376},
    {1390, 1372}, {1398, 1200}, {1391, 1373}, {1392, 1374}, {1394, 1375},
};

// Same layout as the effect ids: CueOf(144, 10) is 0x90000A. The signed 64-bit result leaves -1
// free to mean no cue.
constexpr int64_t CueOf(uint32_t sheet, uint32_t cue) { return int64_t(sheet) << 16 | cue; }

class CSystemCueLayer final : public CBowlingCueLayer {
public:
    int32_t Play(uint32_t cueId, uint32_t* handle) override {
        return snd_cue::Play(cueId, handle, 0, kBowlingSoundCategory);
    }
    int32_t GetStatus(uint32_t handle) override { return snd_cue::GetStatus(handle); }
    void Stop(uint32_t handle) override { snd_cue::Stop(handle, 0); }
    void LoadSheet(uint32_t sheet) override { snd_cue::LoadSheet(sheet, nullptr, 0, 0); }
    void ReleaseSheet(uint32_t sheet) override { snd_cue::ReleaseSheet(sheet, 0, 0); }
};

}  // namespace

CBowlingCueLayer& CBowlingCueLayer::System() {
    // Built on first use and shared by the managers constructed without a layer of their own.
    static CSystemCueLayer layer;
    return layer;
}

CBowlingSoundManager::CBowlingSoundManager(CBowlingCueLayer* layer)
    : cues(layer != nullptr ? layer : &CBowlingCueLayer::System()) {
    for (uint32_t& h : seHandles) h = snd_cue::kNoHandle;
    for (auto& row : voiceHandles)
        for (uint32_t& h : row) h = snd_cue::kNoHandle;
    cues->LoadSheet(kBowlingSheet);
    // The alley's music; the music manager refuses it while other music is requested.
    if (CActionSoundBGMManager* music = GetBgmManager()) music->BeginBowlingMusic(kBowlingMusicKind);
    Set(this);
}

CBowlingSoundManager::~CBowlingSoundManager() {
    // Stops the alley's music only when it was started.
    if (CActionSoundBGMManager* music = GetBgmManager()) music->EndBowlingMusic();
    // ReleaseVoiceSheets lowers the count by one per call, which ends the inner loop.
    for (int32_t c = 0; c < kBowlingVoiceCharacters; ++c)
        while (voiceSheetLoads[c] > 0) ReleaseVoiceSheets(c);
    cues->ReleaseSheet(kBowlingSheet);
    // If another manager has taken the slot in the meantime, it stays registered.
    if (Get() == this) Set(nullptr);
}

uint32_t CBowlingSoundManager::EffectCue(int32_t n) {
    return n >= 0 && n < kBowlingSeCount ? kEffectCues[n] : 0;
}

void CBowlingSoundManager::VoiceSheets(int32_t character, uint32_t sheets[2]) {
    const bool known = character >= 0 && character < kBowlingVoiceCharacters;
    sheets[0] = known ? kVoiceSheets[character][0] : 0;
    sheets[1] = known ? kVoiceSheets[character][1] : 0;
}

int64_t CBowlingSoundManager::GetVoiceCue(int32_t c, int32_t k) {
    if (c < 0 || c >= kBowlingVoiceCharacters || k < 0 || k >= kBowlingVoiceKinds) return -1;
    uint32_t s[2];
    VoiceSheets(c, s);
    if (c <= 5) {
        // Characters 4 and 5 speak with the sheets of character 0, where kind 0 is cue 0 of sheet
        // 1239 and kind 1 is cue 3 of sheet 151.
        if (c >= 4) VoiceSheets(0, s);
        static constexpr uint32_t kCues[6] = {3, 2, 5, 4, 6, 7};
        return k == 0 ? CueOf(s[0], 0) : CueOf(s[1], kCues[k - 1]);
    }
    if (c == 6) {
        static constexpr int64_t kCues[6] = {CueOf(601, 4), CueOf(601, 5), CueOf(601, 2),
                                             CueOf(740, 6), CueOf(740, 4), CueOf(601, 5)};
        return k == 0 ? PickOneOfTwo(int32_t(CueOf(601, 0)), int32_t(CueOf(601, 1))) : kCues[k - 1];
    }
    if (c == 7) {
        if (k == 0) return PickOneOfTwo(int32_t(CueOf(1648, 0)), int32_t(CueOf(1648, 1)));
        // Kinds 1 and 2 share a cue, as do 3 and 4; kinds 5 and 6 have no voice for this
        // character.
        if (k <= 2) return CueOf(1648, 2);
        if (k <= 4) return CueOf(1648, 3);
        return -1;
    }
    if (c == 8) return -1;
    // Characters 9 to 18 share this layout, with sheet numbers from their own table rows. The
    // default is kind 6, as the range check above leaves no other.
    switch (k) {
        case 0: return CueOf(s[0], 0);
        case 1: return CueOf(s[1], 3);
        case 2: return CueOf(s[0], 1);
        case 3:
        case 4: return CueOf(s[1], 20);
        case 5: return CueOf(s[1], 5);
        default: return CueOf(s[1], 2);
    }
}

bool CBowlingSoundManager::Playing(uint32_t handle) const {
    // Both idle values are sorted out first, so the cue layer is not asked about a handle that was
    // never filled.
    return handle != 0 && handle != snd_cue::kNoHandle && cues->GetStatus(handle) == kStatusPlaying;
}

int32_t CBowlingSoundManager::PlaySe(int32_t n) {
    if (n < 0 || n >= kBowlingSeCount || Playing(seHandles[n])) return 0;
    return cues->Play(kEffectCues[n], &seHandles[n]);
}

bool CBowlingSoundManager::IsSePlaying(int32_t n) const {
    return n >= 0 && n < kBowlingSeCount && Playing(seHandles[n]);
}

void CBowlingSoundManager::StopSe(int32_t n) {
    if (!IsSePlaying(n)) return;
    cues->Stop(seHandles[n]);
    // With the handle forgotten, IsSePlaying answers false without asking the cue layer.
    seHandles[n] = 0;
}

void CBowlingSoundManager::StopAllSe() {
    for (uint32_t& h : seHandles) {
        if (Playing(h)) cues->Stop(h);
        h = 0;
    }
}

void CBowlingSoundManager::PlayVoice(int32_t c, int32_t k) {
    // GetVoiceCue does the range checks, so past the -1 test c and k are valid indices. Unlike
    // PlaySe, this does not check whether the voice is still playing.
    const int64_t cue = GetVoiceCue(c, k);
    if (cue < 0) return;
    cues->Play(uint32_t(cue), &voiceHandles[c][k]);
}

void CBowlingSoundManager::StopVoice(int32_t c, int32_t k) {
    if (c < 0 || c >= kBowlingVoiceCharacters || k < 0 || k >= kBowlingVoiceKinds) return;
    uint32_t& h = voiceHandles[c][k];
    if (h == 0 || h == snd_cue::kNoHandle) return;
    cues->Stop(h);
    h = 0;
}

void CBowlingSoundManager::LoadVoiceSheets(int32_t c) {
    if (c < 0 || c >= kBowlingVoiceCharacters) return;
    // Counted even for a character without sheets, so loads and releases pair up the same way for
    // every valid number.
    ++voiceSheetLoads[c];
    uint32_t s[2];
    VoiceSheets(c, s);
    for (uint32_t sheet : s)
        if (sheet != 0) cues->LoadSheet(sheet);
    // The loop skips 0 as "no sheet", so sheet 0 needs its own call. ReleaseVoiceSheets mirrors
    // this condition, and the two have to change together.
    if (c == 6) cues->LoadSheet(0);
}

void CBowlingSoundManager::ReleaseVoiceSheets(int32_t c) {
    if (c < 0 || c >= kBowlingVoiceCharacters || voiceSheetLoads[c] <= 0) return;
    --voiceSheetLoads[c];
    uint32_t s[2];
    VoiceSheets(c, s);
    for (uint32_t sheet : s)
        if (sheet != 0) cues->ReleaseSheet(sheet);
    if (c == 6) cues->ReleaseSheet(0);
}

}  // namespace mng_bowling
