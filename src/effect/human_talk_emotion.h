// HumanTalkEmotion: the human's talk-emotion module ("HumanTalkEmotion"): the switch word that the human's
// face update, the motion module and the talk modules read, the emotion value, and the small props
// of a conversation that it hands into the human's hands (a phone, a cigarette and lighter, a glass) and
// takes back. Its prop operations are in src/human_talk_emotion.cpp.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"
#include "src/otl/trackable.h"

constexpr const char* kHumanTalkEmotionName = "HumanTalkEmotion";

class CHumanDraw;
// True when the draw's human-info record exists and its kind code is 137.
bool IsHumanInfoKind137(const CHumanDraw* draw);

class HumanTalkEmotion : public EntityModule {
public:
    static constexpr uint32_t kPlaying = 0x2;
    // The talk prop the module spawns itself, held in hand 1.
    static constexpr const char* kTalkPropModel = "ACQEB0001";

    ~HumanTalkEmotion() override;

    void SetFlag(uint32_t bit) {
        if (bit < 32) flags |= 1u << bit;
    }
    void ClearFlag(uint32_t bit) {
        if (bit < 32) flags &= ~(1u << bit);
    }
    // Given 0 the module plays (bit 1 set); given 1 it stops.
    void SetPlaying(int32_t stop) { SetIdle(stop != 0); }
    bool IsPlaying() const { return (flags & kPlaying) != 0; }

    // The switch bits the human's face update reads: 0 channel 11 at speed 0.25, 1 an emotion is shown,
    // 2 the channel blend instead of channel 5, 3 channel 5 left alone.
    static constexpr uint32_t kEffect11 = 0x1;
    static constexpr uint32_t kHold = 0x4;
    static constexpr uint32_t kNoChannel5 = 0x8;
    virtual void SetHold(bool on) { SetBits(kHold, on); }
    virtual void SetNoChannel5(bool on) { SetBits(kNoChannel5, on); }
    virtual void SetEffect11(bool on) { SetBits(kEffect11, on); }
    // The expression the face blends in while an emotion is shown.
    virtual void SetEmotion(int32_t value) { emotion = value; }
    // True: the emotion ends (bit 1 cleared); false: it is shown.
    virtual void SetIdle(bool idle) { SetBits(kPlaying, !idle); }
    // On: spawns the talk prop into hand 1 (once); off: the hands let go and the prop is removed.
    virtual void SetTalkProp(int32_t on);
    // Hands the prop of a kind to the owner (give) or takes it back: the swap flag exchanges the hands (and
    // turns a take of kind 3 into a give of its other model), keep leaves a taken prop in the hand. The prop
    // mask keeps which kinds are out. Nothing happens without the action manager or the arms-dispose action.
    void Play(int32_t kind, int32_t give, int32_t swap, int32_t keep);
    bool HoldsTalkProp() const { return static_cast<bool>(talkProp); }
    // The prop mask bit of a kind (bit 31 - kind; 0 outside 0-31).
    static uint32_t PropBit(int32_t kind) { return kind >= 0 && kind < 32 ? 1u << (31 - kind) : 0u; }

    uint32_t flags = 0;
    int32_t emotion = 5;
    uint32_t propMask = 0;
    // Three object links; only the second, the talk prop this module spawned, is ever filled here.
    otl::weak_ref<Entity> firstLink;
    otl::weak_ref<Entity> talkProp;
    otl::weak_ref<Entity> thirdLink;
    void SetBits(uint32_t bits, bool on) { flags = on ? flags | bits : flags & ~bits; }
};
