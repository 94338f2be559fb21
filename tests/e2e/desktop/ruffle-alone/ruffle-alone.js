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
//
// An entry with a picture ({expected, region: [x, y, width, height], tolerance, outliers}, its movie's
// size in width and height, and the number of lines it traces in traceLines) is done once they have
// come and the player's canvas matches the expected picture in the region: each colour channel within
// the tolerance but for at most that many pixels. Then (or when 20 s are up) the canvas goes into the
// log as "picture <label> <PNG data URL>".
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

function readFile(url) {
    return new Promise((resolve) => {
        const xhr = new XMLHttpRequest();
        xhr.open("GET", url);
        xhr.responseType = "arraybuffer";
        xhr.onload = () => resolve(xhr.response);
        xhr.onerror = () => resolve(null);
        xhr.send();
    });
}

async function pixelsOf(url) {
    const bitmap = await createImageBitmap(new Blob([await readFile(url)]),
                                           { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height);
}

function matches(canvas, expected, picture) {
    const [x, y, width, height] = picture.region;
    if (canvas.width < x + width || canvas.height < y + height) return false;
    const shown = canvas.getContext("2d").getImageData(x, y, width, height).data;
    let outliers = 0;
    for (let row = 0; row < height; ++row) {
        for (let column = 0; column < width; ++column) {
            const a = (row * width + column) * 4;
            const b = ((y + row) * expected.width + x + column) * 4;
            for (let channel = 0; channel < 3; ++channel) {
                if (Math.abs(shown[a + channel] - expected.data[b + channel]) > picture.tolerance) {
                    ++outliers;
                    break;
                }
            }
        }
    }
    return outliers <= picture.outliers;
}

// Waits for the entry's trace lines and its picture, then logs the picture.
async function watchPicture(entry, element, traced, finish) {
    const expected = await pixelsOf(entry.picture.expected);
    const started = Date.now();
    const look = () => {
        const canvas = element.shadowRoot && element.shadowRoot.querySelector("canvas");
        const done = canvas && traced.length >= (entry.traceLines || 0) &&
            matches(canvas, expected, entry.picture);
        if (done || Date.now() - started > 20000) {
            if (!done) log(entry.label + "timed out");
            log("picture " + entry.label + " " + (canvas ? canvas.toDataURL("image/png") : ""));
            finish();
        } else {
            setTimeout(look, 50);
        }
    };
    look();
}

function play(entry) {
    return new Promise((resolve) => {
        const element = window.RufflePlayer.newest().createPlayer();
        element.style.width = (entry.width || 400) + "px";
        element.style.height = (entry.height || 300) + "px";
        document.getElementById("stage").appendChild(element);
        const api = element.ruffle();
        playing = entry.label;
        const finish = () => {
            playing = null;
            element.remove();
            resolve();
        };
        const traced = [];
        const timer = entry.picture ? null : setTimeout(() => {
            log(entry.label + "timed out");
            finish();
        }, 30000);
        const options = { ...window.qorvRuffleOptions, url: entry.url, parameters: entry.flashVars || "",
                          logLevel: "warn" };
        api.load(options).then(() => {
            api.traceObserver = (text) => {
                for (const line of String(text).split("\n")) {
                    log(entry.label + line);
                    traced.push(line);
                }
                if (text === "end" && !entry.picture) {
                    clearTimeout(timer);
                    setTimeout(finish, 0);
                }
            };
            if (entry.picture) watchPicture(entry, element, traced, finish);
        });
    });
}

window.addEventListener("DOMContentLoaded", async () => {
    const planUrl = new URLSearchParams(location.search).get("plan");
    const plan = JSON.parse(await (await window.fetch(planUrl)).text());
    for (const entry of plan) await play(entry);
    log("all done");
});
