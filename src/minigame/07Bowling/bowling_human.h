// The people who bowl: nineteen fixed characters (the protagonists, the first protagonist's two-player
// models, a story character, the alley's clerk, a street punk and ten hostesses), each with its model,
// body height, motion style, ball kind and the frame of its throw at which the ball leaves the hand; and
// the bowler list of one game.
#pragma once

#include <cstdint>
#include <memory>

#include "src/human.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_routine.h"

namespace mng_bowling {

constexpr int32_t kBowlerCharacters = 19;  // 19 means no character
constexpr int32_t kBowlerNoSlot = 11;
constexpr int32_t kBowlerNoMotion = 255;
constexpr int32_t kBowlerThrowVoice = 0;  // the voice kind of the release

struct CBowlingCharacter {
    const char* modelName;
    int32_t height;  // centimetres
    int32_t motionStyle;
    int32_t ballKind;
    float releaseFrame;
    int32_t styleSet;  // 3 = none
    int32_t routineLevel;
};
// Character c's row; the all-zero row for 19 and anything outside 0-18.
const CBowlingCharacter& BowlingCharacter(int32_t character);
// The motion id of a slot (0-10) of a motion style; 0 for slot 11, 255 past it.
int32_t BowlingSlotMotion(int32_t style, int32_t slot);
// The ball kind a character bowls: 2 for a protagonist who holds the special ball, else the table's.
int32_t GetBallKind(int32_t character);
const char* GetCharacterModelName(int32_t character);

// A person who bowls: a human of one of the characters, playing the eleven motion slots of its motion style
// on its own human motion. Without the motion system (no motion made at set-up) the slots are still kept and
// the motion reads as standing at frame 0 with no cancel point.
class CBowlingHuman : public Human {
public:
    CBowlingHuman(int32_t character, int32_t playerIndex);
    CBowlingHuman(int32_t character, int32_t playerIndex, const char* modelName);
    ~CBowlingHuman() override;
    CBowlingHuman(const CBowlingHuman&) = delete;
    CBowlingHuman& operator=(const CBowlingHuman&) = delete;

    // The human's own set-up, then the stance (slot 0) as its pose; the set-up of the entity registration
    // runs it.
    void CreateRenderPasses() override;
    void ReleaseAttachments() override { Human::ReleaseAttachments(); }
    // Once a frame from the bowler list.
    void Update() override;
    void PlaySlot(int32_t slot, int32_t blend = 0);
    void PlaySlotNow(int32_t slot);
    void RestartIfFinished();
    bool IsBeforeRelease() const;
    bool HasMotionPassed(float frame) const { return MotionFrame() >= frame; }
    // The ball's offset from the hand bone.
    float HoldDrop() const { return character == 6 ? -0.1f : -0.075f; }
    // Puts the ball's hold on the thread's matrix stack: the hand bone's world matrix, then the offset from
    // the hand.
    void ApplyHoldMatrix();
    // The bone that carries the ball: the right arm's hand bone of the motion's skeleton.
    int32_t HoldBone() const;
    const char* GetDisplayName() const;
    void SetTableIndex(int32_t index);
    int32_t GetBallKind() const { return mng_bowling::GetBallKind(character); }
    // Stands at the stance place of `kind` with its heading, moved `across` metres along the lane's cross
    // axis (z); the offset is kept as `lateralOffset`.
    void PlaceAtStance(int32_t kind, float across = 0.0f);

    // What the bowler reads of its motion: the current and end frames, and whether the running motion may be
    // left (the cancel bits 14 and 15 of its state).
    float MotionFrame() const;
    float MotionEndFrame() const;
    bool MotionAtCancelPoint() const;

    int32_t playerIndex;
    int32_t character;
    // The throw routine that plays this bowler's aim when no pad drives it; owned.
    std::unique_ptr<CBowlingRoutine> routine;
    int32_t heatActionPending = 1;
    int32_t isPlayer = 0;
    int32_t styleLevel;
    int32_t baseMotionId = kBowlerNoMotion;
    int32_t motionId = kBowlerNoMotion;
    int32_t pendingSlot = kBowlerNoSlot;
    int32_t pendingBlend = 0;
    int32_t idle = 1;
    int32_t hold = 0;
    int32_t currentSlot = kBowlerNoSlot;
    int32_t hasCustomModel = 0;
    int32_t nameIndex;
    char modelName[256] = {};
    int32_t motionStyle;
    int32_t ballKind;
    float releaseFrame;

    // The character whose voice sheets this bowler holds a reference of.
    int32_t voiceCharacter;
    int32_t gameFinished = 0;
    float lateralOffset = 0.0f;  // across the lane from the stance place
};

// The bowlers of one game, at most nineteen; the list owns them.
class CBowlingHumanList {
public:
    static constexpr uint32_t kCapacity = 19;
    CBowlingHumanList() = default;
    ~CBowlingHumanList() { Clear(); }
    CBowlingHumanList(const CBowlingHumanList&) = delete;
    CBowlingHumanList& operator=(const CBowlingHumanList&) = delete;

    // The new bowler's position, or -1 when the list is full.
    int32_t AddBowler(int32_t character, const char* modelName = nullptr);
    void ReplaceBowler(uint32_t position, int32_t character);
    void RemoveBowler(uint32_t position);
    void Clear();
    void UpdateAll();
    void SetAllIdle();
    CBowlingHuman* NextBowler(const CBowlingHuman* bowler) const;
    int32_t CanTakeTurn() const { return 1; }
    CBowlingHuman* Get(int32_t position) const {
        return position >= 0 && uint32_t(position) < count ? bowlers[position] : nullptr;
    }
    uint32_t Count() const { return count; }
    // Range over the positions in use; a removed bowler leaves a null.
    CBowlingHuman* const* begin() const { return bowlers; }
    CBowlingHuman* const* end() const { return bowlers + count; }

private:
    CBowlingHuman* bowlers[kCapacity] = {};
    uint32_t count = 0;
};

}  // namespace mng_bowling
