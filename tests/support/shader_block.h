// Builds stage blocks ("GSVS", "GSPS", "GSGS", "GSHS", "GSDS") and effect images ("GSFX") in memory, with
// a compiled-shader container of the right signatures as bytecode, for the shader and effect tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/gpu_container.h"

namespace zelk_test {

struct StageBlockSpec {
    char kind = 'V';  // V, P, G, H, D
    uint32_t version = 0x00050001;
    uint8_t identity = 1;  // fills the 16-byte identity
    uint32_t identity_tag = 0;  // when not 0, the identity's last four bytes (stages that must stay apart)
    uint32_t hash = 0;
    uint64_t usage = 0;
    std::vector<uint32_t> samplers;   // fixed-sampler words (count goes into usage bits 32-35)
    std::vector<uint32_t> elements;   // vertex-element table (vertex blocks)
    std::string vertex_format;        // vertex-format string (vertex blocks)
    GpuContainerSpec container;       // the bytecode
    std::vector<uint8_t> bytecode;    // used instead of the container when not empty
};

std::vector<uint8_t> BuildStageBlock(const StageBlockSpec& spec);

struct EffectSpec {
    std::string name;
    uint32_t version = 0x00050001;
    std::vector<uint8_t> vertex, pixel, geometry;
    std::vector<uint8_t> hull, domain;  // the tessellation container holds both when either is set
};

std::vector<uint8_t> BuildEffect(const EffectSpec& spec);

// Simple containers: a vertex stage reading POSITION and TEXCOORD0 and writing SV_POSITION and
// TEXCOORD0, a pixel stage reading SV_POSITION and TEXCOORD0, and a hull stage of 3 control points.
GpuContainerSpec VertexContainer();
GpuContainerSpec PixelContainer();
GpuContainerSpec HullContainer();

}  // namespace zelk_test
