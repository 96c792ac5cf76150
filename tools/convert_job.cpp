/*
 * Turns one metafile into one output file. ConvertFile loads the whole input into memory, then the
 * chosen format's writer from kFormats draws it into a stdio stream: standard output, or a
 * temporary file that is renamed to the target only after it has been written and closed. Failures
 * come back as false with a message in the FileOutcome, whose code is set only when the library
 * itself reported the error. The lookups by name and by extension search the same table.
 */
#include "convert_job.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli_common.h"
#include "png_output.h"
#include "system.h"

namespace {

namespace fs = std::filesystem;

// Rows of the library's render go straight into the PNG.
struct PngTarget {
    explicit PngTarget(unsigned threads) : png(threads) {}
    PngWriter png;
    std::FILE *out = nullptr;
    // PngRow takes the size and channels from here at row 0, so the library has to fill it before
    // it delivers the first row.
    ZephPictureInfo info{};
    std::string why;
    // Tells a failure of the PNG side from one of the library.
    bool failed = false;
};

// Begins the PNG at row 0, because the dimensions are known only once the render is under way.
// Rows must therefore start at 0: the writer refuses a row before Begin. Returning 1 stops the
// render.
int32_t PngRow(void *context, const uint8_t *row, int32_t y) {
    auto *t = static_cast<PngTarget *>(context);
    if (y == 0 && !t->png.Begin(t->out, t->info.Width, t->info.Height, t->info.Channels, false, &t->why)) {
        t->failed = true;
        return 1;
    }
    if (!t->png.Row(row)) {
        t->failed = true;
        return 1;
    }
    return 0;
}

bool WritePngPicture(const uint8_t *data, size_t size, const ZephRenderOptions &options, unsigned threads,
                     std::FILE *out, FileOutcome *outcome) {
    PngTarget target(threads);
    target.out = out;
    ZephRenderError error{};
    const int32_t result = Zeph_RenderRows(data, size, &options, PngRow, &target, &target.info, &error);
    outcome->width = target.info.Width;
    outcome->height = target.info.Height;
    // Tested before result, since a render stopped by PngRow would otherwise be reported as the
    // library's failure. The fallback text serves a failed Row, which leaves no reason in why.
    if (target.failed) {
        outcome->error = target.why.empty() ? "cannot write the PNG" : target.why;
        return false;
    }
    if (result != ZEPH_RENDER_OK) {
        outcome->code = result;
        outcome->error = error.Message;
        return false;
    }
    // Finish writes the bands still pending and the closing chunks, and fails if fewer rows
    // arrived than the height promised.
    return target.png.Finish(&outcome->error);
}

#if !defined(_WIN32)
// An empty piece succeeds without touching the stream; a short write returns 1, which
// WriteDocument sees as ZEPH_RENDER_ERR_STOPPED.
int32_t WriteDocumentBytes(void *context, const uint8_t *data, size_t size) {
    return size == 0 || std::fwrite(data, 1, size, static_cast<std::FILE *>(context)) == size ? 0 : 1;
}

// The format is a template argument so that each instantiation has the plain FormatWriter
// signature the table needs.
template <int32_t kFormat>
bool WriteDocument(const uint8_t *data, size_t size, const ZephRenderOptions &options, unsigned /*threads*/,
                   std::FILE *out, FileOutcome *outcome) {
    ZephPictureInfo info{};
    ZephRenderError error{};
    const int32_t result = Zeph_RenderDocument(data, size, &options, kFormat, WriteDocumentBytes, out, &info, &error);
    outcome->width = info.Width;
    outcome->height = info.Height;
    if (result == ZEPH_RENDER_ERR_STOPPED) {
        outcome->error = "cannot write the document";
        return false;
    }
    if (result != ZEPH_RENDER_OK) {
        outcome->code = result;
        outcome->error = error.Message;
        return false;
    }
    return true;
}

const OutputFormat kFormats[] = {
    {"png", ".png", WritePngPicture},
    {"svg", ".svg", WriteDocument<ZEPH_RENDER_DOCUMENT_SVG>},
    {"pdf", ".pdf", WriteDocument<ZEPH_RENDER_DOCUMENT_PDF>},
};
#else
// Windows builds draw no documents: the formats are named, so that asking
// for one is a clear error.
const OutputFormat kFormats[] = {
    {"png", ".png", WritePngPicture},
    {"svg", ".svg", nullptr},
    {"pdf", ".pdf", nullptr},
};
#endif

bool ReadAll(std::FILE *f, std::vector<uint8_t> *bytes) {
    uint8_t chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    // fread gives 0 both at the end and on an error; only ferror tells them apart.
    return !std::ferror(f);
}

bool ReadInput(const std::string &input, std::vector<uint8_t> *bytes, std::string *why) {
    if (input == "-") {
        SetBinaryMode(stdin);
        if (ReadAll(stdin, bytes)) return true;
        *why = "cannot read standard input";
        return false;
    }
    std::error_code ec;
    // On Linux fopen can open a folder for reading and only the read fails, so the check comes
    // first to give a useful message.
    if (fs::is_directory(input, ec)) {
        *why = "is a folder (give --recursive to convert what it holds)";
        return false;
    }
    std::FILE *f = std::fopen(input.c_str(), "rb");
    if (!f) {
        *why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    const bool ok = ReadAll(f, bytes);
    std::fclose(f);
    if (!ok) *why = "cannot read the file";
    return ok;
}

// A hidden name beside the output, unique in this process and among
// processes, so that a rename publishes the output whole.
std::string TemporaryFor(const std::string &output) {
    static std::atomic<unsigned> counter{0};
    const fs::path path(output);
    // For example, out/a.png in process 12 with the counter at 0 becomes out/.a.png.part-12-0.
    // Staying in the output's folder keeps the rename within one file system.
    const std::string name = "." + path.filename().string() + ".part-" + std::to_string(ProcessId()) + "-" +
                             std::to_string(counter++);
    return (path.parent_path() / name).string();
}

bool WriteOutput(const std::vector<uint8_t> &bytes, const FileTask &task, const ConvertSettings &settings,
                 FileOutcome *outcome) {
    if (task.output == "-") {
        SetBinaryMode(stdout);
        const bool ok = settings.format->write(bytes.data(), bytes.size(), settings.render, settings.writerThreads, stdout, outcome);
        // Buffered bytes may fail to go out only at this flush. The test of ok keeps the writer's
        // own message when it has already failed.
        if (std::fflush(stdout) != 0 && ok) {
            outcome->error = "cannot write standard output";
            return false;
        }
        return ok;
    }
    const std::string temporary = TemporaryFor(task.output);
    std::FILE *f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        outcome->error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    bool ok = settings.format->write(bytes.data(), bytes.size(), settings.render, settings.writerThreads, f, outcome);
    // The file is closed whether or not the writer succeeded, and before the size is taken, so
    // that buffered bytes are counted.
    if (std::fclose(f) != 0 && ok) {
        outcome->error = "cannot write " + task.output + ": " + std::strerror(errno);
        ok = false;
    }
    std::error_code ec;
    if (ok) {
        outcome->bytes = fs::file_size(temporary, ec);
        // Until this step an existing output keeps its old content.
        fs::rename(temporary, task.output, ec);
        if (ec) {
            outcome->error = "cannot rename into " + task.output + ": " + ec.message();
            ok = false;
        }
    }
    // Also reached when the rename failed; the result of the removal is ignored so that the first
    // error stays the one reported.
    if (!ok) fs::remove(temporary, ec);
    return ok;
}

}  // namespace

// Equal length plus a matching ending amounts to equality without case: "PNG" finds png, "xpng"
// does not.
const OutputFormat *FindFormat(const std::string &name) {
    for (const OutputFormat &f : kFormats)
        if (name.size() == std::strlen(f.name) && EndsWithNoCase(name, f.name)) return &f;
    return nullptr;
}

const OutputFormat *FormatForPath(const std::string &path) {
    for (const OutputFormat &f : kFormats)
        if (EndsWithNoCase(path, f.extension)) return &f;
    return nullptr;
}

std::string FormatNames() {
    std::string names;
    for (const OutputFormat &f : kFormats) names += (names.empty() ? "" : ", ") + std::string(f.name);
    return names;
}

FileOutcome ConvertFile(const FileTask &task, const ConvertSettings &settings) {
    const auto start = std::chrono::steady_clock::now();
    FileOutcome outcome;
    std::vector<uint8_t> bytes;
    if (!task.plannedError.empty()) {
        outcome.error = task.plannedError;
    } else if (!ReadInput(task.input, &bytes, &outcome.error)) {
        // outcome.error says why
    } else {
        outcome.ok = WriteOutput(bytes, task, settings, &outcome);
    }
    if (outcome.ok) outcome.code = ZEPH_RENDER_OK;
    // Covers reading, drawing and writing, and is set for failed files too.
    outcome.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}
