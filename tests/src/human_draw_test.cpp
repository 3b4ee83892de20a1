/*
 * Checks how a drawn person is put together: the face channels and pulses that animate it, the
 * info, list and colour records it is picked from, and the rules that turn a requested name into a
 * model. The data tests write small files in memory, register them in global tables under 32-byte
 * name keys and look them up again. HumanDataTest sets up and empties those tables, and
 * CostumeTest adds a save, a mission and story flags on top. Nearly everything under test is
 * global state, so a test that changes a global puts it back.
 */
#include "src/save_data/save_data.h"
#include "src/human_draw.h"
#include "src/wanderer/random15.h"
#include "src/file/file_human_model.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"

#include <gtest/gtest.h>
#include <cmath>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/fast_math.h"
#include "src/fighter/name_key.h"
#include "src/human_info.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_globals.h"
#include "src/mission/scenario_state.h"
#include "src/wanderer/random15.h"
#include "tests/support/human_data_writer.h"
#include "tests/support/scenario_tables_scope.h"


namespace {
namespace human_draw_test {

// Tests compare whole keys with memcmp over all 32 bytes.
std::vector<uint8_t> Key(const char* name) {
    std::vector<uint8_t> k(32);
    MakeNameKey(k.data(), name);
    return k;
}

// ---- face channels

TEST(HumanFace, NegativeSpeedEmptiesAChannelInSixteenStepsAndHoldsIt) {
    HumanFaceState f;
    f.SetChannel(3, 1.0f);
    // A sixteenth is a power of two, so every subtraction is exact: 15 steps leave 1 - 0.9375 =
    // 0.0625, the 16th gives exactly 0, and one more must not go negative.
    f.SetChannelSpeed(3, -0.0625f);
    for (int i = 0; i < 15; ++i) f.Update(1.0f);
    EXPECT_NEAR(f.values[3], 0.0625f, 1e-6f);
    f.Update(1.0f);
    EXPECT_EQ(f.values[3], 0.0f);
    f.Update(1.0f);
    EXPECT_EQ(f.values[3], 0.0f);
}

TEST(HumanFace, TalkChannelSpeedRestartsTheTalkPulsesOnlyFromZero) {
    HumanFaceState f;
    // A fixed seed makes the pulse times repeatable.
    g_Random15State = 1;
    f.RestartTalkPulses();
    const float start1 = f.pulses[1].start, end2 = f.pulses[2].end;
    // At 0.5 the channel is already talking, so a new speed must leave the running pulses as they
    // are. Back at 0, the same call draws new times.
    f.SetChannel(kFaceTalkChannel, 0.5f);
    f.SetChannelSpeed(kFaceTalkChannel, 0.25f);
    EXPECT_EQ(f.pulses[1].start, start1);
    EXPECT_EQ(f.pulses[2].end, end2);
    f.SetChannel(kFaceTalkChannel, 0.0f);
    const uint32_t before = g_Random15State;
    f.SetChannelSpeed(kFaceTalkChannel, 0.25f);
    EXPECT_NE(g_Random15State, before);  // six new random times
    EXPECT_EQ(f.speeds[kFaceTalkChannel], 0.25f);
}

// Slot numbers are not channel numbers. Slot 5 drives nothing, 11 goes to extra A rather than
// channel 11, 17 goes to channel 5 and 19 to extra B.
TEST(HumanFace, SlotTableAndExtraWeights) {
    HumanFaceState f;
    f.SetSlotSpeed(5, 0.5f);
    for (float s : f.speeds) EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(f.extraASpeed, 0.0f);
    f.SetSlotSpeed(11, 0.5f);
    EXPECT_EQ(f.extraASpeed, 0.5f);
    EXPECT_EQ(f.speeds[11], 0.0f);
    f.SetSlotSpeed(17, 0.25f);
    EXPECT_EQ(f.speeds[5], 0.25f);
    f.SetSlotSpeed(19, 0.125f);
    EXPECT_EQ(f.extraBSpeed, 0.125f);
    f.SetSlotSpeed(20, 1.0f);  // outside the table: ignored
    f.SetSlotSpeed(-1, 1.0f);
    // While channel 11 is up, extra A falls whatever the sign of its speed.
    f.extraA = 0.5f;
    f.values[11] = 0.5f;
    // With speed 0, channel 11 stays at 0.5 through the update, so extra A falls by its speed, 0.5
    // - 0.5 = 0. Once the channel is at 0 the same positive speed raises extra A again.
    f.speeds[11] = 0.0f;
    f.Update(1.0f);
    EXPECT_FLOAT_EQ(f.extraA, 0.0f);
    f.values[11] = 0.0f;
    f.Update(1.0f);
    EXPECT_FLOAT_EQ(f.extraA, 0.5f);
}

TEST(HumanFace, PulseTimingAndValue) {
    EffectPulse p;
    p.Set(5, 0, 0, 0, 1.0f);  // start and end coincide: end moves one step on
    EXPECT_EQ(p.start, 5.0f);
    EXPECT_EQ(p.end, 6.0f);
    EXPECT_EQ(p.amplitude, 1.0f);
    // Halfway from 5 to 6 the pulse is at the sine's peak, sin(pi / 2) = 1.
    p.elapsed = 5.5f;
    EXPECT_NEAR(p.GetValue(), 1.0f, 1e-5f);
    p.elapsed = 5.0f;
    EXPECT_EQ(p.GetValue(), 0.0f);  // only strictly between start and end
    // 5 + 1.5 = 6.5 lies past the end at 6, so the time returns to 0 and the excess 0.5 is not
    // carried over.
    p.Advance(1.5f);                // passes the end: starts over
    EXPECT_EQ(p.elapsed, 0.0f);
    p.enabled = 0;
    // 3 is short of the end at 6, so an enabled pulse would read 3 here; a disabled one stays at
    // 0.
    p.Advance(3.0f);
    EXPECT_EQ(p.elapsed, 0.0f);
}

// The pulse follows the engine's own sine, whose bits the faces are tuned to.
TEST(HumanFace, PulseValueIsTheEnginesSine) {
    EffectPulse p;
    p.Set(0, 0, 8, 0, 1.0f);
    // With start 0, end 8 and amplitude 1 the value reduces to the sine of pi * t / 8. The
    // comparison below is exact, so the order of the multiplication and division matters as well.
    ASSERT_EQ(p.start, 0.0f);
    ASSERT_EQ(p.end, 8.0f);
    ASSERT_EQ(p.amplitude, 1.0f);
    bool differsFromLibrary = false;
    for (float t : {0.3f, 1.0f, 2.1f, 3.4f, 4.5f, 5.9f, 7.2f}) {
        p.elapsed = t;
        const float x = 3.14159265f * t / 8.0f;
        EXPECT_EQ(p.GetValue(), vqd::math_sin(x)) << t;
        differsFromLibrary = differsFromLibrary || std::sin(x) != vqd::math_sin(x);
    }
    EXPECT_TRUE(differsFromLibrary) << "the cases must tell the two sines apart";
}

// Modulate overwrites channel values in place for a while and RestoreModulated puts the saved ones
// back. The three inputs differ, so a value restored to the wrong channel would show.
TEST(HumanFace, ModulationLeavesEveryChannelItsOwnValue) {
    HumanFaceState f;
    f.values[5] = 0.3f;
    f.values[11] = 0.4f;
    f.values[18] = 0.6f;
    f.extraB = 1.0f;
    f.Modulate();
    EXPECT_EQ(f.values[5], 1.0f);
    f.RestoreModulated();
    EXPECT_EQ(f.values[5], 0.3f);
    EXPECT_EQ(f.values[11], 0.4f);
    EXPECT_EQ(f.values[18], 0.6f);
}

TEST(HumanFace, LookAnglesClampSmoothAndRefuseBadPresets) {
    HumanFaceState f;
    // Both inputs lie beyond the limits, which hold the yaw to 0x1000 and the pitch to 0x0800 in
    // size.
    f.ClampLookAngles(-0x4000, 0x2000);
    EXPECT_EQ(f.lookYaw, 0x1000);
    EXPECT_EQ(f.lookPitch, -0x0800);
    for (int i = 0; i < 200; ++i) {
        // SmoothLookOffsets uses up the requested yaw and leaves it at 0, so the target has to be
        // set again before each step.
        f.lookYaw = 0x1000;
        f.SmoothLookOffsets();
    }
    // The integer offset closes in on the target without reaching it: after 200 steps it may be 1
    // to 9 units short.
    EXPECT_GE(f.lookYawOffset, 0x1000 - 9);
    EXPECT_LT(f.lookYawOffset, 0x1000);
    EXPECT_EQ(f.lookYaw, 0);
    // 7 is the highest preset accepted here. A refused number returns false and leaves the current
    // preset in place.
    EXPECT_TRUE(f.SetLookPreset(7));
    EXPECT_EQ(f.lookPreset, 7);
    EXPECT_FALSE(f.SetLookPreset(8));
    EXPECT_FALSE(f.SetLookPreset(254));
    EXPECT_EQ(f.lookPreset, 7);
}

// ---- character data fixture: infos, lists and the colour list

class HumanDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters because records refer to names by index: in the colour list 3 is
        // b0_c_am_a, 4 is b1_c_am_a, and 40 lies past these five names.
        names_ = zelk_test::write_name_key_list({"c_am_a", "c_am_b", "c_am_c", "b0_c_am_a", "b1_c_am_a"}, true);
        g_HumanNameList.buffer = names_.data();
        g_HumanNameList.size = uint32_t(names_.size());
        // g_HumanNameList points at these same bytes, so names_ must not be changed or moved until
        // TearDown clears it.
        SwapNameKeyList(names_.data(), uint32_t(names_.size()));
    }
    void TearDown() override {
        // The infos refer into the file buffers, so they are released here, while files_ still
        // owns those buffers.
        for (std::string* f : infos_) ReleaseHumanInfoFile(f->data());
        ReleaseAllHumanLists();
        ReleaseElementLists();
        g_HumanNameList = {};
    }
    // Records: name index, look group, colour index, kind code.
    void AddInfos(const std::vector<std::array<uint8_t, 4>>& rows, bool big) {
        std::vector<zelk_test::HumanInfoRecord> records;
        for (const auto& r : rows) {
            zelk_test::HumanInfoRecord rec;
            rec.name_index = r[0];
            // 0xFFFF in these two fields means that the person has no first and no second part.
            rec.value2 = 0xFFFF;
            rec.value4 = 0xFFFF;
            rec.bytes[21] = r[1];
            rec.bytes[16] = r[2];
            rec.bytes[24] = r[3];
            records.push_back(rec);
        }
        auto* file = new std::string(zelk_test::write_human_info(records, {"c_am_a", "c_am_b", "c_am_c"}, big));
        // infos_ keeps raw pointers to the strings; holding them by unique_ptr keeps their
        // addresses fixed while the vector grows.
        files_.emplace_back(file);
        infos_.push_back(file);
        // On success the parser returns the buffer it was given. The records are used in place,
        // not copied, so the buffer has to outlive the infos.
        ASSERT_EQ(ParseHumanInfoFile(file->data(), uint32_t(file->size())), file->data());
    }
    human_draw::CHumanList* AddList(const char* name, const std::vector<zelk_test::HumanListEntry>& entries,
                                    float total, bool big) {
        const std::string bytes = zelk_test::write_human_list(entries, total, big);
        // The data is handed over to the list in a malloc block, and the tests do not free it
        // themselves.
        void* data = std::malloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        return CreateHumanList(Key(name).data(), data, uint32_t(bytes.size()));
    }
    std::string names_;
    std::vector<std::unique_ptr<std::string>> files_;
    std::vector<std::string*> infos_;
};

TEST_F(HumanDataTest, PickDistinctSkipsLookAlikesAndKeepsAOneEntryList) {
    // All three share look group 4, but c_am_c has colour 2 instead of 1. A clash needs both group
    // and colour to match, so c_am_c is the one that can stand beside c_am_a.
    AddInfos({{0, 4, 1, 9}, {1, 4, 1, 9}, {2, 4, 2, 9}}, true);
    human_draw::CHumanList* list = AddList("L", {{0, 1}, {1, 2}, {2, 3}}, 3.0f, true);
    ASSERT_EQ(list->EntryCount(), 3u);
    human_draw::CHumanInfo* a = human_draw::CHumanInfo::FindByName(Key("c_am_a").data());
    ASSERT_NE(a, nullptr);
    // Rotation starts at entry 0 (c_am_a, same look and colour as a): skipped, then c_am_b clashes too.
    const uint8_t* pick = list->PickDistinct(&a, 1);
    EXPECT_EQ(std::memcmp(pick, Key("c_am_c").data(), 32), 0);
    // A list of one still yields its entry although it clashes, so a caller gets a repeated look
    // rather than no name.
    human_draw::CHumanList* one = AddList("One", {{0, 1}}, 1.0f, false);
    pick = one->PickDistinct(&a, 1);
    EXPECT_EQ(std::memcmp(pick, Key("c_am_a").data(), 32), 0);
    // Look group 0 never clashes.
    human_draw::CHumanList* l2 = AddList("L2", {{1, 1}}, 1.0f, false);
    EXPECT_EQ(std::memcmp(l2->PickDistinct(nullptr, 0), Key("c_am_b").data(), 32), 0);
}

TEST_F(HumanDataTest, InfoFieldsAndHeights) {
    AddInfos({{0, 0, 3, 4}}, false);
    human_draw::CHumanInfo* a = human_draw::CHumanInfo::FindByName(Key("c_am_a").data());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(human_draw::CHumanInfo::GetKindCode(a), 4);
    // Kind 4 belongs to protagonist 2. The costume tests likewise pair kinds 3 and 5 with saved
    // costumes 1 and 3.
    EXPECT_EQ(human_draw::CHumanInfo::GetProtagonistIndex(a), 2);
    EXPECT_EQ(a->GetFirstPart(), nullptr);  // 0xFFFF: none
    EXPECT_EQ(a->GetColourWord(), 3u);
    // The record lies in the parsed buffer, so writing its bytes changes what the getters return
    // without parsing again.
    auto* rec = const_cast<uint8_t*>(a->record);
    for (uint8_t c : {0, 12, 18}) {
        rec[22] = c;
        EXPECT_NE(a->GetHeight(), 0xFFFF);
    }
    // Codes up to 18 have a height and 19 is the first without one; 0xFFFF stands for undefined.
    rec[22] = 19;
    EXPECT_EQ(a->GetHeight(), 0xFFFF);
    rec[23] = 1;
    for (int i = 0; i < 200; ++i) {
        const int32_t v = a->GetHeightVariation();
        EXPECT_TRUE(v == -5 || v == 0 || v == 5) << v;
    }
    rec[23] = 3;
    EXPECT_EQ(a->GetHeightVariation(), 0xFFFF);
    // An undefined height with a random variation: the variation's draw comes before the row's, so the row is
    // drawn from the generator's second value.
    rec[22] = 19;
    rec[23] = 1;
    g_Random15State = 1;
    // From seed 1 the generator gives 212, then 212 * 85 + 127 = 18147. Its remainder 47 falls in
    // the 40 to 74 band, so the row is 13. Had the row been drawn first, 212 would leave 12 and
    // choose row 12, so the test can tell the two orders apart.
    const uint32_t first = (1u * 85 + 127) & 0x7fff, second = (first * 85 + 127) & 0x7fff;
    const int32_t p = int32_t(second % 100);
    const int32_t want = p < 10 ? 11 : p < 40 ? 12 : p < 75 ? 13 : p < 90 ? 15 : p < 98 ? 16 : 17;
    EXPECT_EQ(CHumanDraw::ChooseHeightClass(0xFFFF, 3, a), want);
    EXPECT_EQ(g_Random15State, second) << "two draws: the variation's and the row's";
    rec[23] = 3;
    rec[25] = 30;
    EXPECT_EQ(a->GetClass(), 10);
    // Bytes 2 and 3 hold the name index, low byte first, even where the file was written in the
    // other order. Index 2 is c_am_c, while 9 is past the three names.
    rec[2] = 2;  // first part: name 2
    rec[3] = 0;
    ASSERT_NE(a->GetFirstPart(), nullptr);
    EXPECT_EQ(std::memcmp(a->GetFirstPart(), Key("c_am_c").data(), 32), 0);
    rec[2] = 9;  // outside the name table
    EXPECT_EQ(a->GetFirstPart(), nullptr);
}

TEST_F(HumanDataTest, ElementTableFromEitherByteOrder) {
    for (bool big : {true, false}) {
        // Each row is a name index followed by the two counts that LookupElement returns. Both
        // byte orders must give the same table, and the release at the end of the pass lets the
        // second one start empty.
        const std::string bytes = zelk_test::write_colour_list({{3, 2, 0}, {4, 1, 5}, {40, 9, 9}}, big);
        void* data = std::malloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        ASSERT_TRUE(CreateColorList(data, uint32_t(bytes.size())));
        BuildElementLists();
        EXPECT_EQ(ElementCount(), 2u);  // index 40 names nothing
        int32_t n = 0, b = 0;
        EXPECT_TRUE(LookupElement(Key("b0_c_am_a").data(), &n, &b));
        EXPECT_EQ(n, 2);
        EXPECT_EQ(b, 0);
        EXPECT_TRUE(LookupElement(Key("b1_c_am_a").data(), &n, &b));
        EXPECT_EQ(n, 1);
        EXPECT_EQ(b, 5);
        // A miss returns false but still fills the outputs with usable defaults, 1 and 0, instead
        // of leaving the previous 1 and 5.
        EXPECT_FALSE(LookupElement(Key("b2_c_am_a").data(), &n, &b));
        EXPECT_EQ(n, 1);
        EXPECT_EQ(b, 0);
        const human_draw::CColorList::CElementList* found = FindElement(Key("b1_c_am_a").data());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::memcmp(found->key, Key("b1_c_am_a").data(), 32), 0);
        EXPECT_EQ(FindElement(Key("b2_c_am_a").data()), nullptr);
        int32_t c = 54, total = 0;
        // The total is both counts together, 1 + 5 = 6. Index 54 is kept and 55 falls back to 0,
        // which fits the five extra colours being numbered 50 to 54.
        EXPECT_TRUE(CHumanDraw::CheckColourIndex(Key("b1_c_am_a").data(), &c, &total));
        EXPECT_EQ(c, 54);
        EXPECT_EQ(total, 6);
        c = 55;
        CHumanDraw::CheckColourIndex(Key("b1_c_am_a").data(), &c, &total);
        EXPECT_EQ(c, 0);
        c = 7;
        // For an unknown name the index is left alone and the total is 99.
        EXPECT_FALSE(CHumanDraw::CheckColourIndex(Key("zz").data(), &c, &total));
        EXPECT_EQ(c, 7);
        EXPECT_EQ(total, 99);
        ReleaseElementLists();
    }
}

// "ab" and "ba" have the same key sum and so share a bucket: each is found as itself, the list keeps the
// creation order, and deleting one leaves the other findable.
TEST_F(HumanDataTest, ListsSharingABucketAreEachFoundAndOutliveEachOther) {
    human_draw::CHumanList* ab = AddList("ab", {{0, 1}}, 1.0f, false);
    human_draw::CHumanList* ba = AddList("ba", {{1, 1}}, 1.0f, false);
    human_draw::CHumanList* other = AddList("zz", {{2, 1}}, 1.0f, false);
    // Guards the premise: if these bytes ever differed, the two lists would no longer share a
    // chain and the test would prove nothing about it.
    EXPECT_EQ(Key("ab")[0], Key("ba")[0]);
    EXPECT_EQ(human_draw::CHumanList::FindByName(Key("ab").data()), ab);
    EXPECT_EQ(human_draw::CHumanList::FindByName(Key("ba").data()), ba);
    EXPECT_EQ(human_draw::CHumanList::FindByName(Key("zz").data()), other);
    EXPECT_EQ(human_draw::CHumanList::FindByName(Key("aa").data()), nullptr);
    EXPECT_EQ(HumanListCount(), 3u);
    ASSERT_EQ(FirstHumanList(), ab);
    EXPECT_EQ(ab->next, ba);
    EXPECT_EQ(ba->next, other);
    for (human_draw::CHumanList* gone : {ba, ab}) {  // the newer node of the chain first, then the older
        ReleaseHumanList(gone);
        EXPECT_EQ(human_draw::CHumanList::FindByName(Key(gone == ab ? "ab" : "ba").data()), nullptr);
    }
    EXPECT_EQ(human_draw::CHumanList::FindByName(Key("zz").data()), other);
    EXPECT_EQ(HumanListCount(), 1u);
    EXPECT_EQ(FirstHumanList(), other);
}

TEST_F(HumanDataTest, ReleasingAllListsDropsEveryReference) {
    human_draw::CHumanList* shared = AddList("S", {{0, 1}}, 1.0f, false);
    ++shared->refCount;  // a second archive holds it too
    AddList("T", {{1, 1}}, 1.0f, false);
    // Two references are held, so this release drops one and the list can still be found.
    // ReleaseAllHumanLists then removes it whatever its count.
    ReleaseHumanList(shared);
    EXPECT_EQ(human_draw::CHumanList::FindByName(Key("S").data()), shared);
    ReleaseAllHumanLists();
    EXPECT_EQ(HumanListCount(), 0u);
    EXPECT_EQ(FirstHumanList(), nullptr);
    EXPECT_EQ(human_draw::CHumanList::FindByName(Key("S").data()), nullptr);
}

// Infos of two files, two of whose names share a bucket: each is found, and releasing the first file
// leaves the second file's infos findable.
TEST_F(HumanDataTest, InfosOfAReleasedFileAreNoLongerFoundOthersStay) {
    std::vector<zelk_test::HumanInfoRecord> first(1), second(2);
    first[0].name_index = 0;
    second[0].name_index = 1;
    second[1].name_index = 2;
    for (auto* set : {&first, &second})
        for (auto& r : *set) r.value2 = r.value4 = 0xFFFF;
    // Both files carry the same three-name table, and the name index decides which person a record
    // describes.
    std::string a = zelk_test::write_human_info(first, {"ab", "ba", "c_am_a"}, false);
    std::string b = zelk_test::write_human_info(second, {"ab", "ba", "c_am_a"}, true);
    ASSERT_NE(ParseHumanInfoFile(a.data(), uint32_t(a.size())), nullptr);
    ASSERT_NE(ParseHumanInfoFile(b.data(), uint32_t(b.size())), nullptr);
    EXPECT_EQ(HumanInfoCount(), 3u);
    human_draw::CHumanInfo* ab = FindHumanInfo(Key("ab").data());
    human_draw::CHumanInfo* ba = FindHumanInfo(Key("ba").data());
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(ba, nullptr);
    EXPECT_NE(ab, ba);
    EXPECT_EQ(FirstHumanInfo(), ab);
    // These buffers are locals that the fixture does not know about, so the test itself must
    // release their infos before they go out of scope.
    ReleaseHumanInfoFile(a.data());
    EXPECT_EQ(FindHumanInfo(Key("ab").data()), nullptr);
    EXPECT_EQ(FindHumanInfo(Key("ba").data()), ba);
    EXPECT_NE(FindHumanInfo(Key("c_am_a").data()), nullptr);
    EXPECT_EQ(HumanInfoCount(), 2u);
    ReleaseHumanInfoFile(b.data());
    EXPECT_EQ(HumanInfoCount(), 0u);
}

// A big-endian file is converted once: parsing it again after its infos were released reads the same
// records, not the bytes swapped back.
TEST_F(HumanDataTest, AFileParsedAgainAfterItsReleaseKeepsItsRecords) {
    std::vector<zelk_test::HumanInfoRecord> records(2);
    records[0].name_index = 1;
    // Name 2, c_am_c, is the first part. Were the bytes swapped back on the second pass, 2 would
    // read as 0x0200 = 512, past the three names, and GetFirstPart would return null.
    records[0].value2 = 2;
    records[0].value4 = 0xFFFF;
    records[0].bytes[16] = 3;
    records[1].name_index = 2;
    records[1].value2 = records[1].value4 = 0xFFFF;
    std::string file = zelk_test::write_human_info(records, {"c_am_a", "c_am_b", "c_am_c"}, true);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(ParseHumanInfoFile(file.data(), uint32_t(file.size())), file.data()) << "pass " << pass;
        EXPECT_EQ(HumanInfoCount(), 2u) << "pass " << pass;
        human_draw::CHumanInfo* b = FindHumanInfo(Key("c_am_b").data());
        ASSERT_NE(b, nullptr) << "pass " << pass;
        ASSERT_NE(b->GetFirstPart(), nullptr) << "pass " << pass;
        EXPECT_EQ(std::memcmp(b->GetFirstPart(), Key("c_am_c").data(), 32), 0) << "pass " << pass;
        EXPECT_EQ(b->GetSecondPart(), nullptr) << "pass " << pass;
        EXPECT_NE(FindHumanInfo(Key("c_am_c").data()), nullptr) << "pass " << pass;
        ReleaseHumanInfoFile(file.data());
        EXPECT_EQ(HumanInfoCount(), 0u);
    }
}

TEST_F(HumanDataTest, ShortListDataCountsNoEntries) {
    std::string bytes = zelk_test::write_human_list({{0, 1}, {1, 2}}, 2.0f, false);
    // Four bytes too few for two entries. The list is still created, but it counts as empty, so
    // callers must be ready for null, -1 and false from it.
    bytes.resize(bytes.size() - 4);
    void* data = std::malloc(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    human_draw::CHumanList* list = CreateHumanList(Key("Short").data(), data, uint32_t(bytes.size()));
    EXPECT_EQ(list->EntryCount(), 0u);
    EXPECT_EQ(list->PickDistinct(nullptr, 0), nullptr);
    EXPECT_EQ(CHumanDraw::PickHumanListEntry(list, 0.5f), -1);
    EXPECT_FALSE(CHumanDraw::NameExists(Key("Short").data()));
}

TEST_F(HumanDataTest, WeightedPick) {
    // The weights are running sums, and x is scaled by the total of 4. 0.25 gives 1.0, which still
    // belongs to entry 0, while 0.26 gives 1.04 and moves on to entry 1. 2.0 gives 8, past the
    // last sum, and takes the last entry.
    human_draw::CHumanList* list = AddList("W", {{0, 1.0f}, {1, 3.0f}, {2, 4.0f}}, 4.0f, true);
    struct Case {
        float x;
        int32_t want;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.25f, 0}, Case{0.26f, 1}, Case{0.75f, 1}, Case{1.0f, 2}, Case{2.0f, 2}})
        EXPECT_EQ(CHumanDraw::PickHumanListEntry(list, c.x), c.want) << c.x;
    // With a total of 0 the entries are equally likely: 0.5 * 3 = 1.5 picks entry 1, and 1.0 * 3 =
    // 3 is held to the last index, 2.
    human_draw::CHumanList* even = AddList("E", {{0, 0}, {1, 0}, {2, 0}}, 0.0f, false);
    EXPECT_EQ(CHumanDraw::PickHumanListEntry(even, 0.5f), 1);
    EXPECT_EQ(CHumanDraw::PickHumanListEntry(even, 1.0f), 2);
    EXPECT_TRUE(CHumanDraw::NameExists(Key("E").data()));
}

// ---- model choice helpers

TEST(HumanDrawChoice, HeightRowsByClassAndCode) {
    struct Case {
        int32_t code, bodyClass, want;
    };
    // The class selects the set of rows and the code a row within it: 185 gives 5, 7 or 16 by
    // class. In class 3 the codes 176 and 177 sit on either side of a row boundary. 0xFFFF without
    // an info gives the fixed row 16, with no random draw.
    for (const Case& c : {Case{185, 60, 5}, Case{185, 11, 7}, Case{185, 39, 7}, Case{185, 3, 16}, Case{0, 3, 16},
                          Case{0, 11, 5}, Case{150, 3, 8}, Case{177, 3, 14}, Case{176, 3, 13}, Case{400, 3, 21},
                          Case{185, 90, 16}, Case{0xFFFF, 3, 16}})
        EXPECT_EQ(CHumanDraw::ChooseHeightClass(c.code, c.bodyClass, nullptr), c.want) << c.code << " " << c.bodyClass;
}

TEST(HumanDrawChoice, NamesKindsAndScenesets) {
    EXPECT_EQ(CHumanDraw::GetBodyType("c_am_x_fat"), 2);
    EXPECT_EQ(CHumanDraw::GetBodyType("c_am_x_mus"), 1);
    EXPECT_EQ(CHumanDraw::GetBodyType("c_am_x_norm"), 0);
    EXPECT_EQ(CHumanDraw::GetBodyType("c_am_x"), 0);
    struct KindCase {
        const char* name;
        int32_t kind;
    };
    // B0_c_am_x also contains c_am, yet it is kind 5, so the beginning of the name decides, in
    // either case of the letter b. Names that match nothing are kind 0.
    for (const KindCase& c : {KindCase{"B0_c_am_x", 5}, KindCase{"b3_x", 5}, KindCase{"c_bt_x", 3}, KindCase{"c_ft_x", 4},
                              KindCase{"c_am_x", 1}, KindCase{"c_cm_x", 0}, KindCase{"x", 0}})
        EXPECT_EQ(CHumanDraw::GetPartKind(Key(c.name).data()), c.kind) << c.name;

    EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("HAZURO_1ST_BTL"), "HAZURO_WALKER");
    {
        // The night walkers follow the loaded stage's time of day; without a loaded stage there is none.
        CActionManager* saved = g_pActionManager;
        CActionManager manager;
        g_pActionManager = &manager;
        // The stage is created after the manager becomes the global one and is not deleted here;
        // DestroyAll disposes of it.
        auto* stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->timeOfDay = 0;
        EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("VESSAL_WALKER"), "VESSAL_WALKER");  // no stage loaded
        stage->m_stageId = 3;
        EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("VESSAL_WALKER"), "VESSAL_WALKER_NGT");
        // Two rules apply in turn: the battle name becomes VESSAL_WALKER, which then takes the
        // night ending.
        EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("VESSAL_1ST_BTL"), "VESSAL_WALKER_NGT");
        stage->timeOfDay = 1;
        EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("VESSAL_WALKER"), "VESSAL_WALKER");
        stage->m_stageId = -1;
        manager.DestroyAll();
        g_pActionManager = saved;
    }
    EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("VESSAL_1ST_ADV"), "VESSAL_WALKER");
    ProtagonistStandIn = 3;
    EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("PLAYER_AUTH"), "c_am_minegawa_185");
    ProtagonistStandIn = 4;
    EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("PLAYER_ADV"), "PLAYER_ADV");
    ProtagonistStandIn = 0;
    EXPECT_STREQ(CHumanDraw::ResolveSceneSetName("c_am_x"), "c_am_x");
}

TEST(HumanDrawChoice, StoryStageIsTheFirstClearFlag) {
    // The sixteen flags are the odd numbers from 21 to 51.
    for (int32_t i = 0; i < 16; ++i) CScenarioState::SetNamedFlag(21 + 2 * i, 0);
    EXPECT_EQ(CHumanDraw::GetStoryStage(), 0);
    CScenarioState::SetNamedFlag(21, 1);
    CScenarioState::SetNamedFlag(23, 1);
    // With the first two flags set, the first clear one is number 2. When all are set no clear one
    // is left, and the result is 0 again, the same as at the start.
    EXPECT_EQ(CHumanDraw::GetStoryStage(), 2);
    for (int32_t i = 0; i < 16; ++i) CScenarioState::SetNamedFlag(21 + 2 * i, 1);
    EXPECT_EQ(CHumanDraw::GetStoryStage(), 0);
    for (int32_t i = 0; i < 16; ++i) CScenarioState::SetNamedFlag(21 + 2 * i, 0);
}

// ---- costume substitution

class CostumeTest : public HumanDataTest {
protected:
    // The story flag tables start empty, as in a fresh process, and are put back at the end.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        HumanDataTest::SetUp();
        // The human model table, as the boot load leaves it.
        modelFile_.loaded = true;
        modelFile_.result = 1;
        g_pFileHumanModel = &modelFile_;
        CurrentMissionStandIn = &mission_;
        // Flag 3 has to be set for any substitution to happen; the blocking test clears it to show
        // this.
        CScenarioState::SetNamedFlag(3, 1);
        ProtagonistStandIn = 0;
        savedData_ = g_pSaveData;
        // The fixture's own save takes the global's place before the costumes are reset, so the
        // tests start from defaults.
        g_pSaveData = &save_;
        for (int32_t p = 0; p < 4; ++p) SetSavedCostume(p, kCostumeDefault);
    }
    // The globals point at members of this fixture, so they are detached before those members are
    // destroyed. The base class goes last because its tables were set up first.
    void TearDown() override {
        g_pSaveData = savedData_;
        g_pFileHumanModel = nullptr;
        CurrentMissionStandIn = nullptr;
        CScenarioState::SetNamedFlag(3, 0);
        CScenarioState::SetNamedFlag(624, 0);
        HumanDataTest::TearDown();
    }
    std::string Sub(const char* requested, int32_t kind) {
        human_draw::CHumanInfo info;
        info.m_kind = kind;
        // No substitution comes back as a null pointer, which a std::string cannot be built from,
        // hence the marker text.
        const char* r = CHumanDraw::GetCostumeModelName(Key(requested).data(), &info);
        return r != nullptr ? r : "(null)";
    }
    CMission mission_;
    // No file is read; SetUp sets the two fields that make the table count as loaded.
    CFileHumanModel modelFile_{nullptr, 2, kFileLoadAlloc};
    CSaveData save_;
    CSaveData* savedData_ = nullptr;
};

TEST_F(CostumeTest, ProtagonistsWearTheirCostumes) {
    SetSavedCostume(1, 2);  // c_cm_sekimon_homeless
    // The saved costume is named with c_cm, but the answer keeps the prefix that was asked for.
    // The darts variant below has its own short ending, _h.
    EXPECT_EQ(Sub("c_am_sekimon", 3), "c_am_sekimon_homeless");
    EXPECT_EQ(Sub("c_cm_sekimon", 3), "c_cm_sekimon_homeless");
    EXPECT_EQ(Sub("c_am_sekimon_darts", 3), "c_am_sekimon_darts_h");
    SetSavedCostume(3, 2);  // c_cm_minegawa_kungfuA
    EXPECT_EQ(Sub("c_am_minegawa_185", 5), "c_am_minegawa_185_kungfuA");
    SetSavedCostume(2, 1);  // c_cm_torigai_mofuku
    // The spelling changes from mofuku in the costume name to mohuku in the model name.
    EXPECT_EQ(Sub("c_am_torigai", 4), "c_am_torigai_mohuku");
    MakeNameKey(mission_.m_desc.playerModelKey, "c_cm_hodan");  // protagonist 0 is the mission's own
    // The mission's model is the plain one, so there is nothing to substitute. With a costume
    // named below, the _pee ending gives way to the costume's.
    EXPECT_EQ(Sub("c_am_hodan_pee", 0), "(null)");
    MakeNameKey(mission_.m_desc.playerModelKey, "c_cm_hodan_mohuku");
    EXPECT_EQ(Sub("c_am_hodan_pee", 0), "c_am_hodan_mohuku");
    EXPECT_EQ(Sub("c_em_passerby", 0), "(null)");  // outside the substitutable set
    EXPECT_EQ(Sub("c_am_hodan", 7), "(null)");      // other kinds are never substituted
}

TEST_F(CostumeTest, TheGirlFollowsTheMissionDescriptor) {
    MakeNameKey(mission_.m_desc.partnerModelKey, "c_ck_tamsel12_k");
    // The mission's model supplies the middle of the name, tamsel12_k in place of tamsel13. The
    // requested prefix stays, and so does _nocloth, but _fuyu is dropped.
    EXPECT_EQ(Sub("c_ak_tamsel13_nocloth", 1), "c_ak_tamsel12_k_nocloth");
    EXPECT_EQ(Sub("c_ak_tamsel13", 1), "c_ak_tamsel12_k");
    EXPECT_EQ(Sub("c_as_tamsel13_fuyu", 1), "c_as_tamsel12_k");
    MakeNameKey(mission_.m_desc.partnerModelKey, "");  // no model named: nothing substituted
    EXPECT_EQ(Sub("c_ak_tamsel13", 1), "(null)");
}

TEST_F(CostumeTest, BlockedWhileAStoryFlagOrTheSpecialFlagIsSet) {
    SetSavedCostume(1, 2);  // c_cm_sekimon_homeless
    CScenarioState::SetNamedFlag(624, 1);
    EXPECT_EQ(Sub("c_am_sekimon", 3), "(null)");
    CScenarioState::SetNamedFlag(624, 0);
    g_MissionGlobals.specialFlag = 1;
    EXPECT_EQ(Sub("c_am_sekimon", 3), "(null)");
    // TearDown does not reset this global, so the test does. The checks are EXPECT rather than
    // ASSERT, so a failure cannot skip this line.
    g_MissionGlobals.specialFlag = 0;
    CScenarioState::SetNamedFlag(3, 0);
    EXPECT_EQ(Sub("c_am_sekimon", 3), "(null)");
    CScenarioState::SetNamedFlag(3, 1);
    // Without the human model table, or with one that failed to load, nothing is substituted.
    g_pFileHumanModel = nullptr;
    EXPECT_EQ(Sub("c_am_sekimon", 3), "(null)");
    g_pFileHumanModel = &modelFile_;
    modelFile_.result = 0;
    EXPECT_EQ(Sub("c_am_sekimon", 3), "(null)");
    modelFile_.result = 1;
    // The substitution works again once every condition is back, which shows that the nulls above
    // came from the blocks and not from a lost costume.
    EXPECT_EQ(Sub("c_am_sekimon", 3), "c_am_sekimon_homeless");
    EXPECT_EQ(CHumanDraw::GetCostumeModelName(Key("c_am_sekimon").data(), nullptr), nullptr);
}

}  // namespace human_draw_test
}  // namespace
