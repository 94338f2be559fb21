// SPDX-License-Identifier: GPL-3.0-or-later
// Plays movies one after the other in Ruffle alone (the same build and settings as the viewer, no
// bootstrap movie, no host): each in a fresh player loaded with its URL and FlashVars as Ruffle's own
// options give them. Every trace() line goes into <pre id="log"> after the movie's label, as the viewer's
// --trace prints it; a movie is done when it traces "end". The page's query names the plan, a JSON file of
// [{label, url, flashVars}]; "all done" follows the last movie.
//
// Ruffle's web build reads movies with fetch(), which has no file URLs; the page lends it one that reads
// them with XMLHttpRequest (the browser runs with --allow-file-access-from-files) and keeps the address
// the movie asked for, as a web server would. Ruffle's warnings go into the log as the viewer prints them.
"use strict";

const log = (line) => {
    document.getElementById("log").textContent += line + "\n";
};

const realFetch = window.fetch.bind(window);
window.fetch = async function (input, init) {
    const request = new Request(input, init);
    if (!request.url.startsWith("file:")) return realFetch(request);
    const body = await new Promise((resolve) => {
        const xhr = new XMLHttpRequest();
        xhr.open("GET", request.url);
        xhr.responseType = "arraybuffer";
        xhr.onload = () => resolve(xhr.status === 0 || xhr.status === 200 ? xhr.response : null);
        xhr.onerror = () => resolve(null);
        xhr.send();
    });
    const type = request.url.endsWith(".wasm") ? "application/wasm" : "application/octet-stream";
    const response = body
        ? new Response(body, { status: 200, headers: { "Content-Type": type } })
        : new Response(null, { status: 404 });
    Object.defineProperty(response, "url", { value: request.url });
    return response;
};

// Ruffle's warnings, as the viewer's --trace prints them: "%cWARN%c origin%c message" becomes "WARN message".
let playing = null;
const styled = /^%c(WARN|ERROR)%c [^ ]*%c /;
for (const level of ["log", "warn", "error"]) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
        const found = typeof args[0] === "string" && playing !== null ? styled.exec(args[0]) : null;
        if (found) log(playing + found[1] + " " + args[0].substring(found[0].length));
        original(...args);
    };
}

function play(entry) {
    return new Promise((resolve) => {
        const element = window.RufflePlayer.newest().createPlayer();
        element.style.width = "400px";
        element.style.height = "300px";
        document.getElementById("stage").appendChild(element);
        const api = element.ruffle();
        playing = entry.label;
        const finish = () => {
            playing = null;
            element.remove();
            resolve();
        };
        const timer = setTimeout(() => {
            log(entry.label + " timed out");
            finish();
        }, 30000);
        const options = { ...window.qorvRuffleOptions, url: entry.url, parameters: entry.flashVars || "",
                          logLevel: "warn" };
        api.load(options).then(() => {
            api.traceObserver = (text) => {
                for (const line of String(text).split("\n")) log(entry.label + line);
                if (text === "end") {
                    clearTimeout(timer);
                    setTimeout(finish, 0);
                }
            };
        });
    });
}

window.addEventListener("DOMContentLoaded", async () => {
    const planUrl = new URLSearchParams(location.search).get("plan");
    const plan = JSON.parse(await (await window.fetch(planUrl)).text());
    for (const entry of plan) await play(entry);
    log("all done");
});
