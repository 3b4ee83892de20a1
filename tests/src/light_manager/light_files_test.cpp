/*
 * Builds light files in memory, hands them to the light manager and checks what it lists, applies
 * or refuses. Banks and scattering files are listed as they are loaded, but take effect at once
 * only when their number equals requestedBankNo or requestedFileNo, so tests set that number
 * first; the Switch calls bring in a listed file later. Capsule files replace the current capsules
 * under the same number rule. Bank bytes stay with the caller, so the fixture keeps them alive for
 * as long as the manager may refer to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <cstring>
#include <string>
#include <vector>

#include "src/stage/stage_action.h"
#include "src/stage/stage_range_check.h"
#include "tests/src/light_manager/light_manager_fixture.h"

namespace {
namespace light_files_cases {

using light_manager_test::LightManagerTest;
using zelk_test::LightBankHeader;
using zelk_test::LightBankRecord;

// A light id is the bank number times 1000 plus the light's index, so 5001 is light 1 of bank 5.
// Fields not set here keep the record type's defaults.
LightBankRecord BankRecord(uint32_t lightId, float x = 0) {
    LightBankRecord r;
    r.id = lightId;
    r.position[0] = x;
    r.position[2] = -5;
    r.radius = 2.0f;
    return r;
}

// The defaults of version 16 and 124-byte records describe a bank that loads. Other values change
// only what the header claims, which lets a test offer a format the loader should refuse.
std::string Bank(uint32_t number, const std::vector<LightBankRecord>& records, uint32_t version = 16,
                 uint32_t recordSize = 124) {
    LightBankHeader h;
    h.bank = number;
    h.version = version;
    h.record_size = recordSize;
    return zelk_test::light_bank_file(h, records);
}

class LightFilesTest : public LightManagerTest {
protected:
    // Bank data stays the stage's: the strings live as long as the test.
    void LoadBank(const std::string& data) {
        // The string is stored first and the pointer is taken from the stored copy, because the
        // argument is often a temporary that dies when the call ends.
        banks.push_back(data);
        lights->LoadPointLightBank(banks.back().data(), uint32_t(banks.back().size()), "a.plb");
    }
    // Counts list entries, whether or not their lights are the ones in use.
    int ListedBanks() const {
        int n = 0;
        for (const SLightFileNode* b = lights->bankFiles; b != nullptr; b = b->next) ++n;
        return n;
    }
    // Walks the chain of linked lights rather than bankTable, so a test can check the chain and
    // the table separately.
    int BankLights() const {
        int n = 0;
        for (const SLightPoint* l = lights->bankLights.next_owner(); l != nullptr; l = l->node.next_owner()) ++n;
        return n;
    }
    std::deque<std::string> banks;  // element storage never moves
};

// The index is the id less 1000 times the bank number: 5003 - 5000 = 3. bankTable is filled by
// that index, so place 0 stays empty here.
TEST_F(LightFilesTest, LightIdsOfABankBecomeIndicesWithinIt) {
    lights->LoadLightFiles(5);  // the number the game asks for
    LoadBank(Bank(5, {BankRecord(5001), BankRecord(5002), BankRecord(5003)}));
    EXPECT_EQ(lights->bankNo, 5);
    for (uint32_t i = 1; i <= 3; ++i) {
        ASSERT_NE(lights->bankTable[i], nullptr) << i;
        EXPECT_EQ(lights->bankTable[i]->desc.id, i);
        EXPECT_EQ(lights->bankTable[i]->desc.enabled, 1u);  // the file's 0 is replaced at load
        EXPECT_EQ(lights->bankTable[i]->desc.animId, -1);
    }
    EXPECT_EQ(lights->bankTable[0], nullptr);
    // The record's radius is 2.0 but the sphere holds 3.0, so this table must not be read as the
    // light's plain radius.
    EXPECT_EQ(lights->sphereTable[2][3], 3.0f);
}

// Gives each field a value that would come out wrong if its bytes were read in the wrong order or
// width, such as a negative priority.
TEST_F(LightFilesTest, BankRecordsAreBroughtIntoNativeOrder) {
    LightBankRecord r = BankRecord(7002);
    r.kind = 0;  // directional-type: the position is a direction
    // As a direction, (3, 4, 0) has length 5 and is normalised to (0.6, 0.8, 0). The fourth value,
    // 9, is replaced by 0.
    r.position[0] = 3;
    r.position[1] = 4;
    r.position[2] = 0;
    r.position[3] = 9;
    // Only the low 16 bits survive, so 0xABCD1234 becomes 0x1234.
    r.spot_angle = 0xABCD1234;
    r.priority = -3;
    r.mask = 2;
    r.event_light = 1;
    r.colour[0] = 17;
    lights->requestedBankNo = 7;
    LoadBank(Bank(7, {r}));
    const SLightPoint* l = lights->bankTable[2];
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->desc.light.position[0], 0.6f, 1e-4f);
    EXPECT_NEAR(l->desc.light.position[1], 0.8f, 1e-4f);
    EXPECT_EQ(l->desc.light.position[3], 0.0f);
    EXPECT_EQ(l->desc.spotAngle, 0x1234u);
    EXPECT_EQ(l->desc.priority, -3);
    EXPECT_EQ(l->desc.mask, 2u);
    EXPECT_EQ(l->desc.eventLight, 1);
    EXPECT_EQ(l->desc.light.colour[0], 17);
    // The square of the radius, 2 x 2, is worked out at load.
    EXPECT_EQ(l->desc.radiusSq[0], 4.0f);
}

// A bank of more records than the bank table has lights (2,239 besides index 0) is listed, and lights
// nothing at load.
TEST_F(LightFilesTest, ABankOfMoreRecordsThanTheTableHoldsLightsNothingAtLoad) {
    for (const uint32_t count : {2239u, 2240u}) {
        SCOPED_TRACE(count);
        std::vector<LightBankRecord> records;
        // For 2,239 records the ids run from 5001 to 7239, indices 1 to 2239. The 2,240th wraps
        // round to 5000, index 0, so every id stays within the table and only the number of
        // records is too large.
        for (uint32_t i = 1; i <= count; ++i) records.push_back(BankRecord(5000 + (i % 2240)));
        lights->requestedBankNo = 5;
        LoadBank(Bank(5, records));
        EXPECT_EQ(ListedBanks(), 1);
        EXPECT_EQ(BankLights(), count == 2239u ? 2239 : 0);
        // The lights and lists have to go before banks.clear(), because the list entries still
        // refer to the bytes that it frees.
        lights->ClearPointLights();
        lights->FreeLightFileLists();
        banks.clear();
    }
}

// The stage takes back a bank's data: only that bank's entry goes, the lights made from it stay.
TEST_F(LightFilesTest, ForgettingABankDropsOnlyItsEntry) {
    lights->requestedBankNo = 5;
    LoadBank(Bank(5, {BankRecord(5001)}));
    // Bank 6 is not the requested one, so it is listed without making any lights; the single light
    // counted below comes from bank 5.
    LoadBank(Bank(6, {BankRecord(6002)}));
    ASSERT_EQ(ListedBanks(), 2);
    // The entry is found by its data pointer, so the caller must pass the same address it loaded.
    lights->ForgetPointLightBank(banks[1].data());
    EXPECT_EQ(ListedBanks(), 1);
    EXPECT_EQ(lights->bankFiles->fileNo, 5);
    EXPECT_EQ(BankLights(), 1);
    // With its entry removed, bank 6 is treated like a number that was never loaded, and the
    // current lights stay.
    EXPECT_EQ(lights->SwitchPointLightBank(6), 0) << "its data is gone";
    lights->ForgetPointLightBank(nullptr);
    lights->ForgetPointLightBank(banks[1].data());  // once only
    EXPECT_EQ(ListedBanks(), 1);
    lights->ForgetPointLightBank(banks[0].data());
    EXPECT_EQ(lights->bankFiles, nullptr);
    // The light outlives its bank's entry, so it must hold its own copy of the record and not
    // point into the data.
    EXPECT_EQ(BankLights(), 1);
}

// A record with plight_kind 1 makes no light when its bank is loaded, but does when the bank is
// brought in by a switch. The stage's counter shows how often it was told that the lights changed.
TEST_F(LightFilesTest, PrelitRecordsAreSkippedAtLoadAndKeptBySwitching) {
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    LightBankRecord prelit = BankRecord(5001);
    prelit.plight_kind = 1;
    lights->requestedBankNo = 5;
    LoadBank(Bank(5, {prelit, BankRecord(5002)}));
    LoadBank(Bank(6, {BankRecord(6009)}));
    EXPECT_EQ(ListedBanks(), 2);
    EXPECT_EQ(lights->bankTable[1], nullptr);
    EXPECT_NE(lights->bankTable[2], nullptr);

    // A switch replaces the old bank's lights: only 6009 remains, at index 9.
    EXPECT_EQ(lights->SwitchPointLightBank(6), 1);
    EXPECT_EQ(stage->m_lightRefreshes, 1u);
    EXPECT_EQ(BankLights(), 1);
    EXPECT_NE(lights->bankTable[9], nullptr);
    EXPECT_EQ(lights->SwitchPointLightBank(6), 0);  // current already
    EXPECT_EQ(lights->SwitchPointLightBank(42), 0);  // unknown: the lights stay
    EXPECT_EQ(lights->bankNo, 6);
    EXPECT_NE(lights->bankTable[9], nullptr);
    // Going back to bank 5 now gives two lights where the load gave one, as the pre-lit record is
    // taken this time.
    EXPECT_EQ(lights->SwitchPointLightBank(5), 1);
    EXPECT_NE(lights->bankTable[1], nullptr);
    EXPECT_NE(lights->bankTable[2], nullptr);
    EXPECT_EQ(lights->bankTable[9], nullptr);
    // Of the four switches only the two that returned 1 changed anything, and only those two
    // reached the stage.
    EXPECT_EQ(stage->m_lightRefreshes, 2u);
}

// Every bad bank claims number 5, the one requested and in use. A loader that dropped the old
// lights before checking the new data would lose light 5001 here.
TEST_F(LightFilesTest, BanksThatDoNotFitTheirDataOrFormatAreIgnored) {
    lights->requestedBankNo = 5;
    LoadBank(Bank(5, {BankRecord(5001)}));
    ASSERT_EQ(BankLights(), 1);
    struct Case {
        const char* what;
        std::string data;
    };
    std::string truncated = Bank(5, {BankRecord(5002), BankRecord(5003)});
    // One byte short is enough to refuse the whole bank; the first record, which is complete, is
    // not used either.
    truncated.resize(truncated.size() - 1);
    std::string shortHeader = Bank(5, {});
    // A bank header takes 24 bytes, so with 20 the loader must stop before it reads the later
    // header fields.
    shortHeader.resize(20);
    LightBankHeader bigCount;
    bigCount.bank = 5;
    // At 124 bytes a record this count comes to 0x7C0000000 bytes, more than 32 bits can hold, so
    // the size check has to stand up to a product that large.
    bigCount.count = 0x10000000;
    const Case cases[] = {
        {"version 9", Bank(5, {BankRecord(5002)}, 9)},
        {"version 17", Bank(5, {BankRecord(5002)}, 17)},
        {"records of 129 bytes", Bank(5, {BankRecord(5002)}, 16, 129)},
        {"a record cut short", truncated},
        {"a count past the data", zelk_test::light_bank_file(bigCount, {BankRecord(5002)})},
        {"a header cut short", shortHeader},
    };
    for (const Case& c : cases) {
        LoadBank(c.data);
        EXPECT_EQ(ListedBanks(), 1) << c.what;
        EXPECT_EQ(BankLights(), 1) << c.what;
        EXPECT_NE(lights->bankTable[1], nullptr) << c.what;
    }
    // Null data with size 0 is ignored like the broken banks and adds no entry.
    lights->LoadPointLightBank(nullptr, 0, "none.plb");
    EXPECT_EQ(ListedBanks(), 1);
}

// Unlike a broken bank, one that is well formed but has no records, or more than 2,239, still
// replaces the current lights and so leaves none.
TEST_F(LightFilesTest, ABankOfNoneOrTooManyRecordsLeavesNoLights) {
    lights->requestedBankNo = 5;
    LoadBank(Bank(5, {BankRecord(5001)}));
    LoadBank(Bank(5, {}));
    EXPECT_EQ(BankLights(), 0);
    LoadBank(Bank(5, {BankRecord(5001)}));
    std::vector<LightBankRecord> many(2240, BankRecord(5000));
    // The header claims 4-byte records, so 2,240 of them need only 8,960 bytes. The bank passes
    // the size check and is turned down for its count alone.
    LoadBank(Bank(5, many, 16, 4));  // short records: 2,240 of them still fit the data
    EXPECT_EQ(BankLights(), 0);
    // All four loads are listed: a repeated bank number adds an entry and does not replace the
    // earlier one.
    EXPECT_EQ(ListedBanks(), 4);
}

// An index is used directly as a place in bankTable, so one outside the table has to be refused.
// The bad records are skipped one by one, and 2004 still becomes light 4.
TEST_F(LightFilesTest, IdsOutsideTheBankAreRefused) {
    lights->requestedBankNo = 2;
    // 1000 x 2 + 3000 gives index 3000; 1999 wraps below the bank.
    LoadBank(Bank(2, {BankRecord(5000), BankRecord(1999), BankRecord(2004)}));
    EXPECT_EQ(BankLights(), 1);
    EXPECT_NE(lights->bankTable[4], nullptr);
    uint16_t ids[2];
    const float p[4] = {0, 0, -5, 0};
    // The nearest-light query looks only at stage lights, so the mask is set here for the light to
    // be found.
    lights->bankTable[4]->desc.mask = kPointLightStage;
    EXPECT_EQ(lights->FindNearestLights(p, ids), 1);
    EXPECT_EQ(ids[0], 4);
}

// The number sets off an error box but does not stop the load: 9999001 still becomes light 1. The
// box calls are recorded by the test platform, so nothing waits for a user.
TEST_F(LightFilesTest, FileNumber9999ShowsTheLockedFileMessageAndLoadsOn) {
    lights->requestedBankNo = 9999;
    LoadBank(Bank(9999, {BankRecord(9999001)}));
    auto calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "ファイル番号9999番が固まっています。削除しましょう。");
    EXPECT_EQ(calls[0].caption, "不正なライトファイル番号");
    EXPECT_EQ(calls[0].type, plat::os::kMbOk | plat::os::kMbIconError);
    EXPECT_NE(lights->bankTable[1], nullptr);
    // Directional files make the same check, which brings the total to two boxes, and the file is
    // listed as well.
    LoadDir(light_manager_test::DirFile(9999));
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 2u);
    EXPECT_NE(lights->dirFiles, nullptr);
}

// An animated record makes a second light driven by an animation entity. The bank light itself is
// disabled and points to it through animId and animLink, so that the two do not light the scene
// together.
TEST_F(LightFilesTest, AnimatedBankLightsGetAnEntityAndStandAside) {
    CActionLightAnimation* animation = Animation();
    ASSERT_NE(animation, nullptr);
    LightBankRecord animated = BankRecord(3001);
    animated.flags = kPointLightAnimated;
    animated.anim_name = "lamp01.anm";
    LightBankRecord noAnim = BankRecord(3002, 20);
    noAnim.flags = kPointLightAnimated;
    // The name must end in .anm, so this record gets no entity.
    noAnim.anim_name = "lamp01.txt";
    LightBankRecord outside = BankRecord(3003, 40);
    outside.flags = kPointLightAnimated;
    // The ending is right, but the path climbs out of its folder, so this name is refused too.
    outside.anim_name = "../../save.anm";
    lights->requestedBankNo = 3;
    LoadBank(Bank(3, {animated, noAnim, outside}));
    EXPECT_EQ(animation->EntityCount(), 1u);  // no file manager here: the animation data arrives empty
    const SLightPoint* l = lights->bankTable[1];
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->desc.enabled, 0u);
    EXPECT_NE(l->desc.animId, -1);
    EXPECT_EQ(l->desc.animLink, lights->FindAnimLight(l->desc.animId));
    ASSERT_NE(l->desc.animLink, nullptr);
    EXPECT_EQ(l->desc.animLink->desc.enabled, 1u);
    // A refused animation leaves the light in the table but disabled, with animId at -1. It does
    // not fall back to being a still light.
    for (uint32_t i : {2u, 3u}) {
        ASSERT_NE(lights->bankTable[i], nullptr);
        EXPECT_EQ(lights->bankTable[i]->desc.enabled, 0u);
        EXPECT_EQ(lights->bankTable[i]->desc.animId, -1);
    }
    lights->PostUpdate();
    EXPECT_EQ(lights->charaCount, 1u);  // the animated record takes the place of its bank light
    // Clearing the lights also removes the entities made for them, so none is left driving a light
    // that no longer exists.
    lights->ClearPointLights();
    EXPECT_EQ(animation->EntityCount(), 0u);
}

// A scattering file: record 0 the base state, record 1 the animation target.
std::string ScatterFile(int32_t fileNo, uint32_t enable, float targetMie) {
    std::vector<SLightData> r(2, zelk_test::light_record());
    r[0].lightKind = 2;
    r[0].enable = enable;
    r[0].red = 10;
    // This intensity and the hg of -0.5 lie below the limits applied at load. A test can thus tell
    // a limited value from a raw one.
    r[0].intensity = 0.001f;
    r[0].rayleighDecrease = 0.5f;
    r[0].mieDecrease = 0.25f;
    r[0].hg = -0.5f;
    r[1].lightKind = 2;
    r[1].enable = 1;
    r[1].intensity = 30.0f;
    r[1].rayleighDecrease = 0.6f;
    r[1].mieDecrease = targetMie;
    r[1].hg = 0.005f;
    // In the second record these two fields carry animation timing: ambientMax gives the duration
    // and limit, and flag the second limit.
    r[1].ambientMax = 200;
    r[1].flag = 100;
    zelk_test::LightBinaryHeader header;
    header.kind = 2;
    header.file_no = fileNo;
    return zelk_test::light_binary_file(header, r);
}

// The hemisphere record's SHADOW_DEEP feeds the shadow map's third parameter for every file newer than
// version 1.14, including files that name no version or one this build does not know.
TEST_F(LightFilesTest, TheHemisphereShadowParameterComesFromEveryFileAbove114) {
    const std::vector<SLightData> records = light_manager_test::DirRecords({});
    // A null version leaves the LightVersion line out, which is different from writing an unknown
    // one.
    auto text = [&](const char* version) {
        zelk_test::LightTextWriter w;
        w.line("FILE_LIGHT_KIND\tLIGHT_DIRECT");
        if (version != nullptr) w.line(std::string("LightVersion\t") + version);
        w.line("FILE_NO\t3");
        const char* kinds[3] = {"LIGHT_DIRECT", "LIGHT_AMBIENT", "LIGHT_HEMISPHERE"};
        // Records are read with their kinds, so the names must stay in the same order as the
        // records they label.
        for (int i = 0; i < 3; ++i) w.record(records[i], kinds[i]);
        return w.text();
    };
    auto binary = [&](uint32_t version) {
        zelk_test::LightBinaryHeader h;
        h.file_no = 3;
        h.version = version;
        return zelk_test::light_binary_file(h, records);
    };
    struct Case {
        const char* what;
        std::string file;
        float want;
    };
    // The records hold 0.4, so 0.4 means the value was sent and 0.9 means the starting value was
    // left alone. Version 14 falls just on the old side of the boundary and 15 on the new side.
    const Case cases[] = {
        {"binary 14", binary(14), 0.9f},  // not sent: the value stays
        {"binary 15", binary(15), 0.4f},
        {"binary 16", binary(16), 0.4f},
        {"text 1.16", text("1.16"), 0.4f},
        {"text without a version line", text(nullptr), 0.4f},
        {"text of an unknown version", text("1.2"), 0.4f},
    };
    for (const Case& c : cases) {
        // Set again for every case; otherwise the 0.4 of an earlier file could pass for the result
        // of this one.
        lights->shadowParamC = 0.9f;
        lights->requestedFileNo = 3;
        LoadDir(c.file);
        // Shows that the file was applied. Without this, the unchanged 0.9 of version 14 could
        // also mean that it was refused.
        EXPECT_EQ(lights->charaFileNo, 3) << c.what;
        EXPECT_FLOAT_EQ(lights->shadowParamC, c.want) << c.what;
        lights->FreeLightFileLists();
        // Each case loads number 3 again, so the current number is reset along with the lists.
        lights->charaFileNo = 0;
    }
}

// A scattering file is read by position: without its animation target it is listed but never applied.
TEST_F(LightFilesTest, AScatteringFileWithoutItsSecondRecordIsNotApplied) {
    SLightData base = zelk_test::light_record();
    base.lightKind = 2;
    base.enable = 1;
    base.red = 10;
    base.intensity = 0.5f;
    zelk_test::LightBinaryHeader h;
    h.kind = 2;
    h.file_no = 3;
    const std::string one = zelk_test::light_binary_file(h, {base});
    lights->requestedFileNo = 3;
    // The starting values are noted and compared, so the test does not depend on what the fixture
    // has set up.
    const int32_t before = lights->scatterFileNo;
    const uint32_t sets = Log().scattering_sets;
    lights->LoadScatterFile(one.data(), uint32_t(one.size()), "a.lsc");
    ASSERT_NE(lights->scatterFiles, nullptr);
    EXPECT_EQ(lights->scatterFiles->count, 1u);
    EXPECT_EQ(lights->scatterFileNo, before);
    EXPECT_EQ(lights->scatterAnimEnabled, 0);
    EXPECT_EQ(Log().scattering_sets, sets);
    // Switching has to check the record count again, because the file is in the list and would
    // otherwise be read past its only record.
    lights->SwitchScatterFile(3);
    EXPECT_EQ(lights->scatterFileNo, before);
    EXPECT_EQ(Log().scattering_sets, sets);
}

// File 3 is requested and goes through the limits at load, while file 4 is only listed. Switching
// to file 4 later applies the same kind of values just as the file has them.
TEST_F(LightFilesTest, ScatteringFilesAreLimitedAtLoadButNotWhenSwitched) {
    const std::string atLoad = ScatterFile(3, 1, 0.05f), later = ScatterFile(4, 1, 0.05f);
    lights->requestedFileNo = 3;
    lights->LoadScatterFile(atLoad.data(), uint32_t(atLoad.size()), "a.lsc");
    lights->LoadScatterFile(later.data(), uint32_t(later.size()), "b.lsc");
    EXPECT_EQ(lights->scatterFileNo, 3);
    // A reference, so the checks after the switch read the new contents of the same entry.
    const SLightState& top = lights->lightStates[0][0];
    EXPECT_EQ(top.mode, 1);
    EXPECT_EQ(top.colour[0], 10);
    // Raised from the file's 0.001 to the lower limit of 0.01. In the same way g goes from -0.5 to
    // 0, and the target's mie from 0.05 to 0.1 and g from 0.005 to 0.01.
    EXPECT_FLOAT_EQ(top.intensity, 0.01f);
    EXPECT_FLOAT_EQ(top.g, 0.0f);
    EXPECT_FLOAT_EQ(lights->scatterTarget.mie, 0.1f);
    EXPECT_FLOAT_EQ(lights->scatterTarget.g, 0.01f);
    EXPECT_EQ(lights->scatterAnim.duration, 200u);
    EXPECT_EQ(lights->scatterAnim.limit, 200u);
    EXPECT_EQ(lights->scatterAnim.secondLimit, 100u);
    EXPECT_EQ(lights->scatterAnimEnabled, 1);
    EXPECT_EQ(context->light.fog_mode, 1);

    // Moves the animation off its start, so the 0 seen after the switch proves that the counter
    // was reset.
    lights->scatterAnim.counter = 50;
    lights->SwitchScatterFile(4);
    EXPECT_EQ(lights->scatterFileNo, 4);
    EXPECT_FLOAT_EQ(lights->scatterTarget.mie, 0.05f);
    EXPECT_FLOAT_EQ(top.intensity, 0.001f);
    EXPECT_FLOAT_EQ(top.g, -0.5f);
    EXPECT_EQ(lights->scatterAnim.counter, 0u);
    const uint32_t sets = Log().scattering_sets;
    lights->SwitchScatterFile(4);   // in use: nothing
    lights->SwitchScatterFile(-1);  // nothing
    lights->SwitchScatterFile(8);   // not handed over: nothing
    EXPECT_EQ(Log().scattering_sets, sets);
    EXPECT_EQ(lights->scatterFileNo, 4);
}

// The first record's enable value picks the mode: 2 gives linear fog, 1 scattering and 0 neither.
// For linear fog the same fields change meaning: intensity is the near distance and
// rayleighDecrease the far one.
TEST_F(LightFilesTest, ScatteringFilesCanAskForLinearFogOrNone) {
    std::vector<SLightData> r(2, zelk_test::light_record());
    r[0].lightKind = 2;
    r[0].enable = 2;
    r[0].green = 99;
    r[0].intensity = 15.0f;
    r[0].rayleighDecrease = 80.0f;
    zelk_test::LightBinaryHeader header;
    header.kind = 2;
    header.file_no = 6;
    const std::string fog = zelk_test::light_binary_file(header, r);
    lights->requestedFileNo = 6;
    lights->LoadScatterFile(fog.data(), uint32_t(fog.size()), "fog.lsc");
    EXPECT_EQ(context->light.fog_mode, 2);
    EXPECT_EQ(Log().last_fog.near_distance, 15.0f);
    EXPECT_EQ(Log().last_fog.far_distance, 80.0f);
    EXPECT_EQ(Log().last_fog.colour[1], 99);
    const std::string none = ScatterFile(7, 0, 0.2f);
    lights->LoadScatterFile(none.data(), uint32_t(none.size()), "none.lsc");
    // File 7 was not requested and so was only listed. Choosing it turns fog off but still makes
    // it the current file.
    lights->SwitchScatterFile(7);
    EXPECT_EQ(context->light.fog_mode, 0);
    EXPECT_EQ(lights->scatterFileNo, 7);
}

// A capsule file of two records, one of them pre-lit.
std::string CapsuleFile(int32_t fileNo) {
    // Both records are alike except for the pre-lit mark, so a count of one capsule can only come
    // from skipping the marked one.
    std::vector<SLightData> r(2, zelk_test::light_record());
    for (SLightData& d : r) {
        d.lightKind = 6;
        d.pos[0] = -3;
        d.pos1[0] = 3;
        d.radius = 2.0f;
        d.intensity = 1.5f;
        // For a capsule these two fields are the cone angles of its two ends: spotAngle becomes
        // coneA and rotateY becomes coneB.
        d.spotAngle = 0x2000;
        d.rotateY = 0x3000;
        d.red = 200;
    }
    r[1].plightKind = 1;
    zelk_test::LightBinaryHeader header;
    header.kind = 6;
    header.file_no = fileNo;
    return zelk_test::light_binary_file(header, r);
}

// The old capsule has radius 1 and the file's have radius 2, so the radius tells which one is in
// place 0 after each load.
TEST_F(LightFilesTest, CapsuleFilesReplaceTheCapsulesOnlyWhenTheirNumberIsAskedFor) {
    SLightCapsuleDesc old = {};
    old.radius = 1.0f;
    old.enabled = 1;
    lights->AddCapsuleLight(old);
    lights->requestedFileNo = 2;
    const std::string other = CapsuleFile(3), wanted = CapsuleFile(2);
    lights->LoadCapsuleLightFile(other.data(), uint32_t(other.size()), "b.clb");
    EXPECT_EQ(lights->capsuleCount, 1u);  // another number: the capsules stay
    ASSERT_NE(lights->capsuleTable[0], nullptr);
    EXPECT_EQ(lights->capsuleTable[0]->desc.radius, 1.0f) << "the capsule that was there";
    lights->LoadCapsuleLightFile(wanted.data(), uint32_t(wanted.size()), "a.clb");
    ASSERT_EQ(lights->capsuleCount, 1u);  // the old one went, the pre-lit record is skipped
    const SLightCapsuleLink* c = lights->capsuleTable[0];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->desc.endA[0], -3.0f);
    EXPECT_EQ(c->desc.endB[0], 3.0f);
    EXPECT_EQ(c->desc.coneA, 0x2000u);
    EXPECT_EQ(c->desc.coneB, 0x3000u);
    EXPECT_EQ(c->desc.colour[0], 200);
    EXPECT_EQ(c->desc.enabled, 1u);
    // The length of the axis, worked out at load: from x -3 to x 3 is 6.
    EXPECT_EQ(c->bLength[3], 6.0f);
}

// None of the three files has a requested number, so they are only listed. Freeing the lists
// removes the entries but must not free the bank bytes, which belong to the caller.
TEST_F(LightFilesTest, FreeingTheListsLeavesTheBankDataToTheStage) {
    lights->requestedFileNo = 1;
    LoadDir(light_manager_test::DirFile(2));
    const std::string scatter = ScatterFile(2, 1, 0.2f);
    lights->LoadScatterFile(scatter.data(), uint32_t(scatter.size()), "s.lsc");
    LoadBank(Bank(4, {BankRecord(4001)}));
    lights->FreeLightFileLists();
    EXPECT_EQ(lights->dirFiles, nullptr);
    EXPECT_EQ(lights->scatterFiles, nullptr);
    EXPECT_EQ(lights->bankFiles, nullptr);
    // The bank is still whole, a 24-byte header and one 124-byte record.
    EXPECT_EQ(banks.back().size(), 24u + 124u);
    EXPECT_EQ(lights->SwitchPointLightBank(4), 0);
}

// The camera's entry into a light-file range (slot 2) picks the point-light bank, into a light-parameter range
// (slot 4) the scattering file; both wait while the first-person view holds the lights.
TEST_F(LightFilesTest, LightFileAndParameterRangesSwitchBanksAndScattering) {
    MissionAttributeStandIn = 0;
    lights->requestedBankNo = 5;
    lights->requestedFileNo = 3;
    LoadBank(Bank(5, {BankRecord(5001)}));
    LoadBank(Bank(6, {BankRecord(6009)}));
    const std::string first = ScatterFile(3, 1, 0.05f), second = ScatterFile(4, 1, 0.05f);
    lights->LoadScatterFile(first.data(), uint32_t(first.size()), "a.lsc");
    lights->LoadScatterFile(second.data(), uint32_t(second.size()), "b.lsc");
    ASSERT_EQ(lights->bankNo, 5);
    ASSERT_EQ(lights->scatterFileNo, 3);
    stage::SStageRangeItem bank, scatter;
    // For kind 2 the value is a bank number, and for kind 4 a scattering file number.
    bank.kind = 2;
    bank.value = 6;
    scatter.kind = 4;
    scatter.value = 4;

    // While this is set, even the camera's entry changes nothing.
    lights->lightsLocked = 1;
    CActLightManager::OnEnterLightFileRange(&bank, stage::kRangeWatcherCamera);
    CActLightManager::OnEnterLightParamRange(&scatter, stage::kRangeWatcherCamera);
    EXPECT_EQ(lights->bankNo, 5);
    EXPECT_EQ(lights->scatterFileNo, 3);
    lights->lightsLocked = 0;
    // The lock is off now, but the player is the one entering, so both calls are still ignored.
    // The entries made under the lock have not been carried out afterwards either.
    CActLightManager::OnEnterLightFileRange(&bank, stage::kRangeWatcherPlayer);
    CActLightManager::OnEnterLightParamRange(&scatter, stage::kRangeWatcherPlayer);
    EXPECT_EQ(lights->bankNo, 5);
    EXPECT_EQ(lights->scatterFileNo, 3);
    CActLightManager::OnEnterLightFileRange(&bank, stage::kRangeWatcherCamera);
    CActLightManager::OnEnterLightParamRange(&scatter, stage::kRangeWatcherCamera);
    EXPECT_EQ(lights->bankNo, 6);
    EXPECT_EQ(lights->scatterFileNo, 4);
}

}  // namespace light_files_cases
}  // namespace
