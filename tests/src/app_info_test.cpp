/*
 * Publishes a recording object through SetAppInfo and checks that the free functions reach the
 * right virtual operation and pass its result back. Every operation of the recorder appends its
 * own number to a shared call list, so one comparison shows both which operations ran and in what
 * order. The published object belongs to the test, which withdraws it with ReleaseAppInfo before
 * it goes away.
 */
#include "src/app_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the slot of each operation a forwarder reached; counts its destruction.
class RecordingAppInfo : public iapp_info {
public:
    explicit RecordingAppInfo(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~RecordingAppInfo() override {
        if (destroyed_ != nullptr) ++*destroyed_;
    }
    // Mutable because the const operations record themselves too.
    mutable std::vector<int> calls;
    int selected = -1;
    AppServiceRecord record = {"svc", 0};

    void Initialize(int32_t, int32_t, int32_t, uint32_t) override { calls.push_back(1); }
    void ClearTitleCode() override { calls.push_back(2); }
    const AppServiceRecord* GetServiceRecord() const override { calls.push_back(3); return &record; }
    int32_t GetReserved() const override { calls.push_back(4); return 0; }
    const char* GetTitleCodeWithSuffix() const override { calls.push_back(5); return "title_00"; }
    const uint8_t* GetSignature() const override { calls.push_back(6); return nullptr; }
    uint32_t GetUserValue() const override { calls.push_back(7); return 77; }
    const char* GetTitleCode() const override { calls.push_back(8); return "title"; }
    int32_t GetLanguageType() const override { calls.push_back(9); return 10; }
    void SetLanguageType(int32_t type) override { calls.push_back(10); selected = type; }
    uint32_t GetLanguageBit() const override { calls.push_back(11); return 0x10000; }
    void UpdateLanguageCode(int32_t) override { calls.push_back(12); }
    bool IsConfirmButtonSwapped() const override { calls.push_back(13); return true; }
    bool IsEditionKind3() const override { calls.push_back(14); return false; }
    bool IsEditionKind2() const override { calls.push_back(15); return false; }
    bool IsEditionKind1() const override { calls.push_back(16); return true; }
    bool GetFalse() const override { calls.push_back(17); return false; }
    int32_t GetEditionKind() const override { calls.push_back(18); return 1; }
    void Update() override { calls.push_back(19); }
    int32_t GetCurrentLanguageGroup() const override { calls.push_back(20); return 10; }
    // Only 18 is changed, to 1, so a forwarder that drops its argument or returns it unasked is
    // noticed.
    int32_t GetLanguageGroup(int32_t type) const override { calls.push_back(21); return type == 18 ? 1 : type; }

private:
    int* destroyed_;
};

TEST(AppInfo, ForwardersReachTheirOperations) {
    RecordingAppInfo info;
    EXPECT_TRUE(IsAppInfoMissing());
    SetAppInfo(&info);
    EXPECT_FALSE(IsAppInfoMissing());
    EXPECT_STREQ(GetServiceIdentifier(), "svc");
    EXPECT_EQ(GetAppInfoZero(), 0);
    EXPECT_EQ(GetAppInfoValue(), 77u);
    EXPECT_STREQ(GetTitleIdentifier(), "title");
    EXPECT_EQ(GetLanguageCode(), 10);
    SelectLanguage(0);
    EXPECT_TRUE(IsConfirmButtonSwapped());
    EXPECT_FALSE(IsEditionKind3());
    EXPECT_FALSE(IsEditionKind2());
    EXPECT_TRUE(IsEditionKind1());
    EXPECT_FALSE(IsAppInfoFlagSet());
    EXPECT_EQ(GetLanguageId(), 10);
    EXPECT_EQ(GetLanguageIdOf(18), 1);
    ReleaseAppInfo();
    EXPECT_TRUE(IsAppInfoMissing());
    // The leading 1 comes from SetAppInfo, which initializes the object, and the closing 2 from
    // ReleaseAppInfo, which clears the title code. IsAppInfoMissing leaves no entry, and 5, 6, 11,
    // 12, 18 and 19 are absent because no call here leads to them.
    EXPECT_EQ(info.calls, (std::vector<int>{1, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16, 17, 20, 21, 2}));
}

TEST(AppInfo, SelectLanguageMapsTheFourIndices) {
    RecordingAppInfo info;
    SetAppInfo(&info);
    // Position is the index given to SelectLanguage, value the type that must arrive: index 1
    // gives 10, index 3 gives 1.
    const int want[] = {0, 10, 9, 1};
    for (int i = 0; i < 4; ++i) {
        SelectLanguage(i);
        EXPECT_EQ(info.selected, want[i]) << i;
    }
    // The loop left 1 here; resetting it makes a call from an out-of-range index visible.
    info.selected = -1;
    SelectLanguage(4);
    SelectLanguage(-1);
    EXPECT_EQ(info.selected, -1);
    ReleaseAppInfo();
}

// A published object that is deleted through the interface is destroyed as what it is.
TEST(AppInfo, AnObjectDeletedThroughTheInterfaceRunsItsOwnDestructor) {
    int destroyed = 0;
    iapp_info* info = new RecordingAppInfo(&destroyed);
    SetAppInfo(info);
    ReleaseAppInfo();
    delete info;
    // Exactly one also shows that ReleaseAppInfo only withdraws the pointer and leaves deletion to
    // the owner.
    EXPECT_EQ(destroyed, 1);
}

TEST(AppInfo, ServiceIdentifierOfAnObjectWithoutARowIsEmpty) {
    struct NoRow : RecordingAppInfo {
        const AppServiceRecord* GetServiceRecord() const override { return nullptr; }
    } info;
    SetAppInfo(&info);
    // EXPECT_STREQ tells a null pointer from an empty string, so the missing row must yield a real
    // string.
    EXPECT_STREQ(GetServiceIdentifier(), "");
    ReleaseAppInfo();
}

}  // namespace
