/*
 * Byte images built in memory are run through the cabaret parsers and the results compared field
 * by field, then CCabaretParam itself is checked. The parser tests turn text records into an image
 * with a writer, hand it over as pointer and length, and expect names to come back as table
 * indexes. Damaged images are made by cutting a good one short or by declaring more items than it
 * holds. The last tests cover the built-in values, the range limits of the lookups, and loading
 * both files from an archive mounted in memory. The hostess name table is a global, so the test
 * that needs known names swaps it out and restores it.
 */
#include "src/minigame/01Cabaret/cabaret_param.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/src/file/file_fixture.h"
#include "tests/support/cabaret_param_writer.h"
#include "tests/support/par_writer.h"

using zelk_test::CabaretCommonEntry;
using zelk_test::CabaretSceneRecordDesc;

namespace {

// Holds one setting for each scene kind. The parser is given only the bare array, with no length,
// so its size must stay kCabaretSceneKinds.
struct Scenes {
    CabaretSceneSetting s[kCabaretSceneKinds];
};
struct Lists {
    CabaretCommonParam common;
    CabaretHostessParam hostesses[kCabaretHostesses];
};

// The length is passed separately because the images contain zero bytes, so the string cannot be
// treated as zero-terminated text.
bool ParseScenes(const std::string& bytes, Scenes& out) {
    return ParseCabaretSceneParam(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), out.s);
}
bool ParseLists(const std::string& bytes, Lists& out) {
    return ParseCabaretCommonParam(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), out.common,
                                   out.hostesses);
}

// The order of the four strings matters: role, position, motion, prop. All four are plain strings,
// so swapping two still compiles and only shows up as wrong indexes.
std::array<std::string, 4> Actor(const char* role, const char* position, const char* motion, const char* prop) {
    return {role, position, motion, prop};
}

// Hostess names as the content would supply them; put back afterwards.
class NamedHostesses : public ::testing::Test {
protected:
    // The whole table is saved before it is cleared. Afterwards only slots 3 and 7 have names, so
    // a name such as "Nobody" cannot match by chance.
    void SetUp() override {
        std::memcpy(saved, CabaretHostessNames, sizeof saved);
        std::memset(CabaretHostessNames, 0, sizeof CabaretHostessNames);
        std::strcpy(CabaretHostessNames[3], "\x88\x9f");  // two Shift-JIS bytes
        std::strcpy(CabaretHostessNames[7], "Seven");
    }
    void TearDown() override { std::memcpy(CabaretHostessNames, saved, sizeof saved); }
    // The size of this buffer sets the length of both copies, in SetUp and TearDown, so its
    // dimensions must match those of CabaretHostessNames.
    char saved[kCabaretHostesses][64] = {};
};

}  // namespace

TEST(CabaretSceneParam, ReadsRecordsAndNamesWithTheirIndexes) {
    // Each record gives kind, camera setup, set state, next scene and on/off, followed by its
    // actors. The kind selects the slot in the result, so the order of the records does not decide
    // where they land.
    const std::string bytes = zelk_test::write_cabaret_scene_param({
        {"GREETING", "GREETING_B", "FUSUMA_OPEN", "SIT_GREETING", "OFF",
         {Actor("HODAN", "SIT_HODAN", "HODAN_SIT_SOFA", "KISERU_HODAN"),
          Actor("CABAJYO", "GREETING_CABAJYO", "CABAJYO_SIT_SOFA_HOT_ANGRY_B", "YUNOMI")}},
        {"NULL", "CHANGE_02_B", "OZEN", "NONE", "ON", {}},
        {"NONE", "ENTRANCE", "NONE", "NO_SUCH_SCENE", "ON", {}},
    });
    auto scenes = std::make_unique<Scenes>();
    ASSERT_TRUE(ParseScenes(bytes, *scenes));
    const CabaretSceneSetting& g = scenes->s[kSceneGreeting];
    EXPECT_EQ(g.cameraSetup, 9);
    EXPECT_EQ(g.setState, 3);
    EXPECT_EQ(g.nextScene, kSceneSitGreeting);
    // "OFF" reads as 1: the field is the index of a name and must not be taken as a boolean where
    // 1 means on.
    EXPECT_EQ(g.onOff, 1);
    ASSERT_EQ(g.actorCount, 2);
    EXPECT_EQ(g.actors[0].role, 0);
    EXPECT_EQ(g.actors[0].position, 5);
    EXPECT_EQ(g.actors[0].motion, 1);
    EXPECT_EQ(g.actors[0].prop, 1);
    EXPECT_EQ(g.actors[1].position, 2);
    EXPECT_EQ(g.actors[1].motion, 155);
    EXPECT_EQ(g.actors[1].prop, 8);
    // "NULL" and "NONE" are ordinary kinds; a next kind that matches no name is kind 0.
    EXPECT_EQ(scenes->s[kSceneNull].cameraSetup, 27);
    EXPECT_EQ(scenes->s[kSceneNull].nextScene, kCabaretSceneNone);
    EXPECT_EQ(scenes->s[kCabaretSceneNone].nextScene, 0);
    // A kind the file never names keeps its empty setting.
    const CabaretSceneSetting& untouched = scenes->s[kSceneFoodOrder];
    EXPECT_EQ(untouched.actorCount, 0);
    EXPECT_EQ(untouched.cameraSetup, kCabaretCameraNone);
    EXPECT_EQ(untouched.nextScene, kCabaretSceneNone);
    EXPECT_EQ(untouched.actors[0].role, kCabaretRoleNone);
    EXPECT_EQ(untouched.actors[0].motion, kCabaretMotionNone);
}

TEST(CabaretSceneParam, KeepsFourActorsAndReadsOnAfterTheSkippedOnes) {
    // Five actors go into a setting that holds four. The record after it can be read correctly
    // only if the fifth actor's bytes are stepped over rather than left in the stream.
    CabaretSceneRecordDesc five{"PRESENT", "KANPAI", "NONE", "PRESENT_REACTION", "ON", {}};
    for (const char* role : {"HODAN", "CABAJYO", "BOY", "HELP", "BOY"})
        five.actors.push_back(Actor(role, "SIT_HELP", "BOY_STAND", "OCHOKO"));
    // A later record of the same kind wins the fields and appends actors up to the limit.
    const std::string bytes = zelk_test::write_cabaret_scene_param({
        five,
        {"ORDER_BOY", "HAIZARA", "NONE", "DRINK_ORDER", "ON", {Actor("BOY", "HAIZARA_BOY", "BOY_ORDER", "NONE")}},
        {"PRESENT", "MEISHI", "OZEN", "NORMAL_TALK", "OFF", {Actor("HODAN", "ENTRANCE_HODAN", "HODAN_STAND", "NONE")}},
    });
    auto scenes = std::make_unique<Scenes>();
    ASSERT_TRUE(ParseScenes(bytes, *scenes));
    const CabaretSceneSetting& p = scenes->s[kScenePresent];
    ASSERT_EQ(p.actorCount, 4);
    // Role 3 is HELP, the fourth actor of the first record. The fifth actor and the HODAN of the
    // later PRESENT record both found the list full and replaced nothing, while the camera and
    // next scene below come from that later record.
    EXPECT_EQ(p.actors[3].role, 3);
    EXPECT_EQ(p.cameraSetup, 12);
    EXPECT_EQ(p.nextScene, kSceneNormalTalk);
    const CabaretSceneSetting& boy = scenes->s[kSceneOrderBoy];
    ASSERT_EQ(boy.actorCount, 1);
    EXPECT_EQ(boy.actors[0].motion, 73);
    EXPECT_EQ(boy.nextScene, kSceneDrinkOrder);
}

TEST(CabaretSceneParam, EmptyAndDamagedFilesFailWithoutReadingPastTheEnd) {
    auto scenes = std::make_unique<Scenes>();
    // A single zero byte is a complete file with no records, so it succeeds and leaves the
    // settings empty.
    EXPECT_TRUE(ParseScenes(std::string(1, '\0'), *scenes));
    for (const CabaretSceneSetting& s : scenes->s) EXPECT_EQ(s.actorCount, 0);
    const std::string good = zelk_test::write_cabaret_scene_param(
        {{"GREETING", "GREETING", "NONE", "SIT_GREETING", "ON", {Actor("HODAN", "SIT_HODAN", "HODAN_STAND", "NONE")}}});
    // Every cut inside the record, a record count beyond the records and an actor count beyond the actors.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        // Each cut gets a new target, so anything a failed parse wrote cannot influence the next
        // one.
        auto s = std::make_unique<Scenes>();
        EXPECT_FALSE(ParseScenes(good.substr(0, cut), *s)) << cut;
    }
    auto s = std::make_unique<Scenes>();
    // The image declares 3 records but holds one, so reading the second runs out of bytes.
    EXPECT_FALSE(ParseScenes(zelk_test::write_cabaret_scene_param({{"GREETING", "GREETING", "NONE", "NONE", "ON", {}}}, 3), *s));
    CabaretSceneRecordDesc overCount{"GREETING", "GREETING", "NONE", "NONE", "ON", {}};
    // Actors beyond the fourth are still read before being dropped, so 200 declared with none
    // present has to fail rather than be trimmed to four.
    overCount.actorCount = 200;
    EXPECT_FALSE(ParseScenes(zelk_test::write_cabaret_scene_param({overCount}), *s));
}

TEST_F(NamedHostesses, CommonParamFillsEveryListAndFilesUnknownHostessesUnderTheFirst) {
    // Sections are told apart by position alone. Those at 0, 2, 5 and 6 fill the common lists;
    // those at 1, 3, 4, 7 and 8 start each entry with a hostess name and fill that hostess's
    // lists.
    std::array<std::vector<CabaretCommonEntry>, 9> sections;
    // Section 1 is empty: the eight that follow are still read.
    sections[1] = {{{"\x88\x9f", "ring"}, {7}}, {{"Nobody", "ring"}, {9}}};
    sections[2] = {{{"sake"}, {0x01, 0x02, 0x03, 0x04}}};
    sections[3] = {{{"Seven", "beer"}, {3}}};
    sections[4] = {{{"Seven", "fruit"}, {0xFF}}};
    sections[5] = {{{"a", "b"}, {4}}};
    sections[6] = {{{"bag"}, {2}}};
    sections[7] = {{{"\x88\x9f", "a", "b"}, {1}}};
    sections[8] = {{{"Seven", "bag"}, {0xFA}}};
    auto lists = std::make_unique<Lists>();
    ASSERT_TRUE(ParseLists(zelk_test::write_cabaret_common_param(sections), *lists));
    EXPECT_EQ(lists->common.accessories.count, 0);
    EXPECT_EQ(lists->hostesses[3].accessories.count, 1);
    EXPECT_EQ(lists->hostesses[3].accessories.entries[0].value, 7);
    // "Nobody" matches no name, so its entry with value 9 goes to hostess 0 instead of being
    // dropped or failing the file.
    ASSERT_EQ(lists->hostesses[0].accessories.count, 1);
    EXPECT_EQ(lists->hostesses[0].accessories.entries[0].value, 9);
    ASSERT_EQ(lists->common.menu.count, 1);
    // The four bytes are two big-endian 16-bit numbers: 01 02 gives 1 * 256 + 2 = 258, and 03 04
    // gives 3 * 256 + 4 = 772.
    EXPECT_EQ(lists->common.menu.entries[0].first, 258);
    EXPECT_EQ(lists->common.menu.entries[0].second, 772);
    EXPECT_EQ(lists->hostesses[7].drinks.count, 1);
    // 0xFF must come back as 255; a value read through a signed byte would be -1.
    EXPECT_EQ(lists->hostesses[7].foods.entries[0].value, 0xFF);
    EXPECT_EQ(lists->common.presentPairs.count, 1);
    EXPECT_EQ(lists->common.presents.entries[0].value, 2);
    EXPECT_EQ(lists->hostesses[3].presentPairs.count, 1);
    EXPECT_EQ(lists->hostesses[7].presents.entries[0].value, 0xFA);  // the byte as stored
}

TEST(CabaretCommonParam, FullListsSkipFurtherEntriesAndDamageFails) {
    std::array<std::vector<CabaretCommonEntry>, 9> sections;
    for (int i = 0; i < 70; ++i) sections[0].push_back({{"ring"}, {uint8_t(i)}});
    // These 20 entries come after the 70 in section 0, so they are found only if the six surplus
    // accessories were stepped over. "x" is expected to match no hostess, which puts them under
    // hostess 0, where 16 fit.
    for (int i = 0; i < 20; ++i) sections[4].push_back({{"x", "fruit"}, {uint8_t(i)}});
    auto lists = std::make_unique<Lists>();
    const std::string bytes = zelk_test::write_cabaret_common_param(sections);
    ASSERT_TRUE(ParseLists(bytes, *lists));
    EXPECT_EQ(lists->common.accessories.count, 64);
    // Values equal their insertion index, so 63 in the last slot shows that the first 64 entries
    // are kept and later ones do not overwrite them.
    EXPECT_EQ(lists->common.accessories.entries[63].value, 63);
    EXPECT_EQ(lists->hostesses[0].foods.count, 16);
    // A count larger than the entries, and every cut of a small image, fail cleanly.
    std::array<std::vector<CabaretCommonEntry>, 9> small;
    small[2] = {{{"sake"}, {1, 2, 3, 4}}};
    const std::string image = zelk_test::write_cabaret_common_param(small);
    for (size_t cut = 1; cut < image.size(); ++cut) {
        auto l = std::make_unique<Lists>();
        EXPECT_FALSE(ParseLists(image.substr(0, cut), *l)) << cut;
    }
    auto l = std::make_unique<Lists>();
    // The menu section claims 0x7FFFFFFF entries but has one. The parse must stop when the bytes
    // run out, whatever the count says.
    EXPECT_FALSE(ParseLists(zelk_test::write_cabaret_common_param(small, {0, 0, 0x7FFFFFFF, 0, 0, 0, 0, 0, 0}), *l));
}

TEST(CabaretParam, BuiltInValuesAndLookupsNeverIndexPastTheirTables) {
    auto p = std::make_unique<CCabaretParam>();
    EXPECT_EQ(p->club, kCabaretNoClub);  // no stage: none of the three clubs
    EXPECT_EQ(p->hostesses[9].charge, 5000);
    EXPECT_EQ(p->hostesses[5].moneyB, 40000u);
    EXPECT_EQ(p->hostesses[9].extra[0], 0x01);
    EXPECT_EQ(p->hostesses[9].extra[5], 0xFF);
    EXPECT_EQ(p->hostesses[3].talkTable[0], 0x20);
    EXPECT_EQ(p->common.dresses[17].item, 558);
    EXPECT_EQ(p->common.dresses[17].colour, 3);
    // The cast comes before the shift because bit 63 does not fit in an int.
    EXPECT_EQ(p->common.accessoryMasks[10].mask, uint64_t(1) << 63);
    EXPECT_EQ(p->common.accessoryMasks[13].item, 0);
    EXPECT_EQ(p->CastB(1, 6), 0);
    EXPECT_NE(p->CastB(1, 7), 0);
    // With no club every club-indexed lookup answers 0.
    EXPECT_EQ(p->GetActorEntityId(0), 0);
    EXPECT_EQ(p->GetCameraEyeEntityId(3), 0);
    EXPECT_EQ(p->GetPositionAnchorEntityId(5), 0);
    // Index 2 is accepted here, while 10 at the end of the test is out of range and must leave
    // this choice in place.
    p->SelectHelpHostess(2);
    EXPECT_EQ(p->helpHostess, 2);
    p->club = 1;
    struct Case {
        int32_t role;
        bool nonZero;
    };
    // Roles 4 and -1 are out of range. Role 1 is valid but depends on the current hostess, so it
    // gives 0 until one is set below and then returns her entry in castA.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}, Case{-1, false}})
        EXPECT_EQ(p->GetActorEntityId(c.role) != 0, c.nonZero) << c.role;
    p->currentHostess = 4;
    EXPECT_EQ(p->GetActorEntityId(1), p->castA[4]);
    // Camera setup 27 is the last one with entities; 28 and -1 fall outside on either side and
    // give 0.
    EXPECT_NE(p->GetCameraTargetEntityId(27), 0);
    EXPECT_EQ(p->GetCameraEyeEntityId(28), 0);
    EXPECT_EQ(p->GetCameraEyeEntityId(-1), 0);
    // Table B has twenty slots: a higher slot writes table A only.
    int32_t copy[20];
    // A snapshot of the whole table, so a stray write to any of its slots is noticed, not just one
    // near slot 25.
    std::memcpy(copy, p->castB, sizeof copy);
    EXPECT_EQ(p->SetCastEntityIds(25, 11, 22), 25);
    EXPECT_EQ(p->castA[25], 11);
    EXPECT_EQ(std::memcmp(copy, p->castB, sizeof copy), 0);
    p->SelectHelpHostess(10);
    EXPECT_EQ(p->helpHostess, 2);
}

class CabaretParamLoading : public file_test::Loaders {};

TEST_F(CabaretParamLoading, ReadsBothFilesOnceBothHaveLoaded) {
    std::array<std::vector<CabaretCommonEntry>, 9> sections;
    sections[2] = {{{"sake"}, {0x01, 0x02, 0x03, 0x04}}};
    std::string pack = zelk_test::write_par(
        {{"scene_param.bin", zelk_test::write_cabaret_scene_param({{"GREETING", "KANPAI", "NONE", "END_TALK", "ON", {}}})},
         {"common_param.bin", zelk_test::write_cabaret_common_param(sections)}});
    // The archive is mounted before the object is created, so the files can already be found when
    // they are requested.
    ASSERT_NE(MountInMemory("data/minigame/cabaret", pack), 0u);
    auto p = std::make_unique<CCabaretParam>();
    EXPECT_FALSE(p->IsLoaded());
    Pump();
    ASSERT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->sceneFile, nullptr);
    EXPECT_EQ(p->commonFile, nullptr);
    EXPECT_EQ(p->scenes[kSceneGreeting].nextScene, kSceneEndTalk);
    EXPECT_EQ(p->common.menu.entries[0].second, 772);
    // Asking again must still give true although both file pointers are now null, so a null
    // pointer alone does not mean that loading is unfinished.
    EXPECT_TRUE(p->IsLoaded());
}

// Loading counts as finished even when neither file exists; otherwise a caller waiting on IsLoaded
// would never get past it. Scenes and menu stay empty and the built-in charge remains.
TEST_F(CabaretParamLoading, MissingFilesLeaveTheBuiltInValues) {
    auto p = std::make_unique<CCabaretParam>();
    Pump();
    ASSERT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->scenes[kSceneGreeting].nextScene, kCabaretSceneNone);
    EXPECT_EQ(p->common.menu.count, 0);
    EXPECT_EQ(p->hostesses[0].charge, 8400);
}
