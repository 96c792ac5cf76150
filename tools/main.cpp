// zephwmf: the command-line host of the filter module.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

const char kUsage[] =
    "usage: zephwmf COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  info FILE... [--dpi N] [--json]\n"
    "      identify metafiles: format, size in pixels, resolution, image size\n"
    "  render FILE -o OUT.png [--dpi N] [--size WxH]\n"
    "      render a metafile into a 24-bit PNG\n"
    "  save IN.png -o OUT.wmf|OUT.emf [--bpp 8|24] [--dpi N]\n"
    "      write a bitmap as a placeable WMF or an EMF\n"
    "\n"
    "Run 'zephwmf COMMAND --help' for the options of a command.\n";

struct Command {
    const char *name;
    int (*run)(int argc, char **argv);
};

const Command kCommands[] = {
    {"info", CmdInfo},
    {"render", CmdRender},
    {"save", CmdSave},
};

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char *name = argv[1];
    if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0 || std::strcmp(name, "help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (const Command &c : kCommands) {
        // The command sees its own name as argv[0].
        if (std::strcmp(name, c.name) == 0) return c.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "zephwmf: unknown command '%s' (try 'zephwmf --help')\n", name);
    return 2;
}
