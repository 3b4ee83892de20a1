// The people, camera, windows and records around the chohan mat that the table's game object drives. Each
// is minimal for now: it keeps what the game object asks of it and answers its questions, so that the
// table runs from loading to leaving; the models, motions, layouts and the gambler file's parser come
// with their own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/09chohan/chohan_camera.h"
#include "src/minigame/09chohan/chohan_windows.h"
#include "src/entity/entity.h"

namespace NameChohan {

class CChohanGame;

// One person at the mat (minimal for now): a world entity, so that the table can put it on the entity
// manager's active list, which runs its set-up slot.
class ChohanHuman : public Entity {
public:
    ChohanHuman(const char* model, int32_t heading, int32_t placementEntry);
    ~ChohanHuman() override = default;
    ChohanHuman(const ChohanHuman&) = delete;
    ChohanHuman& operator=(const ChohanHuman&) = delete;

    void OnSetup() override { Setup(); }
    virtual void Setup() {}
    // The per-frame operation.
    virtual void Step();
    virtual void Release() {}
    bool IsDrawReady() const { return drawReady; }
    void SetDetailFlag(int32_t value) { detailFlag = value; }
    void SetExpression(int32_t e) { expression = e; }
    void ChangeMotion(int32_t m) {
        motion = m;
        nextMotion = 0;
    }
    // One motion, then another once it has played.
    void ChangeMotions(int32_t first, int32_t then) {
        motion = first;
        nextMotion = then;
    }
    void Talk(int32_t frames) { talkingFrames = frames; }
    void SetLookSolver(bool on) { lookSolver = on; }
    // Looks at a placement entry of the mat, raised or moved by an offset.
    void LookAt(int32_t entry, float x, float y, float z) {
        lookEntry = entry;
        lookOffset[0] = x;
        lookOffset[1] = y;
        lookOffset[2] = z;
    }

    std::string model;
    int32_t heading = 0;
    int32_t placementEntry = 0;
    // How far above its placement entry the person stands.
    float lift = 0.0f;
    bool drawReady = true;
    int32_t detailFlag = 0;
    int32_t expression = 0;
    int32_t motion = 0;
    int32_t nextMotion = 0;
    int32_t talkingFrames = 0;
    bool lookSolver = false;
    int32_t lookEntry = -1;
    float lookOffset[3] = {0.0f, 0.0f, 0.0f};
};

class ChohanHodan final : public ChohanHuman {
public:
    using ChohanHuman::ChohanHuman;
    // The look weight his look controller reports is kept at set-up, so that a reaction that changed it
    // can give it back.
    void Setup() override { savedLookWeight = lookWeight; }
    void RestoreLookWeight() { lookWeight = savedLookWeight; }
    // The intro pose: both weights of the first attachment of his draw at full.
    void SetIntroPose() {
        attachmentWeights[0] = 1.0f;
        attachmentWeights[1] = 1.0f;
    }
    float lookWeight = 1.0f;
    float savedLookWeight = 1.0f;
    float attachmentWeights[2] = {0.0f, 0.0f};
};

// The cup shaker: holds the cup and shows the dice (minimal for now).
class CTuboFuriHuman final : public ChohanHuman {
public:
    using ChohanHuman::ChohanHuman;
    void StartThrow() { throwing = true; }
    void ShowFaces(int32_t a, int32_t b) {
        faces[0] = a;
        faces[1] = b;
    }
    bool throwing = false;
    bool cupShown = false;
    bool diceShown = false;
    int32_t faces[2] = {1, 1};
};

class ChohanMihariHuman final : public ChohanHuman {
public:
    ChohanMihariHuman(const char* model, int32_t heading, int32_t placementEntry, int32_t voiceKind,
                      int32_t motionSet, int32_t height)
        : ChohanHuman(model, heading, placementEntry), voiceKind(voiceKind), motionSet(motionSet), height(height) {}
    int32_t voiceKind;
    int32_t motionSet;
    int32_t height;
    bool lookFlag = false;
};

constexpr int32_t kGamblerCount = 7;

// One of the seven gamblers (minimal for now): each bets the table's stake on a side of its own seat, so
// that both sides always hold bettors.
class CMngChohanNPC final : public ChohanHuman {
public:
    CMngChohanNPC(int32_t seat);
    int32_t seat;
    int32_t side = -1;
    int32_t recordedParity = -1;
    void RecordParity(int32_t p) { recordedParity = p; }
};

// The gamblers' betting schedule: places every gambler's bet on the table's totals and reports done.
bool StepGamblerBets(CChohanGame& game);

// The player's standing with the house (minimal for now: the streak and the visit's totals; the level
// stays where it was loaded).
class ChohanReputation {
public:
    void Load() {}
    void Save() {}
    // Adds a throw's result to the streak and the last ten; returns the streak.
    int32_t RecordThrow(bool won);
    // Works out the level from the suspicion delta; true when it changed.
    bool UpdateLevel(int32_t suspicionDelta) {
        (void)suspicionDelta;
        return false;
    }
    int32_t streak = 0;
    int32_t winsInLast10 = 0;
    uint32_t lastTen = 0;
    int32_t throwsSeen = 0;
    int64_t totalStaked = 0;
    int64_t totalWon = 0;
    int32_t level = 0;
};

// The gambler file's loader (minimal for now: the file is taken as read; the parser fills the gamblers).
class CFileMinigameChohan {
public:
    CFileMinigameChohan(const char* path, int32_t mode) : path(path), mode(mode) {}
    bool IsDone() const { return done; }
    // 1 when the file loaded and parsed.
    int32_t Result() const { return result; }
    std::string path;
    int32_t mode;
    bool done = true;
    int32_t result = 1;
};

}  // namespace NameChohan
