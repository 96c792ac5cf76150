// zephwmf: the command-line host of the filter module.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

// Goes to standard output when help is asked for, and to standard error when no command is given.
const char kUsage[] =
    "usage: zephwmf COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  convert IN... [-o OUT] [--format png|svg|pdf] [--dpi N] [--scale F]\n"
    "          [--width W] [--height H] [--background COLOR|transparent]\n"
    "          [-j N|--jobs N] [-r|--recursive] [--json]\n"
    "      convert metafiles (.wmf .emf .wmz .emz, - for standard input) into pictures:\n"
    "      one file, a batch into a folder, or standard output\n"
    "  info FILE... [--dpi N] [--json]\n"
    "      identify metafiles through the filter: format, size in pixels, resolution,\n"
    "      image size\n"
    "  render FILE -o OUT.png [--dpi N] [--size WxH] [--limit NAME=N]\n"
    "  render --vector FILE -o OUT\n"
    "      load a metafile as a host of the filter does: a 24-bit PNG of the raster load,\n"
    "      or with --vector the metafile the vector engine's drawing holds\n"
    "  save IN.png -o OUT.wmf|OUT.emf [--bpp 8|24] [--dpi N] [--format wmf|emf] [--threads N]\n"
    "      write a bitmap as a placeable WMF or an EMF through the filter\n"
    "  help, --help, -h\n"
    "      this text\n"
    "\n"
    "Run 'zephwmf COMMAND --help' for what each option means.\n";

struct Command {
    const char *name;
    int (*run)(int argc, char **argv);
};

// Adding a command takes an entry here and its own text in kUsage, which is not built from this
// table. save is listed in every build; the Windows one prints a message and returns 2.
const Command kCommands[] = {
    {"convert", CmdConvert},
    {"info", CmdInfo},
    {"render", CmdRender},
    {"save", CmdSave},
};

}  // namespace

int main(int argc, char **argv) {
    // Keeps argv[1] below from being read when no argument was given.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char *name = argv[1];
    if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0 || std::strcmp(name, "help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // For "zephwmf info a.wmf" argc is 3, so CmdInfo gets 2 and an argv that starts at "info". Its
    // return value becomes the exit status unchanged.
    for (const Command &c : kCommands) {
        // The command sees its own name as argv[0].
        if (std::strcmp(name, c.name) == 0) return c.run(argc - 1, argv + 1);
    }
    // Names match exactly, with case, so "Info" ends up here as a usage error.
    std::fprintf(stderr, "zephwmf: unknown command '%s' (try 'zephwmf --help')\n", name);
    return 2;
}
