// The billiards sound sets: each owns up to two cue sheets and a table that turns a small cue index into a
// cue id (sheet << 16 | cue). Game code asks a set for an index; spoken lines go through the voice queue task
// so that they do not overlap. The base knows no billiards data (roulette derives its own sets from it).
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_task.h"

class CFileBilliardSETable;
class CMtRandom;

namespace mng_billiard {

constexpr int32_t kSoundSetHandles = 32;
constexpr int32_t kVoiceTableEntries = 31;
constexpr int32_t kGameSoundEntries = 26;
constexpr int32_t kCompanionSoundEntries = 7;
constexpr int32_t kSoundCategory = 18;

class CBilliardSEBase {
public:
    // owns: the set loads its non-zero sheets now and releases them when destroyed.
    CBilliardSEBase(uint16_t sheetA, uint16_t sheetB, const uint32_t* table, int32_t count, int32_t owns);
    virtual ~CBilliardSEBase();
    CBilliardSEBase(const CBilliardSEBase&) = delete;
    CBilliardSEBase& operator=(const CBilliardSEBase&) = delete;

    bool IsLoaded() const;
    void SetCueTable(const uint32_t* table, int32_t count);
    // The cue id of an index, 0 for none and for an index outside the table or the handles.
    uint32_t CueOf(int32_t index) const;
    void PlayCue(int32_t index, int32_t stopFirst);
    void StopCue(int32_t index);
    void SetCueVolume(int32_t index, float volume);
    bool IsCuePlaying(int32_t index) const;
    // now: at once (stopping the index first); else queued on the voice task with a 7-frame wait.
    void PlayOrQueue(int32_t index, int32_t now);

    uint16_t m_sheets[2];
    const uint32_t* m_cueTable;
    int32_t m_cueCount;
    uint32_t m_handles[kSoundSetHandles];
    int32_t m_ownsSheets;
};

// A voice.
class CBilliardSEHuman : public CBilliardSEBase {
public:
    using CBilliardSEBase::CBilliardSEBase;
    virtual void BindCueTable() {}
};

// The voice of protagonist 0-3 (another number speaks with no sheets and no cues).
class CBilliardSEPlayer : public CBilliardSEHuman {
public:
    explicit CBilliardSEPlayer(int32_t protagonist);
    uint32_t m_table[kVoiceTableEntries] = {};
};

// The voice of an opponent's voice set; its 31 cue ids come from the sound-effect table when bound.
class CBilliardSERival : public CBilliardSEHuman {
public:
    CBilliardSERival(int32_t voiceSet, int32_t owns);
    // From the current scene's sound-effect table.
    void BindCueTable() override;
    // From a given table; a table that is not loaded or lacks the voice set leaves the set silent.
    void BindCueTableFrom(const CFileBilliardSETable* file);
    uint8_t m_voiceSet;
    uint32_t m_table[kVoiceTableEntries] = {};
};

// The game sounds: stroke, collisions, jingles. Each operation answers the index it played (-1 none).
class CBilliardSEGame : public CBilliardSEBase {
public:
    CBilliardSEGame();
    int32_t PlayStroke(float power, float unused, float q);
    // Ball against ball, from the two balls' speeds and flag bytes (0x20: pocketed).
    int32_t PlayBallContact(float speedA, uint8_t flagsA, float speedB, uint8_t flagsB);
    int32_t PlayFirstImpact();
    int32_t PlayCushion(float speed);
    int32_t PlayTrough(float speed);
    int32_t PlayWinJingle();
    int32_t PlayLossJingle();
    uint32_t m_table[kGameSoundEntries] = {};
};

// The companion's lines.
class CBilliardSETamsel : public CBilliardSEBase {
public:
    CBilliardSETamsel();
    uint32_t m_table[kCompanionSoundEntries] = {};
};

// The voice set of protagonist p's sheets (0 none).
uint16_t BilliardProtagonistSheet(int32_t protagonist, int32_t which);

// The line pickers: each queues one index of the set on the voice task (wait 7) and answers it (-1 when no
// set). Random numbers come from the generator given (the scene's).
int32_t QueueLineFromF(CBilliardSEBase* set, CMtRandom& random);
int32_t QueueLineFromB(CBilliardSEBase* set, CMtRandom& random);
int32_t QueueLineFromC(CBilliardSEBase* set, CMtRandom& random);
int32_t QueueLineIndex(CBilliardSEBase* set, int32_t index);
int32_t QueueAddressProtagonist(CBilliardSEBase* set, int32_t protagonist);
int32_t QueueLineByFifths(CBilliardSEBase* set, int32_t flag, float fraction);
int32_t QueueLineByThirds(CBilliardSEBase* set, int32_t flag, float fraction);
int32_t QueueLine17(CBilliardSEBase* set, CMtRandom& random);
int32_t QueueCompanionLine(CBilliardSEBase* companion, int32_t fromH, CMtRandom& random);
// The shot request's line when its wait has run out: played at once, stopping the index first.
int32_t PlayLineFromA(CBilliardSEBase* set, CMtRandom& random);

constexpr int32_t kVoiceQueueSlots = 9;
constexpr int32_t kVoiceQueueLimit = 8;

// Plays queued lines one after the other, each followed by its own wait.
class CBilliardTaskPlayVoice final : public CBilliardTask<CBilliardTaskPlayVoice> {
public:
    struct Request {
        CBilliardSEBase* set = nullptr;
        int32_t cue = 0;
        int32_t wait = 0;
    };
    CBilliardTaskPlayVoice();
    ~CBilliardTaskPlayVoice() override;
    // False (dropped) when 8 requests wait.
    bool Queue(CBilliardSEBase* set, int32_t cue, int32_t wait);
    void Stop();
    void ResetHandlers() override { Stop(); }
    bool IsBusy() const { return m_count > 0 || !IsInState(&CBilliardTaskPlayVoice::Idle); }
    // Forgets a set that is about to be destroyed.
    void ForgetSet(const CBilliardSEBase* set);

    void Idle();
    void PlayCurrent();
    void Watch();
    void Done();

    Request m_queue[kVoiceQueueSlots];
    uint64_t m_read = 0, m_write = 0;
    int32_t m_count = 0;
    Request m_current;
};

// The scene's five sets: game, player, opponent, second rival (voice set 0), companion.
class CBilliardSoundSets {
public:
    CBilliardSoundSets();
    ~CBilliardSoundSets();
    CBilliardSoundSets(const CBilliardSoundSets&) = delete;
    CBilliardSoundSets& operator=(const CBilliardSoundSets&) = delete;
    bool AreLoaded() const;
    // The second rival (voice set 0, loading its sheets) and the companion, built after the opponent.
    void CreateCompanionSets();
    // Replaces the opponent's voice: a protagonist's voice in two-player play, else the rival of the voice
    // set; bind binds a rival's cue table at once.
    void SetOpponent(int32_t voiceSet, int32_t twoPlayerCharacter, bool twoPlayer, int32_t owns, bool bind);
    void BindCueTables();

    CBilliardSEGame* m_game = nullptr;
    CBilliardSEPlayer* m_player = nullptr;
    CBilliardSEHuman* m_opponent = nullptr;
    CBilliardSERival* m_secondRival = nullptr;
    CBilliardSETamsel* m_companion = nullptr;
    int32_t m_opponentVoiceSet = 0;
    int32_t m_opponentIsPlayer = 0;
};

}  // namespace mng_billiard
