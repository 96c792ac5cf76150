// What the commands of the command-line host share: result names, number
// parsing, JSON strings and file-name endings.
#pragma once
#include <cstdint>
#include <string>

// The module's result constant's name ("FLT_ERR_FORMAT"), or null for a
// value that is none of them (a host callback's own result, passed on).
const char *FltResultName(int32_t result);

// "FLT_ERR_FORMAT (-9)", or "result 7 (7)" for a value without a name.
std::string ResultText(int32_t result);

// A whole decimal number from low to high, all of text; false otherwise.
bool ParseWhole(const char *text, long long low, long long high, long long *out);

// A decimal number greater than 0 and at most high (1e300 style accepted).
bool ParsePositive(const char *text, double high, double *out);

// Appends text as a JSON string, quoted and escaped.
void AppendJsonString(std::string *out, const std::string &text);

// True when text ends with suffix, letters compared without case.
bool EndsWithNoCase(const std::string &text, const char *suffix);
