// Feeds arbitrary bytes as the screen-effect entry of a timeline element: the first byte picks the element
// type, the rest is the entry (timing, record, curve, mask). The element is played through its window
// against a real screen-effect manager, which then updates and draws every kind.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/effect/effect_play.h"
#include "src/effect/screen_effect_manager.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/effect_element_writer.cpp"
#include "tests/support/screen_effect_entry_writer.cpp"
#include "fuzz/fuzz_seeds.h"


namespace {

constexpr int32_t kEntryTypes[] = {1001, 1005, 1006, 1008, 1010, 1011};

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> out;
    zelk_test::ScreenEffectEntry fade;
    fade.timing.fadeIn = 3;
    fade.record = zelk_test::screen_effect_record(FadeParams{});
    fade.curve = {0, 128, 255};
    zelk_test::ScreenEffectEntry cc;
    ColorCorrectParams look;
    look.Reset();
    cc.record = zelk_test::screen_effect_record(look);
    cc.hasMask = true;
    cc.mask.scale = 1000.0f;
    for (const auto& [index, entry] : {std::pair<uint8_t, zelk_test::ScreenEffectEntry>{3, fade}, {0, cc}}) {
        const std::vector<uint32_t> words = zelk_test::write_screen_effect_entry(entry);
        std::vector<uint8_t> s(1 + 4 * words.size());
        s[0] = index;
        std::memcpy(s.data() + 1, words.data(), 4 * words.size());
        out.push_back(s);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const int32_t type = kEntryTypes[data[0] % (sizeof kEntryTypes / sizeof kEntryTypes[0])];
    std::vector<uint32_t> extra((size - 1) / 4);
    if (!extra.empty()) std::memcpy(extra.data(), data + 1, 4 * extra.size());
    CScreenEffectManager manager;
    ScreenEffectManagerSlot() = &manager;
    {
        const std::vector<uint8_t> bytes = zelk_test::write_effect_elements({zelk_test::effect_cmn_element(type, 0.0f, 20.0f, {0}, extra)});
        CEffectPlayBase* player = CreateEffectPlay(bytes.data());
        if (player != nullptr) {
            for (float t : {0.0f, 1.0f, 5.5f, 19.0f, 20.0f, 30.0f}) {
                if (player->IsActive(t)) player->Update(t, nullptr, nullptr, 0, nullptr, 1);
                manager.Update();
                manager.LateUpdate();
            }
            DestroyEffectPlay(player);
        }
    }
    ScreenEffectManagerSlot() = nullptr;
    return 0;
}
