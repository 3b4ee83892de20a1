// The darts sound object: cues, turn, result and award voices, the voice sheets of the opponent and the
// bar's ambience. Cues and voices play through the cue layer; every request is also kept in a short log.
// The game's three cue sheets (effects and both voice sheets) are taken by SetupVoices and released with the
// object; the game music plays over a dimmed ambience. The bar's ambience starts with the object and runs for
// the whole visit (the manager stops it with a fade).
#pragma once

#include <cstdint>

namespace MGDarts {

// The bar's ambience stream: the same stream the bar's own area plays.
constexpr const char* kDartsAmbienceStream = "data/sound/stream/amb_bar.aix";
constexpr int32_t kDartsEffectSheet = 631;
constexpr uint32_t kDartsMusicCue = 0x2770042;
constexpr int32_t kDartsMusicFade = 120;

class MGDartsSound {
public:
    MGDartsSound();
    virtual ~MGDartsSound();
    MGDartsSound(const MGDartsSound&) = delete;
    MGDartsSound& operator=(const MGDartsSound&) = delete;

    enum Op : int32_t { kCue, kVoice, kResultVoice, kAwardVoice, kSetupVoices, kStopAmbience };
    struct Request {
        int32_t op;
        int32_t a, b, c, d, e;
    };
    static constexpr int32_t kLog = 64;

    void PlayCue(uint32_t cue);
    // The voice of a kind by the speaker on the other side (otherSide set) or this side.
    void PlayVoice(int32_t kind, int32_t otherSide, int32_t opponent, int32_t twoPlayer);
    void PlayResultVoice(int32_t kind, int32_t player, int32_t solo, int32_t twoPlayer, int32_t opponent);
    void PlayAwardVoice(int32_t player, int32_t award, int32_t solo, int32_t twoPlayer, int32_t opponent);
    // The voice cue (sheet << 16 | cue) a speaker says for a kind, 0 when it says nothing.
    static uint32_t VoiceCue(int32_t kind, int32_t otherSide, int32_t opponent, int32_t twoPlayer);
    // The voice sheet of a protagonist (0-3) and of an opponent, -1 for none.
    static int32_t ProtagonistSheet(int32_t protagonist);
    static int32_t OpponentSheet(int32_t opponent);
    // Takes the effect sheet and the two voice sheets of the game (a second call first lets the previous
    // ones go, so each sheet is held once).
    void SetupVoices(int32_t opponent, int32_t twoPlayer);
    bool AreVoicesReady() const;
    void StopAmbience(int32_t fadeFrames);
    // The game music over the ambience faded out; StopMusic fades the ambience back to the saved volume.
    void StartMusic();
    void StopMusic();
    const int32_t* Sheets() const { return m_sheets; }
    int32_t m_ambience = -1;
    int32_t m_ambienceVolume = 100;
    int32_t m_music = -1;
    int32_t m_sheets[3] = {-1, -1, -1};

    // The log of requests, oldest first (the oldest are dropped once it is full).
    int32_t LogCount() const { return m_count; }
    const Request& LogAt(int32_t i) const { return m_log[(m_first + i) % kLog]; }
    void ClearLog() { m_first = m_count = 0; }
    // How many requests of one kind (with first argument a, or any when a is -1) the log holds.
    int32_t Count(int32_t op, int32_t a = -1) const {
        int32_t n = 0;
        for (int32_t i = 0; i < m_count; ++i)
            if (LogAt(i).op == op && (a == -1 || LogAt(i).a == a)) ++n;
        return n;
    }

private:
    void Log(const Request& r) {
        if (m_count < kLog) {
            m_log[(m_first + m_count++) % kLog] = r;
        } else {
            m_log[m_first] = r;
            m_first = (m_first + 1) % kLog;
        }
    }
    Request m_log[kLog] = {};
    int32_t m_first = 0;
    int32_t m_count = 0;
};

}  // namespace MGDarts
