#include "src/action/sound_area_managers.h"

#include <gtest/gtest.h>

#include "src/entity/sound_area.h"
#include "src/sound/bgm_manager.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

std::vector<uint8_t> MurmurPayload(float x, float z, int32_t setIndex, float half) {
    return PayloadWriter()
        .place(x, 0, z, 0)
        .put(setIndex)
        .put(uint32_t(7))
        .put(uint32_t(9))
        .put(-half)  // signs ignored
        .put(half)
        .put(half)
        .put(0.0f)
        .bytes;
}

std::vector<uint8_t> StreamPayload(float x, float z, int32_t first, int32_t second, float halfY) {
    return PayloadWriter()
        .place(x, 0, z, 0)
        .pad_to(44)
        .put(int32_t(4))  // the block follows the offset field
        .put(first)
        .put(second)
        .put(-5.0f)
        .put(halfY)
        .put(5.0f)
        .put(0.0f)
        .bytes;
}

std::vector<uint8_t> SpherePayload(uint32_t cue) {
    // Offsets at 36 and 44 point past the 48-byte payload: mask block at 48, radius at 60.
    return PayloadWriter()
        .place(0, 0, 0, 0)
        .pad_to(36)
        .put(int32_t(12))
        .pad_to(44)
        .put(int32_t(16))
        .put(uint32_t(0))
        .put(cue)
        .put(uint32_t(0))
        .put(10.0f)
        .bytes;
}

class SoundAreaTest : public EntityWorldTest {};

TEST_F(SoundAreaTest, MurmurChoicePrefersTheGreaterSetIndexAndKeepsTheEarlierOnTies) {
    auto* mgr = new CActSndGayaRangeManager(120, 20, 2, kActionNoParent);
    AddRecord(0x30000001, ePlacementCreatePending, MurmurPayload(0, 0, 2, 5));
    AddRecord(0x30000002, ePlacementCreatePending, MurmurPayload(1, 0, 4, 5));
    AddRecord(0x30000003, ePlacementCreatePending, MurmurPayload(2, 0, 4, 5));
    AddRecord(0x30000004, ePlacementCreatePending, MurmurPayload(50, 0, 9, 1));
    // Without a mission manager the update stands still; create the ranges directly.
    mgr->Update();
    EXPECT_EQ(mgr->GetRangeCount(), 0u);
    mgr->CreatePending(48);
    ASSERT_EQ(mgr->GetRangeCount(), 4u);
    EXPECT_EQ(mgr->ChooseRange({0, 0, 0, 0}), g_pEntityManager->FindById(0x30000002));
    MurmurValues v{};
    ASSERT_EQ(mgr->GetCurrentValues(&v), 1);
    EXPECT_EQ(v.setIndex, 4);
    EXPECT_EQ(v.flags, 7u);
    EXPECT_EQ(v.secondValue, 9u);
    EXPECT_EQ(mgr->ChooseRange({50, 0, 0, 0}), g_pEntityManager->FindById(0x30000004));
    EXPECT_EQ(mgr->ChooseRange({80, 0, 0, 0}), nullptr);
    EXPECT_EQ(mgr->DeleteAllEntities(), 4);
}

TEST_F(SoundAreaTest, StreamRangesAre40HighOffTheTallStagesAndApplyOnce) {
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    auto* mgr = new CActSndstreamRangeManager(119, 20, 2, kActionNoParent);
    AddRecord(0x1D000001, ePlacementCreatePending, StreamPayload(0, 0, 70, 30, 1.0f));
    mgr->Update();
    ASSERT_EQ(mgr->GetRangeCount(), 1u);
    auto* range = static_cast<CSndStreamRange*>(g_pEntityManager->FindById(0x1D000001));
    EXPECT_TRUE(range->ContainsPoint({0, 19.9f, 0, 0}));
    EXPECT_FALSE(range->ContainsPoint({0, 20.1f, 0, 0}));
    EXPECT_EQ(bgm->m_streamRequests, 1);
    EXPECT_EQ(bgm->m_streamFirst, 70);
    EXPECT_EQ(bgm->m_streamSecond, 30);
    EXPECT_EQ(bgm->m_streamFade, 30);
    mgr->Update();  // the same range: nothing is applied again
    EXPECT_EQ(bgm->m_streamRequests, 1);
    int32_t first, second;
    mgr->SetEnabled(0, 0);
    mgr->GetVolumes(&first, &second);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(second, 50);
    bgm->m_ambience = 1;
    mgr->GetVolumes(&first, &second);
    EXPECT_EQ(second, 100);
}

TEST_F(SoundAreaTest, StreamBlockOffsetsOutsideTheRecordAreRefused) {
    auto* mgr = new CActSndstreamRangeManager(119, 20, 2, kActionNoParent);
    std::vector<uint8_t> bad = PayloadWriter().place(0, 0, 0, 0).pad_to(44).put(int32_t(-1000)).bytes;
    TestRecord& r = AddRecord(0x1D000002, ePlacementCreatePending, bad);
    mgr->Update();
    EXPECT_EQ(mgr->GetRangeCount(), 0u);
    EXPECT_EQ(r.record.linkA.ListNumber(), uint32_t(ePlacementCreatePending));
}

TEST_F(SoundAreaTest, SpheresBeyondThe128SlotsExistWithoutSound) {
    auto* mgr = new CActionSoundSphereManager(167, 20, 2, kActionNoParent);
    for (uint32_t i = 0; i < 129; ++i) AddRecord(0x1A000000 + i, ePlacementCreatePending, SpherePayload(0x10001));
    mgr->CreatePending(26);
    EXPECT_EQ(mgr->ActiveSlotCount(), 128u);
    EXPECT_EQ(mgr->FreeSlotCount(), 0u);
    ASSERT_NE(g_pEntityManager->FindById(0x1A000080), nullptr);
    EXPECT_EQ(mgr->FindSlot(0x1A000080), nullptr);
    CActionSoundSphereManager::Slot* s = mgr->FindSlot(0x1A000001);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->timeMask, 7u);
    EXPECT_EQ(s->weatherMask, 3u);
    EXPECT_EQ(s->radiusSquared, 100.0f);
    EXPECT_EQ(s->cueId, 0x10001u);
    EXPECT_EQ(mgr->DeleteEntityById(0x1A000001), 1);
    EXPECT_EQ(mgr->FreeSlotCount(), 1u);
    EXPECT_EQ(mgr->DeleteAllEntities(), 127);
    EXPECT_EQ(g_pEntityManager->FindById(0x1A000002), nullptr);
    mgr->DeleteEntityById(0x1A000080);  // the silent one has no slot and goes through the base
    EXPECT_EQ(g_pEntityManager->FindById(0x1A000080), nullptr);
}

TEST(SoundSphereDepth, VolumeFallsBelowGround) {
    EXPECT_EQ(SoundSphereDepthVolume(-4, 0), 0.5f);
    EXPECT_EQ(SoundSphereDepthVolume(-8, 0), 0.0f);
    EXPECT_EQ(SoundSphereDepthVolume(-12, 0), 0.0f);
    EXPECT_EQ(SoundSphereDepthVolume(-4, -2), 1.0f);
    EXPECT_EQ(SoundSphereDepthVolume(1, 0), 1.0f);
}

}  // namespace
