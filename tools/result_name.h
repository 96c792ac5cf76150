// Names of the module's result codes, as the command-line host prints them.
#pragma once
#include <cstdint>

#include "zephwmf.h"

// The constant's name, or null for a value that is none of them (a host
// callback's own result, passed on unchanged).
inline const char *FltResultName(int32_t result) {
    switch (result) {
        case FLT_SUCCESS: return "FLT_SUCCESS";
        case FLT_FAILURE: return "FLT_FAILURE";
        case FLT_ERR_WRITE: return "FLT_ERR_WRITE";
        case FLT_ERR_READ: return "FLT_ERR_READ";
        case FLT_ERR_FORMAT: return "FLT_ERR_FORMAT";
        case FLT_ERR_CREATE: return "FLT_ERR_CREATE";
        case FLT_ERR_BPP: return "FLT_ERR_BPP";
        default: return nullptr;
    }
}
