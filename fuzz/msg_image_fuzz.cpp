// Reads arbitrary bytes as a message script image: any read outside the buffer is a finding, and so is a
// refused image that was changed, or an accepted one whose records do not lie inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/msg/msg_play_script.h"

// Each input is copied into a heap block and passed to the converter twice, since an image
// accepted once has to be accepted again. The walk then goes from the header down through
// messages, talks and steps, testing each of these records against the block before following its
// links. Texts are read up to their terminators. Debug output is switched off once, at start-up.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);
    return 0;
}

namespace {
// A record may end exactly at the block's end: with size 64, 16 bytes at offset 48 pass and 17
// abort.
void Inside(const void* p, size_t n, const uint8_t* base, size_t size) {
    const auto* q = static_cast<const uint8_t*>(p);
    if (q < base || q + n > base + size) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    if (!ConvertMsgImage(buffer, size, true)) {
        if (size != 0 && std::memcmp(buffer, data, size) != 0) std::abort();
        std::free(buffer);
        return 0;
    }
    if (!ConvertMsgImage(buffer, size)) std::abort();
    const auto* h = reinterpret_cast<const SMsgHeader*>(buffer);
    size_t sum = 0;
    for (int32_t n = 0; n < h->nameCount; ++n)
        if (const char* name = h->Name(n)) sum += std::strlen(name);
    for (int32_t m = 0; m < h->msgCount; ++m) {
        const SMsgEntry* e = h->Message(m);
        if (e == nullptr) continue;
        Inside(e, sizeof *e, buffer, size);
        for (int32_t t = 0; t < e->talkCount; ++t) {
            const SMsgTalk* talk = e->Talk(t);
            if (talk == nullptr) continue;
            Inside(talk, sizeof *talk, buffer, size);
            if (const SMsgTalkAttr* a = talk->Attrs(); a != nullptr && talk->attrCount != 0) Inside(a, sizeof *a * talk->attrCount, buffer, size);
            for (int32_t s = 0; s < talk->stepCount; ++s) {
                const SMsgStep* step = talk->Step(s);
                // A null step ends this talk's walk, whereas a null message or talk is skipped.
                if (step == nullptr) break;
                Inside(step, sizeof *step, buffer, size);
                if (const char* text = step->Text()) sum += std::strlen(text);
                if (const SMsgInstr* ev = step->Events(); ev != nullptr && step->eventCount != 0) Inside(ev, sizeof *ev * step->eventCount, buffer, size);
            }
        }
    }
    // Comes after the walk, so the checks above see the image as conversion left it.
    ClearMsgTalkFlags(buffer, size, 1);
    (void)sum;
    std::free(buffer);
    return 0;
}
