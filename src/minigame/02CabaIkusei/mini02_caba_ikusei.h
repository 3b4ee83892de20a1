// The club-training minigame action (id 252): the thin shell around the office. It prepares what the office
// needs (the hostess being raised, the font face, a motion archive, the cue sheet, a story flag), makes the
// office, forwards update and draw to it, answers the pause and select-menu questions from the office's
// state and owns the draw nodes through which the dressed-up hostess model is drawn.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"
#include "src/scene/draw_node.h"

class CCabaiku;

constexpr int32_t kMini02CabaIkuseiActionId = 252;
constexpr int32_t kCabaikuMotionArchive = 10;
constexpr int32_t kCabaikuEditorMotionArchive = 31;
constexpr int32_t kCabaikuGameFlag = 1111;
// The value the talks hand the club-training game (the first value of its global record).
inline int32_t g_CabaikuTalkValue = 0;

class CActionMini02CabaIkusei : public CActionMinigame {
public:
    CActionMini02CabaIkusei(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini02CabaIkusei() override;

    int32_t QueryPauseMode() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    int32_t IsSelectMenuRequested() override;

    CCabaiku* GetOffice() const { return m_office; }

private:
    CCabaiku* m_office = nullptr;
};

// The model draw nodes of the dressed-up hostess: each follows its owner's office to the open dress-up editor
// and draws the editor's hostess in its pass; with no editor open it draws nothing.
class CCabaIikuDrawOpaque : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};
class CCabaIikuDrawOpaqueLuminanceMap : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};
class CCabaIikuDrawSort : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};
class CCabaIikuDrawSortLuminanceMap : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override;
};

// Which hostess the story selected (named flags 885-888), written to the training state; records through
// named flag 938 that the game was entered with one of the first three.
void SelectCabaikuHostessFromFlags();
