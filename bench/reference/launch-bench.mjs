// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and memory from the launch of a process, for the viewer and for Ruffle alone in headless
// Chromium, on the same movie files; the fscommand throughput of the burst movie's warm round in both (for
// the viewer through its main window, to the command's line on its standard error); and the viewer's
// pop-up: "PopUpForm" sent to the pop-up movie's first fscommand, and the memory one open pop-up adds.
//
// node launch-bench.mjs --movies DIR [--viewer PATH] [--chromium PATH] [--engine-page PATH] [--ruffle DIR]
//                       [--rounds N] [--settle-ms N] [--timeout-ms N] [--variants none]
//
// Start-up: from just before the process is spawned to the first fscommand of quiet.swf reaching the
// host (the viewer's command line on its standard error) or the page's script (a request to the web
// server run here). Memory: the whole process tree, summed from /proc, settle-ms after that command.
// Prints readable lines and "value <key> <number> <unit>" lines for bench/run.sh.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, readdirSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, extname, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const options = { rounds: "3", "settle-ms": "3000", "timeout-ms": "120000" };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const rounds = Number(options.rounds);
const settleMs = Number(options["settle-ms"]);
const timeoutMs = Number(options["timeout-ms"]);
const movies = resolve(options.movies);
const here = dirname(fileURLToPath(import.meta.url));

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
// A wait that does not keep the program alive once everything else is done.
const deadline = (ms) => new Promise((done) => setTimeout(done, ms).unref());
const now = () => Number(process.hrtime.bigint()) / 1e6;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const value = (key, number, unit) => console.log(`value ${key} ${number.toFixed(2)} ${unit}`);

// ---- the process tree and its memory
function children(pid) {
    const found = [];
    let tasks = [];
    try {
        tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
        return found;
    }
    for (const task of tasks) {
        try {
            for (const child of readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ")) {
                if (child.trim()) found.push(Number(child));
            }
        } catch {
            // the task ended meanwhile
        }
    }
    return found;
}
function tree(root) {
    const pids = [root];
    for (let i = 0; i < pids.length; ++i) pids.push(...children(pids[i]));
    return pids;
}
function kbField(file, name) {
    try {
        const line = readFileSync(file, "utf8").split("\n").find((l) => l.startsWith(name));
        return line ? Number(line.substring(name.length).trim().split(/\s+/)[0]) : 0;
    } catch {
        return 0;
    }
}
function memory(root) {
    const pids = tree(root);
    let rss = 0;
    let pss = 0;
    for (const pid of pids) {
        rss += kbField(`/proc/${pid}/status`, "VmRSS:");
        pss += kbField(`/proc/${pid}/smaps_rollup`, "Pss:");
    }
    return { processes: pids.length, rssMb: rss / 1024, pssMb: pss / 1024 };
}

// Ends a process we started and every process below it, by their ids.
async function end(child) {
    const pids = tree(child.pid);
    const exited = new Promise((done) => (child.exitCode !== null ? done() : child.once("exit", done)));
    try {
        process.kill(child.pid, "SIGTERM");
    } catch {
        // already gone
    }
    await Promise.race([exited, sleep(3000)]);
    for (const pid of pids) {
        try {
            process.kill(pid, "SIGKILL");
        } catch {
            // already gone
        }
    }
}

// ---- one launch: spawn, wait for the first command, settle, measure memory, end
async function launch(name, command, args, env, firstCommand, extra = async () => {}) {
    const started = now();
    const child = spawn(command, args, { env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    const result = await new Promise((done) => {
        const timer = setTimeout(() => done({ error: `no first command within ${timeoutMs} ms` }), timeoutMs);
        firstCommand(child, (text) => {
            stderr += text;
        }).then(
            (at) => {
                clearTimeout(timer);
                done({ ms: at - started });
            },
            (error) => {
                clearTimeout(timer);
                done({ error: String(error) });
            });
        child.on("exit", (code) => done({ error: `exited with ${code} before the first command` }));
    });
    if (!result.error) {
        await sleep(settleMs);
        result.memory = memory(child.pid);
        Object.assign(result, await extra());
    } else {
        result.error += "; standard error ends: " + stderr.slice(-400).replace(/\s+/g, " ");
    }
    await end(child);
    return result;
}

function report(name, results, keyPrefix, suffix = "") {
    const good = results.filter((r) => !r.error);
    if (good.length === 0) {
        console.log(`${name}: failed: ${results[0].error}`);
        return;
    }
    const startup = median(good.map((r) => r.ms));
    const pss = median(good.map((r) => r.memory.pssMb));
    const rss = median(good.map((r) => r.memory.rssMb));
    console.log(`${name}: launch to first fscommand ${good.map((r) => r.ms.toFixed(0)).join(", ")} ms ` +
        `(median ${startup.toFixed(0)} ms of ${good.length})`);
    console.log(`${name}: ${settleMs} ms later, ${good[0].memory.processes} processes, ` +
        `PSS sum ${pss.toFixed(0)} MB, RSS sum ${rss.toFixed(0)} MB (medians)`);
    for (const r of results.filter((r) => r.error)) console.log(`${name}: one launch failed: ${r.error}`);
    value(`${keyPrefix}_startup_ms${suffix}`, startup, "ms");
    value(`${keyPrefix}_pss_mb${suffix}`, pss, "MB");
    value(`${keyPrefix}_rss_mb${suffix}`, rss, "MB");
}

// ---- the viewer
// Calls onLine(the line's first 200 characters, the time its end arrived) for each line of a stream,
// without turning megabytes of long lines into text.
function lineWatcher(stream, onLine) {
    let head = "";
    stream.on("data", (chunk) => {
        const at = now();
        let from = 0;
        for (;;) {
            const end = chunk.indexOf(10, from);
            const stop = end < 0 ? chunk.length : end;
            if (head.length < 200) head += chunk.toString("utf8", from, Math.min(stop, from + 200 - head.length));
            if (end < 0) break;
            onLine(head, at);
            head = "";
            from = end + 1;
        }
    });
}

// Starts the viewer with args in cwd; waitLine(pattern) gives the time the first line matching pattern
// arrived (patterns are registered before the lines can come: pass them all in `patterns`).
async function runViewer(args, cwd, patterns, body, variantEnv = {}) {
    const env = { ...process.env, QTWEBENGINE_DISABLE_SANDBOX: "1", ...variantEnv };
    const started = now();
    const child = spawn(options.viewer, args, { cwd, env, stdio: ["ignore", "ignore", "pipe"] });
    const seen = new Map();
    const waiting = new Map();
    const counts = new Map();
    const countsAt = new Map(); // name -> the counts when it was first seen
    let tail = "";
    lineWatcher(child.stderr, (head, at) => {
        tail = (tail + head + "\n").slice(-1500);
        for (const [name, pattern] of Object.entries(patterns)) {
            if (!pattern.test(head)) continue;
            counts.set(name, (counts.get(name) || 0) + 1);
            if (seen.has(name)) continue;
            seen.set(name, at);
            countsAt.set(name, new Map(counts));
            if (waiting.has(name)) waiting.get(name)(at);
        }
    });
    let exitCode = null;
    const exited = new Promise((done) => child.on("exit", (code) => { exitCode = code; done(); }));
    const waitLine = (name) => seen.has(name) ? Promise.resolve(seen.get(name)) :
        Promise.race([
            new Promise((done) => waiting.set(name, done)),
            exited.then(() => { throw new Error(`exited with ${exitCode} before ${name}`); }),
            deadline(timeoutMs).then(() => { throw new Error(`no ${name} within ${timeoutMs} ms`); }),
        ]);
    try {
        const countAt = (when, name) => countsAt.get(when)?.get(name) || 0;
        return await body({ child, started, waitLine, countAt });
    } catch (error) {
        return { error: String(error.message || error) + "; standard error ends: " + tail.slice(-400).replace(/\s+/g, " ") };
    } finally {
        await end(child);
    }
}

const mainLine = (command, args) =>
    new RegExp("^\\[TPlayerForm::FlashPlayerFSCommand\\] COMMAND: " + command + " {3}ARGS: " + (args ?? ""));
const popUpLine = (command) => new RegExp("^\\[TChildForm::ShockwaveFlash1FSCommand\\] COMMAND: " + command + " {3}");

async function measureViewer(variant) {
    const { label, suffix, env } = variant;
    const results = [];
    for (let round = 0; round < rounds; ++round) {
        results.push(await runViewer(["-p", join(movies, "quiet.swf")], movies, { ready: mainLine("ready") },
            async ({ child, started, waitLine }) => {
                const at = await waitLine("ready");
                await sleep(settleMs);
                return { ms: at - started, memory: memory(child.pid) };
            }, env));
    }
    report(`viewer${label} (QORVViewer -p quiet.swf)`, results, "viewer", suffix);

    // The warm round of burst.swf, through the main window's dispatch to its debug line.
    const bursts = [];
    for (let round = 0; round < rounds; ++round) {
        const r = await runViewer(["-p", join(movies, "burst.swf")], movies,
            { start: mainLine("start", "1$"), big: mainLine("big", "\\d"), done: mainLine("done", "1$") },
            async ({ waitLine, countAt }) => {
                const start = await waitLine("start");
                const done = await waitLine("done");
                return { ms: done - start, count: countAt("done", "big") - countAt("start", "big") };
            }, env);
        if (r.error) console.log(`viewer${label} (burst.swf): one launch failed: ${r.error}`);
        else bursts.push(r);
    }
    if (bursts.length > 0) {
        const ms = median(bursts.map((b) => b.ms));
        console.log(`viewer${label} (QORVViewer -p burst.swf, warm round to the debug line): ${bursts[0].count} x 50 KB ` +
            `in ${bursts.map((b) => b.ms.toFixed(0)).join(", ")} ms (median ${ms.toFixed(0)} ms) = ` +
            `${(bursts[0].count * 1000 / ms).toFixed(0)} commands/s`);
        value("viewer_burst_per_s" + suffix, (bursts[0].count * 1000) / ms, "commands/s");
    }

    // popper.swf: "ready", then 5 s later "function" PopUpForm of _Page_img/contents/popup.swf (found
    // relative to the current folder, the movies' folder).
    const popUps = [];
    for (let round = 0; round < rounds; ++round) {
        const r = await runViewer(["-p", join(movies, "popper.swf")], movies,
            { ready: mainLine("ready"), popUp: mainLine("function", "PopUpForm@@@"), popUpReady: popUpLine("ready") },
            async ({ child, waitLine }) => {
                await waitLine("ready");
                await sleep(Math.min(settleMs, 3500));
                const before = memory(child.pid);
                const sent = await waitLine("popUp");
                const first = await waitLine("popUpReady");
                await sleep(settleMs);
                const after = memory(child.pid);
                return { ms: first - sent, addedPssMb: after.pssMb - before.pssMb, processes: after.processes - before.processes };
            }, env);
        if (r.error) console.log(`viewer${label} (popper.swf): one launch failed: ${r.error}`);
        else popUps.push(r);
    }
    if (popUps.length > 0) {
        const ms = median(popUps.map((p) => p.ms));
        const added = median(popUps.map((p) => p.addedPssMb));
        console.log(`viewer${label} (QORVViewer -p popper.swf): "PopUpForm" to the pop-up movie's first fscommand ` +
            `${popUps.map((p) => p.ms.toFixed(0)).join(", ")} ms (median ${ms.toFixed(0)} ms); PSS added by the open ` +
            `pop-up ${popUps.map((p) => p.addedPssMb.toFixed(0)).join(", ")} MB (median ${added.toFixed(0)} MB), ` +
            `${popUps[0].processes} more processes`);
        value("viewer_popup_ms" + suffix, ms, "ms");
        value("viewer_popup_pss_mb" + suffix, added, "MB");
    }
}

// The viewer as it is, then each variant: the same figures with one setting changed through the
// environment, keys ending in "@<variant>".
const variants = [
    { label: "", suffix: "", env: {} },
    // The web views drawn with OpenGL (on a machine without a graphics card: the driver's software
    // rasteriser), as the viewer did before it chose Qt Quick's software scene graph there.
    { label: " [opengl]", suffix: "@opengl", env: { QT_QUICK_BACKEND: "rhi" } },
    // Device text drawn by the browser's own fonts instead of the Korean font handed to every player.
    { label: " [device fonts by the browser]", suffix: "@browserfonts", env: { QORV_DEVICE_FONTS: "browser" } },
    // The web engine without its GPU process: Chromium composites the pages in software itself.
    { label: " [no gpu process]", suffix: "@nogpu", env: { QTWEBENGINE_CHROMIUM_FLAGS: "--disable-gpu" } },
    // No player kept ready for pop-ups: each pop-up makes a new one, as a book's first pop-up does when
    // its start movie does not name the pop-up command.
    { label: " [no spare player]", suffix: "@nospare", env: { QORV_SPARE_PLAYER: "off" } },
];
if (options.viewer) {
    for (const variant of variants) {
        if (options.variants === "none" && variant.suffix) continue;
        await measureViewer(variant);
    }
}

// ---- Ruffle alone: in headless Chromium, and in the viewer's own web engine (--engine-page, a bare view)
if ((options.chromium || options["engine-page"]) && options.ruffle) {
    const ruffle = resolve(options.ruffle);
    const waiting = new Map(); // run -> resolve(fields, time)
    const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".swf": "application/x-shockwave-flash" };
    const server = createServer((request, response) => {
        const url = new URL(request.url, "http://127.0.0.1");
        if (url.pathname === "/report") {
            const at = now();
            const fields = Object.fromEntries(url.searchParams);
            const key = `${fields.run}:${fields.event}`;
            if (waiting.has(key)) waiting.get(key)({ fields, at });
            if (fields.event === "failed" && waiting.has(`${fields.run}:first`)) {
                waiting.get(`${fields.run}:first`)({ fields, at });
            }
            response.writeHead(204).end();
            return;
        }
        let file = null;
        if (url.pathname.startsWith("/ruffle/")) file = join(ruffle, url.pathname.substring(8));
        else if (url.pathname.startsWith("/movies/")) file = join(movies, url.pathname.substring(8));
        else if (url.pathname === "/ruffle-alone.html" || url.pathname === "/ruffle-alone.js") file = join(here, url.pathname);
        if (!file || file.includes("..") || !existsSync(file)) {
            response.writeHead(404).end();
            return;
        }
        // Cacheable, so that a browser profile that played a movie before may reuse what it kept (Chromium
        // keeps the compiled code of a WebAssembly module fetched from http).
        response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream",
            "Cache-Control": "max-age=86400" });
        response.end(readFileSync(file));
    });
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    const port = server.address().port;
    const expect = (run, event) => new Promise((done) => waiting.set(`${run}:${event}`, done));
    let runs = 0;
    const chromiumArgs = (profile, movie, run) => [
        "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required",
        `--user-data-dir=${profile}`, "--window-size=800,600",
        `http://127.0.0.1:${port}/ruffle-alone.html?movie=${movie}&run=${run}`,
    ];
    const url = (movie, run) => `http://127.0.0.1:${port}/ruffle-alone.html?movie=${movie}&run=${run}`;
    const browsers = [];
    if (options.chromium) {
        browsers.push({ key: "chromium", name: "headless Chromium", temporaryProfile: true,
            command: options.chromium, args: (profile, movie, run) => chromiumArgs(profile, movie, run), env: () => process.env });
    }
    if (options["engine-page"]) {
        // Off the record unless given a profile to keep (QORV_ENGINE_PROFILE, bench/player/EnginePage.cpp).
        browsers.push({ key: "engine", name: "the viewer's web engine, a bare view", temporaryProfile: false,
            command: options["engine-page"], args: (profile, movie, run) => [url(movie, run)],
            env: (profile) => ({ ...process.env, QTWEBENGINE_DISABLE_SANDBOX: "1",
                ...(profile ? { QORV_ENGINE_PROFILE: profile } : {}) }) });
    }
    for (const browser of browsers) {
        const browse = async (movie, extra, keptProfile) => {
            const run = String(++runs);
            const profile = keptProfile ??
                (browser.temporaryProfile ? mkdtempSync(join(tmpdir(), "ruffle-alone-profile.")) : null);
            const first = expect(run, "first");
            const done = expect(run, "done");
            const result = await launch(browser.key, browser.command, browser.args(profile, movie, run), browser.env(profile),
                (child, keep) => {
                    child.stderr.on("data", (chunk) => keep(chunk.toString()));
                    return first.then(({ fields, at }) => {
                        if (fields.event === "failed") throw new Error("Ruffle could not load the movie: " + fields.error);
                        return at;
                    });
                }, () => (extra ? extra(done) : {}));
            if (profile && !keptProfile) rmSync(profile, { recursive: true, force: true });
            return result;
        };
        const results = [];
        for (let round = 0; round < rounds; ++round) results.push(await browse("quiet.swf"));
        report(`Ruffle alone (${browser.name}, quiet.swf)`, results, browser.key);
        // The same, in one profile that played the movie once before: what the browser's caches give.
        const kept = mkdtempSync(join(tmpdir(), "ruffle-alone-profile."));
        await browse("quiet.swf", null, kept);
        const again = [];
        for (let round = 0; round < rounds; ++round) again.push(await browse("quiet.swf", null, kept));
        rmSync(kept, { recursive: true, force: true });
        report(`Ruffle alone (${browser.name}, quiet.swf, a profile that played it before)`, again, `${browser.key}_warm`);

        const bursts = [];
        for (let round = 0; round < rounds; ++round) {
            const r = await browse("burst.swf", async (done) => {
                const answer = await Promise.race([done, deadline(timeoutMs).then(() => null)]);
                return answer ? { burst: answer.fields } : { burstError: "no done report" };
            });
            if (r.burst) bursts.push({ ms: Number(r.burst.ms), count: Number(r.burst.count), chars: Number(r.burst.chars) });
        }
        if (bursts.length > 0) {
            const ms = median(bursts.map((b) => b.ms));
            const count = bursts[0].count;
            console.log(`Ruffle alone (${browser.name}, burst.swf): ${count} x ${(bursts[0].chars / count / 1024).toFixed(0)} KB ` +
                `fscommands in ${bursts.map((b) => b.ms.toFixed(0)).join(", ")} ms (median ${ms.toFixed(0)} ms) = ` +
                `${(count * 1000 / ms).toFixed(0)} commands/s`);
            value(`${browser.key}_burst_per_s`, (count * 1000) / ms, "commands/s");
        } else {
            console.log(`Ruffle alone (${browser.name}, burst.swf): no burst finished`);
        }
    }
    server.close();
}
process.exit(0);
