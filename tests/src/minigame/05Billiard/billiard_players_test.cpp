#include "src/minigame/05Billiard/billiard_players.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/mini05_billiard.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/billiard_cpu_writer.h"

namespace {

// A hall whose CPU file holds opponents 0-12 and whose captions name three of them.
class BilliardOpponentNames : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        std::vector<zelk_test::BilliardCpuRecordDesc> records(13);
        records[4].nameKey = "BILLIARD_CPU_04";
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

TEST_F(BilliardOpponentNames, EachOpponentIsNamedByItsOwnCpuRecord) {
    zelk_test::ScopedDbTextTables texts({}, {{17, "BILLIARD_CPU_04", "Four"},
                                             {17, "BILLIARD_CPU_10", "Ten"},
                                             {17, "BILLIARD_CPU_12", "Twelve"}});
    ASSERT_TRUE(texts.Ready());
    struct Case {
        int32_t n;
        const char* want;
    };
    const Case kCases[] = {
        {0, ""}, {-3, ""}, {4, "Four"}, {10, "Ten"}, {12, "Twelve"},
        {5, ""},   // a record without a name label
        {13, ""},  // past the file's records: not read beyond them
    };
    for (const Case& c : kCases) EXPECT_STREQ(GetBilliardOpponentName(c.n), c.want) << c.n;
    // The match shows the same name for a CPU playing as that opponent.
    scene->m_matchSettings.isCpu[1] = 1;
    scene->m_matchSettings.character[1] = 12;
    EXPECT_STREQ(mng_billiard::GetPlayerName(1), "Twelve");
    // Outside the hall (or while the file is on its way) every opponent reads empty.
    scene->m_cpuFile->loaded = false;
    EXPECT_STREQ(GetBilliardOpponentName(4), "");
    scene.reset();
    EXPECT_STREQ(GetBilliardOpponentName(4), "");
}

}  // namespace
