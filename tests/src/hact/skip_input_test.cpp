// The skip input of a heat action: the listener on the play option's input slot reports button bit 8, and the
// clock jumps to the end of the selected camera, only while the row allows skipping and the manager does not
// forbid it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/file/file_hact.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "tests/src/hact/hactd_input_fixture.h"
#include "tests/support/hact_csv_writer.h"

namespace {
namespace skip_input_test {

class SkipInput : public HactdInputTest {
protected:
    void TearDown() override {
        delete play;
        HactdInputTest::TearDown();
    }
    void Build(uint32_t rowFlags, int32_t noSkip) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "row";
        e.flags = rowFlags;
        spec.entries.push_back(e);
        const std::string file = zelk_test::write_hact_table(spec);
        table.assign(file.size() / 4 + 2, 0);
        std::memcpy(table.data(), file.data(), file.size());
        auto* bytes = reinterpret_cast<uint8_t*>(table.data());
        ASSERT_TRUE(HactCsvPrepare(bytes, uint32_t(file.size())));
        const HActTableView view(bytes, uint32_t(file.size()));
        play = new CHActPlayData(0, nullptr, nullptr);
        play->SetClock(HActClockRef{&current, &next, &previous, &whole, &flags, &conditions, &pending, &active});
        play->SetTable(bytes, uint32_t(file.size()), view.GetEntry(0));
        play->noSkip = noSkip;
        play->CreateSkipPrompt();
    }

    float current = 3.0f, next = 3.5f, previous = 2.5f;
    int32_t whole = 0, active = 1;
    uint32_t flags = 0, conditions = 0, pending = 0;
    std::vector<uint32_t> table;
    CHActPlayData* play = nullptr;
};

TEST_F(SkipInput, TheSkipButtonJumpsTheClockOnlyWhereSkippingIsAllowed) {
    struct Case {
        const char* what;
        uint32_t rowFlags;
        int32_t noSkip;
        uint32_t pressed;
        bool jumps;
    };
    const Case cases[] = {
        {"skip pressed", kHActEntryPromptSprite, 0, 1u << 8, true},
        {"another button", kHActEntryPromptSprite, 0, 1u << 7, false},
        {"row without skip", 0, 0, 1u << 8, false},
        {"manager forbids skipping", kHActEntryPromptSprite, 1, 1u << 8, false},
    };
    for (const Case& c : cases) {
        delete play;
        play = nullptr;
        flags = 0;
        next = 3.5f;
        Build(c.rowFlags, c.noSkip);
        PadFrame(c.pressed);
        play->UpdateSkip();
        EXPECT_EQ((flags & kHActPlayJumpPendingBit) != 0, c.jumps) << c.what;
        if (c.jumps) {
            EXPECT_FLOAT_EQ(next, 0.0f) << c.what;  // no camera: the end is frame 0
        }
        PadFrame(0);
    }
}

}  // namespace skip_input_test
}  // namespace
