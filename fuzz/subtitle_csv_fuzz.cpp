// Feeds arbitrary bytes to the subtitle element: with an even first byte as a subtitle CSV (held as a file
// load hands it over, two zero bytes after the data) turned into lines after one picture line, with an odd
// one as the element's parameter block, which is then played through its windows and drawn. Every line
// text must stay terminated inside its 256 bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_play.h"
#include "src/effect/effect_play_subtitles.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_line(const SubtitleLine& line) { check(std::memchr(line.text, 0, sizeof line.text) != nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const size_t bytes = size - 1;
    if ((data[0] & 1) == 0) {
        std::vector<uint8_t> file(bytes + 2, 0);
        if (bytes > 0) std::memcpy(file.data(), data + 1, bytes);
        SubtitleLine picture{};
        std::strcpy(picture.text, "<pic>photo");
        std::vector<SubtitleLine> lines;
        if (ReadSubtitleCsv(file.data(), bytes, {picture}, &lines)) {
            check(!lines.empty() && std::strcmp(lines.back().text, "<pic>photo") == 0);
            for (const SubtitleLine& line : lines) check_line(line);
        }
        return 0;
    }
    std::vector<uint8_t> block(bytes > 0 ? bytes : 1);
    if (bytes > 0) std::memcpy(block.data(), data + 1, bytes);
    // The picture screens the element makes live under an action manager, as in the game.
    CActionManager actions;
    g_pActionManager = &actions;
    CEffectPlayBase* player = CreateEffectPlayByType(20, block.data(), uint32_t(bytes), nullptr);
    if (player == nullptr) {
        g_pActionManager = nullptr;
        return 0;
    }
    auto* subtitles = dynamic_cast<CEffectPlaySubtitles*>(player);
    check(subtitles != nullptr);
    const float times[] = {-1.0f, 0.0f, 5.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN()};
    for (float t : times) {
        player->Update(t, nullptr, nullptr, 0, nullptr, 1);
        player->Draw();
        check(std::memchr(subtitles->CurrentText(), 0, kSubtitleTextBytes) != nullptr);
    }
    for (int32_t i = 0; i < subtitles->LineCount(); ++i) check_line(subtitles->Line(i));
    DestroyEffectPlay(player);
    actions.DestroyAll();
    g_pActionManager = nullptr;
    return 0;
}
