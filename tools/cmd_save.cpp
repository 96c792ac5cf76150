#include <cstdio>
#include "commands.h"
int CmdSave(int, char **) { std::fprintf(stderr, "zephwmf: save is not available yet\n"); return 2; }
