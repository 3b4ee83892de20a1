// Builds ".par" archives of compiled shaders in memory: one member per name ("<name>.fxo" effects,
// "<name>.vso" vertex and "<name>.pso" pixel stages), every stage with an identity of its own so that no
// two members collapse into one shader when loaded. The stages are the simple ones of shader_block.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct ShaderArchiveNames {
    std::vector<std::string> effects;
    std::vector<std::string> vertex;
    std::vector<std::string> pixel;
};

// One compiled member's bytes: a vertex ('V') or pixel ('P') stage block, or an effect of both.
std::string shader_stage_member(char kind, uint32_t tag);
std::string shader_effect_member(const std::string& name, uint32_t tag);

// The archive of every name; tags are handed out from first_tag on (archives loaded together take
// ranges apart). Answers the next free tag through next_tag when asked.
std::string write_shader_archive(const ShaderArchiveNames& names, uint32_t first_tag = 1,
                                 uint32_t* next_tag = nullptr);

}  // namespace zelk_test
