// The vector paths of fltLoad and fltSave with a library of the engine's
// name in the current directory: it is never loaded, whether or not the real
// engine sits beside the module.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zephwmf.h"

namespace {

// The folder of this program, which is also the module's, with a backslash.
std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

// With no buffer the call returns the size needed, terminator included: 2 for the planted
// library's "1", and 0 when the variable is not set.
bool PlantedEngineRan() { return GetEnvironmentVariableA("ZEPH_PLANTED_ENGINE_RAN", nullptr, 0) != 0; }

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int32_t VectorSave(const std::string &out, uintptr_t drawing) {
    FltSaveRequest request{};
    request.FileName = out.c_str();
    request.Format = FLT_FORMAT_EMF;
    request.VectorHandle = drawing;
    return fltSave(&request);
}

// The request only points at info and the path, so both must outlive the call. The tests look at
// the result code alone.
int32_t VectorLoad(const std::string &in, uintptr_t drawing) {
    FltImageInfo info{};
    FltLoadRequest request{};
    request.FileName = in.c_str();
    request.Info = &info;
    request.VectorHandle = drawing;
    return fltLoad(&request);
}

// Starts each test with the planted folder as the current directory and no mark set, and
// afterwards removes any engine copied beside the module.
class EngineSearch : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ProgramFolder();
        beside = folder + "ZEPHVEC.DLL";
        // The variable belongs to the process, so a mark left by an earlier test would otherwise
        // count against this one.
        SetEnvironmentVariableA("ZEPH_PLANTED_ENGINE_RAN", nullptr);
        // Without the planted file the mark could never appear, and the tests would pass without
        // proving anything.
        ASSERT_TRUE(Exists(folder + "planted\\ZEPHVEC.DLL"));
        ASSERT_TRUE(SetCurrentDirectoryA((folder + "planted").c_str()));
    }
    void TearDown() override {
        SetCurrentDirectoryA(folder.c_str());
        DeleteFileA(beside.c_str());
    }
    std::string folder, beside;
};

TEST_F(EngineSearch, PlantedInTheCurrentDirectoryIsNeverLoaded) {
    DeleteFileA(beside.c_str());
    ASSERT_FALSE(Exists(beside));
    const std::string out = folder + "planted_out.emf";
    // A file left by an earlier run would make the check that nothing was written fail.
    DeleteFileA(out.c_str());
    EXPECT_EQ(VectorSave(out, 0), FLT_FAILURE);
    EXPECT_FALSE(PlantedEngineRan()) << "the save loaded the current directory's library";
    EXPECT_FALSE(Exists(out));
    EXPECT_EQ(VectorLoad(folder + "shapes.emf", 0), FLT_FAILURE);
    EXPECT_FALSE(PlantedEngineRan()) << "the load loaded the current directory's library";
}

TEST_F(EngineSearch, BesideTheModuleIsUsedWhileOneIsPlanted) {
    // FALSE lets the copy overwrite an engine that is already there.
    ASSERT_TRUE(CopyFileA((folder + "engine\\ZEPHVEC.DLL").c_str(), beside.c_str(), FALSE));
    // The test needs a drawing of the engine's, so it takes the engine from
    // beside the module itself; the module must come to the same library.
    HMODULE engine = LoadLibraryA(beside.c_str());
    ASSERT_NE(engine, nullptr);
    typedef uintptr_t(WINAPI * Create)(void);
    typedef void(WINAPI * Free)(uintptr_t);
    typedef int32_t(WINAPI * SetBytes)(uintptr_t, int32_t, const uint8_t *, uint32_t);
    // GetProcAddress gives a generic pointer, and the step through void (*)(void) avoids compiler
    // warnings about mismatched function types. A missing entry stays null and is caught by the
    // assertion below.
    auto create = reinterpret_cast<Create>(reinterpret_cast<void (*)(void)>(GetProcAddress(engine, "Zeph_VecCreateDrawing")));
    auto release = reinterpret_cast<Free>(reinterpret_cast<void (*)(void)>(GetProcAddress(engine, "Zeph_VecFreeDrawing")));
    auto setBytes =
        reinterpret_cast<SetBytes>(reinterpret_cast<void (*)(void)>(GetProcAddress(engine, "Zeph_VecSetDrawingBytes")));
    ASSERT_TRUE(create && release && setBytes);

    std::ifstream in(folder + "shapes.emf", std::ios::binary);
    std::vector<uint8_t> emf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(emf.size(), 100u);
    uintptr_t drawing = create();
    ASSERT_NE(drawing, 0u);
    ASSERT_EQ(setBytes(drawing, FLT_FORMAT_EMF, emf.data(), static_cast<uint32_t>(emf.size())), 1);

    const std::string out = folder + "beside_out.emf";
    DeleteFileA(out.c_str());
    // The handle was made by the engine loaded above, so it has meaning only if the module
    // resolves to that same library.
    EXPECT_EQ(VectorSave(out, drawing), FLT_SUCCESS);
    EXPECT_TRUE(Exists(out));
    EXPECT_EQ(VectorLoad(folder + "shapes.emf", drawing), FLT_SUCCESS);
    EXPECT_FALSE(PlantedEngineRan());

    // The drawing goes first, because release points into the library that FreeLibrary may unload.
    // The library must be unloaded before TearDown can delete its file.
    release(drawing);
    FreeLibrary(engine);
    DeleteFileA(out.c_str());
}

}  // namespace
