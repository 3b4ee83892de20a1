#include "src/reactive_object/file_arms_parameter.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/matrix_affine.h"
#include "engine/system/debug_output.h"
#include "src/file/file_kelth_coli.h"
#include "src/file/file_texture.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_object_manager.h"

namespace {
namespace arms_file {


bool Fits(uint64_t pos, uint64_t bytes, uint64_t size) { return pos <= size && bytes <= size - pos; }

// Reads the words of the untouched image in its stored byte order.
struct Reader {
    const uint8_t* data;
    uint64_t size;
    bool big;
    uint32_t At(uint64_t pos) const { return robj_data::Word(data + pos, big); }
};

// A zero-terminated text that starts inside the image and ends before its last byte.
bool TextFits(const uint8_t* data, uint64_t size, uint64_t pos) {
    if (pos >= size) return false;
    return std::memchr(data + pos, 0, size_t(size - pos)) != nullptr;
}

const char* BaseName(const char* name) {
    if (name == nullptr) return nullptr;
    const char* slash = std::strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}

// Swaps each word of [pos, pos + words * 4) that has not been swapped yet: a block that two tables share
// is brought to native order once.
struct SwapOnce {
    uint8_t* data;
    std::vector<uint8_t>& done;
    void Words(uint64_t pos, uint64_t words) {
        for (uint64_t i = 0; i < words; ++i) {
            const uint64_t w = pos / 4 + i;
            if (done[w] != 0) continue;
            done[w] = 1;
            robj_data::Store32(data + 4 * w, __builtin_bswap32(robj_data::Load32(data + 4 * w)));
        }
    }
    void Pair64(uint64_t pos) {
        // A 64-bit number: its two words swap places as each is swapped.
        if (done[pos / 4] != 0 || done[pos / 4 + 1] != 0) return;
        done[pos / 4] = done[pos / 4 + 1] = 1;
        uint64_t v;
        std::memcpy(&v, data + pos, 8);
        v = __builtin_bswap64(v);
        std::memcpy(data + pos, &v, 8);
    }
};

void SetIdentity(float* m) {
    std::memset(m, 0, 64);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace arms_file
}  // namespace

int32_t ArmsMeshModel(const ArmsParameter& row) {
    if (row.model == -1) return -1;
    // The spray classes keep a size in this word.
    if (row.object_class == 3 || row.object_class == 5 || row.object_class == 7) return -1;
    return row.class_params[1] < 0 ? -1 : row.class_params[1];
}

ArmsColour ArmsEffectColour(const ArmsParameter& row, int32_t i) {
    if (i < 0 || i >= 8) return {0, 0, 0};
    const uint8_t* c = row.effect_colours[i];
    return {c[2], c[1], c[0]};
}

FileArmsParameter::FileArmsParameter() : FileArmsParameter(g_ArmsParameterPath) {}

FileArmsParameter::FileArmsParameter(const char* path)
    : CFileBase(path, vqd::eHEAP_CATEGORY_PHYSICS, kFileLoadAlloc, 0) {}

FileArmsParameter::~FileArmsParameter() {
    ReleaseAllLoaders();
    // The load may still be running: the CFileBase teardown cancels and waits for it.
}

void FileArmsParameter::ReleaseAllLoaders() {
    for (CFileTexture*& t : textureLoaders) ReleaseFileLoader(t);
    for (CFileRObjMesh*& m : meshLoaders) ReleaseFileLoader(m);
    for (FileWeaponCollision*& w : wcsLoaders) ReleaseFileLoader(w);
    for (FileRigidBodyData*& r : rbbLoaders) ReleaseFileLoader(r);
    for (CFileKelthColi*& c : coliLoaders) ReleaseFileLoader(c);
    ReleaseFileLoader(rockLoader);
    rockUses = 0;
    sheets.clear();
}

void FileArmsParameter::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    // A refused file keeps its bytes but no tables: every query then answers none.
    if (!Prepare(buffer, size))
        vqd::debug_printf_utf8("reactive objects: %s is not a parameter file this program can read\n", path);
    vqd::heap_pop_category();
}

void FileArmsParameter::ClearTables() {
    prepared = false;
    newLayout = false;
    version = 0;
    kindCount = modelCount = textureCount = coliSetCount = 0;
    rows = nullptr;
    models.clear();
    listWords.clear();
    textureNames.clear();
    textureSizes.clear();
    coliNames.clear();
    stagePacks = StagePackSet{};
    matrixBlock.clear();
}

bool FileArmsParameter::Validate(const uint8_t* image, uint64_t bytes) {
    using arms_file::Fits;
    if (image == nullptr || bytes < kArmsHeaderBytes) return false;
    const arms_file::Reader r{image, bytes, image[robj_data::kByteOrderFlag] != 0};
    version = r.At(8);
    newLayout = version >= kArmsInlineVersion;
    const uint32_t n = r.At(16), m = r.At(20), k = r.At(24), l = r.At(28);
    const uint64_t recordsEnd = kArmsHeaderBytes + uint64_t(n) * kArmsParameterRowBytes;
    if (!Fits(0, recordsEnd, bytes)) return false;
    const uint64_t tableWords = uint64_t(newLayout ? 5 : 3) * m + k + l + 2;
    if (!Fits(recordsEnd, tableWords * 4, bytes)) return false;
    kindCount = n;
    modelCount = m;
    textureCount = k;
    coliSetCount = l;
    models.assign(m, ModelTables{});
    const uint64_t attachTable = recordsEnd;
    const uint64_t coliTable = attachTable + 4ull * m;
    const uint64_t rigidTable = coliTable + 4ull * m;
    const uint64_t textureListTable = newLayout ? rigidTable + 4ull * m : coliTable;
    const uint64_t modelNameTable = textureListTable + 4ull * m;
    const uint64_t textureNameTable = modelNameTable + 4ull * m;
    const uint64_t coliNameTable = textureNameTable + 4ull * k;
    const uint64_t modelSizeWord = coliNameTable + 4ull * l;
    const uint64_t textureSizeWord = modelSizeWord + 4;

    // Models may share an attachment block: its matrices are built once, and all the points of the file's
    // distinct blocks together cannot outnumber what its bytes hold.
    uint64_t matrices = 0;
    std::unordered_map<uint32_t, uint32_t> firstMatrixOfBlock;
    for (uint32_t i = 0; i < m; ++i) {
        ModelTables& t = models[i];
        const uint32_t attach = r.At(attachTable + 4ull * i);
        if (attach != 0) {
            if ((attach & 3) != 0 || !Fits(attach, 4 * kAttachListCount, bytes)) return false;
            uint64_t total = 0;
            for (int32_t list = 0; list < kAttachListCount; ++list) {
                const uint32_t c = r.At(attach + 4ull * uint32_t(list));
                t.listFirst[list] = uint32_t(total);
                t.listSize[list] = c;
                total += c;
            }
            if (!Fits(attach + 4ull * kAttachListCount, total * sizeof(AttachPoint), bytes)) return false;
            t.attach = image + attach;
            const auto known = firstMatrixOfBlock.find(attach);
            if (known != firstMatrixOfBlock.end()) {
                t.firstMatrix = known->second;
            } else {
                t.firstMatrix = uint32_t(1 + matrices);
                matrices += total;
                if (matrices > bytes / sizeof(AttachPoint)) return false;
                firstMatrixOfBlock.emplace(attach, t.firstMatrix);
            }
        }
        const uint32_t list = r.At(textureListTable + 4ull * i);
        if (list != 0) {
            if ((list & 3) != 0 || !Fits(list, 4, bytes)) return false;
            const uint32_t count = r.At(list);
            if (!Fits(list + 4ull, 4ull * count, bytes)) return false;
            t.texturesFirst = list / 4 + 1;  // a file word until the lists are copied
            t.texturesCount = count;
            t.textures = image + list;
        }
        const uint32_t name = r.At(modelNameTable + 4ull * i);
        if (name != 0) {
            if (!arms_file::TextFits(image, bytes, name)) return false;
            t.name = reinterpret_cast<const char*>(image + name);
        }
        if (newLayout) {
            const uint32_t coli = r.At(coliTable + 4ull * i);
            if (coli != 0) {
                if ((coli & 3) != 0 || coli >= bytes ||
                    !robj_data::CheckWeaponCollisionImage(image + coli, bytes - coli, nullptr, true))
                    return false;
                t.collision = const_cast<uint8_t*>(image + coli);
            }
            const uint32_t rigid = r.At(rigidTable + 4ull * i);
            if (rigid != 0) {
                if ((rigid & 3) != 0 || rigid >= bytes ||
                    !robj_data::CheckRigidBodyImage(image + rigid, bytes - rigid, nullptr))
                    return false;
                t.rigidBody = const_cast<uint8_t*>(image + rigid);
            }
        }
    }
    if (!CopyTextureLists(image, bytes, r.big)) return false;
    textureNames.assign(k, nullptr);
    for (uint32_t i = 0; i < k; ++i) {
        const uint32_t name = r.At(textureNameTable + 4ull * i);
        if (name == 0) continue;
        if (!arms_file::TextFits(image, bytes, name)) return false;
        textureNames[i] = reinterpret_cast<const char*>(image + name);
    }
    coliNames.assign(l, nullptr);
    for (uint32_t i = 0; i < l; ++i) {
        const uint32_t name = r.At(coliNameTable + 4ull * i);
        if (name == 0) continue;
        if (!arms_file::TextFits(image, bytes, name)) return false;
        coliNames[i] = reinterpret_cast<const char*>(image + name);
    }
    const uint32_t modelSizes = r.At(modelSizeWord);
    if (modelSizes != 0 && ((modelSizes & 3) != 0 || !Fits(modelSizes, 4ull * m, bytes))) return false;
    const uint32_t textureSizeTable = r.At(textureSizeWord);
    if (textureSizeTable != 0 && ((textureSizeTable & 3) != 0 || !Fits(textureSizeTable, 4ull * k, bytes))) return false;
    modelSizeOffset = modelSizes;
    textureSizeOffset = textureSizeTable;
    for (uint32_t i = 0; i < m; ++i) models[i].size = modelSizes != 0 ? r.At(modelSizes + 4ull * i) : 0;
    textureSizes.assign(k, 0);
    for (uint32_t i = 0; i < k; ++i) textureSizes[i] = textureSizeTable != 0 ? r.At(textureSizeTable + 4ull * i) : 0;

    const uint64_t stageOffset = (uint64_t(r.At(12)) + 3) & ~uint64_t(3);
    if (stageOffset != 0) {
        if (!Fits(stageOffset, 4, bytes)) return false;
        const uint32_t count = r.At(stageOffset);
        const uint64_t words = count == 0 ? 0 : (uint64_t(count) - 1) / 32 + 1;
        if (!Fits(stageOffset + 4, words * 4, bytes)) return false;
        stagePacks.words = image + stageOffset;
        stagePacks.count = count;
    }
    matrixBlock.assign((uint64_t(matrices) + 1) * 16, 0.0f);
    return true;
}

// The words the texture lists cover, copied as read into listWords once each however the lists overlap, and
// checked there as texture indices once each: a list becomes a range of the copy, good when no word of the
// range is out of range.
bool FileArmsParameter::CopyTextureLists(const uint8_t* image, uint64_t bytes, bool big) {
    const arms_file::Reader r{image, bytes, big};
    std::vector<std::pair<uint64_t, uint64_t>> ranges;  // file words [first, end)
    for (const ModelTables& t : models)
        if (t.texturesCount != 0) ranges.emplace_back(t.texturesFirst, uint64_t(t.texturesFirst) + t.texturesCount);
    std::sort(ranges.begin(), ranges.end());
    // Ranges that overlap or touch make one run of the copy: its first file word and where it starts in it.
    std::vector<std::pair<uint64_t, uint32_t>> runs;
    std::vector<uint32_t> badBefore{0};
    uint64_t covered = 0;  // the words before it are copied or no list's
    for (const auto& [first, end] : ranges) {
        if (end <= covered) continue;
        if (runs.empty() || first > covered) runs.emplace_back(first, uint32_t(listWords.size()));
        for (uint64_t w = std::max(first, covered); w < end; ++w) {
            listWords.push_back(r.At(4 * w));
            badBefore.push_back(badBefore.back() + (listWords.back() >= textureCount ? 1u : 0u));
        }
        covered = end;
    }
    listWords.shrink_to_fit();
    for (ModelTables& t : models) {
        if (t.texturesCount == 0) {
            t.texturesFirst = 0;
            continue;
        }
        const auto run = std::prev(std::upper_bound(runs.begin(), runs.end(), uint64_t(t.texturesFirst),
                                                    [](uint64_t w, const auto& entry) { return w < entry.first; }));
        const uint32_t at = run->second + uint32_t(t.texturesFirst - run->first);
        if (badBefore[at + t.texturesCount] != badBefore[at]) return false;
        t.texturesFirst = at;
    }
    return true;
}

bool FileArmsParameter::Convert(uint8_t* image) {
    const bool big = image[robj_data::kByteOrderFlag] != 0;
    std::vector<uint8_t> done;
    if (big) done.assign(size_t(bytes_ / 4), 0);
    arms_file::SwapOnce swap{image, done};
    if (big) swap.Words(8, 6);
    const uint64_t recordsEnd = kArmsHeaderBytes + uint64_t(kindCount) * kArmsParameterRowBytes;
    const uint64_t tableWords = uint64_t(newLayout ? 5 : 3) * modelCount + textureCount + coliSetCount + 2;
    if (big) swap.Words(recordsEnd, tableWords);
    if (big) {
        for (uint32_t i = 0; i < kindCount; ++i) {
            const uint64_t row = kArmsHeaderBytes + uint64_t(i) * kArmsParameterRowBytes;
            swap.Pair64(row);
            swap.Pair64(row + 8);
            // Bytes 188-219 are colours kept in the file's order; 284 on are bytes.
            swap.Words(row + 16, (188 - 16) / 4);
            swap.Words(row + 220, (284 - 220) / 4);
        }
        for (ModelTables& t : models) {
            if (t.textures != nullptr) {
                // The count as it was checked: the image's word may already have been swapped as part of
                // another table.
                const uint64_t at = uint64_t(t.textures - image);
                swap.Words(at, 1);
                swap.Words(at + 4, t.texturesCount);
            }
            if (t.attach != nullptr) {
                uint64_t total = 0;
                for (uint32_t c : t.listSize) total += c;
                swap.Words(uint64_t(t.attach - image), kAttachListCount + total * 8);
            }
        }
        if (stagePacks.words != nullptr)
            swap.Words(uint64_t(stagePacks.words - image), 1 + stagePacks.WordCount());
        if (modelSizeOffset != 0) swap.Words(modelSizeOffset, modelCount);
        if (textureSizeOffset != 0) swap.Words(textureSizeOffset, textureCount);
    }
    // The tables become offsets from their own words (0 stays 0); the loader reads them through the
    // pointers it checked.
    for (uint64_t w = 0; w < tableWords; ++w) {
        uint8_t* field = image + recordsEnd + 4 * w;
        const uint32_t v = robj_data::Load32(field);
        if (v != 0) robj_data::Store32(field, v - uint32_t(recordsEnd + 4 * w));
    }
    // Files older than the mesh-model column keep other data in it. Rewritten before the inline blocks, so
    // that a block lying over a row is checked as these words will stay.
    if (version < kArmsMeshModelVersion)
        for (uint32_t i = 0; i < kindCount; ++i)
            if (rows[i].model != -1 && rows[i].object_class != 3 && rows[i].object_class != 5 &&
                rows[i].object_class != 7)
                rows[i].class_params[1] = -1;
    if (!PrepareInlineBlocks(image)) return false;
    image[robj_data::kByteOrderFlag] = 0;
    return true;
}

// Inline blocks, each prepared once even when models share it, and the last bytes the preparation changes.
// Each is checked again as it stands now, after the tables and rows that may lie over it were rewritten. No
// two distinct blocks may share bytes: preparing the later one would rewrite the earlier after its check,
// and the blocks' readers walk their records by the sizes stored in them. A file with such a block is
// refused.
bool FileArmsParameter::PrepareInlineBlocks(uint8_t* image) {
    std::map<uint64_t, uint64_t> claimed;  // start -> end of each block prepared
    const auto claim = [&](const uint8_t* block, uint64_t size) {
        const uint64_t start = uint64_t(block - image), end = start + size;
        const auto next = claimed.lower_bound(start);
        if (next != claimed.end() && next->first < end) return false;
        if (next != claimed.begin() && std::prev(next)->second > start) return false;
        claimed.emplace(start, end);
        return true;
    };
    std::unordered_set<const uint8_t*> collisions, rigidBodies;
    for (ModelTables& t : models) {
        if (t.collision != nullptr && collisions.insert(t.collision).second) {
            robj_data::WeaponCollisionWalk walk;
            if (!robj_data::CheckWeaponCollisionImage(t.collision, bytes_ - uint64_t(t.collision - image), &walk, true))
                return false;
            robj_data::PrepareVariableCollisionImage(t.collision, walk, nullptr, nullptr);
            uint64_t end = robj_data::kImageHeaderBytes;
            for (uint32_t i = 0; i < walk.records; ++i) end += robj_data::Load32(t.collision + end);
            if (!claim(t.collision, end)) return false;
        }
        if (t.rigidBody != nullptr && rigidBodies.insert(t.rigidBody).second) {
            uint64_t end = 0;
            if (!FixupInlineRigidBodies(t.rigidBody, bytes_ - uint64_t(t.rigidBody - image), &end)) return false;
            if (!claim(t.rigidBody, end)) return false;
        }
    }
    return true;
}

// The names were found terminated in the file as read; converting it in place may have rewritten a
// terminator that lay in a table word, so each is found terminated again.
bool FileArmsParameter::NamesStillEnd(const uint8_t* image, uint64_t bytes) const {
    const auto ends = [&](const char* name) {
        return name == nullptr || arms_file::TextFits(image, bytes, uint64_t(reinterpret_cast<const uint8_t*>(name) - image));
    };
    for (const ModelTables& t : models)
        if (!ends(t.name)) return false;
    for (const char* name : textureNames)
        if (!ends(name)) return false;
    for (const char* name : coliNames)
        if (!ends(name)) return false;
    return true;
}

void FileArmsParameter::BuildMatrices() {
    arms_file::SetIdentity(matrixBlock.data());
    std::unordered_set<uint32_t> built;
    for (ModelTables& t : models) {
        if (t.attach == nullptr || !built.insert(t.firstMatrix).second) continue;
        uint32_t index = t.firstMatrix;
        for (int32_t list = 0; list < kAttachListCount; ++list) {
            for (uint32_t p = 0; p < t.listSize[list]; ++p, ++index) {
                AttachPoint point;
                std::memcpy(&point, t.attach + 4 * kAttachListCount + sizeof(AttachPoint) * (t.listFirst[list] + p),
                            sizeof point);
                float m[4][4];
                arms_file::SetIdentity(&m[0][0]);
                m[3][0] = point.position[0];
                m[3][1] = point.position[1];
                m[3][2] = point.position[2];
                float rotated[4][4];
                vqd::MatrixRotateByQuat(rotated, m, point.rotation);
                if (list == 0 || list == 1) {
                    // Grip lists hold the inverse: the object placed in the hand by its grip point.
                    float inv[4][4];
                    for (int a = 0; a < 3; ++a)
                        for (int b = 0; b < 3; ++b) inv[a][b] = rotated[b][a];
                    for (int a = 0; a < 3; ++a) {
                        inv[a][3] = 0.0f;
                        inv[3][a] = -(rotated[3][0] * rotated[a][0] + rotated[3][1] * rotated[a][1] +
                                      rotated[3][2] * rotated[a][2]);
                    }
                    inv[3][3] = 1.0f;
                    std::memcpy(rotated, inv, sizeof inv);
                }
                std::memcpy(&matrixBlock[size_t(index) * 16], rotated, 64);
            }
        }
    }
}

bool FileArmsParameter::Prepare(void* image, uint32_t bytes) {
    ClearTables();
    auto* data = static_cast<uint8_t*>(image);
    if (!Validate(data, bytes)) {
        ClearTables();
        return false;
    }
    base = data;
    bytes_ = bytes;
    rows = reinterpret_cast<ArmsParameter*>(data + kArmsHeaderBytes);
    if (!Convert(data) || !NamesStillEnd(data, bytes)) {
        ClearTables();
        return false;
    }
    BuildMatrices();
    const size_t k2 = size_t(textureCount) * 2;
    modelRequests.assign(modelCount, 0);
    modelCounted.assign(modelCount, 0);
    textureRequests.assign(k2, 0);
    textureCounted.assign(k2, 0);
    meshLoaders.assign(modelCount, nullptr);
    textureLoaders.assign(k2, nullptr);
    wcsLoaders.assign(newLayout ? 0 : modelCount, nullptr);
    rbbLoaders.assign(newLayout ? 0 : modelCount, nullptr);
    coliRequests.assign(coliSetCount, 0);
    soundRequests.assign(kindCount, 0);
    coliLoaders.assign(coliSetCount, nullptr);
    kindRequests.assign(kindCount, 0);
    soundsTaken.assign(kindCount, 0);
    countedModelBytes = countedTextureBytes = 0;
    prepared = true;
    return true;
}

const ArmsParameter* FileArmsParameter::Row(int32_t kind) const { return prepared && KindOk(kind) ? &rows[kind] : nullptr; }

int32_t FileArmsParameter::FindKind(const uint8_t key[16]) const {
    if (!prepared || key == nullptr) return -1;
    for (uint32_t i = 0; i < kindCount; ++i)
        if (std::memcmp(rows[i].name_key, key, 16) == 0) return int32_t(i);
    return -1;
}

int32_t FileArmsParameter::FindKindByName(const char* name) const {
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    return FindKind(key);
}

uint32_t FileArmsParameter::ListSize(int32_t model, int32_t list) const {
    if (!prepared || !ModelOk(model) || list < 0 || list >= kAttachListCount) return 0;
    return models[size_t(model)].listSize[list];
}

const AttachPoint* FileArmsParameter::ListPoint(int32_t model, int32_t list, uint32_t n) const {
    if (n >= ListSize(model, list)) return nullptr;
    const ModelTables& t = models[size_t(model)];
    return reinterpret_cast<const AttachPoint*>(t.attach + 4 * kAttachListCount +
                                                sizeof(AttachPoint) * (t.listFirst[list] + n));
}

const ArmsMatrix& FileArmsParameter::Identity() const {
    static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (matrixBlock.empty()) return kIdentity;
    return *reinterpret_cast<const ArmsMatrix*>(matrixBlock.data());
}

const ArmsMatrix& FileArmsParameter::ListMatrix(int32_t model, int32_t list, uint32_t n) const {
    if (n >= ListSize(model, list)) return Identity();
    const ModelTables& t = models[size_t(model)];
    const size_t index = size_t(t.firstMatrix) + t.listFirst[list] + n;
    return *reinterpret_cast<const ArmsMatrix*>(&matrixBlock[index * 16]);
}

uint32_t FileArmsParameter::TextureListSize(int32_t model) const {
    if (!prepared || !ModelOk(model)) return 0;
    return models[size_t(model)].texturesCount;
}

int32_t FileArmsParameter::TextureListEntry(int32_t model, uint32_t i) const {
    if (i >= TextureListSize(model)) return -1;
    return int32_t(listWords[size_t(models[size_t(model)].texturesFirst) + i]);
}

const char* FileArmsParameter::ModelFileName(int32_t model) const {
    return prepared && ModelOk(model) ? arms_file::BaseName(models[size_t(model)].name) : nullptr;
}

const char* FileArmsParameter::TextureName(int32_t texture) const {
    return prepared && texture >= 0 && uint32_t(texture) < textureCount ? textureNames[size_t(texture)] : nullptr;
}

const char* FileArmsParameter::ColiSetFileName(int32_t set) const {
    return prepared && SetOk(set) ? arms_file::BaseName(coliNames[size_t(set)]) : nullptr;
}

uint32_t FileArmsParameter::ModelSize(int32_t model) const {
    return prepared && ModelOk(model) ? models[size_t(model)].size : 0;
}

uint32_t FileArmsParameter::TextureSize(int32_t texture) const {
    return prepared && texture >= 0 && uint32_t(texture) < textureCount ? textureSizes[size_t(texture)] : 0;
}

uint8_t* FileArmsParameter::InlineCollision(int32_t model) const {
    return prepared && ModelOk(model) ? models[size_t(model)].collision : nullptr;
}

uint8_t* FileArmsParameter::InlineRigidBody(int32_t model) const {
    return prepared && ModelOk(model) ? models[size_t(model)].rigidBody : nullptr;
}

bool FileArmsParameter::StageHasPack(uint32_t stage) const { return prepared && stagePacks.Has(stage); }

bool StagePackSet::Has(uint32_t stage) const {
    if (words == nullptr || stage >= count) return false;
    return (robj_data::Load32(words + 4 + 4 * (stage / 32)) >> (stage % 32) & 1u) != 0;
}

bool FixupInlineRigidBodies(uint8_t* block, uint64_t available, uint64_t* end) {
    // Swapped (when the block is big-endian) and its convex offsets made self-relative; a block whose shapes
    // do not fit the bytes it has is left alone.
    robj_data::RigidBodyWalk walk;
    if (block == nullptr || !robj_data::CheckRigidBodyImage(block, available, &walk)) return false;
    robj_data::PrepareRigidBodyImage(block, walk, nullptr);
    if (end != nullptr) *end = walk.end;
    return true;
}
