/*
 * Works out the story flags of a training turn from the hostess's values, the scenario flags
 * already set and the club clock. EvaluateCabaikuTurn drives it: it sets the rank tier, notes
 * pending events, takes one of three branches (special mode under 748, the 888 route, ordinary
 * play), then rates requests and may start a special event. Ordinary play hands over to the
 * challenge functions, which judge an active challenge and draw its successor. State lives in
 * named flags, counters and the training state bytes, so the order of clearing and setting
 * matters. Night evaluation, request counting and event picking go through optional hooks.
 */
#include "src/minigame/02CabaIkusei/cabaiku_story.h"

#include <algorithm>

#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"

namespace {

// First flag of each style's block of seven, indexed by style; the order is not ascending, as
// style 2 owns 669-675 and style 1 owns 676-682. Within a block, +0 marks the challenge active, +1
// and +2 are set when it is not met, +5 when it is met and +6 for a high value. The skill blocks
// below follow the same layout.
constexpr int32_t kStyleActive[4] = {662, 676, 669, 683};
constexpr int32_t kSkillActive[3] = {697, 704, 711};

bool IsSet(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void SetStory(int32_t n) { CScenarioState::SetNamedFlag(n, 1); }
void Clear(int32_t n) { CScenarioState::SetNamedFlag(n, 0); }
void SetAll(std::initializer_list<int32_t> flags) {
    for (int32_t n : flags) SetStory(n);
}
void ClearAll(std::initializer_list<int32_t> flags) {
    for (int32_t n : flags) Clear(n);
}
void ClearRange(int32_t first, int32_t last) {
    for (int32_t n = first; n <= last; ++n) Clear(n);
}

int32_t Counter(int32_t n) { return CScenarioState::GetNamedCounter(n); }
// Counters are changed by adding, so the difference is added: going from 40 to 25 adds -15.
void SetCounter(int32_t n, int32_t v) { CScenarioState::AddNamedCounter(n, v - Counter(n)); }

// The two phases exclude each other, since one needs 1635 clear and the other needs it set.
bool PhaseA() { return IsSet(1634) && !IsSet(1635); }
bool PhaseB() { return IsSet(1635) && !IsSet(1636); }

void SetChallengeBits(uint32_t bits) { cabaiku_data::Put32(cabaiku_data::State(), cabaiku_data::kChallengeBitsAt, bits); }
void GiveChallenge(int32_t n) { SetCabaikuTrainingFlag(n); }

// Without a training state this reads 0, so the play count then counts as 0 and writes through
// PutStateByte are dropped.
uint8_t StateByte(uint32_t at) {
    const uint8_t* s = cabaiku_data::State();
    return s != nullptr ? s[at] : 0;
}
void PutStateByte(uint32_t at, uint8_t v) {
    if (uint8_t* s = cabaiku_data::State()) s[at] = v;
}

void CountRequests() {
    if (g_CabaikuStoryHooks.countRequests != nullptr) g_CabaikuStoryHooks.countRequests();
}
int32_t Night(int32_t mode) {
    return g_CabaikuStoryHooks.evaluateNight != nullptr ? g_CabaikuStoryHooks.evaluateNight(mode) : 0;
}
constexpr int32_t kNightFull = 0;
constexpr int32_t kNightRanking = 1;
constexpr int32_t kNightRegulars = 3;

}  // namespace

uint32_t CabaikuChallengeBits() { return cabaiku_data::Get32(cabaiku_data::State(), cabaiku_data::kChallengeBitsAt); }

int32_t CabaikuEventLevel(int32_t stressEx) {
    // The division truncates toward zero, so 7501 to 12499 all give level 1; 12500 gives 2, and
    // 15000 or more gives 3.
    const int32_t v = std::min((stressEx - 10000) / 2500 + 1, 3);
    // Below 7500 the formula goes negative; the level is a byte, so it stops at 0 rather than wrapping.
    return std::max(v, 0);
}

// Multiplying before dividing keeps the quarter steps: 4999 gives 1, 5000 gives 2, 7500 gives 3
// and 10000 gives 4.
int32_t CabaikuSkillLevel(int32_t value) { return std::min(value * 4 / 10000, 4); }

CabaikuStoryStats CabaikuReadStoryStats() {
    using namespace cabaiku_data;
    CabaikuStoryStats s;
    const uint8_t* h = Hostess();
    if (h == nullptr) return s;
    s.motivation = Get16(h, kMotivationAt);
    s.stress = Get16(h, kStressAt);
    s.looks = Get16(h, kLooksAt);
    s.intelligence = Get16(h, kIntelligenceAt);
    s.talk = Get16(h, kTalkAt);
    s.style[0] = Get16(h, kNeatAt);
    s.style[1] = Get16(h, kGorgeousAt);
    s.style[2] = Get16(h, kIdolAt);
    s.style[3] = Get16(h, kGalAt);
    s.ranking = Get16(h, kRankingAt);
    s.day = h[kDayAt];
    s.styleByte = h[kDominantStyleAt];
    return s;
}

void StartCabaikuStyleChallenge(int32_t style) {
    if (style < 0 || style > 3) return;
    GiveChallenge(style);
    SetStory(kStyleActive[style]);
    SetStory(kStyleActive[style] + 1);
}

void StartCabaikuSkillChallenge(int32_t skill) {
    if (skill < 0 || skill > 2) return;
    // Training flags 0-3 belong to the styles, so skills 0-2 use 4-6.
    GiveChallenge(skill + 4);
    SetStory(kSkillActive[skill]);
    SetStory(kSkillActive[skill] + 1);
}

void PickCabaikuStyleChallenge(int32_t mode, const CabaikuStoryStats& stats) {
    // The draw uses the generator state from before the Random15 call, whose result is dropped;
    // swapping the two lines would change every pick.
    const int32_t a = int32_t(g_Random15State);
    Random15();
    int32_t s = (a - 1) & 3;
    if (mode == 0) {
        // Moves on past styles already given, three steps at most. From 2 with 2 and 3 given it
        // stops at 0; with all four given it ends on 1 and starts that one again.
        for (int32_t i = 0; i < 3 && TestCabaikuTrainingFlag(s); ++i) s = (s + 1) & 3;
    } else if (mode == 1 && s == stats.styleByte) {
        // Avoids the hostess's dominant style by taking the next one: state 6 draws 1, and if that
        // is dominant, 6 & 3 gives 2.
        s = a & 3;
    }
    StartCabaikuStyleChallenge(s);
}

void PickCabaikuSkillChallenge(int32_t mode, const CabaikuStoryStats& stats) {
    int32_t k = Random15() % 3;
    if (mode == 1) {
        // Neighbouring skills are compared, talk first; looks (0) can come only from the draw.
        // Looks 6000, intelligence 4000, talk 5000 picks 1.
        if (stats.talk < stats.intelligence)
            k = 2;
        else if (stats.intelligence < stats.looks)
            k = 1;
    } else if (mode == 0) {
        // With all three skills given, three steps lead back to the first draw, which is started
        // again.
        for (int32_t i = 0; i < 3 && TestCabaikuTrainingFlag(k + 4); ++i) k = (k + 1) % 3;
    }
    StartCabaikuSkillChallenge(k);
}

// The ranges cover the four style blocks and three skill blocks whole. Flags 718-728, used by the
// special mode, are left alone.
void ResetCabaikuChallenges() {
    SetChallengeBits(0);
    if (g_pCabaikuManager != nullptr) g_pCabaikuManager->ClearRequests();
    ClearRange(662, 689);
    ClearRange(697, 717);
}

void EvaluateCabaikuStyleChallenge(const CabaikuStoryStats& stats) {
    // Results of the last evaluation are dropped for every style, even if no challenge is active
    // now.
    for (int32_t active : kStyleActive) ClearAll({active + 5, active + 6});
    for (int32_t s = 0; s < 4; ++s) {
        const int32_t active = kStyleActive[s];
        if (!IsSet(active)) continue;
        // Exactly 5000 is still not met: the challenge stays active and is judged again next time.
        // 5001 meets it, and 7501 also earns +6.
        if (stats.style[s] <= 5000) {
            SetAll({active + 1, active + 2});
            return;
        }
        ClearAll({active, active + 1, active + 2});
        SetStory(active + 5);
        if (stats.style[s] > 7500) SetStory(active + 6);
        if (!IsSet(652)) PickCabaikuStyleChallenge(0, stats);
        // Leaving here keeps the challenge just drawn from being judged in the same call, which
        // would happen if its style came later in the loop.
        return;
    }
}

void EvaluateCabaikuSkillChallenge(const CabaikuStoryStats& stats) {
    const int16_t values[3] = {stats.looks, stats.intelligence, stats.talk};
    for (int32_t active : kSkillActive) ClearAll({active + 5, active + 6});
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t active = kSkillActive[k];
        if (!IsSet(active)) continue;
        const int32_t level = CabaikuSkillLevel(values[k]);
        // Skills are judged by level, so 5000 is enough here, unlike for styles, and the +6 flag
        // needs the full 10000.
        if (level < 2) {
            SetAll({active + 1, active + 2});
            return;
        }
        ClearAll({active, active + 1, active + 2});
        SetStory(active + 5);
        if (level == 4) SetStory(active + 6);
        if (!IsSet(652)) PickCabaikuSkillChallenge(0, stats);
        return;
    }
}

bool EvaluateCabaikuTurn(int32_t nested) { return EvaluateCabaikuTurn(nested, CabaikuReadStoryStats()); }

// Returns true only when ordinary play was evaluated with 652 set and 653 clear. A nonzero nested
// skips request counting and special events, which keeps the recursion one level deep.
bool EvaluateCabaikuTurn(int32_t nested, const CabaikuStoryStats& stats) {
    using namespace cabaiku_data;
    // 1. The rank tier.
    ClearAll({731, 732, 733});
    // Ranks 1-10 set 733 and 11-20 set 732; anything else, or any rank while 748 is set, gives
    // 731.
    if (!IsSet(748) && stats.ranking <= 10)
        SetStory(733);
    else if (!IsSet(748) && stats.ranking <= 20)
        SetStory(732);
    else
        SetStory(731);
    // 2-3. Events pending.
    bool pending = false;
    if (IsSet(652) && !IsSet(653)) {
        SetStory(737);
        pending = true;
    }
    const uint8_t plays = StateByte(kPlayCountAt);
    // The else branch sets 763, so it is taken once, from the third play on and not for hostess 3.
    // Any pending event found here also holds back the special events of step 10.
    if (IsSet(763) || HostessIndex() == 3 || plays < 3) {
        if (!pending && IsSet(653) && stats.ranking != 1 && stats.stress == 10000) {
            SetStory(736);
            // The level comes from the clock's stress, as stats.stress is exactly 10000 here and
            // would give 1 each time.
            const int32_t v = CabaikuEventLevel(CabaikuClockStressEx());
            SetCounter(25, v);
            PutStateByte(kEventLevelAt, uint8_t(v));
            pending = true;
        }
    } else {
        SetStory(763);
        pending = true;
    }
    // 4.
    // Stage B starts the challenges afresh; the club clock keeps tonight's requests.
    if (IsSet(653)) {
        SetChallengeBits(0);
        ClearRange(662, 689);
        ClearRange(697, 728);
    }
    bool result = false;
    bool evaluatedStageA = false;
    if (IsSet(748)) {
        // 5. The special mode.
        if (IsSet(653)) {
            // Step 4 has just cleared these flags, so the phase's challenge is set up anew on each
            // call.
            if (PhaseA()) {
                GiveChallenge(2);
                SetAll({669, 670, 671});
            } else if (PhaseB()) {
                GiveChallenge(7);
                SetAll({718, 719, 720});
            }
            ClearAll({721, 722, 723, 724});
        } else {
            // Unlike an ordinary challenge, 669 stays set when met, so the result can flip either
            // way on a later turn. The same holds for 718 below.
            if (IsSet(669)) {
                if (stats.style[2] <= 5000) {
                    ClearAll({674, 675});
                    SetAll({670, 671, 672, 673});
                } else {
                    ClearAll({670, 671, 672, 673});
                    SetStory(674);
                    if (stats.style[2] > 7500) SetStory(675);
                }
            }
            if (IsSet(718)) {
                // Both values must exceed 5000, but stress alone decides 724: stress 8000 with
                // motivation 6000 sets 723 and 724.
                if (stats.stress <= 5000 || stats.motivation <= 5000) {
                    ClearAll({723, 724});
                    SetAll({719, 720, 721, 722});
                } else {
                    ClearAll({719, 720, 721, 722});
                    SetStory(723);
                    if (stats.stress > 7500) SetStory(724);
                }
            }
            ClearAll({725, 726, 727, 728});
            if (stats.day >= 18 && stats.day <= 22)
                SetAll({725, 726});
            else
                SetAll({727, 728});
            if (IsSet(652) && IsSet(988) && !IsSet(989) && PhaseA()) {
                const int32_t regulars = Night(kNightRegulars);
                SetCounter(60, regulars);
                if (regulars > 9) SetStory(989);
            }
        }
    } else if (IsSet(888)) {
        // 6.
        ResetCabaikuChallenges();
        // Flags 650, 1266 and 1267 are tried in order and the first one still clear decides what
        // is set up.
        if (!IsSet(650)) {
            SetStory(650);
        } else if (!IsSet(1266)) {
            const int16_t neat = stats.style[0];
            // Neat must strictly beat the other three; a tie leaves the challenge active through
            // 662 and 663.
            if (neat > 5000 && neat > stats.style[1] && neat > stats.style[2] && neat > stats.style[3])
                SetStory(667);
            else
                SetAll({662, 663});
        } else if (!IsSet(1267)) {
            if (CabaikuSkillLevel(stats.talk) < 3)
                SetAll({711, 712});
            else
                SetStory(716);
        }
        if (IsSet(652)) {
            Night(kNightFull);
            int32_t a = 0;
            if (!IsSet(1266))
                a = stats.style[0] * 50 / 10000;
            else if (!IsSet(1267))
                a = stats.talk * 50 / 10000;
            // The gain is at most 50 for a value of 10000. A value of 8000 adds 40, taking 330 to
            // 370 and 390 to the cap of 400; a sum under 300 is raised to 300.
            // GetCabaikuNamedCounter reads this same slot.
            SetCounter(57, std::clamp(Counter(57) + a, 300, 400));
        }
    } else {
        // 7.
        if (!IsSet(650)) {
            SetStory(650);
            ResetCabaikuChallenges();
            // The first turn gets a style challenge but no skill challenge.
            PickCabaikuStyleChallenge(1, stats);
        } else if (IsSet(653)) {
            PickCabaikuStyleChallenge(1, stats);
            PickCabaikuSkillChallenge(1, stats);
            const int32_t ranking = Night(kNightRanking);
            if (IsSet(989) && !IsSet(1695) && ranking <= 15) {
                SetStory(1695);
                Clear(1724);
            }
            if (PhaseB() && !IsSet(1695) && ranking <= 15) {
                SetStory(1695);
                Clear(1724);
            }
        } else {
            EvaluateCabaikuStyleChallenge(stats);
            EvaluateCabaikuSkillChallenge(stats);
            if (IsSet(652)) {
                // Requests are counted before the event pick and the night evaluation;
                // evaluatedStageA then stops step 8 from counting them twice.
                CountRequests();
                const int32_t e = g_CabaikuStoryHooks.pickEvent != nullptr ? g_CabaikuStoryHooks.pickEvent(0) : 0;
                const int32_t ranking = Night(kNightRanking);
                if (IsSet(988) && !IsSet(989)) {
                    if (!IsSet(1634)) {
                        // A count of 5 is enough alone, while 4 needs a picked event as well.
                        if (Counter(59) > 4 || (Counter(59) > 3 && e != 0)) SetStory(989);
                    } else if (PhaseB() && ranking == 1) {
                        SetStory(989);
                    }
                }
                // Tested after the block above, so a 989 set on this turn already counts.
                if ((!IsSet(988) || IsSet(989)) && IsSet(1722) && ranking == 1) SetStory(990);
                result = true;
                evaluatedStageA = true;
            }
        }
    }
    // 8.
    if (!evaluatedStageA && nested == 0) CountRequests();
    // 9.
    ClearAll({745, 746, 747});
    if (!IsSet(653)) {
        const CActionCabaikuManager* clock = g_pCabaikuManager;
        // Three requests met now give 747; otherwise any request met gives 746 and none gives 745.
        // A missing clock counts as none.
        if ((clock != nullptr ? clock->GetRequestsMetNow() : 0) < 3)
            SetStory(clock != nullptr && clock->GetRequestsMet() > 0 ? 746 : 745);
        else
            SetStory(747);
    }
    // 10. Special events.
    if (!pending && nested == 0 && IsSet(653) && !IsSet(888) && !IsSet(991)) {
        // 255 stands for no event and remains if nothing is chosen below.
        PutStateByte(kEventAt, 255);
        int32_t event = -1;
        bool recalled = false;
        if (plays == 1 && (PhaseA() || PhaseB())) {
            event = 7;
            recalled = IsSet(1635);
        } else if (plays % 3 == 0) {
            // Takes the first event whose flag in 753-759 is clear: on play 3 with 753 and 754
            // set, event 2 is chosen and sets 755. A play count of 0 qualifies too.
            for (int32_t i = 0; i < 7 && event < 0; ++i)
                if (!IsSet(753 + i)) event = i;
        }
        if (event >= 0) {
            PutStateByte(kEventAt, uint8_t(event));
            SetStory(753 + event);
            if (event == 7) {
                SetAll({735, 748});
                if (!recalled) SetStory(765);
                SetChallengeBits(0);
                // The turn was evaluated as ordinary play, so it is run again now that 748 is set:
                // the nested call clears the challenge flags just drawn and sets up the special
                // mode's own.
                EvaluateCabaikuTurn(1, stats);
            } else {
                SetAll({739, 765});
            }
        }
    }
    // 11.
    if (IsSet(736) && plays == 1 && (PhaseA() || PhaseB())) PutStateByte(kPlayCountAt, uint8_t(plays - 1));
    return result;
}
