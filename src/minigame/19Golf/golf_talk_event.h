// The partner's talk event during a round: the screen fades to black, the event's named flag is set and the
// wind calmed, the screen fades back in while the partner talks, and once the talk is over the kind counts as
// played and the hole's wind comes back. Each kind plays at most once while the golf game runs.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_vec.h"

class CCCC;
class CSIXAXISListener;

namespace mng_golf {

class CGolfManager;

constexpr int32_t kGolfTalkPartners = 10;
constexpr int32_t kGolfTalkKinds = 12;
// Talk ids by partner character (rows) and event kind (columns), with two rows of zeros never selected.
extern const int32_t GolfTalkTable[kGolfTalkPartners + 2][kGolfTalkKinds];

// A place on the course whose talk plays when the player's ball comes to lie near it on the given ground.
struct GolfSpotTalk {
    int32_t hole;
    int32_t groundKind;
    GolfVec spot;
    float within;  // inclusive
    int32_t kind;
    int32_t storyFlag;
};
extern const GolfSpotTalk kGolfSpotTalks[8];

class CGolfTalkEvent final : public CGolfBase {
public:
    static constexpr int32_t kKinds = kGolfTalkKinds;
    static constexpr int32_t kFinished = 7;
    static constexpr int32_t kTalkList = 16;

    explicit CGolfTalkEvent(CSIXAXISListener* listener);
    ~CGolfTalkEvent() override = default;

    // The partner's character, the kind (0-11), the hole's wind to bring back afterwards and the named flag
    // to set while the screen is black (0: none).
    void Start(int32_t partner, int32_t kind, const GolfVec& wind, int32_t storyFlag);
    // Forgets the request; the done flags and the wind stay.
    void ClearRequest() { m_partner = m_kind = m_storyFlag = m_state = 0; }
    // 0 for a kind outside 0-11.
    int32_t IsDone(int32_t kind) const { return kind >= 0 && kind < kKinds ? m_done[kind] : 0; }
    // 1 when a spot of the hole with the ball's ground kind has the ball within reach and has not played.
    int32_t IsSpotTalkPending(int32_t hole, const GolfVec& ball, int32_t groundKind) const;
    // Arms the first such spot that has not played; 0 and nothing changed when there is none.
    int32_t TryArmSpotTalk(int32_t hole, const GolfVec& ball, int32_t groundKind, int32_t partner, const GolfVec& wind);
    // One step of the event (states 0-7); the round calls it once a frame while it waits.
    void Update() override;
    void Draw() override {}

    CGolfManager* m_manager = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    CCCC* m_talkCtrl = nullptr;
    int32_t m_partner = 0;
    int32_t m_kind = 0;
    int32_t m_storyFlag = 0;
    int32_t m_state = 0;
    int32_t m_done[kKinds] = {};
    GolfVec m_wind{};

private:
    const GolfSpotTalk* FindSpot(int32_t hole, const GolfVec& ball, int32_t groundKind) const;
    void RequestTalk();
};

}  // namespace mng_golf
