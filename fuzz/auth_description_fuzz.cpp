// Prepares arbitrary bytes as a cut-scene description (and as a resource list) and, when they are accepted,
// walks the converted node tree and records the way the cut-scene player does, through the self-relative
// offsets: any read outside the buffer, a node met twice or nesting past the limit is a finding.
#include <cstdint>
#include <string>
#include <cstring>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/file/file_auth.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/auth_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

const uint8_t* g_begin;
const uint8_t* g_end;

int32_t Word(const uint8_t* p) {
    if (p < g_begin || p + 4 > g_end) __builtin_trap();
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The target of the self-relative offset at p, or null; the target must lie in the buffer.
const uint8_t* Follow(const uint8_t* p) {
    const int32_t v = Word(p);
    if (v == 0) return nullptr;
    const uint8_t* t = p + v;
    if (t < g_begin || t >= g_end) __builtin_trap();
    return t;
}

void WalkNodes(const uint8_t* node, uint32_t depth, std::vector<const uint8_t*>& seen) {
    if (depth > kAuthNodeDepthLimit) __builtin_trap();
    while (node != nullptr) {
        for (const uint8_t* s : seen)
            if (s == node) __builtin_trap();
        seen.push_back(node);
        const uint8_t* elements = Follow(node + kAuthNodeElements);
        const uint32_t count = static_cast<uint32_t>(Word(node + kAuthNodeElementCount));
        for (uint32_t i = 0; elements != nullptr && i < count; ++i) {
            Follow(elements + i * kAuthElementBytes + 32);
            Follow(elements + i * kAuthElementBytes + 36);
        }
        Follow(node + 104);
        if (const uint8_t* child = Follow(node + kAuthNodeFirstChild)) WalkNodes(child, depth + 1, seen);
        node = Follow(node + kAuthNodeNext);
    }
}

}  // namespace

namespace {
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    AuthDescriptionSpec d;
    d.sections = {{0, 30}, {30, 90}};
    d.resources = {{1, 10}, {2, 11}};
    d.cuts = {{0, 45}};
    d.end_time = 90;
    AuthNodeSpec camera;
    camera.kind = 1;
    camera.id = 10;
    camera.elements = {auth_clip(3, 10, 0, 45), AuthElementSpec{8, 16, {}}};
    AuthNodeSpec child;
    child.kind = 2;
    child.id = 11;
    child.at104 = 24;
    child.elements = {auth_clip(4, 11, 10, 60, 1)};
    camera.children = {child};
    AuthNodeSpec bare;
    bare.kind = 5;
    bare.no_element_array = true;
    d.top = {camera, bare};
    AuthResourceSpec r;
    r.records = {AuthElementSpec{0, 8, {}}, AuthElementSpec{16, kAuthNone, {}}};
    r.record_ids = {10, 11};
    r.text = std::string("c_body\0c_face\0c_hand\0", 21);
    return {write_auth_description(d), write_auth_description({}), write_auth_resources(r)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    vqd::debug_set_enabled(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;  // the walk's check of met nodes is quadratic
    std::vector<uint8_t> a(data, data + size);
    std::vector<uint8_t> b(data, data + size);
    g_begin = a.data();
    g_end = a.data() + a.size();
    if (auto* root = static_cast<const uint8_t*>(AuthDescriptionPrepare(a.empty() ? nullptr : a.data(), uint32_t(size)))) {
        // The arrays of the root, read by their counts as the cut-scene does.
        auto array = [](const uint8_t* at, uint32_t count, uint32_t stride) {
            for (uint32_t i = 0; at != nullptr && i < count; ++i) Word(at + uint64_t(i) * stride + stride - 4);
        };
        const int32_t sections = Word(root + 8);
        array(Follow(root + 4), sections > 0 ? uint32_t(sections) : 0, kAuthSectionRecordBytes);
        array(Follow(root + 16), uint32_t(Word(root + 20)), kAuthResourceEntryRecordBytes);
        const int32_t cuts = Word(root + kAuthRootCount);
        if (cuts > 0) array(Follow(root + kAuthRootCounted), uint32_t(cuts), kAuthCutRecordBytes);
        std::vector<const uint8_t*> seen;
        if (const uint8_t* first = Follow(root + kAuthRootFirstNode)) WalkNodes(first, 1, seen);
    } else if (a != std::vector<uint8_t>(data, data + size)) {
        __builtin_trap();  // a refused file must be left as it was
    }
    g_begin = b.data();
    g_end = b.data() + b.size();
    if (auto* root = static_cast<const uint8_t*>(AuthResourcePrepare(b.empty() ? nullptr : b.data(), uint32_t(size)))) {
        const uint8_t* records = Follow(root + kAuthResRecords);
        const uint32_t count = static_cast<uint32_t>(Word(root + kAuthResCount));
        for (uint32_t i = 0; records != nullptr && i < count; ++i) {
            Follow(records + i * kAuthResourceBytes + 24);
            Follow(records + i * kAuthResourceBytes + 28);
        }
    }
    return 0;
}
