// Metafile handles: SetMetaFileBitsEx, SetEnhMetaFileBits and the calls
// that read, copy and release what they made.
//
// A handle owns a private copy of the metafile's bytes.  The handle value is
// an opaque number from a table (never a pointer into our memory), so a
// stale, forged or wrong-kind handle is recognised and refused instead of
// being followed.
//
// What the platform accepts as metafile bits, worked out by handing it
// hand-made and damaged files:
//   EMF: iType 1 (EMR_HEADER), dSignature " EMF", nBytes a multiple of 4 and
//        no larger than the size given.  nSize, nVersion, nRecords and the
//        records themselves are not examined; the handle holds nBytes bytes
//        (a size given beyond nBytes, such as a trailing zero word, is
//        dropped).
//   WMF: an even size, mtType 1 (memory), mtHeaderSize 9, mtVersion 0x0300.
//        mtSize and the records are not examined; the handle holds the size
//        given.
// Bits too short to hold the header fields that are checked are refused here
// (the platform would read past them).
#include "metafile/handles.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "emf_format.h"
#include "le_cursor.h"
#include "wmf_format.h"
#include "zephwin_debug.h"

namespace zeph {
namespace {

enum class MetafileKind { Wmf, Emf };

struct Metafile {
    MetafileKind kind;
    std::vector<uint8_t> bytes;
};

constexpr size_t kEmfCheckedHeader = EmfHeaderAt::nBytes + 4;
constexpr size_t kWmfCheckedHeader = WmfHeaderAt::mtVersion + 2;
constexpr UINT kGdiError = 0xFFFFFFFFu;

struct MetafileTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<const Metafile>> live;
    uintptr_t next = 1;
};

MetafileTable &Table() {
    static MetafileTable table;
    return table;
}

// Handle values carry the kind in their low bit and never repeat within a
// process, so a deleted handle stays dead.
uintptr_t Register(std::shared_ptr<const Metafile> metafile) {
    MetafileTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value = (t.next++ << 4) | (metafile->kind == MetafileKind::Emf ? 1u : 0u);
    t.live.emplace(value, std::move(metafile));
    return value;
}

std::shared_ptr<const Metafile> Find(uintptr_t value, MetafileKind kind) {
    if (value == 0) return nullptr;
    MetafileTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.live.find(value);
    if (it == t.live.end() || it->second->kind != kind) return nullptr;
    return it->second;
}

bool Unregister(uintptr_t value, MetafileKind kind) {
    if (value == 0) return false;
    MetafileTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.live.find(value);
    if (it == t.live.end() || it->second->kind != kind) return false;
    t.live.erase(it);
    return true;
}

HMETAFILE ToWmf(uintptr_t v) { return reinterpret_cast<HMETAFILE>(v); }
HENHMETAFILE ToEmf(uintptr_t v) { return reinterpret_cast<HENHMETAFILE>(v); }
uintptr_t Value(HMETAFILE h) { return reinterpret_cast<uintptr_t>(h); }
uintptr_t Value(HENHMETAFILE h) { return reinterpret_cast<uintptr_t>(h); }

std::shared_ptr<const Metafile> MakeMetafile(MetafileKind kind, const uint8_t *data, size_t size) {
    auto m = std::make_shared<Metafile>();
    m->kind = kind;
    m->bytes.assign(data, data + size);
    return m;
}

bool WriteWholeFile(const char *path, const std::vector<uint8_t> &bytes) {
    if (!path) return false;
    FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path);
    return ok;
}

UINT CopyBits(const std::vector<uint8_t> &bytes, UINT size, void *data) {
    if (bytes.size() > UINT32_MAX) return 0;
    UINT total = static_cast<UINT>(bytes.size());
    if (!data) return total;
    // A buffer smaller than the metafile receives its first bytes.
    UINT n = size < total ? size : total;
    if (n) std::memcpy(data, bytes.data(), n);
    return n;
}

}  // namespace

bool EmfBitsAcceptable(const uint8_t *data, size_t size, uint32_t *keep) {
    if (!data || size < kEmfCheckedHeader) return false;
    LeCursor c(data, size);
    uint32_t iType = c.u32le();
    c.seek(EmfHeaderAt::dSignature);
    uint32_t signature = c.u32le();
    c.seek(EmfHeaderAt::nBytes);
    uint32_t nBytes = c.u32le();
    if (iType != FMT_EMR_HEADER || signature != FMT_EMF_SIGNATURE) return false;
    if (nBytes % 4 != 0 || nBytes > size) return false;
    if (keep) *keep = nBytes;
    return true;
}

bool WmfBitsAcceptable(const uint8_t *data, size_t size) {
    if (!data || size < kWmfCheckedHeader || size % 2 != 0) return false;
    LeCursor c(data, size);
    uint16_t mtType = c.u16le();
    uint16_t mtHeaderSize = c.u16le();
    uint16_t mtVersion = c.u16le();
    return mtType == 1 && mtHeaderSize == FMT_WMF_HEADER_WORDS && mtVersion == FMT_WMF_VERSION_3;
}

bool GetWmfBytes(HMETAFILE metafile, MetafileBytes *out) {
    auto m = Find(Value(metafile), MetafileKind::Wmf);
    if (!m) return false;
    // The table keeps the bytes alive until the handle is deleted.
    if (out) *out = MetafileBytes{m->bytes.data(), m->bytes.size()};
    return true;
}

bool GetEmfBytes(HENHMETAFILE metafile, MetafileBytes *out) {
    auto m = Find(Value(metafile), MetafileKind::Emf);
    if (!m) return false;
    if (out) *out = MetafileBytes{m->bytes.data(), m->bytes.size()};
    return true;
}

size_t LiveMetafileHandles() {
    MetafileTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.live.size();
}

}  // namespace zeph

using namespace zeph;

extern "C" {

ZWAPI size_t ZephLiveMetafileHandles(void) { return LiveMetafileHandles(); }

// The handle's METAHEADER says how many words it holds, whatever mtSize the
// bytes claimed, as the system's does.
ZWAPI HMETAFILE WINAPI SetMetaFileBitsEx(UINT size, const BYTE *data) try {
    if (!WmfBitsAcceptable(data, size)) return nullptr;
    std::vector<BYTE> held(data, data + size);
    if (size >= 10) {
        const UINT words = size / 2;
        for (int i = 0; i < 4; ++i) held[6 + i] = static_cast<BYTE>(words >> (8 * i));
    }
    return ToWmf(Register(MakeMetafile(MetafileKind::Wmf, held.data(), size)));
} catch (const std::bad_alloc &) {
    return nullptr;  // out of memory: the call fails
}

ZWAPI UINT WINAPI GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data) {
    auto m = Find(Value(metafile), MetafileKind::Wmf);
    if (!m) return 0;
    return CopyBits(m->bytes, size, data);
}

ZWAPI BOOL WINAPI DeleteMetaFile(HMETAFILE metafile) {
    return Unregister(Value(metafile), MetafileKind::Wmf) ? TRUE : FALSE;
}

// Writes the bytes as the handle holds them: a METAHEADER and its records,
// never a placeable header.  A null name makes a copy in memory.
ZWAPI HMETAFILE WINAPI CopyMetaFileA(HMETAFILE metafile, LPCSTR fileName) try {
    auto m = Find(Value(metafile), MetafileKind::Wmf);
    if (!m) return nullptr;
    if (fileName && !WriteWholeFile(fileName, m->bytes)) return nullptr;
    return ToWmf(Register(MakeMetafile(MetafileKind::Wmf, m->bytes.data(), m->bytes.size())));
} catch (const std::bad_alloc &) {
    return nullptr;  // out of memory: the call fails
}

ZWAPI HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT size, const BYTE *data) try {
    uint32_t keep = 0;
    if (!EmfBitsAcceptable(data, size, &keep)) return nullptr;
    return ToEmf(Register(MakeMetafile(MetafileKind::Emf, data, keep)));
} catch (const std::bad_alloc &) {
    return nullptr;  // out of memory: the call fails
}

ZWAPI UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE data) {
    auto m = Find(Value(metafile), MetafileKind::Emf);
    if (!m) return 0;
    return CopyBits(m->bytes, size, data);
}

ZWAPI BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE metafile) {
    return Unregister(Value(metafile), MetafileKind::Emf) ? TRUE : FALSE;
}

ZWAPI HENHMETAFILE WINAPI CopyEnhMetaFileA(HENHMETAFILE metafile, LPCSTR fileName) try {
    auto m = Find(Value(metafile), MetafileKind::Emf);
    if (!m) return nullptr;
    if (fileName && !WriteWholeFile(fileName, m->bytes)) return nullptr;
    return ToEmf(Register(MakeMetafile(MetafileKind::Emf, m->bytes.data(), m->bytes.size())));
} catch (const std::bad_alloc &) {
    return nullptr;  // out of memory: the call fails
}

// The header's nPalEntries is the count the metafile declares; the entries
// themselves live in the first EMR_EOF record (nPalEntries, offPalEntries
// from the record's start).  Fetching fails when that record is missing or
// its palette does not lie inside it; at most the smaller of the two counts
// and the caller's count are copied.
ZWAPI UINT WINAPI GetEnhMetaFilePaletteEntries(HENHMETAFILE metafile, UINT count,
                                               LPPALETTEENTRY entries) {
    auto m = Find(Value(metafile), MetafileKind::Emf);
    if (!m) return kGdiError;
    ByteView all = MakeByteView(m->bytes.data(), m->bytes.size());
    LeCursor header(all);
    header.skip(4);
    uint32_t headerSize = header.u32le();
    header.seek(EmfHeaderAt::nPalEntries);
    uint32_t declared = header.u32le();
    if (!header.ok()) return 0;
    if (!entries) return declared;
    if (declared == 0) return 0;

    // Walk the records from the header's end to the first EMR_EOF.
    uint64_t pos = headerSize;
    while (pos + FMT_EMF_RECORD_HEAD_BYTES <= all.size) {
        LeCursor head(SubView(all, pos, FMT_EMF_RECORD_HEAD_BYTES));
        uint32_t iType = head.u32le();
        uint32_t nSize = head.u32le();
        if (nSize < FMT_EMF_RECORD_HEAD_BYTES || nSize % 4 != 0 || nSize > all.size - pos) break;
        if (iType == FMT_EMR_EOF) {
            LeCursor eof(SubView(all, pos, nSize));
            eof.skip(FMT_EMF_RECORD_HEAD_BYTES);
            uint32_t nPalEntries = eof.u32le();
            uint32_t offPalEntries = eof.u32le();
            if (!eof.ok() || nPalEntries == 0) return kGdiError;
            uint64_t bytes = uint64_t{nPalEntries} * 4;
            if (offPalEntries < FMT_EMR_EOF_FIXED_BYTES || offPalEntries > nSize || bytes > nSize - offPalEntries)
                return kGdiError;
            uint32_t n = nPalEntries < declared ? nPalEntries : declared;
            if (count < n) n = count;
            LeCursor pal(SubView(all, pos + offPalEntries, bytes));
            for (uint32_t i = 0; i < n; ++i) {
                entries[i].peRed = pal.u8();
                entries[i].peGreen = pal.u8();
                entries[i].peBlue = pal.u8();
                entries[i].peFlags = pal.u8();
            }
            return n;
        }
        if (iType == FMT_EMR_HEADER && pos != 0) break;
        pos += nSize;
    }
    return kGdiError;
}

}  // extern "C"
