#!/bin/sh
# Makes (or brings up to date) the Wine prefix of the Windows tests and
# leaves a wineserver running for them: WINE WINESERVER, with WINEPREFIX set.
# A new prefix takes some seconds; a server that stays up spares every test
# program the start of its own.  What wineboot starts in the background
# outlives it: none of that may hold the test runner's output open.
set -e
"$1" wineboot --init </dev/null >/dev/null 2>&1
"$2" -w
"$2" -p30 </dev/null >/dev/null 2>&1
