// Subcommands of the zephwmf command-line host; each returns the exit status
// (0 success, 1 failure of the work, 2 a usage error).  argv[0] is the
// command's own name; its arguments follow.
#pragma once

int CmdConvert(int argc, char **argv);
int CmdInfo(int argc, char **argv);
int CmdRender(int argc, char **argv);
int CmdSave(int argc, char **argv);
