// The timeline event that gives a character's draw a trail of after-images for the event's duration. Its
// parameter block is versioned: each extension starts with the tag 0x20071005, and a block without an
// extension takes the defaults of it and of every later one. A condition in the block can make the event
// play only for fighters with certain skills or styles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/stage/after_image_types.h"

class Fighter;

constexpr uint32_t kAfterImageBlockTag = 0x20071005u;
constexpr uint32_t kAfterImageBlockBytes = 108;

// The block completed with the defaults of its missing extensions.
struct AfterImageParams {
    float interval = 0.0f, length = 0.0f, phase = 0.0f;
    int32_t endOthers = 0;
    int32_t kind = 0;
    float fadeStart = 0.0f, fadeWidth = 0.5f;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    int32_t blurPasses = 0;
    float blurWidth = 0.0f;
    float opacity = 1.0f;
    int32_t condition = 0;
    int32_t blendMode = 1;
    float colourAlpha = 1.0f;
    float glow[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t keep = 256;
    int32_t reserved = 0;
    // How many of the five extensions are present, in order (a later one counts only after the earlier).
    int32_t extensions = 0;
};

// Reads a block of `size` bytes: false when it is shorter than its 16 fixed bytes. An extension counts as
// present only when its tag is there and all its bytes lie inside the block.
bool CompleteAfterImageParams(AfterImageParams* out, const uint8_t* block, size_t size);
// Condition 0-7 for the fighter (null: none). A condition outside 0-7 is never met.
bool EvaluateAfterImageCondition(int32_t condition, Fighter* fighter);
// The request the block asks the draw for.
AfterImageDesc MakeAfterImageRequest(const AfterImageParams& p, CHumanDraw* draw);

struct AfterImageTrail {
    int32_t state = 0;  // 1 while on
    CHumanDraw* target = nullptr;
    const uint8_t* parameters = nullptr;
    size_t parameterBytes = 0;
    AfterImageHandle link;
    int32_t conditionResult = 1;

    static AfterImageTrail* Create(CHumanDraw* draw, Fighter* fighter, const uint8_t* block, size_t size);
    void Init(CHumanDraw* draw, Fighter* fighter, const uint8_t* block, size_t size);
    void SetActive(bool on);
    void SwitchOn();
    void Stop();
};

class EffectAfterImageEventPlayer : public EffectEventPlayer {
public:
    ~EffectAfterImageEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;

    AfterImageTrail* trail = nullptr;
};
