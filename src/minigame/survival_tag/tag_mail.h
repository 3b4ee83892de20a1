// The 44 mails of survival tag: which mail belongs to which kind and message id, the delivery ring, the
// per-kind lists of mails received this round, and the mail on display in the protagonist's mailbox.
#pragma once

#include <cstdint>

namespace survival_tag {

constexpr int32_t kMailTotal = 44;
constexpr int32_t kNoMail = 44;
constexpr int32_t kMailRing = 10;
enum MailKind : int32_t { kMailOrder = 0, kMailGameMaster = 1, kMailHunter = 2, kMailNone = 3 };
// Mailbox flag words: delivered unread, re-delivered as read; the read and delivered bits.
constexpr uint32_t kMailDeliveredWord = 0xC4000000u;
constexpr uint32_t kMailReadWord = 0x28000000u;
constexpr uint32_t kMailReadBit = 0x20000000u;
constexpr uint32_t kMailDeliveredBit = 0x40000000u;

class CMailManager {
public:
    struct Entry {
        int32_t kind = kMailNone;
        int32_t index = 0;
        int32_t shown = 0;
    };
    // A small vector of mail numbers, 50 held inline.
    struct ReceivedList {
        uint32_t* data = inline_;
        uint64_t count = 0;
        uint32_t inline_[50] = {};
        bool Contains(uint32_t mail) const;
        void Append(uint32_t mail);
        ReceivedList() = default;
        ReceivedList(const ReceivedList&) = delete;
        ReceivedList& operator=(const ReceivedList&) = delete;
    };

    CMailManager() = default;
    virtual ~CMailManager() { Release(); }
    CMailManager(const CMailManager&) = delete;
    CMailManager& operator=(const CMailManager&) = delete;

    int32_t Setup();
    int32_t GetMessageId(int32_t mail) const;
    int32_t GetKind(int32_t mail) const;
    int32_t Queue(int32_t mail);
    void ShowNext();
    int32_t GetNextKind() const;
    int32_t IsCurrentUnread() const;
    int32_t IsRead(int32_t mail) const;
    int32_t IsReceived(int32_t mail) const;
    void Deliver(int32_t mail);
    void RedeliverShown(int32_t kind);
    void ResetKind(int32_t kind);
    void ResetAll();
    void ClearCurrent() { current = kNoMail; }
    void ClearMailbox();
    void Release();
    uint32_t ReceivedCount(int32_t kind) const { return kind >= 0 && kind < 3 ? uint32_t(received[kind].count) : 0; }

    int32_t ring[kMailRing] = {};
    int32_t readPos = 0;
    int32_t writePos = 0;
    int32_t queued = 0;
    Entry* entries = nullptr;
    uint32_t orderIds[37] = {};
    uint32_t masterIds[3] = {};
    uint32_t hunterIds[4] = {};
    int32_t current = kNoMail;
    ReceivedList received[3];
    int32_t onDisplay = 0;
};

}  // namespace survival_tag
