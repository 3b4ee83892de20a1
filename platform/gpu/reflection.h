// Shader reflection: reads the compiled-shader container of a stage for its input, output and
// patch-constant signatures, the hull stage's control points and the compute thread-group size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpu/device.h"

namespace plat::gpu {

struct signature_parameter_desc {
    const char* semantic_name = nullptr;  // valid while the reflection object lives
    uint32_t semantic_index = 0;
    uint32_t register_index = 0;
    uint32_t system_value_type = 0;  // 0 none, 1 position, ...
    uint32_t component_type = 0;     // 1 uint32, 2 sint32, 3 float32
    uint8_t mask = 0;
    uint8_t read_write_mask = 0;
    uint32_t stream = 0;
    uint32_t min_precision = 0;
};

struct shader_desc {
    uint32_t version = 0;  // program type in bits 16-31, major in 4-7, minor in 0-3
    uint32_t input_parameters = 0;
    uint32_t output_parameters = 0;
    uint32_t patch_constant_parameters = 0;
    uint32_t input_control_points = 0;
    uint32_t output_control_points = 0;
};

class shader_reflection : public object {
public:
    struct data;
    explicit shader_reflection(data* d);
    ~shader_reflection() override;
    result get_desc(shader_desc* desc) const;
    result get_input_parameter_desc(uint32_t index, signature_parameter_desc* desc) const;
    result get_output_parameter_desc(uint32_t index, signature_parameter_desc* desc) const;
    result get_patch_constant_parameter_desc(uint32_t index, signature_parameter_desc* desc) const;
    // Returns x * y * z (0 when the stage declares no thread group); each out pointer may be null.
    uint32_t get_thread_group_size(uint32_t* x, uint32_t* y, uint32_t* z) const;

private:
    data* d_;
};

// e_invalidarg (with *out null) when the bytes are not a readable container.
result reflect_shader(const void* bytecode, size_t size, shader_reflection** out);

}  // namespace plat::gpu
