// zephwmf convert IN... [-o OUT] [options]
//
// Converts metafiles through the rendering library (zephrender.h): one file
// to a file, several (or folders walked with --recursive) into a folder, and
// standard input or output as "-".  Files are converted on several threads;
// a file that fails is reported and the rest go on.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch.h"
#include "cli_common.h"
#include "commands.h"
#include "convert_job.h"
#include "system.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: zephwmf convert IN... [-o OUT] [options]\n"
    "  IN                 a .wmf, .emf, .wmz or .emz file (the z forms are gzip), a folder\n"
    "                     with --recursive, or - for standard input\n"
    "  -o OUT             the output file for one input, - for standard output, or a folder\n"
    "                     (OUT/, created if missing) that gets each input's name with the\n"
    "                     format's extension; without -o, outputs go beside the inputs\n"
    "  --format F         png, svg or pdf; by default the extension of OUT, else png\n"
    "  --dpi N            dots per inch of the picture's own size (default 96)\n"
    "  --scale F          a factor on that size\n"
    "  --width W          width in pixels; the height follows in proportion unless given\n"
    "  --height H         height in pixels; the width follows in proportion unless given\n"
    "  --background C     white (default), black, #RRGGBB, or transparent for RGBA\n"
    "  -j N, --jobs N     files converted at once (default: the number of cores)\n"
    "  -r, --recursive    convert the .wmf .emf .wmz .emz files in folders and below\n"
    "  --json             one JSON object per file on standard output\n"
    "A progress bar and a summary appear when standard error is a terminal.\n"
    "Exit status 0 when every file was converted, 1 when any failed, 2 on a usage error.\n";

// Returns the usage exit status, so that callers can print the problem and leave in one statement.
int Usage(const std::string &problem) {
    std::fprintf(stderr, "zephwmf convert: %s (see zephwmf convert --help)\n", problem.c_str());
    return 2;
}

struct Options {
    std::vector<std::string> inputs;
    std::string output;  // empty: beside the inputs
    std::string format;
    ConvertSettings settings;
    BatchSettings batch;
    bool recursive = false;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// white, black, transparent, #RGB or #RRGGBB (the # may be left out).
bool ParseBackground(const std::string &text, ZephRenderOptions *o) {
    // Cleared first so that a later --background with a colour undoes an earlier "transparent".
    o->Transparent = 0;
    if (text == "transparent" || text == "none") {
        o->Transparent = 1;
        return true;
    }
    if (text == "white") return o->Background = 0xFFFFFF, true;
    if (text == "black") return o->Background = 0x000000, true;
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 3 && hex.size() != 6) return false;
    uint32_t value = 0;
    for (char c : hex) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        // A three-digit colour doubles each digit by multiplying by 17 and shifts a whole byte:
        // f80 goes 0xFF, 0xFF88, 0xFF8800. Six digits shift four bits each.
        value = value << (hex.size() == 3 ? 8 : 4) | static_cast<uint32_t>(hex.size() == 3 ? d * 17 : d);
    }
    o->Background = value;
    return true;
}

// 0 to go on, 1 for --help shown, otherwise the exit status.
int ParseOptions(int argc, char **argv, Options *o) {
    // Defaults go in before the loop so that each option overrides only its own field. When an
    // option is repeated, the last one wins.
    Zeph_RenderOptionsInit(&o->settings.render);
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is not known, and at least one job is
    // needed.
    o->batch.jobs = cores ? cores : 1;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        // A lone "-" is an input (standard input), not an option. After "--" everything is an
        // input, which is how a file whose name starts with a dash can be given.
        if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
            o->inputs.push_back(arg);
            continue;
        }
        long long whole = 0;
        double number = 0;
        if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 1;
        } else if (arg == "-o" || arg == "--output") {
            if (!value || !*value) return Usage("-o needs a file or folder");
            // The extra increment steps over the value, which would otherwise be read as the next
            // input. Options that take a value do this only after the value has been accepted.
            o->output = value, ++i;
        } else if (arg == "--format") {
            if (!value) return Usage("--format needs one of " + FormatNames());
            o->format = value, ++i;
        } else if (arg == "--dpi") {
            // value is null when the option is the last argument; the parsers return false for
            // null, so a missing number gets the same message as a bad one.
            if (!ParsePositive(value, 1e6, &number)) return Usage("--dpi needs a number above 0");
            o->settings.render.Dpi = number, ++i;
        } else if (arg == "--scale") {
            if (!ParsePositive(value, 1e6, &number)) return Usage("--scale needs a number above 0");
            o->settings.render.Scale = number, ++i;
        } else if (arg == "--width" || arg == "--height") {
            if (!ParseWhole(value, 1, 1 << 20, &whole))
                return Usage(arg + " needs a whole number of pixels from 1 to 1048576");
            (arg == "--width" ? o->settings.render.Width : o->settings.render.Height) = static_cast<int32_t>(whole);
            ++i;
        } else if (arg == "--background") {
            if (!value || !ParseBackground(value, &o->settings.render))
                return Usage("--background needs white, black, #RRGGBB or transparent");
            ++i;
        } else if (arg == "-j" || arg == "--jobs") {
            if (!ParseWhole(value, 1, 1024, &whole)) return Usage(arg + " needs a whole number from 1 to 1024");
            o->batch.jobs = static_cast<unsigned>(whole), ++i;
        } else if (arg == "-r" || arg == "--recursive") {
            o->recursive = true;
        } else if (arg == "--json") {
            o->batch.json = true;
        } else {
            return Usage("unknown option '" + arg + "'");
        }
    }
    if (o->inputs.empty()) return Usage("no input file");
    return 0;
}

bool IsMetafileName(const fs::path &path) {
    const std::string name = path.filename().string();
    for (const char *ext : {".wmf", ".emf", ".wmz", ".emz"})
        if (EndsWithNoCase(name, ext)) return true;
    return false;
}

// One input to convert, and the folder its output keeps under OUT/.
struct Input {
    std::string path;
    fs::path relativeFolder;
};

// Inputs as given, folders walked (in name order) with --recursive.
std::vector<Input> ExpandInputs(const Options &o) {
    std::vector<Input> inputs;
    for (const std::string &arg : o.inputs) {
        std::error_code ec;
        // The error code overload makes a path that does not exist count as "not a folder" instead
        // of throwing. Such a path, like a folder without --recursive, is passed on as it was
        // given.
        if (!o.recursive || arg == "-" || !fs::is_directory(arg, ec)) {
            inputs.push_back({arg, {}});
            continue;
        }
        std::vector<fs::path> found;
        const auto walkOptions = fs::directory_options::skip_permission_denied;
        // Both the constructor and increment report through ec, so a walk that fails stops the
        // loop without an exception. Files found up to then are still converted.
        for (fs::recursive_directory_iterator it(arg, walkOptions, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fileError;
            // Has its own error code, so that one entry whose type cannot be read is skipped
            // without ending the walk.
            if (it->is_regular_file(fileError) && IsMetafileName(it->path())) found.push_back(it->path());
        }
        if (ec) std::fprintf(stderr, "zephwmf convert: %s: %s\n", arg.c_str(), ec.message().c_str());
        // Directory order is unspecified; sorting makes the task list, and with it which of two
        // clashing inputs comes first, the same on each run.
        std::sort(found.begin(), found.end());
        // Keeps the folder below the walked one: for the argument "in", in/sub/a.wmf gets "sub"
        // and in/a.wmf gets an empty path.
        for (const fs::path &p : found) inputs.push_back({p.string(), p.lexically_relative(arg).parent_path()});
    }
    return inputs;
}

// An input's output name in a folder: its name with the format's extension,
// or, where two inputs of one folder share a stem (a.wmf and a.emf), with
// the format's extension after the input's own (a.wmf.png, a.emf.png).
fs::path OutputName(const std::string &input, bool stemShared, const char *extension) {
    if (input == "-") return fs::path("stdin").concat(extension);
    fs::path name = fs::path(input).filename();
    // For a .png output, a.wmf becomes a.wmf.png when the stem is shared and a.png when it is not.
    return stemShared ? name.concat(extension) : name.replace_extension(extension);
}

// Names the output without its extension, relative to the output folder. Inputs with equal keys
// would get the same file name there: sub/a.wmf and sub/a.emf both give sub/a.
std::string StemKey(const Input &in) {
    return (in.relativeFolder / fs::path(in.path).filename().replace_extension()).string();
}

// Where each input's output goes.  A second input that would still write
// the same file (the same name given twice) fails instead of overwriting the
// first one's output.
int PlanTasks(const Options &o, std::vector<FileTask> *tasks) {
    // Needs o.settings.format to be set already, as the extension is taken from it below.
    const std::vector<Input> inputs = ExpandInputs(o);
    if (inputs.empty()) {
        std::fprintf(stderr, "zephwmf convert: no metafiles found\n");
        return 1;
    }
    const char *extension = o.settings.format->extension;
    const bool toStdout = o.output == "-";
    std::error_code ec;
    // The output is a folder when it ends in a slash, already exists as one, or has to hold
    // several files. Inputs are counted after folders are expanded, and --recursive means a folder
    // even when only one file was found.
    const bool toFolder = !o.output.empty() && !toStdout &&
                          (o.output.back() == '/' || o.output.back() == '\\' || fs::is_directory(o.output, ec) ||
                           inputs.size() > 1 || o.recursive);
    if (toStdout && inputs.size() != 1) return Usage("-o - takes one input");
    if (toStdout && o.batch.json) return Usage("--json and -o - both want standard output");
    if (toFolder) {
        fs::create_directories(o.output, ec);
        if (ec) {
            std::fprintf(stderr, "zephwmf convert: cannot create the folder %s: %s\n", o.output.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    // Filled for all inputs before any output is named, since the first a.wmf must already know
    // that an a.emf follows. The set holds names and not paths, so x/a.wmf and y/a.wmf count as
    // one name and do not make the stem shared; both plan a.png, and the second gets the planned
    // error below.
    std::map<std::string, std::set<std::string>> stems;  // stem in the output folder -> input names
    for (const Input &in : inputs) stems[StemKey(in)].insert(fs::path(in.path).filename().string());
    std::set<std::string> outputs;
    for (const Input &in : inputs) {
        FileTask task;
        task.input = in.path;
        // Standard input without -o has no folder to put a file beside, so its result goes to
        // standard output.
        if (toStdout || (o.output.empty() && in.path == "-")) {
            task.output = "-";
        } else if (toFolder) {
            const fs::path folder = fs::path(o.output) / in.relativeFolder;
            const bool shared = stems[StemKey(in)].size() > 1;
            task.output = (folder / OutputName(in.path, shared, extension)).string();
            // Only inputs found by a folder walk have a relative folder; the output folder itself
            // was made above.
            if (!in.relativeFolder.empty()) fs::create_directories(folder, ec);
        } else if (o.output.empty()) {
            task.output = fs::path(in.path).replace_extension(extension).string();
        } else {
            task.output = o.output;
        }
        // The path is normalised first so that out/./a.png and out/a.png count as the same file.
        // Standard output is not a path and is left out.
        if (task.output != "-" && !outputs.insert(fs::path(task.output).lexically_normal().string()).second)
            task.plannedError = "another input also makes " + task.output;
        // A clashing input stays in the list with its error set, so it is still counted and
        // reported like the other files.
        tasks->push_back(task);
    }
    return 0;
}

}  // namespace

// Runs in a fixed order: options, then the format, then the task list that needs the format's
// extension, then the thread split that needs the number of tasks.
int CmdConvert(int argc, char **argv) {
    Options o;
    int status = ParseOptions(argc, argv, &o);
    // ParseOptions uses 1 for "help was shown", which is a success for the caller; its usage
    // errors come back as 2 and pass through.
    if (status == 1) return 0;
    if (status != 0) return status;

    // True when -o can name one single file, judged from the arguments alone, before any folder is
    // walked. Only then can the extension of the output choose the format.
    const bool toFile = !o.output.empty() && o.output != "-" && o.output.back() != '/' &&
                        o.output.back() != '\\' && o.inputs.size() == 1 && !o.recursive;
    std::error_code ec;
    // A folder as the only input does not count as a file to convert, so the name given with -o
    // does not decide the format.
    const bool fromFolder = o.inputs.size() == 1 && fs::is_directory(o.inputs[0], ec);
    if (!o.format.empty()) {
        o.settings.format = FindFormat(o.format);
        if (!o.settings.format) return Usage("unknown format '" + o.format + "': " + FormatNames());
    } else if (toFile && !fromFolder && !fs::is_directory(o.output, ec)) {
        // Reached only without --format. With "-o pic.svg" and one input the name decides; an
        // ending that matches no format is a usage error, not a silent png.
        o.settings.format = FormatForPath(o.output);
        if (!o.settings.format)
            return Usage("cannot tell the format from '" + o.output + "': give it the extension of one of " +
                         FormatNames() + ", or --format");
    } else {
        o.settings.format = FindFormat("png");
    }
    // A format can be listed and still have no writer; stopping here avoids creating folders for
    // output that cannot be written.
    if (!o.settings.format->write)
        return Usage(std::string(o.settings.format->name) + " output is not available in this build");

    std::vector<FileTask> tasks;
    status = PlanTasks(o, &tasks);
    if (status != 0) return status;
    // With a single file no bar or summary is shown, nor when standard error goes to a file or
    // pipe, where the escape codes would be noise.
    o.batch.progress = IsTerminal(stderr) && tasks.size() > 1;
    // The cores that the files at once leave over go to each file's writer.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Counts the files that can really run together, so a short list does not leave cores idle.
    // The lower bound of 1 keeps the division below from dividing by zero.
    const size_t atOnce = std::max<size_t>(1, std::min<size_t>(o.batch.jobs, tasks.size()));
    // With 8 cores and 3 files at once, 8 / 3 gives each writer 2 threads. With more files than
    // cores the quotient is 0 and is raised to 1.
    o.settings.writerThreads = std::max<unsigned>(1, cores / static_cast<unsigned>(atOnce));
    return RunBatch(tasks, o.settings, o.batch) ? 0 : 1;
}
