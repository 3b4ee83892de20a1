// The conversation pictures (action 137) and the caption line (action 138). The picture action shows up to
// two still pictures ("data/2d/picture/<name>.dds") that fade in and out and cross-fade into each other,
// optionally with a raised hostess's name under the picture; it ends itself once both have faded out and
// let their files go. The caption prints one line at one of four fixed places until its instruction
// destroys it. Neither reads input or owns a layout.
#pragma once

#include <cstdint>
#include <string>

#include "src/action/action_base.h"
#include "src/cse/sprite.h"
#include "src/otl/trackable.h"

class CFileTexture;

constexpr int32_t kMsgPictureActionId = 137;
constexpr int32_t kMsgTelopActionId = 138;
constexpr uint32_t kMsgPictureFadingIn = 0x80000000u;
constexpr uint32_t kMsgPictureFadingOut = 0x40000000u;
constexpr uint32_t kMsgPictureFadeBits = 0xE0000000u;  // bits 29-31, cleared by HideAll
constexpr float kMsgPictureDefaultStep = 16.5f;
constexpr int32_t kMsgPicturePlacements = 8;
constexpr int32_t kMsgPictureFullScreen = 6;  // fills the 1280 x 720 screen
constexpr float kMsgPictureMaxHeight = 612.0f;
constexpr uint32_t kMsgPicturePriority = 0xD000;
constexpr uint32_t kMsgPictureBackdropPriority = 0xD001;
constexpr int32_t kMsgPictureBackdropTarget = 2;

class CActionMsgPicture : public CActionBase, public otl::trackable<CActionMsgPicture> {
public:
    static constexpr int32_t kSlots = 2;

    CActionMsgPicture(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMsgPicture() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // Loads the picture into a free slot, the other slot (when it holds one) fading out; both busy: nothing.
    void Show(const char* name);
    // Fade length of the current slot: 0 or under one frame instant, negative 60 frames.
    void SetFadeFrames(float frames);
    void SetPlacement(int32_t kind);
    void SetHold(int32_t flag);
    // The page a talk script selects (0-2) for the picture being shown.
    void SetPageValue(int32_t value) { pageValue = value; }
    int32_t pageValue = 0;
    void SetNameIndex(int32_t index);
    // Both slots fade out; their names go.
    void HideAll();
    bool IsCurrentLoaded() const;
    // Either slot fills the screen (the letterbox decision asks).
    bool IsFullScreen() const;

    // ---- readable state
    int32_t GetCurrent() const { return m_current; }
    uint32_t GetFadeFlags(int32_t slot) const { return m_fadeFlags[slot]; }
    float GetAlpha(int32_t slot) const { return m_alpha[slot]; }
    float GetFadeStep(int32_t slot) const { return m_fadeStep[slot]; }
    int32_t GetPlacement(int32_t slot) const { return m_placement[slot]; }
    int32_t GetHold(int32_t slot) const { return m_hold[slot]; }
    int32_t GetNameIndex(int32_t slot) const { return m_nameIndex[slot]; }
    CFileTexture* GetLoader(int32_t slot) const { return m_loader[slot]; }

private:
    static bool Ready(const CFileTexture* loader);
    void ReleaseSlot(int32_t slot);
    void DrawSlot(int32_t slot);

    uint32_t m_fadeFlags[kSlots] = {};
    CFileTexture* m_loader[kSlots] = {};
    CSprite m_sprite[kSlots];
    float m_alpha[kSlots] = {};
    int32_t m_current = 0;
    float m_fadeStep[kSlots] = {kMsgPictureDefaultStep, kMsgPictureDefaultStep};
    int32_t m_placement[kSlots] = {};
    int32_t m_hold[kSlots] = {};
    int32_t m_nameIndex[kSlots] = {-1, -1};
};

class CActionMsgTelop : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override {}
    void Draw() override;
    void CreateDrawNode() override;

    // The caption keeps its own copy of the text: the looked-up caption may not outlive the instruction.
    void SetText(const char* text) {
        m_hasText = text != nullptr;
        m_text = text != nullptr ? text : "";
    }
    const char* GetText() const { return m_hasText ? m_text.c_str() : nullptr; }
    int32_t position = 0;

private:
    std::string m_text;
    bool m_hasText = false;
};
