// Subcommands of the zephwmf command-line host; each returns the exit status.
#pragma once

int CmdInfo(int argc, char **argv);
int CmdRender(int argc, char **argv);
int CmdSave(int argc, char **argv);
