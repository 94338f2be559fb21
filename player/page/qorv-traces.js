// SPDX-License-Identifier: GPL-3.0-or-later
// The movie's trace() output and Ruffle's warnings, for authors, when the host asks for them (the page's
// address says so). Lines go to the host as they come, batched per task like fscommands.
"use strict";

(() => {
    const tracing = new URLSearchParams(location.search).get("trace") === "1";
    if (!tracing) return;
    let traceBox = [];
    let traceScheduled = false;
    function flushTraces() {
        traceScheduled = false;
        const host = qorv.host();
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
    // Ruffle's log writes to the console, styled: "%cWARN%c core/src/file.rs:12%c message", then one style
    // argument for each %c. Its warnings about the book (not those of the bootstrap) go out with the traces.
    const styled = /^%c(WARN|ERROR)%c [^ ]*%c /;
    for (const level of ["log", "warn", "error"]) {
        const original = console[level].bind(console);
        console[level] = (...args) => {
            const movie = qorv.movie();
            if (typeof args[0] === "string" && movie && movie.bookRuns) {
                const found = styled.exec(args[0]);
                if (found) traced(found[1] + " " + args[0].substring(found[0].length));
            }
            original(...args);
        };
    }
    qorv.duty("traces", {
        bookConfig: (config) => {
            config.logLevel = "warn";
        },
        loaded: (api) => {
            api.traceObserver = (text) => traced(String(text));
        },
    });
})();
