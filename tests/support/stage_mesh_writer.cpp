/*
 * Turns a tree description into a gmd spec and, through the gmd builders, into file bytes. A
 * layout is first flattened into a node list with parent indexes; that list is then renumbered
 * depth-first, because the file links nodes by first child and next sibling. Two index spaces
 * therefore run side by side: the caller's spec index and the file node index. Attribute values,
 * mesh lists, effects, materials and meshes are appended to shared tables, so an offset or index
 * into one is taken before the append it describes.
 */
#include "tests/support/stage_mesh_writer.h"

#include <cstring>
#include <functional>

namespace zelk_test {

namespace {
namespace stage_writer {
void Put16(std::vector<uint16_t>& v, uint16_t x) { v.push_back(x); }
}  // namespace stage_writer
}  // namespace

// A parent outside 0..n-1 makes a node a root. Nodes whose parents form a loop are reached from no
// root, so they get no file node and keep -1 in both output lists.
gmd_spec stage_model_gmd(const stage_model_spec& spec, std::vector<int>* node_order, std::vector<int>* object_of) {
    const int n = int(spec.nodes.size());
    std::vector<std::vector<int>> children(n);
    std::vector<int> roots;
    for (int i = 0; i < n; ++i) {
        const int p = spec.nodes[i].parent;
        if (p < 0 || p >= n) roots.push_back(i);
        else children[p].push_back(i);
    }
    // Depth-first numbering.
    std::vector<int> order(n, -1), byIndex;
    // `order` maps spec index to file index and `byIndex` maps back. With parents {-1, -1, 0},
    // spec nodes 0, 2, 1 become file nodes 0, 1, 2.
    std::function<void(int)> visit = [&](int i) {
        order[i] = int(byIndex.size());
        byIndex.push_back(i);
        for (int c : children[i]) visit(c);
    };
    for (int r : roots) visit(r);
    gmd_spec g;
    g.name = spec.name;
    g.version = spec.version;
    g.indices = {0, 1, 2};
    g.nodes.resize(byIndex.size());
    // Chains the listed siblings in the order given. An empty list leaves the first field alone,
    // and the last sibling keeps its default next_sibling.
    auto link = [&](const std::vector<int>& list, uint16_t* firstField) {
        if (!list.empty()) *firstField = uint16_t(order[list[0]]);
        for (size_t k = 0; k + 1 < list.size(); ++k) g.nodes[order[list[k]]].next_sibling = uint16_t(order[list[k + 1]]);
    };
    // Only the sibling chain between the roots is needed; the value itself goes unused, as the
    // first root is file node 0.
    uint16_t rootFirst = 0xFFFF;
    link(roots, &rootFirst);
    std::vector<int> objects(n, -1);
    for (size_t fi = 0; fi < byIndex.size(); ++fi) {
        const int i = byIndex[fi];
        const stage_node& s = spec.nodes[i];
        gmd_node& node = g.nodes[fi];
        // The made-up name uses the spec index, so it does not change with the renumbering.
        node.name = s.name.empty() ? "n" + std::to_string(i) : s.name;
        node.custom_rest = s.custom_rest;
        std::memcpy(node.rest, s.rest, sizeof node.rest);
        link(children[i], &node.first_child);
        if (!s.object) continue;
        gmd_object o;
        o.node = uint32_t(fi);
        std::memcpy(o.bounds, s.sphere, sizeof s.sphere);
        std::memcpy(o.bounds + 4, s.half, sizeof s.half);
        o.bounds[11] = 1.0f;  // the box is not turned
        // The table holds 16-bit values, hence the doubling to a byte offset. Each object appends
        // exactly six of them, its 12 attribute bytes.
        o.attribute = uint32_t(g.values.size() * 2);
        const stage_attributes& a = s.attributes;
        // A 32-bit value takes the place of flags, distance and lights, low half first: 0x00050002
        // is stored as 0x0002, 0x0005. Otherwise distance 0x10 with lights 2 gives 0x0210.
        if (a.has_value) {
            stage_writer::Put16(g.values, uint16_t(a.value));
            stage_writer::Put16(g.values, uint16_t(a.value >> 16));
        } else {
            stage_writer::Put16(g.values, uint16_t(a.flags));
            stage_writer::Put16(g.values, uint16_t(a.distance | a.lights << 8));
        }
        stage_writer::Put16(g.values, uint16_t(a.group | a.variant_group << 8));
        stage_writer::Put16(g.values, a.instance);
        stage_writer::Put16(g.values, a.light_b);
        stage_writer::Put16(g.values, a.light_a);
        // A byte offset, since the list is built from bytes. The list is a section count, a zero,
        // then a zero and a mesh index per section.
        o.list_offset = uint32_t(g.object_mesh_lists.size());
        const uint16_t count = uint16_t(s.sections.size());
        auto push16 = [&](uint16_t v) {
            g.object_mesh_lists.push_back(uint8_t(v));
            g.object_mesh_lists.push_back(uint8_t(v >> 8));
        };
        push16(count);
        push16(0);
        for (const std::string& shader : s.sections) {
            // Sections naming the same shader share one effect, but each still gets its own
            // material and mesh.
            uint32_t effect = 0;
            while (effect < g.effects.size() && g.effects[effect] != shader) ++effect;
            if (effect == g.effects.size()) g.effects.push_back(shader);
            gmd_material m;
            m.shader = effect;
            // Material and mesh refer to each other by index, so both sizes are read before either
            // is pushed.
            m.first_mesh = uint32_t(g.mesh_list.size());
            m.mesh_count = 1;
            gmd_mesh mesh;
            mesh.material = uint32_t(g.materials.size());
            mesh.list_count = 3;
            push16(0);
            push16(uint16_t(g.mesh_list.size()));
            g.mesh_list.push_back(mesh);
            g.materials.push_back(m);
        }
        objects[i] = int(g.objects.size());
        g.objects.push_back(o);
    }
    // Without any section there is no mesh to describe, so the spec's own mesh count is cleared.
    if (g.mesh_list.empty()) g.meshes = 0;
    if (node_order != nullptr) *node_order = order;
    if (object_of != nullptr) *object_of = objects;
    return g;
}

std::vector<uint8_t> stage_model_file(const stage_model_spec& spec, bool big_endian) {
    const gmd_spec g = stage_model_gmd(spec);
    return big_endian ? gmd_build_file_big(g) : gmd_build_file(g);
}

// Nodes are appended in an order that fixes the sibling order later: the kinds come before the
// group node under root 1, whatever instances lie between them.
stage_model_spec stage_model_from_layout(const stage_layout& layout) {
    stage_model_spec spec;
    auto add = [&](stage_node node, int parent) {
        node.parent = parent;
        spec.nodes.push_back(node);
        return int(spec.nodes.size() - 1);
    };
    stage_node root0;
    root0.name = "root0";
    root0.attributes.flags = layout.mesh_flags;
    const int r0 = add(root0, -1);
    // Maps an index in layout.objects to its spec index. A parent must stand before its children
    // in the list, since its entry is read while the child is being added.
    std::vector<int> placed;
    for (const stage_node& o : layout.objects) {
        const int parent = o.parent < 0 ? r0 : placed[size_t(o.parent)];
        placed.push_back(add(o, parent));
    }
    stage_node root1;
    root1.name = "root1";
    root1.attributes.has_value = true;
    root1.attributes.value = layout.instance_count;
    const int r1 = add(root1, -1);
    for (int k = 0; k < 4; ++k) {
        stage_node kind;
        kind.name = "kind" + std::to_string(k);
        kind.object = false;
        const int kn = add(kind, r1);
        // Starts anew for each kind, so an instance's parent counts within that kind's own list,
        // again with parents first.
        std::vector<int> inner;
        for (const stage_node& o : layout.instances[k]) inner.push_back(add(o, o.parent < 0 ? kn : inner[size_t(o.parent)]));
    }
    stage_node groupNode;
    groupNode.name = "groups";
    groupNode.attributes.has_value = true;
    // An explicit count is written even when it differs from the number of groups, and 0 counts as
    // explicit.
    groupNode.attributes.value = layout.group_count >= 0 ? uint32_t(layout.group_count) : uint32_t(layout.groups.size());
    const int gn = add(groupNode, r1);
    for (size_t k = 0; k < layout.groups.size(); ++k) {
        const int g = add(layout.groups[k], gn);
        // The variant hangs below its group as the only child. group_variants may be shorter than
        // groups; the groups past its end get no variant.
        if (k < layout.group_variants.size() && !layout.group_variants[k].sections.empty()) add(layout.group_variants[k], g);
    }
    return spec;
}

}  // namespace zelk_test
