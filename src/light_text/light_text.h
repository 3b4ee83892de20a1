// CLightText: reads a light file (the tools' tab-separated text form or the game's "lgt_bin" binary form)
// from memory or by path into an array of SLightData records at the current version, bringing older
// versions up through the upgrade steps; and writes records back out in either form.
#pragma once

#include <cstdint>

#include "src/light_text/light_data.h"

// Room of one text line (longer lines are cut) and of one token (longer runs are split).
constexpr uint32_t kLightLineChars = 272;
constexpr uint32_t kLightTokenChars = 32;
constexpr uint32_t kLightLineTokens = 4;  // key and at most three values; further tokens are ignored
// Room of the engine work area a read needs: the records are built there.
constexpr uint32_t kLightWorkBytes = kLightMaxRecords * kLightRecordSize;
// Largest light file Load accepts.
constexpr int64_t kLightFileMaxBytes = 64 * 1024 * 1024;

// The tokens of one text line.
struct SLightLine {
    char tokens[kLightLineTokens][kLightTokenChars];
    uint32_t count;
};

class CLightText {
public:
    CLightText();
    ~CLightText();
    CLightText(const CLightText&) = delete;
    CLightText& operator=(const CLightText&) = delete;

    // Reads the light file held in `length` bytes at data, in either form; 1 on success, 0 on failure.
    // A text needs no terminating zero: it ends at `length` or at a zero byte, whichever comes first.
    uint32_t Read(const void* data, uint32_t length);
    // Reads a light file by path (either form); 1 or 0.
    uint32_t Load(const char* path);
    // The binary half of Read: header and records into the work area, then the upgrade steps. 0 when the
    // header's count, record size or extent does not fit the data or the work area.
    uint32_t ReadBinary(const void* data, uint32_t length);

    static uint32_t ParseLightKind(const char* text);
    // Whether a record of that kind name may stand in a file of this reader's fileKind.
    uint32_t IsKindAllowed(const char* text) const;
    static uint32_t ParseVersion(const char* text);
    static uint32_t ParseActiveFlag(const SLightLine& line);
    static uint32_t ParsePLightKind(const char* text);
    static void ParseVector(const SLightLine& line, float out[4]);
    // Copies the next line at *cursor into out (at most kLightLineChars - 1 characters; the rest of a longer
    // line is skipped), drops a carriage return before the line feed and advances the cursor past the
    // line end. 1 when the text has ended (zero byte or `length` reached before any character), else 0.
    uint32_t ReadLine(char (&out)[kLightLineChars], const char** cursor);
    // Splits a line into at most four tokens at spaces, tabs and commas, runs of more than 31 characters
    // cut into pieces of 31.
    static void SplitLine(const char* text, SLightLine* line);

    // Writers: the file kind (0-6), the path, the records, their count and the file number. 1 when the
    // whole file was written, 0 when it could not be created or a write failed (a text write also fails on
    // a file or record kind above 6, after the records before it).
    static uint32_t WriteText(uint32_t kind, const char* path, const SLightData* records, uint32_t count,
                              int32_t fileNo);
    static uint32_t WriteBinary(uint32_t kind, const char* path, const SLightData* records, uint32_t count,
                                int32_t fileNo);

    uint32_t count;
    int32_t fileNo;
    SLightData* work;
    SLightData* records;
    uint32_t fileKind;
    uint32_t version;
    uint32_t length;
    uint32_t position;

private:
    uint32_t ReadText(const char* text);
    uint32_t ApplyLine(const SLightLine& line);
    uint32_t FinishRead();
    void RunUpgradeSteps(uint32_t kind);
};

// One upgrade step: (reader, file kind, first record, record count).
using LightUpgradeStep = void (*)(CLightText* reader, uint32_t kind, SLightData* records, uint32_t count);
// Step k brings records of version index k to k + 1.
extern const LightUpgradeStep LightUpgradeSteps[16];

// Normalises the first three components' length to 1, scaling all four components (one Newton step on
// the fast reciprocal square root). A zero vector stays as it is.
void LightNormalise(float v[4]);
