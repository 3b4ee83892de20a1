#include "src/app_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records which operation each forwarder reached.
class RecordingAppInfo : public iapp_info {
public:
    std::vector<int> calls;
    int selected = -1;
    void initialise() override { calls.push_back(1); }
    void release() override { calls.push_back(2); }
    const char* service_identifier() override { calls.push_back(3); return "svc"; }
    int zero() override { calls.push_back(4); return 0; }
    uint32_t value() override { calls.push_back(5); return 77; }
    const char* title_identifier() override { calls.push_back(6); return "title"; }
    int language_code() override { calls.push_back(7); return 10; }
    void select_language(int code) override { calls.push_back(8); selected = code; }
    bool buttons_swapped() override { calls.push_back(9); return true; }
    bool is_edition_kind3() override { calls.push_back(10); return false; }
    bool is_edition_kind2() override { calls.push_back(11); return false; }
    bool is_edition_kind1() override { calls.push_back(12); return true; }
    bool flag_set() override { calls.push_back(13); return false; }
    int language_id() override { calls.push_back(14); return 10; }
    int language_id_of(int code) override { calls.push_back(15); return code == 18 ? 1 : code; }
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
    EXPECT_EQ(info.calls, (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2}));
}

TEST(AppInfo, SelectLanguageMapsTheFourIndices) {
    RecordingAppInfo info;
    SetAppInfo(&info);
    const int want[] = {0, 10, 9, 1};
    for (int i = 0; i < 4; ++i) {
        SelectLanguage(i);
        EXPECT_EQ(info.selected, want[i]) << i;
    }
    info.selected = -1;
    SelectLanguage(4);
    SelectLanguage(-1);
    EXPECT_EQ(info.selected, -1);
    ReleaseAppInfo();
}

}  // namespace
