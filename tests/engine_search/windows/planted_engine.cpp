// A library with the vector engine's file name and none of its entries.  Its
// only act is to leave a mark in the process that loads it, so a test can
// tell whether it ran.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableA("ZEPH_PLANTED_ENGINE_RAN", "1");
    return TRUE;
}
