#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing the viewer need on Debian 12 or 13. Safe to run again: it
# installs only what is missing and says nothing when everything is there. `setup.sh --list` prints the
# packages it would see to on this machine and installs nothing; `setup.sh --packages` installs the Debian
# packages alone, without the npm step (the Debian 13 root's set-up, which may run while the machine's own
# set-up fills player/node_modules of the same tree).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake pkg-config git ccache
    qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin qt6-webchannel-dev
    qt6-multimedia-dev libqt6opengl6-dev
    libjpeg62-turbo-dev libjpeg-turbo-progs libmp3lame-dev libpulse-dev liblzma-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils wmctrl imagemagick fonts-nanum libxcb1-dev
    openbox xdotool xclip dbus-x11 ibus ibus-hangul
    xdg-utils shared-mime-info locales mount e2fsprogs
    qt6-l10n-tools qt6-translations-l10n lintian desktop-file-utils appstream dpkg-dev fakeroot
    pulseaudio pulseaudio-utils sox ffmpeg cups cups-client poppler-utils
    nodejs npm chromium
    clang clang-format clang-tidy libclang-rt-dev llvm
)
# The same names on Debian 12 and 13 (clang, clang-tidy, libclang-rt-dev and llvm are each release's own
# default version: 14 and 19).

if [ "${1:-}" = --list ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# What the installed packages provide besides themselves: a name the release only has as a virtual package
# (libqt6opengl6-dev on Debian 13, in qt6-base-dev) counts as there when one of them provides it.
provided=$(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null | sed -n 's/^ii *//p' |
    tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" &&
        ! grep -qxF -- "$p" <<<"$provided"; then
        # npm may come with a nodejs that was not installed from Debian's package.
        if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
        if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    # Another install running at the same time is waited for rather than failing on its lock.
    sudo_if_needed apt-get -o DPkg::Lock::Timeout=900 update -qq
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
fi

# The pinned Ruffle package, from the committed lock file.
if [ "${1:-}" != --packages ] && [ -f player/package-lock.json ]; then
    stamp=player/node_modules/.qorv-lock
    if [ ! -f "$stamp" ] || ! cmp -s player/package-lock.json "$stamp"; then
        echo "setup: npm ci in player/"
        (cd player && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
        cp player/package-lock.json "$stamp"
    fi
fi
