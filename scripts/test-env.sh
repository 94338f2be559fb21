# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the test scripts: a private X server under a window manager for the end-to-end tests and the
# web engine settings it needs, a private session bus with an input method (ibus with its Hangul engine)
# for the typing tests, and a private sound server for the recording tests. start_test_env may run again
# in the same shell: what runs already is kept; stop_test_env ends everything it started.

start_test_env() {
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QT_QPA_PLATFORM=xcb
    # What the viewers under test keep for the reader (the books' shared objects) stays out of the home.
    if [ -z "${QORV_DATA_DIR:-}" ]; then
        QORV_DATA_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qorv-data.XXXXXX")
        export XDG_DATA_HOME="$QORV_DATA_DIR"
    fi
    if [ -z "${QORV_KEEP_DISPLAY:-}" ] && ! { [ -n "${QORV_XVFB_PID:-}" ] && kill -0 "$QORV_XVFB_PID" 2>/dev/null; }; then
        # Xvfb picks a free display number itself and writes it once it accepts clients: two test
        # environments started at the same moment cannot end up on one display.
        local numberFile
        numberFile=$(mktemp "${TMPDIR:-/tmp}/qorv-display.XXXXXX")
        Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$numberFile" >/dev/null 2>&1 &
        QORV_XVFB_PID=$!
        for _ in $(seq 200); do [ -s "$numberFile" ] && break; sleep 0.05; done
        export DISPLAY=":$(tr -d '[:space:]' <"$numberFile")"
        rm -f "$numberFile"
    fi
    start_test_window_manager
    start_test_input_method
    start_test_sound_server
    start_test_printer
}

# A real EWMH window manager, so that windows get frames and the window manager's answers (states,
# activation) as a reader's desktop gives them. Not started on a display the caller keeps.
start_test_window_manager() {
    [ -n "${QORV_KEEP_DISPLAY:-}" ] && return 0
    if [ -n "${QORV_WM_PID:-}" ] && kill -0 "$QORV_WM_PID" 2>/dev/null; then return 0; fi
    command -v openbox >/dev/null || { echo "test-env: no openbox, the tests run without a window manager"; return 0; }
    openbox --sm-disable >/dev/null 2>&1 &
    QORV_WM_PID=$!
    # Ready once it owns the manager selection and has announced itself on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
}

stop_test_window_manager() {
    if [ -n "${QORV_WM_PID:-}" ]; then
        kill "$QORV_WM_PID" 2>/dev/null || true
        wait "$QORV_WM_PID" 2>/dev/null || true
    fi
    unset QORV_WM_PID
}

# A session bus of our own and ibus on it with the Hangul engine (2-set layout, starting in Latin mode,
# the Hangul key toggles), its settings in memory and its files in a private folder. The programs under
# test reach it through Qt's ibus input context. Without ibus the typing tests skip.
start_test_input_method() {
    if [ -n "${QORV_IBUS_PID:-}" ] && kill -0 "$QORV_IBUS_PID" 2>/dev/null; then return 0; fi
    command -v ibus-daemon >/dev/null && command -v dbus-daemon >/dev/null ||
        { echo "test-env: no ibus, the input method tests will skip"; return 0; }
    QORV_IBUS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qorv-ibus.XXXXXX") || return 0
    mkdir -p "$QORV_IBUS_DIR/config" "$QORV_IBUS_DIR/cache"
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile) || {
        echo "test-env: no session bus, the input method tests will skip"; stop_test_input_method; return 0; }
    QORV_DBUS_PID=$(echo "$bus" | sed -n 2p)
    export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
    export GSETTINGS_BACKEND=memory
    export IBUS_ADDRESS="unix:path=$QORV_IBUS_DIR/ibus-socket"
    # Where the daemon writes its address and process id; Qt's input context reads both from there.
    export IBUS_ADDRESS_FILE="$QORV_IBUS_DIR/address"
    # The in-memory configuration component; no panel; no accessibility bus for its helper programs.
    NO_AT_BRIDGE=1 XDG_CONFIG_HOME="$QORV_IBUS_DIR/config" XDG_CACHE_HOME="$QORV_IBUS_DIR/cache" \
        ibus-daemon --panel=disable --config=/usr/libexec/ibus-memconf --address="$IBUS_ADDRESS" \
        --cache=refresh >"$QORV_IBUS_DIR/log" 2>&1 &
    QORV_IBUS_PID=$!
    local ready=""
    for _ in $(seq 100); do
        if timeout 5 ibus engine hangul >/dev/null 2>&1 && [ "$(timeout 5 ibus engine 2>/dev/null)" = hangul ]; then
            ready=1
            break
        fi
        sleep 0.1
    done
    if [ -z "$ready" ]; then
        echo "test-env: ibus did not start with its Hangul engine, the input method tests will skip:"
        cat "$QORV_IBUS_DIR/log"
        stop_test_input_method
        return 0
    fi
    export QT_IM_MODULE=ibus
    export QORV_TEST_IBUS=1
}

stop_test_input_method() {
    local pid
    for pid in "${QORV_IBUS_PID:-}" "${QORV_DBUS_PID:-}"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "${QORV_IBUS_DIR:-}" ]; then rm -rf "$QORV_IBUS_DIR"; fi
    unset QORV_IBUS_PID QORV_DBUS_PID QORV_IBUS_DIR DBUS_SESSION_BUS_ADDRESS GSETTINGS_BACKEND IBUS_ADDRESS \
        IBUS_ADDRESS_FILE QT_IM_MODULE QORV_TEST_IBUS
}

# A sound server of our own whose default source is the monitor of a silent sink: what a test plays into
# the sink, a recording captures. Without pulseaudio the recording tests that need it skip.
start_test_sound_server() {
    if [ -n "${QORV_PULSE_PID:-}" ] && kill -0 "$QORV_PULSE_PID" 2>/dev/null; then return 0; fi
    command -v pulseaudio >/dev/null || { echo "test-env: no pulseaudio, real recording tests will skip"; return 0; }
    QORV_PULSE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qorv-pulse.XXXXXX") || return 0
    mkdir -p "$QORV_PULSE_DIR/runtime"
    printf '%s\n' \
        "load-module module-native-protocol-unix auth-anonymous=1 socket=$QORV_PULSE_DIR/native" \
        "load-module module-null-sink sink_name=qorv_test_sink" \
        "set-default-sink qorv_test_sink" \
        "set-default-source qorv_test_sink.monitor" >"$QORV_PULSE_DIR/default.pa"
    HOME="$QORV_PULSE_DIR" PULSE_RUNTIME_PATH="$QORV_PULSE_DIR/runtime" \
        pulseaudio --daemonize=no --exit-idle-time=-1 --system=false --use-pid-file=no --disable-shm=yes \
        -n -F "$QORV_PULSE_DIR/default.pa" >"$QORV_PULSE_DIR/log" 2>&1 &
    QORV_PULSE_PID=$!
    for _ in $(seq 100); do [ -S "$QORV_PULSE_DIR/native" ] && break; sleep 0.05; done
    if [ ! -S "$QORV_PULSE_DIR/native" ]; then
        echo "test-env: pulseaudio did not start, real recording tests will skip:"
        cat "$QORV_PULSE_DIR/log"
        stop_test_sound_server
        return 0
    fi
    export PULSE_SERVER="unix:$QORV_PULSE_DIR/native"
    export PULSE_RUNTIME_PATH="$QORV_PULSE_DIR/runtime"
}

stop_test_sound_server() {
    if [ -n "${QORV_PULSE_PID:-}" ]; then
        kill "$QORV_PULSE_PID" 2>/dev/null || true
        wait "$QORV_PULSE_PID" 2>/dev/null || true
    fi
    if [ -n "${QORV_PULSE_DIR:-}" ]; then rm -rf "$QORV_PULSE_DIR"; fi
    unset QORV_PULSE_PID QORV_PULSE_DIR PULSE_SERVER PULSE_RUNTIME_PATH
}

# A printing system of our own: cupsd on a private socket with its files in a private folder, and one
# queue, "qorvtest", the default, that takes the jobs as they are sent (PDF from Qt) and keeps each job's
# document in the spool folder ($QORV_CUPS_SPOOL/d<job>-001). The programs under test reach it through
# CUPS_SERVER. Without cupsd the printing tests skip.
start_test_printer() {
    if [ -n "${QORV_CUPS_PID:-}" ] && kill -0 "$QORV_CUPS_PID" 2>/dev/null; then return 0; fi
    local cupsd=/usr/sbin/cupsd
    [ -x "$cupsd" ] && command -v lpadmin >/dev/null ||
        { echo "test-env: no cupsd, the printing tests will skip"; return 0; }
    QORV_CUPS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qorv-cups.XXXXXX") || return 0
    local d="$QORV_CUPS_DIR"
    mkdir -p "$d/conf" "$d/spool" "$d/cache" "$d/state" "$d/tmp" "$d/log"
    printf '%s\n' "Listen $d/socket" "LogLevel warn" "WebInterface No" "Browsing No" "DefaultAuthType None" \
        "PreserveJobFiles Yes" "MaxJobs 0" \
        "<Location />" "Order allow,deny" "Allow all" "</Location>" \
        "<Policy default>" "<Limit All>" "Order allow,deny" "Allow all" "</Limit>" "</Policy>" >"$d/conf/cupsd.conf"
    printf '%s\n' "ServerRoot $d/conf" "RequestRoot $d/spool" "TempDir $d/tmp" "CacheDir $d/cache" \
        "StateDir $d/state" "ServerBin /usr/lib/cups" "DataDir /usr/share/cups" "AccessLog $d/log/access_log" \
        "ErrorLog $d/log/error_log" "PageLog $d/log/page_log" "FileDevice Yes" >"$d/conf/cups-files.conf"
    "$cupsd" -f -c "$d/conf/cupsd.conf" -s "$d/conf/cups-files.conf" >"$d/log/cupsd" 2>&1 &
    QORV_CUPS_PID=$!
    for _ in $(seq 100); do [ -S "$d/socket" ] && break; sleep 0.05; done
    export CUPS_SERVER="$d/socket"
    if ! lpadmin -p qorvtest -E -v file:///dev/null -m raw 2>/dev/null || ! lpadmin -d qorvtest; then
        echo "test-env: cupsd did not start, the printing tests will skip:"
        cat "$d/log/cupsd" "$d/log/error_log" 2>/dev/null
        stop_test_printer
        return 0
    fi
    export QORV_CUPS_SPOOL="$d/spool"
    export QORV_TEST_PRINTER=qorvtest
}

stop_test_printer() {
    if [ -n "${QORV_CUPS_PID:-}" ]; then
        kill "$QORV_CUPS_PID" 2>/dev/null || true
        wait "$QORV_CUPS_PID" 2>/dev/null || true
    fi
    if [ -n "${QORV_CUPS_DIR:-}" ]; then rm -rf "$QORV_CUPS_DIR"; fi
    unset QORV_CUPS_PID QORV_CUPS_DIR CUPS_SERVER QORV_CUPS_SPOOL QORV_TEST_PRINTER
}

stop_test_env() {
    stop_test_printer
    stop_test_sound_server
    stop_test_input_method
    stop_test_window_manager
    if [ -n "${QORV_XVFB_PID:-}" ]; then
        kill "$QORV_XVFB_PID" 2>/dev/null || true
        wait "$QORV_XVFB_PID" 2>/dev/null || true
    fi
    unset QORV_XVFB_PID
    if [ -n "${QORV_DATA_DIR:-}" ]; then
        rm -rf "$QORV_DATA_DIR"
        unset QORV_DATA_DIR XDG_DATA_HOME
    fi
}
