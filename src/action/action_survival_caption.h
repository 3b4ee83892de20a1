// The survival battle's full-screen captions (action 220): four objects of one layout, each with an
// in-animation, a holding animation and an out-animation. A caption selected with a hold time plays in,
// holds for that many frames (0 or -1: until another caption is sent), plays out and is then done.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

class CCSEObjAll;

constexpr int32_t kSurvivalCaptionActionId = 220;
constexpr char kSurvivalCaptionLayout[] = "pjs_dlc_survivalbtl_end";
constexpr int32_t kSurvivalCaptionKinds = 4;
constexpr int32_t kSurvivalCaptionNone = 4;
constexpr int32_t kSurvivalCaptionHoldAnim = 1;  // the animation id of the holding loop
constexpr int32_t kSurvivalCaptionOutAnim = 2;

class CActionSurvivalCaption final : public CActionBase {
public:
    CActionSurvivalCaption(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSurvivalCaption() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void SetCaption(int32_t kind, int32_t frames);
    void PlayOut();
    // The selected caption has played out (or none is selected).
    bool IsDone() const;

    CCSEObjAll* GetLayout() const { return m_layout; }
    int32_t GetCaptionKind() const { return m_captionKind; }
    int32_t GetHoldFrames() const { return m_holdFrames; }
    int32_t IsActive() const { return m_active; }
    int32_t IsLayoutReady() const { return m_layoutReady; }

private:
    class CSEObj* Caption() const;

    int32_t m_layoutReady = 0;
    CCSEObjAll* m_layout = nullptr;
    int32_t m_captionKind = kSurvivalCaptionNone;
    int32_t m_holdFrames = 0;
    int32_t m_active = 0;
};

inline CActionSurvivalCaption* FindSurvivalCaption() {
    return dynamic_cast<CActionSurvivalCaption*>(GetActionById(kSurvivalCaptionActionId));
}
