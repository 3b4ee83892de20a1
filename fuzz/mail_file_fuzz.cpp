// Feeds mail file images to the mail table and reads every text of every mail it accepts. A read outside
// the image (a text without its terminator, a record or line table past the end), a sender index at or
// above the sender count, or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_mail.h"

namespace {
volatile size_t g_mailSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);  // exactly the input's size, so ASan sees any overrun
    MailTable table;
    const bool ok = table.Parse(image.empty() ? nullptr : image.data(), uint32_t(image.size()));
    if (!ok && table.GetMailCount() != 0) __builtin_trap();
    size_t sum = 0;
    const int32_t mails = int32_t(table.GetMailCount() < 4096 ? table.GetMailCount() : 4096);
    for (int32_t m = -1; m <= mails; ++m) {
        sum += std::strlen(table.GetSender(m)) + std::strlen(table.GetSubject(m)) + std::strlen(table.GetPictureName(m));
        sum += std::strlen(table.GetGroupName(m)) + std::strlen(table.GetGroupOrder(m));
        if (table.IsMail(m) && table.GetSenderIndex(m) >= table.GetSenderCount()) __builtin_trap();
        const uint32_t lines = table.GetLineCount(m) < 4096 ? table.GetLineCount(m) : 4096;
        for (uint32_t l = 0; l <= lines; ++l) sum += std::strlen(table.GetLine(m, l));
        uint32_t group = 0, bit = 0;
        sum += table.GetReadFlag(m, &group, &bit) ? group + bit : 0;
    }
    g_mailSink = sum;
    return 0;
}
