// The disciple's card (action 305): in its result form it settles the week's special item (match prize,
// records, graduation prize) and animates the value changes of the turn outcome; in its summary form it shows
// the card and may settle the tournament. Either form may announce one newly learned skill. Talk scripts open
// it (commands 103-107 result form, 130-134 summary form, for disciples 0-4).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;
class CSprPopupTextList;
class CFileArchiveHead;
class CFileTexture;
class CFileIkuseiTournamentMsg;
class CFileIkuseiTrainingParam;
class FarmSaveBlock;

constexpr int32_t kFtPersonalInfoActionId = 305;
constexpr const char* kIkuseiOtherMenuFormat = "data/ikusei/ikusei_param/%02d_%s_other_menu.bin";
constexpr const char* kIkuseiPortraitFormat = "data/tougijyo/2d_jm_t_ikusei_fighter%02d.dds";
// Frames the card takes to close before it ends.
constexpr int32_t kFtCardCloseFrames = 61;

// The seven deltas of an outcome row: Hp, HpMax, StatA, StatB, StatC, Condition, Morale.
struct FtOutcomeDeltas {
    int32_t hp = 0, hpMax = 0, statA = 0, statB = 0, statC = 0, condition = 0, morale = 0;
};
// A row of an outcome table (signed cells; empty, bad or missing read 0).
FtOutcomeDeltas FtReadOutcomeRow(const CFileIkuseiTrainingParam* table, int32_t row);
// A won match's prize with the bonus of skill 6: a fifth of the prize rounded to the nearest 10,000.
uint32_t FtMatchPrize(uint32_t prize, bool entertainer);
// The graduation prize by the turns used.
uint32_t FtGraduationPrize(int32_t turnsUsed);
// The turn index the opponent schedule is read with: TurnsUsed - 1, 0 for none.
int32_t FtTurnIndex(int32_t turnsUsed);
// The equipped skills' changes to the deltas: lost / fought as the match left them, special whether the
// coach's special command was used.
void FtApplySkillModifiers(FtOutcomeDeltas& deltas, const FarmSaveBlock& block, int32_t disciple, bool fought, bool lost,
                           bool special);
// A text format from the string table when it has exactly the conversions given (as "%d %d"), else the
// built-in one.
const char* FtCheckedFormat(const char* bound, const char* builtin, const char* conversions);
// A negative Condition delta that would end below 20 lands on 20 (and lifts a Condition below 20 to it).
int32_t FtConditionFloor(int32_t delta, int32_t condition);

class CActionFT_PersonalInfo final : public CActionBase {
public:
    enum State : int32_t { kLoad = 0, kPrize = 1, kFanfare = 2, kGauges = 3, kClosing = 4 };
    enum Shown : int32_t { kStatA, kStatB, kStatC, kHp, kHpMax, kHpMax2, kShownValues };

    CActionFT_PersonalInfo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_PersonalInfo() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void Setup(int32_t disciple);
    void PrepareResultMode();
    void PrepareSummaryMode();
    // Learns at most one skill and queues its balloon: 1 when one was learned.
    int32_t AwardNextSkill();

    void StepLoad();
    void StepPrize();
    void StepFanfare();
    void StepGauges(bool confirm);
    void StepClose();
    void ShowStatusLayout();
    void HideDeltaArrows();
    void SnapGauges();

    void ApplyTurnOutcome();
    void ApplyHpMaxDelta(int32_t a);
    void ApplyHpDelta(int32_t a);
    void ApplyStatADelta(int32_t a) { ApplyStatDelta(kStatA, a); }
    void ApplyStatBDelta(int32_t a) { ApplyStatDelta(kStatB, a); }
    void ApplyStatCDelta(int32_t a) { ApplyStatDelta(kStatC, a); }
    void ApplyConditionDelta(int32_t a);
    void ApplyMoraleDelta(int32_t a);

    // ---- state (read by tests and the drawing)
    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_result = nullptr;
    CCSEObjAll* m_status = nullptr;
    CFileIkuseiTournamentMsg* m_tournament = nullptr;
    CFileArchiveHead* m_pack = nullptr;
    CFileIkuseiTrainingParam* m_outcome = nullptr;
    CSEObj* m_card = nullptr;
    CSEObj* m_prompt = nullptr;
    CSEObj* m_banner = nullptr;
    CSEObj* m_abilityPanel = nullptr;
    CSEObj* m_bars[3] = {};  // Hp, HpMax, second HpMax
    CSEObj* m_moraleGauge = nullptr;
    CSEObj* m_conditionGauge = nullptr;
    CSEObj* m_moraleChange = nullptr;     // owned instances of status object 7
    CSEObj* m_conditionChange = nullptr;
    CSEObj* m_resultFrame = nullptr;
    CSEObj* m_summaryFrame = nullptr;
    int32_t m_state = kLoad;
    int32_t m_disciple = -1;
    int32_t m_resultBound = 0, m_statusBound = 0, m_tournamentLoaded = 0, m_outcomeRequested = 0, m_outcomeLoaded = 0;
    int32_t m_closingStarted = 0;
    int32_t m_closeFrames = 0;
    int32_t m_conquered = 0;
    uint32_t m_skillCount = 0, m_specialCount = 0;
    int32_t m_prizeStep = 0;
    int32_t m_shown[kShownValues] = {};
    int32_t m_morale = 0, m_condition = 0;
    int32_t m_target[kShownValues] = {};
    int32_t m_previous[kShownValues] = {};
    float m_t1 = 1.0f, m_t2 = 1.0f;
    int32_t m_champion = 0;
    uint32_t m_lastCue = 0;  // the last result cue the card played
    int32_t m_bannerShown = 0;
    int32_t m_matchRow = 13;
    int32_t m_moraleRefresh = 0, m_conditionRefresh = 0;
    CSprPopupTextList* m_popups = nullptr;
    int32_t m_notGraduated = 0;
    CFileTexture* m_portrait = nullptr;
    int32_t m_portraitReady = 0;
    int32_t m_statusShown = 0;
    int32_t m_summary = 0;
    int32_t m_skillAwarded = 0;
    int32_t m_tournamentSettle = 0;
    int32_t m_failed = 0;  // a resource failed: the card ends without settling anything
    uint32_t m_lastPrize = 0;  // the prize of the money popup
    bool m_confirm = false;    // the confirm button was newly pressed this frame

private:
    void ApplyStatDelta(int32_t which, int32_t a);
    void ShowLevelNode(CSEObj* gauge, const uint32_t* nodes, int32_t count, int32_t level);
    void ShowMedal();
    void OpenMoneyPopup(uint32_t prize);
    void Anchor();
    void DrawStatChart();
    bool AnyLoadFailed() const;
};
