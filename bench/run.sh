#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark of the project and ends with one table: each speed or memory figure next to its
# reference and their ratio (ours / reference). Benchmarks print figures; nothing here passes or fails on a
# figure.
#
# Usage: bench/run.sh            (build folder build-bench, or QORV_BENCH_BUILD_DIR)
# Builds the bench targets there (configuring it first, Release, when it is new). Without a display it
# starts the private Xvfb and PulseAudio of scripts/test-env.sh; with one, only the private PulseAudio.
# It installs what it needs (scripts/setup.sh, and Debian's chromium for the references in a browser).
# Each benchmark's full output is kept in <build>/bench-results/.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${QORV_BENCH_BUILD_DIR:-build-bench}
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
results="$build_dir/bench-results"

# What building needs, and the browser the references run in (unless another one is named).
./scripts/setup.sh || exit 1
if [ -z "${QORV_BENCH_CHROMIUM+set}" ] && ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
    echo "== installing chromium for the reference figures"
    as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends chromium >/dev/null ||
        echo "bench: chromium could not be installed; the references in a browser are left out" >&2
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    echo "== configuring $build_dir (Release)"
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
echo "== building the benchmarks in $build_dir"
cmake --build "$build_dir" -j2 --target scrap_bench recording_bench dispatch_bench capture_bench note_save_bench \
    qorv_player_bench qorv_bench_movies qorv_engine_page check_bench QORVViewer >"$build_dir/bench-build.log" 2>&1 || {
    tail -30 "$build_dir/bench-build.log"
    echo "bench: the build failed (whole log: $build_dir/bench-build.log)" >&2
    exit 1
}

# shellcheck source=../scripts/test-env.sh
source scripts/test-env.sh
if [ -z "${DISPLAY:-}" ]; then
    start_test_env
else
    export QTWEBENGINE_DISABLE_SANDBOX=1
    [ -n "${PULSE_SERVER:-}" ] || start_test_sound_server
    [ -n "${QORV_CUPS_SPOOL:-}" ] || start_test_printer
fi
trap stop_test_env EXIT

rm -rf "$results"
mkdir -p "$results"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
movies="$results/movies"
"$build_dir/bench/player/qorv_bench_movies" "$movies" || exit 1

# Runs one benchmark, shows its output and keeps it.
run() { # name, command...
    local name=$1
    shift
    echo
    echo "== $name: $*"
    local started=$SECONDS
    "$@" >"$results/$name.log" 2>"$results/$name.err"
    local code=$?
    grep -v '^value \|^note ' "$results/$name.log"
    [ "$code" -eq 0 ] || { echo "($name exited with $code; its standard error ends:)"; tail -5 "$results/$name.err"; }
    echo "($((SECONDS - started)) s)"
}

run scrap "$build_dir/bench/scrap/scrap_bench"
run capture "$build_dir/bench/capture/capture_bench"
run dispatch "$build_dir/bench/dispatch/dispatch_bench"
run player "$build_dir/bench/player/qorv_player_bench" 3
run recording "$build_dir/bench/recording/recording_bench"
# On the disk of the build folder, not on a memory file system, where syncing would cost nothing.
run notes "$build_dir/bench/notes/note_save_bench" "$build_dir"
run check "$build_dir/bench/check/check_bench" 6

# QORV_BENCH_CHROMIUM names another browser binary; set empty, the references in a browser are left out.
chromium=${QORV_BENCH_CHROMIUM-$(command -v chromium || command -v chromium-browser || true)}
ruffle_dir="$build_dir/ruffle"
reference_missing=
if [ -z "$chromium" ]; then
    reference_missing="chromium is not installed (apt-get install chromium)"
elif [ ! -f "$ruffle_dir/ruffle.js" ]; then
    reference_missing="no Ruffle files in $ruffle_dir (run scripts/setup.sh, then build)"
elif ! command -v node >/dev/null; then
    reference_missing="node is not installed"
fi
launch_args=(--movies "$movies" --viewer "$build_dir/QORVViewer" --rounds 3 --settle-ms 3000 --ruffle "$ruffle_dir")
[ -n "$reference_missing" ] || launch_args+=(--chromium "$chromium")
[ ! -x "$build_dir/bench/player/qorv_engine_page" ] || launch_args+=(--engine-page "$build_dir/bench/player/qorv_engine_page")
if command -v node >/dev/null; then
    run launch node bench/reference/launch-bench.mjs "${launch_args[@]}"
else
    echo "== launch: node is not installed; start-up and memory from launch not measured"
fi

# ---- the table
cat "$results"/*.log 2>/dev/null | grep '^value ' >"$results/values.txt"
cat "$results"/*.log 2>/dev/null | grep '^note ' >"$results/notes.txt"
get() { awk -v k="$1" '$2 == k { print $3; exit }' "$results/values.txt"; }
note() { awk -v k="$1" '$2 == k { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' "$results/notes.txt"; }

rows=()
legend=()
figure() { # number, name, our key, unit, reference key, why the reference may be missing, reference text
    local number=$1 name=$2 ours ref line
    ours=$(get "$3")
    ref=$(get "$5")
    if [ -z "$ours" ]; then
        line="not measured (see $results)"
    elif [ -z "$ref" ]; then
        line="$(awk -v o="$ours" 'BEGIN { printf (o >= 100 ? "%.0f" : o >= 10 ? "%.1f" : "%.2f"), o }') $4"
        line+=" (reference unavailable: ${6:-see $results})"
    else
        line=$(awk -v o="$ours" -v r="$ref" -v u="$4" '
            function f(x) { return x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.1f", x) : sprintf("%.2f", x) }
            BEGIN { printf "%s %s (reference: %s %s) ratio: %s", f(o), u, f(r), u, (r > 0 ? sprintf("%.2f", o / r) : "-") }')
    fi
    rows+=("$(printf '%-2s %-48s %s' "$number" "$name:" "$line")")
    legend+=("$number $7")
}

figure 1 "scrap assembly + JPEG, 1920x1080" scrap_ms ms scrap_cjpeg_ms "cjpeg not found (libjpeg-turbo-progs)" \
    "cjpeg -quality 90 on the same pixels as a PPM file, launch of the cjpeg process included; the scrap is timed from its first 50 KB data chunk to the JPEG bytes (median of 7). Lower is better."
figure 2 "window capture, 1024x768 player" capture_ms ms capture_reference_ms "" \
    "QScreen::grabWindow of the same screen rectangle + QImage::save as JPEG quality 100; the capture is WindowCapture::capture from the save dialog's answer to the file: the wait for the player's repaint, the copy from the screen, libjpeg at quality 100, the write (median of 15). Lower is better."
figure 3 "dispatch, QORV function_InputParameter" dispatch_ns ns dispatch_bare_ns "" \
    "the fake player's SetVariable called directly with the same name and value, which is what the command ends in; the command goes through MainDispatch (queue, debug line made and dropped, the comparison chain, sub-command split) and MainServices (median of 15 x 20000). Lower is better."
figure 3b "dispatch, formcontrol wsMinimized" dispatch_formcontrol_ns ns dispatch_formcontrol_bare_ns "" \
    "the fake window's setWindowState called directly. Lower is better."
figure 4 "start-up, launch to first fscommand" viewer_startup_ms ms chromium_startup_ms "$reference_missing" \
    "Ruffle alone in headless Chromium (new profile) playing the same quiet.swf with the viewer page's player settings, from the launch of chromium to the page's fscommand handler; ours is QORVViewer -p quiet.swf from its launch to the command's line on its standard error (median of 3). Lower is better."
figure 4b "start-up, against Ruffle in the same engine" viewer_startup_ms ms engine_startup_ms "" \
    "Ruffle alone in the viewer's own web engine (Qt WebEngine, a bare view of the same reference page served over http, bench/player/EnginePage.cpp), the rest as 4. Lower is better."
figure 4c "start-up, against Chromium with a warm profile" viewer_startup_ms ms chromium_warm_startup_ms "$reference_missing" \
    "as 4, Ruffle alone in one headless Chromium profile that played quiet.swf once before (the files served cacheable): what the browser's caches, the compiled WebAssembly module's among them, give. Lower is better."
figure 4d "start-up, against Ruffle in the same engine with a warm profile" viewer_startup_ms ms engine_warm_startup_ms "" \
    "as 4b, Ruffle alone in a bare view with a profile kept on disk (disk cache) that played quiet.swf once before: what the engine's own caches, the compiled WebAssembly module's among them, would give a player served over http. Lower is better."
figure 5 "fscommand throughput, main window (higher is better)" viewer_burst_per_s commands/s engine_burst_per_s "" \
    "the same burst.swf in Ruffle alone in the viewer's own web engine (as 4b), from the page handler's call with \"start\" to its call with \"done\" of the second (warm) round, 1000 commands of distinct 50 KB texts between them; ours is QORVViewer -p burst.swf, the same interval between the commands' lines on its standard error, so through the main window's dispatch and its debug line (median of 3). Higher is better."
figure 5b "fscommand throughput, against headless Chromium" viewer_burst_per_s commands/s chromium_burst_per_s "$reference_missing" \
    "as 5, Ruffle alone in headless Chromium. Higher is better."
figure 5c "fscommand throughput, player only" player_burst_per_s commands/s engine_burst_per_s "" \
    "as 5, ours timed at the host's command handler of a bare RufflePlayer (median of 3). Higher is better."
figure 6 "recording, stop to completion call" recording_stop_ms ms recording_flush_ms "" \
    "the MP3 encoder's flush + writing and closing the file of a 300 ms recording, the work a stop cannot avoid; ours is QORVViewerControl::StopRecording to the call into the content ($(note recording_stop_ms), median of 20). Lower is better."
figure 7 "memory, whole process tree (PSS)" viewer_pss_mb MB chromium_pss_mb "$reference_missing" \
    "headless Chromium with Ruffle alone playing quiet.swf, all its processes; ours is QORVViewer -p quiet.swf with its web engine processes; proportional set sizes summed, 3 s after the first fscommand (median of 3). Lower is better."
figure 8 "pop-up, \"PopUpForm\" to its first fscommand" viewer_popup_ms ms viewer_startup_ms "" \
    "our own start-up (4); ours is QORVViewer -p popper.swf, from the main window's debug line of the \"function\" command with PopUpForm to the pop-up's debug line of its movie's first fscommand (median of 3). Lower is better."
figure 9 "memory added by one open pop-up (PSS)" viewer_popup_pss_mb MB none "an absolute figure" \
    "none; the whole process tree's PSS settled with the pop-up open, less the same before the pop-up was asked for (median of 3). Lower is better."
figure 10 "SetVariable -> movie -> fscommand round trip" roundtrip_ms ms movie_frame_ms "" \
    "one frame of the movie (60 fps); ours is RufflePlayer::SetVariable to the movie's fscommand that reports the change, seen at the host's handler (mean of 50). Lower is better."
figure 10b "GetVariable, host -> page -> host" getvariable_ms ms none "an absolute figure" \
    "none; RufflePlayer::GetVariable on a playing movie until its answer, the crossing to the page and back with no wait for a frame of the movie (mean of 50). In 10 the next SetVariable goes as soon as the movie's report of the last one has arrived, a few milliseconds after that frame ran, and waits for the movie's next frame, so 10 comes to about one frame whatever the crossing costs. Lower is better."
figure 11 "note save, 1 KB, data and folder synced" note_save_1k_ms ms note_plain_1k_ms "" \
    "the same bytes written over the note with no sync and no rename, which a crash or a pulled medium can tear; ours is narrowtextfile::replace as function_LocalSaveText uses it: a part file, its data synced, renamed over the note, the folder synced (median of 7 x 20, on the build folder's disk). Lower is better."
figure 11b "note save, 1 MB" note_save_1m_ms ms note_plain_1m_ms "" "the same for a note of 1 MB. Lower is better."
figure 12 "flush() of a 10 KB shared object" flush_ms ms flush_direct_ms "" \
    "the same .sol file written by the host alone the same durable way (a part file, synced, renamed, the folder synced); ours is the movie's own getTimer() around SharedObject.flush() in the real player, which returns once the file is on the medium, so this is also the time until it is on disk (mean of 20, on the temporary folder's disk). Lower is better."
figure 13 "100 KB POST round trip, movie to web server" post_ms ms post_direct_ms "" \
    "the host's own POST of the same form to the same server on 127.0.0.1 with Qt's network access (mean of 10); ours is the movie's getTimer() around LoadVars.sendAndLoad(url, answer, \"POST\") to its onLoad in the real player: the body crosses to the host over the web channel, the page asks the host's scheme for the answer, the host posts it (mean of 10). Lower is better."
figure 14 "print action to the print dialog" print_dialog_ms ms none "an absolute figure" \
    "from a movie's printNum(0, \"bmovie\") to the print dialog in an 800 x 600 player: the page draws the stage again at the resolution the sheet needs and hands the host its picture (qorv_player_bench, the test environment's CUPS queue). Lower is better."
figure 14b "Print to the job in the queue, one page" print_job_ms ms print_direct_ms "" \
    "the host printing a picture of the same size on the same queue with Qt Print Support (QPainter on a QPrinter) until the job's document is in the spool; ours from the reader's Print in the dialog until the same. Lower is better."
figure 14c "resolution of the printed page" print_dpi dpi none "an absolute figure" \
    "dots per inch of the sheet of the page's picture as it lies on the A4 sheet (the figure the player logs; pdfimages -list of the job says the same). Higher is better."
figure 15 "book check, movies per second" check_movies_per_s movies/s check_reference_movies_per_s "" \
    "one process per movie playing its first frame in the viewer's player (QORVViewer --check-play with QORV_CHECK_PLAY_MS=0, over the first 6 movies), the way a scanner that starts a player per movie works; ours is the static check in one process (bookfinder + checkBook) over the whole generated collection (the test collection with 300 books more, median of 5). Higher is better."
figure 15b "book check, megabytes per second" check_mb_per_s MB/s check_reference_mb_per_s "" \
    "as 15, in megabytes of movie files read. Higher is better."
figure 15c "book check command, movies per second" check_command_movies_per_s movies/s check_reference_movies_per_s "" \
    "as 15; ours is the whole command, QORVViewer --check --json on the collection, its start-up included (median of 3). Higher is better."

echo
echo "== figures (ratio = ours / reference; $(nproc) cores, load average $load_before at the start," \
    "$(cut -d' ' -f1-3 /proc/loadavg) at the end; $(date -u '+%Y-%m-%d %H:%M UTC'))"
printf '%s\n' "${rows[@]}"
# ---- the variants: the viewer with one setting changed, each figure against the viewer as it is
variant_rows=()
variant() { # suffix, label
    local key line ours base unit name
    variant_rows+=("$2:")
    for spec in "viewer_startup_ms|ms|start-up, launch to first fscommand" "viewer_pss_mb|MB|memory, whole process tree (PSS)" \
        "viewer_popup_ms|ms|pop-up, PopUpForm to its first fscommand" "viewer_popup_pss_mb|MB|memory added by one open pop-up" \
        "viewer_burst_per_s|commands/s|fscommand throughput (higher is better)"; do
        IFS='|' read -r key unit name <<<"$spec"
        ours=$(get "$key$1")
        base=$(get "$key")
        if [ -z "$ours" ] || [ -z "$base" ]; then
            line="not measured (see $results)"
        else
            line=$(awk -v o="$ours" -v r="$base" -v u="$unit" '
                function f(x) { return x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.1f", x) : sprintf("%.2f", x) }
                BEGIN { printf "%s %s (as it is: %s %s) ratio: %s", f(o), u, f(r), u, (r > 0 ? sprintf("%.2f", o / r) : "-") }')
        fi
        variant_rows+=("$(printf '   %-48s %s' "$name:" "$line")")
    done
}
variant @opengl "opengl (QT_QUICK_BACKEND=rhi: the web views drawn with OpenGL, by the driver's rasteriser without a GPU)"
variant @browserfonts "device fonts by the browser (QORV_DEVICE_FONTS=browser: Ruffle's deviceFontRenderer canvas, no font file)"
variant @nogpu "no GPU process (QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu: the web engine composites in software itself)"
variant @nospare "no spare player (QORV_SPARE_PLAYER=off: every pop-up makes a new player, as a book's first pop-up does when its start movie does not name PopUpForm)"
echo
echo "== variants (each figure against the viewer as it is, same run, same rounds)"
printf '%s\n' "${variant_rows[@]}"

echo
echo "references:"
for entry in "${legend[@]}"; do printf '%s\n' "$entry" | fold -s -w 108 | sed '2,$s/^/   /'; done
echo
echo "full outputs: $results"
