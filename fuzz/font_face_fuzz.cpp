// Feeds arbitrary bytes to the font face reader. An accepted face is searched for every character it names
// and for codes around them, then loaded the way the game loads it (the main face file of an in-memory pack
// under "data/font"), its pages made, and texts of its characters drawn, measured and wrapped. The data sits
// in an allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gs/immediate_draw.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "src/cse/font.h"
#include "src/cse/font_format.h"
#include "src/file/file_manager.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "engine/system/debug_output.h"
#include "tests/support/font_writer.cpp"
#include "tests/support/layout_tex_writer.cpp"
#include "tests/support/par_writer.cpp"

#include <dirent.h>
#include <fstream>

namespace {

// Results are summed into a volatile so that the compiler has to keep the lookups and
// measurements, whose values nothing else uses.
volatile float g_sink = 0.0f;

// Sets up what all inputs share: handle table, clock, file system, file manager and batch list. A
// false return means that the file system did not start; no exit handler is registered then.
bool StartFiles() {
    vqd::handle_table_init(4096);
    vqd::time_init();
    if (vqd::file_system_start(64, 0) != 0) return false;
    auto* files = new CFileManager(64);
    files->m_loadingMode = 1;
    files->m_stepsPerFrame = kFileManagerNoStepLimit;
    g_pFileManager = files;
    vqd::gs_create_batch_list(vqd::kBatchListRecords);
    // Teardown runs in the reverse order of the set-up, so the file manager goes while the file
    // system and the handle table still exist.
    std::atexit([] {
        vqd::gs_destroy_batch_list();
        delete g_pFileManager;
        g_pFileManager = nullptr;
        vqd::file_system_stop();
        vqd::handle_table_release();
    });
    return true;
}

// Appends one code as UTF-8 in one to four bytes; 0x3042, for example, becomes E3 81 82. Code 0
// turns into a space, because the text is later passed as a C string and a zero byte would end it
// early.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c == 0 ? ' ' : c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Serves the same bytes under both face file names. The pack string is declared before the mount
// and outlives the unmount, as the archive is mounted on its memory.
void DrawWith(const std::string& bytes, const std::string& text) {
    std::string pack = zelk_test::write_par({{"face0.fnt", bytes}, {"face_mobile.fnt", bytes}});
    const uint32_t mount = vqd::archive_mount("data/font", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
    if (mount == 0) return;
    {
        // The inner scope destroys the font before its archive is unmounted.
        CFont font;
        font.LoadAltPages(kFontAltMobile);
        // Requested files arrive through the manager's updates; the cap of 1000 keeps a request
        // that never completes from hanging the run.
        for (int i = 0; i < 1000 && g_pFileManager->HasPendingRequests(); ++i) g_pFileManager->Update();
        font.UpdatePages();
        // The first pass wraps at width 100 without proportional spacing, the second at 500 with
        // it, each with its own font kind.
        for (int set = 0; set < 2; ++set) {
            font.m_fontKind = set;
            font.m_style = 3;
            font.m_proportional = set;
            font.m_align = 18;
            font.m_crop = 1;
            font.DrawText(text.c_str());
            g_sink = g_sink + font.GetTextWidth(text.c_str());
            char out[512];
            font.WordWrap(out, text.c_str(), 100 + 400 * set, "\r\n", sizeof out);
            g_sink = g_sink + static_cast<float>(font.HasMissingGlyph(out));
        }
        // The batch list is shared by all inputs, so it is emptied here to keep records from
        // piling up.
        vqd::gs_reset_batch_list();
    }
    vqd::archive_unmount(mount);
}

std::vector<std::string> Seeds() {
    zelk_test::FontFaceSpec small = zelk_test::small_font_face();
    zelk_test::FontFaceSpec extra = small;
    extra.extraPages = 2;
    extra.pages.push_back({32, 32, {}});
    // Inserting at fixed offsets needs a small face of at least three glyphs.
    extra.glyphs.insert(extra.glyphs.begin() + 3, zelk_test::font_glyph('C', 2, 16, 0, 0, 8, 8));
    extra.glyphs.insert(extra.glyphs.begin() + 4, zelk_test::font_glyph('D', 1, 16, 0, 0, 32, 32));
    return {zelk_test::write_font_face(small), zelk_test::write_font_face(extra)};
}

}  // namespace

// Writes the seeds only into directories without visible entries, so an existing corpus is left
// alone. Options and arguments that do not open as directories are skipped.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vqd::debug_set_enabled(0);
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-') continue;
        DIR* dir = opendir(arg);
        if (dir == nullptr) continue;
        int entries = 0;
        while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
        if (entries > 0) continue;
        const std::vector<std::string> seeds = Seeds();
        for (size_t k = 0; k < seeds.size(); ++k) {
            std::ofstream out(std::string(arg) + "/seed" + std::to_string(k) + ".fnt", std::ios::binary);
            out.write(seeds[k].data(), static_cast<std::streamsize>(seeds[k].size()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Start-up runs once per process, and a failure is remembered: every later input then returns
    // at once.
    static const bool started = StartFiles();
    if (!started) return 0;
    std::vector<uint8_t> file(data, data + size);
    CFontFace face;
    char error[128];
    if (!face.Load(file.empty() ? nullptr : file.data(), file.size(), error, sizeof error)) return 0;
    // Every character the face names, its neighbours, and a sign tag.
    std::string text;
    const uint32_t probes[] = {0, 'A', 0x3042, kFontSignBase, kFontMaxCode, 0xFFFFFFFFu};
    for (uint32_t c : probes) g_sink = g_sink + (face.Find(c) != nullptr ? 1.0f : 0.0f);
    for (int32_t p = 0; p < face.PageCount(); ++p) g_sink = g_sink + static_cast<float>(face.PageBytes(p)[0]);
    std::vector<uint32_t> codes;
    // Tries each code up to 0x3100, then only every 0x1000th (0x4100, 0x5100 and so on), and stops
    // at 64 hits, which bounds both the search and the text.
    for (uint32_t c = 0; c <= 0x10FFFF && codes.size() < 64; c = c < 0x3100 ? c + 1 : c + 0x1000)
        if (face.Find(c) != nullptr) codes.push_back(c);
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] >= 0xD800 && codes[i] <= 0xDFFF) continue;
        AppendUtf8(text, codes[i]);
        // Spaces and line breaks at unrelated intervals give the wrapping both kinds of break: 64
        // codes get nine spaces and four newlines.
        if (i % 7 == 6) text += " ";
        if (i % 13 == 12) text += "\n";
    }
    text += "<Sign:3>";
    // Hands over the raw input, not the parsed face, so the font has to load it again through the
    // file manager.
    DrawWith(std::string(reinterpret_cast<const char*>(data), size), text);
    return 0;
}
