// The vector paths end to end: the module, the host kernel, the platform and
// a vector engine found by the library search.  Which engine build is found
// is set per test run: the real engine, one without its conversion entries,
// or one whose entries fail.  On Linux the loader's search path picks it; on
// Windows the engine beside the module is used, so each run has a folder
// with the program, the DLLs and one engine build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include "load_fixtures.h"
#include "zephvec.h"

namespace load_test {
namespace {

// The engine's drawing calls, from whichever engine build the search finds,
// so the test and the module talk to the same library.
struct Engine {
    HMODULE library = nullptr;
    uintptr_t(WINAPI *create)(void) = nullptr;
    void(WINAPI *free)(uintptr_t) = nullptr;
    int32_t(WINAPI *set)(uintptr_t, int32_t, const uint8_t *, uint32_t) = nullptr;
    int32_t(WINAPI *bytes)(uintptr_t, const uint8_t **, uint32_t *) = nullptr;

    template <typename Entry>
    void Find(Entry *entry, const char *name) {
        *entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)(void)>(GetProcAddress(library, name)));
    }
    Engine() {
        library = LoadLibraryA("ZEPHVEC.DLL");
        if (!library) return;
        Find(&create, "Zeph_VecCreateDrawing");
        Find(&free, "Zeph_VecFreeDrawing");
        Find(&set, "Zeph_VecSetDrawingBytes");
        Find(&bytes, "Zeph_VecDrawingBytes");
    }
    ~Engine() {
        if (library) FreeLibrary(library);
    }
    std::vector<uint8_t> Content(uintptr_t d, int32_t *kind) const {
        const uint8_t *data = nullptr;
        uint32_t size = 0;
        *kind = bytes(d, &data, &size);
        return std::vector<uint8_t>(data, data + size);
    }
};

std::string TempPath(const std::string &name) {
#if defined(_WIN32)
    return "zeph_engine_" + std::to_string(_getpid()) + "_" + name;
#else
    return "/tmp/zeph_engine_" + std::to_string(getpid()) + "_" + name;
#endif
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

bool Exists(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class EngineTest : public ::testing::Test {
protected:
    Engine engine;
    uintptr_t drawing = 0;
    std::vector<std::string> files;
    void SetUp() override {
        ASSERT_NE(engine.library, nullptr) << "no ZEPHVEC.DLL found";
        ASSERT_TRUE(engine.create && engine.free && engine.set && engine.bytes);
        drawing = engine.create();
        ASSERT_NE(drawing, 0u);
    }
    void TearDown() override {
        engine.free(drawing);
        for (const auto &f : files) std::remove(f.c_str());
    }
    std::string Put(const std::string &name, const std::vector<uint8_t> &bytes) {
        std::string path = TempPath(name);
        files.push_back(path);
        WriteFile(path, bytes);
        return path;
    }
    int32_t Load(const std::string &path) {
        FltImageInfo info{};
        FltLoadRequest request{};
        request.FileName = path.c_str();
        request.Info = &info;
        request.VectorHandle = drawing;
        return fltLoad(&request);
    }
    int32_t Save(const std::string &path, int32_t format) {
        files.push_back(path);
        FltSaveRequest request{};
        request.FileName = path.c_str();
        request.Format = format;
        request.BitsPerPixel = 4;
        request.VectorHandle = drawing;
        return fltSave(&request);
    }
};

// ---- The real engine -----------------------------------------------------------

using RealEngine = EngineTest;

TEST_F(RealEngine, LoadsTheEmfAsGdiHoldsIt) {
    std::vector<uint8_t> emf = Emf(200);
    emf.push_back(0);
    emf.push_back(0);  // a trailing zero word goes to GDI, which keeps nBytes
    ASSERT_EQ(Load(Put("a.emf", emf)), FLT_SUCCESS);
    int32_t kind = 0;
    std::vector<uint8_t> held = engine.Content(drawing, &kind);
    EXPECT_EQ(kind, ZEPHVEC_KIND_EMF);
    EXPECT_EQ(held, std::vector<uint8_t>(emf.begin(), emf.begin() + 200));
}

TEST_F(RealEngine, LoadsTheWmfFromItsMetaheaderWithTheLoadedLength) {
    // Placeable, with mtSize in bytes rather than words: L is the bytes there are.
    std::vector<uint8_t> wmf = Wmf({Record(FMT_META_SETWINDOWEXT, {100, 200}), Record(FMT_META_SETMAPMODE, {1}), Eof()});
    ASSERT_EQ(wmf.size(), 42u);
    wmf[6] = 42;  // mtSize 42 "words"
    Bytes f;
    f.add(Placeable(0, 0, 200, 100, 96)).add(wmf);
    ASSERT_EQ(Load(Put("a.wmf", f.v)), FLT_SUCCESS);
    int32_t kind = 0;
    std::vector<uint8_t> held = engine.Content(drawing, &kind);
    EXPECT_EQ(kind, ZEPHVEC_KIND_WMF);
    ASSERT_EQ(held.size(), 42u);
    EXPECT_EQ(U16At(held, 18 + 10 + 6), 8) << "the MM_TEXT record was rewritten before GDI saw it";
    EXPECT_EQ(U16At(held, 6), 21) << "GDI's METAHEADER counts the words it holds";
    held[18 + 10 + 6] = 1;
    held[6] = 42;
    EXPECT_EQ(held, wmf);
}

TEST_F(RealEngine, AnOddLengthIsRefusedByGdi) {
    std::vector<uint8_t> wmf = Wmf({Record(FMT_META_SETWINDOWEXT, {100, 200}), Eof()});
    wmf.pop_back();  // one byte short: tolerated by the read, refused by GDI
    EXPECT_EQ(Load(Put("odd.wmf", wmf)), FLT_ERR_FORMAT);
}

TEST_F(RealEngine, SavesWhatTheDrawingHolds) {
    std::vector<uint8_t> wmf = Wmf({Record(FMT_META_SETWINDOWEXT, {100, 200}), Eof()});
    ASSERT_EQ(engine.set(drawing, ZEPHVEC_KIND_WMF, wmf.data(), static_cast<uint32_t>(wmf.size())), 1);
    const std::string out = TempPath("out.wmf");
    ASSERT_EQ(Save(out, FLT_FORMAT_WMF), FLT_SUCCESS);
    EXPECT_EQ(ReadFile(out), wmf);
    // The engine converts nothing between kinds: an EMF save of a WMF drawing fails.
    const std::string none = TempPath("none.emf");
    EXPECT_EQ(Save(none, FLT_FORMAT_EMF), FLT_FAILURE);
    EXPECT_FALSE(Exists(none));

    std::vector<uint8_t> emf = Emf(160);
    ASSERT_EQ(engine.set(drawing, ZEPHVEC_KIND_EMF, emf.data(), static_cast<uint32_t>(emf.size())), 1);
    const std::string outEmf = TempPath("out.emf");
    ASSERT_EQ(Save(outEmf, FLT_FORMAT_EMF), FLT_SUCCESS);
    EXPECT_EQ(ReadFile(outEmf), emf);
}

TEST_F(RealEngine, ARoundTripKeepsTheBytes) {
    std::vector<uint8_t> emf = Emf(240);
    ASSERT_EQ(Load(Put("in.emf", emf)), FLT_SUCCESS);
    const std::string out = TempPath("round.emf");
    ASSERT_EQ(Save(out, FLT_FORMAT_EMF), FLT_SUCCESS);
    EXPECT_EQ(ReadFile(out), emf);
}

TEST_F(RealEngine, ACopyThatCannotBeWrittenFails) {
    std::vector<uint8_t> wmf = Wmf({Eof()});
    engine.set(drawing, ZEPHVEC_KIND_WMF, wmf.data(), static_cast<uint32_t>(wmf.size()));
    EXPECT_EQ(Save(TempPath("no/such/folder.wmf"), FLT_FORMAT_WMF), FLT_FAILURE);
}

// ---- An engine without its conversion entries -------------------------------------

using EngineWithoutEntries = EngineTest;

TEST_F(EngineWithoutEntries, LoadAndSaveFail) {
    EXPECT_EQ(Load(Put("a.emf", Emf(200))), FLT_FAILURE);
    EXPECT_EQ(Load(Put("a.wmf", Wmf({Eof()}))), FLT_FAILURE);
    int32_t kind = -1;
    EXPECT_TRUE(engine.Content(drawing, &kind).empty());
    std::vector<uint8_t> wmf = Wmf({Eof()});
    engine.set(drawing, ZEPHVEC_KIND_WMF, wmf.data(), static_cast<uint32_t>(wmf.size()));
    const std::string out = TempPath("out.wmf");
    EXPECT_EQ(Save(out, FLT_FORMAT_WMF), FLT_FAILURE);
    EXPECT_FALSE(Exists(out));
}

// ---- An engine whose entries fail --------------------------------------------------

using FailingEngine = EngineTest;

TEST_F(FailingEngine, ItsLoadCodeComesBackUnchanged) {
    EXPECT_EQ(Load(Put("a.emf", Emf(200))), -77);
    EXPECT_EQ(Load(Put("a.wmf", Wmf({Eof()}))), -77);
}

TEST_F(FailingEngine, ANullMetafileIsAFailedSaveThatWritesNothing) {
    std::vector<uint8_t> wmf = Wmf({Eof()});
    engine.set(drawing, ZEPHVEC_KIND_WMF, wmf.data(), static_cast<uint32_t>(wmf.size()));
    const std::string out = TempPath("out.wmf");
    EXPECT_EQ(Save(out, FLT_FORMAT_WMF), FLT_FAILURE);
    EXPECT_FALSE(Exists(out));
    const std::string outEmf = TempPath("out.emf");
    EXPECT_EQ(Save(outEmf, FLT_FORMAT_EMF), FLT_FAILURE);
    EXPECT_FALSE(Exists(outEmf));
}

}  // namespace
}  // namespace load_test
