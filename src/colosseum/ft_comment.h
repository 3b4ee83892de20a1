// The dojo's comment window (action 307): in state 11 the master's comment on the disciple in training, in
// state 12 the disciple's own, each the first row of its comment table whose conditions all hold for the
// disciple's current values, with the speaker's portrait.
#pragma once

#include <cstdint>

#include "src/colosseum/fighter_training_window.h"

class CSEObj;
class CFileIkuseiComment;

constexpr int32_t kFtCommentActionId = 307;

class CActionFT_Comment final : public CActionFT_WindowBase {
public:
    CActionFT_Comment(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);

    void Draw() override;
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    void BindLayouts(CCSEObjAll* const* layouts) override;

    // Takes the first matching row of the table for the current disciple; keeps the text when none does.
    void SelectComment(const CFileIkuseiComment* table);

    CSEObj* m_panel = nullptr;
    CSEObj* m_panelBack = nullptr;
    const char* m_text = nullptr;
    int32_t m_isSelf = 0;
};
