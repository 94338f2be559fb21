#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a reader installs it: `apt-get install ./qorv-viewer_*.deb` in a bare Debian root of
# the package's release (debootstrap --variant=minbase, nothing else installed), so that a dependency the
# package fails to name shows; then the installed /usr/bin/qorv-viewer opens the demo book under Xvfb and
# openbox, must play it (the movie's first fscommand on its standard error) and show it in a window under
# the book's caption, and a screenshot is kept. The package is removed again afterwards with what it pulled
# in, so that the next run starts from the bare root again; the root and the packages it downloaded stay.
#
#   tests/package/install-test.sh RELEASE DEB DEMO-FOLDER SHOT.png
#       RELEASE      bookworm or trixie
#       DEB          the package
#       DEMO-FOLDER  a build folder holding the demo book (QORVViewer.swf and its files)
#   tests/package/install-test.sh --ready RELEASE
#       makes the root and installs the tools of the check in it, nothing more (what needs the mirror
#       before there is a package; the test itself then finds them there)
#
# The root is /var/cache/qorv/RELEASE-install-root (QORV_INSTALL_ROOTS names another parent folder). Like
# scripts/debian13-root.sh it mounts /proc, /dev and /sys only in a mount namespace of its own and ends every
# process in the root before it leaves. Needs root rights and the Debian mirror.
set -euo pipefail
usage() { sed -n '9,16p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
ready=
if [ "${1:-}" = --ready ]; then
    [ $# -eq 2 ] || usage
    ready=1
    release=$2
else
    [ $# -eq 4 ] || usage
    release=$1
    deb=$(realpath "$2")
    demo=$(realpath "$3")
    shot=$(realpath -m "$4")
fi
root=${QORV_INSTALL_ROOTS:-/var/cache/qorv}/$release-install-root
mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v -- -security | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=QORV_INSTALL_ROOTS "$0" "$@"
fi
if [ "${QORV_INSTALL_TEST_NAMESPACE:-}" != 1 ]; then
    export QORV_INSTALL_TEST_NAMESPACE=1
    exec unshare --mount --propagation private -- "$0" "$@"
fi

# shellcheck source=../../scripts/root-processes.sh
source "$(dirname "$0")/../../scripts/root-processes.sh"
mounted=()
cleanup() {
    end_root_processes
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true; done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ ! -x "$root/usr/bin/apt-get" ]; then
    if ! command -v debootstrap >/dev/null; then
        apt-get -o DPkg::Lock::Timeout=900 update -qq
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
            debootstrap >/dev/null
    fi
    echo "install-test: making a bare $release root in $root"
    rm -rf --one-file-system "$root.new"
    mkdir -p "$(dirname "$root")"
    debootstrap --variant=minbase "$release" "$root.new" "$mirror" >"$root.log" 2>&1 || { tail -20 "$root.log"; exit 1; }
    printf 'deb %s %s main\ndeb %s %s-updates main\n' "$mirror" "$release" "$mirror" "$release" \
        >"$root.new/etc/apt/sources.list"
    printf '#!/bin/sh\nexit 101\n' >"$root.new/usr/sbin/policy-rc.d"
    chmod 755 "$root.new/usr/sbin/policy-rc.d"
    mv "$root.new" "$root"
    rm -f "$root.log"
fi
for fs in proc sys dev; do
    mount --rbind "/$fs" "$root/$fs"
    mounted+=("$root/$fs")
done
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mounted+=("$root/tmp")
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

inside() { chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/bin:/bin:/usr/sbin:/sbin "$@"; }
inside apt-get -qq update
# The tools of the check itself: an X server, the window manager, the screenshot and the window look-up.
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth openbox \
    imagemagick x11-utils xdotool >/dev/null
if [ -n "$ready" ]; then
    echo "install-test: the bare $release root is ready, with the check's tools"
    exit 0
fi

# A run that ended before its clean-up left the package and its dependencies installed: away with them first.
inside env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove qorv-viewer >/dev/null 2>&1 || true
mkdir -p "$root/tmp/book"
cp "$deb" "$root/tmp/"
cp -r "$demo"/QORVViewer.swf "$demo"/QORVViewer_popup.swf "$demo"/QORVViewer_Page_img "$root/tmp/book/"
[ ! -d "$demo/docs" ] || cp -r "$demo/docs" "$root/tmp/book/"
echo "install-test: apt-get install ./$(basename "$deb") in the bare $release root"
# The package the way a reader's apt installs it (with its recommendations).
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" >"$root/tmp/apt.log" 2>&1 ||
    { cat "$root/tmp/apt.log"; exit 1; }
echo "install-test: installed $(inside dpkg-query -W -f='${Package} ${Version}' qorv-viewer) on Debian" \
    "$(cat "$root/etc/debian_version") with $(inside dpkg-query -W -f='${db:Status-Abbrev}${Package} ${Version}\n' 'libqt6core6*' |
        sed -n 's/^ii *//p' | head -n 1)"

status=0
inside bash -c '
    set -u
    export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>/tmp/display >/dev/null 2>&1 &
    for _ in $(seq 100); do [ -s /tmp/display ] && break; sleep 0.1; done
    export DISPLAY=:$(cat /tmp/display)
    openbox --sm-disable >/dev/null 2>&1 &
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
    # Every file the pages ask for shows on standard error, the movie of the book among them once Ruffle plays it.
    QORV_PLAYER_CONSOLE=1 qorv-viewer /tmp/book/QORVViewer.swf >/tmp/viewer.out 2>/tmp/viewer.err &
    viewer=$!
    caption="QORV Demo Book & Samples"
    for _ in $(seq 1200); do
        grep -q "request .*/QORVViewer.swf" /tmp/viewer.err && xdotool search --name "^$caption\$" >/dev/null 2>&1 && break
        kill -0 $viewer 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q "request .*/QORVViewer.swf" /tmp/viewer.err; then
        echo "install-test: FAIL: the player never asked for the book"; cat /tmp/viewer.err; exit 1
    fi
    if ! xdotool search --name "^$caption\$" >/dev/null 2>&1; then
        echo "install-test: FAIL: no window \"$caption\""; exit 1
    fi
    echo "install-test: ok: the window \"$caption\" plays the book"
    # The first page draws a moment after the movie arrives.
    sleep 10
    kill -0 $viewer || { echo "install-test: FAIL: the viewer ended"; cat /tmp/viewer.err; exit 1; }
    import -window root /tmp/shot.png
    echo "install-test: ok: still running after 10 s; the screen holds $(convert /tmp/shot.png -format %k info:) colours"
    grep -v "\[RufflePlayer\] request " /tmp/viewer.err | sed "s/^/install-test: standard error: /"
' || status=$?
if [ -f "$root/tmp/shot.png" ]; then
    mkdir -p "$(dirname "$shot")"
    cp "$root/tmp/shot.png" "$shot"
    echo "install-test: screenshot $shot"
fi
end_root_processes
inside env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove qorv-viewer >/dev/null
exit "$status"
