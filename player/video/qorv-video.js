// SPDX-License-Identifier: GPL-3.0-or-later
// A video the engine cannot play (a file played through NetStream that is not FLV: MP4 or F4V): Ruffle
// hands its address to a video element of the browser, in a pop-up over the whole stage. Here that pop-up
// would hide the book, and its element could not load the book's file (a page of the player's own address
// may not read local files into media), a refusal the engine would take for a link to open. So the
// element never gets the address, the pop-up never shows, and the host is told once for each file a movie
// plays this way; the movie plays on, without the video.
"use strict";

(() => {
    const kMostTold = 100; // distinct files told for one movie; a movie may ask for any number
    let told = new Set();
    function unplayable(url) {
        const text = String(url);
        if (told.has(text) || told.size >= kMostTold) return;
        told.add(text);
        qorv.tell("video", "unplayable", text);
    }

    // Ruffle sets the pop-up's source as an attribute; the page makes no video element of its own.
    const setAttribute = Element.prototype.setAttribute;
    HTMLVideoElement.prototype.setAttribute = function (name, value) {
        if (String(name).toLowerCase() === "src") {
            unplayable(value);
            return;
        }
        setAttribute.call(this, name, value);
    };
    Object.defineProperty(HTMLVideoElement.prototype, "src", {
        configurable: true,
        get() {
            return "";
        },
        set(value) {
            unplayable(value);
        },
    });

    qorv.duty("video", {
        loaded(api, movie) {
            const root = movie.element.shadowRoot;
            if (!root) return;
            const style = document.createElement("style");
            style.textContent = "#video-modal { display: none !important; }";
            root.appendChild(style);
        },
        unload() {
            told = new Set();
        },
    });
})();
