// The protagonist's own figure at the baccarat table: seated at the player's place, he takes the card of
// the side he backed in both hands and squeezes it open. One motion (the squeeze) and the squeeze card held
// in the hands.
#pragma once

#include <cstdint>

#include "src/human.h"

namespace mng_bakara {

class CSqueezeCard;

constexpr int32_t kFigureNoMotion = 1;
constexpr int32_t kFigureSqueezeMotion = 5669;
constexpr int32_t kFigureMotionArchive = 31;
constexpr int32_t kFigureStartMotion = 255;
constexpr uint16_t kFigureDrawValue = 185;
// Without a motion of its own (no motion system) the squeeze motion is timed by the table's frames to here,
// so that the squeeze still ends.
constexpr float kFigureFallbackEnd = 120.0f;

// The model of protagonist 0-3; protagonist 0's for any other number.
const char* BakaraFigureModel(int32_t protagonist);

class CBakaraHuman : public Human {
public:
    explicit CBakaraHuman(int32_t protagonist);
    ~CBakaraHuman() override;
    CBakaraHuman(const CBakaraHuman&) = delete;
    CBakaraHuman& operator=(const CBakaraHuman&) = delete;

    void OnSetup() override;
    void Update() override;

    // Makes the squeeze card and starts its loading, and requests the squeeze motion; 1.
    int32_t Setup();
    bool IsReady();
    // Only index 0 (the squeeze) plays; any other index changes nothing.
    void PlayMotion(int32_t index, bool keepCloth);
    float GetMotionFrame() const;
    bool IsMotionEnded() const;
    void SetMotionFrame(float frame);
    // The squeeze switches the motion's collision off for the squeeze and on again after it.
    void SetMotionCollision(bool on);
    void ReleaseSqueezeCard();
    // The squeeze card in one scene pass (the manager draws it in every pass).
    void DrawSqueezeCard(int32_t pass = 0);

    int32_t protagonist;
    // The voice set of his squeeze voices: his own, protagonist 0's for any other number.
    int32_t VoiceSet() const { return protagonist >= 0 && protagonist <= 3 ? protagonist : 0; }
    int32_t motionIndex = kFigureNoMotion;
    int32_t startMotion = kFigureStartMotion;
    int32_t cardHidden = 1;
    CSqueezeCard* squeezeCard = nullptr;
    int32_t squeezeDraws = 0;

protected:
    // What the figure reads and writes of its motion; a test's figure plays a scripted one.
    virtual float MotionFrameNow() const;
    virtual float MotionEndFrame() const;
    virtual void WriteMotionFrame(float frame);
    virtual void StartMotion(int32_t id, bool keepCloth);
    virtual bool DrawReady() const { return IsDrawReady(); }
    // The figure's root placement for the card in its hands: position and 16-bit heading.
    virtual void RootPlacement(float position[3], int32_t* heading);

private:
    // The frame the squeeze motion stands at while no motion of the motion system plays it.
    float ownFrame = 0.0f;
};

}  // namespace mng_bakara
