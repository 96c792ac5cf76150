// One file of `zephwmf convert`: read the metafile, draw it in the chosen
// output format, publish the output whole or not at all.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "zephrender.h"

// What became of one file.
struct FileOutcome {
    bool ok = false;
    int32_t code = ZEPH_RENDER_OK;  // the library's result on failure; 0 for other failures
    std::string error;              // one line, without the file's name
    int32_t width = 0, height = 0;
    uint64_t bytes = 0;             // of the output written
    double milliseconds = 0;
};

// Writes the picture of `data` to `out`; false with outcome->error (and
// outcome->code when the library failed).  Fills width and height.
// threads: how many the writer may keep busy.
using FormatWriter = bool (*)(const uint8_t *data, size_t size, const ZephRenderOptions &options, unsigned threads,
                              std::FILE *out, FileOutcome *outcome);

struct OutputFormat {
    const char *name;       // as --format takes it
    const char *extension;  // of output files, with its dot
    FormatWriter write;     // null: this build cannot write the format
};

// The format named (without case), or null.
const OutputFormat *FindFormat(const std::string &name);
// The format an output file's extension names, or null.
const OutputFormat *FormatForPath(const std::string &path);
// "png, svg, pdf": every format name, for messages.
std::string FormatNames();

struct ConvertSettings {
    ZephRenderOptions render;
    const OutputFormat *format = nullptr;
    unsigned writerThreads = 1;  // for each file's writer
};

// One input and where its output goes; "-" is standard input or output.
// A task planned with an error is reported as failed without being run.
struct FileTask {
    std::string input;
    std::string output;
    std::string plannedError;
};

FileOutcome ConvertFile(const FileTask &task, const ConvertSettings &settings);
