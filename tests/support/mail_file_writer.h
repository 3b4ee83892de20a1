// Builds mail file images for tests: the 16-byte header, the 40-byte mail records, the body line tables and
// a text pool, every word big-endian (the format's one byte order). Texts left null are stored as offset 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct MailSpec {
    const char* sender = "sender";
    const char* subject = "subject";
    std::vector<std::string> lines;
    const char* picture = nullptr;
    uint32_t flagGroup = 0xFFFFFFFFu, flagBit = 0xFFFFFFFFu;
    uint32_t senderIndex = 0;
    const char* groupName = nullptr;
    const char* groupOrder = nullptr;
};

class MailFileWriter {
public:
    MailFileWriter& Mail(const MailSpec& mail) {
        mails_.push_back(mail);
        return *this;
    }
    MailFileWriter& Senders(uint32_t count) {
        senders_ = count;
        return *this;
    }
    // Overrides for broken files: the header's mail count, and the body line count of one mail.
    MailFileWriter& MailCount(uint32_t count) {
        countOverride_ = int64_t(count);
        return *this;
    }
    MailFileWriter& LineCount(uint32_t mail, uint32_t count) {
        lineOverrideMail_ = int64_t(mail);
        lineOverride_ = count;
        return *this;
    }
    std::vector<uint8_t> Build() const;

private:
    std::vector<MailSpec> mails_;
    uint32_t senders_ = 1;
    int64_t countOverride_ = -1;
    int64_t lineOverrideMail_ = -1;
    uint32_t lineOverride_ = 0;
};

}  // namespace zelk_test
