// Builds small compiled-shader containers in memory for tests: signature chunks and a program chunk
// carrying the declarations that reflection reads (thread-group size, control-point counts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct GpuSignatureElement {
    std::string name;
    uint32_t index = 0;
    uint32_t reg = 0;
    uint32_t system_value = 0;    // 0 none, 1 position
    uint32_t component_type = 3;  // float
    uint8_t mask = 0xF;
    uint8_t rw_mask = 0xF;
};

struct GpuContainerSpec {
    std::vector<GpuSignatureElement> inputs;
    std::vector<GpuSignatureElement> outputs;
    std::vector<GpuSignatureElement> patch_constants;
    uint32_t program_type = 1;  // 0 pixel, 1 vertex, 2 geometry, 3 hull, 4 domain, 5 compute
    uint32_t thread_group[3] = {0, 0, 0};  // written when x is not 0
    uint32_t input_control_points = 0;     // written when not 0
    uint32_t output_control_points = 0;
    bool wide_signatures = false;          // 32-byte elements with stream and precision
};

std::vector<uint8_t> BuildGpuContainer(const GpuContainerSpec& spec);

}  // namespace zelk_test
