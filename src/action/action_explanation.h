// The illustrated escape-plan explanation (action 150): a layout whose object plays one animation per page
// while the running conversation waits with its text hidden. Each message-line advance shows the next page;
// after the last page, or on the end command, the explanation ends itself.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;

constexpr int32_t kMissionExplanationActionId = 150;
constexpr char kMissionExplanationLayout[] = "pjs_dasshutsu_keikaku";

// One kind of explanation: the layout object that plays, its page animations and their count.
struct MissionExplanationKind {
    int32_t kind;
    int32_t object;
    int32_t anims[13];
    int32_t pageCount;
};
inline constexpr MissionExplanationKind kMissionExplanationKinds[] = {
    {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 13},
};

class CActionMissionExplanation final : public CActionBase {
public:
    enum State : uint8_t { kIdle = 0, kPause = 1, kWaitLayout = 2, kStartPage = 3, kWaitPage = 4, kResume = 5, kEnd = 6 };

    CActionMissionExplanation(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMissionExplanation() override;
    void Update() override;

    void Advance(int32_t mode);
    void Finish() { m_state = kEnd; }

    CCSEObjAll* GetLayout() const { return m_layout; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetPage() const { return m_page; }
    uint8_t GetState() const { return m_state; }

private:
    const MissionExplanationKind& Kind() const;
    // Freezes (0) or releases (1) the running conversation's message.
    void HoldMessage(int32_t run);

    CCSEObjAll* m_layout = nullptr;
    int32_t m_mode = 0;
    int32_t m_page = 255;
    uint8_t m_state = kIdle;
    bool m_messageHeld = false;
};

// The message-line commands: show the next page (creating the explanation under action 1 when none runs),
// and end the explanation (nothing when none runs).
void AdvanceMissionExplanation(int32_t mode);
void FinishMissionExplanation();
