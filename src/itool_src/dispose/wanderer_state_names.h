// The placement tool's list of wanderer state names: one entry per line of the state declarations, with a
// kind that tells wanderer states ("WDR_") from NPC states ("NPC_"). Read through the engine's file system,
// so the file may come from a pack. Its line reader, word splitter and whole-file reader are offered too.
#pragma once

#include <cstddef>
#include <cstdint>

struct WandererStateName {
    char name[260];
    int32_t kind;  // 1 "WDR_", 2 "NPC_", 0 otherwise
};

class WandererStateNameList {
public:
    // Entries the list holds; lines past that are dropped.
    static constexpr uint32_t kCapacity = 512;
    static constexpr size_t kLineBytes = 2000;  // a line holds at most 1999 characters
    static constexpr size_t kWordBytes = 1024;
    static constexpr uint32_t kWords = 8;
    static constexpr const char* kNotFoundFormat = "%sはありません";

    WandererStateNameList();
    WandererStateNameList(const WandererStateNameList&) = delete;
    WandererStateNameList& operator=(const WandererStateNameList&) = delete;

    // Empties the list; the added count goes on counting.
    void Clear();
    // Appends one entry per LF-ended line of "middle_file/dispose/wanderer_state.txt"; a file that cannot be
    // read leaves the list as it is.
    void Load();
    // The first entry of exactly that name; null (with a message unless the name is empty) when none.
    const WandererStateName* Find(const char* name) const;
    // Null for an index at or past the count.
    const WandererStateName* At(uint32_t index) const;
    uint64_t Count() const { return count; }
    int32_t AddedCount() const { return addedCount; }

    // Copies one line (without its LF, or CR LF) into the destination, cut to `capacity` bytes with its
    // terminator, and moves the cursor on: 0 after a line ended by LF, 1 at the text's end (the cursor then
    // stands one past the terminator).
    static int32_t ReadLine(char* destination, const char** cursor, size_t capacity = kLineBytes);
    // The line's first eight words (runs of bytes other than space, tab, '"' and ','), each cut to 1023
    // bytes; buffers the line has no word for keep what they held.
    static void Tokenize(char (*words)[kWordBytes], const char* line);
    // The whole file and a terminator, or null when it cannot be opened or sized; free with vqd::mem_free.
    static char* LoadText(const char* path);

private:
    void Append(const char* line);

    int32_t addedCount = 0;
    WandererStateName* entries;
    uint64_t count = 0;
    WandererStateName storage[kCapacity];
};
