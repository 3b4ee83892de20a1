/*
 * Tests the heat-action table and the ring of archive slots kept beside it. A spec goes through
 * write_hact_table to a byte string; some tests install that in a ResourceManager and look rows
 * up, others run HactCsvPrepare on it and read it through an HActTableView. The damage tests patch
 * words at known offsets, before or after that conversion, and expect null, 0 or -1 back. Views
 * point into the string, so it has to stay alive while they are used.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/file/file_hact.h"
#include "src/file/file_hact_archive.h"
#include "src/file/file_manager.h"
#include "src/hact/hact_table.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace hacta_table {

using zelk_test::HActCsvEntry;
using zelk_test::HActCsvLayout;
using zelk_test::HActCsvSpec;

HActCsvEntry Named(const char* name, int32_t kind, int32_t archive = 0) {
    HActCsvEntry e;
    e.name = name;
    e.kind = kind;
    e.archiveNo = archive;
    return e;
}

// A converted table held in a string (what the loader delivers), and a view over it.
struct Converted {
    std::string bytes;
    bool ok = false;
    // The conversion gets the member's writable bytes, the same ones that View reads later. A
    // refusal is kept in ok, so a test can also accept one.
    explicit Converted(std::string b) : bytes(std::move(b)) { ok = HactCsvPrepare(bytes.data(), uint32_t(bytes.size())); }
    // Builds a new view per call over the current bytes, so a patch made after the conversion
    // shows in the next view. Row pointers from it end with this object.
    HActTableView View() const { return HActTableView(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())); }
};

// A resource manager without a file manager: its table loader fails at once and tests install a table.
class ResourceTable : public ::testing::Test {
protected:
    // ASSERT_TRUE leaves only this helper when the install fails; the calling test goes on.
    // FinishLoad has to follow the install.
    void Install(const HActCsvSpec& spec) {
        bytes = zelk_test::write_hact_table(spec);
        ASSERT_TRUE(zelk_test::InstallHActTable(&resources, bytes));
        resources.FinishLoad();
    }
    HACT::ResourceManager resources{nullptr};
    std::string bytes;
};

TEST_F(ResourceTable, FindsByExactNameFirstInTableOrderWithKindFilters) {
    HActCsvSpec spec;
    // Row indices follow this order: h_a 0, ENC_1286 1, h_b 2, ENC_1286 3, h_c 4.
    spec.entries = {Named("h_a", 0), Named("ENC_1286", 4), Named("h_b", 7), Named("ENC_1286", 5), Named("h_c", 3)};
    Install(spec);
    struct Case {
        const char* name;
        int32_t byNameOnly, kind, want;
    };
    // ENC_1286 with kind 5 passes over row 1, whose kind is 4, and gives row 3. h_b has kind 7, so
    // asking for kind 4 gives -1. ENC_128 is only the front of a name and does not match.
    const Case cases[] = {
        {"h_a", 0, kHActAnyKind, 0},    {"h_a", 1, kHActAnyKind, -1},  // kinds 0-3 are skipped by name only
        {"h_c", 1, kHActAnyKind, -1},   {"h_c", 0, 3, 4},
        {"ENC_1286", 1, kHActAnyKind, 1},  // two rows share the name: the first wins
        {"ENC_1286", 1, 5, 3},          {"enc_1286", 0, kHActAnyKind, -1},  // case-sensitive
        {"ENC_128", 0, kHActAnyKind, -1},  {"h_b", 1, 4, -1},
        {"", 0, kHActAnyKind, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resources.FindEntryIndex(c.name, c.byNameOnly, c.kind), c.want) << c.name << " " << c.byNameOnly;
    EXPECT_EQ(resources.FindEntryIndex(nullptr, 0, kHActAnyKind), -1);
    EXPECT_EQ(resources.FindEntry("h_b", 1, kHActAnyKind)->kind, 7);
    EXPECT_EQ(resources.FindEntry("h_a", 1, kHActAnyKind), nullptr);
}

TEST_F(ResourceTable, OnlySearchableKindsAnswerEveryNameOnlyLookupWithMinusOne) {
    HActCsvSpec spec;
    spec.entries = {Named("x0", 0), Named("x1", 1), Named("x2", 2), Named("x3", 3)};
    Install(spec);
    // byNameOnly wins over the kind asked for: x2 with kind 2 names an existing row and still
    // gives -1.
    for (const char* name : {"x0", "x1", "x2", "x3", "other"})
        for (int32_t kind : {0, 1, 2, 3, kHActAnyKind}) EXPECT_EQ(resources.FindEntryIndex(name, 1, kind), -1) << name;
}

TEST_F(ResourceTable, OutOfRangeIndicesGiveTheFirstEntry) {
    HActCsvSpec spec;
    spec.entries = {Named("first", 4, 10), Named("second", 4, 11), Named("third", 4, 12)};
    Install(spec);
    const HActEntry* first = resources.GetEntry(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->archiveNo, 10);
    EXPECT_EQ(resources.GetEntry(2)->archiveNo, 12);
    // 3 is the first index past the rows; the others cover negative numbers and both ends of
    // int32_t. The manager falls back to row 0, unlike HActTableView::GetEntry, which gives null
    // past the end.
    for (int32_t i : {3, -1, 0x7FFFFFFF, int32_t(0x80000000)}) EXPECT_EQ(resources.GetEntry(i), first) << i;
    ASSERT_NE(resources.GetTable(), nullptr);
    EXPECT_EQ(resources.GetTable()->entryCount, 3u);
}

TEST(HActTableMissing, ATableThatDidNotLoadAnswersNothing) {
    HACT::ResourceManager resources(nullptr);  // no file manager: the load fails at once
    resources.FinishLoad();
    EXPECT_EQ(resources.GetTable(), nullptr);
    // The fallback to the first row needs a table, so without one even index 0 gives null.
    EXPECT_EQ(resources.GetEntry(0), nullptr);
    EXPECT_EQ(resources.GetEntryCount(), 0u);
    EXPECT_EQ(resources.FindEntryIndex("x", 0, kHActAnyKind), -1);
}

TEST(HActTableNoRows, ATableWithoutRowsHasNoFirstEntry) {
    HACT::ResourceManager resources(nullptr);
    HActCsvSpec spec;
    std::string bytes = zelk_test::write_hact_table(spec);
    bytes += std::string(4, '\0');  // room for the (empty) string area the root points at
    // Offset 60 is the last word of the root, which fills bytes 16 to 63. It gets the position of
    // the four appended bytes, counted from the start of the buffer, so the append comes first.
    zelk_test::hact_table_put(bytes, 60, uint32_t(bytes.size() - 4));
    ASSERT_TRUE(zelk_test::InstallHActTable(&resources, bytes));
    EXPECT_EQ(resources.GetEntry(0), nullptr);
    EXPECT_EQ(resources.GetEntry(5), nullptr);
}

TEST(HActTableView, ReadsTheFieldsOfEveryRecordKind) {
    HActCsvSpec spec;
    HActCsvEntry e = Named("h_full", 1, 42);
    e.priority = 77;
    e.flags = kHActEntryFixedCamera;
    zelk_test::HActCsvActor a;
    a.actorName = "hero";
    a.rangeId = 5;
    a.selector = 2;
    a.conds.push_back({7, {"", "", ""}, {1, zelk_test::hact_f32(2.5f)}});
    e.actors = {a, a};
    e.effects.push_back({"fx_flash", 14, {"FLAG_X", "", "", "", ""}});
    zelk_test::HActCsvSituation s;
    s.type = 2;
    s.words[6] = 3;
    e.situations = {s};
    spec.entries = {e};
    Converted t(zelk_test::write_hact_table(spec));
    ASSERT_TRUE(t.ok);
    const HActTableView v = t.View();
    ASSERT_EQ(v.GetEntryCount(), 1u);
    const HActEntry* entry = v.GetEntry(0);
    EXPECT_STREQ(v.Text(&entry->name), "h_full");
    EXPECT_EQ(entry->archiveNo, 42);
    EXPECT_EQ(entry->priority, 77u);
    EXPECT_EQ(entry->flags, kHActEntryFixedCamera);
    // The getters share this out count and overwrite it, so it is checked before the next call.
    uint32_t n = 0;
    const HActActorReq* reqs = v.GetActorReqs(entry, &n);
    ASSERT_EQ(n, 2u);
    EXPECT_STREQ(v.Text(&reqs[1].actorName), "hero");
    EXPECT_EQ(reqs[1].rangeId, 5);
    EXPECT_EQ(reqs[1].selector, 2);
    const HActActorCond* conds = v.GetActorConds(&reqs[0], &n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(conds[0].type, 7);
    float f;
    // Parameters are raw 32-bit words. Copying the bits gives back 2.5; converting the word's
    // value would not.
    std::memcpy(&f, &conds[0].params[1], 4);
    EXPECT_EQ(f, 2.5f);
    const HActEffectDef* fx = v.GetEffectDefs(entry, &n);
    ASSERT_EQ(n, 1u);
    EXPECT_STREQ(v.Text(&fx->name), "fx_flash");
    EXPECT_STREQ(v.Text(&fx->names[0]), "FLAG_X");
    EXPECT_EQ(v.Text(&fx->names[1]), nullptr);  // empty names have no reference
    const HActSituationCond* sc = v.GetSituationConds(entry, &n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(sc->type, 2);
    EXPECT_EQ(sc->words[6], 3u);
    EXPECT_EQ(v.IndexOf(entry), 0);
}

// Damaged tables: every bad reference or count is refused by the view (or the loader), never read past.
TEST(HActTableView, RefusesRunsAndTextsOutsideTheBuffer) {
    HActCsvSpec spec;
    HActCsvEntry e = Named("h_bad", 1, 1);
    zelk_test::HActCsvActor a;
    a.conds.resize(1);
    e.actors = {a};
    e.situations.resize(1);
    spec.entries = {e};
    HActCsvLayout l;
    const std::string good = zelk_test::write_hact_table(spec, &l);
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
    };
    // In a row, the actor count is at byte 68 and the situation count at byte 84; in an actor
    // record, the condition count is at byte 76.
    const uint32_t entry = l.entries;
    // A count of 3 is within the limit of 18, so it has to be refused for its extent. 0x40000000
    // times a record size divisible by 4 is a multiple of 2 to the power 32, so a byte size held
    // in 32 bits would wrap to 0 and seem to fit.
    const Case cases[] = {
        {"actor count past the pool", entry + 68, 3},
        {"actor count above 18", entry + 68, 19},
        {"actor count huge", entry + 68, 0x40000000u},
        {"situation count past the pool", entry + 84, 1000},
        {"condition count past the pool", l.actorPool + 76, 0x10000000u},
    };
    for (const Case& c : cases) {
        std::string b = good;
        zelk_test::hact_table_put(b, c.at, c.value);
        Converted t(b);
        ASSERT_TRUE(t.ok) << c.what;  // counts of runs are for the reader to check
        const HActTableView v = t.View();
        const HActEntry* en = v.GetEntry(0);
        ASSERT_NE(en, nullptr) << c.what;
        // 99 is no valid result, so a later 0 shows that the refusal wrote it.
        uint32_t n = 99;
        const HActActorReq* reqs = v.GetActorReqs(en, &n);
        if (c.at == entry + 68) {
            EXPECT_EQ(reqs, nullptr) << c.what;
            EXPECT_EQ(n, 0u) << c.what;
        } else if (c.at == entry + 84) {
            EXPECT_EQ(v.GetSituationConds(en, &n), nullptr) << c.what;
        } else {
            // Damage to a nested count leaves the outer run readable: only the actor's conditions
            // are refused.
            ASSERT_NE(reqs, nullptr);
            EXPECT_EQ(v.GetActorConds(&reqs[0], &n), nullptr) << c.what;
            EXPECT_EQ(n, 0u);
        }
    }
    // An entry count past the buffer leaves no rows at all.
    std::string b = good;
    zelk_test::hact_table_put(b, 20, 0x01000000u);
    Converted t(b);
    // Both outcomes pass: the conversion may refuse such a table, or accept it and leave the view
    // without rows.
    if (t.ok) {
        EXPECT_EQ(t.View().GetEntryCount(), 0u);
    }
    // A view over nothing, or a buffer too short for the root, is empty.
    EXPECT_FALSE(HActTableView().IsValid());
    EXPECT_EQ(HActTableView(reinterpret_cast<const uint8_t*>(good.data()), 40).GetEntryCount(), 0u);
}

// The view stops at the ends of its runs: no row past the count, no root in a buffer that cannot hold one,
// no rows when the count runs past the buffer, and no actor run longer than the 18 slots a heat action has.
TEST(HActTableView, StopsAtTheEndsOfItsRuns) {
    HActCsvSpec spec;
    spec.entries = {Named("r0", 4, 1), Named("r1", 4, 2)};
    Converted t(zelk_test::write_hact_table(spec));
    ASSERT_TRUE(t.ok);
    const HActTableView v = t.View();
    ASSERT_EQ(v.GetEntryCount(), 2u);
    const HActEntry* first = v.GetEntry(0);
    EXPECT_EQ(v.GetEntry(2), nullptr);
    EXPECT_EQ(v.IndexOf(first + 1), 1);
    EXPECT_EQ(v.IndexOf(first + 2), -1);
    // The root is 48 bytes after the 16-byte header: one byte short and there is none.
    const auto* data = reinterpret_cast<const uint8_t*>(t.bytes.data());
    EXPECT_NE(HActTableView(data, 64).Root(), nullptr);
    EXPECT_EQ(HActTableView(data, 63).Root(), nullptr);
    EXPECT_EQ(HActTableView(data, 63).GetEntryCount(), 0u);
    // A loaded table whose entry count outgrows the buffer has no rows at all.
    std::string grown = t.bytes;
    // This count cannot fit even if rows filled the whole buffer. For example, 250 bytes with
    // 100-byte rows would give 2 + 1 = 3 rows, which need 300 bytes.
    const uint32_t count = uint32_t(grown.size() / sizeof(HActEntry)) + 1;
    // The copy is already converted and is not converted again, so the view alone has to catch the
    // count.
    std::memcpy(grown.data() + 20, &count, 4);
    const HActTableView g(reinterpret_cast<const uint8_t*>(grown.data()), uint32_t(grown.size()));
    EXPECT_EQ(g.GetEntryCount(), 0u);
    EXPECT_EQ(g.GetEntry(0), nullptr);

    struct Case {
        uint32_t actors;
        bool read;
    };
    // These actors are really written, so 19 of them lie inside the buffer and only the limit of
    // 18 refuses them.
    for (const Case c : {Case{18, true}, Case{19, false}}) {
        HActCsvSpec many;
        HActCsvEntry e = Named("crowd", 4, 3);
        e.actors.resize(c.actors);
        many.entries = {e};
        Converted m(zelk_test::write_hact_table(many));
        ASSERT_TRUE(m.ok) << c.actors;
        uint32_t n = 99;
        const HActActorReq* reqs = m.View().GetActorReqs(m.View().GetEntry(0), &n);
        EXPECT_EQ(reqs != nullptr, c.read) << c.actors;
        EXPECT_EQ(n, c.read ? c.actors : 0u) << c.actors;
    }
    // An effect count that runs past the buffer gives no effects.
    HActCsvSpec fx;
    HActCsvEntry withEffect = Named("fx", 4, 4);
    withEffect.effects.resize(1);
    fx.entries = {withEffect};
    HActCsvLayout l;
    std::string b = zelk_test::write_hact_table(fx, &l);
    zelk_test::hact_table_put(b, l.entries + 76, 1000);
    Converted f(b);
    ASSERT_TRUE(f.ok);
    uint32_t n = 99;
    EXPECT_EQ(f.View().GetEffectDefs(f.View().GetEntry(0), &n), nullptr);
    EXPECT_EQ(n, 0u);
}

TEST(HActTableView, RefusesAMisalignedRunAndAnUnterminatedText) {
    HActCsvSpec spec;
    HActCsvEntry e = Named("abc", 1, 1);
    e.actors.resize(1);
    spec.entries = {e};
    HActCsvLayout l;
    std::string b = zelk_test::write_hact_table(spec, &l);
    Converted t(b);
    ASSERT_TRUE(t.ok);
    // A reference, not a copy: the changes below have to reach the bytes that t.View() reads.
    std::string& c = t.bytes;
    // The self-relative actor reference moved by 2 bytes: misaligned, refused.
    int32_t rel;
    std::memcpy(&rel, c.data() + l.entries + 64, 4);
    const int32_t moved = rel + 2;
    std::memcpy(c.data() + l.entries + 64, &moved, 4);
    uint32_t n = 0;
    EXPECT_EQ(t.View().GetActorReqs(t.View().GetEntry(0), &n), nullptr);
    // The name made to run to the end of the buffer without a terminator.
    int32_t nameRel;
    std::memcpy(&nameRel, c.data() + l.entries, 4);
    // The name reference is the row's first field and counts from its own position. With a row at
    // 64 and a stored 200, the text would start at 264.
    const size_t nameAt = l.entries + size_t(nameRel);
    // Overwriting up to the last byte removes any zero that could end the text.
    for (size_t i = nameAt; i < c.size(); ++i) c[i] = 'x';
    EXPECT_EQ(t.View().Text(&t.View().GetEntry(0)->name), nullptr);
}

TEST(HActArchivePath, FormatsFourDigitsWithLeadingZeros) {
    struct Case {
        int32_t n;
        const char* want;
    };
    // Four digits are a minimum, not a limit: 7 becomes 0007, while 12345 keeps all five.
    const Case cases[] = {{0, "data/hact/hact_all/0000"}, {7, "data/hact/hact_all/0007"},
                          {1286, "data/hact/hact_all/1286"}, {12345, "data/hact/hact_all/12345"}};
    for (const Case& c : cases) {
        char buffer[260];
        FormatHActArchivePath(buffer, c.n);
        EXPECT_STREQ(buffer, c.want);
    }
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the path is cut after data/ha.
    FormatHActArchivePath(small, sizeof small, 1286);
    EXPECT_STREQ(small, "data/ha");
}

// ---- The archive cache. Loads stay in flight: the file manager is never stepped.

class HActCache : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        files = new CFileManager(64);
        // Archive requests get their loaders through this global manager, although the resource
        // manager is given none for its table.
        g_pFileManager = files;
        resources = new HACT::ResourceManager(nullptr);
    }
    void TearDown() override {
        // The resource manager goes first, because its slots may still hold loads in flight on the
        // file manager.
        delete resources;
        delete files;
        g_pFileManager = nullptr;
        FileSystemTest::TearDown();
    }
    // Lists archive numbers from the oldest request to the newest: GetSlotAt counts from the
    // oldest slot, wherever the ring has wrapped to.
    std::vector<uint32_t> Ring() const {
        std::vector<uint32_t> r;
        for (int32_t i = 0; i < resources->GetSlotCount(); ++i) r.push_back(resources->GetSlotAt(i)->archiveNo);
        return r;
    }
    CFileManager* files = nullptr;
    HACT::ResourceManager* resources = nullptr;
};

TEST_F(HActCache, RequestsOnceAndBuildsTheArchivePath) {
    resources->RequestArchive(1286);
    resources->RequestArchive(1286);
    ASSERT_EQ(resources->GetSlotCount(), 1);
    HActArchiveSlot* slot = resources->FindSlot(1286);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->loader, nullptr);
    EXPECT_STREQ(slot->loader->path, "data/hact/hact_all/1286.par");
    EXPECT_FALSE(slot->loader->IsLoaded());
    EXPECT_EQ(resources->IsArchiveLoaded(1286), 0);
    EXPECT_EQ(resources->FindSlot(1287), nullptr);
}

TEST_F(HActCache, ANinthRequestEvictsTheOldestUnpinnedEvenWhileItLoads) {
    for (int32_t n = 1; n <= 8; ++n) resources->RequestArchive(n);
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    resources->FindSlot(1)->pinned = 1;
    resources->RequestArchive(9);  // 1 is pinned: 2, still loading, is cancelled and leaves
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{1, 3, 4, 5, 6, 7, 8, 9}));
    resources->RequestArchive(10);
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{1, 4, 5, 6, 7, 8, 9, 10}));
    // The ring wraps past its ninth position and stays in order.
    for (int32_t n = 11; n <= 20; ++n) resources->RequestArchive(n);
    // Requests 11 to 20 push out 4 to 13 one by one, so the last seven requests remain beside the
    // pinned 1.
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{1, 14, 15, 16, 17, 18, 19, 20}));
}

TEST_F(HActCache, AllPinnedLeavesTheRingUnchanged) {
    for (int32_t n = 1; n <= 8; ++n) resources->RequestArchive(n);
    for (int32_t n = 1; n <= 8; ++n) resources->FindSlot(n)->pinned = 1;
    // With no slot to give up, the request is dropped and archive 9 gets no slot.
    resources->RequestArchive(9);
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(resources->FindSlot(9), nullptr);
}

TEST_F(HActCache, ReleasingFromTheMiddleKeepsTheOrderAndReleaseAllEmpties) {
    for (int32_t n = 1; n <= 6; ++n) resources->RequestArchive(n);
    resources->ReleaseArchive(2);  // near the head
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{1, 3, 4, 5, 6}));
    resources->ReleaseArchive(5);  // near the tail
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{1, 3, 4, 6}));
    resources->FindSlot(4)->pinned = 1;
    // A pin guards against eviction by a new request, not against an explicit release.
    resources->ReleaseArchive(4);  // pinned or not
    resources->ReleaseArchive(99);  // absent: nothing
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{1, 3, 6}));
    resources->ReleaseAllArchives();
    EXPECT_EQ(resources->GetSlotCount(), 0);
    // Both ring positions go back to 0, not just to the same value.
    EXPECT_EQ(resources->head, 0);
    EXPECT_EQ(resources->tail, 0);
    resources->RequestArchive(7);
    EXPECT_EQ(Ring(), (std::vector<uint32_t>{7}));
}

}  // namespace hacta_table
}  // namespace
