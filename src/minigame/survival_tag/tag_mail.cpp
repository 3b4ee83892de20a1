/*
 * Decides which mails reach the player and keeps the save data's mailbox in step. A mail number is
 * mapped to a kind and an index, and from there to a message id. Queue puts a mail in a ring once
 * it passes the duplicate checks, and ShowNext later takes the oldest one out, marks it shown and
 * writes its delivered word. Setup must run first, because without the entries no mail resolves to
 * a message id and nothing can be queued.
 */
#include "src/minigame/survival_tag/tag_mail.h"

#include <new>

#include "engine/base/heap.h"
#include "src/save_data/save_data.h"

namespace survival_tag {

namespace {
namespace tag_mail {

// Indexed by mail number, and not in steady order: mail 14 is message 124 and mail 15 is message
// 122.
constexpr uint32_t kOrderMessageIds[37] = {108, 109, 110, 112, 111, 113, 114, 115, 116, 117, 118, 119, 120,
                                           121, 124, 122, 123, 125, 126, 127, 128, 129, 130, 131, 145, 102,
                                           106, 105, 104, 107, 103, 101, 100, 99,  98,  97,  96};
constexpr uint32_t kMasterMessageIds[3] = {74, 163, 75};
constexpr uint32_t kHunterMessageIds[4] = {71, 72, 73, 165};

// Without save data this reads 0, so a mail then counts as neither delivered nor read.
uint32_t MailboxWord(int32_t id) { return g_pSaveData != nullptr ? g_pSaveData->FindProtagonistValue(uint32_t(id)) : 0; }
void AddToMailbox(int32_t id, uint32_t word) {
    if (g_pSaveData != nullptr) g_pSaveData->AddProtagonistValue(uint32_t(id), word);
}

}  // namespace tag_mail
}  // namespace

bool CMailManager::ReceivedList::Contains(uint32_t mail) const {
    for (uint64_t i = 0; i < count; ++i)
        if (data[i] == mail) return true;
    return false;
}

void CMailManager::ReceivedList::Append(uint32_t mail) {
    // Each mail is received at most once a round, so the inline buffer always has room.
    if (count < sizeof inline_ / sizeof inline_[0]) data[count++] = mail;
}

int32_t CMailManager::Setup() {
    using namespace tag_mail;
    for (int32_t i = 0; i < 37; ++i) orderIds[i] = kOrderMessageIds[i];
    for (int32_t i = 0; i < 3; ++i) masterIds[i] = kMasterMessageIds[i];
    for (int32_t i = 0; i < 4; ++i) hunterIds[i] = kHunterMessageIds[i];
    // Frees the entries of an earlier Setup before new ones are allocated.
    Release();
    void* room = vqd::heap_alloc_any_thread(sizeof(Entry) * kMailTotal);
    if (room == nullptr) return 0;
    // Placement new on raw heap memory pairs with the plain free in Release; delete[] would not
    // match it.
    entries = new (room) Entry[kMailTotal];
    for (int32_t i = 0; i < kMailTotal; ++i) {
        Entry& e = entries[i];
        e.shown = 0;
        if (i < 37) {
            e.kind = kMailOrder, e.index = i;
        } else if (i < 40) {
            // Numbers run on across the kinds: 0-36 are orders, 37-39 the game master's, 40 and up
            // the hunters'. Mail 38 thus has index 1 and message id 163.
            e.kind = kMailGameMaster, e.index = i - 37;
        } else {
            e.kind = kMailHunter, e.index = i - 40;
        }
    }
    return 1;
}

int32_t CMailManager::GetKind(int32_t mail) const {
    return entries != nullptr && mail >= 0 && mail < kMailTotal ? entries[mail].kind : kMailNone;
}

int32_t CMailManager::GetMessageId(int32_t mail) const {
    if (entries == nullptr || mail < 0 || mail >= kMailTotal) return -1;
    const Entry& e = entries[mail];
    switch (e.kind) {
        case kMailOrder: return e.index >= 0 && e.index < 37 ? int32_t(orderIds[e.index]) : -1;
        case kMailGameMaster: return e.index >= 0 && e.index < 3 ? int32_t(masterIds[e.index]) : -1;
        case kMailHunter: return e.index >= 0 && e.index < 4 ? int32_t(hunterIds[e.index]) : -1;
        default: return -1;
    }
}

// Gives 1 only if the mail was accepted. The id check comes first because it also rejects numbers
// out of range and missing entries, which makes the later entries[mail] valid.
int32_t CMailManager::Queue(int32_t mail) {
    const int32_t id = GetMessageId(mail);
    if (id == -1) return 0;
    if ((tag_mail::MailboxWord(id) & kMailDeliveredBit) != 0) return 0;
    ReceivedList& list = received[entries[mail].kind];
    if (list.Contains(uint32_t(mail))) return 0;
    // A full ring would overwrite the oldest waiting mail: the mail is refused instead.
    if (queued >= kMailRing) return 0;
    ++queued;
    ring[writePos] = mail;
    writePos = (writePos + 1) % kMailRing;
    // Recorded on queuing rather than on showing, so a mail still waiting in the ring cannot be
    // queued twice.
    list.Append(uint32_t(mail));
    return 1;
}

void CMailManager::ShowNext() {
    if (queued == 0) return;
    const int32_t idx = ring[readPos];
    // The mail leaves the ring before it is checked, so an unusable or already shown one uses up
    // this call and cannot block those behind it.
    --queued;
    readPos = (readPos + 1) % kMailRing;
    if (idx < 0 || idx > 43) return;
    const int32_t id = GetMessageId(idx);
    if (id == -1 || entries[idx].shown != 0) return;
    entries[idx].shown = 1;
    current = idx;
    tag_mail::AddToMailbox(id, kMailDeliveredWord);
}

int32_t CMailManager::GetNextKind() const { return queued == 0 ? int32_t(kMailNone) : GetKind(ring[readPos]); }

int32_t CMailManager::IsCurrentUnread() const {
    if (current == kNoMail) return 0;
    return (tag_mail::MailboxWord(GetMessageId(current)) & kMailReadBit) == 0 ? 1 : 0;
}

int32_t CMailManager::IsRead(int32_t mail) const {
    const int32_t id = GetMessageId(mail);
    if (id == -1) return 0;
    return (tag_mail::MailboxWord(id) & kMailReadBit) != 0 ? 1 : 0;
}

int32_t CMailManager::IsReceived(int32_t mail) const {
    const int32_t kind = GetKind(mail);
    // The range test keeps a kind that has no list from indexing received.
    return kind >= 0 && kind < 3 && received[kind].Contains(uint32_t(mail)) ? 1 : 0;
}

// Writes the read word straight to the mailbox, bypassing the ring and leaving the shown mark
// alone.
void CMailManager::Deliver(int32_t mail) {
    const int32_t id = GetMessageId(mail);
    if (id != -1) tag_mail::AddToMailbox(id, kMailReadWord);
}

void CMailManager::RedeliverShown(int32_t kind) {
    if (entries == nullptr) return;
    for (int32_t i = 0; i < kMailTotal; ++i)
        if (entries[i].kind == kind && entries[i].shown != 0) Deliver(i);
}

// Forgets which mails of this kind were received and shown. The mailbox words stay, so Queue still
// refuses a mail whose delivered bit is set, and mails waiting in the ring remain there.
void CMailManager::ResetKind(int32_t kind) {
    if (kind < 0 || kind >= 3) return;
    received[kind].count = 0;
    if (entries == nullptr) return;
    for (int32_t i = 0; i < kMailTotal; ++i)
        if (entries[i].kind == kind) entries[i].shown = 0;
}

void CMailManager::ResetAll() {
    for (int32_t k = 0; k < 3; ++k) ResetKind(k);
}

void CMailManager::ClearMailbox() {
    if (g_pSaveData != nullptr) g_pSaveData->ResetMailboxBlock();
}

void CMailManager::Release() {
    vqd::heap_free_any_thread(entries);  // the entries hold plain words only
    entries = nullptr;
}

}  // namespace survival_tag
