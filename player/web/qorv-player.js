// SPDX-License-Identifier: GPL-3.0-or-later
// The page side of the player. The host posts batches of operations (load a movie, set and get variables,
// call movie functions, stop); they run here one after the other, each in its own task, never inside one of
// Ruffle's callbacks (Ruffle cannot be re-entered from there). fscommands go back to the host in the order
// the movie sent them.
"use strict";

window.qorv = (() => {
    const bootTimeoutMs = 60000;
    let host = null;
    const queue = [];
    let runScheduled = false;
    let running = false;
    let movie = null; // { element, api, state: "booting" | "playing" | "failed", book, bookRuns }
    let outbox = [];
    let outboxChars = 0;
    let outboxScheduled = false;

    function log(text) {
        if (host) host.message(text);
    }

    // ---- the movie's trace() output and Ruffle's warnings, for authors, when the host asks for them (the
    // page's address says so). Lines go to the host as they come, batched per task like fscommands.
    const tracing = new URLSearchParams(location.search).get("trace") === "1";
    let traceBox = [];
    let traceScheduled = false;
    function flushTraces() {
        traceScheduled = false;
        if (traceBox.length === 0 || !host) return;
        const batch = traceBox;
        traceBox = [];
        host.traces(batch);
    }
    function traced(text) {
        traceBox.push(text);
        if (!traceScheduled) {
            traceScheduled = true;
            queueMicrotask(flushTraces);
        }
    }
    if (tracing) {
        // Ruffle's log writes to the console, styled: "%cWARN%c core/src/file.rs:12%c message", then one style
        // argument for each %c. Its warnings about the book (not those of the bootstrap) go out with the traces.
        const styled = /^%c(WARN|ERROR)%c [^ ]*%c /;
        for (const level of ["log", "warn", "error"]) {
            const original = console[level].bind(console);
            console[level] = (...args) => {
                if (typeof args[0] === "string" && movie && movie.bookRuns) {
                    const found = styled.exec(args[0]);
                    if (found) traced(found[1] + " " + args[0].substring(found[0].length));
                }
                original(...args);
            };
        }
    }

    // ---- files: Ruffle's fetches of file:// and of this page's own scheme go to the host through XHR,
    // because this web engine cannot fetch() a custom scheme. The response keeps the URL the movie asked
    // for, so the movie sees its own file:// address as its _url.
    const realFetch = window.fetch.bind(window);
    // Every player page is of the same origin; this page's URLs start with its own first path segment.
    const ownPrefix = location.pathname.substring(0, location.pathname.indexOf("/", 1));
    function servedUrl(url) {
        const own = location.protocol + "//" + location.host + ownPrefix;
        if (url.protocol === "file:") return own + url.pathname;
        if (url.protocol === location.protocol && url.host === location.host && url.pathname.startsWith(ownPrefix + "/")) {
            return own + url.pathname.substring(ownPrefix.length);
        }
        return null;
    }
    function xhr(method, target, body) {
        return new Promise((resolve) => {
            const request = new XMLHttpRequest();
            request.open(method, target);
            request.responseType = "arraybuffer";
            request.onload = () => resolve(request);
            request.onerror = () => resolve(null);
            request.send(body);
        });
    }
    function succeeded(answer) {
        return answer && answer.response && (answer.status === 0 || answer.status === 200);
    }

    // Files that do not change while the program runs: the fonts, read again by every new movie, and the
    // player's own files beside this page (the bootstrap movie, Ruffle's engine). Each is asked of the host
    // once; the page asks for the bootstrap movie and the engine the moment it runs, while the host and the
    // page are still getting ready, and starts compiling the engine then.
    const lasting = new Map(); // served URL -> promise of the host's answer
    const playerFolder = location.protocol + "//" + location.host + location.pathname.substring(0, location.pathname.lastIndexOf("/") + 1);
    function isLasting(target) {
        return /\.(ttf|otf)$/i.test(target) ||
            (target.startsWith(playerFolder) && /^(qorv-bootstrap\.swf|[^/]+\.wasm)$/.test(target.substring(playerFolder.length)));
    }
    function lastingAnswer(target) {
        let answer = lasting.get(target);
        if (answer === undefined) {
            answer = xhr("GET", target, null).then((got) => {
                if (!succeeded(got)) lasting.delete(target); // asked again next time
                return got;
            });
            lasting.set(target, answer);
        }
        return answer;
    }
    let engineModule = null; // the engine compiled ahead, for the WebAssembly hook below
    let engineFetched = false; // Ruffle has asked for the engine and instantiates it next
    const engineUrl = typeof window.qorvEngineFile === "string" ? playerFolder + window.qorvEngineFile : null;
    if (engineUrl) {
        engineModule = lastingAnswer(engineUrl).then((answer) => {
            if (!succeeded(answer)) throw new Error("the engine could not be read");
            return WebAssembly.compile(answer.response);
        });
        engineModule.catch(() => {}); // Ruffle then loads the engine itself and reports what fails
        lastingAnswer(playerFolder + "qorv-bootstrap.swf");
    }
    for (const font of new URLSearchParams(location.search).getAll("font")) {
        try {
            const target = servedUrl(new URL(font));
            if (target !== null && isLasting(target)) lastingAnswer(target);
        } catch (e) {
            // not a URL: Ruffle reports the font it cannot read
        }
    }

    // The host's answer as Ruffle expects a fetch's: a file or a web page that could not be read is "not
    // found", which the movie hears of as a failed load.
    function responseOf(answer, url) {
        let response;
        if (succeeded(answer)) {
            response = new Response(answer.response, {
                status: 200,
                headers: {
                    "Content-Type": answer.getResponseHeader("Content-Type") || "application/octet-stream",
                    "Content-Length": String(answer.response.byteLength),
                },
            });
        } else {
            response = new Response(null, { status: 404, statusText: "Not Found" });
        }
        Object.defineProperty(response, "url", { value: url });
        return response;
    }

    // ---- the web: the movies' reads of http and https go to the host, which makes them without the
    // cross-origin checks this page's origin would meet (the movies' own player had none for local
    // movies). The web engine cannot hand the host a request's body, so a POST's body goes over the web
    // channel first and the request names it by the token the host gave back.
    const networkUrl = location.protocol + "//" + location.host + ownPrefix + "/.qorv-net";
    function base64(buffer) {
        const bytes = new Uint8Array(buffer);
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return btoa(text);
    }
    function keepBody(buffer) {
        return new Promise((resolve) => {
            if (!host) resolve("");
            else host.keepBody(base64(buffer), resolve);
        });
    }
    async function readWeb(request) {
        const query = new URLSearchParams();
        query.set("url", request.url);
        query.set("method", request.method);
        const headers = [];
        request.headers.forEach((value, name) => headers.push([name, value]));
        query.set("headers", JSON.stringify(headers));
        if (request.method !== "GET" && request.method !== "HEAD") {
            const body = await request.arrayBuffer();
            if (body.byteLength > 0) {
                const token = await keepBody(body);
                if (!token) return responseOf(null, request.url);
                query.set("body", token);
            }
        }
        return responseOf(await xhr("GET", networkUrl + "?" + query.toString(), null), request.url);
    }

    window.fetch = async function (input, init) {
        let request;
        try {
            request = new Request(input, init);
        } catch (e) {
            return realFetch(input, init);
        }
        const url = new URL(request.url);
        const target = servedUrl(url);
        if (target === null) {
            return url.protocol === "http:" || url.protocol === "https:" ? readWeb(request) : realFetch(request);
        }
        const body = request.method === "GET" || request.method === "HEAD" ? null : await request.arrayBuffer();
        let answer;
        if (request.method !== "POST" && isLasting(target)) {
            answer = await lastingAnswer(target);
            // The engine is read once per page; its bytes need not stay once handed over.
            if (target === engineUrl) {
                lasting.delete(target);
                engineFetched = true;
            }
        } else {
            answer = await xhr(request.method === "HEAD" ? "GET" : request.method, target, body);
        }
        return responseOf(answer, request.url);
    };

    // ---- links: Ruffle opens a movie's link with window.open, with a form it sends, or by navigating this
    // page. Each goes to the host instead, which opens it in the reader's programs or refuses it; the page
    // itself never leaves (the host also refuses every navigation it did not start).
    function openLink(url) {
        if (host) host.openLink(String(url));
    }
    function absolute(url) {
        try {
            return new URL(String(url ?? ""), document.baseURI).href;
        } catch (e) {
            return String(url ?? "");
        }
    }
    window.open = function (url) {
        openLink(absolute(url));
        return null;
    };
    // A link with variables (getURL with "GET" or "POST"): its fields go in the address's query, as a
    // browser sends a GET form. The reader's browser is handed an address, never a body.
    HTMLFormElement.prototype.submit = function () {
        const fields = new URLSearchParams();
        for (const input of this.querySelectorAll("input")) {
            if (input.name) fields.append(input.name, input.value);
        }
        const action = this.getAttribute("action") || "";
        const get = (this.getAttribute("method") || "get").toLowerCase() === "get";
        this.remove();
        let target;
        try {
            target = new URL(action, document.baseURI);
        } catch (e) {
            openLink(action);
            return;
        }
        const query = fields.toString();
        if (get) target.search = query;
        else if (query) target.search = target.search ? target.search.substring(1) + "&" + query : query;
        openLink(target.href);
    };
    if (window.navigation) {
        window.navigation.addEventListener("navigate", (event) => {
            if (!event.cancelable || event.hashChange) return;
            event.preventDefault();
            openLink(event.destination.url);
        });
    }

    // ---- local shared objects: Ruffle keeps them in window.localStorage (the object's name as the key,
    // its .sol file in base64 as the value), reading on getLocal() and writing on flush() and when the movie
    // unloads. This profile keeps nothing on disk, so the page puts the host in the storage's place: each
    // read and write waits for the host's answer, as Flash's did, so that a flush() that returns true is
    // on the medium, and a page opened later (a pop-up) reads what the other pages wrote.
    const sharedObjectsUrl = location.protocol + "//" + location.host + ownPrefix + "/.qorv-shared-objects";
    // A question to the host that the page waits for: the answer's text, or null when it failed.
    function askAndWait(url) {
        try {
            const request = new XMLHttpRequest();
            request.open("GET", url, false);
            request.send(null);
            return request.status === 200 || request.status === 0 ? request.responseText : null;
        } catch (e) {
            return null;
        }
    }
    function askHost(query) {
        return askAndWait(sharedObjectsUrl + "?" + query);
    }
    const sharedObjects = new Proxy({}, {
        get(target, key) {
            if (typeof key !== "string") return undefined;
            const sol = askHost("op=get&key=" + encodeURIComponent(key));
            return sol === null ? undefined : sol;
        },
        set(target, key, value) {
            if (typeof key !== "string") return false;
            // false makes Ruffle's write fail, and the movie's flush() return false
            return askHost("op=put&key=" + encodeURIComponent(key) + "&value=" + encodeURIComponent(String(value))) === "1";
        },
        deleteProperty(target, key) {
            if (typeof key === "string") askHost("op=delete&key=" + encodeURIComponent(key));
            return true;
        },
    });
    Object.defineProperty(window, "localStorage", { configurable: true, get: () => sharedObjects });

    // ---- while a movie starts the page says so (in the words the host put in the page's address), rather
    // than showing an empty area
    function showLoading(shown) {
        const box = document.getElementById("loading");
        if (box) box.classList.toggle("hidden", !shown);
    }

    // ---- problems shown instead of a movie
    function showProblem(text) {
        showLoading(false);
        const box = document.getElementById("problem");
        box.textContent = text;
        box.style.display = "block";
    }
    function hideProblem() {
        document.getElementById("problem").style.display = "none";
    }
    function missing(file) {
        if (!host) return; // told again once the channel is up
        const text = "The player's files are incomplete: " + file + " could not be loaded.";
        showProblem(text);
        log(text);
    }

    // ---- the engine's memory. Ruffle's allocator grows the WebAssembly memory by what each allocation needs,
    // and this web engine answers every growth with a full garbage collection of the page. A movie that
    // builds much data in one frame (a thousand texts of 50 KB) met one collection per text, 2-4 ms each.
    // When the memory has grown, the page hands the allocator room to grow into at once (one block, half the
    // memory's size, allocated and freed), so that collections come as the memory grows by half, not by
    // each allocation. The room is address space: the allocator writes only at the block's two ends.
    const roomLimitBytes = 64 * 1024 * 1024;
    const memoryLimitBytes = 1024 * 1024 * 1024;
    let engine = null; // the exports of Ruffle's module: its memory and allocator
    let engineMemoryBytes = 0;
    const realInstantiate = WebAssembly.instantiate;
    // Ruffle's engine, when the page compiled it ahead: instantiated from that module, not compiled again.
    // Ruffle instantiates the engine right after fetching it, from a response of its own that wraps ours.
    async function instantiateEngine(imports) {
        if (!engineModule || !engineFetched) return null;
        engineFetched = false;
        try {
            const module = await engineModule;
            return { module, instance: await realInstantiate(module, imports) };
        } catch (e) {
            return null; // compiled as Ruffle asks, and its errors reported as Ruffle reports them
        }
    }
    for (const name of ["instantiate", "instantiateStreaming"]) {
        const instantiate = WebAssembly[name];
        WebAssembly[name] = async function (...args) {
            const result = (name === "instantiateStreaming" && (await instantiateEngine(args[1]))) ||
                (await instantiate.apply(this, args));
            const exports = (result.instance || result).exports;
            if (exports && exports.memory instanceof WebAssembly.Memory &&
                typeof exports.__wbindgen_malloc === "function" && typeof exports.__wbindgen_free === "function") {
                engine = exports;
                engineMemoryBytes = exports.memory.buffer.byteLength;
            }
            return result;
        };
    }
    function makeRoomIfMemoryGrew() {
        if (engine === null) return;
        const size = engine.memory.buffer.byteLength;
        if (size === engineMemoryBytes) return;
        const room = Math.min(Math.floor(size / 2), roomLimitBytes);
        if (size + room <= memoryLimitBytes) {
            try {
                const block = engine.__wbindgen_malloc(room, 8);
                engine.__wbindgen_free(block, room, 8);
            } catch (e) {
                engine = null;
                log("The player's memory could not be extended: " + e);
                return;
            }
        }
        engineMemoryBytes = engine.memory.buffer.byteLength;
    }

    // ---- fscommands, batched per task: a burst from one frame crosses to the host as one message
    function flushOutbox() {
        outboxScheduled = false;
        if (outbox.length === 0 || !host) return;
        const batch = outbox;
        outbox = [];
        outboxChars = 0;
        host.fsCommands(batch);
    }
    function onFSCommand(command, args) {
        makeRoomIfMemoryGrew();
        outbox.push(String(command ?? ""), String(args ?? ""));
        outboxChars += outbox[outbox.length - 2].length + outbox[outbox.length - 1].length;
        // A long burst goes in parts of about a megabyte: sending the text costs more per byte the longer
        // one message is (50 MB in 4 MB messages took 0.8 s to send here, in 1 MB messages 0.6 s), and the
        // host starts on the first part while the movie makes the next.
        if (outboxChars > 1024 * 1024) {
            flushOutbox();
        } else if (!outboxScheduled) {
            outboxScheduled = true;
            // Runs as soon as Ruffle's frame returns: everything the frame sent goes as one message.
            queueMicrotask(flushOutbox);
        }
        return true;
    }

    // ---- printing: what the movie prints is taken from the player's picture of the stage, drawn once more
    // at the resolution the paper needs (the engine draws at the device pixel ratio it reads each frame,
    // which the page raises for one frame), and goes to the host as PNG pictures, one a page.
    const maxCapturePixels = 36 * 1024 * 1024;
    let printJob = null; // the pages of a PrintJob between a start() that answered true and send()
    let capturing = false;

    function movieCanvas() {
        const root = movie && movie.element && movie.element.shadowRoot;
        return root ? root.querySelector("canvas") : null;
    }
    function stageNumber(name) {
        const value = Number(callMovie("__qorv_get", name));
        return Number.isFinite(value) ? value : 0;
    }
    // How the engine lays the movie's stage out on the canvas: canvas pixels per stage pixel and where the
    // stage's corner is, as its scale mode and alignment say.
    function stageLayout(canvas, ratio) {
        const stageWidth = movie.stageWidth || stageNumber("Stage.width");
        const stageHeight = movie.stageHeight || stageNumber("Stage.height");
        const mode = String(callMovie("__qorv_get", "Stage.scaleMode") || "showAll").toLowerCase();
        const align = String(callMovie("__qorv_get", "Stage.align") || "").toUpperCase();
        const width = canvas.clientWidth * ratio;
        const height = canvas.clientHeight * ratio;
        let sx = width / stageWidth;
        let sy = height / stageHeight;
        if (mode === "noscale") sx = sy = ratio;
        else if (mode === "showall") sx = sy = Math.min(sx, sy);
        else if (mode === "noborder") sx = sy = Math.max(sx, sy);
        const spareX = width - stageWidth * sx;
        const spareY = height - stageHeight * sy;
        return {
            stageWidth, stageHeight, sx, sy,
            x: align.includes("L") ? 0 : align.includes("R") ? spareX : spareX / 2,
            y: align.includes("T") ? 0 : align.includes("B") ? spareY : spareY / 2,
        };
    }
    function levelOf(target) {
        const text = String(target ?? "");
        if (/^\d+$/.test(text)) return "_level" + text;
        return text;
    }
    // A page's rectangle on the stage: the stage for a level printed whole, else where the clip (or the
    // part of it the movie named) shows.
    function pageRectangle(page, layout) {
        const stage = [0, 0, layout.stageWidth, layout.stageHeight];
        const target = levelOf(page.target);
        const isLevel = /^_level\d+$/.test(target);
        if (page.job ? !(page.area && typeof page.area === "object") : isLevel && page.area === "movie") return stage;
        const found = callMovie("__qorv_bounds", target, page.job ? page.area : null);
        if (!Array.isArray(found) || found.length !== 4 || !found.every(Number.isFinite)) return null;
        const [xMin, yMin, xMax, yMax] = found;
        if (!(xMax > xMin && yMax > yMin)) return null;
        return [xMin, yMin, xMax, yMax];
    }
    function nextFrame() {
        return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    }
    // The device pixel ratio the engine reads each frame, raised for a zoomed stage (so that it stays sharp)
    // and for the frame a print is taken from. The page's own property is put back when neither is on.
    const ratioScales = { zoom: 1, capture: 1 };
    const nativeRatio = (() => {
        for (let owner = window; owner; owner = Object.getPrototypeOf(owner)) {
            const descriptor = Object.getOwnPropertyDescriptor(owner, "devicePixelRatio");
            if (descriptor) return { owner, descriptor };
        }
        return null;
    })();
    function realRatio() {
        if (!nativeRatio) return 1;
        const { descriptor } = nativeRatio;
        const value = descriptor.get ? descriptor.get.call(window) : descriptor.value;
        return Number(value) > 0 ? Number(value) : 1;
    }
    function setRatio(kind, scale) {
        ratioScales[kind] = scale;
        const total = ratioScales.zoom * ratioScales.capture;
        if (total !== 1) {
            Object.defineProperty(window, "devicePixelRatio", { configurable: true, get: () => realRatio() * total });
        } else if (nativeRatio && nativeRatio.owner === window) {
            Object.defineProperty(window, "devicePixelRatio", nativeRatio.descriptor);
        } else {
            delete window.devicePixelRatio;
        }
    }
    function ratioBound(canvas, base) {
        return Math.sqrt(maxCapturePixels / Math.max(1, canvas.clientWidth * canvas.clientHeight * base * base));
    }
    // Draws the stage again at `ratio` times the canvas's resolution (or as near as the size bound lets)
    // and calls take(canvas, ratioUsed) in the frame it has been drawn in.
    async function drawnAt(canvas, ratio, take) {
        const base = window.devicePixelRatio;
        const used = Math.max(1, Math.min(ratio, ratioBound(canvas, base)));
        const wanted = Math.floor(canvas.clientWidth * base * used);
        if (used > 1) setRatio("capture", used);
        try {
            // The engine sees the new ratio at its next frame, resizes its canvas and draws it at once; a
            // suspended or hidden player does not, and is taken as it is.
            for (let i = 0; i < 60 && used > 1 && canvas.width !== wanted; ++i) await nextFrame();
            return take(canvas, canvas.width === wanted ? base * used : canvas.width / Math.max(1, canvas.clientWidth));
        } finally {
            setRatio("capture", 1);
        }
    }

    // ---- zoom, as the player's menu has it: the stage's picture is enlarged around the point the reader
    // right-clicked, at most 16 times, and moved with the mouse wheel (with Shift across); the movie's
    // stage, its size and its mouse coordinates stay what they are unzoomed, and clicks reach it where the
    // reader sees things (the engine takes mouse positions in the canvas's own coordinates).
    const maxZoom = 16;
    let zoom = { scale: 1, x: 0, y: 0 };
    function zoomed() {
        return zoom.scale > 1;
    }
    function applyZoom() {
        const canvas = movieCanvas();
        if (!canvas) return;
        const width = canvas.clientWidth;
        const height = canvas.clientHeight;
        zoom.x = Math.min(0, Math.max(width - width * zoom.scale, zoom.x));
        zoom.y = Math.min(0, Math.max(height - height * zoom.scale, zoom.y));
        canvas.style.transformOrigin = "0 0";
        canvas.style.transform = zoomed() ? `translate(${zoom.x}px, ${zoom.y}px) scale(${zoom.scale})` : "";
        setRatio("zoom", Math.max(1, Math.min(zoom.scale, ratioBound(canvas, realRatio()))));
    }
    function zoomAt(factor, clientX, clientY) {
        const canvas = movieCanvas();
        if (!canvas) return;
        const box = canvas.parentElement ? canvas.parentElement.getBoundingClientRect() : { left: 0, top: 0 };
        const x = clientX - box.left;
        const y = clientY - box.top;
        const next = Math.max(1, Math.min(maxZoom, zoom.scale * factor));
        // The stage point under the reader's pointer stays under it.
        zoom = { scale: next, x: x - ((x - zoom.x) / zoom.scale) * next, y: y - ((y - zoom.y) / zoom.scale) * next };
        applyZoom();
    }
    function showAll() {
        zoom = { scale: 1, x: 0, y: 0 };
        applyZoom();
    }
    window.addEventListener("wheel", (event) => {
        if (!zoomed()) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        const across = event.shiftKey && event.deltaX === 0;
        zoom.x -= across ? event.deltaY : event.deltaX;
        zoom.y -= across ? 0 : event.deltaY;
        applyZoom();
    }, { capture: true, passive: false });
    window.addEventListener("resize", () => {
        if (zoomed()) applyZoom();
    });

    // Whether the movie left a built-in item of its menu on (ContextMenu.builtInItems: "zoom", "print").
    function builtInItem(name) {
        if (!movie || movie.state !== "playing") return false;
        return String(callMovie("__qorv_get", "_level0.menu.builtInItems." + name)) !== "false";
    }
    function menuZoom(kind, clientX, clientY) {
        if (kind === "in") zoomAt(2, clientX, clientY);
        else if (kind === "out") zoomAt(0.5, clientX, clientY);
        else showAll();
    }
    function menuPrint() {
        if (host) host.menuPrint();
    }

    // pages: [{target, area, job}]; paper: the printable part of the sheet in inches; dpi wanted.
    async function capture(token, pages, paper, dpi) {
        const canvas = movieCanvas();
        if (!canvas || !movie || movie.state !== "playing" || capturing) {
            host.printCaptured(token, [], capturing ? "busy" : "no movie");
            return;
        }
        capturing = true;
        try {
            const base = window.devicePixelRatio;
            const layout = stageLayout(canvas, base);
            const rectangles = pages.map((page) => pageRectangle(page, layout));
            // The ratio at which the largest page fills the paper at the resolution wanted.
            let ratio = 1;
            for (const r of rectangles) {
                if (!r) continue;
                const width = (r[2] - r[0]) * layout.sx;
                const height = (r[3] - r[1]) * layout.sy;
                const fit = Math.min((paper.width * dpi) / width, (paper.height * dpi) / height);
                ratio = Math.max(ratio, fit);
            }
            const images = await drawnAt(canvas, ratio, (drawn, drawnRatio) => {
                const at = stageLayout(drawn, drawnRatio);
                return rectangles.map((r) => {
                    if (!r) return "";
                    const x = Math.max(0, Math.floor(at.x + r[0] * at.sx));
                    const y = Math.max(0, Math.floor(at.y + r[1] * at.sy));
                    const right = Math.min(drawn.width, Math.ceil(at.x + r[2] * at.sx));
                    const bottom = Math.min(drawn.height, Math.ceil(at.y + r[3] * at.sy));
                    if (right <= x || bottom <= y) return "";
                    const picture = document.createElement("canvas");
                    picture.width = right - x;
                    picture.height = bottom - y;
                    picture.getContext("2d").drawImage(drawn, x, y, picture.width, picture.height, 0, 0, picture.width, picture.height);
                    const url = picture.toDataURL("image/png");
                    return url.substring(url.indexOf(",") + 1);
                });
            });
            host.printCaptured(token, images, "");
        } catch (e) {
            host.printCaptured(token, [], String(e));
        } finally {
            capturing = false;
        }
    }
    // The PrintJob of the books (given to them by the bootstrap movie). start() waits for the reader's
    // choice in the print dialog, as Flash's did; the pages are taken once the script that sent them is over.
    function printStart() {
        printJob = null;
        const answer = askPrint("op=start");
        if (answer === null) return null;
        try {
            const paper = JSON.parse(answer);
            printJob = { pages: [], paper };
            return paper;
        } catch (e) {
            return null;
        }
    }
    function printAdd(target, area, options, frame) {
        if (!printJob) return false;
        const text = String(target ?? "");
        if (text === "" || text === "undefined" || text === "null") return false;
        // Every page goes as a picture of the frame shown: printAsBitmap and frameNum change nothing here.
        printJob.pages.push({ target: text, area: area ?? null, job: true });
        return true;
    }
    function printSend() {
        const job = printJob;
        printJob = null;
        if (!job) return;
        setTimeout(() => capture("job", job.pages, job.paper.printable, job.paper.dpi), 0);
    }
    const printUrl = location.protocol + "//" + location.host + ownPrefix + "/.qorv-print";
    function askPrint(query) {
        return askAndWait(printUrl + "?" + query);
    }

    // ---- the movie
    function callMovie(name, ...args) {
        if (!movie || !movie.api) return undefined;
        try {
            return movie.api.callExternalInterface(name, ...args);
        } catch (e) {
            log("calling " + name + " failed: " + e);
            return undefined;
        }
    }
    function asText(value) {
        if (value === undefined || value === null) return "";
        return String(value);
    }
    function escapeXml(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
    }
    // The answer of a function call in the form the original control gave it.
    function asXml(value) {
        if (value === undefined) return "<undefined/>";
        if (value === null) return "<null/>";
        if (value === true) return "<true/>";
        if (value === false) return "<false/>";
        if (typeof value === "number") return "<number>" + value + "</number>";
        if (Array.isArray(value)) {
            return "<array>" + value.map((v, i) => '<property id="' + i + '">' + asXml(v) + "</property>").join("") + "</array>";
        }
        if (typeof value === "object") {
            return "<object>" + Object.keys(value).map((k) => '<property id="' + escapeXml(k) + '">' + asXml(value[k]) + "</property>").join("") + "</object>";
        }
        return "<string>" + escapeXml(String(value)) + "</string>";
    }

    function unload() {
        if (movie && movie.element) movie.element.remove();
        movie = null;
        zoom = { scale: 1, x: 0, y: 0 };
        setRatio("zoom", 1);
        hideProblem();
        showLoading(false);
    }

    function isRootVariable(name) {
        return /^_level0\.[^.:\/]+$/.test(name);
    }

    // The book's FlashVars as Ruffle makes its parameters of a FlashVars text.
    function flashVarsPairs(text) {
        const parameters = {};
        for (const [name, value] of new URLSearchParams(text)) parameters[name] = value;
        return Object.entries(parameters);
    }

    // What every player of the page starts with: the bootstrap movie with its parameters, and the Korean
    // fonts the host found, which stand in for the device fonts (they have no Hangul).
    function bootstrapConfig(options, parameters) {
        const config = {
            ...window.qorvRuffleOptions,
            url: options.bootstrap,
            parameters,
            fontSources: options.fontSources,
            defaultFonts: options.defaultFonts,
            // Links go to the host (above); a "javascript:" address, which Ruffle would run in this page,
            // is renamed so that it goes there too, and is refused.
            openUrlMode: "allow",
            urlRewriteRules: [[/^javascript:/i, "qorv-refused:javascript:"]],
        };
        if (options.deviceFontRenderer) config.deviceFontRenderer = options.deviceFontRenderer;
        return config;
    }

    function load(options) {
        unload();
        if (!window.RufflePlayer.newest) {
            missing("ruffle.js");
            return;
        }
        // The bootstrap movie gives the book's level 0 the variables a fresh level 0 has (its URL's query,
        // then its FlashVars) and the variables set together with the movie, the moment the book becomes
        // level 0, so that its first frame already sees them; later ones wait in the queue until the movie
        // runs.
        let pairs = [];
        try {
            pairs = [...new URL(options.book).searchParams];
        } catch (e) {
            // not a URL Ruffle could load either
        }
        pairs.push(...flashVarsPairs(options.flashVars));
        const first = pairs.length;
        while (queue.length > 0 && queue[0][0] === "set" && isRootVariable(queue[0][1])) {
            const [, name, value] = queue.shift();
            pairs.push([name.substring(8), asText(value)]);
        }
        const parameters = {
            __qorv_book: options.book,
            __qorv_count: String(pairs.length),
            __qorv_first: String(first),
        };
        pairs.forEach(([name, value], i) => {
            parameters["__qorv_k" + i] = name;
            parameters["__qorv_v" + i] = value;
        });
        const element = window.RufflePlayer.newest().createPlayer();
        document.getElementById("stage").appendChild(element);
        const api = element.ruffle();
        element.onFSCommand = onFSCommand;
        movie = { element, api, state: "booting", book: options.book,
                  stageWidth: options.stageWidth || 0, stageHeight: options.stageHeight || 0 };
        showLoading(true);
        const config = bootstrapConfig(options, parameters);
        config.base = options.base;
        config.scale = options.scale;
        if (options.backgroundColor) config.backgroundColor = options.backgroundColor;
        if (tracing) config.logLevel = "warn";
        const m = movie;
        api.load(config).then(() => {
            // The player exists now; the bootstrap has not run yet, so no line of the book is missed.
            if (tracing && movie === m) api.traceObserver = (text) => traced(String(text));
        }, (e) => {
            const text = "Ruffle could not start the movie: " + e;
            log(text);
            fail(m, text);
        });
        watchStart(m);
    }

    // A page kept ready for a movie to come gets the engine compiled and the fonts read before it is needed:
    // a player runs the bootstrap movie alone, which waits for a book that never comes. The next load
    // replaces it with a player of its own, which finds all of that done.
    function prepare(options) {
        if (movie || !window.RufflePlayer.newest) return;
        const element = window.RufflePlayer.newest().createPlayer();
        document.getElementById("stage").appendChild(element);
        const api = element.ruffle();
        movie = { element, api, state: "prepared", book: "" };
        api.load(bootstrapConfig(options, {})).catch((e) => log("The player could not be prepared: " + e));
    }

    function fail(m, text) {
        if (movie !== m || m.state !== "booting") return;
        m.state = "failed";
        showProblem(text);
        schedule();
    }

    // The book replaces the bootstrap movie on level 0, but not at once: loadMovieNum first empties level 0
    // and puts an empty stand-in in its place until the book's file has arrived. The bootstrap calls this
    // the moment the book has become level 0, from inside Ruffle, so the rest waits for a task of its own.
    function handedOver() {
        const m = movie;
        if (!m || m.state !== "booting" || m.bookRuns) return;
        m.bookRuns = true;
        setTimeout(() => {
            if (movie !== m || m.state !== "booting") return;
            m.state = "playing";
            showLoading(false);
            if (host) host.movieStarted();
            schedule();
        }, 0);
    }

    function watchStart(m) {
        setTimeout(() => {
            if (movie !== m || m.state !== "booting") return;
            const text = "The movie did not start: " + decodeURI(m.book.split("?")[0]);
            log(text);
            fail(m, text);
        }, bootTimeoutMs);
    }

    function execute(op) {
        switch (op[0]) {
        case "load":
            load(op[1]);
            break;
        case "prepare":
            prepare(op[1]);
            break;
        case "waiting":
            // A player kept for the next window: that window's first picture says that the book is loading.
            if (!movie) showLoading(true);
            break;
        case "blank":
            unload();
            break;
        case "error":
            unload();
            showProblem(op[1]);
            break;
        case "set":
            if (movie && movie.state === "playing") callMovie("__qorv_set", op[1], asText(op[2]));
            break;
        case "get":
            host.reply(op[1], movie && movie.state === "playing" ? asText(callMovie("__qorv_get", op[2])) : "");
            break;
        case "call":
            host.reply(op[1], movie && movie.state === "playing" ? asXml(callMovie(op[2], ...op[3].map(asText))) : "");
            break;
        case "capture":
            setTimeout(() => capture(op[1].token, op[1].pages, op[1].paper, op[1].dpi), 0);
            break;
        case "stop":
            if (movie && movie.state === "playing") movie.api.suspend();
            break;
        case "scale":
            if (movie && movie.state === "playing") callMovie("__qorv_set", "Stage.scaleMode", op[1]);
            break;
        }
    }

    function opensNewMovie(op) {
        return op[0] === "load" || op[0] === "blank" || op[0] === "error";
    }

    function run() {
        runScheduled = false;
        running = true;
        try {
            runQueue();
        } finally {
            running = false;
        }
    }

    function runQueue() {
        while (queue.length > 0) {
            const op = queue[0];
            if (!opensNewMovie(op) && movie && movie.state === "booting") {
                // Calls for a movie that is replaced before it ever ran are answered empty and dropped.
                if (!queue.some(opensNewMovie)) return;
                if (op[0] === "get" || op[0] === "call") host.reply(op[1], "");
                queue.shift();
                continue;
            }
            queue.shift();
            execute(op);
        }
    }

    function schedule() {
        if (!runScheduled) {
            runScheduled = true;
            setTimeout(run, 0);
        }
    }

    // The host's batches arrive in tasks of their own, outside Ruffle, so they run at once; a batch that
    // finds a run already under way or waiting joins its queue.
    function post(batch) {
        for (const op of batch) queue.push(op);
        if (!running && !runScheduled) run();
    }

    window.addEventListener("DOMContentLoaded", () => {
        new QWebChannel(qt.webChannelTransport, (channel) => {
            host = channel.objects.host;
            if (!window.RufflePlayer.newest) missing("ruffle.js");
            host.pageReady();
        });
    });

    return { post, missing, handedOver, printStart, printAdd, printSend, builtInItem, menuZoom, menuPrint,
             zoomScale: () => zoom.scale,
             menuShown: (items) => host && host.menuShown(items) };
})();
