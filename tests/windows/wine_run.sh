#!/usr/bin/env bash
# Runs one Windows program of the build under Wine; CMake's tests use it as their emulator.
#   wine_run.sh DLL_FOLDERS PROGRAM.exe [ARGUMENTS...]
# DLL_FOLDERS: the Linux folders of the DLLs the program needs (Qt's, MinGW's runtime),
# separated by ':'. Arguments that are absolute Linux paths are passed as Windows paths.
# Needs the prefix and display of tests/windows/wine_session.sh.
set -euo pipefail
(($# >= 2)) || {
    echo "usage: $0 DLL_FOLDERS PROGRAM.exe [ARGUMENTS...]" >&2
    exit 2
}
[[ -n ${WINEPREFIX:-} && -d ${WINEPREFIX:-} && -n ${DISPLAY:-} ]] || {
    echo "wine_run.sh: no Wine prefix or display; run the tests through" \
        "tests/windows/wine_session.sh (scripts/windows does)" >&2
    exit 2
}
# shellcheck source=tests/windows/wine.sh
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/wine.sh"

folders=()
IFS=: read -ra linux_folders <<<"$1"
for folder in "${linux_folders[@]}"; do
    folders+=("$(windows_path "$folder")")
done
WINEPATH=$(
    IFS=';'
    echo "${folders[*]}"
)
export WINEPATH
shift

arguments=()
for argument; do
    [[ $argument == /* ]] && argument=$(windows_path "$argument")
    arguments+=("$argument")
done
exec wine "${arguments[@]}"
