// The club-training day: which part of the day a visit belongs to, the stress and motivation of each part,
// and the night evaluation that sets the hostess's sales, rank and regular customers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"

namespace {
namespace cabaiku_days {

// Must stay in falling order, as the first threshold reached wins and its index plus 1 is the
// rank: a score of 68 misses 70, reaches 65 at index 3 and gives rank 4.
constexpr int32_t kRankThresholds[kCabaikuWorstRank] = {150, 100, 70, 65, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42, 40,
                                                       38,  36,  34, 32, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10};

bool Set(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void Flag(int32_t n, int32_t v) { CScenarioState::SetNamedFlag(n, v); }
bool StoryStage1() { return Set(1634) && !Set(1635); }
bool StoryStage2() { return Set(1635) && !Set(1636); }
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }
int32_t Trunc(float v) { return int32_t(std::trunc(v)); }
int32_t Trunc(double v) { return int32_t(std::trunc(v)); }

}  // namespace cabaiku_days
}  // namespace

// A value of 1 carries the condition over into a new day; other values add the stress of one more
// part of the same day.
void CabaikuStepCondition(int32_t newDay) {
    using namespace cabaiku_days;
    CabaikuValues v = GetCurrentCabaikuGirl().Values();
    if (!v.IsValid()) return;
    CActionCabaikuManager* manager = g_pCabaikuManager;
    const int32_t m = v.Motivation(), s = v.Stress();
    if (newDay == 1) {
        CabaikuTrainingState state = GetCabaikuTrainingState();
        // Tests the stress from before it is halved below. At the maximum, rank 5 with a rank loss
        // of 2 drops to 11, and clearing the loss keeps it from being charged again.
        if (s == kCabaikuValueMax && state.IsValid()) {
            v.Set(cabaiku_block::kRankAt, Clamp(v.Rank() + 3 * state.RankLoss(), 1, kCabaikuWorstRank));
            state.SetRankLoss(0);
        }
        // The division comes first and cuts the remainder: 4003 becomes 1000 * 3 = 3000.
        v.Set(cabaiku_block::kMotivationAt, m / 4 * 3);
        v.Set(cabaiku_block::kStressAt, s / 2);
        if (manager != nullptr) manager->SetStressToday(int16_t(s / 2));
        return;
    }
    const float stressFactor = manager != nullptr ? float(manager->GetFactor(kCabaikuStressFactor)) : 0.0f;
    // Motivation softens the rise and the factor enlarges it. With a factor of 0, motivation 0
    // adds 2500 and motivation 10000 adds 1250; a factor of 10000 doubles either.
    const int16_t delta =
        int16_t(Trunc((1.0f - float(m) / 20000.0f) * 2500.0f * (stressFactor / 10000.0f + 1.0f)));
    v.Set(cabaiku_block::kStressAt, Clamp(s + delta, 0, kCabaikuValueMax));
    if (manager != nullptr) manager->SetStressToday(int16_t(manager->GetStressToday() + delta));
}

// With probe, scoreOnly or regularsOnly set, tested in that order, this returns the rank, score or
// regulars before anything is written. Otherwise it stores the whole evening and returns the new
// rank. An invalid record gives 0.
int32_t CabaikuEvaluateNight(int32_t probe, int32_t scoreOnly, int32_t regularsOnly, CabaikuNightFigures* figures) {
    using namespace cabaiku_days;
    CabaikuValues v = GetCurrentCabaikuGirl().Values();
    if (!v.IsValid()) return 0;
    CActionCabaikuManager* manager = g_pCabaikuManager;
    const int32_t met = manager != nullptr ? manager->GetRequestsMet() : 0;
    const int32_t good = manager != nullptr ? manager->GetGoodLevel() : 0;
    const int32_t bad = manager != nullptr ? manager->GetBadLevel() : 0;
    const int32_t rank = v.Rank();

    const float sum = float(v.Looks()) / 10000.0f + float(v.Intelligence()) / 10000.0f + float(v.Conversation()) / 10000.0f;
    // Subtracting the negative product adds 15 points per full value. Three values of 10000 with 4
    // requests met give 20 + 45 = 65; a good level of 2 and no bad level add 18, and 83 points
    // mean rank 3 before the limits below.
    const int32_t l = std::max(0, 5 * met - Trunc(sum * -15.0f));
    const int32_t t = std::max(0, 3 * (good - bad + met));
    const int32_t u = std::min(l, 9990) + t;
    int32_t w = std::min(std::max(v.Regulars() + met, 0), int32_t(kCabaikuRegularsMax));

    int32_t r = 0;
    if (bad > 0) {
        // Any bad level lowers the current rank by that many places and the score is ignored.
        r = Clamp(rank + bad, 1, kCabaikuWorstRank);
    } else {
        int32_t a = kCabaikuWorstRank;
        for (int32_t i = 0; i < kCabaikuWorstRank; ++i)
            if (u >= kRankThresholds[i]) {
                a = i + 1;
                break;
            }
        // Without a bad level, the score alone cannot make the rank worse.
        a = std::min(a, rank);
        // Story flags hold the rank back: 20 is the best possible at first, then 15 until flag
        // 1722 is set.
        if (!Set(989) && !StoryStage2()) r = std::max(a, 20);
        else if (!Set(1722)) r = std::max(a, 15);
        else r = a;
        const bool allTop = CabaikuLevel(v.Looks()) == 4 && CabaikuLevel(v.Intelligence()) == 4 &&
                            CabaikuLevel(v.Conversation()) == 4;
        if (r == 1 && !allTop) r = 2;
    }
    if (StoryStage1() && !Set(989) && !Set(748)) w = 0;
    if (probe != 0) return r;
    if (scoreOnly != 0) return u;
    if (regularsOnly != 0) return w;

    // Each bad level costs 1000 stress, and meeting no request costs another 1000. Two bad levels
    // and no request give 3000, of which a stress factor of 0 takes off about a tenth in c and one
    // of 10000 nothing.
    const int32_t b = Trunc(double(bad + (met == 0 ? 1 : 0)) * 1000.0);
    const float stressFactor = manager != nullptr ? float(manager->GetFactor(kCabaikuStressFactor)) : 0.0f;
    const float motivationFactor = manager != nullptr ? float(manager->GetFactor(kCabaikuMotivationFactor)) : 0.0f;
    const int32_t c = Trunc(float(std::abs(b)) / 10000.0f * (10000.0f - stressFactor) * -0.1f);
    // Kept in 32 bits: a 16-bit product wraps for the larger service levels.
    const int32_t d = (good - bad + met) * 500 - 500;
    // Uses the size of d, so the factor helps in both directions: at 5000, a change of 1000
    // becomes 1500 and one of -1000 becomes -500.
    const int32_t e = Trunc(float(std::abs(d)) / 10000.0f * motivationFactor);
    v.Set(cabaiku_block::kMotivationAt, Clamp(v.Motivation() + d + e, 0, kCabaikuValueMax));
    v.Set(cabaiku_block::kStressAt, Clamp(v.Stress() + b + c, 0, kCabaikuValueMax));
    if (manager != nullptr) manager->SetStressToday(int16_t(manager->GetStressToday() + b + c));
    v.Set(cabaiku_block::kRegularsAt, w);
    v.Set(cabaiku_block::kSalesAt, u);
    if (figures != nullptr) {
        // Goes by the rank held before this evening: rank 8 gives a base of 2250 guests, plus a
        // random 0 to 499 and the score, less 100 per bad level.
        const int32_t k = rank <= 10 ? 2 : (rank <= 20 ? 1 : 0);
        const int32_t x = Random15();
        figures->guests = k * 250 + 1750 + x % 500 + u - bad * 100;
        figures->requestsMet = met;
        figures->serviceBonus = t;
    }
    v.Set(cabaiku_block::kRankAt, r);
    return r;
}

// The order of the tests is the priority. Repeated entries set flags 651, 652 and 653 one at a
// time, and the entry after 653 clears them and begins a new day. True means the state is entered
// at once, false that m_fadeWait and m_pending have been set up.
bool CCabaiku::DecideEntryState() {
    using namespace cabaiku_days;
    CabaikuValues girl = GetCurrentCabaikuGirl().Values();
    CabaikuTrainingState state = GetCabaikuTrainingState();
    if (!Set(953)) m_flags |= 1u << 1;
    // A rank of 0 marks a record not set up yet; clearing 650 sends it to the first setup below.
    if (girl.IsValid() && girl.Rank() == 0) Flag(650, 0);
    if (Set(996)) {
        m_fadeWait = 1;
        m_state = kCabaikuStateWaiting;
        m_pending = kCabaikuStateEdit;
        return false;
    }
    if (!Set(650)) {
        m_fadeWait = 1;
        m_state = kCabaikuStateFirstSetup;
        m_pending = kCabaikuStateFirstSetup;
        for (int32_t n : {653, 737, 749}) Flag(n, 0);
        if (state.IsValid()) {
            state.SetDayCount(1);
            state.SetSequenceByte(255);
        }
        return false;
    }
    if (Set(653)) {
        m_state = kCabaikuStateMenu;
        Flag(750, 1);
        CabaikuStepCondition(1);
        for (int32_t n : {651, 652, 653}) Flag(n, 0);
        if (state.IsValid()) state.SetDayCount(state.DayCount() < 99 ? uint8_t(state.DayCount() + 1) : kCabaikuLastDay);
        return true;
    }
    for (int32_t part : {651, 652}) {
        if (Set(part)) continue;
        Flag(part, 1);
        CabaikuStepCondition(0);
        m_state = kCabaikuStateMenu;
        return true;
    }
    Flag(653, 1);
    if (g_pCabaikuManager != nullptr) g_pCabaikuManager->HideTimeIcons();
    // Must come before the evaluation, which overwrites the values the snapshot keeps for
    // comparison.
    TakeSnapshot();
    CabaikuEvaluateNight(0, 0, 0, &m_figures);
    Flag(765, 0);
    if (!Set(1634) || StoryStage2() || (StoryStage1() && Set(989))) Flag(748, 0);
    CabaikuUpdateDayFlags(0);
    m_state = kCabaikuStateResult;
    StartResult();
    return true;
}

void CCabaiku::CheckRankChange(int32_t probe) {
    TakeSnapshot();
    // A non-zero probe leaves the record alone and only raises flag 749 for a better rank or 766
    // for a worse one. With 0 the evaluation is stored and no flag is raised here.
    const int32_t r = CabaikuEvaluateNight(probe, 0, 0, &m_figures);
    if (probe == 0 || cabaiku_days::Set(888)) return;
    const int32_t before = CabaikuValues(m_snapshot).Rank();
    if (r < before) cabaiku_days::Flag(749, 1);
    else if (r > before) cabaiku_days::Flag(766, 1);
}

void CCabaiku::ApplyStoryStart() {
    using namespace cabaiku_days;
    if (Set(1694) && Set(888)) {
        // The order matters: the evaluation reads the fresh record and the refreshed factors.
        // Clearing flag 1694 afterwards makes this a one-time step.
        InitGirlFromDef(false);
        RefreshTrainingFactors();
        CabaikuEvaluateNight(0, 0, 0, nullptr);
        Flag(1694, 0);
    }
    if (Set(888) && !Set(651) && Set(938)) {
        CabaikuValues v = GetCurrentCabaikuGirl().Values();
        if (!v.IsValid()) return;
        if (!Set(1266)) {
            v.Set(cabaiku_block::kSalesAt, 500);
            v.Set(cabaiku_block::kRankAt, 13);
        } else {
            const int32_t neat = v.StoredStyle(0);
            // A first style value of 5000 gives sales of 1328 and rank 7.
            v.Set(cabaiku_block::kSalesAt, neat / 50 + 1228);
            v.Set(cabaiku_block::kRankAt, 12 - neat / 1000);
        }
    }
}
