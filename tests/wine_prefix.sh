#!/bin/sh
# Makes (or brings up to date) the Wine prefix of the Windows tests and
# leaves a wineserver and Wine's background programs running for them:
# WINE WINESERVER, with WINEPREFIX set.
# A new prefix takes some seconds; a server that stays up spares every test
# program the start of its own.  The background programs (services, device
# hosts, the desktop) are started here with no output of the test runner's:
# started by a test program, they would hold its output open, and the
# runner would wait for them to end.
set -e
"$1" wineboot --init </dev/null >/dev/null 2>&1
"$2" -w
"$2" -p30 </dev/null >/dev/null 2>&1
"$1" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
