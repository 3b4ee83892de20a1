/*
 * Loads the table's cue sheets and starts the ambience on construction, then plays effects and
 * voices through stored cue handles, which later tell whether a sound is still running. The
 * constructor puts the object in a file-wide pointer that BakaraSound() hands out and the
 * destructor clears, so callers must expect null outside its lifetime. Voice sheets come and go by
 * separate static calls per set, and a voice stays silent until the first sheet of its set is
 * ready.
 */
#include "src/minigame/30Bakara/bakara_sound_manager.h"

#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace mng_bakara {

namespace {

constexpr uint32_t kBakaraTableSheets[3] = {kBakaraEffectSheet, 325, 1};
constexpr uint32_t kBakaraVoiceSheetPairs[kBakaraVoiceSets][2] = {{1234, 151}, {1378, 1370}, {1379, 1347}, {1380, 1348}};
// A cue id carries its sheet number in the upper 16 bits and an index in the lower: 1234 is 0x4D2,
// so set 0 begins at 0x4D20000. In the table below, 0x970008 is index 8 of sheet 151 (0x97), the
// second of the pair.
constexpr uint32_t kBakaraVoiceFirst[kBakaraVoiceSets] = {0x4D20000, 0x5620000, 0x5630000, 0x5640000};
constexpr uint32_t kBakaraVoiceLast[kBakaraVoiceSets][2] = {
    {0x970008, 0x970009}, {0x55A0008, 0x55A0009}, {0x5430008, 0x5430009}, {0x5440008, 0x5440009}};
constexpr int32_t kBakaraCueCategory = 18;
constexpr uint32_t kBakaraNoCueHandle = 0xFFFFFFFFu;

CBakaraSoundManager* g_bakaraSound = nullptr;

bool BakaraCuePlaying(const uint32_t& h) { return h != kBakaraNoCueHandle && snd_cue::IsPlaying(&h) != 0; }

}  // namespace

CBakaraSoundManager* BakaraSound() { return g_bakaraSound; }

CBakaraSoundManager::CBakaraSoundManager() {
    // The handle arrays have no initialisers, so without these loops the playing checks would
    // query garbage handles.
    for (uint32_t& h : effectHandles) h = kBakaraNoCueHandle;
    for (auto& set : voiceHandles)
        for (uint32_t& h : set) h = kBakaraNoCueHandle;
    for (uint32_t sheet : kBakaraTableSheets) snd_cue::LoadSheet(sheet, nullptr, 1, 0);
    const uint32_t h = snd_stream::PlayAixFade(kBakaraAmbience, 0, 100, 1, 0, 0, 0);
    ambience = h == snd_stream::kNoHandle ? -1 : int32_t(h);
    g_bakaraSound = this;
}

CBakaraSoundManager::~CBakaraSoundManager() {
    for (uint32_t sheet : kBakaraTableSheets) snd_cue::ReleaseSheet(sheet, 0, 1);
    // A table torn down without leaving (its action destroyed) must not leave the ambience running.
    if (ambience != -1 && snd_stream::IsValidHandle(uint32_t(ambience))) snd_stream::Stop(uint32_t(ambience), 0);
    // The slot is cleared only if it still names this object; a manager constructed later keeps
    // its place.
    if (g_bakaraSound == this) g_bakaraSound = nullptr;
}

void CBakaraSoundManager::StartAmbience() {
    if (ambience != -1) snd_stream::SetAixVolume(uint32_t(ambience), 0, 100);
}

void CBakaraSoundManager::StopAmbience(int32_t frames) {
    if (ambience != -1 && snd_stream::IsValidHandle(uint32_t(ambience))) snd_stream::Stop(uint32_t(ambience), frames);
}

bool CBakaraSoundManager::AmbienceReady() const {
    if (ambience == -1 || snd_stream::State().aixCount == 0) return true;
    const uint32_t h = uint32_t(ambience);
    if (!snd_stream::IsValidHandle(h)) return true;
    // Only a stream that is active but not yet playing makes the table wait.
    return snd_stream::IsPlaying(h) || !snd_stream::IsActive(h);
}

int32_t CBakaraSoundManager::PlayEffect(int32_t n) {
    if (n < 0 || n >= kBakaraEffects) return 0;
    // An effect never overlaps itself: a request made while it still sounds is dropped and returns
    // 0, as an unknown number does.
    if (BakaraCuePlaying(effectHandles[n])) return 0;
    return snd_cue::Play(kBakaraEffectCue0 + uint32_t(n), &effectHandles[n], 0, kBakaraCueCategory);
}

bool CBakaraSoundManager::EffectPlaying(int32_t n) const {
    return n >= 0 && n < kBakaraEffects && BakaraCuePlaying(effectHandles[n]);
}

void CBakaraSoundManager::LoadVoiceSheets(int32_t set) {
    if (set < 0 || set >= kBakaraVoiceSets) return;
    for (uint32_t sheet : kBakaraVoiceSheetPairs[set]) snd_cue::LoadSheet(sheet, nullptr, 1, 0);
}

void CBakaraSoundManager::ReleaseVoiceSheets(int32_t set) {
    if (set < 0 || set >= kBakaraVoiceSets) return;
    for (uint32_t sheet : kBakaraVoiceSheetPairs[set]) snd_cue::ReleaseSheet(sheet, 0, 1);
}

uint32_t CBakaraSoundManager::VoiceCue(int32_t set, int32_t v) {
    if (set < 0 || set >= kBakaraVoiceSets || v < 0 || v >= kBakaraVoices) return 0;
    // Voices 0-14 run on from the set's first cue, 15 and 16 come from the second sheet: set 1
    // gives 0x5620003 for voice 3 and 0x55A0009 for voice 16.
    return v < 15 ? kBakaraVoiceFirst[set] + uint32_t(v) : kBakaraVoiceLast[set][v - 15];
}

// The set and voice come from the squeeze's own tables: both are checked before the handle rows are indexed.
int32_t CBakaraSoundManager::PlayVoice(int32_t set, int32_t v) {
    const uint32_t cue = VoiceCue(set, v);
    // No cue in the tables is 0, so 0 reliably means that set or v was out of range, and the
    // indexing below is sound.
    if (cue == 0) return 0;
    if (snd_cue::IsSheetReady(kBakaraVoiceSheetPairs[set][0]) == 0) return 0;
    return snd_cue::Play(cue, &voiceHandles[set][v], 0, kBakaraCueCategory);
}

bool CBakaraSoundManager::VoicePlaying(int32_t set, int32_t v) const {
    if (set < 0 || set >= kBakaraVoiceSets || v < 0 || v >= kBakaraVoices) return false;
    return BakaraCuePlaying(voiceHandles[set][v]);
}

}  // namespace mng_bakara
