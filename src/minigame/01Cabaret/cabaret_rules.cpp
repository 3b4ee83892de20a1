// The rules of the chain of scenes: which scene follows a closed talk, which talk a scene plays and who speaks
// it, and the talk scripts' cabaret command.
#include <algorithm>
#include <cstdlib>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/entity/entity_management_method.h"
#include "src/item_inventory.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace {

// Protagonist row of the free-visit tables: 0 for protagonist 0 and any other, 1 for 1, 2 for 3.
int32_t ProtagonistRow() {
    const int32_t p = GetCurrentProtagonist();
    return p == 1 ? 1 : p == 3 ? 2 : 0;
}

// Indexed by protagonist row, club and slot. Slot 0 is the hostess at the start, slot 1 the
// helper, and slot 2 the one who takes over from slot 0. The 11s are kCabaretNoHostess: the record
// and story calls refuse that index, so such a slot has neither record nor flags.
constexpr int32_t kFreeCast[3][kCabaretClubs][3] = {
    {{1, 2, 3}, {4, 5, 6}, {9, 7, 8}},
    {{2, 1, 0}, {5, 6, 4}, {11, 11, 11}},
    {{3, 0, 2}, {6, 4, 5}, {7, 8, 9}},
};
// Substitutes for hostesses 7-9: cast table A id, cast table B id, the flag that makes them unneeded, the
// costume flag.
struct Substitute {
    int32_t castA, castB, presentFlag, costumeFlag;
};
// Entry h - 7 serves hostess h. The present flags are the slots DressRaisedHostesses tests first,
// 235 + 18 * i.
constexpr Substitute kSubstitutes[3] = {
    {0x6C0273, 0x16C0302, 235, 857}, {0x6C0303, 0x16C0304, 253, 858}, {0x6C0305, 0x16C0306, 271, 859}};

// Free talks by protagonist row and column (line, row), each for a new, a met and an own hostess.
constexpr uint16_t kFreeTalks[3][4][3] = {
    {{10, 12, 14}, {11, 13, 15}, {16, 18, 20}, {17, 19, 21}},
    {{22, 24, 26}, {23, 25, 27}, {28, 30, 32}, {29, 31, 33}},
    {{34, 36, 38}, {35, 37, 39}, {40, 42, 44}, {41, 43, 45}},
};

// Gives a usable record for any index. Without real bytes it wraps a zeroed static buffer, so
// visits, affection and flags read 0 and writes are lost. The buffer is shared and wiped at each
// such call, so nothing may be kept in it.
HostessSaveRecord RecordOf(int32_t h) {
    static uint8_t scratch[HostessSaveRecord::kBytes];
    uint8_t* b = GetHostessRecordBytes(h);
    if (b == nullptr) {
        std::fill(std::begin(scratch), std::end(scratch), 0);
        return HostessSaveRecord(scratch);
    }
    return HostessSaveRecord(b);
}

// The record's met bit for the current protagonist (none for protagonist 2).
uint64_t MetBit() {
    // Callers must test the result against 0 before passing it to Has(), because Has(0) is true
    // for every record and would make each hostess count as met. The three bits follow directly
    // after kHostessFreeKey, bit 29, in the same flag word.
    switch (GetCurrentProtagonist()) {
    case 0: return uint64_t(1) << 30;
    case 1: return uint64_t(1) << 31;
    case 3: return uint64_t(1) << 32;
    default: return 0;
    }
}

// The item ids the talk menu left chosen.
int32_t ChosenCount() {
    // The count is clamped so that loops calling Chosen(), which has no check of its own, stay
    // between 0 and kSlots - 1.
    const TalkMenuChoices& c = GetTalkMenuChoices();
    return std::clamp(c.count, 0, TalkMenuChoices::kSlots);
}
uint16_t Chosen(int32_t i) { return GetTalkMenuChoices().items[i]; }

template <class List>
const CabaretItemValue* FindValue(const List& list, uint16_t item) {
    // Both the stored count and the list's capacity bound the search, so a count that is too large
    // cannot run past the entries. The first match wins, and the pointer leads into the list
    // itself.
    for (int32_t i = 0; i < list.count && i < List::kRoom; ++i)
        if (list.entries[i].item == item) return &list.entries[i];
    return nullptr;
}

// True as soon as one item has neither text 14 nor text 15 reading as a nonzero number. A missing
// text counts as unmarked, and atoi turns a text without a leading number into 0. DecideNextScene
// uses this to skip the present scene when there is nothing to offer.
bool PlayerCanGiveAnItem() {
    CItemList items;
    items.AddSource(0, 89);
    for (int32_t i = 0; i < items.Count(); ++i) {
        const CItemList::Entry* e = items.GetEntry(i);
        if (e == nullptr || e->slot == nullptr) continue;
        const char* c14 = GetItemText(14, e->slot->item);
        const char* c15 = GetItemText(15, e->slot->item);
        const bool flagged = (c14 != nullptr && std::atoi(c14) != 0) || (c15 != nullptr && std::atoi(c15) != 0);
        if (!flagged) return true;
    }
    return false;
}

}  // namespace

// Tests without changing the record; TakeGazeScene repeats the same thresholds and marks the one
// it uses. The two must stay in step, or a test that is due would yield no scene. With affection
// 60 and both flags clear, the 32 step is taken first and the 56 step stays due for a later
// decision.
bool CActCabaretManager::IsGazeTestDue() const {
    const HostessSaveRecord r = RecordOf(param.currentHostess);
    return (!r.Has(kHostessGaze32) && r.Affection() >= 32) || (!r.Has(kHostessGaze56) && r.Affection() >= 56);
}

// The counterpart of IsGazeTestDue for rumours, paired with TakeRumourScene in the same way, at 40
// and 64.
bool CActCabaretManager::IsRumourDue() const {
    const HostessSaveRecord r = RecordOf(param.currentHostess);
    return (!r.Has(kHostessRumour40) && r.Affection() >= 40) || (!r.Has(kHostessRumour64) && r.Affection() >= 64);
}

namespace {

// The flag is set when the scene is picked, not when it has played, so each threshold yields one
// scene per record. ChooseSceneTalk later reads kHostessGaze56 to tell the second gaze scene from
// the first, which works because the flag is already set by then.
int32_t TakeGazeScene(int32_t h) {
    HostessSaveRecord r = RecordOf(h);
    if (!r.Has(kHostessGaze32) && r.Affection() >= 32) {
        r.Set(kHostessGaze32);
        return kSceneGazeIn;
    }
    if (!r.Has(kHostessGaze56) && r.Affection() >= 56) {
        r.Set(kHostessGaze56);
        return kSceneGazeIn;
    }
    return kCabaretSceneNone;
}

int32_t TakeRumourScene(int32_t h) {
    HostessSaveRecord r = RecordOf(h);
    if (!r.Has(kHostessRumour40) && r.Affection() >= 40) {
        r.Set(kHostessRumour40);
        return kSceneRumourIn;
    }
    if (!r.Has(kHostessRumour64) && r.Affection() >= 64) {
        r.Set(kHostessRumour64);
        return kSceneRumourIn;
    }
    return kCabaretSceneNone;
}

// Needs groups 4 and 5 finished (0x4000 and 0x20000), the topic unused and present in the table,
// and affection of at least 80. The talk counter must also be a multiple of 3, and 0 qualifies. It
// is asked twice for one topic, first by DecideNextScene and then by ChooseNormalTalkTopic, so
// both must see the same counter value.
bool IsSpecialTopicDue(int32_t h, const CabaretHostessParam* p) {
    const HostessSaveRecord r = RecordOf(h);
    return p != nullptr && r.Has(0x4000 | 0x20000) && !r.Has(kHostessSpecialUsed) && p->talkTable[13] != 0xFF &&
           r.Affection() >= 80 && g_CabaretVisitBill.talkCounter % 3 == 0;
}

}  // namespace

// Starts from the scene setting's own successor and lets the rules replace it. The result goes to
// nextScene, and the return value tells whether the change is a cut. Records, visit flags and the
// bill may change on the way, so it must run once per closed scene and not as a query.
bool CActCabaretManager::DecideNextScene() {
    const int32_t h = param.currentHostess;
    const CabaretSceneSetting* setting = param.Scene(currentScene);
    int32_t next = setting != nullptr ? setting->nextScene : kCabaretSceneNone;
    bool cut = setting != nullptr && setting->onOff == 1;
    HostessSaveRecord r = RecordOf(h);
    const auto story = [h](int32_t w) { return HostessStoryHolds(h, w); };
    // True when slot i needs no introduction: a substitute stands there, or the current
    // protagonist has already met the hostess.
    const auto metOrSubstitute = [this](int32_t i) {
        return freeSubstitute[i] != 0 || (MetBit() != 0 && RecordOf(freeCast[i]).Has(MetBit()));
    };
    // Requires the hostess herself rather than a substitute, a type equal to the current
    // protagonist, and story word 0 still clear.
    const auto cardEligible = [this](int32_t i) {
        const CabaretHostessParam* p = param.Hostess(freeCast[i]);
        return p != nullptr && p->type == GetCurrentProtagonist() && !HostessStoryHolds(freeCast[i], kStoryServedFree) &&
               freeSubstitute[i] == 0;
    };
    // A forced scene replaces the rules below, not the scenes that stand for the normal talk.
    const bool forced = forcedNextScene != kCabaretSceneNone;
    if (forced) {
        // A forced scene is used up here, so it steers one decision only. Of the forced scenes,
        // only the rumour scene comes in as a cut.
        next = forcedNextScene;
        cut = next == kSceneRumourIn;
        forcedNextScene = kCabaretSceneNone;
    }
    // These side scenes interrupt the normal talk, so their end is judged by the normal talk
    // rules. Without the rewrite they would follow just their setting's successor and skip the
    // checks for talk limit and extension.
    if (currentScene == kSceneGaze || currentScene == kSceneRumour || currentScene == kSceneHostessOrder ||
        currentScene == kSceneImageChangeIn)
        currentScene = kSceneNormalTalk;
    // Choice 100 leaves the rumour scene without a rumour. Unless a scene was forced, the normal
    // talk rules below still run and may replace the successor set here.
    if (currentScene == kSceneRumourIn && choice == 100) {
        currentScene = kSceneNormalTalk;
        next = kSceneNormalTalk;
        cut = false;
    }
    if (!forced) {
        // The variable rule is a working copy, so the chain can move on to the next rule while
        // currentScene keeps the scene that really closed. Setting it to -1 means the matter is
        // settled and the switch is skipped.
        int32_t rule = currentScene;
        // Rules 2, 31, 35 and 33 fall through to one another.
        if (rule == kSceneSitGreeting) {
            // On a first visit the dress, image and mail checks are all passed over. Later, a
            // pending dress, a pending image and waiting mail are played in that order: each scene
            // enters the chain at its own link when it closes, so with all three due they follow
            // one another.
            if (r.VisitCount() == 0) {
                next = kSceneDrinkOrder;
                cut = false;
                rule = -1;
            } else if (r.Has(kHostessDressPending)) {
                next = kSceneDressChange;
                rule = -1;
            } else {
                rule = kSceneDressChange;
            }
        }
        if (rule == kSceneDressChange) {
            if (r.Has(kHostessImagePending)) {
                next = kSceneImageChangeOut;
                rule = -1;
            } else {
                rule = kSceneImageChangeOut;
            }
        }
        if (rule == kSceneImageChangeOut) {
            if (story(kStoryMailWaiting)) {
                next = kSceneMailFeeling;
                rule = -1;
            } else {
                rule = kSceneMailFeeling;
            }
        }
        if (rule == kSceneMailFeeling) {
            // These are the conditions of FindAccompanyingHostess: when they hold, the visit goes
            // straight to the drinks. Otherwise the successor from the scene setting stands.
            if (story(kStoryBStarted) && !r.Has(kHostessStoryBDone) && story(kStoryB1)) {
                next = kSceneDrinkOrder;
                cut = false;
            }
            rule = -1;
        }
        if (rule == kSceneFoodOrder) {
            // With no food chosen but a drink ordered, the waiter scene comes next. With neither,
            // the waiter's rule is applied at once without playing his scene, so the smoking scene
            // stored in drinkScene follows directly.
            if (ChosenCount() == 0) {
                if (drinkScene != kSceneSmokePlayer && drinkScene != kSceneSmokeHostess) {
                    next = kSceneOrderBoy;
                    cut = true;
                    rule = -1;
                } else {
                    rule = kSceneOrderBoy;
                }
            } else {
                rule = -1;
            }
        }
        switch (rule) {
        case kSceneSelectHostess:
            if (IsFreeVisit()) next = kSceneFreeGreeting1;
            break;
        case kSceneFashionCheck:
            // The scene that offers a present is skipped on a first visit and when the player has
            // nothing that can be given.
            if (r.VisitCount() == 0 || !PlayerCanGiveAnItem()) {
                next = kSceneDrinkOrder;
                cut = false;
            }
            break;
        case kScenePresent:
            if (ChosenCount() == 0) {
                next = kSceneDrinkOrder;
                cut = false;
            }
            break;
        case kSceneDrinkOrder: {
            // Stays on the smoking scene unless an item from 385 to 400 was chosen; the last such
            // item decides. Item 389 leads to kSceneMakeSake, while item 386 leads to toast B at
            // talk counter 0 and toast A later. The scene is stored, not played, because the food
            // order comes in between.
            int32_t scene = kSceneSmokePlayer;
            for (int32_t i = 0; i < ChosenCount(); ++i) {
                const uint16_t item = Chosen(i);
                if (item < 385 || item > 400) continue;
                scene = item == 389 || item == 390 ? kSceneMakeSake
                        : g_CabaretVisitBill.talkCounter == 0 ? kSceneToastB
                                                              : kSceneToastA;
            }
            drinkScene = scene;
            // No drink was chosen, so the reaction to one is skipped and the food order follows as
            // a cut.
            if (ChosenCount() == 0) {
                next = kSceneFoodOrder;
                cut = true;
            }
            break;
        }
        case kSceneOrderBoy:
            // The stored drink scene is played now and cleared, so it is not used for a second
            // round.
            next = drinkScene;
            drinkScene = kCabaretSceneNone;
            cut = false;
            break;
        case kSceneNormalTalk: {
            // The checks run in a fixed order: gaze, rumour, hostess order, image change, special
            // topic, and last the talk limit. Rumour is tried only when no gaze scene was taken,
            // because taking either marks the record; a rumour marked but not played would be
            // lost.
            const int32_t gaze = IsGazeTestDue() ? TakeGazeScene(h) : kCabaretSceneNone;
            const int32_t rumour = gaze == kCabaretSceneNone && IsRumourDue() ? TakeRumourScene(h) : kCabaretSceneNone;
            const CabaretHostessParam* p = CurrentHostessParam();
            bool decided = true;
            if (gaze != kCabaretSceneNone) {
                next = gaze;
            } else if (rumour != kCabaretSceneNone) {
                next = rumour;
            } else if ((flags & kCabaretOrderRolled) == 0 && p != nullptr &&
                       (((flags & kCabaretOrderB) == 0 && p->moneyB > 0) ||
                        ((flags & kCabaretOrderC) == 0 && p->moneyC > 0))) {
                // Entering this branch settles nothing yet: if both rolls fail, the later checks
                // must still run.
                decided = false;
                // Each open order gets its own roll of about 30 in 100. With both open, the chance
                // of some order is about 0.3 + 0.7 * 0.3 = 0.51. kCabaretOrderRolled is set only
                // when a roll succeeds, and while it is set no further order is rolled.
                if ((flags & kCabaretOrderB) == 0 && p->moneyB > 0 && Random15() % 100 < 30) {
                    flags |= kCabaretOrderRolled | kCabaretOrderB;
                    next = kSceneHostessOrder;
                    decided = true;
                } else if ((flags & kCabaretOrderC) == 0 && p->moneyC > 0 && Random15() % 100 < 30) {
                    flags |= kCabaretOrderRolled | kCabaretOrderC;
                    next = kSceneHostessOrder;
                    decided = true;
                }
            } else {
                decided = false;
            }
            // Only in club 2, with story word A1 set and the countdown at 0, and then in about 20
            // of 100 cases. Setting the countdown to 2 holds off the next change until it is back
            // at 0.
            if (!decided && param.club == 2 && story(kStoryA1) && r.ImageCountdown() == 0 && Random15() % 100 < 20) {
                r.SetImageCountdown(2);
                next = kSceneImageChangeIn;
                decided = true;
            }
            if (!decided && IsSpecialTopicDue(h, p)) {
                // ChooseNormalTalkTopic raises the counter before it tests for the special topic.
                // Stepping back here cancels that: at 3 the counter goes to 2, returns to 3 there,
                // and is still a multiple of 3, so the topic remains due.
                --g_CabaretVisitBill.talkCounter;
                decided = true;
            }
            if (!decided) {
                // A first visit ends after 3 talks, later ones after 6. On a later visit at n = 3,
                // the extension is offered if runningMoney covers the charge; otherwise the talk
                // ends. Once the offer has been made, n = 3 no longer stops the talk and it runs
                // on to 6.
                const uint16_t limit = r.VisitCount() == 0 ? 3 : 6;
                const uint16_t n = g_CabaretVisitBill.talkCounter;
                if (n >= limit) {
                    next = kSceneEndTalk;
                } else if (n != 0 && n % 3 == 0 && (flags & kCabaretExtensionOffered) == 0 && p != nullptr &&
                           g_CabaretVisitBill.runningMoney >= int32_t(p->charge)) {
                    flags |= kCabaretExtensionOffered;
                    next = kSceneEndCheck;
                } else if (!(n == 0 || n % 3 != 0 || (flags & kCabaretExtensionOffered) != 0)) {
                    next = kSceneEndTalk;
                }
            }
            break;
        }
        case kSceneEndCheck:
            // Choice 0 accepts the extension: another set is charged and the round starts again
            // with drinks. Any other choice follows the scene setting.
            if (choice == 0) {
                ChargeSetFee();
                next = kSceneDrinkOrder;
            }
            break;
        case kSceneEndTalk:
            // The result is stored before the refund and picks kSceneCard2 as the successor.
            specialEndingDue = IsSpecialEndingDue(h);
            RefundVisitCharges();
            if (specialEndingDue) next = kSceneCard2;
            break;
        case kSceneToastA:
        case kSceneToastB:
            // When a substitute opens a free visit, the smoking scene is left out and the first
            // free talk starts at once.
            next = IsFreeVisit() && freeSubstitute[0] != 0 ? kSceneFreeTalk1_1 : kSceneSmokePlayer;
            break;
        case kSceneMakeSake:
            // Making the drink comes before the toast, so the choice between toast A and B that
            // kSceneDrinkOrder made for other drinks is made here.
            next = g_CabaretVisitBill.talkCounter == 0 ? kSceneToastB : kSceneToastA;
            break;
        case kSceneSmokePlayer:
            // On a free visit the introductions go on and no gaze or rumour scene is taken. On a
            // normal visit either may be taken here, before the first topic.
            if (IsFreeVisit()) {
                next = kSceneFreeTalk1_1;
            } else if (IsGazeTestDue()) {
                next = TakeGazeScene(h);
            } else if (IsRumourDue()) {
                next = TakeRumourScene(h);
            }
            break;
        case kSceneFreeGreeting2:
            if (metOrSubstitute(0)) next = kSceneFreeBack;
            break;
        case kSceneFreeTalk2_1:
            // A helper already met, or a substitute, has no second line. The jump past
            // kSceneFreeTalk2_2 must therefore raise the hostess change itself, since that scene
            // is the other place that does so.
            if (metOrSubstitute(1)) {
                next = kSceneFreeGreeting3;
                flags |= kCabaretHostessChange;
            }
            break;
        case kSceneFreeTalk2_2: flags |= kCabaretHostessChange; break;
        case kSceneFreeTalk3_1:
            // At this point the third hostess is the current one; if she is known or replaced by a
            // substitute, her second line is skipped.
            if (metOrSubstitute(2)) next = kSceneFreeEnd;
            break;
        case kSceneFreeEnd:
            RefundVisitCharges();
            // The helper's card has priority and keeps the setting's successor. If only the third
            // hostess qualifies, the visit goes to kSceneFreeCard, and if neither does, to the
            // payment talk.
            if (!cardEligible(1)) next = !cardEligible(2) ? kSceneFreePaymentTalk : kSceneFreeCard;
            break;
        case kSceneFreeHelpCard:
            if (!cardEligible(2)) next = kSceneFreePaymentTalk;
            break;
        case kSceneFreeLeaveShop: {
            // Looks for at least one hostess of the protagonist's type who was there herself or
            // has story word 0 set. If there is none, the scene for having no choice follows as a
            // cut.
            bool any = false;
            for (int32_t i = 0; i < 3; ++i) {
                const CabaretHostessParam* p = param.Hostess(freeCast[i]);
                if (p != nullptr && p->type == GetCurrentProtagonist() &&
                    (freeSubstitute[i] == 0 || HostessStoryHolds(freeCast[i], kStoryServedFree)))
                    any = true;
            }
            if (!any) {
                next = kSceneFreeNoChoice;
                cut = true;
            }
            break;
        }
        default: break;
        }
    }
    if (currentScene == kSceneDressChange) {
        UnlockTrophy(16);
    } else {
        // Checks the ten odd item ids 1021, 1023 and so on up to 1039, and stops at the first one
        // missing.
        bool all = true;
        for (uint16_t item = 1021; item <= 1039 && all; item = uint16_t(item + 2)) all = HasInventoryItem(3, item) != 0;
        if (all) UnlockTrophy(19);
    }
    // The next scene has no talk yet; ChooseSceneTalk sets this flag again once it has picked one.
    flags &= ~kCabaretTalkChosen;
    nextScene = next;
    return cut;
}

// Picks the topic and updates the seen mask, group flags and talk counter with it, so each call
// uses up a talk. Story groups come first, then the special topic, then ordinary topics, or the
// closing topics once kHostessFinalReached is set. In the talk table, byte 0 is the topic count,
// bytes 1-12 are the first and last topic of six groups, and 13-15 are single topics.
uint16_t CActCabaretManager::ChooseNormalTalkTopic() {
    const int32_t h = param.currentHostess;
    const CabaretHostessParam* p = CurrentHostessParam();
    if (p == nullptr) return 0;
    HostessSaveRecord r = RecordOf(h);
    const uint8_t* t = p->talkTable;
    ++g_CabaretVisitBill.talkCounter;
    // A group opens when the record has its entry bit and its story word holds; an entry of 0 or
    // an entryWord of -1 asks for nothing. It then unlocks at the given affection, and the unlock
    // stays even if affection drops later.
    struct Group {
        uint64_t unlock, done, entry;
        int32_t entryWord;
        int32_t affection;
    };
    static constexpr Group kGroups[6] = {{0x8, 0x10, 0, -1, 0},          {0x40, 0x80, 0x20, -1, 32},
                                         {0x100, 0x200, 0, kStoryA1, 0}, {0x800, 0x1000, 0x400, -1, 0},
                                         {0x2000, 0x4000, 0, kStoryB1, 0}, {0x10000, 0x20000, 0x8000, -1, 0}};
    int32_t topic = -1;
    for (int32_t g = 0; g < 6 && topic < 0; ++g) {
        const Group& G = kGroups[g];
        if (G.entry != 0 && !r.Has(G.entry)) continue;
        if (G.entryWord >= 0 && !HostessStoryHolds(h, G.entryWord)) continue;
        const uint8_t first = t[1 + 2 * g], last = t[2 + 2 * g];
        // A group without topics counts as finished as soon as its entry conditions hold.
        // Otherwise the special topic and special ending, which wait for groups 4 and 5, could not
        // come due for a hostess who lacks one of them.
        if (first == 0xFF && last == 0xFF) {
            r.Set(G.unlock | G.done);
            continue;
        }
        if (r.Has(G.done)) continue;
        if (r.Affection() >= G.affection) r.Set(G.unlock);
        if (!r.Has(G.unlock)) continue;
        // Hands out the lowest unseen topic of the group and closes the group with its last one.
        // For topics 4 to 6 with 4 already seen, this call gives 5 and a later one gives 6 and
        // sets the done bit. The limit of 32 keeps the shift inside the seen mask.
        for (int32_t i = first; i <= last && i < 32; ++i) {
            if ((r.SeenMask() >> i) & 1u) continue;
            r.SetSeenMask(r.SeenMask() | (1u << i));
            if (i == last) r.Set(G.done);
            topic = i;
            break;
        }
    }
    // While a group from 1 to 5 is open, the counter is kept off multiples of 3, so
    // DecideNextScene neither offers an extension nor ends the talk in the middle of it. A counter
    // raised from 2 to 3 drops back to 2; once the last topic has set the done bit, 3 is allowed
    // to stand. Group 0 does not hold the counter back.
    bool running = false;
    for (int32_t g = 1; g < 6; ++g) running = running || (r.Has(kGroups[g].unlock) && !r.Has(kGroups[g].done));
    uint16_t& counter = g_CabaretVisitBill.talkCounter;
    if (running && counter != 0 && counter % 3 == 0) --counter;
    if (topic >= 0) return uint16_t(topic);
    if (IsSpecialTopicDue(h, p)) {
        // Counter 6 reaches the limit, so the talk ends after this topic. The used flag set below
        // also completes the three bits that IsSpecialEndingDue asks for.
        counter = 6;
        if (t[13] < 32) r.SetSeenMask(r.SeenMask() | (1u << t[13]));
        r.Set(kHostessSpecialUsed);
        return t[13];
    }
    // A hostess without a special topic is marked as if it had been used, so her special ending is
    // not held back by it.
    if (t[13] == 0xFF) r.Set(kHostessSpecialUsed);
    if (!r.Has(kHostessFinalReached)) {
        const int32_t n = std::min<int32_t>(t[0], 32);
        // Topics inside a group range or in bytes 13-15 have their own turn and must stay out of
        // the ordinary pool, both when picking and when resetting it.
        const auto reserved = [t](int32_t j) {
            for (int32_t g = 0; g < 6; ++g)
                if (t[1 + 2 * g] != 0xFF && j >= t[1 + 2 * g] && j <= t[2 + 2 * g]) return true;
            return j == t[13] || j == t[14] || j == t[15];
        };
        // Topics listed in the hostess's parameters keep their seen bit when the pool is reset, so
        // the reset does not bring them back.
        const auto kept = [p](int32_t j) {
            for (uint8_t k : p->topics)
                if (k == j) return true;
            return false;
        };
        // When no ordinary topic is left, the pool is opened again by clearing its seen bits,
        // except for kept ones. The loop below then starts over with the lowest free number. If
        // all of them are kept, nothing is found and topic 0 is returned.
        bool allUsed = true;
        for (int32_t j = 0; j < n; ++j) allUsed = allUsed && (((r.SeenMask() >> j) & 1u) != 0 || reserved(j));
        if (allUsed)
            for (int32_t j = 0; j < 32; ++j)
                if (!reserved(j) && !kept(j)) r.SetSeenMask(r.SeenMask() & ~(1u << j));
        for (int32_t j = 0; j < n; ++j) {
            if (((r.SeenMask() >> j) & 1u) != 0 || reserved(j)) continue;
            r.SetSeenMask(r.SeenMask() | (1u << j));
            return uint16_t(j);
        }
        return 0;
    }
    // With the final story reached, one talk fills the visit. Topic t[14] is marked as seen only
    // if t[15] exists to follow it on later visits; otherwise t[14] is repeated.
    counter = 6;
    if (t[14] < 32 && ((r.SeenMask() >> t[14]) & 1u) == 0) {
        if (t[15] != 0xFF) r.SetSeenMask(r.SeenMask() | (1u << t[14]));
        return t[14];
    }
    return t[15];
}

// Sets speaker, listener and talk number for currentScene. By default actor 1 speaks to actor 0,
// and the cases that need another speaker replace speakerId. The work has side effects such as
// charges, seen bits and cleared menu choices, so it must run once per scene; kCabaretTalkChosen
// marks that it is done.
void CActCabaretManager::ChooseSceneTalk() {
    const int32_t h = param.currentHostess;
    const CabaretHostessParam* p = CurrentHostessParam();
    HostessSaveRecord r = RecordOf(h);
    const auto story = [h](int32_t w) { return HostessStoryHolds(h, w); };
    listenerId = param.GetActorEntityId(0);
    speakerId = param.GetActorEntityId(1);
    const int32_t waiter = param.GetActorEntityId(2);
    const int32_t player = listenerId;
    // Walks two parallel lists and returns the talk of the first story word that holds, or -1. The
    // talks list must be at least as long as the words list.
    const auto firstOf = [&](std::initializer_list<int32_t> words, std::initializer_list<uint16_t> talks) -> int32_t {
        auto t = talks.begin();
        for (int32_t w : words) {
            if (story(w)) return *t;
            ++t;
        }
        return -1;
    };
    const auto roll3 = [](uint16_t base) { return uint16_t(base + Random15() % 3); };
    // Own and met tests of a free-visit hostess, made for the hostess herself: the current one is the first
    // of the free cast until the change of hostess makes her the third.
    const auto castSlotOf = [this](int32_t fh) {
        for (int32_t i = 0; i < 3; ++i)
            if (freeCast[i] == fh) return i;
        return -1;
    };
    const auto isOwn = [this](int32_t fh, int32_t slot) {
        const CabaretHostessParam* fp = param.Hostess(fh);
        return fp != nullptr && fp->type == GetCurrentProtagonist() && (slot < 0 || freeSubstitute[slot] == 0) &&
               HostessStoryHolds(fh, kStoryOwn);
    };
    const auto isMet = [](int32_t fh) { return MetBit() != 0 && RecordOf(fh).Has(MetBit()); };
    // Picks from kFreeTalks by line, row and acquaintance. For protagonist 0, the second line (1)
    // of the current hostess (row 0) when already met gives column 1, kind 1, which is talk 13.
    // Row 1 is the helper, who sits in cast slot 1.
    const auto freeTalk = [&](int32_t line, int32_t row) {
        const int32_t fh = row == 0 ? h : param.helpHostess;
        const int32_t slot = row == 0 ? castSlotOf(h) : 1;
        const int32_t kind = isOwn(fh, slot) ? 2 : isMet(fh) ? 1 : 0;
        const uint16_t talk = kFreeTalks[ProtagonistRow()][line + 2 * row][kind];
        // The met bit is set with the second line and after kind is worked out. Set with the first
        // line, it would make DecideNextScene treat a new hostess as known and skip her second
        // line.
        if (line == 1 && MetBit() != 0 && GetHostessRecordBytes(fh) != nullptr) RecordOf(fh).Set(MetBit());
        return talk;
    };
    // Greetings come in threes: new, met, own. Greeting k = 2 gives 6, 7 or 8.
    const auto freeGreeting = [&](int32_t k) {
        return uint16_t(isOwn(h, castSlotOf(h)) ? 3 * k + 2 : isMet(h) ? 3 * k + 1 : 3 * k);
    };
    uint16_t talk = kCabaretNoTalk;
    switch (currentScene) {
    case kSceneSelectHostess:
        talk = 0;
        speakerId = waiter;
        break;
    case kSceneGreeting: {
        int32_t t = -1;
        if (r.VisitCount() == 0) t = 32;
        // An unfinished story A is asked before story B here, while the greeting at the table asks
        // B first. Without a story word that holds, one of talks 33-35 is rolled.
        if (t < 0 && story(kStoryAStarted) && !r.Has(kHostessStoryADone)) t = firstOf({7, 8, 9}, {36, 37, 38});
        if (t < 0 && story(kStoryBStarted) && !r.Has(kHostessStoryBDone)) t = firstOf({12, 13}, {39, 40});
        talk = t >= 0 ? uint16_t(t) : roll3(33);
        break;
    }
    case kSceneSitGreeting: {
        int32_t t = -1;
        if (r.VisitCount() == 0) t = 41;
        if (t < 0 && story(kStoryBStarted) && !r.Has(kHostessStoryBDone)) t = firstOf({11, 12, 13}, {48, 49, 50});
        if (t < 0 && story(kStoryAStarted) && !r.Has(kHostessStoryADone)) t = firstOf({7, 8, 9}, {45, 46, 47});
        talk = t >= 0 ? uint16_t(t) : roll3(42);
        break;
    }
    case kSceneFashionCheck: {
        int32_t s = 0;
        for (int32_t slot = 3; slot <= 5; ++slot) {
            // The player's three worn accessories are valued by the hostess's own list first and
            // the common list second. Values are signed bytes, so they can lower the sum, and an
            // accessory on neither list adds nothing.
            const InventoryEntry* e = GetInventorySlot(1, slot, 4);
            if (e == nullptr || e->item == 0 || p == nullptr) continue;
            const CabaretItemValue* v = FindValue(p->accessories, e->item);
            if (v == nullptr) v = FindValue(param.common.accessories, e->item);
            if (v != nullptr) s += int8_t(v->value);
        }
        // A sum of 6 + 5 = 11 gives talk 56 and a step limited to 4; a sum of -5 gives talk 55 and
        // a step of -4. The step is only stored here, and affection changes when the script sends
        // command 17.
        talk = s >= 10 ? 56 : s >= 4 ? 51 : s > 0 ? 52 : s == 0 ? 53 : s >= -3 ? 54 : 55;
        fashionHeartStep = int8_t(std::clamp(s, -4, 4));
        break;
    }
    case kScenePresent:
        // The old choices are cleared so that the count DecideNextScene reads afterwards belongs
        // to this menu alone.
        GetTalkMenuChoices().Clear();
        talk = 1;
        speakerId = player;
        break;
    case kScenePresentReaction: {
        talk = 59;
        if (p == nullptr) break;
        int32_t own = -1;
        const CabaretItemValue* match = nullptr;
        uint8_t pairValue = 0;
        bool pair = false;
        uint16_t item = 0;
        // The first chosen item with a value decides. The hostess's own presents and item ranges
        // are searched before the common ones, so her taste overrides the general one. Only a hit
        // in her own present list sets own, which is the bit number in PresentMask.
        for (int32_t c = 0; c < ChosenCount() && match == nullptr && !pair; ++c) {
            item = Chosen(c);
            for (int32_t j = 0; j < p->presents.count && j < 64; ++j)
                if (p->presents.entries[j].item == item) {
                    match = &p->presents.entries[j];
                    own = j;
                    break;
                }
            if (match != nullptr) break;
            for (int32_t j = 0; j < p->presentPairs.count && j < 24 && !pair; ++j)
                if (item >= p->presentPairs.entries[j].first && item <= p->presentPairs.entries[j].second) {
                    pair = true;
                    pairValue = p->presentPairs.entries[j].value;
                }
            if (pair) break;
            match = FindValue(param.common.presents, item);
            if (match != nullptr) break;
            for (int32_t j = 0; j < param.common.presentPairs.count && j < 24 && !pair; ++j)
                if (item >= param.common.presentPairs.entries[j].first &&
                    item <= param.common.presentPairs.entries[j].second) {
                    pair = true;
                    pairValue = param.common.presentPairs.entries[j].value;
                }
        }
        if (match == nullptr && !pair) break;
        const uint8_t v = match != nullptr ? match->value : pairValue;
        presentItem = item;
        // Values 0 and 1 from her own list work once: a second gift of the same item gives talk
        // 62. Values 0 to 4 otherwise give talks 57 to 61, and 5 gives 63.
        if (v < 2 && own >= 0 && ((r.PresentMask() >> own) & 1u) != 0) {
            talk = 62;
        } else if (v >= 5) {
            talk = v == 5 ? 63 : 59;
        } else {
            if (v < 2 && own >= 0) {
                r.SetPresentMask(r.PresentMask() | (uint64_t(1) << own));
                if (v == 0) {
                    // An outfit present resets costume, colour and accessories first, so nothing
                    // is left from an earlier one if this item fills only some of them.
                    costume = colour = 0xFF;
                    accessoryMask = 0;
                    for (const CabaretDressEntry& d : param.common.dresses)
                        if (d.item == item) {
                            costume = d.costume;
                            colour = d.colour;
                        }
                    for (const CabaretAccessoryMask& a : param.common.accessoryMasks)
                        if (a.item == item && item != 0) accessoryMask = a.mask;
                }
            }
            talk = uint16_t(57 + v);
        }
        break;
    }
    case kSceneDrinkOrder:
    case kSceneFoodOrder:
        GetTalkMenuChoices().Clear();
        talk = currentScene == kSceneDrinkOrder ? (g_CabaretVisitBill.talkCounter == 0 ? 64 : 65)
                                                : (g_CabaretVisitBill.talkCounter == 0 ? 71 : 72);
        break;
    case kSceneDrinkReaction:
    case kSceneFoodReaction: {
        const bool drink = currentScene == kSceneDrinkReaction;
        const TalkMenuChoices& menu = GetTalkMenuChoices();
        // The random meter gain of the last chosen item on the common menu.
        int32_t lo = 0, hi = 0;
        // With several items chosen, the range of the last one found on the common menu is used.
        for (int32_t c = 0; c < ChosenCount(); ++c)
            for (int32_t j = 0; j < param.common.menu.count && j < 20; ++j)
                if (param.common.menu.entries[j].item == Chosen(c)) {
                    lo = param.common.menu.entries[j].first;
                    hi = param.common.menu.entries[j].second;
                }
        const int32_t x = Random15();
        // Spreads the random number over the range and drops the fraction. With a range of 10 to
        // 20, x = 16383 gives 10 + 4 = 14, and 20 needs x = 32767.
        meterGain = int16_t(meterGain + lo + int32_t(float(x) / 32767.0f * float(hi - lo)));
        ChargeMenu(menu.totalPrice, !drink);
        if (drink) orderedItem = menu.firstChosen;
        talk = drink ? 68 : 75;
        if (p == nullptr) break;
        // The first chosen item on her own list with a value other than 0xFF sets the reaction.
        // Drink values 0, 1, 3 and 4 have their own talks and the rest share 68. Food values up to
        // 4 give 73 + value, and larger ones are the talk number itself: 2 gives 75, 90 gives 90.
        for (int32_t c = 0; c < ChosenCount(); ++c) {
            const CabaretItemValue* v = FindValue(drink ? p->drinks : p->foods, Chosen(c));
            if (v == nullptr || v->value == 0xFF) continue;
            if (drink)
                talk = v->value == 0 ? 66 : v->value == 1 ? 67 : v->value == 3 ? 69 : v->value == 4 ? 70 : 68;
            else
                talk = v->value <= 4 ? uint16_t(73 + v->value) : v->value;
            break;
        }
        break;
    }
    case kSceneOrderBoy: talk = 78; break;
    case kSceneNormalTalk: talk = ChooseNormalTalkTopic(); break;
    case kSceneEndCheck:
        talk = 2;
        speakerId = player;
        break;
    case kSceneEndTalk: talk = choice == 1 ? 88 : 89; break;
    case kScenePaymentTalk:
    case kSceneFreePaymentTalk:
        talk = 1;
        speakerId = waiter;
        break;
    case kSceneLeaveShop:
    case kSceneFreeLeaveShop: {
        const int32_t a = r.Affection();
        // A free visit comes first, then the final or special ending, and only then affection. The
        // limits are exclusive: 60 still gives 100, and 61 gives 101.
        talk = IsFreeVisit() ? 106
               : r.Has(kHostessFinalReached) || IsSpecialEndingDue(h) ? 102
               : a > 60 ? 101 : a > 40 ? 100 : a > 20 ? 99 : 98;
        break;
    }
    case kSceneGazeIn: talk = r.Has(kHostessGaze56) ? 110 : 109; break;
    case kSceneRumourIn: talk = 108; break;
    case kSceneRumour: {
        const int32_t n = choice;
        // A rumour not yet heard plays talk n and is marked; hearing it again plays n + 11. Rumour
        // 3 gives talk 3 the first time and 14 after that.
        if (n >= 0 && n < 64 && ((r.RumourMask() >> n) & 1u) == 0) {
            r.SetRumourMask(r.RumourMask() | (uint64_t(1) << n));
            talk = uint16_t(n);
        } else {
            talk = uint16_t(n + 11);
        }
        speakerId = param.CastA(2, h);
        break;
    }
    case kSceneToastA: talk = 79; break;
    case kSceneToastB: talk = 80; break;
    case kSceneMakeSake: talk = 81; break;
    case kSceneDrinkPlayer: talk = 86; break;
    case kSceneDrinkHostess: talk = 87; break;
    case kSceneCard1:
    case kSceneFreeCard: talk = 82; break;
    case kSceneCard2: talk = 83; break;
    case kSceneSmokePlayer: talk = 84; break;
    case kSceneSmokeHostess: talk = 85; break;
    case kSceneAccompanyBack: talk = 107; break;
    case kSceneDressChange: talk = 113; break;
    case kSceneHostessOrder:
        talk = (flags & kCabaretOrderB) != 0 ? 114 : (flags & kCabaretOrderC) != 0 ? 115 : kCabaretNoTalk;
        break;
    case kSceneMailFeeling: {
        int32_t keys = 0;
        while (keys < 5 && r.Has(kHostessMailKey0 << keys)) ++keys;
        // Keys count only as an unbroken run from key 0. With keys 0, 1 and 3 set the run is 2
        // long, which gives talk 117.
        talk = uint16_t(115 + keys);
        break;
    }
    case kSceneImageChangeIn: {
        if (p == nullptr) break;
        const uint8_t current = GetHostessCurrentImage(h);
        // Counts how many of the five images are ruled out from the start, because she wears them
        // or they were used before. If all five are, the used mask is cleared; otherwise the loop
        // below would find nothing and the old choice would be repeated.
        int32_t skipped = 0;
        while (skipped < 5 && (p->extra[skipped] == current || ((r.UsedImageMask() >> skipped) & 1u) != 0)) ++skipped;
        if (skipped == 5) r.SetUsedImageMask(0);
        for (int32_t j = 0; j < 5; ++j)
            if (p->extra[j] != current && ((r.UsedImageMask() >> j) & 1u) == 0) {
                // The choice is saved in the record because kSceneImageChangeOut builds its talk
                // from it. If she wears image 1 and image 0 is used up, 2 is picked: talk 2 now
                // and talk 7 then.
                r.SetLastImageChoice(uint8_t(j));
                r.SetUsedImageMask(uint8_t(r.UsedImageMask() | (1u << j)));
                break;
            }
        talk = r.LastImageChoice();
        speakerId = param.CastB(1, h);
        break;
    }
    case kSceneImageChangeOut:
        talk = uint16_t(5 + r.LastImageChoice());
        speakerId = param.CastB(1, h);
        break;
    case kSceneFreeGreeting1:
        talk = freeGreeting(0);
        speakerId = param.CastB(0, h);
        break;
    case kSceneFreeGreeting2:
        talk = freeGreeting(1);
        speakerId = param.CastB(0, param.helpHostess);
        break;
    case kSceneFreeGreeting3:
        talk = freeGreeting(2);
        speakerId = param.CastB(0, h);
        break;
    case kSceneFreeTalk1_1:
    case kSceneFreeTalk3_1:
        talk = freeTalk(0, 0);
        speakerId = param.CastB(0, h);
        break;
    case kSceneFreeTalk1_2:
    case kSceneFreeTalk3_2:
        talk = freeTalk(1, 0);
        speakerId = param.CastB(0, h);
        break;
    case kSceneFreeTalk2_1:
        talk = freeTalk(0, 1);
        speakerId = param.CastB(0, param.helpHostess);
        break;
    case kSceneFreeTalk2_2:
        talk = freeTalk(1, 1);
        speakerId = param.CastB(0, param.helpHostess);
        break;
    case kSceneFreeBack:
        talk = 9;
        speakerId = param.CastB(0, h);
        break;
    case kSceneFreeToast3:
        talk = 46;
        speakerId = param.CastB(0, h);
        break;
    case kSceneFreeEnd: talk = 89; break;
    case kSceneFreeHelpCard:
        talk = 82;
        speakerId = param.GetActorEntityId(3);
        break;
    case kSceneFreeNoChoice:
        talk = 3;
        speakerId = player;
        break;
    default: break;
    }
    talkNumber = talk;
    flags |= kCabaretTalkChosen;
}

void CActCabaretManager::ChooseFreeVisitHostesses() {
    // Without a club, param.club must not be used as an index into kFreeCast.
    if (!param.HasClub()) return;
    for (int32_t i = 0; i < 3; ++i) {
        freeCast[i] = kFreeCast[ProtagonistRow()][param.club][i];
        freeSubstitute[i] = 0;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t h = freeCast[i];
        if (h < 7 || h > 9) continue;
        const Substitute& s = kSubstitutes[h - 7];
        // A raised hostess whose present flag is set appears herself. Otherwise her cast ids are
        // replaced, and freeSubstitute tells the later rules to ignore her record and cards.
        if (CScenarioState::TestNamedFlag(s.presentFlag, 1) != 0) continue;
        param.SetCastEntityIds(h, s.castA, s.castB);
        freeSubstitute[i] = 1;
    }
    // The story word is up while SelectCurrentHostess runs. For a substitute it is taken down
    // right afterwards and the costume flag is raised in its place, since the real hostess is not
    // there. The helper below is handled the same way with her own word.
    SetHostessStory(freeCast[0], kStoryCurrent, 1);
    SelectCurrentHostess();
    if (freeSubstitute[0] != 0) {
        SetHostessStory(freeCast[0], kStoryCurrent, 0);
        CScenarioState::SetNamedFlag(kSubstitutes[freeCast[0] - 7].costumeFlag, 1);
    }
    param.SelectHelpHostess(freeCast[1]);
    SetHostessStory(freeCast[1], kStoryHelp, 1);
    if (freeSubstitute[1] != 0) {
        SetHostessStory(freeCast[1], kStoryHelp, 0);
        CScenarioState::SetNamedFlag(kSubstitutes[freeCast[1] - 7].costumeFlag, 1);
    } else {
        // Only a helper who appears herself gets her voice loaded.
        CabaretLoadFreeHostessVoice(*this, freeCast[1]);
    }
    meterGain = 200;
}

void CActCabaretManager::ApplyPendingHostessChange() {
    if ((flags & kCabaretHostessChange) == 0) return;
    // The old id must be read before SelectCurrentHostess makes the third hostess the current one;
    // afterwards it could no longer be passed on for the one who leaves.
    const int32_t oldId = param.GetActorEntityId(1);
    if (freeSubstitute[0] != 0 && freeCast[0] >= 7 && freeCast[0] <= 9)
        CScenarioState::SetNamedFlag(kSubstitutes[freeCast[0] - 7].costumeFlag, 0);
    else
        SetHostessStory(param.currentHostess, kStoryCurrent, 0);
    // Mirrors the start of the visit for cast slot 2: the word is raised, the hostess selected,
    // and for a substitute the word is swapped for the costume flag. What marked the first hostess
    // has been taken down above, so two are not marked as current together.
    SetHostessStory(freeCast[2], kStoryCurrent, 1);
    SelectCurrentHostess();
    if (freeSubstitute[2] != 0 && freeCast[2] >= 7 && freeCast[2] <= 9) {
        SetHostessStory(freeCast[2], kStoryCurrent, 0);
        CScenarioState::SetNamedFlag(kSubstitutes[freeCast[2] - 7].costumeFlag, 1);
    }
    // The wanderer manager re-creates both hostesses, the one leaving and the one arriving.
    if (auto* wanderers = dynamic_cast<EntityManagementMethod*>(GetActionById(40))) {
        wanderers->OnRecordedCreate(uint32_t(oldId), 1);
        wanderers->OnRecordedCreate(uint32_t(param.GetActorEntityId(1)), 1);
    }
    // Cleared even when action 40 is absent, so the change is made once for each request.
    flags &= ~kCabaretHostessChange;
}

// Works in two steps: the first switch holds commands that need no running cabaret, and the second
// is reached only with a manager. Unknown commands and refused values do nothing, and the result
// is 1 in every case.
int32_t CabaretCommand(int32_t sub, int32_t value, int32_t a, int32_t b, int32_t c) {
    CActCabaretManager* m = GetCabaretManager();
    // Fetches the heart action and creates it if it is not there yet, so a change in affection is
    // not lost for lack of it.
    const auto heart = []() {
        auto* h = dynamic_cast<CActCabaretHeart*>(GetActionById(kCabaretHeartActionId));
        if (h == nullptr) h = dynamic_cast<CActCabaretHeart*>(CreateAction(kCabaretHeartActionId, nullptr));
        return h;
    };
    // A fade still on its way to its target is left alone; commands 9 and 10 are then dropped, not
    // queued.
    const bool fadeRunning = g_ScreenFade.mode != 0 && g_ScreenFade.alpha != g_ScreenFade.target;
    switch (sub) {
    case 1:
        if (CActCabaretHeart* h = heart()) h->ChangeAffection(value);
        return 1;
    case 9:
        if (!fadeRunning) ScreenFadeStart(value * 60, 1.0f, kScreenFadeDefaultPriority);
        return 1;
    case 10:
        if (!fadeRunning) ScreenFadeStart(value * 60, 0.0f, kScreenFadeDefaultPriority);
        return 1;
    case 11: {
        if (auto* h = dynamic_cast<CActCabaretHeart*>(GetActionById(kCabaretHeartActionId))) {
            h->ChangeAffection(value);
            return 1;
        }
        // Without a heart action the record is changed directly, for the hostess whose current
        // word is set. The new level is kept between 0 and MaxAffection: 30 + 5 with a maximum of
        // 32 gives 32. If no hostess is flagged, the index yields no record and nothing happens.
        uint8_t* bytes = GetHostessRecordBytes(FindFlaggedCurrentHostess());
        if (bytes == nullptr) return 1;
        HostessSaveRecord r(bytes);
        int32_t level = r.Affection() + value;
        if (level < 0) level = 0;
        if (level > r.MaxAffection()) level = r.MaxAffection();
        r.SetAffection(level);
        return 1;
    }
    default: break;
    }
    if (m == nullptr) return 1;
    switch (sub) {
    case 0: m->SelectCurrentHostess(); break;
    case 2:
    case 3:
        // The role is checked before either look call, and the angles are narrowed to signed
        // bytes.
        if (value < 0 || value >= kCabaretRoles) break;
        if (sub == 2) CabaretSetScriptEyeLook(*m, value, int8_t(a), int8_t(b), int8_t(c));
        else CabaretSetScriptHeadLook(*m, value, int8_t(a), int8_t(b));
        break;
    case 4: m->ResetToSceneCamera(); break;
    case 5: m->choice = int16_t(value); break;
    // Commands 6, 7 and 12 only leave a request; DecideNextScene picks it up when the current
    // scene closes. If several arrive before that, the last one counts.
    case 6: m->forcedNextScene = kSceneGaze; break;
    case 7: m->forcedNextScene = kSceneRumourIn; break;
    case 8: m->PayBill(); break;
    case 12: m->forcedNextScene = kSceneNull; break;
    case 13: m->flags |= kCabaretMoveToPlayer; break;
    case 14: m->SelectPanCamera(value); break;
    case 15: m->SelectPairCamera(value); break;
    case 16:
        if (value >= 0 && value < 32) m->scriptBytes[value] = int8_t(a);
        break;
    case 17:
        // Applies the step that ChooseSceneTalk worked out in the fashion check, so that scene's
        // talk must have been chosen before the script sends this.
        if (CActCabaretHeart* h = heart()) h->ChangeAffection(m->fashionHeartStep);
        break;
    case 18: m->ChooseFreeVisitHostesses(); break;
    case 19:
        if (value == 0 || value == 1) m->ChargeHostessOrder(value);
        break;
    case 20:
        // Uses the same list of images that kSceneImageChangeIn chooses from. A missing hostess or
        // an index outside 0-7 leaves the image unchanged.
        if (const CabaretHostessParam* p = m->CurrentHostessParam(); p != nullptr && value >= 0 && value < 8)
            m->image = p->extra[value];
        break;
    case 21: m->SetLightSet(value); break;
    default: break;
    }
    return 1;
}
