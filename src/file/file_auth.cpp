/*
 * Checks a whole file before changing any of it. A plan function walks the structures and records
 * in a Plan which words and offsets to convert, and refuses at the first one that does not fit.
 * Only a plan that went through is applied to the buffer. The two load hooks run this when their
 * file arrives and keep the resulting root.
 */
#include "src/file/file_auth.h"

#include "engine/system/debug_output.h"
#include "src/file/file_fixup.h"

namespace {
namespace file_auth {

using file_fixup::Plan;

// The word region: the root's first word is its byte size, counted from the root.
bool PlanRegion(Plan& plan, uint32_t rootFields) {
    // The size word itself must lie in the file before it can be read.
    if (!file_fixup::Fits(kAuthHeaderBytes, 4, plan.Size())) return false;
    // Rounded down to whole words, so 103 becomes 100. The result must still cover the root fields
    // the caller is about to read.
    const uint32_t bytes = plan.Word(kAuthHeaderBytes) & ~3u;
    if (bytes < rootFields) return false;
    return plan.AddWordRegion(kAuthHeaderBytes, bytes);
}

// One list of nodes and, depth first, the lists below it.
bool PlanNodes(Plan& plan, uint32_t node, uint32_t depth) {
    // Bounds the recursion, and with it the stack. Only child lists recurse; siblings are handled
    // by the loop, so a long list costs no depth.
    if (depth > kAuthNodeDepthLimit) return false;
    while (node != 0) {
        // Claimed before its fields are read. Since a node cannot be claimed twice, this also ends
        // a list that loops back on itself.
        if (!plan.Claim(node, kAuthNodeBytes)) return false;
        const uint32_t elements = plan.Word(node + kAuthNodeElements);
        const uint32_t count = plan.Word(node + kAuthNodeElementCount);
        if (!plan.AddOffset(node + kAuthNodeElements)) return false;
        if (elements != 0) {
            // Worked out in 64 bits: a count of 33554432 times 128 is 4294967296, which would wrap
            // to 0 in 32 bits. The comparison with the file size makes the narrowing that follows
            // lossless.
            const uint64_t bytes = uint64_t(count) * kAuthElementBytes;
            if (bytes > plan.Size() || !plan.Claim(elements, uint32_t(bytes))) return false;
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t e = elements + i * kAuthElementBytes;
                if (!plan.AddOffset(e + 32) || !plan.AddOffset(e + 36)) return false;
            }
        }
        if (!plan.AddOffset(node + 104)) return false;
        const uint32_t child = plan.Word(node + kAuthNodeFirstChild);
        if (!plan.AddOffset(node + kAuthNodeFirstChild)) return false;
        if (child != 0 && !PlanNodes(plan, child, depth + 1)) return false;
        const uint32_t next = plan.Word(node + kAuthNodeNext);
        if (!plan.AddOffset(node + kAuthNodeNext)) return false;
        node = next;
    }
    return true;
}

// An array read by its count (a positive count; the resource count is unsigned) must lie in the file.
bool ArrayFits(const Plan& plan, uint32_t offsetField, uint32_t countField, uint32_t stride, bool signedCount) {
    const uint32_t at = plan.Word(offsetField);
    const uint32_t count = plan.Word(countField);
    if (at == 0 || count == 0 || (signedCount && int32_t(count) < 0)) return true;
    return file_fixup::Fits(at, uint64_t(count) * stride, plan.Size());
}

// The root is claimed up to byte 36, the end of its last field, before the array fields in it are
// read.
bool PlanDescription(Plan& plan) {
    const uint32_t root = kAuthHeaderBytes;
    if (!PlanRegion(plan, kAuthRootCounted + 4)) return false;
    if (!plan.Claim(root, kAuthRootCounted + 4)) return false;
    if (!ArrayFits(plan, root + 4, root + 8, kAuthSectionRecordBytes, true) ||
        !ArrayFits(plan, root + 16, root + 20, kAuthResourceEntryRecordBytes, false) ||
        !ArrayFits(plan, root + kAuthRootCounted, root + kAuthRootCount, kAuthCutRecordBytes, true))
        return false;
    if (!plan.AddOffset(root + 4)) return false;
    const uint32_t first = plan.Word(root + kAuthRootFirstNode);
    if (!plan.AddOffset(root + kAuthRootFirstNode)) return false;
    if (first != 0 && !PlanNodes(plan, first, 1)) return false;
    if (!plan.AddOffset(root + 16)) return false;
    const int32_t count = static_cast<int32_t>(plan.Word(root + kAuthRootCount));
    // The offset of the counted array is converted only for a positive count; otherwise that field
    // is not treated as an offset.
    return count <= 0 || plan.AddOffset(root + kAuthRootCounted);
}

bool PlanResources(Plan& plan) {
    const uint32_t root = kAuthHeaderBytes;
    if (!PlanRegion(plan, kAuthResCount + 4)) return false;
    if (!plan.Claim(root, kAuthResCount + 4)) return false;
    const uint32_t records = plan.Word(root + kAuthResRecords);
    const uint32_t count = plan.Word(root + kAuthResCount);
    if (!plan.AddOffset(root + kAuthResRecords)) return false;
    // Without a record offset the count is ignored and the file is accepted as an empty list.
    if (records == 0) return true;
    const uint64_t bytes = uint64_t(count) * kAuthResourceBytes;
    if (bytes > plan.Size() || !plan.Claim(records, uint32_t(bytes))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t r = records + i * kAuthResourceBytes;
        if (!plan.AddOffset(r + 24) || !plan.AddOffset(r + 28)) return false;
    }
    return true;
}

// May run only once on a buffer, because after Apply the words are no longer in file form. The
// returned pointer lies inside the buffer, so it is valid only as long as the buffer and must not
// be freed itself.
void* Prepare(void* buffer, uint32_t size, bool (*plan)(Plan&), const char* what) {
    if (buffer == nullptr) return nullptr;
    auto* bytes = static_cast<uint8_t*>(buffer);
    Plan p(bytes, size);
    if (!plan(p) || p.Refused()) {
        vqd::debug_print("CFileAuth: %s refused (bad size, offset or node list; %u bytes)\n", what, size);
        return nullptr;
    }
    p.Apply(bytes);
    return bytes + kAuthHeaderBytes;
}

}  // namespace file_auth
}  // namespace

void* AuthDescriptionPrepare(void* buffer, uint32_t size) {
    return file_auth::Prepare(buffer, size, &file_auth::PlanDescription, "description");
}

void* AuthResourcePrepare(void* buffer, uint32_t size) {
    return file_auth::Prepare(buffer, size, &file_auth::PlanResources, "resource list");
}

CFileAuthBase::CFileAuthBase(const char* path, uint32_t category, uint32_t mode, int32_t blockingArg)
    : CFileBase(path, category, mode, blockingArg) {}

// OnLoadComplete stores size and result before this hook and sets loaded after it, so root is
// final once IsLoaded is true. A refused file also counts as loaded, with root null, so users must
// test root.
void CFileAuthBase::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    root = AuthDescriptionPrepare(buffer, size);
}

CFileAuthRes::CFileAuthRes(const char* path, uint32_t category, uint32_t mode, int32_t blockingArg)
    : CFileBase(path, category, mode, blockingArg) {}

void CFileAuthRes::OnLoaded(uint32_t, int32_t, uint32_t) {
    // A failed load leaves root null, just as a refused file does.
    if (result != 1 || buffer == nullptr) return;
    root = AuthResourcePrepare(buffer, size);
}
