// SPDX-License-Identifier: GPL-3.0-or-later
// Ruffle alone: one movie in a page with the player settings the viewer's page uses, and nothing else.
// The first fscommand, and the end of a burst's last round ("start" ... "done" with "1"), are told to the
// bench's web server.
"use strict";

window.addEventListener("DOMContentLoaded", () => {
    const query = new URLSearchParams(location.search);
    const run = query.get("run");
    const report = (fields) => fetch("/report?" + new URLSearchParams({ run, ...fields }), { method: "POST" });
    const element = window.RufflePlayer.newest().createPlayer();
    document.getElementById("stage").appendChild(element);
    let first = true;
    let start = 0;
    let count = 0;
    let chars = 0;
    element.onFSCommand = (command, args) => {
        if (first) {
            first = false;
            report({ event: "first", command });
        }
        if (command === "start") {
            start = performance.now();
            count = 0;
            chars = 0;
        } else if (command === "big") {
            ++count;
            chars += String(args).length;
        } else if (command === "done" && String(args) === "1") {
            report({ event: "done", ms: String(performance.now() - start), count: String(count), chars: String(chars) });
        }
        return true;
    };
    element.ruffle().load({ ...window.qorvRuffleOptions, url: "movies/" + query.get("movie") }).catch((e) => report({ event: "failed", error: String(e) }));
});
