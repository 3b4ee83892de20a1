/*
 * Turns lists of node ids into layout projects for the billiards screens. One function builds a
 * single object from its ids; the other holds the id lists of each project, runs every list
 * through the first and pairs the result with the project's name.
 */
#include "tests/support/billiard_layouts.h"

#include <algorithm>
#include <map>

namespace zelk_test {

// Works in two passes: the ids are first grouped by sibling, then the top-level nodes are added
// before any child, because a child refers to its parent by index in the node list.
CsbObjectSpec billiard_screen_object(const std::vector<uint32_t>& nodes, uint16_t animFrames) {
    CsbObjectSpec object;
    std::map<uint32_t, std::vector<uint32_t>> bySibling;
    uint32_t siblings = 1;
    for (uint32_t id : nodes) {
        // For example 0x10002 gives sibling 0 and number 2, while 0x20600 gives sibling 6 and
        // number 0, which asks for the top-level node alone.
        const uint32_t sibling = (id >> 8) & 0xFF, number = id & 0xFF;
        siblings = std::max(siblings, sibling + 1);
        if (number != 0) bySibling[sibling].push_back(number);
    }
    std::vector<int16_t> top(siblings);
    // Siblings that no id names are filled in too, so that sibling s is always the s-th top-level
    // node. An empty id list still yields one.
    for (uint32_t s = 0; s < siblings; ++s) {
        CsbNodeSpec node;
        node.number = 0;
        node.x = 20.0f * float(s);
        node.y = 10.0f;
        top[s] = int16_t(object.nodes.size());
        object.nodes.push_back(node);
    }
    for (const auto& [sibling, numbers] : bySibling)
        for (uint32_t n : numbers) {
            CsbNodeSpec node;
            node.parent = top[sibling];
            node.number = uint8_t(n);
            node.kind = kCsbNodeText;
            // Sibling 1, number 3 lands at (23, 13), so a node's position tells which one it is.
            node.x = 20.0f * float(sibling) + float(n);
            node.y = 10.0f + float(n);
            object.nodes.push_back(node);
        }
    for (uint8_t a = 0; a < 6; ++a) {
        CsbAnimSpec anim;
        anim.id = a;
        anim.end = animFrames;
        object.anims.push_back(anim);
    }
    return object;
}

std::vector<std::pair<std::string, CsbProjectSpec>> billiard_screen_projects(uint16_t animFrames) {
    std::vector<uint32_t> ids;
    // Both ends are included. It adds to the shared ids list, which therefore has to be cleared
    // before each new object.
    const auto range = [&ids](uint32_t from, uint32_t to, uint32_t step = 1) {
        for (uint32_t id = from; id <= to; id += step) ids.push_back(id);
    };
    // Project A.
    std::vector<std::vector<uint32_t>> a(18);
    // The index here is the object half of the ids. Entries without a list stay as objects with a
    // single top-level node, and so keep the later ones at their index.
    a[0] = {0x1c, 0x1d, 0x1e, 0x1f};
    a[1] = {0x10001, 0x10002};
    ids.clear();
    for (uint32_t p : {0x20000u, 0x20100u, 0x20200u, 0x20300u, 0x20400u, 0x20500u}) ids.push_back(p);
    // Adds siblings 6 to 26 after the six above, so object 2 has 27 top-level nodes and no
    // children.
    range(0x20600, 0x21a00, 0x100);
    a[2] = ids;
    a[3] = {0x30000};
    a[4] = {0x40009};
    a[8] = {0x80004, 0x80005, 0x80006, 0x8000a, 0x8000b, 0x8000c};
    ids.clear();
    range(0xa0002, 0xa0012);
    a[10] = ids;
    ids.clear();
    range(0xc0002, 0xc000c);
    a[12] = ids;
    a[13] = {0xd0004, 0xd0005};
    ids.clear();
    range(0x100002, 0x100013);
    a[16] = ids;
    ids.clear();
    range(0x110004, 0x110012);
    a[17] = ids;
    // Project B.
    std::vector<std::vector<uint32_t>> b(16);
    b[7] = {0x7};
    b[8] = {0x8};
    b[10] = {0xa0001, 0xa0002, 0xa0003};
    ids.clear();
    range(0xd000a, 0xd0038);
    b[13] = ids;
    b[15] = {0xf0001, 0xf0002};
    std::vector<std::pair<std::string, CsbProjectSpec>> out;
    for (const auto& [name, objects] : {std::pair{std::string("pjs_mg_billiards01"), a}, std::pair{std::string("pjs_mg_billiards02"), b},
                                        std::pair{std::string("pjs_win"), std::vector<std::vector<uint32_t>>(2)}}) {
        CsbProjectSpec project;
        project.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
        for (const std::vector<uint32_t>& nodes : objects) project.objects.push_back(billiard_screen_object(nodes, animFrames));
        out.emplace_back(name, project);
    }
    return out;
}

}  // namespace zelk_test
