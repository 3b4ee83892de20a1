// Feeds arbitrary bytes as the wanderer state declarations: once as the whole file (through the whole-file
// loader, from a working folder of the fuzzer's own) and once line by line to the declaration parser. A read
// past a line or a field, an unterminated field or a count beyond its table is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "src/itool_src/dispose/wanderer_state_decl.h"

namespace {
void Check(const WandererStateDecl& d) {
    if (strnlen(d.name, sizeof d.name) == sizeof d.name || strnlen(d.comment, sizeof d.comment) == sizeof d.comment)
        std::abort();
    if (d.paramCount < 0 || d.paramCount > 4) std::abort();
    for (const WandererStateParam& p : d.params)
        if (strnlen(p.name, sizeof p.name) == sizeof p.name || p.type < 0 || p.type > 4) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "wanderer_state_decl_fuzz";
    std::filesystem::create_directories(p / "middle_file/dispose");
    std::filesystem::current_path(p);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    if (FILE* f = std::fopen(kWandererStatePath, "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    WandererStateTable.count = 0;
    LoadWandererStateDecls();
    if (WandererStateTable.count > WandererStateDeclTable::kRecords) std::abort();
    for (uint32_t i = 0; i < WandererStateTable.count; ++i) Check(WandererStateTable.records[i]);
    const std::string line(reinterpret_cast<const char*>(data), size);
    WandererStateDecl d;
    ParseWandererStateDecl(line.c_str(), &d);
    Check(d);
    return 0;
}
