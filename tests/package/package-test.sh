#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a reader gets it: unpacked with dpkg-deb -x into a scratch root and started from
# there on a book's folder, on a book's Windows program named in other letter case and on a movie alone.
# Each must play its movie (the movie's first fscommand shows in the viewer's debug output) with the
# book's own page variables (the window's caption), and say nothing else on standard error. A path that
# is no book must give the message, in English and in Korean; --help and --version must answer without a
# display. Then the lint tools, where installed.
#
# Needs dist/qorv-viewer_*.deb (scripts/package.sh) and the default build. Uses the caller's X display,
# or a private one. QORV_PACKAGE_SHOTS=DIR keeps screenshots of the book and of the message there.
set -uo pipefail
cd "$(dirname "$0")/../.."

deb=$(ls dist/qorv-viewer_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    echo "package-test: no package in dist/ (run scripts/package.sh)"
    exit 1
fi
cmake --build build --target qorv_make_package_books >/dev/null || exit 1

if [ -z "${DISPLAY:-}" ]; then
    source scripts/test-env.sh
    start_test_env
    own_env=1
fi
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# The viewer must find its player files from its own place in the package, not from the build.
unset QORV_RUFFLE_DIR

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qorv-package.XXXXXX")
running=()
cleanup() {
    for pid in "${running[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -rf "$scratch"
    if [ -n "${own_env:-}" ]; then stop_test_env; fi
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$scratch/root" || exit 1
# The Korean cases need a Korean locale: Qt warns on standard error about one the C library does not know.
# Where the system has none, one is made for these runs alone (from the definitions of the locales package).
if ! locale -a 2>/dev/null | grep -qix 'ko_KR\.utf-\?8'; then
    mkdir -p "$scratch/locale"
    localedef -i ko_KR -f UTF-8 "$scratch/locale/ko_KR.UTF-8" && export LOCPATH=$scratch/locale
fi
viewer=$scratch/root/usr/bin/qorv-viewer
books=$scratch/books
build/tests/package/qorv_make_package_books "$books" || exit 1
shots=${QORV_PACKAGE_SHOTS:-}
if [ -n "$shots" ]; then mkdir -p "$shots"; fi
failures=0

fail() {
    echo "package-test: FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "package-test: ok: $*"; }

# wait_for FILE TEXT SECONDS: waits until the file holds the text.
wait_for() {
    local deadline=$((SECONDS + $3))
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# A window with exactly this name exists (xdotool asks the windows one by one, where walking the whole tree
# fails when a window goes away in the middle of it).
window_named() {
    local id
    for id in $(xdotool search --name -- "$1" 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && return 0
    done
    return 1
}

stop() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    running=()
}

# open_book NAME READY CAPTION ARGS...: the viewer on ARGS plays the movie that sends "ready" with READY
# under the caption CAPTION, and its standard error holds nothing but the commands' debug lines.
open_book() {
    local name=$1 ready=$2 caption=$3
    shift 3
    local log=$scratch/$name.log
    LANG=C.UTF-8 LC_ALL= "$viewer" "$@" >"$scratch/$name.out" 2>"$log" &
    local pid=$!
    running=("$pid")
    if ! wait_for "$log" "[TPlayerForm::FlashPlayerFSCommand] COMMAND: ready   ARGS: $ready" 90; then
        fail "$name: the movie's first fscommand did not come"
        sed 's/^/    /' "$log"
        stop "$pid"
        return
    fi
    pass "$name: $ready played"
    # A window manager frames and maps the window on its own time.
    local deadline=$((SECONDS + 15))
    until window_named "$caption" || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.2; done
    if window_named "$caption"; then pass "$name: caption \"$caption\""; else fail "$name: no window \"$caption\""; fi
    if [ -n "$shots" ]; then import -window root "$shots/pkg-$name.png"; fi
    stop "$pid"
    local chatter
    chatter=$(grep -vF "[TPlayerForm::FlashPlayerFSCommand] COMMAND: " "$log")
    if [ -n "$chatter" ]; then
        fail "$name: standard error holds more than the debug lines:"
        printf '%s\n' "$chatter" | sed 's/^/    /'
    else
        pass "$name: quiet standard error"
    fi
}

open_book folder Story "Shelf Story" "$books/shelf"
open_book exe-other-case Book "Disc Book&Co" "$books/DISC/book.EXE"
open_book movie quiet quiet "$books/movies/quiet.swf"

# no_book NAME LANG TEXT PATH: the viewer on PATH shows TEXT in a box and ends with status 1 once the box
# is closed; here the box is left open and the viewer stopped.
no_book() {
    local name=$1 lang=$2 text=$3 path=$4
    local log=$scratch/$name.log
    LANG=$lang LC_ALL= "$viewer" "$path" >/dev/null 2>"$log" &
    local pid=$!
    running=("$pid")
    if wait_for "$log" "$text" 60; then pass "$name: message \"$text\""; else fail "$name: no message"; sed 's/^/    /' "$log"; fi
    local deadline=$((SECONDS + 30))
    until window_named "QORV EBook Viewer" || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.2; done
    if window_named "QORV EBook Viewer"; then pass "$name: the message box is shown"; else fail "$name: no message box"; fi
    if [ -n "$shots" ]; then import -window root "$shots/pkg-$name.png"; fi
    stop "$pid"
}

no_book no-book-en C.UTF-8 "No book was found at $books/notabook/readme.txt." "$books/notabook/readme.txt"
no_book no-book-ko ko_KR.UTF-8 "$books/notabook에서 책을 찾을 수 없습니다." "$books/notabook"

# --help and --version print to standard output and end with 0, with no display at all.
version=$(dpkg-deb -f "$deb" Version)
check_info() {
    local lang=$1 option=$2 text=$3 out status
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY LANG="$lang" LC_ALL= "$viewer" "$option" 2>"$scratch/info.err")
    status=$?
    if [ "$status" -eq 0 ] && grep -qF -- "$text" <<<"$out" && [ ! -s "$scratch/info.err" ]; then
        pass "$option ($lang): \"$text\""
    else
        fail "$option ($lang): status $status, output: $out $(cat "$scratch/info.err")"
    fi
}
check_info C.UTF-8 --help "Usage: qorv-viewer [BOOK] [-pPAGE]"
check_info ko_KR.UTF-8 --help "사용법: qorv-viewer [책] [-p쪽]"
check_info C.UTF-8 --version "qorv-viewer $version"
check_info C.UTF-8 --version "License GPLv3+: GNU GPL version 3 or later"
check_info ko_KR.UTF-8 --version "라이선스 GPLv3+: GNU GPL 버전 3 또는 그 이후 버전"

# --check reads the books without a display and reports each; the tree holds three books that play.
check_out=$(env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 LC_ALL= "$viewer" --check --json "$books" 2>"$scratch/check.err")
check_status=$?
if [ "$check_status" -le 1 ] && grep -qF '"schema": 1' <<<"$check_out" && grep -qF '"title": "Disc Book&Co"' <<<"$check_out"; then
    pass "--check: status $check_status, the books reported"
else
    fail "--check: status $check_status, output: $(head -c 2000 <<<"$check_out") $(tail -5 "$scratch/check.err")"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-nanum qt6-translations-l10n libqt6webenginecore6 libqt6webenginecore6-bin libqt6widgets6; do
    if grep -qE "(^|, )$needed( |,|$)" <<<"$depends"; then pass "depends on $needed"; else fail "no dependency on $needed: $depends"; fi
done

# The lint tools, where installed (scripts/setup.sh installs them).
if command -v lintian >/dev/null; then
    if lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1; then
        pass "lintian: no errors ($(grep -c '^W:' "$scratch/lintian.log") warnings)"
    else
        fail "lintian reports errors"
    fi
    sed 's/^/    /' "$scratch/lintian.log"
fi
if command -v desktop-file-validate >/dev/null; then
    if out=$(desktop-file-validate "$scratch"/root/usr/share/applications/*.desktop 2>&1) && [ -z "$out" ]; then
        pass "desktop-file-validate"
    else
        fail "desktop-file-validate: $out"
    fi
fi
if command -v appstreamcli >/dev/null; then
    if out=$(appstreamcli validate --no-net --pedantic "$scratch"/root/usr/share/metainfo/*.xml 2>&1); then
        pass "appstreamcli validate"
    else
        fail "appstreamcli validate: $out"
    fi
fi

echo "package-test: $failures failure(s)"
[ "$failures" -eq 0 ]
