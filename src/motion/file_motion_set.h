// CFileMotionSet: the loader of the action-set file "data/motion/ActionSet.cas": for each action set (a
// stance or fighting style) and each action-set key (a semantic action such as "Idle" or "Walk") the motion
// ids that can play it. The file is checked whole and parsed into native lists; entry names are resolved to
// motion ids through the property file when the data arrives, and the raw bytes are not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/file/file_base.h"

class CFileMotionProperty;

class CFileMotionSet : public CFileBase {
public:
    static constexpr uint32_t kMaxAlternatives = 16;  // motions gathered for one key of one set

    // property resolves the entry names; null takes the motion manager's property loader.
    CFileMotionSet(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking = 0,
                   const CFileMotionProperty* property = nullptr);
    ~CFileMotionSet() override;

    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Parses a file held by the caller; false (nothing kept) when a list, padding or value leaves the buffer
    // or a set's entry range is not inside the entry list.
    bool Parse(const void* data, size_t size);
    bool IsReady() const;

    int32_t GetSetCount() const;
    int32_t GetKeyCount() const;
    int32_t GetEntryCount() const;
    const char* GetSetName(int32_t set) const;
    const char* GetKeyName(int32_t key) const;
    // The motion id of an exact motion name in the property file; 0 when absent.
    int32_t FindByName(const char* name) const;
    // A motion id for the key chosen at random among the set's first run of it (at most 16 gathered; one
    // draw of the shared 15-bit generator per call that finds the key); 0 when none.
    int32_t CollectIds(int32_t set, int32_t key) const;
    // The same by set name and key name; 0 when either is absent.
    int32_t FindIdByNames(const char* setName, const char* keyName) const;
    // Copies the motion ids of the set's first run of the key (at most capacity); returns how many.
    uint32_t CollectRun(int32_t* out, uint32_t capacity, int32_t set, int32_t key) const;
    // The set number of a set name; -1 when absent.
    int32_t FindSet(const char* name) const;
    // The key number of a key name in the loaded key list; -1 when absent.
    int32_t FindKey(const char* name) const;

    struct Lists;

private:
    const CFileMotionProperty* property_ = nullptr;
    std::unique_ptr<Lists> lists_;
};
