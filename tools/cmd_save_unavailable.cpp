// `zephwmf save` in the Windows build: left out, since it reads PNGs with
// libpng and quantises with libimagequant, which the cross-compiler lacks.
#include <cstdio>

#include "commands.h"

int CmdSave(int, char **) {
    std::fputs("zephwmf save: not in the Windows build of zephwmf (use the Linux build)\n", stderr);
    return 2;
}
