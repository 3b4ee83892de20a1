// The baccarat table's sounds: the casino ambience, the table's fourteen effects and the four protagonists'
// squeeze voices. The table's parts reach it through the game-wide slot while it lives.
#pragma once

#include <cstdint>
#include <vector>

namespace mng_bakara {

constexpr const char* kBakaraAmbience = "data/sound/stream/amb_casino.aix";
constexpr int32_t kBakaraEffects = 14;
constexpr int32_t kBakaraVoiceSets = 4;
constexpr int32_t kBakaraVoices = 17;
constexpr uint32_t kBakaraEffectSheet = 1235;
constexpr uint32_t kBakaraEffectCue0 = kBakaraEffectSheet << 16;

class CBakaraSoundManager {
public:
    CBakaraSoundManager();
    ~CBakaraSoundManager();
    CBakaraSoundManager(const CBakaraSoundManager&) = delete;
    CBakaraSoundManager& operator=(const CBakaraSoundManager&) = delete;

    // The ambience plays, or it can never play (it could not start, or it stopped on an error): either
    // way the table need not wait for it.
    bool AmbienceReady() const;
    bool IsLoaded() const { return AmbienceReady(); }
    void StartAmbience();
    void StopAmbience(int32_t frames);

    int32_t PlayEffect(int32_t n);
    bool EffectPlaying(int32_t n) const;
    // A figure's two voice sheets; they do not depend on a manager living, so a figure outlasting the table's
    // sounds still gives its sheets back.
    static void LoadVoiceSheets(int32_t set);
    static void ReleaseVoiceSheets(int32_t set);
    int32_t PlayVoice(int32_t set, int32_t v);
    bool VoicePlaying(int32_t set, int32_t v) const;
    static uint32_t VoiceCue(int32_t set, int32_t v);

    // The sequence's names for the same calls: an effect, and a result jingle still sounding.
    void PlaySe(int32_t n) {
        effects.push_back(n);
        PlayEffect(n);
    }
    bool IsJinglePlaying(int32_t n) const { return EffectPlaying(n); }

    int32_t ambience = -1;
    uint32_t effectHandles[kBakaraEffects];
    uint32_t voiceHandles[kBakaraVoiceSets][kBakaraVoices];
    // The effects the sequence asked for this visit, in order.
    std::vector<int32_t> effects;
};

// The table's sound manager while one exists.
CBakaraSoundManager* BakaraSound();

}  // namespace mng_bakara
