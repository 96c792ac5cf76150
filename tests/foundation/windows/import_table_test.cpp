// The import directory of the built ZEPHWMF.DLL, read from the file: the
// host kernel exports its services by ordinal only, so every import from
// ZEPHCORE.DLL must be by ordinal.  A DLL that imports a service by name does
// not load against such a kernel.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One import of a 32-bit image: by ordinal, or by name (ordinal 0).
struct PeImport {
    uint32_t ordinal;
    std::string name;
};

struct PeImage {
    std::vector<uint8_t> bytes;
    struct Section {
        uint32_t address, fileOffset, fileSize;
    };
    std::vector<Section> sections;

    uint32_t U16(uint32_t at) const {
        return at + 2 <= bytes.size() ? bytes[at] | bytes[at + 1] << 8 : 0;
    }
    uint32_t U32(uint32_t at) const {
        return at + 4 <= bytes.size() ? U16(at) | U16(at + 2) << 16 : 0;
    }
    // File offset of a relative virtual address, or 0 when no section holds it.
    uint32_t Offset(uint32_t rva) const {
        for (const Section &s : sections)
            if (rva >= s.address && rva - s.address < s.fileSize)
                return s.fileOffset + (rva - s.address);
        return 0;
    }
    std::string String(uint32_t rva) const {
        std::string text;
        for (uint32_t at = Offset(rva); at && at < bytes.size() && bytes[at]; ++at)
            text += static_cast<char>(bytes[at]);
        return text;
    }
};

std::string Upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Imports per library (upper-case name) of a PE32 file; empty on a file that
// is not one.
std::map<std::string, std::vector<PeImport>> ReadImports(const std::string &path) {
    PeImage pe;
    std::ifstream in(path, std::ios::binary);
    pe.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::map<std::string, std::vector<PeImport>> imports;
    uint32_t header = pe.U32(0x3C);
    if (pe.U16(0) != 0x5A4D || pe.U32(header) != 0x00004550) return imports;  // "MZ", "PE\0\0"
    uint32_t sectionCount = pe.U16(header + 6);
    uint32_t optional = header + 24;
    if (pe.U16(optional) != 0x10B) return imports;  // PE32
    uint32_t sectionTable = optional + pe.U16(header + 20);
    for (uint32_t i = 0; i < sectionCount; ++i) {
        uint32_t s = sectionTable + 40 * i;
        pe.sections.push_back({pe.U32(s + 12), pe.U32(s + 20), pe.U32(s + 16)});
    }
    uint32_t directory = pe.U32(optional + 96 + 8);  // data directory 1: imports
    for (uint32_t d = pe.Offset(directory); d && pe.U32(d + 12); d += 20) {
        std::vector<PeImport> &list = imports[Upper(pe.String(pe.U32(d + 12)))];
        uint32_t thunks = pe.U32(d) ? pe.U32(d) : pe.U32(d + 16);  // lookup table, else the IAT
        for (uint32_t t = pe.Offset(thunks); t && pe.U32(t); t += 4) {
            uint32_t entry = pe.U32(t);
            if (entry & 0x80000000u)
                list.push_back({entry & 0xFFFF, {}});
            else
                list.push_back({0, pe.String(entry + 2)});  // hint, then the name
        }
    }
    return imports;
}

std::string ModuleFile(const char *module) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(GetModuleHandleA(module), path, sizeof path);
    return std::string(path, n);
}

TEST(ImportTable, HostKernelServicesAreImportedByOrdinalOnly) {
    auto imports = ReadImports(ModuleFile("ZEPHWMF.DLL"));
    ASSERT_EQ(imports.count("ZEPHCORE.DLL"), 1u);
    std::set<uint32_t> ordinals;
    for (const PeImport &i : imports["ZEPHCORE.DLL"]) {
        EXPECT_TRUE(i.name.empty()) << "ZEPHCORE.DLL service imported by name: " << i.name;
        ordinals.insert(i.ordinal);
    }
    std::set<uint32_t> services;
    for (uint32_t n = 1; n <= 16; ++n) services.insert(n);
    EXPECT_EQ(ordinals, services);
}

// The reader tells the two kinds apart: this program imports the system's
// kernel by name.
TEST(ImportTable, ReaderSeesImportsByName) {
    auto imports = ReadImports(ModuleFile(nullptr));
    ASSERT_EQ(imports.count("KERNEL32.DLL"), 1u);
    auto &kernel = imports["KERNEL32.DLL"];
    EXPECT_TRUE(std::any_of(kernel.begin(), kernel.end(),
                            [](const PeImport &i) { return i.name == "GetModuleFileNameA"; }));
    EXPECT_TRUE(ReadImports(ModuleFile(nullptr) + ".missing").empty());
}

}  // namespace
