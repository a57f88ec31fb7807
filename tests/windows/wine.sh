# Shared by the scripts that run Glintrow's Windows build under Wine: Windows paths for Linux
# ones, and fresh Wine prefixes set up for Qt programs.
# shellcheck shell=bash

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts, and no menu entries written into this machine's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

# windows_path PATH: the absolute Linux path as Windows programs under Wine see it.
windows_path() {
    local path
    path=$(realpath -m -- "$1")
    echo "Z:${path//\//\\}"
}

# wine_prefix_create DIR [NAME=VALUE...]: a fresh prefix in DIR, made the current WINEPREFIX.
# The NAME=VALUE pairs go into its programs' environment: Wine passes no QT_* variable through
# from Linux, so they live in the prefix's HKCU\Environment. Needs DISPLAY.
wine_prefix_create() {
    local dir=$1 pair value
    shift
    [[ ! -e $dir ]] || {
        echo "wine_prefix_create: $dir exists" >&2
        return 1
    }
    mkdir -p "$(dirname "$dir")"
    export WINEPREFIX=$dir
    if ! wine wineboot --init >"$dir.log" 2>&1; then
        echo "wine_prefix_create: wineboot failed:" >&2
        tail -n 5 "$dir.log" >&2
        return 1
    fi
    {
        printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Environment]\n'
        for pair; do
            value=${pair#*=}
            value=${value//\\/\\\\}
            printf '"%s"="%s"\n' "${pair%%=*}" "${value//\"/\\\"}"
        done
        # Qt's Windows style asks for Arial, which Wine lacks; Liberation Sans has its metrics.
        printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n'
        printf '"Arial"="Liberation Sans"\n'
        # A crash ends the program at once instead of waiting on a dialog nobody sees.
        printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n'
    } >"$dir/glintrow.reg"
    wine reg import "$(windows_path "$dir/glintrow.reg")" >>"$dir.log" 2>&1 || {
        echo "wine_prefix_create: the prefix's registry settings failed:" >&2
        tail -n 5 "$dir.log" >&2
        return 1
    }
}

# wine_prefix_remove: ends the current prefix's Windows processes (only this prefix's) and
# deletes it.
wine_prefix_remove() {
    [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]] || return 0
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
}

# The end-to-end scripts' program is a Windows one: lib.sh's start_glintrow runs it under Wine.
# shellcheck disable=SC2034 # read by lib.sh
launcher=(wine)

# wine_desktop WORK: for the end-to-end scripts (after tests/e2e/lib.sh): the desktop, a
# private HOME and a fresh prefix in WORK, all gone at exit, and the prefix's server kept up
# between the script's Wine runs. Wine passes no QT_* variable from here: the prefix's
# environment has only what a Windows user's might, and Qt must find its plugins in the program
# folder by itself.
wine_desktop() {
    start_desktop
    export HOME=$1/home
    mkdir "$HOME"
    trap 'wine_prefix_remove; cleanup' EXIT
    require "a fresh Wine prefix" wine_prefix_create "$1/prefix" QT_FORCE_STDERR_LOGGING=1
    export WINEPREFIX=$1/prefix # the check ran it in a subshell
    wineserver -p
}
