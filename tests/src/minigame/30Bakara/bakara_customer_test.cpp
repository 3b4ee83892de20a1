// The baccarat customers: the bet and its clearing, results on the sheet, the payout table, the protagonist's
// name and the rules the CPU customers choose their remarks by.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "src/minigame/30Bakara/bakara_customer.h"
#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/mission/mt_random.h"
#include "src/string_tbl/text_tables.h"

using namespace mng_bakara;

namespace {

void Play(CScoreSheet& sheet, const std::string& lost) {
    for (char c : lost) sheet.Push(1, c - '0');
}

class BakaraCustomerRemarks : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pMtRandom;
        g_pMtRandom = &random;
    }
    void TearDown() override { g_pMtRandom = saved; }
    CMtRandom random;
    CMtRandom* saved = nullptr;
};

}  // namespace

TEST(BakaraCustomerBets, ClearBetResetsTheCoupAndTheCpuTalksAgain) {
    auto cpu = std::make_unique<CCustomerCPU>();
    EXPECT_EQ(cpu->side, kSideNone);
    EXPECT_EQ(cpu->result, kResultNone);
    EXPECT_EQ(cpu->seat, kNotSeated);
    cpu->Back(kSideBanker);
    cpu->PlaceBet(700);
    cpu->Record(kSideBanker);
    cpu->payout = 1365;
    cpu->talkPending = 0;
    EXPECT_EQ(cpu->result, kResultWon);
    cpu->ClearBet();
    EXPECT_EQ(cpu->side, kSideNone);
    EXPECT_EQ(cpu->stake, 0);
    EXPECT_EQ(cpu->payout, 0);
    EXPECT_EQ(cpu->result, kResultNone);
    EXPECT_EQ(cpu->talkPending, 1);
    EXPECT_EQ(cpu->sheet.Count(), 1) << "the sheet keeps the coups";
}

TEST(BakaraCustomerBets, OutcomeAgainstTheBetKindGoesOnTheSheet) {
    struct Row {
        int32_t backed, outcome, result;
    };
    const Row rows[] = {{kSideTie, kSideTie, kResultWon},        {kSideBanker, kSideTie, kResultLost},
                        {kSidePlayer, kSideTie, kResultLost},    {kSidePlayer, kSidePlayer, kResultWon},
                        {kSideBanker, kSidePlayer, kResultLost}, {kSideNone, kSideBanker, kResultLost}};
    for (const Row& row : rows) {
        auto c = std::make_unique<CCustomer>();
        c->Back(row.backed);
        c->PlaceBet(1000);
        c->Record(row.outcome);
        EXPECT_EQ(c->result, row.result) << row.backed << " " << row.outcome;
        EXPECT_EQ(c->sheet.GetEntry(0).result, row.outcome);
        EXPECT_EQ(c->sheet.GetEntry(0).lost, row.result);
    }
}

TEST(BakaraCustomerBets, NamesAreCutToFitAndTheProtagonistTakesHisOwn) {
    auto c = std::make_unique<CCustomerPlayer>();
    EXPECT_EQ(c->protagonist, kNoProtagonist);
    const std::string longName(400, 'x');
    c->SetName(longName.c_str());
    EXPECT_EQ(std::string(c->name).size(), 255u);
    c->SetProtagonist(2);
    EXPECT_EQ(c->protagonist, 2);
    EXPECT_STREQ(c->name, ProtagonistNameTexts[2] != nullptr ? ProtagonistNameTexts[2] : "");
}

// With three coups or more a CPU customer first looks at its own sheet; no number is drawn then.
TEST_F(BakaraCustomerRemarks, OwnRunsAndRatioChooseTheRemarkFirst) {
    struct Row {
        const char* lost;  // its coups, '0' won, '1' lost
        int32_t column;
    };
    const Row rows[] = {
        {"0000", kRemarkOwnWins},           // wins repeated 3 times
        {"10100", kRemarkGoodRatio},        // 3 of 5
        {"0011", kRemarkGoodRatio},         // 2 of 4
        {"0111111", kRemarkOwnLongLosses},  // 1 of 7, losses repeated 5 times
        {"001111", kRemarkOwnLosses},       // 2 of 6, losses repeated 3 times
        {"01111", kRemarkOwnLosses},        // 1 of 5, losses repeated 3 times
    };
    for (const Row& row : rows) {
        auto cpu = std::make_unique<CCustomerCPU>();
        Play(cpu->sheet, row.lost);
        CMtRandom copy = random;
        EXPECT_EQ(cpu->ChooseRemark(nullptr), row.column) << row.lost;
        EXPECT_EQ(random.Next(), copy.Next()) << "no number drawn for " << row.lost;
    }
}

// Otherwise (fewer coups, or nothing to say about its own) it may comment on the protagonist's runs or make a
// general remark, or say nothing.
TEST_F(BakaraCustomerRemarks, OtherwiseTheProtagonistsRunsOrAGeneralRemark) {
    struct Row {
        const char* own;
        const char* protagonist;
        std::set<int32_t> allowed;
    };
    const Row rows[] = {
        {"", "0000", {kRemarkProtagonistWins, kRemarkGeneralA, kRemarkGeneralB, -1}},
        {"01", "01111", {kRemarkProtagonistLosses, kRemarkGeneralA, kRemarkGeneralB, -1}},
        {"0111", "", {kRemarkGeneralA, kRemarkGeneralB, -1}},  // 1 of 4, losses repeated twice
        {"", "010", {kRemarkGeneralA, kRemarkGeneralB, -1}},
    };
    for (const Row& row : rows) {
        auto cpu = std::make_unique<CCustomerCPU>();
        auto mine = std::make_unique<CScoreSheet>();
        Play(cpu->sheet, row.own);
        Play(*mine, row.protagonist);
        std::set<int32_t> seen;
        for (int i = 0; i < 400; ++i) seen.insert(cpu->ChooseRemark(mine.get()));
        EXPECT_EQ(seen, row.allowed) << row.own << " / " << row.protagonist;
    }
}
