// The panel on which a typed answer is entered: up to ten character cells between an optional prefix and
// suffix, four candidate buttons in a 2 x 2 grid, the cursor and marker on the cell being filled, and the
// root's finger on the highlighted button. The easy-typing object drives it; it never reads input.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

constexpr const char* kTypingProject = "q2_quiz_typing_d";
constexpr int32_t kTypingCells = 10;
constexpr int32_t kTypingSlots = 4;

constexpr uint32_t kTypingOpen = 0x1, kTypingIndicator = 0x2, kTypingCandidates = 0x4, kTypingMarker = 0x8,
                   kTypingCompact = 0x10, kTypingCompactFrame = 0x20;

class CTyping2D : public CQuelbo2DBase {
public:
    struct TypingCell {
        CSEObj* Object = nullptr;
        const char* Text = nullptr;
        float X = 0.0f, Y = 0.0f;
        float Alpha = 0.0f, AlphaSpeed = 0.0f;
        uint8_t Shown = 0;
        uint8_t Given = 0;
    };
    struct TypingCandidate {
        CSEObj* Object = nullptr;
        uint32_t TextNode = 8;
        const char* Text = nullptr;
        float X = 0.0f, Y = 0.0f;
        float Alpha = 0.0f, AlphaSpeed = 0.0f;
        uint8_t Shown = 0;
    };

    CTyping2D();
    ~CTyping2D() override;
    CTyping2D(const CTyping2D&) = delete;
    CTyping2D& operator=(const CTyping2D&) = delete;

    bool IsReady() override;
    void Open();
    void Close();
    void ClearCells();
    void SetLength(int32_t n);
    void SetPrefix(const char* text);
    void SetSuffix(const char* text);
    void SetGivenCharacter(int32_t cell, const char* text);
    void SetCompact(bool on);
    void Layout();
    void SetCurrentPosition(int32_t position, int32_t n);
    void SetCandidate(int32_t slot, const char* text);
    void ShowCandidates();
    void HideCandidates();
    void PickCandidate(int32_t slot);
    void ReleasePick();
    void ShowIndicator(int32_t on);
    void PointAtCandidate(int32_t slot);
    void Update();
    void Draw();

    void StepScroll();
    CSEObj* Obj(int32_t i) const;

    CStepMachine<CTyping2D> Steps;
    CCSEObjAll* LayoutProject = nullptr;
    TypingCell* Cells[kTypingCells] = {};
    TypingCandidate* Candidates[kTypingSlots] = {};
    int32_t Length = 0;
    int32_t Position = 0;
    const char* Prefix = nullptr;
    const char* Suffix = nullptr;
    int16_t PrefixX = 0, PrefixY = 0, SuffixX = 0, SuffixY = 0;
    int32_t PickedSlot = 0;
    float RowX = 0.0f, RowTarget = 0.0f, RowSpeed = 0.0f;
    int32_t FingerSlot = 0, PreviousFingerSlot = 0;
    float BaseX = 640.0f, BaseY = 333.3047f, Spacing = 21.984375f;
    float PrefixAnchorX = 504.95313f, SuffixAnchorX = 775.0469f;
    uint32_t Flags = 0;

private:
    void LeaveCells();
    void PlaceCompactRow();
    void MoveCursorToCell();
};

}  // namespace mng_quelbo
