#include "src/minigame/05Billiard/billiard_players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/mini05_billiard.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/billiard_cpu_writer.h"

namespace {

// A hall whose CPU file holds opponents 0-13 and whose captions name three of them.
class BilliardOpponentNames : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        std::vector<zelk_test::BilliardCpuRecordDesc> records(14);
        records[4].nameKey = "BILLIARD_CPU_04";
        records[11].nameKey = "BILLIARD_CPU_011";  // fills all 16 bytes, no terminator
        records[10].nameKey = "BILLIARD_CPU_10";
        records[12].nameKey = "BILLIARD_CPU_12";
        image = zelk_test::write_billiard_cpu(records);
        scene = std::make_unique<CBilliardScene>(0);
        scene->m_cpuFile->externalBuffer = true;
        scene->m_cpuFile->buffer = image.data();
        CFileBase::OnLoadComplete(scene->m_cpuFile, static_cast<uint32_t>(image.size()), 1, 0);
    }
    void TearDown() override {
        scene.reset();
        BilliardHallTest::TearDown();
    }
    std::string image;
    std::unique_ptr<CBilliardScene> scene;
};

// The club hostesses 1-10 take their names from the bound hostess name slots, whatever their CPU records
// say and wherever they are asked for; the other opponents are named by their CPU record.
TEST_F(BilliardOpponentNames, HostessesAreNamedByTheirNameSlotAndOthersByTheirCpuRecord) {
    zelk_test::ScopedDbTextTables texts({}, {{17, "BILLIARD_CPU_04", "Four"},
                                             {17, "BILLIARD_CPU_10", "Ten"},
                                             {17, "BILLIARD_CPU_12", "Twelve"},
                                             {17, "BILLIARD_CPU_011", "Eleven"},
                                             {17, "BILLIARD_CPU_01", "Cut short"}});
    ASSERT_TRUE(texts.Ready());
    struct KeepSlots {
        const char* saved[10];
        KeepSlots() { std::copy(std::begin(DatePartnerSlotTexts), std::end(DatePartnerSlotTexts), saved); }
        ~KeepSlots() { std::copy(std::begin(saved), std::end(saved), DatePartnerSlotTexts); }
    } keep;
    const char* kSlotNames[10] = {"Slot0", "Slot1", "Slot2", "Slot3", "Slot4",
                                  "Slot5", "Slot6", "Slot7", "Slot8", "Slot9"};
    std::copy(std::begin(kSlotNames), std::end(kSlotNames), DatePartnerSlotTexts);
    struct Case {
        int32_t n;
        const char* want;
    };
    const Case kCases[] = {
        {0, ""}, {-3, ""},
        // Hostesses by their number: the name slot table 7, 8, 9, 0, 6, 4, 5, 3, 2, 1.
        {1, "Slot7"}, {2, "Slot8"}, {3, "Slot9"}, {4, "Slot0"}, {5, "Slot6"},
        {6, "Slot4"}, {7, "Slot5"}, {8, "Slot3"}, {9, "Slot2"}, {10, "Slot1"},
        {12, "Twelve"},
        {11, "Eleven"},  // a label of all 16 bytes is read whole
        {13, ""},        // a record without a name label
        {14, ""},        // past the file's records: not read beyond them
    };
    for (const Case& c : kCases) EXPECT_STREQ(GetBilliardOpponentName(c.n), c.want) << c.n;
    // The match shows the CPU record's name for a CPU playing as that opponent.
    scene->m_matchSettings.isCpu[1] = 1;
    scene->m_matchSettings.character[1] = 12;
    EXPECT_STREQ(mng_billiard::GetPlayerName(1), "Twelve");
    scene->m_matchSettings.character[1] = 11;
    EXPECT_STREQ(mng_billiard::GetPlayerName(1), "Eleven");
    // Outside the hall (or while the file is on its way) the hostesses keep their names; the others read empty.
    scene->m_cpuFile->loaded = false;
    EXPECT_STREQ(GetBilliardOpponentName(12), "");
    EXPECT_STREQ(GetBilliardOpponentName(4), "Slot0");
    scene.reset();
    EXPECT_STREQ(GetBilliardOpponentName(12), "");
    EXPECT_STREQ(GetBilliardOpponentName(10), "Slot1");
}

}  // namespace
