/*
 * Runs the two screens shown after a song. The panel splits the score between the judges when it
 * is built. Its Update then reads the panel animation's own time to decide which digits of the
 * CSEObjJudgeNumber still roll and which stand revealed. The result sheet copies its figures at
 * construction, advances by a counter in Step and prints its texts in Draw. Both are state
 * machines advanced one call at a time, ending in state 4 for the panel and state 2 for the sheet.
 * Each screen deletes the objects it creates, while the flag for the total's cue is shared by
 * every panel.
 */
#include "src/minigame/06Karaoke/karaoke_judge.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/input_device_manager.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/save_data/game_records.h"
#include "src/sixaxis_listener.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

namespace mng_karaoke {

namespace {

// Each row runs from the units upward, because SetNumber takes digits off the low end: 0x10104 is
// the first judge's units place and 0x10102 the hundreds.
constexpr uint32_t kJudgeDigits[kKaraokeJudges][3] = {{0x10104, 0x10103, 0x10102},
                                                      {0x10108, 0x10107, 0x10106},
                                                      {0x1010c, 0x1010b, 0x1010a},
                                                      {0x10110, 0x1010f, 0x1010e},
                                                      {0x10114, 0x10113, 0x10112}};
constexpr uint32_t kJudgeTotalDigits[4] = {0x10119, 0x10118, 0x10117, 0x10116};
constexpr uint32_t kJudgeThousandFigure[4] = {0x10002, 0x10003, 0x10004, 0x10005};
// Judge j stands revealed from frame (j + 1) * 60, so the first at 60 and the fifth at 300. The
// total follows at 420.
constexpr int32_t kJudgeRevealFrames = 60;
constexpr int32_t kJudgeLastReveal = 300;
constexpr int32_t kJudgeTotalFrame = 420;
constexpr int32_t kJudgeSeatFrame = 30;
constexpr int32_t kJudgeLeaveFrame = 300;
constexpr uint32_t kJudgeSoloSpot = 0x1630034;
constexpr uint32_t kJudgePlayerSpot = 0x1630033;
constexpr int32_t kJudgeFacing = 0x8000;
// The total's reveal cue plays once while the counters stand at or past the reveal frame.
bool g_judgeTotalRevealed = false;

// Unhides the node as well as setting its time, so a place hidden by an earlier number comes back
// without a separate call.
void JudgeFreeze(CSEObj* obj, uint32_t node, int32_t frame) {
    obj->SetNodeHidden(node, 0);
    obj->SetNodeTime(node, static_cast<float>(frame));
}

// Without an object or record the end is 0. Count then takes the animation as already over and
// goes straight on to the closing state.
int32_t AnimEnd(const CSEObj* obj, int32_t index) {
    return obj != nullptr && obj->m_record != nullptr ? obj->m_record->GetAnimEnd(index) : 0;
}

}  // namespace

// ---- the panel's digits

CSEObjJudgeNumber::CSEObjJudgeNumber(int32_t layout) {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    obj = new CSEObj(layout, 1, 1);
    for (uint32_t node : kJudgeThousandFigure) obj->SetNodeHidden(node, 1);
    for (const auto& judge : kJudgeDigits)
        for (uint32_t node : judge) obj->SetNodeHidden(node, 1);
    // The total starts as 0000; the judges' places stay hidden until their first SetNumber.
    SetNumber(kKaraokeTotalGroup, 0, true);
}

CSEObjJudgeNumber::~CSEObjJudgeNumber() {
    delete obj;
    obj = nullptr;
}

void CSEObjJudgeNumber::Show() {
    if (obj == nullptr) return;
    KaraokeShowObj(obj);
    obj->Restart(0);
    obj->SetAnim(1, 0);
    KaraokeStopWithPause(obj);
}

void CSEObjJudgeNumber::Hide() { KaraokeHoldHide(obj); }

void CSEObjJudgeNumber::SetNumber(int32_t group, int32_t value, bool leadingZeros) {
    if (obj == nullptr || group < 0 || group > kKaraokeTotalGroup) return;
    // A negative value is shown as 0, since % 10 on it would give negative frames.
    if (value < 0) value = 0;
    if (value < 1000)
        for (uint32_t node : kJudgeThousandFigure) obj->SetNodeHidden(node, 1);
    const bool total = group == kKaraokeTotalGroup;
    const uint32_t* nodes = total ? kJudgeTotalDigits : kJudgeDigits[group];
    const int32_t places = total ? 4 : 3;
    // Exactly 1000 uses its own figure, a 1 followed by three zeros, and the ordinary places are
    // hidden so that the two don't overlap. A later value below 1000 hides the figure again.
    if (total && value == 1000) {
        for (int32_t i = 0; i < 4; ++i) JudgeFreeze(obj, kJudgeThousandFigure[i], i == 0 ? 1 : 0);
        for (int32_t i = 0; i < places; ++i) obj->SetNodeHidden(nodes[i], 1);
        return;
    }
    int32_t rest = value;
    int32_t place = 0;
    // Stops as soon as nothing is left: 74 sets the units to 4 and the tens to 7, and leaves place
    // at 2 for the loop below.
    for (; place < places && rest != 0; ++place) {
        JudgeFreeze(obj, nodes[place], rest % 10);
        rest /= 10;
    }
    for (; place < places; ++place) {
        // Even without leading zeros the total keeps its units place, so a total of 0 reads "0"
        // instead of vanishing.
        if (leadingZeros || nodes[place] == kJudgeTotalDigits[0])
            JudgeFreeze(obj, nodes[place], 0);
        else
            obj->SetNodeHidden(nodes[place], 1);
    }
}

// ---- the judges' panel

uint32_t KaraokeJudgeClosingCue(int32_t score) {
    // Tested first because 1000 also passes the 750 test. Scores of 750 to 999 get the good cue
    // and anything lower the poor one.
    if (score == 1000) return kKaraokeJudgePerfectCue;
    return score >= 750 ? kKaraokeJudgeGoodCue : kKaraokeJudgePoorCue;
}

KaraokeCSEJudgeStage::KaraokeCSEJudgeStage(int32_t layout, int32_t s) : score(s) {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    stage = new CSEObj(layout, 0, 1);
    KaraokeHoldHide(stage);
    numbers = new CSEObjJudgeNumber(layout);
    numbers->Hide();
    KaraokeSplitScore(score, judgeScore);
}

KaraokeCSEJudgeStage::~KaraokeCSEJudgeStage() {
    // -1 means no drum is held. A panel deleted while still counting has to stop the cue here, as
    // Count will no longer do so.
    if (drum != -1) KaraokeSound().StopCue(drum);
    delete numbers;
    numbers = nullptr;
    delete stage;
    stage = nullptr;
}

void KaraokeCSEJudgeStage::Show() {
    KaraokeShowObj(stage);
    if (stage != nullptr) {
        stage->SetAnim(0, 0);
        // The counting runs on the second animation's time line, right after the panel's opening.
        stage->SetNextAnim(1, 0);
    }
    if (numbers != nullptr) numbers->Show();
    state = 1;
    // The handle is kept so that Count can stop the drum when the total appears.
    KaraokeSound().PlayCue(kKaraokeJudgeDrumCue, &drum);
}

void KaraokeCSEJudgeStage::Hide() {
    KaraokeHoldHide(stage);
    if (numbers != nullptr) numbers->Hide();
}

// Runs from Update in state 1, after stage and numbers have been tested for null.
void KaraokeCSEJudgeStage::Count() {
    int32_t t = static_cast<int32_t>(stage->m_time);
    // While the opening animation runs the time counts as 0, so no judge is revealed early.
    if (t < AnimEnd(stage, 0)) t = 0;
    // Ticks fall at 60, 120, 180, 240 and 300. The test for 0 is needed because 0 is also a
    // multiple of 60 and would tick throughout the opening.
    if (t != 0 && t % kJudgeRevealFrames == 0 && t <= kJudgeLastReveal) KaraokeSound().PlayCue(kKaraokeJudgeTickCue, nullptr);
    // At frame 130 this is 2: judges 0 and 1 show their scores while 2, 3 and 4 still roll.
    const int32_t revealed = t / kJudgeRevealFrames;
    for (int32_t j = 0; j < kKaraokeJudges; ++j)
        numbers->SetNumber(j, j < revealed ? judgeScore[j] : (Random15() >> 2) % 1000, true);
    if (t >= kJudgeTotalFrame) {
        if (!g_judgeTotalRevealed) {
            g_judgeTotalRevealed = true;
            KaraokeSound().PlayCue(kKaraokeJudgeTotalCue, nullptr);
            if (drum != -1) KaraokeSound().StopCue(drum);
            drum = -1;
        }
        numbers->SetNumber(kKaraokeTotalGroup, score, false);
    } else {
        // Clearing the flag before the reveal frame lets the next panel play its cue, since the
        // flag outlives this one.
        g_judgeTotalRevealed = false;
        numbers->SetNumber(kKaraokeTotalGroup, Random15() % 10000, false);
    }
    // The switch comes one frame before the animation's end. A score of 1000 gets its own closing
    // animation.
    if (t + 1 >= AnimEnd(stage, 1)) {
        stage->SetAnim(score == 1000 ? 3 : 2, 0);
        state = 2;
    }
}

void KaraokeCSEJudgeStage::Update() {
    if (stage == nullptr) return;
    // Count depends on the stage's time moving on, so the pause bit is cleared on each update.
    stage->m_flags &= ~kCseRunPaused;
    switch (state) {
    case 0:
        if (stage->IsFinished()) {
            stage->SetAnim(1, 0);
            state = 1;
        }
        return;
    case 1:
        if (numbers != nullptr) Count();
        return;
    case 2:
        ++counter;
        // Testing for equality makes the cue and the placing of the singers happen once, on the
        // 30th update of this state.
        if (counter == kJudgeSeatFrame) {
            KaraokeSound().PlayCue(KaraokeJudgeClosingCue(score), nullptr);
            if (MiniGameKaraoke* game = MiniGameKaraoke::Instance()) {
                KaraokeSinger* player = game->singers[0];
                KaraokeSinger* partner = game->singers[1];
                // With a partner present, the partner takes the spot a lone player would have, and
                // the player moves to the other one.
                if (partner != nullptr) {
                    if (player != nullptr) player->PlaceAt(kJudgePlayerSpot, kJudgeFacing);
                    partner->PlaceAt(kJudgeSoloSpot, kJudgeFacing);
                } else if (player != nullptr) {
                    player->PlaceAt(kJudgeSoloSpot, kJudgeFacing);
                }
                for (KaraokeSinger* singer : {player, partner})
                    if (singer != nullptr) {
                        singer->SetReaction(0);
                        singer->ResetBlend();
                    }
            }
        }
        if (counter > kJudgeLeaveFrame) {
            state = 3;
            counter = 0;
        }
        return;
    case 3:
        if (stage->IsFinished()) state = 4;
        return;
    default:
        return;
    }
}

// ---- the result sheet

namespace {
constexpr int32_t kResultObjects[KaraokeCSEResult::kObjects] = {0, 68, 69, 70, 71, 72};
// These three are positions in the list above, not layout numbers: 3, 4 and 5 pick objects 70, 71
// and 72.
constexpr int32_t kResultBadge = 3;
constexpr int32_t kResultHelp = 4;
constexpr int32_t kResultPlate = 5;
constexpr uint32_t kResultRankUpNode = 0x460004;
constexpr int32_t kResultRankSteps[4] = {650, 750, 850, 900};
// The sheet's texts sort with the other window texts, not where the last printing left the font.
constexpr float kResultTextSort = 20480.0f;

// A null text prints nothing, which Draw relies on for a rank outside its table.
void ResultPrint(CSEObj* obj, uint32_t node, const char* text) {
    if (obj == nullptr || g_pFont == nullptr || text == nullptr) return;
    obj->SetupFontFromNode(node, 0);
    g_pFont->m_z = kResultTextSort;
    g_pFont->Printf("%s", text);
}
}  // namespace

// best and oldBest start equal. Step may raise best, while oldBest keeps the earlier value for the
// rank comparison.
KaraokeCSEResult::KaraokeCSEResult(int32_t layout, int32_t s, int32_t st, int32_t great, int32_t good, int32_t bad,
                                   int32_t miss, int32_t sc, int32_t b, int32_t notes)
    : song(s), style(st), score(sc), best(b), oldBest(b) {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    for (int32_t i = 0; i < kObjects; ++i) {
        objects[i] = new CSEObj(layout, kResultObjects[i], 1);
        KaraokeStopWithPause(objects[i]);
        KaraokeHoldHide(objects[i]);
    }
    listener = KaraokeAttachListener();
    const int32_t counts[4] = {great, good, bad, miss};
    KaraokeGradeShares(counts, notes, share);
    rank = KaraokeRankOf(score);
}

KaraokeCSEResult::~KaraokeCSEResult() {
    KaraokeDetachListener(listener);
    for (CSEObj*& obj : objects) {
        delete obj;
        obj = nullptr;
    }
}

void KaraokeCSEResult::Show() {
    for (int32_t i = 0; i < kObjects; ++i) {
        // The badge and the button help stay hidden here; Step brings them in at counter 60 and
        // 120.
        if (i == kResultBadge || i == kResultHelp) continue;
        KaraokeShowObj(objects[i]);
        objects[i]->SetAnim(0, 0);
        objects[i]->SetNextAnim(1, 0);
    }
    state = 0;
}

void KaraokeCSEResult::Hide() {
    for (CSEObj* obj : objects) KaraokeHoldHide(obj);
}

void KaraokeCSEResult::Update() {
    const KaraokeMenuInput in = ReadKaraokeMenuInput(listener);
    Step(in.confirm || in.mouseLeft);
}

void KaraokeCSEResult::Step(bool confirm) {
    if (CSEObj* plate = objects[kResultPlate])
        for (uint32_t node : {0x480005u, 0x480008u, 0x480009u}) plate->SetNodeHidden(node, 1);
    // The counter grows by two for each call, so 60 is reached on the 30th call and 120 on the
    // 60th. The equality tests below need even numbers.
    counter += 2;
    // A score that only equals the best is not a new best. Once raised, best no longer passes this
    // test, but newBest stays set.
    if (score > best) {
        best = score;
        newBest = 1;
    }
    if (state == 0) {
        if (counter == 60 && newBest != 0) {
            CSEObj* badge = objects[kResultBadge];
            KaraokeShowObj(badge);
            badge->SetAnim(16, 0);
            bool crossed = false;
            // The rank-up mark needs a step between the old best and the score: 740 to 860 crosses
            // 750 and 850, while 760 to 840 crosses none.
            for (int32_t threshold : kResultRankSteps) crossed = crossed || (score >= threshold && oldBest < threshold);
            badge->SetNodeHidden(kResultRankUpNode, crossed ? 0 : 1);
        }
        if (counter == 120) {
            KaraokeShowObj(objects[kResultHelp]);
            objects[kResultHelp]->SetAnim(0, 0);
            objects[kResultHelp]->SetNextAnim(1, 0);
        }
        // Confirm is ignored until the call after the help has appeared.
        if (counter > 120 && confirm) {
            KaraokeSound().PlayCue(kKaraokeDecideCue, nullptr);
            for (int32_t i = 0; i < kObjects; ++i)
                if (i != kResultBadge) objects[i]->SetAnim(2, 0);
            // The badge is hidden outright, as it may never have been shown and gets no closing
            // animation.
            KaraokeHoldHide(objects[kResultBadge]);
            state = 1;
            counter = 0;
        }
        return;
    }
    if (state == 1 && counter > 30) state = 2;
}

void KaraokeCSEResult::Draw(int32_t recordContext) {
    PauseHold(objects, kObjects);
    // The texts are printed in state 0 only, so they disappear as soon as the sheet starts to
    // close.
    if (state != 0 || objects[kResultPlate] == nullptr) return;
    if (g_pFont == nullptr || g_pFont->IsPageSetLoaded(0) == 0) return;
    CSEObj* title = objects[1];
    CSEObj* values = objects[2];
    ResultPrint(title, 0x440100, KaraokeSongTitle(song));
    // Labels 4 to 10 go to nodes 0x450001 to 0x450007.
    for (int32_t i = 0; i < 7; ++i) ResultPrint(values, 0x450001u + static_cast<uint32_t>(i), KaraokeResultLabel(4 + i));
    ResultPrint(values, 0x450101, KaraokeResultLabel(style));
    char text[32];
    for (int32_t i = 0; i < 3; ++i) {
        std::snprintf(text, sizeof(text), "%d%%", share[i]);
        ResultPrint(values, 0x450102u + static_cast<uint32_t>(i), text);
    }
    std::snprintf(text, sizeof(text), "%d", score);
    ResultPrint(values, 0x450105, text);
    std::snprintf(text, sizeof(text), "%d", best);
    ResultPrint(values, 0x450106, text);
    ResultPrint(values, 0x450107, rank >= 0 && rank < 5 ? KaraokeRankTitleTexts[rank] : nullptr);
    char name[128];
    MiniGameKaraoke::SingerDisplayName(recordContext, name, sizeof(name));
    ResultPrint(objects[kResultPlate], 0x480007, name);
    ResultPrint(objects[kResultHelp], 0x470001, "<Action:Button_Cross,UI>");
}

}  // namespace mng_karaoke
