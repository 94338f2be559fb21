// SPDX-License-Identifier: GPL-3.0-or-later
// The page side of the player: the order of operations with the host and the movie's start. The host posts
// batches of operations (load a movie, set and get variables, call movie functions, stop); they run here
// one after the other, each in its own task, never inside one of Ruffle's callbacks (Ruffle cannot be
// re-entered from there). fscommands go back to the host in the order the movie sent them.
//
// Everything else the page does for a book is a duty of its own, in a script of its own loaded after this
// one (each beside its host code in a folder of player/). A duty registers with qorv.duty(name, parts):
// its parts are the operations of the host it carries out (operations: {name(op)}), and hooks the page
// calls at fixed points: config(config) when a player is made (bookConfig(config) for a book's, after
// the host's options), loaded(api, movie) once a book's player exists,
// unload() when its movie goes, fsCommand() before each command is sent, and any hook another duty asks
// for by name with qorv.hook(name, ...args). A duty talks to its host class with qorv.tell and qorv.ask.
"use strict";

// The page is painted, saying that the book is loading, before the rest of the player's scripts arrive.
document.getElementById("loading").textContent = new URLSearchParams(location.search).get("loading") || "";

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
    const duties = new Map();

    function log(text) {
        if (host) host.message(text);
    }

    // ---- the duties
    // The duties' functions for each hook, in the order the duties were loaded; found once, since the page
    // calls some hooks for every command the movie sends.
    const hooks = new Map();
    function duty(name, parts) {
        duties.set(name, parts || {});
        hooks.clear();
    }
    function hooked(name) {
        let found = hooks.get(name);
        if (found === undefined) {
            found = [];
            for (const parts of duties.values()) {
                if (typeof parts[name] === "function") found.push(parts[name]);
            }
            hooks.set(name, found);
        }
        return found;
    }
    // What every duty with the hook answers.
    function hook(name, ...args) {
        return hooked(name).map((fn) => fn(...args));
    }
    function tell(name, kind, ...args) {
        if (host) host.tell(name, kind, args);
    }
    // A question to a duty's host class; the promise gets its answer ("" without a host).
    function ask(name, kind, ...args) {
        return new Promise((resolve) => {
            if (!host) resolve("");
            else host.ask(name, kind, args, resolve);
        });
    }
    // Every player page is of the same origin; this page's URLs start with its own first path segment.
    const ownPrefix = location.pathname.substring(0, location.pathname.indexOf("/", 1));
    // The address of one of the host's own paths ("/.qorv-print") for this page, with a query: each names
    // the token the host gave the page, which the movie does not know (its reads of such a path fail).
    const token = new URLSearchParams(location.search).get("token") || "";
    function hostUrl(path, query) {
        return location.protocol + "//" + location.host + ownPrefix + path + "?token=" + encodeURIComponent(token) +
            (query ? "&" + query : "");
    }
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
    // A script of the page that could not be loaded (the page allows no handlers written in its elements).
    const unloaded = [];
    window.addEventListener("error", (event) => {
        const element = event.target;
        // Scripts the build writes from the engine may be missing; the page does without them.
        if (!(element instanceof HTMLScriptElement) || element.hasAttribute("data-optional")) return;
        const file = String(element.getAttribute("src") || "");
        unloaded.push(file);
        missing(file);
    }, true);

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
        for (const fn of hooked("fsCommand")) fn();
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
        hook("unload");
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
    // fonts the host found, which stand in for the device fonts (they have no Hangul); then what each duty
    // sets.
    function bootstrapConfig(options, parameters) {
        const config = {
            ...window.qorvRuffleOptions,
            url: options.bootstrap,
            parameters,
            fontSources: options.fontSources,
            defaultFonts: options.defaultFonts,
        };
        if (options.deviceFontRenderer) config.deviceFontRenderer = options.deviceFontRenderer;
        hook("config", config);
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
            // the movie that gives the older movies' built-in objects the player's values
            __qorv_values: options.values || "",
            // the reader's screen in pixels, which the movie reads as its screen resolution
            __qorv_sw: String(options.screenWidth || 0),
            __qorv_sh: String(options.screenHeight || 0),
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
        hook("bookConfig", config);
        const m = movie;
        api.load(config).then(() => {
            // The player exists now; the bootstrap has not run yet, so no line of the book is missed.
            if (movie === m) hook("loaded", api, m);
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

    function playing() {
        return movie !== null && movie.state === "playing";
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
            if (playing()) callMovie("__qorv_set", op[1], asText(op[2]));
            break;
        case "get":
            host.reply(op[1], playing() ? asText(callMovie("__qorv_get", op[2])) : "");
            break;
        case "call":
            host.reply(op[1], playing() ? asXml(callMovie(op[2], ...op[3].map(asText))) : "");
            break;
        case "stop":
            if (playing()) movie.api.suspend();
            break;
        case "scale":
            if (playing()) callMovie("__qorv_set", "Stage.scaleMode", op[1]);
            break;
        default:
            // an operation of a duty
            for (const parts of duties.values()) {
                if (parts.operations && typeof parts.operations[op[0]] === "function") {
                    parts.operations[op[0]](op);
                    break;
                }
            }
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
            for (const file of unloaded) missing(file);
            if (!unloaded.includes("ruffle.js") && !(window.RufflePlayer && window.RufflePlayer.newest)) missing("ruffle.js");
            host.pageReady();
        });
    });

    return {
        post, missing, handedOver,
        // for the duties
        duty, hook, tell, ask, log, hostUrl, askAndWait, callMovie, playing,
        movie: () => movie,
        host: () => host,
        ownPrefix,
    };
})();
