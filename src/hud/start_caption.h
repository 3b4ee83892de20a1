// The captions and cards of the HUD: the start caption (action 64), which shows a caption record's text over
// its caption texture when a chapter or a battle opens, and the chapter card (action 66). A caption plays its
// layout object's animation once: it is shown from the animation's first frame and hidden at its end.
#pragma once

#include <cstdint>

#include "src/hud/hud_layouts.h"
#include <string>

#include "src/action/action_base.h"
#include "src/hud/caption_records.h"

class CCSEObjAll;
class CFileTexture;

constexpr int32_t kStartCaptionActionId = 64;
constexpr int32_t kChapterActionId = 66;
// The state a heat action puts the caption into when it shows it from a given frame.
constexpr int32_t kStartCaptionHActState = 16;
constexpr const char* kCaptionTextureFormat = "data/2d/cse/caption/%s.dds";

class CActionStartCaption final : public CActionBase {
public:
    enum State : int32_t { kIdle = 0, kLoading = 1, kShowing = 2, kDone = 3 };

    CActionStartCaption(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionStartCaption() override;
    void OnFirstFrame() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }

    // The battle start caption in a mode (0, 1, 5): the caption record whose id is the mode; nothing in a
    // battle mission once its fight has been decided.
    void Start(int32_t mode);
    // The caption record of an id (its text, texture and mode given here).
    bool ShowById(uint32_t id, int32_t mode);
    // A text over the caption texture of a name.
    void ShowByName(const char* text, const char* texture, int32_t mode);
    // As ShowById, flagged as an event caption.
    bool ShowForEvent(uint32_t id, int32_t mode);
    // Clears the selection, closes the layouts and returns to idle.
    void Reset();
    // Hides a caption that is loading or showing at once: its layouts close and it counts as finished.
    void Hide();
    bool IsLoading() const { return m_state == kLoading; }
    bool IsFinished() const { return m_state == kDone || m_state == kIdle; }
    bool IsReady() const;
    bool IsShown() const { return m_state == kShowing; }
    bool IsBattleCaption() const { return m_battle; }
    bool IsEventCaption() const { return m_event; }
    int32_t GetMode() const { return m_mode; }
    // The id of the caption record shown (-1 for a text given by name, or none).
    int32_t GetCaptionId() const { return m_captionId; }
    const std::string& GetText() const { return m_text; }
    const std::string& GetTexturePath() const { return m_texturePath; }
    // The caption records; replaced by a file of them.
    CaptionRecordFile& Records() { return m_records; }
    bool LoadRecords(const void* data, size_t size);

    // The heat-action hook: a state word and the frame the caption shows from.
    void SetState(int32_t state) { m_hactState = state; }
    int32_t GetState() const { return m_hactState; }
    void SetFrameValue(float frame) { m_frame = frame; }
    float GetFrameValue() const { return m_frame; }
    State GetShowState() const { return m_state; }

    static CActionStartCaption* Live() { return s_live; }

private:
    void Open(const char* text, const char* texture, int32_t mode);
    void Close();

    CaptionRecordFile m_records;
    CCSEObjAll* m_layout = nullptr;
    CFileTexture* m_texture = nullptr;
    State m_state = kIdle;
    std::string m_text;
    std::string m_texturePath;
    int32_t m_mode = 0;
    int32_t m_captionId = -1;
    bool m_battle = false;
    bool m_event = false;
    int32_t m_hactState = 0;
    float m_frame = 0.0f;
    static inline CActionStartCaption* s_live = nullptr;
};

// The live start caption, or null.
inline CActionStartCaption* FindStartCaption() { return CActionStartCaption::Live(); }
// 1 while the battle start caption is shown and not finished.
int32_t IsStartCaptionPlaying();
// The text of the caption record of a name, null when none.
const char* FindCaptionText(int32_t ignored, const char* name);

class CActionChapter final : public CActionBase {
public:
    CActionChapter(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionChapter() override;
    void Update() override;
    // Loads the chapter card's picture ("data/2d/cse/caption/chapter%02d.dds") and its layout.
    void StartLoading(int32_t chapter);
    bool IsLoaded() const;
    // Starts the card's animation.
    void Start();
    // Notes that the card was asked about; true once the card's animation has played to its end.
    bool IsEnded();
    bool WasAsked() const { return m_asked; }
    int32_t GetChapter() const { return m_chapter; }

private:
    CCSEObjAll* m_layout = nullptr;
    CFileTexture* m_texture = nullptr;
    int32_t m_chapter = -1;
    bool m_started = false;
    bool m_asked = false;
};
