// The squeeze: the protagonist has the card of the side he backed brought to him and bends it up slowly to
// peek at its pips before it is laid face up. The bending is the figure's squeeze motion, whose frame the
// squeeze drives by the pad's axis or the mouse, or lets run by itself once confirm is pressed.
#pragma once

#include <cstdint>

#include "src/fighter/spring_float.h"
#include "src/minigame/30Bakara/table_marks.h"

namespace CardGame {
class CCard;
}
namespace mng_bakara {
class CBKCard;
}

namespace mng_bakara {

class CBakaraManager;
class CBakaraHuman;

enum : int32_t { kSqueezeWaiting = 0, kSqueezing = 1, kSqueezeOpen = 2, kSqueezeReaction = 3, kSqueezeIdle = 4 };
enum : int32_t { kSqueezeByHand = 0, kSqueezeAuto = 1, kSqueezeReset = 2 };

constexpr float kSqueezeStartFrame = 20.0f;
constexpr float kSqueezeEndFrame = 110.0f;
constexpr float kSqueezeShare = 0.4f;
constexpr int32_t kSqueezeReactionFrames = 60;
constexpr int32_t kSqueezePromptObject = 10;
constexpr int32_t kSqueezeTurnedSe = 1;
// The pip class with no voice (a two or a three).
constexpr int32_t kSqueezeSilentClass = 5;

// The pip class of a rank (0 ace to 12 king): the voice row the protagonist reacts with.
int32_t SqueezePipClass(int32_t rank);
// The voice cue of voice v of voice set s (0-3); 0 outside them.

class CSqueeze {
public:
    CSqueeze() = default;
    virtual ~CSqueeze() = default;

    void Reset();
    void SetFrames(float s, float e);
    void Place(const BkVec4& cardHome, const BkVec4& lookHome, float share);
    void Follow(float progress);
    void SetSpeed(float f);
    bool IsDone() const { return end <= spring.current + start + 1.0f; }
    void Finish();

    // State 15 of the coup sequence: entering with the card to squeeze, then one call a frame. Update
    // answers true once the card is laid face up and the coup may resume. pushedFrom is the card state the
    // squeeze was pushed over; pointer the sequence's mouse accumulator.
    void Enter(CBakaraManager& table, CBKCard* squeezed);
    bool Update(CBakaraManager& table, int32_t pushedFrom, int32_t& finished, int32_t& timer, int32_t& value,
                float& pointer);
    virtual void Release() {}

    int32_t phase = kSqueezeIdle;
    int32_t mode = kSqueezeReset;
    CBKCard* card = nullptr;
    float start = 0.0f;
    float end = 0.0f;
    float length = 0.0f;
    float lastSpeed = 0.0f;
    float input = 0.0f;
    SpringFloat spring;
    CObjectMark cardMark;
    CObjectMark lookMark;
    BkVec4 cardHome;
    BkVec4 lookHome;
    int32_t squeezes = 0;
    // The voice set of the reaction voice that plays.
    int32_t voiceSet = 0;

protected:
    // The outlook (0-3) of the squeezed side, Banker's or Player's.
    virtual int32_t ReadOutlook(CBakaraManager& table, bool banker);
    // Voice v of a voice set: nonzero when it started.
    virtual int32_t PlayVoice(int32_t set, int32_t voice);
    virtual bool VoicePlaying(int32_t set, int32_t voice);
    // The squeeze's input this frame: the pad's squeeze axis, or the mouse's accumulated movement.
    virtual float ReadSqueezeInput(CBakaraManager& table, float& pointer);
};

// The program-wide slot of the squeeze object; the baccarat action releases it when it is destroyed.
inline CSqueeze* g_pBakaraSqueeze = nullptr;

}  // namespace mng_bakara
