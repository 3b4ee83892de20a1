// The human koi-koi player (player 0): a player whose choices of hand card and field card come from the pad
// or the mouse, and who draws the cursor frames over the table.
#pragma once

#include <cstdint>

#include "src/minigame/10Hanafuda/hanafuda_agent.h"

class CSIXAXISListener;

namespace mngHanafuda {

constexpr const char* kHandFrameTextureName = "mg_hanafuda_waku01_always";
constexpr const char* kMatchFrameTextureName = "mg_hanafuda_waku02_always";
constexpr float kCursorFrameWidth = 85.0f;
constexpr float kCursorFrameHeight = 125.0f;

class CHanafudaPlayer final : public CHanafudaAgent {
public:
    CHanafudaPlayer();
    ~CHanafudaPlayer() override;
    CHanafudaPlayer(const CHanafudaPlayer&) = delete;
    CHanafudaPlayer& operator=(const CHanafudaPlayer&) = delete;

    void BeginTurn() override;
    void ChooseHandCard() override;
    void PrepareFieldChoice() override;
    void ChooseFieldCard() override;
    void DrawHandCursor() override;
    void DrawFieldCursor() override;
    void DrawMatches() override;

    CSIXAXISListener* listener = nullptr;
    float cursorPosition[4] = {};
    float fieldCursorPosition[4] = {};
    uint32_t handFrame = 0xFFFFFFFFu;
    uint32_t matchFrame = 0xFFFFFFFFu;
    int32_t wrapStop = 0;

private:
    // Puts the hand cursor on a slot: its position and card become the cursor's.
    void MoveCursor(int32_t slot);
    // The field slots holding a card of the chosen hand card's month, in slot order; their count.
    int32_t MatchingSlots(int32_t slots[16]) const;
    void PointField(int32_t slot);
    // The mouse's last pointed cells: a pointer standing still is not a new choice.
    int32_t handPointed[2] = {-1, -1};
    int32_t fieldPointed[2] = {-1, -1};
};

// Draws a cursor frame sprite centred on a table position, on the 1280 x 720 reference (scaled for a
// smaller window).
void DrawTableFrame(uint32_t texture, const float at[4], float width, float height);
void DrawFrameAt(uint32_t texture, float x, float y, float width, float height);
// A table position on the 1280 x 720 reference (scaled for a smaller window); false when it does not project.
bool TableToScreen(const float at[4], float* x, float* y);

}  // namespace mngHanafuda
