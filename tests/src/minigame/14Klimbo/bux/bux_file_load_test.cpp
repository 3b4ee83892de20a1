// The blueprint and layout files read by path through the game's file loader and its file manager.
#include <gtest/gtest.h>

#include <string>

#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_layout.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/bux_file_writer.h"

namespace {

class BuxFileLoad : public file_test::Loaders {
protected:
    // Built from an iterator range, so zero bytes in the data do not end the string early.
    std::string Write(const char* name, const zelk_test::Bytes& b) {
        return dir.write(name, std::string(b.begin(), b.end()));
    }
};

TEST_F(BuxFileLoad, BlueprintsAndLayoutsLoadByPathAndMissingFilesLoadNothing) {
    zelk_test::BuxBlueprintSpec a, b;
    a.name = "prize_panel";
    b.name = "prize_doll";
    // A variable named bux does not hide the namespace, because lookup of a name before :: ignores
    // variables.
    const std::string bux = Write("prizes_panel.bux", zelk_test::WriteBuxFile({a, b}, true));
    const std::string layout = Write("layout_07_01_s.bux_layout",
                                     zelk_test::WriteBuxLayout({{7, {0x18000, 0, 0}, {0, 0, 0, 0x10000}}}));
    bux::organizer o;
    // Loading starts at slot 7, so the second blueprint lands in slot 8.
    EXPECT_EQ(o.load_blueprints(7, bux.c_str()), 2u);
    EXPECT_STREQ(o.slot_blueprint(8)->name, "prize_doll");
    // A missing file yields 0 and leaves the two loaded blueprints in place.
    EXPECT_EQ(o.load_blueprints(0, dir.file("absent.bux").c_str()), 0u);
    EXPECT_EQ(o.blueprint_count(), 2u);

    bux::layout l;
    ASSERT_TRUE(l.load(2, layout.c_str()));
    EXPECT_EQ(l.record_kind(2, 0), 7);
    // 0x18000 / 0x10000 = 1.5.
    EXPECT_FLOAT_EQ(l.record_position(2, 0).x, 1.5f);
    // The failed load must keep the record read before it.
    EXPECT_FALSE(l.load(2, dir.file("absent.bux_layout").c_str()));
    EXPECT_EQ(l.record_count(2), 1u);
    Pump();
}

}  // namespace
