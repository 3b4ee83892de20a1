// The engine work area that light-file reads borrow, for the tests of one program: made when a test needs
// it and none exists, released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/library_context.h"
#include "src/light_text/light_text.h"

namespace light_text_test {

class WorkArea {
public:
    WorkArea() {
        if (vqd::g_library_context->scratch_block == nullptr) {
            made_ = vqd::scratch_block_create(0x100000) == 0;
        }
        // Stale bytes in the work area must never reach a record.
        if (vqd::g_library_context->scratch_block != nullptr)
            std::memset(vqd::g_library_context->scratch_block, 0xA5, kLightWorkBytes);
    }
    ~WorkArea() {
        if (made_) vqd::scratch_block_release();
    }

private:
    bool made_ = false;
};

// Reads a text whose bytes are held without a terminating zero.
inline uint32_t ReadText(CLightText& reader, const std::string& text) {
    // An exact-size buffer: any read past it shows under the address sanitizer.
    std::unique_ptr<char[]> copy(new char[text.empty() ? 1 : text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    return reader.Read(copy.get(), uint32_t(text.size()));
}

}  // namespace light_text_test
