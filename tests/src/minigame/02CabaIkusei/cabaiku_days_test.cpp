/*
 * Exercises the saved hostess data and the rules that change it: record layout and names, the
 * stress and motivation steps of a day, the night's scoring and the office's choice of state on
 * entry. The fixture supplies the game data, the manager and the story flags, and the tests write
 * straight into the current hostess's record before calling a rule. Rules read the record, the
 * flags and the manager's factors and service counts, then write back to the record and the
 * manager, so the values set beforehand decide the outcome. A higher rank number is a worse rank,
 * with 30 as the worst.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/mini02_caba_ikusei.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"

namespace {

using cabaiku_test::CabaikuTest;
using namespace cabaiku_block;

class CabaikuSave : public CabaikuTest {};

TEST_F(CabaikuSave, TheBlockSitsWhereTheGameDataKeepsIt) {
    uint8_t* section = data->Section(17);
    ASSERT_NE(section, nullptr);
    // The constants count from a common origin outside the section, so kSectionAt is subtracted to
    // get an offset within it. Comparing addresses also proves that the accessors return views of
    // the saved data and not copies.
    EXPECT_EQ(GetCabaikuGirlRecord(0).Bytes(), section + (kGirlsAt - kSectionAt));
    EXPECT_EQ(GetCabaikuGirlRecord(3).Bytes(), section + (kGirlsAt - kSectionAt) + 3 * kGirlBytes);
    EXPECT_EQ(GetCabaikuTrainingState().Bytes(), section + (kStateAt - kSectionAt));
    EXPECT_EQ(GetCabaikuPreset(6), section + (kPresetsAt - kSectionAt) + 6 * kPresetBytes);
    EXPECT_EQ(kPresetsAt + kPresets * kPresetBytes, kBlockEnd);
    EXPECT_EQ(GetCabaikuPreset(7), nullptr);
    EXPECT_EQ(GetCabaikuPreset(-1), nullptr);
    EXPECT_FALSE(GetCabaikuGirlRecord(4).IsValid());
    // Values are little-endian at their offsets.
    CabaikuValues v = GetCabaikuGirlRecord(2).Values();
    v.Set(kRankAt, 0x0102);
    // The low byte comes first: 0x0102 is stored as 02 01.
    EXPECT_EQ(GetCabaikuGirlRecord(2).Bytes()[186], 0x02);
    EXPECT_EQ(GetCabaikuGirlRecord(2).Bytes()[187], 0x01);
}

// A new game's hostesses have their default make-up colours before any game is loaded.
TEST_F(CabaikuSave, ANewGameFillsTheDefaultColours) {
    // The reset itself must write the colours, since the test loads no save and creates no office.
    data->ResetGameData();
    struct Case {
        int32_t hostess, row;
        int16_t entry[4];
    };
    const Case cases[] = {
        {0, 0, {1622, 6673, 2085, 16684}},
        {2, 4, {231, 12513, 5422, 8342}},
        {3, 10, {1853, 1668, 2919, 16684}},
    };
    for (const Case& c : cases)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(GetCabaikuGirlRecord(c.hostess).Colour(c.row, k), c.entry[k]) << c.hostess << " " << c.row << " " << k;
}

TEST_F(CabaikuSave, AStoredHostessOutsideTheFourReadsAsTheFirst) {
    for (const auto& [stored, want] : {std::pair{2, 2}, {3, 3}, {4, 0}, {-1, 0}, {0x10000, 0}}) {
        GetCabaikuTrainingState().SetCurrentHostess(stored);
        EXPECT_EQ(GetCabaikuCurrentHostess(), want) << stored;
    }
    GetCabaikuTrainingState().SetCurrentHostess(3);
    EXPECT_TRUE(IsCabaikuFourthHostess());
}

TEST_F(CabaikuSave, AStoredStyleOutsideTheFourReadsAsNeat) {
    for (const auto& [stored, want] : {std::pair<uint8_t, uint8_t>{3, 3}, {4, 0}, {255, 0}}) {
        // The raw byte is written directly to put a value in the record that the getter must
        // reject: 4 and 255 both read as 0, while 3, the last valid style, is kept.
        GetCurrentCabaikuGirl().Bytes()[kValuesAt + kDefinedStyleAt] = stored;
        GetCurrentCabaikuGirl().Bytes()[kValuesAt + kDominantStyleAt] = stored;
        EXPECT_EQ(Girl().DefinedStyle(), want) << int(stored);
        EXPECT_EQ(Girl().DominantStyle(), want) << int(stored);
    }
}

TEST_F(CabaikuSave, ColoursAreScaledTo16384AndBack) {
    int16_t e[4];
    // Each component is scaled over its own range: 180 of 360 and 50 of 100 are both half, 8192.
    // The third runs from -100 to 100, so 0 is the middle and also gives 8192, while -100 gives 0.
    EncodeCabaikuColour(180.0f, 50.0f, 0.0f, 1.0f, e);
    EXPECT_EQ(e[0], 8192);
    EXPECT_EQ(e[1], 8192);
    EXPECT_EQ(e[2], 8192);
    EXPECT_EQ(e[3], 16384);
    // 359.9 / 360 x 16384 is 16379.45, stored as 16379.
    EncodeCabaikuColour(359.9f, 0.0f, -100.0f, 0.0f, e);
    EXPECT_EQ(e[0], 16379);  // truncated toward zero
    EXPECT_EQ(e[2], 0);
    float back[4];
    EncodeCabaikuColour(90.0f, 25.0f, 50.0f, 0.5f, e);
    // The round trip needs a tolerance because the stored entries are whole steps of 1/16384 of
    // the range.
    DecodeCabaikuColour(e, back);
    EXPECT_NEAR(back[0], 90.0f, 0.05f);
    EXPECT_NEAR(back[1], 25.0f, 0.05f);
    EXPECT_NEAR(back[2], 50.0f, 0.05f);
    EXPECT_NEAR(back[3], 0.5f, 0.001f);
}

TEST_F(CabaikuSave, NamesComeFromTheRecordBoundedElseTheBuiltInOne) {
    EXPECT_EQ(GetCabaikuGirlName(4), nullptr);
    uint8_t* name = GetCabaikuGirlRecord(1).Bytes() + kValuesAt + kNameAt;
    name[1] = 'x';  // later bytes alone do not make a name
    EXPECT_STREQ(GetCabaikuGirlName(1), CabaikuGirlDefaultNames[1]);
    // Four bytes include the terminator, which hides the 'x' and whatever else follows in the
    // field.
    std::memcpy(name, "Rin", 4);
    EXPECT_STREQ(GetCabaikuGirlName(1), "Rin");
    std::memset(name, 'N', kNameBytes);  // a full field without its terminator
    // Gives the motivation field two letter bytes, so a read that ran on from the unterminated
    // name into it would return extra letters instead of exactly kNameBytes.
    GetCabaikuGirlRecord(1).Values().Set(kMotivationAt, 0x4141);
    EXPECT_EQ(std::string(GetCabaikuGirlName(1)), std::string(kNameBytes, 'N'));
}

TEST_F(CabaikuSave, PlaceholderReplacementStaysInsideTheBuffer) {
    // kNameAt is not added here, so this write reaches the name only while the name is the first
    // field of the values.
    std::memcpy(GetCabaikuGirlRecord(0).Bytes() + kValuesAt, "Aya", 4);
    char text[32] = "hi <n> and <n>!";
    EXPECT_TRUE(ReplaceCabaikuGirlName(0, text, sizeof text, "<n>"));
    EXPECT_STREQ(text, "hi Aya and Aya!");
    std::memcpy(GetCabaikuGirlRecord(0).Bytes() + kValuesAt, "Ayako", 6);
    char tight[16] = "<n><n>";
    // The placeholder text takes six characters and a terminator, so the filler starts at index 7
    // and leaves the string intact.
    std::memset(tight + 7, 'z', sizeof tight - 7);
    // The first replacement makes eight characters plus a terminator, 9 bytes, and fits in 10. The
    // second would need 11, so it is left as it was. The call still returns true because one
    // placeholder was replaced.
    EXPECT_TRUE(ReplaceCabaikuGirlName(0, tight, 10, "<n>"));
    EXPECT_STREQ(tight, "Ayako<n>");  // the second does not fit in 10 bytes and is left
    EXPECT_EQ(tight[9], 13) << "the carriage returns stop at the buffer's end";
    EXPECT_EQ(tight[10], 'z');
    char none[8] = "plain";
    EXPECT_FALSE(ReplaceCabaikuGirlName(0, none, sizeof none, "<n>"));
    // Index 4 has no name, so there is nothing to insert and the call reports false.
    EXPECT_FALSE(ReplaceCabaikuGirlName(4, none, sizeof none, "<n>"));
}

TEST_F(CabaikuSave, TheStoryFlagsPickTheHostess) {
    struct Case {
        std::vector<int32_t> flags;
        int32_t stored;
        int32_t wantIndex;
        bool wantFlag938;
    };
    // When two flags are set the lower one decides: 886 wins over 887 and gives hostess 1, and 885
    // wins over 888 and gives hostess 0. With no flag the stored hostess stays. Flag 938 ends up
    // set for hostesses 0 to 2 and clear for hostess 3.
    const Case cases[] = {
        {{886, 887}, 0, 1, true},
        {{888}, 0, 3, false},
        {{}, 2, 2, true},
        {{}, 3, 3, false},
        {{885, 888}, 1, 0, true},
    };
    for (const Case& c : cases) {
        // Flags stay set between cases, so without this the 886 of the first case would decide the
        // second.
        ResetStory();
        GetCabaikuTrainingState().SetCurrentHostess(c.stored);
        for (int32_t n : c.flags) Flag(n);
        SelectCabaikuHostessFromFlags();
        EXPECT_EQ(GetCabaikuCurrentHostess(), c.wantIndex) << c.flags.size() << " " << c.stored;
        EXPECT_EQ(IsSet(938), c.wantFlag938) << c.stored;
    }
}

class CabaikuDays : public CabaikuTest {
protected:
    void SetUp() override {
        CabaikuTest::SetUp();
        // A rank of 0 marks a hostess who was never set up, so the day rules are tested on one
        // with a real rank.
        Girl().Set(kRankAt, 20);
    }
};

TEST_F(CabaikuDays, ADayPartRaisesStressByMotivationAndFactor) {
    struct Case {
        int16_t motivation, stressFactor, stress;
        int16_t delta, want;
    };
    // With no stress factor, higher motivation lowers the rise by an eighth of its value: 5000
    // gives 2500 - 625 = 1875, and 10000 gives 1250. A full factor at zero motivation raises it to
    // 5000.
    const Case cases[] = {
        {10000, 0, 0, 1250, 1250}, {0, 10000, 0, 5000, 5000}, {0, 10000, 8000, 5000, 10000}, {5000, 0, 100, 1875, 1975}};
    for (const Case& c : cases) {
        Girl().Set(kMotivationAt, c.motivation);
        Girl().Set(kStressAt, c.stress);
        manager->SetFactor(kCabaikuStressFactor, c.stressFactor);
        manager->SetStressToday(7);
        CabaikuStepCondition(0);
        EXPECT_EQ(Girl().Stress(), c.want) << c.motivation << " " << c.stressFactor;
        // In the third case stress stops at 10000 after rising by only 2000, yet today's counter
        // goes from 7 to 5007.
        EXPECT_EQ(manager->GetStressToday(), 7 + c.delta) << "the unclamped change adds to today's stress";
    }
}

TEST_F(CabaikuDays, ANewDayTakesAQuarterOfMotivationAndHalfTheStress) {
    // The division comes before the multiplication and truncates toward zero: 7 / 4 is 1, times 3
    // is 3, whereas 7 x 3 / 4 would give 5. For the same reason -7 becomes -3.
    for (const auto& [before, after] : {std::pair<int16_t, int16_t>{7, 3}, {-7, -3}, {10000, 7500}, {0, 0}}) {
        Girl().Set(kMotivationAt, before);
        Girl().Set(kStressAt, 901);
        CabaikuStepCondition(1);
        EXPECT_EQ(Girl().Motivation(), after) << before;
        EXPECT_EQ(Girl().Stress(), 450);
        EXPECT_EQ(manager->GetStressToday(), 450);
        EXPECT_EQ(Girl().Rank(), 20) << "stress below full loses no rank";
    }
    // Full stress turns the rank-loss counter into rank, never past 30.
    GetCabaikuTrainingState().SetRankLoss(2);
    Girl().Set(kStressAt, 10000);
    Girl().Set(kRankAt, 25);
    CabaikuStepCondition(1);
    EXPECT_EQ(Girl().Rank(), 30);
    EXPECT_EQ(GetCabaikuTrainingState().RankLoss(), 0);
    EXPECT_EQ(Girl().Stress(), 5000);
}

class CabaikuNight : public CabaikuTest {
protected:
    void Service(uint8_t met, uint8_t good, uint8_t bad) {
        manager->m_requestsMet = met;
        manager->m_goodLevel = good;
        manager->m_badLevel = bad;
    }
    void Skills(int16_t looks, int16_t intelligence, int16_t conversation) {
        Girl().Set(kLooksAt, looks);
        Girl().Set(kIntelligenceAt, intelligence);
        Girl().Set(kConversationAt, conversation);
    }
};

TEST_F(CabaikuNight, TheRankFollowsTheScoreWithinTheStoryCaps) {
    struct Case {
        const char* what;
        uint8_t met, good, bad;
        int16_t skills[3];
        int16_t rank;
        std::vector<int32_t> flags;
        int32_t want;
    };
    const std::vector<int32_t> late = {989, 1722};
    // The score is 8 per request met, 3 per good level and up to 15 per skill, with the fraction
    // dropped. 11 requests, level 7 and skills of 10000, 10000 and 7500 give 88 + 21 + 41.25, so
    // 150; 8 requests, level 7 and three skills of 5000 give 64 + 21 + 22.5, so 107. A bad level
    // of 2 overrides even a high score.
    const Case cases[] = {
        {"bad level 2 worsens by 2, capped at 30", 5, 9, 2, {10000, 10000, 10000}, 29, late, 30},
        {"bad level 2 from 10", 0, 0, 2, {0, 0, 0}, 10, late, 12},
        {"score 150 with every skill at the top", 12, 3, 0, {10000, 10000, 10000}, 5, late, 1},
        {"score 150 without every skill at the top", 11, 7, 0, {10000, 10000, 7500}, 5, late, 2},
        {"score 9 never worsens the rank", 0, 3, 0, {0, 0, 0}, 12, late, 12},
        {"score 107 reaches the second threshold", 8, 7, 0, {5000, 5000, 5000}, 30, late, 2},
        {"early in the story not better than 20", 12, 3, 0, {10000, 10000, 10000}, 25, {}, 20},
        {"later, until 1722, not better than 15", 12, 3, 0, {10000, 10000, 10000}, 25, {989}, 15},
        {"story stage 2 counts as later", 12, 3, 0, {10000, 10000, 10000}, 25, {1635}, 15},
    };
    for (const Case& c : cases) {
        ResetStory();
        for (int32_t n : c.flags) Flag(n);
        Service(c.met, c.good, c.bad);
        Skills(c.skills[0], c.skills[1], c.skills[2]);
        Girl().Set(kRankAt, c.rank);
        // The first argument asks only for the rank the night would give, which is returned
        // without being stored.
        EXPECT_EQ(CabaikuEvaluateNight(1, 0, 0, nullptr), c.want) << c.what;
        EXPECT_EQ(Girl().Rank(), c.rank) << c.what << ": a probe writes nothing";
    }
    // The score of the second case above 150: 8 x 12 + 3 x 3 + 45.
    Service(12, 3, 0);
    Skills(10000, 10000, 10000);
    // The second argument asks for the score instead of the rank.
    EXPECT_EQ(CabaikuEvaluateNight(0, 1, 0, nullptr), 150);
}

TEST_F(CabaikuNight, TheCommitMovesStressMotivationRegularsAndSales) {
    Flag(989);
    Flag(1722);
    Girl().Set(kRankAt, 10);
    Girl().Set(kMotivationAt, 5000);
    Girl().Set(kStressAt, 2000);
    Girl().Set(kRegularsAt, 995);
    manager->SetFactor(kCabaikuStressFactor, 3000);
    manager->SetFactor(kCabaikuMotivationFactor, 2000);
    manager->SetStressToday(100);
    Service(0, 0, 0);
    // A fixed random state makes the guest count repeatable; the draw that follows is the 127 in
    // the expected 500 + 1750 + 127 = 2377.
    g_Random15State = 0;
    CabaikuNightFigures figures;
    // With all three switches at 0 the night is applied to the record and the manager, and the
    // figures are filled in. Passing null for the figures is allowed, as further down.
    CabaikuEvaluateNight(0, 0, 0, &figures);
    // No request met: stress + 1000 less the factor's relief (1000 / 10000 x 7000 x 0.1).
    EXPECT_EQ(Girl().Stress(), 2000 + 1000 - 70);
    EXPECT_EQ(manager->GetStressToday(), 100 + 930);
    // D = -500, E = trunc(500 / 10000 x 2000) = 100.
    EXPECT_EQ(Girl().Motivation(), 5000 - 400);
    EXPECT_EQ(Girl().Regulars(), 995);
    EXPECT_EQ(Girl().Sales(), 0);
    EXPECT_EQ(figures.guests, 2 * 250 + 1750 + 127 % 500);
    EXPECT_EQ(figures.requestsMet, 0);
    EXPECT_EQ(figures.serviceBonus, 0);

    // Regulars stop at 1000; a large service level must not wrap the motivation change.
    Service(18, 80, 0);
    // The first commit left motivation at 4600, so it is reset. Regulars still hold 995, and 18
    // more would make 1013, which is held at 1000.
    Girl().Set(kMotivationAt, 5000);
    CabaikuEvaluateNight(0, 0, 0, nullptr);
    EXPECT_EQ(Girl().Regulars(), 1000);
    EXPECT_EQ(Girl().Motivation(), 10000);
    // 90 + 294 = 384; the earlier night left sales at 0, so this is the whole amount.
    EXPECT_EQ(Girl().Sales(), 5 * 18 + 3 * (80 + 18));
}

TEST_F(CabaikuNight, EarlyInTheStoryRegularsAreZeroWithoutTheRequestFlag) {
    Flag(1634);
    Girl().Set(kRegularsAt, 40);
    Service(3, 0, 0);
    EXPECT_EQ(CabaikuEvaluateNight(0, 0, 1, nullptr), 0);
    Flag(748);
    // The third argument asks for the regulars. The result is 40 + 3, which also shows that the
    // call above returned 0 without overwriting the stored 40.
    EXPECT_EQ(CabaikuEvaluateNight(0, 0, 1, nullptr), 43);
}

class CabaikuEntry : public CabaikuTest {
protected:
    void SetUp() override {
        CabaikuTest::SetUp();
        Girl().Set(kRankAt, 20);
    }
};

TEST_F(CabaikuEntry, TheDayRunsThroughThreeVisitsAndANight) {
    Flag(650);
    Flag(953);
    manager->m_requestsMet = 2;
    // Construction already counts as the first visit and sets 651. The two DecideEntryState calls
    // below are the second visit and the third, which runs the night.
    CCabaiku office;
    EXPECT_EQ(office.GetState(), kCabaikuStateMenu);
    EXPECT_TRUE(IsSet(651));
    EXPECT_TRUE(office.DecideEntryState());
    EXPECT_TRUE(IsSet(652));
    // Read before the night because the night may change the rank, while the snapshot must keep
    // the old values for the result screen.
    const int16_t rankBefore = Girl().Rank();
    Girl().Set(kRegularsAt, 5);
    EXPECT_TRUE(office.DecideEntryState());
    EXPECT_EQ(office.GetState(), kCabaikuStateResult) << "the night shows its result";
    EXPECT_TRUE(IsSet(653));
    EXPECT_EQ(office.GetNightFigures().requestsMet, 2);
    // The values view needs writable bytes, hence the cast; the snapshot is only read here.
    EXPECT_EQ(CabaikuValues(const_cast<uint8_t*>(office.GetSnapshot())).Rank(), rankBefore);
    EXPECT_EQ(Girl().Regulars(), 7);
    // The night runs the turn's story evaluation: the rank tier of a hostess at rank 20, and a count of the
    // requests met (none of their flags is set).
    EXPECT_TRUE(IsSet(732) && !IsSet(731) && !IsSet(733));
    EXPECT_EQ(manager->m_requestsMet, 0);
}

TEST_F(CabaikuEntry, TheDayCountStopsAt100) {
    Flag(650);
    Flag(953);
    CCabaiku office;
    GetCabaikuTrainingState().SetDayCount(98);
    for (uint8_t want : {99, 100, 100}) {
        // 653 marks the night as done, so setting it again makes the next entry start a new day:
        // the three visit flags are cleared and the day count rises, from 98 to 99, then 100,
        // where it stays.
        Flag(653);
        EXPECT_TRUE(office.DecideEntryState());
        EXPECT_EQ(GetCabaikuTrainingState().DayCount(), want);
        EXPECT_FALSE(IsSet(651) || IsSet(652) || IsSet(653));
        EXPECT_TRUE(IsSet(750));
    }
}

TEST_F(CabaikuEntry, AFirstVisitSetsTheHostessUpAndAnEditorVisitOpensIt) {
    Girl().Set(kRankAt, 0);
    Flag(650);  // a rank of 0 clears it: she was never set up
    Flag(653);
    {
        // The scope ends this office before the next one is created, so the second must decide
        // from the saved record and flags alone.
        CCabaiku office;
        EXPECT_EQ(office.GetState(), kCabaikuStateFirstSetup);
        EXPECT_EQ(office.GetPending(), kCabaikuStateFirstSetup);
        EXPECT_FALSE(IsSet(650) || IsSet(653));
        EXPECT_EQ(GetCabaikuTrainingState().DayCount(), 1);
        EXPECT_EQ(GetCabaikuTrainingState().SequenceByte(), 255);
        EXPECT_EQ(office.GetFlags() & 2u, 2u) << "training is not open yet";
    }
    Flag(996);
    CCabaiku office;
    EXPECT_EQ(office.GetState(), kCabaikuStateWaiting);
    EXPECT_EQ(office.GetPending(), kCabaikuStateEdit);
}

TEST_F(CabaikuEntry, TheFourthHostessStartsAtAStoryRank) {
    GetCabaikuTrainingState().SetCurrentHostess(3);
    Girl().Set(kRankAt, 20);
    Flag(650);
    Flag(888);
    Flag(938);
    Flag(651);
    Flag(652);
    Flag(653);  // a new day: 651 is clear again when the tables arrive
    CCabaiku office;
    office.ApplyStoryStart();
    EXPECT_EQ(Girl().Sales(), 500);
    EXPECT_EQ(Girl().Rank(), 13);
    Flag(1266);
    Girl().Set(kStoredStyleAt, 4999);
    office.ApplyStoryStart();
    // 4999 / 50 is an integer division giving 99, so sales become 1327; rounding up would give
    // 1328. The stored style also improves the starting rank from 12 to 8.
    EXPECT_EQ(Girl().Sales(), 4999 / 50 + 1228);
    EXPECT_EQ(Girl().Rank(), 12 - 4);
}

}  // namespace
