// Metafile handles of the platform stand-in: which bits make a handle, what
// the handle holds, copies to files, palettes, deletion.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "../common/le_bytes.h"

#include "metafile/handles.h"
#include "zephwin.h"

namespace {

using Bytes = zephtest::LeBytes;

// An EMF of a 108-byte header, a rectangle and EMR_EOF with `palette`
// entries (entry i = i, 2i, 3i, 0); header nPalEntries as `declared` (-1:
// the palette's size).
std::vector<uint8_t> Emf(uint32_t palette = 0, int64_t declared = -1) {
    Bytes b;
    // EMR_EOF has five 32-bit fields: type, size, entry count, entry offset and, after the
    // entries, the size again. With the 108-byte header and the 24-byte rectangle, a file without
    // palette has 152 bytes.
    const uint32_t eofSize = 20 + 4 * palette;
    const uint32_t total = 108 + 24 + eofSize;
    b.u32(1).u32(108).zeros(16).u32(0).u32(0).u32(2540).u32(2540);
    b.u32(0x464D4520).u32(0x10000).u32(total).u32(3).u16(1).u16(0).u32(0).u32(0);
    // nPalEntries at offset 68 is set apart from the EOF record's own count, so that tests can
    // make the two disagree.
    b.u32(declared < 0 ? palette : static_cast<uint32_t>(declared));
    b.u32(1024).u32(768).u32(270).u32(203).zeros(20);
    b.u32(43).u32(24).u32(10).u32(10).u32(90).u32(90);
    b.u32(14).u32(eofSize).u32(palette).u32(16);
    // Each entry is four bytes: entry 4 is written as 0x0804 and 0x000C, which little-endian gives
    // 4, 8, 12, 0.
    for (uint32_t i = 0; i < palette; ++i) b.u16(i | (2 * i) << 8).u16((3 * i) & 0xFF);
    b.u32(eofSize);
    return b.v;
}

std::vector<uint8_t> Wmf() {
    Bytes b;
    // mtSize is 17 words, which matches the 34 bytes built here: 18 of header, 10 for the window
    // extent and 6 for META_EOF.
    b.u16(1).u16(9).u16(0x300).u32(17).u16(0).u32(5).u16(0);
    b.u32(5).u16(0x020C).u16(100).u16(100);  // META_SETWINDOWEXT
    b.u32(3).u16(0);                         // META_EOF
    return b.v;
}

// Overwrites four bytes in place, little-endian, leaving the length alone. There is no range
// check: at + 4 must not exceed the size.
void Put32(std::vector<uint8_t> &v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
void Put16(std::vector<uint8_t> &v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}

// One call with given bits and its outcome. `size` may differ from the length of `bytes`: the EMF
// test pads its buffer up to it, but the WMF test passes `bytes` directly, so there it must not be
// larger. `held` is looked at only when the bits are accepted.
struct BitsCase {
    const char *name;
    std::vector<uint8_t> bytes;
    size_t size;   // given to GDI
    bool accepted;
    size_t held;   // bytes the handle holds
};

std::vector<BitsCase> EmfCases() {
    std::vector<BitsCase> c;
    std::vector<uint8_t> base = Emf();
    const size_t n = base.size();
    // The cases below compute sizes from n. EXPECT is used because ASSERT returns without a value,
    // which a function returning a vector can't do.
    EXPECT_EQ(n, 152u);
    c.push_back({"whole", base, n, true, n});
    // 154 bytes are given, but nBytes says 152 and that is what the handle keeps.
    c.push_back({"trailing_zero_word_dropped", base, n + 2, true, n});
    c.push_back({"size_short_of_nBytes", base, n - 4, false, 0});
    // nBytes occupies offsets 48 to 51, so 51 bytes do not even hold the last field examined.
    c.push_back({"too_short_for_the_header", base, 51, false, 0});
    auto v = base; Put32(v, 0, 2);
    c.push_back({"iType_not_header", v, n, false, 0});
    v = base; Put32(v, 40, 0x464D4521);
    c.push_back({"bad_signature", v, n, false, 0});
    // 150 is not a multiple of four, as the length of an EMF must be.
    v = base; Put32(v, 48, n - 2);
    c.push_back({"nBytes_unaligned", v, n, false, 0});
    // 132 bytes are the header and the rectangle, so the handle is accepted although the EOF
    // record falls outside what it holds.
    v = base; Put32(v, 48, n - 20);
    c.push_back({"nBytes_short_of_file_is_what_is_held", v, n, true, n - 20});
    v = base; Put32(v, 44, 0x20000);
    c.push_back({"nVersion_not_examined", v, n, true, n});
    v = base; Put32(v, 4, 110);
    c.push_back({"nSize_not_examined", v, n, true, n});
    v = base; Put32(v, 52, 0);
    c.push_back({"nRecords_not_examined", v, n, true, n});
    return c;
}

std::vector<BitsCase> WmfCases() {
    std::vector<BitsCase> c;
    std::vector<uint8_t> base = Wmf();
    const size_t n = base.size();
    EXPECT_EQ(n, 34u);
    c.push_back({"whole", base, n, true, n});
    // Unlike an EMF, the length held is the size passed in, 28 bytes, and not the 17 words that
    // mtSize names.
    c.push_back({"size_given_is_what_is_held", base, n - 6, true, n - 6});
    c.push_back({"odd_size", base, n - 1, false, 0});
    // Six bytes cover type, header size and version, the three fields that decide acceptance.
    c.push_back({"header_fields_only", base, 6, true, 6});
    c.push_back({"too_short_for_the_fields", base, 4, false, 0});
    // Type 1 is a metafile in memory and the one value accepted here; 2 is a metafile on disk.
    auto v = base; Put16(v, 0, 2);
    c.push_back({"disk_type", v, n, false, 0});
    v = base; Put16(v, 0, 0);
    c.push_back({"type_0", v, n, false, 0});
    v = base; Put16(v, 2, 8);
    c.push_back({"header_size_8", v, n, false, 0});
    v = base; Put16(v, 4, 0x100);
    c.push_back({"version_0100", v, n, false, 0});
    v = base; Put32(v, 6, 9999);
    c.push_back({"mtSize_not_examined", v, n, true, n});
    return c;
}

TEST(MetafileBits, EmfAcceptance) {
    for (const BitsCase &c : EmfCases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer = c.bytes;
        // Grows the buffer with zeros when the case passes a larger size than it has bytes, so the
        // call does not read past the end. A smaller size leaves the buffer as it is.
        buffer.resize(c.size < buffer.size() ? buffer.size() : c.size, 0);
        HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(c.size), buffer.data());
        EXPECT_EQ(h != nullptr, c.accepted);
        if (!h) continue;
        // A null buffer asks for the length held and copies nothing.
        EXPECT_EQ(GetEnhMetaFileBits(h, 0, nullptr), c.held);
        zeph::MetafileBytes bytes;
        ASSERT_TRUE(zeph::GetEmfBytes(h, &bytes));
        EXPECT_EQ(bytes.size, c.held);
        EXPECT_NE(bytes.data, buffer.data()) << "the handle keeps its own copy";
        EXPECT_TRUE(DeleteEnhMetaFile(h));
    }
}

TEST(MetafileBits, WmfAcceptance) {
    for (const BitsCase &c : WmfCases()) {
        SCOPED_TRACE(c.name);
        HMETAFILE h = SetMetaFileBitsEx(static_cast<UINT>(c.size), c.bytes.data());
        EXPECT_EQ(h != nullptr, c.accepted);
        if (!h) continue;
        EXPECT_EQ(GetMetaFileBitsEx(h, 0, nullptr), c.held);
        zeph::MetafileBytes bytes;
        ASSERT_TRUE(zeph::GetWmfBytes(h, &bytes));
        // The held METAHEADER's mtSize counts the words held, whatever was given.
        std::vector<uint8_t> expected(c.bytes.begin(), c.bytes.begin() + static_cast<long>(c.held));
        // The field takes up offsets 6 to 9, so the case that holds 6 bytes has none to compare.
        // For 28 bytes held the count is 14, and the 9999 of the last case becomes 17.
        if (c.held >= 10) Put32(expected, 6, static_cast<uint32_t>(c.held / 2));
        EXPECT_EQ(std::vector<uint8_t>(bytes.data, bytes.data + bytes.size), expected);
        EXPECT_TRUE(DeleteMetaFile(h));
    }
}

TEST(MetafileBits, NullBitsAreRefused) {
    EXPECT_EQ(SetEnhMetaFileBits(200, nullptr), nullptr);
    EXPECT_EQ(SetMetaFileBitsEx(200, nullptr), nullptr);
}

TEST(MetafileHandles, KindsDoNotMixAndDeletedHandlesAreDead) {
    std::vector<uint8_t> emf = Emf(), wmf = Wmf();
    // The count is compared with this baseline, so handles left by other tests in the process do
    // not matter.
    const size_t before = zeph::LiveMetafileHandles();
    HENHMETAFILE e = SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data());
    HMETAFILE w = SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), wmf.data());
    ASSERT_TRUE(e && w);
    EXPECT_EQ(zeph::LiveMetafileHandles(), before + 2);
    // The casts get past the compiler's type check, which leaves the kind to be checked at run
    // time.
    auto *eAsW = reinterpret_cast<HMETAFILE>(e);
    auto *wAsE = reinterpret_cast<HENHMETAFILE>(w);
    EXPECT_FALSE(zeph::GetWmfBytes(eAsW, nullptr));
    EXPECT_FALSE(zeph::GetEmfBytes(wAsE, nullptr));
    EXPECT_EQ(GetMetaFileBitsEx(eAsW, 0, nullptr), 0u);
    EXPECT_FALSE(DeleteMetaFile(eAsW));
    EXPECT_FALSE(DeleteEnhMetaFile(wAsE));
    // Succeeds only if the deletions tried with the wrong kind left the handle alive.
    EXPECT_TRUE(DeleteEnhMetaFile(e));
    EXPECT_TRUE(DeleteMetaFile(w));
    EXPECT_FALSE(DeleteEnhMetaFile(e));
    EXPECT_FALSE(DeleteMetaFile(w));
    EXPECT_FALSE(zeph::GetEmfBytes(e, nullptr));
    // A dead handle gives the error value, not 0, which would mean a metafile without a palette.
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(e, 0, nullptr), 0xFFFFFFFFu);
    EXPECT_FALSE(DeleteMetaFile(nullptr));
    EXPECT_EQ(zeph::LiveMetafileHandles(), before);
}

TEST(MetafileHandles, GetBitsFillsWhatFits) {
    std::vector<uint8_t> wmf = Wmf();
    HMETAFILE w = SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), wmf.data());
    std::vector<uint8_t> out(64, 0xEE);
    EXPECT_EQ(GetMetaFileBitsEx(w, 4, out.data()), 4u);
    // The fill byte just past the limit shows that no more than the four bytes were written.
    EXPECT_EQ(out[4], 0xEE);
    // The result is the number of bytes copied, 34, not the room offered.
    EXPECT_EQ(GetMetaFileBitsEx(w, 64, out.data()), wmf.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 34), wmf);
    DeleteMetaFile(w);
}

std::string TempPath(const char *name) {
    // The process id keeps test programs running at the same time off each other's files.
    return std::string("/tmp/zeph_handles_") + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened yields an empty vector, so a missing copy shows up as a mismatch
// with the expected bytes.
std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(MetafileHandles, CopiesWriteTheBytesAsHeld) {
    std::vector<uint8_t> emf = Emf(3), wmf = Wmf();
    HENHMETAFILE e = SetEnhMetaFileBits(static_cast<UINT>(emf.size() + 2), [&] {
        emf.push_back(0);
        emf.push_back(0);
        return emf.data();
    }());
    emf.resize(emf.size() - 2);
    HMETAFILE w = SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), wmf.data());
    const std::string ePath = TempPath("copy.emf"), wPath = TempPath("copy.wmf");
    HENHMETAFILE eCopy = CopyEnhMetaFileA(e, ePath.c_str());
    HMETAFILE wCopy = CopyMetaFileA(w, wPath.c_str());
    ASSERT_TRUE(eCopy && wCopy);
    // The file has the 164 bytes held, without the zero word that was passed in after them.
    EXPECT_EQ(ReadFile(ePath), emf);
    EXPECT_EQ(ReadFile(wPath), wmf) << "a METAHEADER first: no placeable header";
    EXPECT_EQ(GetEnhMetaFileBits(eCopy, 0, nullptr), emf.size());
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(eCopy, 0, nullptr), 3u);
    // Deleting the copy's handle leaves the file.
    EXPECT_TRUE(DeleteEnhMetaFile(eCopy));
    EXPECT_TRUE(DeleteMetaFile(wCopy));
    EXPECT_EQ(ReadFile(wPath).size(), wmf.size());
    // A memory copy without a name.
    HMETAFILE mem = CopyMetaFileA(w, nullptr);
    ASSERT_TRUE(mem);
    EXPECT_EQ(GetMetaFileBitsEx(mem, 0, nullptr), wmf.size());
    DeleteMetaFile(mem);
    // A file that cannot be created gives no handle and leaves nothing.
    const std::string bad = TempPath("no/such/dir.wmf");
    EXPECT_EQ(CopyMetaFileA(w, bad.c_str()), nullptr);
    EXPECT_EQ(CopyEnhMetaFileA(e, bad.c_str()), nullptr);
    // The open fails because the folder does not exist, so the failed copies must not have created
    // it.
    EXPECT_EQ(std::fopen(bad.c_str(), "rb"), nullptr);
    DeleteEnhMetaFile(e);
    DeleteMetaFile(w);
    std::remove(ePath.c_str());
    std::remove(wPath.c_str());
}

TEST(MetafileHandles, PaletteEntriesComeFromTheEofRecord) {
    std::vector<uint8_t> emf = Emf(5);
    HENHMETAFILE e = SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data());
    ASSERT_TRUE(e);
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(e, 0, nullptr), 5u);
    PALETTEENTRY entries[8];
    std::memset(entries, 0xAB, sizeof entries);
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(e, 5, entries), 5u);
    EXPECT_EQ(entries[4].peRed, 4);
    EXPECT_EQ(entries[4].peGreen, 8);
    EXPECT_EQ(entries[4].peBlue, 12);
    EXPECT_EQ(entries[4].peFlags, 0);
    EXPECT_EQ(entries[5].peRed, 0xAB) << "nothing beyond the palette";
    // A smaller buffer gets the first entries.
    std::memset(entries, 0xAB, sizeof entries);
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(e, 2, entries), 2u);
    EXPECT_EQ(entries[1].peRed, 1);
    EXPECT_EQ(entries[2].peRed, 0xAB);
    DeleteEnhMetaFile(e);

    // `count` is the answer to a null buffer and comes from the header; `fetched` is the answer to
    // a buffer of 8 and depends on the EOF record too. With 7 declared and 5 present the answers
    // are 7 and 5, while a header count of 0 hides the 5 entries.
    struct {
        const char *name;
        std::vector<uint8_t> bytes;
        UINT count, fetched;
    } cases[] = {
        {"no_palette", Emf(0), 0, 0},
        // The header's count is what is reported; the EOF record has fewer entries.
        {"header_claims_more", Emf(5, 7), 7, 5},
        {"header_claims_none", Emf(5, 0), 0, 0},
        // Declared, but the EOF record has none: the entries cannot be fetched.
        {"eof_has_none", Emf(0, 5), 5, 0xFFFFFFFFu},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(c.bytes.size()), c.bytes.data());
        ASSERT_TRUE(h);
        EXPECT_EQ(GetEnhMetaFilePaletteEntries(h, 0, nullptr), c.count);
        EXPECT_EQ(GetEnhMetaFilePaletteEntries(h, 8, entries), c.fetched);
        DeleteEnhMetaFile(h);
    }
}

TEST(MetafileHandles, APaletteOutsideItsRecordIsNotFetched) {
    std::vector<uint8_t> emf = Emf(4);
    const size_t eof = 108 + 24;
    // The record has 20 + 4 * 4 = 36 bytes, so entries at offset 40 would be read from behind it.
    Put32(emf, eof + 12, 40);  // offPalEntries beyond the record's 36 bytes
    HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data());
    PALETTEENTRY entries[4];
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(h, 4, entries), 0xFFFFFFFFu);
    DeleteEnhMetaFile(h);
    // Built anew so that the bad count is tested with a correct offset.
    emf = Emf(4);
    // The first four entries are present and no more are asked for, yet the call fails: the whole
    // declared palette has to fit in the record.
    Put32(emf, eof + 8, 1000);  // nPalEntries beyond the record
    h = SetEnhMetaFileBits(static_cast<UINT>(emf.size()), emf.data());
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(h, 4, entries), 0xFFFFFFFFu);
    DeleteEnhMetaFile(h);
}

}  // namespace
