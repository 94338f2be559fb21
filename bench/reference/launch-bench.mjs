// Start-up and memory from the launch of a process, for the viewer and for Ruffle alone in headless
// Chromium, on the same movie files; and Chromium's fscommand throughput on the burst movie.
//
// node launch-bench.mjs --movies DIR [--viewer PATH] [--chromium PATH --ruffle DIR] [--rounds N]
//                       [--settle-ms N] [--timeout-ms N]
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

function report(name, results, keyPrefix) {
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
    value(`${keyPrefix}_startup_ms`, startup, "ms");
    value(`${keyPrefix}_pss_mb`, pss, "MB");
    value(`${keyPrefix}_rss_mb`, rss, "MB");
}

// ---- the viewer
if (options.viewer) {
    const results = [];
    const env = { ...process.env, QTWEBENGINE_DISABLE_SANDBOX: "1" };
    for (let round = 0; round < rounds; ++round) {
        results.push(await launch("viewer", options.viewer, ["-p", join(movies, "quiet.swf")], env,
            (child, keep) => new Promise((done) => {
                let text = "";
                child.stderr.on("data", (chunk) => {
                    const at = now();
                    keep(chunk.toString());
                    text += chunk.toString();
                    if (/COMMAND: ready\b/.test(text)) done(at);
                    if (text.length > 1 << 20) text = text.slice(-4096);
                });
            })));
    }
    report("viewer (QORVViewer -p quiet.swf)", results, "viewer");
}

// ---- Ruffle alone in headless Chromium
if (options.chromium) {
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
        response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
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
    const browse = async (movie, extra) => {
        const run = String(++runs);
        const profile = mkdtempSync(join(tmpdir(), "ruffle-alone-profile."));
        const first = expect(run, "first");
        const done = expect(run, "done");
        const result = await launch("chromium", options.chromium, chromiumArgs(profile, movie, run), process.env,
            (child, keep) => {
                child.stderr.on("data", (chunk) => keep(chunk.toString()));
                return first.then(({ fields, at }) => {
                    if (fields.event === "failed") throw new Error("Ruffle could not load the movie: " + fields.error);
                    return at;
                });
            }, () => (extra ? extra(done) : {}));
        rmSync(profile, { recursive: true, force: true });
        return result;
    };
    const results = [];
    for (let round = 0; round < rounds; ++round) results.push(await browse("quiet.swf"));
    report("Ruffle alone (headless Chromium, quiet.swf)", results, "chromium");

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
        console.log(`Ruffle alone (headless Chromium, burst.swf): ${count} x ${(bursts[0].chars / count / 1024).toFixed(0)} KB ` +
            `fscommands in ${bursts.map((b) => b.ms.toFixed(0)).join(", ")} ms (median ${ms.toFixed(0)} ms) = ` +
            `${(count * 1000 / ms).toFixed(0)} commands/s`);
        value("chromium_burst_per_s", (count * 1000) / ms, "commands/s");
    } else {
        console.log("Ruffle alone (headless Chromium, burst.swf): no burst finished");
    }
    server.close();
}
process.exit(0);
