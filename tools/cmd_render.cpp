#include <cstdio>
#include "commands.h"
int CmdRender(int, char **) { std::fprintf(stderr, "zephwmf: render is not available yet\n"); return 2; }
