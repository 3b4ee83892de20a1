// The baccarat table operations: the coup reset, the CPU bets, settling a coup on every sheet, payouts,
// hiding the hands, the outlooks of a squeezed card and the card that rigs a hand to nine.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "src/cse/sprite_window.h"
#include "src/minigame/30Bakara/bakara_card_manager.h"
#include "src/minigame/30Bakara/bakara_customer.h"
#include "src/minigame/30Bakara/bakara_hud.h"
#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "src/minigame/30Bakara/cpu_message.h"
#include "src/minigame/30Bakara/cpu_rows.h"
#include "src/mission/mt_random.h"
#include "tests/src/minigame/30Bakara/bakara_action_scope.h"

using namespace mng_bakara;

namespace {

// A manager with its table, hands, customers and a shoe, but no visit running.
class BakaraOps : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pMtRandom;
        random.Seed(77u);
        g_pMtRandom = &random;
        m.playerSide = new CPlayer;
        m.bankerSide = new CBanker;
        m.playTable = new CPlayTable;
        ASSERT_TRUE(m.playTable->Setup());
        m.playerCustomer = new CCustomerPlayer;
        m.cpuCount = 3;
        m.cpuCustomers = new CCustomerCPU[3];
        m.resources = new CBakaraResourceMng;
        m.resources->cards = new CBKCardManager;
        m.resources->hud = new CBakaraHud;
        ASSERT_EQ(m.resources->cards->Setup(), 1);
        ASSERT_TRUE(m.playTable->Sit(m.playerCustomer, kProtagonistSeat));
        const int32_t seats[3] = {0, 7, 10};
        for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(m.playTable->Sit(m.Cpu(i), seats[i]));
    }
    void TearDown() override {
        m.Release();
        g_pMtRandom = saved;
    }
    // Cards of these ranks, face up, in a hand.
    void Give(CPlayerBase* hand, std::initializer_list<int32_t> ranks) {
        for (int32_t r : ranks) {
            CBKCard& c = loose[used++];
            c.rank = r;
            c.revealed = 1;
            hand->AddCard(&c);
        }
        hand->CalcOpenTotal();
    }

    bakara_test::ActionManagerScope actions;
    CMtRandom random;
    CMtRandom* saved = nullptr;
    CBakaraManager m;
    CBKCard loose[12];
    int used = 0;
};

}  // namespace

TEST_F(BakaraOps, NewCoupClearsTheHandsAndEveryBet) {
    Give(m.playerSide, {1, 2});
    m.playerCustomer->Back(kSidePlayer);
    m.playerCustomer->PlaceBet(2000);
    m.result = kSideBanker;
    m.rigMode = kRigPlayerNine;
    m.NewCoup();
    EXPECT_EQ(m.playerSide->CardCount(), 0);
    EXPECT_EQ(m.playerCustomer->side, kSideNone);
    EXPECT_EQ(m.playerCustomer->stake, 0);
    EXPECT_EQ(m.result, kSideNone);
    EXPECT_EQ(m.rigMode, kRigNone);
}

// Kinds first for every CPU seat, then stakes: 100 to 10,000 in steps of 100, in seat order.
TEST_F(BakaraOps, CpuBetsFollowSeatOrderAndSkipTheProtagonist) {
    CMtRandom replay = random;
    m.ChooseCpuBetKinds();
    m.PlaceCpuBets();
    const int32_t order[3] = {0, 1, 2};  // seats 0, 7, 10
    int32_t kinds[3], stakes[3];
    for (int32_t i : order) kinds[i] = int32_t(replay.Next() % 3u);
    for (int32_t i : order) stakes[i] = (int32_t(replay.Next() % 100u) + 1) * 100;
    for (int32_t i : order) {
        EXPECT_EQ(m.Cpu(i)->side, kinds[i]) << i;
        EXPECT_EQ(m.Cpu(i)->stake, stakes[i]) << i;
        EXPECT_GE(m.Cpu(i)->stake, 100);
        EXPECT_LE(m.Cpu(i)->stake, 10000);
    }
    EXPECT_EQ(m.playerCustomer->side, kSideNone);
    EXPECT_EQ(m.playerCustomer->stake, 0);
}

TEST_F(BakaraOps, SettlingATieLosesEveryBankerAndPlayerBetOnEverySheet) {
    m.playerCustomer->Back(kSideTie);
    m.Cpu(0)->Back(kSideBanker);
    m.Cpu(1)->Back(kSidePlayer);
    m.Cpu(2)->Back(kSideTie);
    for (CCustomer* c : {static_cast<CCustomer*>(m.playerCustomer), static_cast<CCustomer*>(m.Cpu(0)),
                         static_cast<CCustomer*>(m.Cpu(1)), static_cast<CCustomer*>(m.Cpu(2))})
        c->PlaceBet(1000);
    m.result = kSideTie;
    m.SettleCoup();
    EXPECT_EQ(m.GetPayout(m.playerCustomer), 9000);
    EXPECT_EQ(m.GetPayout(m.Cpu(0)), 0);
    EXPECT_EQ(m.GetPayout(m.Cpu(1)), 0);
    EXPECT_EQ(m.Cpu(0)->sheet.GetEntry(0).lost, 1);
    EXPECT_EQ(m.Cpu(2)->sheet.GetEntry(0).lost, 0);
    EXPECT_EQ(m.playerCustomer->sheet.GetEntry(0).result, kSideTie);
}

TEST_F(BakaraOps, PayoutsByKind) {
    struct Row {
        int32_t kind, stake, outcome, paid;
    };
    const Row rows[] = {{kSideBanker, 1000, kSideBanker, 1950}, {kSideBanker, 100, kSideBanker, 195},
                        {kSideBanker, 10000, kSideBanker, 19500}, {kSideTie, 100, kSideTie, 900},
                        {kSideTie, 1000, kSideTie, 9000},         {kSidePlayer, 1000, kSidePlayer, 2000},
                        {kSidePlayer, 1000, kSideBanker, 0}};
    for (const Row& row : rows) {
        CCustomer c;
        c.Back(row.kind);
        c.PlaceBet(row.stake);
        EXPECT_EQ(m.GetPayout(&c), 0) << "no result yet";
        c.Record(row.outcome);
        EXPECT_EQ(m.GetPayout(&c), row.paid) << row.kind << " " << row.stake;
    }
}

TEST_F(BakaraOps, SettlingTheTenthCoupShowsFromTheFirstAndTheEleventhScrolls) {
    for (int coup = 1; coup <= 11; ++coup) {
        m.result = kSideBanker;
        m.SettleCoup();
        if (coup == 9) { EXPECT_EQ(m.sheetScroll, 0); }
        if (coup == 10) { EXPECT_EQ(m.sheetScroll, 0); }
        if (coup == 11) { EXPECT_EQ(m.sheetScroll, 1); }
    }
    EXPECT_EQ(m.Cpu(2)->sheet.Count(), 11);
}

TEST_F(BakaraOps, PanelsShowForOccupiedSeatsOfTheRangeOnly) {
    m.ShowCpuPanels(6, kSeatCount);
    EXPECT_EQ(m.CpuPanelsShown(), (1 << 7) | (1 << 10));
    m.ShowCpuPanels(0, kProtagonistSeat);
    EXPECT_EQ(m.CpuPanelsShown(), (1 << 0) | (1 << 7) | (1 << 10));
    m.HideCpuPanels(0, 8);
    EXPECT_EQ(m.CpuPanelsShown(), 1 << 10);
    m.ShowCpuPanels(0, kSeatCount);
    EXPECT_EQ(m.CpuPanelsShown() & (1 << kProtagonistSeat), 0);
}

TEST_F(BakaraOps, HidingTheHandsHidesTheirCardsAndShadows) {
    Give(m.playerSide, {1, 2});
    Give(m.bankerSide, {3});
    for (int i = 0; i < used; ++i) {
        loose[i].SetShown(1);
        loose[i].SetShadow(1);
    }
    loose[5].SetShown(1);
    m.HideHands();
    for (int i = 0; i < used; ++i) {
        EXPECT_EQ(loose[i].Shown(), 0) << i;
        EXPECT_EQ(loose[i].entity.GetShadow(), 0) << i;
    }
    EXPECT_EQ(loose[5].Shown(), 1) << "a card of no hand is left alone";
}

TEST_F(BakaraOps, PlayerOutlooks) {
    struct Row {
        std::initializer_list<int32_t> player, banker;
        int32_t outlook;
    };
    // Ranks: index + 1 for ace to nine, 0 for ten and the faces.
    const Row rows[] = {
        {{7, 9}, {0, 1}, 1},        // natural 8
        {{2, 2}, {0, 1}, 0},        // 6 stands: not decided yet
        {{1, 1, 1}, {3, 12}, 0},    // Banker 4 draws on a Player third card of 2
        {{1, 1, 2}, {5, 12}, 1},    // Banker 6 stands on a 3: 7 against 6
        {{0, 0, 2}, {5, 12}, 2},    // Banker 6 stands: 5 against 6
        {{1, 2, 1}, {6, 12}, 3},    // Banker 7 stands: equal totals, no voice
        {{1}, {6, 12}, 3},
    };
    for (const Row& row : rows) {
        m.NewCoup();
        used = 0;
        Give(m.playerSide, row.player);
        Give(m.bankerSide, row.banker);
        EXPECT_EQ(m.GetPlayerOutlook(), row.outlook) << m.playerSide->Total() << " vs " << m.bankerSide->Total();
    }
}

TEST_F(BakaraOps, BankerOutlooks) {
    struct Row {
        std::initializer_list<int32_t> player, banker;
        int32_t outlook;
    };
    const Row rows[] = {
        {{1, 2}, {7, 9}, 1},      // Banker natural, Player not
        {{8, 9}, {7, 9}, 2},      // both natural: 9 against 8, the Banker behind
        {{7, 9}, {8, 9}, 1},      // both natural: 8 against 9
        {{7, 9}, {2, 2}, 2},      // Player natural
        {{1, 1}, {2, 2}, 0},      // Player draws on 4
        {{6, 9}, {3, 9}, 0},      // Player stands on 7, Banker 4 will draw
        {{6, 9}, {6, 9}, 2},      // both stand on 7: equal gives 2
        {{5, 9}, {6, 9}, 1},      // both stand: 6 against 7
        {{0, 1, 0}, {0, 1, 2}, 1},  // three Banker cards: 6 against 4
        {{1, 1, 1}, {0, 1, 2}, 2},  // three Banker cards, level at 6
        {{1, 2}, {1}, 3},
    };
    for (const Row& row : rows) {
        m.NewCoup();
        used = 0;
        Give(m.playerSide, row.player);
        Give(m.bankerSide, row.banker);
        EXPECT_EQ(m.GetBankerOutlook(), row.outlook) << m.playerSide->Total() << " vs " << m.bankerSide->Total();
    }
}

TEST_F(BakaraOps, RankThatBringsAHandToNine) {
    struct Row {
        std::initializer_list<int32_t> hand;
        int32_t rank;
    };
    const Row rows[] = {{{4}, 3}, {{6}, 1}, {{0}, 7}, {{9}, 8}, {{4, 4}, 8}, {{8}, 12}};
    for (const Row& row : rows) {
        m.NewCoup();
        used = 0;
        Give(m.playerSide, row.hand);
        EXPECT_EQ(m.GetRankForTotal(m.playerSide, 9), row.rank) << m.playerSide->openTotal;
    }
    // From 9 to 9 it takes a card worth nothing: the highest face still in the shoe.
    CBKCardManager& shoe = *m.resources->cards;
    // Every king and queen to the front of the shoe, then drawn.
    int32_t front = shoe.GetNextPosition();
    for (int32_t p = front; p < kShoeCards; ++p)
        if (shoe.At(p)->rank >= 11) shoe.SwapPositions(front++, p);
    EXPECT_EQ(front, 32);
    while (shoe.GetNextPosition() < front) shoe.Draw();
    EXPECT_EQ(m.GetRankForTotal(m.playerSide, 9), 10) << "a jack once kings and queens are gone";
    while (shoe.GetRemaining() > 0) shoe.Draw();
    EXPECT_EQ(m.GetRankForTotal(m.playerSide, 9), CardGame::kNoRank);
    // With a shown total below the target no look-up is needed.
    EXPECT_EQ(m.GetRankForTotal(m.playerSide, 0), 0) << "9 + an ace is 0";
}

TEST_F(BakaraOps, CameraLooksAtTheCardsPlaceMark) {
    m.resources->camera = new CBakaraCamera;
    m.resources->marks = new CTableMarks;
    m.resources->marks->Create();
    const CBakaraCamera& camera = *m.resources->camera;
    // The camera glides down on the place from 10 degrees off straight up, busy until it is there.
    const auto expectOn = [&](int32_t place, int32_t n) {
        const BkVec4 at = m.resources->marks->GetPlaceMark(place)->GetPosition();
        EXPECT_FLOAT_EQ(camera.lookAt.target[0], at.x) << n;
        EXPECT_FLOAT_EQ(camera.lookAt.target[2], at.z) << n;
        EXPECT_FLOAT_EQ(camera.eye.target[1], at.y + std::cos(0.17453292f)) << n;
        EXPECT_FLOAT_EQ(camera.eye.target[2], at.z + std::sin(0.17453292f)) << n;
        EXPECT_TRUE(camera.IsBusy()) << n;
    };
    struct Row {
        int32_t n, player, banker;
    };
    const Row rows[] = {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {5, 3, 6}, {-1, 3, 6}};
    for (const Row& row : rows) {
        m.CameraToPlayerPlace(row.n);
        expectOn(row.player, row.n);
        m.CameraToBankerPlace(row.n);
        expectOn(row.banker, row.n);
    }
    // The bet and table views stand at the camera marks' eyes and look along their directions.
    m.CameraToBetView();
    const CCameraMark& bet = *m.resources->marks->GetCameraMark(kCameraBetView);
    EXPECT_FLOAT_EQ(camera.eye.target[1], bet.GetPosition().y);
    EXPECT_FLOAT_EQ(camera.lookAt.target[2], bet.LookAt().z);
    m.CameraToTableView();
    EXPECT_FLOAT_EQ(camera.eye.target[1], m.resources->marks->GetCameraMark(kCameraTableView)->GetPosition().y);
}

// Each CPU customer talks at most once per coup; one without a personality row never says anything.
TEST_F(BakaraOps, CpuRemarksOncePerCoupAndNoneWithoutARow) {
    CBakaraCpuRows rows;
    const char* const labels[kCpuColumns] = {"n", "a", "b", "c", "d", "e", "f", "g", "h"};
    ASSERT_TRUE(rows.Append(labels));
    m.Cpu(0)->SetRow(rows.Row(0), 0);
    // Cpu 1 has won its last four coups: it remarks on its own run at once.
    for (int i = 0; i < 4; ++i) m.Cpu(1)->sheet.Push(1, 0);
    m.Cpu(1)->SetRow(rows.Row(0), 0);
    m.resources->cpuMessage = new CCPUMessage;
    ASSERT_EQ(m.resources->cpuMessage->Setup(), 1);
    m.ChooseCpuRemarks();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(m.Cpu(i)->talkPending, 0) << i;
    // Every remark made rises in the balloon of its seat.
    int32_t balloons = 0, remarks = 0, atSeven = 0;
    for (const auto& e : m.resources->cpuMessage->balloons->m_entries)
        if (e.active) {
            ++balloons;
            atSeven += e.x == m.resources->cpuMessage->paths[7].startX ? 1 : 0;
        }
    for (int32_t i = 0; i < 3; ++i) remarks += m.Cpu(i)->remarkText != nullptr ? 1 : 0;
    EXPECT_EQ(balloons, remarks);
    EXPECT_EQ(atSeven, 1) << "the customer at seat 7 speaks from its own balloon";
    EXPECT_EQ(m.Cpu(1)->remark, kRemarkOwnWins);
    EXPECT_NE(m.Cpu(1)->remarkText, nullptr);
    EXPECT_EQ(m.Cpu(1)->remarkSeat, 7);
    EXPECT_EQ(m.Cpu(2)->remarkText, nullptr) << "no row, no text";
    m.Cpu(1)->remark = -1;
    m.ChooseCpuRemarks();
    EXPECT_EQ(m.Cpu(1)->remark, -1) << "talked already this coup";
    m.NewCoup();
    EXPECT_EQ(m.Cpu(1)->talkPending, 1);
    m.ChooseCpuRemarks();
    EXPECT_EQ(m.Cpu(1)->remark, kRemarkOwnWins);
}
