/*
 * Builds an archive of small shader members from lists of names. The stage builder makes one
 * block, the effect builder wraps a vertex and a pixel block under a name, and the archive writer
 * collects both sorts and hands them to write_par. A running tag ties each member to its place in
 * the lists.
 */
#include "tests/support/shader_archive_writer.h"

#include "tests/support/par_writer.h"
#include "tests/support/shader_block.h"

namespace zelk_test {

std::string shader_stage_member(char kind, uint32_t tag) {
    StageBlockSpec s;
    s.kind = kind;
    s.identity_tag = tag;
    // The tag serves as both identity and hash, so members with different tags differ in both.
    s.hash = tag;
    if (kind == 'V') s.container = VertexContainer(), s.elements = {1, 33 | 1 << 16};
    if (kind == 'P') s.container = PixelContainer();
    const std::vector<uint8_t> b = BuildStageBlock(s);
    return std::string(b.begin(), b.end());
}

std::string shader_effect_member(const std::string& name, uint32_t tag) {
    EffectSpec e;
    e.name = name;
    // Both stages of an effect carry the same tag, so an effect uses up one.
    const std::string v = shader_stage_member('V', tag), p = shader_stage_member('P', tag);
    e.vertex.assign(v.begin(), v.end());
    e.pixel.assign(p.begin(), p.end());
    const std::vector<uint8_t> b = BuildEffect(e);
    return std::string(b.begin(), b.end());
}

std::string write_shader_archive(const ShaderArchiveNames& names, uint32_t first_tag, uint32_t* next_tag) {
    std::vector<ParMember> members;
    // Tags run on across the three lists: from 10, two effects, one vertex and one pixel shader
    // get 10 to 13, and next_tag receives 14, where another archive can go on without repeats.
    uint32_t tag = first_tag;
    for (const std::string& n : names.effects) members.push_back(ParMember{n + ".fxo", shader_effect_member(n, tag++), 0, -1});
    for (const std::string& n : names.vertex) members.push_back(ParMember{n + ".vso", shader_stage_member('V', tag++), 0, -1});
    for (const std::string& n : names.pixel) members.push_back(ParMember{n + ".pso", shader_stage_member('P', tag++), 0, -1});
    if (next_tag != nullptr) *next_tag = tag;
    return write_par(members);
}

}  // namespace zelk_test
