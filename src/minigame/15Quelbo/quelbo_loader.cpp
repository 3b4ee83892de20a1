/*
 * Loads question packs step by step in the background and draws questions from them without
 * repeats. Each pack opens its archive, waits for it, opens the index and data files under the
 * archive's mount path, waits again and then builds its random order from the index's count.
 * Update has to be called repeatedly to move the packs through these steps, and IsReady tells when
 * a slot can be drawn from. A draw takes one number from the pack's order and uses it both for the
 * index entry and for the question in the data file.
 */
#include "src/minigame/15Quelbo/quelbo_loader.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"

namespace mng_quelbo {

namespace {

constexpr uint32_t kQuizHeapStage = 4;
constexpr uint32_t kQuizHeapTemp = 12;
constexpr uint32_t kExtraShare = 10;  // in hundredths: the extra pack's share of a mixed slot

}  // namespace

// ---- index

CFileQuizPackIndex::CFileQuizPackIndex(const char* path, uint32_t heapCategory)
    : CFileBase(path, heapCategory, kFileLoadAlloc, 0) {}

// Both counts are cleared first, so a failed or too short load leaves an index with no entries and
// GetEntry then refuses each request. The entry count is bounded by the bytes that arrived: with
// 50 bytes loaded, (50 - 16) / 16 gives 2, so a header that claims 5 entries ends up with 2.
void CFileQuizPackIndex::OnLoaded(uint32_t loadedSize, int32_t loadResult, uint32_t) {
    count = secondCount = 0;
    if (loadResult != 1 || buffer == nullptr || loadedSize < kQuizIndexHeader) return;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t n = 0;
    std::memcpy(&n, bytes + 4, 4);
    std::memcpy(&secondCount, bytes + 8, 4);
    // A count that the entries after the header cannot hold is cut to the entries that are there.
    const uint32_t fits = (loadedSize - kQuizIndexHeader) / kQuizIndexEntryBytes;
    count = n < fits ? n : fits;
}

bool CFileQuizPackIndex::GetEntry(int32_t i, SQuizIndexEntry* entry) const {
    // The negative test has to come before the cast, which would turn -1 into a huge unsigned
    // number. Entry 2 starts at byte 16 + 16 * 2 = 48.
    if (entry == nullptr || buffer == nullptr || i < 0 || uint32_t(i) >= count) return false;
    std::memcpy(entry, static_cast<const uint8_t*>(buffer) + kQuizIndexHeader + kQuizIndexEntryBytes * uint32_t(i),
                sizeof *entry);
    return true;
}

// ---- data

CFileDataPack::CFileDataPack(const char* path, uint32_t heapCategory)
    : CFileStreamEmulate(path, heapCategory, kFileLoadAlloc, 0) {}

// The question is reset before anything is read and again on failure, so the caller gets a fully
// parsed question or an empty one, never a half-filled one.
bool CFileDataPack::ReadQuestion(int32_t i, CQuizQuestion* question) {
    if (question == nullptr) return false;
    question->Reset();
    if (i < 0) return false;
    // Reads one table word. The position is 64-bit so that 8 * i cannot overflow for a large i,
    // and it is checked before being narrowed for Seek.
    auto word = [this](int64_t at, uint32_t key) {
        uint32_t w = 0;
        if (at > 0x7FFFFFFF) return key;  // unreadable: decodes to a refused value
        Seek(int32_t(at), 0);
        if (Read(&w, 4, 1) != 4) return key;
        return w;
    };
    const uint32_t key = QuizTableKey(uint32_t(i));
    // A failed read returns the key itself, which XORs to 0, and offset 0 is refused below.
    const uint32_t offset = word(kQuizDataTable + 8 * int64_t(i), key) ^ key;
    // The second word must equal the key to give 0. A failed read returns the key with its lowest
    // bit flipped, so the check becomes 1 and the question is refused.
    const uint32_t check = word(kQuizDataTable + 4 + 8 * int64_t(i), key ^ 1u) ^ key;
    if (offset == 0 || check != 0 || offset >= size) return false;
    Seek(int32_t(offset), 0);
    char text[kQuizStringBuffer];
    CQuizText* fields[4] = {&question->Text, &question->SecondText, &question->Prefix, &question->Suffix};
    bool ok = true;
    for (CQuizText* field : fields) {
        const bool read = ReadString(text, sizeof text);
        field->Set(read ? text : nullptr);
        // The loop goes on after a failed string, so the four fields are each set to something; ok
        // remembers the failure and stops the reads that follow.
        ok = ok && read;
    }
    uint8_t bytes[6] = {};
    int32_t attr32 = -1;
    uint8_t flags = 0;
    // The && chain keeps the reads in file order and stops at the first short one, so later fields
    // are not taken from a wrong position.
    ok = ok && Read(bytes, 1, 6) == 6 && Read(&attr32, 4, 1) == 4 && Read(&flags, 1, 1) == 1;
    uint16_t k = 0, m = 0;
    // The count comes from the file, so it is checked against kQuizMaxItems before it sizes
    // anything.
    ok = ok && Read(&k, 2, 1) == 2 && k <= kQuizMaxItems;
    if (ok) {
        question->Difficulty = bytes[0];
        question->Attr1 = bytes[1];
        question->Attr2 = bytes[2];
        question->Category = bytes[3];
        question->Attr3 = bytes[4];
        question->Attr4 = bytes[5];
        question->Attr32 = attr32;
        question->Flags = flags;
        question->SetAuxCount(k);
        // An empty list skips the read. Otherwise each item takes 8 bytes, so 3 items must deliver
        // exactly 24.
        ok = k == 0 || Read(question->AuxItems, 8, k) == 8u * k;
    }
    ok = ok && Read(&m, 2, 1) == 2 && m <= kQuizMaxItems;
    if (ok) {
        question->SetAnswerCount(m);
        for (int32_t a = 0; a < m && ok; ++a) {
            CQuizAnswer& answer = question->Answers[a];
            ok = Read(&answer.Flags, 4, 1) == 4 && Read(&answer.Value1, 4, 1) == 4 && Read(&answer.Value3, 4, 1) == 4 &&
                 ReadString(text, sizeof text);
            if (ok) answer.SetText(text);
        }
    }
    if (!ok) {
        question->Reset();
        vqd::debug_print("quiz: question %d of %s is unreadable\n", i, path);
    }
    return ok;
}

// ---- pack

CQuizPack::CQuizPack(int32_t packNo) : PackNo(packNo) {
    // The steps are member functions called on the owner, so the owner is set before the first
    // step is chosen.
    Steps.owner = this;
    Steps.Go(&CQuizPack::StepOpenArchive);
}

// Deletes in the reverse order of creation, so the two files go before the archive they were
// opened from. Pointers not yet filled are null, so a pack can be destroyed partway through
// loading.
CQuizPack::~CQuizPack() {
    delete Order;
    delete Data;
    delete Index;
    delete Archive;
}

// Pack 1001 opens quizpack1001.par and mounts it as the folder quizpack1001, the same folder that
// StepOpenFiles puts in its paths.
void CQuizPack::StepOpenArchive() {
    char path[vqd::kPathChars], mount[vqd::kPathChars];
    std::snprintf(path, sizeof path, kQuizPackFormat, PackNo);
    std::snprintf(mount, sizeof mount, kQuizMountFormat, PackNo);
    vqd::debug_print("quiz pack: %s\n", path);
    Archive = new CFileArchiveHead(path, kQuizHeapTemp, mount, kFileLoadAlloc);
    Steps.Go(&CQuizPack::StepWaitArchive);
}

void CQuizPack::StepWaitArchive() {
    if (Archive == nullptr || Archive->IsLoaded()) Steps.Go(&CQuizPack::StepOpenFiles);
}

void CQuizPack::StepOpenFiles() {
    char index[vqd::kPathChars], data[vqd::kPathChars];
    std::snprintf(index, sizeof index, kQuizIndexFormat, PackNo, PackNo);
    std::snprintf(data, sizeof data, kQuizDataFormat, PackNo, PackNo);
    vqd::debug_print("quiz pack: %s %s\n", index, data);
    Index = new CFileQuizPackIndex(index, kQuizHeapStage);
    Data = new CFileDataPack(data, kQuizHeapStage);
    Steps.Go(&CQuizPack::StepWaitFiles);
}

void CQuizPack::StepWaitFiles() {
    // A null file counts as done, since waiting for it would hold the pack in this step forever.
    if ((Index == nullptr || Index->IsLoaded()) && (Data == nullptr || Data->IsLoaded())) Steps.Go(&CQuizPack::StepFinish);
}

void CQuizPack::StepFinish() {
    // The draw lives with the pack's files on the stage heap.
    const bool pushed = vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0) != vqd::kHeapFail;
    // The index's count is valid only after OnLoaded has run, which is why the order is built in
    // this last step. Without an index the order covers 0 questions.
    Order = new CQuizLoader::CListingRandomIndex(Index != nullptr ? int32_t(Index->count) : 0);
    // Popped only if the push worked, which keeps the category stack balanced.
    if (pushed) vqd::heap_pop_category();
    Ready = true;
    Steps.Stop();
}

// ---- loader

CQuizLoader::CQuizLoader(int32_t loaderMode, const int32_t slotKinds[3]) : mode(loaderMode) {
    if (mode == kLoaderMixed) extra = new CQuizPack(kExtraPackNumber);
    for (int32_t s = 0; s < 3; ++s) {
        kinds[s] = slotKinds[s];
        const int32_t k = kinds[s];
        // Kind 6 gives pack 1006. A kind outside the table, or one with no pack, gives -1, and a
        // pack object is still created with that number.
        const int32_t number = k >= 0 && k < kQuizKindCount ? kQuizPackNumbers[k] : -1;
        pack[s] = new CQuizPack(number);
    }
}

CQuizLoader::~CQuizLoader() {
    for (CQuizPack*& p : pack) {
        delete p;
        p = nullptr;
    }
    delete extra;
}

void CQuizLoader::Update() {
    if (extra != nullptr) extra->Update();
    for (CQuizPack* p : pack)
        if (p != nullptr) p->Update();
}

bool CQuizLoader::IsReady(int32_t slot) const {
    if (slot < 0 || slot > 2 || pack[slot] == nullptr) return false;
    // A mixed slot needs both packs, because the draw may pick either of them.
    if (Mixes(slot)) return pack[slot]->Ready && extra->Ready;
    return pack[slot]->Ready;
}

void CQuizLoader::DrawQuestion(SQuizIndexEntry* entry, CQuizQuestion* question, int32_t slot) {
    if (slot < 0 || slot > 2 || pack[slot] == nullptr) return;
    bool fromExtra = false;
    // The remainder runs from 0 to 99 and values 0 to 9 choose the extra pack, about one draw in
    // ten. Slots that do not mix use up no random number.
    if (Mixes(slot)) fromExtra = QuelboRandom() % 100u < kExtraShare;
    CQuizPack* from = fromExtra ? extra : pack[slot];
    // This is -1 also while the pack's order has not been built, so a draw made too early ends in
    // the empty result below.
    const int32_t i = from->NextIndex();
    if (i < 0) {
        // An empty pack gives an empty question: the entry must not keep the previous round's genre.
        if (entry != nullptr) *entry = SQuizIndexEntry{};
        if (question != nullptr) question->Reset();
        return;
    }
    const bool copied = from->Index != nullptr && from->Index->GetEntry(i, entry);
    if (from->Data != nullptr) from->Data->ReadQuestion(i, question);
    else if (question != nullptr) question->Reset();
    // The genre is overwritten only on an entry that was really copied from the extra pack.
    if (fromExtra && copied && entry != nullptr) entry->Genre = kExtraPackGenre;
}

}  // namespace mng_quelbo
