/*
 * Small text helpers for the command-line host: naming result codes, parsing numbers strictly,
 * quoting JSON and matching file endings. They keep no state between calls, and the parsers write
 * their output only on success.
 */
#include "cli_common.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zephwmf.h"

const char *FltResultName(int32_t result) {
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

std::string ResultText(int32_t result) {
    const char *name = FltResultName(result);
    return std::string(name ? name : "result") + " (" + std::to_string(result) + ")";
}

bool ParseWhole(const char *text, long long low, long long high, long long *out) {
    if (!text || !*text) return false;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // value would reject a good number.
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

bool ParsePositive(const char *text, double high, double *out) {
    if (!text || !*text) return false;
    errno = 0;
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    // The finite check turns away "inf" and "nan", which strtod accepts; text left after the
    // number, as in "96dpi", also fails.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0 || value > high) return false;
    *out = value;
    return true;
}

void AppendJsonString(std::string *out, const std::string &text) {
    out->push_back('"');
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out->append(buf);
        } else {
            out->push_back(static_cast<char>(c));
        }
    }
    out->push_back('"');
}

bool EndsWithNoCase(const std::string &text, const char *suffix) {
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char a = text[text.size() - n + i];
        // Only text is lowered, and only A to Z, so suffix must be given in lower case.
        if ((a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) != suffix[i]) return false;
    }
    return true;
}
