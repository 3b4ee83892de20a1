// The money rules of the table: settling the human's hands, the dealer's line and sounds for the round, the
// duel's score and prize, the hand popups, the charms and the records.
#include "src/minigame/13BlackJack/blackjack_manager.h"

#include "src/item_inventory.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_dealer_talk.h"
#include "src/minigame/13BlackJack/blackjack_hand.h"
#include "src/minigame/13BlackJack/blackjack_player.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/minigame/13BlackJack/blackjack_table_hud.h"
#include "src/minigame/13BlackJack/blackjack_camera.h"
#include "src/minigame/13BlackJack/blackjack_game_menu.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

namespace mng_blackjack {

namespace {
constexpr int32_t kBJShopKindItems = 4;
constexpr int32_t kBJShopItemUse = 0x420001;
constexpr int32_t kBJItemWindowLayer = 0x3000;
constexpr int32_t kBJFlagGoal1000 = 1375;
constexpr int32_t kBJFlagGoal2000 = 1376;
constexpr int32_t kBJFlagGoalMet = 1393;
constexpr int32_t kBJFlagGoalMissed = 1394;
constexpr uint32_t kBJCueWin = 0x145000B;
constexpr uint32_t kBJCueWinCrowd = 0x1450015;
constexpr uint32_t kBJCueBlackjack = 0x145000C;
constexpr uint32_t kBJCueBlackjackCrowd = 0x1450016;
constexpr uint32_t kBJCueTie = 0x145000D;
constexpr uint32_t kBJCueLoss = 0x145000E;
constexpr uint32_t kBJCueLossCrowd = 0x1450014;

// The product is taken in float and the conversion drops the fraction, so a bet of 5 at a rate of
// 1.5 pays 7.
uint32_t BJTimes(uint32_t bet, float rate) { return uint32_t(float(bet) * rate); }
bool BJNamedFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
// Course 1 pays 2500 and course 3 pays 4000; 2 and whatever else arrives fall through to 2000.
uint32_t BJDuelPrize(int32_t course) { return course == 1 ? 2500 : (course == 3 ? 4000 : 2000); }
}  // namespace

void CBJManager::PayHeld(CPlayerBase* player, uint32_t amount) { player->AddWinnings(amount); }

void CBJManager::WinVoice() {
    if (human != nullptr) human->PlayVoice(kBJVoiceHandWon);
}
void CBJManager::LossVoice() {
    if (human != nullptr) human->PlayVoice(kBJVoiceHandLost);
}

// Counts one settled hand towards the duel and does nothing in the other modes. Ties do not come
// here, so they move neither side's score.
void CBJManager::DuelBookkeeping(bool won) {
    if (BJMode != BJ_MODE_DUEL) return;
    uint8_t& count = won ? duelWins : duelLosses;
    // The count goes out before it is raised, as a zero-based place: the first win sends 0 and the
    // third sends 2, which fits the HUD's three anchors per side.
    hud->SetScore(won ? 1u : 2u, uint32_t(count));
    hud->Raise(kHudDuelScore);
    ++count;
    // The third win or loss stays silent here, because PresentResult speaks the closing line of
    // the duel.
    if (count < 3) Say(kTalkResult, won ? 5 : 0);
}

// Pays a win in two parts: the payout at the mode's rate, and the stake, which goes back once for
// a plain hand and twice for a doubled one.
void CBJManager::SettleWin(CPlayerBase* player) {
    player->SetResult(kResultWon);
    player->ClearOption(kOptInsured);
    // Copied before the stake calls, so the rate applies to the wagered amount whatever those
    // calls do to the chips.
    const uint32_t bet = player->chips.bet;
    uint32_t payout = 0;
    if (player->TestHandState(kHandDoubled) != 0) {
        payout = BJTimes(bet, doubledWinRate);
        player->ReturnStake(0);
    } else {
        payout = BJTimes(bet, winRate);
    }
    PayHeld(player, payout);
    player->ReturnStake(0);
    // The net holds the payout without the stake, which StateSettle keeps apart in BJRoundStake.
    // It is added, not assigned, so the second hand of a split joins the first.
    BJRoundNet += int32_t(payout);
    DuelBookkeeping(true);
    WinVoice();
}

// No chips move here: the stake is simply not returned, and only the round's net goes down. A
// doubled bet of 100 takes off 200.
void CBJManager::SettleLoss(CPlayerBase* player) {
    player->SetResult(kResultLost);
    player->ClearOption(kOptInsured);
    const int32_t bet = int32_t(player->chips.bet);
    BJRoundNet -= player->TestHandState(kHandDoubled) != 0 ? 2 * bet : bet;
    DuelBookkeeping(false);
    LossVoice();
}

// A tie leaves BJRoundNet as it is and adds nothing to the duel score.
void CBJManager::SettlePush(CPlayerBase* player) {
    player->SetResult(kResultTied);
    player->ClearOption(kOptInsured);
    // A tied hand gets back its own stake only: the bet, twice when it was doubled. The split stake belongs
    // to the other hand, which is settled by itself.
    player->ReturnStake(0);
    if (player->TestHandState(kHandDoubled) != 0) player->ReturnStake(0);
    if (BJMode == BJ_MODE_DUEL) Say(kTalkResult, 2);
}

// Settles the hand that is current, so the caller selects it first. The first matching rule
// decides: surrender, six cards, dealer blackjack, own blackjack, own bust, dealer bust, then the
// totals. Moving a test changes who gets paid.
void CBJManager::SettleHand(CPlayerBase* player, CDealer* table) {
    if (player == nullptr || table == nullptr) return;
    CHand& hand = player->CurrentHand();
    // The comparisons below read the total field directly, so it is brought up to date first.
    hand.UpdateTotal();
    const uint32_t bet = player->chips.bet;
    // A surrendered hand leaves without a result, a voice or a duel score. Outside a duel,
    // PresentResult stays quiet for the same option.
    if (player->TestOption(kOptSurrendered) != 0) {
        BJRoundNet = -int32_t(bet);
        player->ReturnStake(1);
        return;
    }
    // Six cards without a bust win before the dealer is looked at, so they beat even a dealer
    // blackjack. The bust test keeps out a hand that its sixth card took over 21.
    if (hand.TestState(kHandSixCards) != 0 && hand.TestState(kHandBust) == 0) {
        player->SetResult(kResultWon);
        player->ClearOption(kOptInsured);
        uint32_t payout = 0;
        if (hand.TestState(kHandDoubled) != 0) {
            payout = BJTimes(bet, doubledWinRate);
            player->ReturnStake(0);
        } else {
            payout = BJTimes(bet, winRate);
        }
        player->ReturnStake(0);
        PayHeld(player, payout);
        BJRoundNet += int32_t(payout);
        DuelBookkeeping(true);
        WinVoice();
        return;
    }
    // A blackjack is the deal's two cards; after a split neither hand is one, whatever it totals.
    const bool playerBlackjack = player->TestOption(kOptBlackjack) != 0 && player->TestRequest(kReqSplit) == 0;
    // Each branch in here ends the settling, so the totals are not compared: an uninsured 21 made
    // of three cards loses to the dealer's blackjack.
    if (table->TestFlags(kDealerBlackjack) != 0) {
        // Insurance is tested before the player's own blackjack, so an insured blackjack is paid
        // at insuranceRate and does not count as a tie.
        if (player->TestOption(kOptInsured) != 0) {
            player->SetResult(kResultWon);
            PayHeld(player, BJTimes(bet, insuranceRate));
            DuelBookkeeping(true);
            WinVoice();
        } else if (playerBlackjack) {
            SettlePush(player);
        } else {
            SettleLoss(player);
        }
        return;
    }
    // The dealer's blackjack has been ruled out above, so this one cannot be a tie and takes its
    // own rate.
    if (playerBlackjack) {
        player->SetResult(kResultWon);
        player->ClearOption(kOptInsured);
        const uint32_t payout = BJTimes(bet, blackjackRate);
        PayHeld(player, payout);
        player->ReturnStake(0);
        BJRoundNet += int32_t(payout);
        DuelBookkeeping(true);
        WinVoice();
        return;
    }
    // The player's bust is tested before the dealer's, so when both go over, say 24 against 25,
    // the player still loses.
    if (hand.TestState(kHandBust) != 0 || hand.total > 21) {
        SettleLoss(player);
        return;
    }
    if (table->TestHandState(kHandBust) != 0) {
        SettleWin(player);
        return;
    }
    // Neither side has bust by now, so the higher total wins: 19 against 18 is a win, 18 against
    // 18 a tie.
    const uint32_t dealerTotal = table->VisibleTotal();
    if (hand.total > dealerTotal) {
        SettleWin(player);
    } else if (hand.total < dealerTotal) {
        SettleLoss(player);
    } else {
        SettlePush(player);
    }
}

// Picks the dealer's line, the cues and the banner from the results stored in the hands, so it
// must run after SettleHand has handled each of them. In a duel it stays silent until one side has
// three.
void CBJManager::PresentResult() {
    if (BJMode == BJ_MODE_DUEL) {
        if (duelWins >= 3) {
            // StateSettle compares this with 2 to decide whether the win/lose panel comes up at
            // the end of a duel.
            duelOutcome = 2;
            Say(kTalkResult, 6);
            Cue(kBJCueWin);
            hud->ShowResult(0);
            const uint32_t prize = BJDuelPrize(duelCourse);
            // Replaces the net of the last hand, because in a duel the panel prints BJRoundNet as
            // the winnings.
            BJRoundNet = int32_t(prize);
            human->AddWinnings(prize);
            human->sessionTotal = human->sessionTotal + prize > kBJRecordCap ? kBJRecordCap : human->sessionTotal + prize;
        } else if (duelLosses >= 3) {
            duelOutcome = 1;
            Say(kTalkResult, 1);
            Cue(kBJCueLoss);
            hud->ShowResult(1);
        }
        return;
    }
    if (human->TestRequest(kReqSplit) != 0) {
        const int32_t r0 = human->hands[0].result, r1 = human->hands[1].result;
        const bool c0 = human->hands[0].TestState(kHandSixCards) != 0, c1 = human->hands[1].TestState(kHandSixCards) != 0;
        // A hand that neither won nor tied counts in neither sum. One win beside a tie is still
        // won == 1, and one tie beside a loss is tied == 1.
        const int32_t won = (r0 == kResultWon) + (r1 == kResultWon);
        const int32_t tied = (r0 == kResultTied) + (r1 == kResultTied);
        if (won == 2) {
            Say(kTalkResult, c0 && c1 ? 13 : (c0 || c1 ? 12 : 10));
        } else if (won == 1) {
            Say(kTalkResult, c0 || c1 ? 14 : 9);
        } else if (tied == 2) {
            Say(kTalkResult, 3);
        } else if (tied == 1) {
            Say(kTalkResult, 4);
        } else {
            Say(kTalkResult, 11);
        }
        // The sounds follow the better hand: one win is enough for the winning cues, even when the
        // other hand lost.
        if (won > 0) {
            Cue(kBJCueWin);
            Cue(kBJCueWinCrowd);
        } else if (tied > 0) {
            Cue(kBJCueTie);
        } else {
            Cue(kBJCueLoss);
            Cue(kBJCueLossCrowd);
        }
        // The HUD's codes are 0 for won, 1 for lost and 2 for the rest, the same numbers that
        // ShowResult takes.
        auto code = [](int32_t r) { return r == kResultWon ? 0 : (r == kResultLost ? 1 : 2); };
        hud->SetSplitResult(uint32_t(code(r0)), 0);
        hud->SetSplitResult(uint32_t(code(r1)), 1);
        hud->Raise(kHudSplitBanner);
        return;
    }
    if (human->TestOption(kOptSurrendered) != 0) return;
    const CHand& h = human->hands[0];
    if (h.result == kResultLost) {
        Say(kTalkResult, 7);
        hud->ShowResult(1);
        Cue(kBJCueLoss);
        Cue(kBJCueLossCrowd);
    } else if (h.result == kResultTied) {
        Say(kTalkResult, 3);
        hud->ShowResult(2);
        Cue(kBJCueTie);
    } else if (human->TestOption(kOptBlackjack) != 0 && dealer->TestFlags(kDealerBlackjack) == 0) {
        Say(kTalkResult, 8);
        hud->ShowResult(0);
        Cue(kBJCueBlackjack);
        Cue(kBJCueBlackjackCrowd);
    } else if (dealer->TestFlags(kDealerBlackjack) != 0) {
        // Won against a dealer blackjack: only an insured hand does.
        Say(kTalkResult, 16);
        hud->ShowResult(0);
        Cue(kBJCueWin);
        Cue(kBJCueWinCrowd);
    } else if (h.TestState(kHandSixCards) != 0) {
        Say(kTalkResult, 15);
        hud->ShowResult(0);
    } else {
        Say(kTalkResult, 8);
        hud->ShowResult(0);
        Cue(kBJCueWin);
        Cue(kBJCueWinCrowd);
    }
}

// Runs once per frame and moves on in steps: settle and present, wait for the banner, close the
// talk and show the panel, wait for the talk, then choose the next state. Each step returns, so
// the next one starts in a later call.
void CBJManager::StateSettle() {
    if (human->VoicePlaying()) return;
    if (Entry()) {
        // Taken before SettleHand, which may hand the stake back; the panel and the session total
        // still need the amount wagered.
        BJRoundStake = int32_t(human->chips.bet + human->chips.extra);
        BJRoundNet = 0;
        // SettleHand works on the current hand, so hand 0 is selected and settled before hand 1 of
        // a split.
        human->SetCurrentHand(0);
        SettleHand(human, dealer);
        if (human->TestRequest(kReqSplit) != 0) {
            human->SetCurrentHand(1);
            SettleHand(human, dealer);
        }
        camera->SetMode(2);
        PresentResult();
        resultShown = 0;
        // Stake plus net is what came back from the round. With 100 staked, an even win gives 200,
        // a tie 100 and a loss 0, which adds nothing.
        const int64_t gained = int64_t(BJRoundNet) + BJRoundStake;
        if (gained > 0) {
            // Added in 64 bits, so the sum cannot wrap before it is compared with the cap.
            const uint64_t total = uint64_t(human->sessionTotal) + uint64_t(gained);
            human->sessionTotal = total > kBJRecordCap ? kBJRecordCap : uint32_t(total);
        }
        return;
    }
    // The HUD clears these two bits by its own timer, which lets the state go on.
    if (hud->IsShown(kHudBanner | kHudSplitBanner)) return;
    // Lets this step run a single time; later frames go straight to the wait below.
    if (resultShown == 0) {
        resultShown = 1;
        talk->Close();
        // A duel that is lost or still running shows no panel, since there is no prize to print.
        const bool duelHidden = BJMode == BJ_MODE_DUEL && duelOutcome != 2;
        if (!duelHidden && human->TestOption(kOptSurrendered) == 0) hud->Raise(kHudWinLosePanel);
        hud->Drop(0x20 | 0x409C0);
        return;
    }
    if (talk->IsOpen()) return;
    if (BJMode != BJ_MODE_DUEL) human->SyncChipCounter();
    hud->Drop(kHudWinLosePanel);
    // Only the normal mode counts rounds towards the challenge offer. At the limit the state
    // either changes to the offer or, when the player cannot afford it, the counter starts over
    // and the round ends as usual.
    if (BJMode == BJ_MODE_NORMAL) {
        ++roundsPlayed;
        if (roundsPlayed == roundsBeforeOffer) {
            if (human->CanAffordChallenge()) {
                ChangeState(BJ_STATE_OFFER_CHALLENGE);
                return;
            }
            ResetRoundCounter();
        }
    }
    // The check for leaving comes after the offer, and a duel skips it, so a duel goes on to the
    // continue question whatever chips are left.
    if (BJMode != BJ_MODE_DUEL && !human->CanKeepPlaying()) {
        ChangeState(BJ_STATE_LEAVE);
        Say(kTalkTable, 23);
        return;
    }
    ChangeState(BJ_STATE_ASK_CONTINUE);
}

// Raises the popups for the finished draw and returns 1 while one is on screen. The requests are
// cleared on the first call, so it can be polled without raising them again.
int32_t CBJManager::ShowHandPopups() {
    if (human == nullptr) return 0;
    if (human->TestRequest(kReqAcesSplit) != 0 && human->TestRequest(kReqSplit) != 0) {
        // Each hand is selected in turn, so that its popup goes over its own last card.
        for (int32_t i = 0; i < 2; ++i) {
            human->SetCurrentHand(i);
            // Must be set before Raise, which places the popup at once and reads this index to
            // find the card.
            human->popupHand = i;
            human->hands[i].UpdateTotal();
            if (human->hands[i].total == 21) hud->Raise(kHudPopup21);
            if (human->hands[i].total > 21) hud->Raise(kHudPopupBust);
        }
        human->SetCurrentHand(0);
        // The aces request goes too; if it stayed, each later call would raise both popups again.
        human->ClearRequest(kReqBustPopup | kReq21Popup | kReqAcesSplit);
    } else {
        if (human->TestRequest(kReq21Popup) != 0) hud->Raise(kHudPopup21);
        if (human->TestRequest(kReqBustPopup) != 0) hud->Raise(kHudPopupBust);
        human->ClearRequest(kReqBustPopup | kReq21Popup);
    }
    return hud->IsShown(kHudPopup21 | kHudPopupBust) ? 1 : 0;
}

// One use of the charm covers two calls: the first stacks from the king down, the second an ace.
// The toggle remembers which is due, and the use is spent on the second, so two uses steer four
// cards.
void CBJManager::StackPlayerCard() {
    if (charm != kBJCharmLuckyDeal || shoe == nullptr) return;
    if (luckyDealToggle == 0) {
        // The highest card left: king downwards, the ace last.
        shoe->StackRank(kCardRankKing);
        luckyDealToggle = 1;
        return;
    }
    if (shoe->HasRank(kCardRankAce) != 0) {
        shoe->StackRank(kCardRankAce);
    } else {
        shoe->StackRank(kCardRankKing);
    }
    luckyDealToggle = 0;
    if (--charmUsesLeft <= 0) {
        charm = kBJCharmNone;
        charmUsesLeft = 0;
        itemPrompt = 0;
        luckyDealToggle = 0;
    }
}

// Puts the dealer's next card in place while the charm lasts. Ranks are zero-based, ace 0 to king
// 12, so index r is worth r + 1 up to the ten.
void CBJManager::StackDealerCard() {
    if (charm != kBJCharmDealerBust || shoe == nullptr || dealer == nullptr) return;
    const int32_t t = int32_t(dealer->VisibleTotal());
    if (t >= 12 && t <= 22) {
        // The card that takes the dealer to 22; 22 itself wants an ace.
        const int32_t want = t == 22 ? 0 : 21 - t;
        // HasRank insists on the exact rank, because StackRank would settle for a lower one and
        // spend a use without a bust. At 15 the index is 6, a seven, which makes 22.
        if (want >= 0 && want <= kCardRankKing && shoe->HasRank(want) != 0 && shoe->StackRank(want) != 0) {
            if (--charmUsesLeft <= 0) {
                charm = kBJCharmNone;
                charmUsesLeft = 0;
                itemPrompt = 0;
                luckyDealToggle = 0;
            }
            return;
        }
    }
    // Reached by low totals and by 12 to 16 when the busting card is gone. It costs no use: at 10
    // the index is 5, a six, which makes 16.
    if (t >= 6 && t <= 16) {
        // Leads the dealer to 16; at 16 the wanted index is the ace.
        const int32_t want = t == 16 ? 0 : 15 - t;
        shoe->StackRank(want);
    }
}

// Returns 1 once the service has been asked, whether or not it gave a window; ItemWindowOpen tells
// whether one is up.
int32_t CBJManager::OpenItemWindow() {
    CCCC* service = GetCCCC();
    if (service == nullptr) return 0;
    service->ResetShopResult();
    if (CMsgShopBase* window = service->OpenShop(kBJShopKindItems, kBJShopItemUse)) {
        window->drawOrder = kBJItemWindowLayer;
        window->onLoaded = &CBJManager::SetItemWindowTexts;
    }
    return 1;
}

// The window's prompts 4-6: nothing usable, which item, and the confirmation, as every item-use window says them.
void CBJManager::SetItemWindowTexts() { SetItemUseTexts(); }

bool CBJManager::ItemWindowOpen() const {
    const CCCC* service = GetCCCC();
    return service != nullptr && service->shopWindow != nullptr;
}

// Only the first entry of the result counts, and 0 stands for no item.
int32_t CBJManager::UsedItem() const {
    const CCCC* service = GetCCCC();
    return service != nullptr && service->m_shopItemCount > 0 ? int32_t(service->m_shopItems[0]) : 0;
}

int32_t CBJManager::CharmOfUsedItem(int32_t item) {
    if (item == kBJCharmItemLuckyDeal) return kBJCharmLuckyDeal;
    if (item == kBJCharmItemDealerBust) return kBJCharmDealerBust;
    return kBJCharmNone;
}

bool CBJManager::HasCharmItem() {
    return HasInventoryItem(0, uint16_t(kBJCharmItemLuckyDeal)) != 0 || HasInventoryItem(0, uint16_t(kBJCharmItemDealerBust)) != 0;
}

// With a goal active, a visit starts out as missed, and UpdateWinQuestOnExit turns that round only
// when the goal is reached.
void CBJManager::ClearWinQuestOnEntry() {
    if (!BJNamedFlag(kBJFlagGoal1000) && !BJNamedFlag(kBJFlagGoal2000)) return;
    CScenarioState::SetNamedFlag(kBJFlagGoalMet, 0);
    CScenarioState::SetNamedFlag(kBJFlagGoalMissed, 1);
}

void CBJManager::UpdateWinQuestOnExit() {
    if (human == nullptr) return;
    // Both amounts are widened to signed 64 bits, so leaving with 300 after starting with 500
    // gives -200 and not a huge positive number.
    const int64_t winnings = int64_t(human->chips.held) - int64_t(human->startChips);
    if ((BJNamedFlag(kBJFlagGoal1000) && winnings >= 1000) || (BJNamedFlag(kBJFlagGoal2000) && winnings >= 2000)) {
        CScenarioState::SetNamedFlag(kBJFlagGoalMet, 1);
        CScenarioState::SetNamedFlag(kBJFlagGoalMissed, 0);
    }
}

// The record only rises: an equal or lower total writes nothing.
void CBJManager::UpdateBestTotal() {
    if (human == nullptr || g_pSaveData == nullptr) return;
    const uint32_t total = human->sessionTotal > kBJRecordCap ? kBJRecordCap : human->sessionTotal;
    if (total > BJBestTotalRecord()) g_pSaveData->WriteS32(kBJBestTotalAt, int32_t(total));
}

}  // namespace mng_blackjack
