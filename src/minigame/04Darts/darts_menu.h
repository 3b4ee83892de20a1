// The sequences without game rules: the game menu, the rule-picture viewer and the developer selection list.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_sequence.h"

class CActionTurnPage;

namespace MGDarts {

class DartsManager;

// The rule pictures of a rule index: file name prefix, pages, mode and first page.
struct DartsRulePictures {
    const char* prefix;
    int32_t pages;
    int32_t mode;
    int32_t firstPage;
};
constexpr DartsRulePictures kDartsRulePictures[7] = {
    {"data/2d/picture/rule_darts_01_", 4, 0, 0},      {"data/2d/picture/rule_darts_cricket_", 4, 1, 0},
    {"data/2d/picture/rule_darts_cricket_", 4, 1, 4}, {"data/2d/picture/rule_darts_cricket_", 4, 1, 8},
    {"data/2d/picture/rule_darts_countup_", 2, 0, 0}, {"data/2d/picture/rule_darts_countup_", 2, 0, 0},
    {"data/2d/picture/rule_dasrt_countup_", 2, 0, 0},
};
constexpr DartsRulePictures kDartsFullCricketPictures = {"data/2d/picture/rule_darts_cricket_", 12, 1, 0};

// The page viewer with the rule pictures of a game; it lives inside another sequence.
class RuleSequence : public Sequence {
public:
    RuleSequence(int32_t game, int32_t cricketVariant, bool fullCricketSet);
    ~RuleSequence() override;
    void Update() override {}
    void Draw3D() override {}
    int32_t IsFinished() override { return 0; }
    int32_t GetNextSequence() override { return 0; }
    int32_t GetPauseMode() override { return kPauseNoOpinion; }
    // Open while the page-viewer action exists.
    bool IsRuleViewOpen() const;
    void TurnBack();
    void TurnForward();
    int32_t GetRuleIndex() const { return m_rule; }

private:
    CActionTurnPage* Viewer() const;
    int32_t m_rule;
    CActionTurnPage* m_viewer = nullptr;
};

class MenuSequence : public Sequence {
public:
    explicit MenuSequence(DartsManager* owner);
    ~MenuSequence() override;
    void Update() override;
    void Draw3D() override {}
    void Draw2D() override;
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextGame; }
    int32_t GetPauseMode() override { return kPauseBlocked; }

    int32_t m_state = 0;
    DartsManager* m_owner;
    int32_t m_finished = 0;
    int32_t m_game = 0;
    int32_t m_zeroOneVariant = 0;
    int32_t m_cricketVariant = 0;
    int32_t m_players = 1;
    int32_t m_cursor = 1;
    int32_t m_cursorCount = 1;
    RuleSequence* m_rules = nullptr;
    int32_t m_returnState = 0;

private:
    void OpenRules(int32_t returnState);
    bool Confirm() const;
    bool Cancel() const;
    uint32_t Pressed(uint32_t mask) const;
    // The entry of the current choice under a left click, -1 when there is none.
    int32_t ClickedEntry() const;
    // A left click on an entry moves the cursor there (a click also confirms, through Confirm).
    void FollowClick();
};

class SelectSequence : public Sequence {
public:
    // The list views the board as the menu does, whatever camera the test it came back from used.
    explicit SelectSequence(DartsManager* owner);
    void Update() override;
    void Draw3D() override {}
    void Draw2D() override;
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return m_next; }
    int32_t GetPauseMode() override { return kPauseBlocked; }

    DartsManager* m_owner;
    uint8_t m_row = 0;
    int32_t m_finished = 0;
    int32_t m_next = 0;
};

}  // namespace MGDarts
