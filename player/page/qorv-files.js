// SPDX-License-Identifier: GPL-3.0-or-later
// The page's files: Ruffle's fetches of file:// and of this page's own scheme go to the host through XHR,
// because this web engine cannot fetch() a custom scheme. The response keeps the URL the movie asked for,
// so the movie sees its own file:// address as its _url. Other addresses go to the duty that routes them
// (qorv.files.route), else to the web engine, which the host refuses.
//
// Also the engine's start and its memory: the page compiles Ruffle's engine ahead, while the host and the
// page are still getting ready, and hands the engine's allocator room to grow into.
"use strict";

(() => {
    const realFetch = window.fetch.bind(window);
    const ownPrefix = qorv.ownPrefix;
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
            (target.startsWith(playerFolder) && /^(qorv-bootstrap\.swf|qorv-values\.swf|[^/]+\.wasm)$/.test(target.substring(playerFolder.length)));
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
        lastingAnswer(playerFolder + "qorv-values.swf");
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
        // A file on the reader's disk has no HTTP status, found or not: the books' player reported 0 for it
        // (AS3's HTTPStatusEvent, AS2's onHTTPStatus and onLoadComplete).
        if (url.startsWith("file:")) Object.defineProperty(response, "status", { value: 0 });
        return response;
    }

    const routes = []; // (request, url) => a promise of the response, or null when not the route's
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
            for (const route of routes) {
                const routed = route(request, url);
                if (routed) return routed;
            }
            return realFetch(request);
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
                qorv.log("The player's memory could not be extended: " + e);
                return;
            }
        }
        engineMemoryBytes = engine.memory.buffer.byteLength;
    }

    qorv.duty("files", { fsCommand: makeRoomIfMemoryGrew });
    qorv.files = { xhr, responseOf, route: (route) => routes.push(route) };
})();
