// SPDX-License-Identifier: GPL-3.0-or-later
// Local shared objects: Ruffle keeps them in window.localStorage (the object's name as the key, its .sol
// file in base64 as the value), reading on getLocal() and writing on flush() and when the movie unloads.
// This profile keeps nothing on disk, so the page puts the host (SharedObjectsDuty) in the storage's
// place: each read and write waits for the host's answer, as Flash's did, so that a flush() that returns
// true is on the medium, and a page opened later (a pop-up) reads what the other pages wrote.
"use strict";

(() => {
    function askHost(query) {
        return qorv.askAndWait(qorv.hostUrl("/.qorv-shared-objects", query));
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
    qorv.duty("storage", {});
})();
