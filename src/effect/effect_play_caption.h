// The character-introduction caption. A timeline element (type 1064) asks for the caption action (id 59),
// of which at most one exists; the action shows a localised name picture of effect-file row 23, fades it
// in while three colour corrections and a gradation tint the screen, holds the game world still while a
// cut-scene plays, and kills itself once its time has passed.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/effect_play_cmn.h"

constexpr int32_t kCaptionActionId = 59;
constexpr uint8_t kCaptionNone = 255;
constexpr uint32_t kCaptionBlockBytes = 344;

// Caption state flags.
constexpr uint8_t kCaptionPictureLoaded = 0x1;
constexpr uint8_t kCaptionSoundTime = 0x2;   // the time follows the cut-scene's sound
constexpr uint8_t kCaptionNoPause = 0x4;     // the game world keeps running

// The captions shown in the current cut-scene.
inline int32_t g_CaptionCounter = 0;

class CActEffectIntroduction final : public CActionBase {
public:
    CActEffectIntroduction(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActEffectIntroduction() override;
    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t*) override { return 1; }
    void CreateDrawNode() override;

    void Show(uint8_t caption);

    uint8_t Caption() const { return m_caption; }
    uint8_t StateFlags() const { return m_state; }
    float FrameTime() const { return m_frameTime; }
    float Alpha() const { return m_alpha; }
    float StartOffset() const { return m_startOffset; }
    float SavedTimeScale() const { return m_savedTimeScale; }
    const char* Text() const { return m_text; }
    int32_t RequestId(int32_t i) const { return m_requests[i]; }
    // The caption time of this frame (the sound's time past the start offset, or the frame time).
    float CaptionTime() const;

private:
    uint8_t m_caption = kCaptionNone;
    uint8_t m_state = kCaptionNoPause;
    float m_frameTime = 0.0f;
    float m_alpha = 0.0f;
    int32_t m_requests[4] = {-1, -1, -1, -1};
    float m_savedTimeScale = 1.0f;
    float m_startOffset = 0.0f;
    const char* m_text = nullptr;
    float m_seconds = 0.0f;
    // The parameter blocks handed with the requests, kept for the manager while they run.
    alignas(8) uint8_t m_blocks[4][kCaptionBlockBytes] = {};
};

class CEffectPlayIntroduction final : public CEffectPlayCmn {
public:
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;

    bool Started() const { return m_started != 0; }

private:
    uint8_t CaptionNumber() const { return uint8_t(uint32_t(KindInt(4)) & 0xFFu); }
    int32_t m_started = 0;
};
