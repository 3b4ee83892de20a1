// Feeds arbitrary bytes as the wanderer state name list's file, read through the engine's file system from a
// working folder of the fuzzer's own, and to its line reader and word splitter. A read past the text or a
// buffer, an unterminated name or a list beyond its capacity is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/library_context.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/time.h"
#include "src/itool_src/dispose/wanderer_state_decl.h"
#include "src/itool_src/dispose/wanderer_state_names.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "wanderer_state_names_fuzz";
    std::filesystem::create_directories(p / "middle_file/dispose");
    std::filesystem::current_path(p);
    vqd::handle_table_init(4096);
    vqd::time_init();
    vqd::file_system_start(128, 0);
    std::atexit([] {
        vqd::file_system_stop();
        vqd::handle_table_release();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    if (FILE* f = std::fopen(kWandererStatePath, "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    static std::unique_ptr<WandererStateNameList> list = std::make_unique<WandererStateNameList>();
    list->Clear();
    list->Load();
    if (list->Count() > WandererStateNameList::kCapacity) std::abort();
    for (uint32_t i = 0; i < list->Count(); ++i) {
        const WandererStateName* e = list->At(i);
        if (strnlen(e->name, sizeof e->name) == sizeof e->name || e->kind < 0 || e->kind > 2) std::abort();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* cursor = text.c_str();
    char line[64];
    while (cursor <= text.c_str() + text.size() && WandererStateNameList::ReadLine(line, &cursor, sizeof line) == 0) {
        if (strnlen(line, sizeof line) == sizeof line) std::abort();
        char words[WandererStateNameList::kWords][WandererStateNameList::kWordBytes] = {};
        WandererStateNameList::Tokenize(words, line);
    }
    return 0;
}
