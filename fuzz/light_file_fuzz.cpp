// Feeds light files to the light manager the way a stage area hands them over: the first byte picks the
// loader (directional, scattering, capsule file or point-light bank), the next four (little-endian) the file
// set the game asks for, and the rest is the file, in an allocation of exactly its size. Each file is handed
// over twice (an area streaming in again), then the manager switches its character, stage, scattering and
// bank sets to it and away and back, as light areas do, and forgets the bank before the data goes. A read
// outside the data, a leak or a crash is a finding, and so is a light manager left after it was destroyed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "engine/system/thread_block.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/light_manager/light_records.h"
#include "src/light_text/light_text.h"
#include "src/mission/mission_flags.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/light_file_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr size_t kPrefix = 5;

struct LightWorld {
    CActionManager actions;
    vqd::render_context context{};
    LightWorld() {
        g_pActionManager = &actions;
        if (vqd::g_library_context->scratch_block == nullptr) vqd::scratch_block_create(0x100000);
        vqd::gs_set_current_render_context(&context);
        vqd::current_thread_block().worker_number = 0;
    }
};

LightWorld& TheLightWorld() {
    static LightWorld* world = [] {
        auto* w = new LightWorld();
        std::atexit([] {
            vqd::gs_set_current_render_context(nullptr);
            vqd::scratch_block_release();
        });
        return w;
    }();
    return *world;
}

std::string Prefixed(uint8_t loader, int32_t set, const std::string& file) {
    std::string out(kPrefix, '\0');
    out[0] = char(loader);
    for (int i = 0; i < 4; ++i) out[size_t(1 + i)] = char((uint32_t(set) >> (8 * i)) & 0xFF);
    return out + file;
}

std::vector<std::string> Seeds() {
    std::vector<SLightData> dir(3, zelk_test::light_record());
    dir[0].lightKind = 0;
    dir[0].intensity = 2.0f;
    dir[0].pos[1] = -1.0f;
    dir[1].lightKind = 3;
    dir[1].spotFlag = 1;
    dir[2].lightKind = 4;
    zelk_test::LightBinaryHeader dirHeader;
    dirHeader.file_no = 4;
    std::vector<SLightData> scatter(2, zelk_test::light_record());
    scatter[0].lightKind = scatter[1].lightKind = 2;
    scatter[0].enable = 1;
    scatter[1].enable = 1;
    scatter[1].ambientMax = 30;
    zelk_test::LightBinaryHeader scatterHeader;
    scatterHeader.kind = 2;
    scatterHeader.file_no = 4;
    std::vector<SLightData> capsule(2, zelk_test::light_record());
    capsule[0].radius = 2.0f;
    capsule[1].plightKind = 1;
    zelk_test::LightBinaryHeader capsuleHeader;
    capsuleHeader.kind = 6;
    capsuleHeader.file_no = 4;
    zelk_test::LightTextWriter text;
    text.header("LIGHT_DIRECT", "1.16", 4).record(dir[0], "LIGHT_DIRECT").record(dir[1], "LIGHT_AMBIENT")
        .record(dir[2], "LIGHT_HEMISPHERE");
    std::vector<zelk_test::LightBankRecord> bank(3);
    for (uint32_t i = 0; i < 3; ++i) {
        bank[i].id = 4000 + i + 1;
        bank[i].position[0] = float(i);
    }
    bank[2].flags = kPointLightAnimated;  // its animation file is looked for
    bank[2].anim_name = "flicker.anm";
    zelk_test::LightBankHeader bankHeader;
    bankHeader.bank = 4;
    return {Prefixed(0, 4, zelk_test::light_binary_file(dirHeader, dir)), Prefixed(0, 4, text.text()),
            Prefixed(1, 4, zelk_test::light_binary_file(scatterHeader, scatter)),
            Prefixed(2, 4, zelk_test::light_binary_file(capsuleHeader, capsule)),
            Prefixed(3, 4, zelk_test::light_bank_file(bankHeader, bank))};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vqd::debug_set_enabled(0);
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kPrefix || size > (1u << 16)) return 0;
    LightWorld& world = TheLightWorld();
    const int loader = data[0] & 3;
    int32_t set;
    std::memcpy(&set, data + 1, 4);
    const size_t fileSize = size - kPrefix;
    std::unique_ptr<uint8_t[]> file(new uint8_t[fileSize > 0 ? fileSize : 1]);
    if (fileSize > 0) std::memcpy(file.get(), data + kPrefix, fileSize);
    const uint32_t bytes = uint32_t(fileSize);
    const int32_t otherSet = int32_t(uint32_t(set) + 1u);  // any other set, without overflow

    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    lights->LoadLightFiles(set);
    for (int pass = 0; pass < 2; ++pass) {
        switch (loader) {
            case 0: lights->LoadDirLightFile(file.get(), bytes, "f.dlb"); break;
            case 1: lights->LoadScatterFile(file.get(), bytes, "f.lsc"); break;
            case 2: lights->LoadCapsuleLightFile(file.get(), bytes, "f.clb"); break;
            default: lights->LoadPointLightBank(file.get(), bytes, "f.plb"); break;
        }
    }
    // Light areas switch the character and the stage sets to the files handed over.
    lights->SwitchLightFiles(set, kLightSwitchUnchanged, 1);
    lights->SwitchLightFiles(kLightSwitchUnchanged, set, 1);
    lights->SwitchLightFiles(set, set, 0);
    lights->SwitchScatterFile(otherSet);
    lights->SwitchScatterFile(set);
    lights->LoadLightFiles(otherSet);
    lights->LoadLightFiles(set);
    lights->ForgetPointLightBank(file.get());
    world.actions.DestroyAll();
    if (GetLightManager() != nullptr) std::abort();
    return 0;
}
