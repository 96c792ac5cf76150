#include <cstdio>
#include "commands.h"
int CmdInfo(int, char **) { std::fprintf(stderr, "zephwmf: info is not available yet\n"); return 2; }
