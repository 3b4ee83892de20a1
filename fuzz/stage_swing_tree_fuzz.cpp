// Feeds any bytes to the swing-tree file reader and walks the trees it accepts. A read outside the file, a
// leak or a crash is a finding.
#include <cstddef>
#include <cstdint>

#include "src/stage/stage_swing_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    stage::CFileSwingTree file(nullptr, 4, 0, 0);
    const bool ok = file.Parse(data, size);
    if (!ok && (file.GetTreeCount() != 0 || file.result != 0)) __builtin_trap();
    if (file.GetModelCount() > stage::kSwingTreeMaxModels) __builtin_trap();
    volatile float sink = 0.0f;
    for (uint32_t i = 0; i <= file.GetTreeCount(); ++i) {
        const stage::SwingTreeRecord* t = file.GetTree(i);
        if ((t != nullptr) != (i < file.GetTreeCount())) __builtin_trap();
        if (t != nullptr) sink = sink + t->position[0] + t->rotation[3];
    }
    return 0;
}
