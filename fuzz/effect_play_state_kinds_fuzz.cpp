// Feeds arbitrary bytes as the parameter block of the scene-state, caption, track, texture-change and
// human-draw element kinds: the first byte picks the kind, the rest is the block, held in an allocation of
// exactly its size. Each player made is handed a human draw inside its effect update, a source record and
// attach values, played before, inside and after its window, stopped and destroyed; the actions they make
// are destroyed with the action manager.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_play.h"
#include "src/effect/effect_play_cmn.h"
#include "src/human_draw.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/effect_element_writer.cpp"
#include "tests/support/effect_tex_change_writer.cpp"
#include "tests/support/layout_tex_writer.cpp"
#include "tests/support/par_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr int32_t kTypes[] = {0,    4,    1000, 1012, 1013, 1018, 1021, 1025, 1029,
                              1030, 1042, 1053, 1055, 1064, 1066, 1067, 1068, 1085};


// Texture-change blocks (a picture, none, and a byte count past the block) behind their selector byte.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    tex_change_extra picture{"face_old", "face_new", small_dds(3)};
    tex_change_extra past = picture;
    past.picture_size_override = 100000;
    tex_change_extra empty{"a", "b", ""};
    std::vector<std::vector<uint8_t>> out;
    for (const tex_change_extra& extra : {picture, past, empty}) {
        const std::vector<uint32_t> block = effect_cmn_block(1012, 0.0f, 10.0f, {0}, write_tex_change_extra(extra));
        for (size_t k = 0; k < sizeof kTypes / sizeof kTypes[0]; ++k) {
            if (kTypes[k] != 1012) continue;
            std::vector<uint8_t> s(1 + 4 * block.size());
            s[0] = uint8_t(k);
            std::memcpy(s.data() + 1, block.data(), 4 * block.size());
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const int32_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const size_t blockSize = size - 1;
    std::unique_ptr<uint8_t[]> block(new uint8_t[blockSize > 0 ? blockSize : 1]);
    if (blockSize > 0) std::memcpy(block.get(), data + 1, blockSize);
    // The actions the elements make (the caption action) live under an action manager, as in the game.
    CActionManager actions;
    g_pActionManager = &actions;
    CEffectPlayBase* player = CreateEffectPlayByType(type, block.get(), uint32_t(blockSize), nullptr);
    if (player == nullptr) {
        g_pActionManager = nullptr;
        return 0;
    }
    CHumanDraw draw;
    draw.m_flags |= CHumanDraw::kFlagKeepChannelSpeeds;  // the timeline's effect frame
    if (auto* cmn = dynamic_cast<CEffectPlayCmn*>(player)) {
        uint8_t source[96] = {};
        const size_t n = blockSize < sizeof source ? blockSize : sizeof source;
        if (n > 0) std::memcpy(source, data + 1, n);
        cmn->SetHeldObjectData(source);
        EffectAttachParams attach;
        MakeDefaultEffectAttachParams(&attach);
        cmn->SetAttachParams(&attach);
        cmn->SetHumanDraw(&draw);
    }
    const float times[] = {-1.0f, 0.0f, 0.5f, 10.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    for (float t : times)
        if (player->IsActive(t)) player->Update(t, nullptr, nullptr, 0, nullptr, 1);
    player->Stop();
    player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    DestroyEffectPlay(player);
    actions.DestroyAll();
    g_pActionManager = nullptr;
    return 0;
}
