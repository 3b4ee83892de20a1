// The ultimate challenge box (action 91): the menu of the ultimate challenge mode. The player picks a group,
// then a challenge; the box prepares the player's state, marks the challenge as running and tells the
// hosting mission which scenario to start. Opened again after a challenge, it first rates the returned
// value, stores the new rank and best value, announces a new unlock, a completed group or the all-clear
// reward, and returns to the list.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CSIXAXISListener;
class CScenarioTypeSelect;
struct PadButtonState;

constexpr int32_t kUltimateBoxActionId = 91;
// The story flag (by flag id) raised from the box opening until the player leaves it: it stays up while a
// challenge runs, and the missions, fighters and pause menu switch on their challenge rules by it.
constexpr int32_t kUltimateModeFlagId = 5;

class CActionUltimateBox final : public CActionCseReloadBase {
public:
    CActionUltimateBox(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionUltimateBox() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    void ReloadCse(int32_t value) override;

    // What the hosting mission reads: the box has finished, and the scenario to start (-1 after a cancel).
    bool IsChoiceMade() const { return m_choiceMade; }
    int32_t GetChosenMission() const { return m_choice; }

    // The returned result of hand-over record 2 (group g, index i, value v) is rated and stored.
    void ProcessResult(int32_t g, int32_t i, int32_t v);
    // The selected challenge starts.
    void StartChallenge();
    // One frame of the group list or the challenge list with the given pad state.
    void GroupList(const PadButtonState* pad);
    void ChallengeList(const PadButtonState* pad);

    int32_t State() const { return m_state; }
    int32_t NextState() const { return m_nextState; }
    uint8_t Group() const { return m_group; }
    uint8_t Index() const { return m_index; }
    void Select(uint8_t group, uint8_t index) {
        m_group = group;
        m_index = index;
    }
    bool Recorded() const { return m_recorded; }
    bool RankImproved() const { return m_rankImproved; }
    bool GroupCompleted() const { return m_groupCompleted; }
    bool Reward() const { return m_reward; }
    bool UnlockAnnounced() const { return m_unlockAnnounced; }
    uint8_t UnlockGroup() const { return m_unlockGroup; }
    uint8_t UnlockIndex() const { return m_unlockIndex; }
    int32_t NotePhase() const { return m_notePhase; }
    CCSEObjAll* MainLayout() const { return m_main; }
    // The copies the main layout's set-up makes: a label per group, a label per challenge and a rank mark per
    // challenge with a stored rank other than 5 (slots group x 10 + index; null where there is none).
    CSEObj* GroupLabel(int32_t group) const { return group >= 0 && group < 5 ? m_groupLabels[group] : nullptr; }
    CSEObj* ChallengeLabel(int32_t slot) const { return slot >= 0 && slot < 50 ? m_challengeLabels[slot] : nullptr; }
    CSEObj* Mark(int32_t slot) const { return slot >= 0 && slot < 50 ? m_marks[slot] : nullptr; }

    bool m_choiceMade = false;  // done
    int32_t m_choice = -1;      // result scenario

private:
    void SetUpLayouts();
    void CreateMarks();
    void PlaceCursors();
    void MoveBanner(int32_t clearObject);
    void Timed(int32_t next);
    void Anim(CCSEObjAll* layout, int32_t object, int32_t anim, uint32_t flags = 0, bool show = false);

    CCSEObjAll* m_main = nullptr;
    CCSEObjAll* m_background = nullptr;
    CCSEObjAll* m_clear = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    uint8_t m_group = 0;
    uint8_t m_index = 0;
    int32_t m_state = 2;
    int32_t m_nextState = 0;
    bool m_recorded = false;
    bool m_unlockAnnounced = false;
    bool m_rankImproved = false;
    bool m_groupCompleted = false;
    bool m_reward = false;
    int32_t m_notePhase = -1;
    bool m_backgroundReady = false;
    bool m_clearReady = false;
    bool m_mainReady = false;
    CScenarioTypeSelect* m_typeSelect = nullptr;
    uint32_t m_timer = 0;
    uint8_t m_unlockGroup = 255;
    uint8_t m_unlockIndex = 255;
    CSEObj* m_groupLabels[5] = {};
    CSEObj* m_challengeLabels[50] = {};
    CSEObj* m_marks[50] = {};
    // The mark of the returned challenge waits hidden for its reveal (state 9).
    int32_t m_pendingMark = -1;
    CFileTexture* m_backgroundPicture = nullptr;
    bool m_decorationUntouched = false;
};
