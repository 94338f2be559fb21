// SPDX-License-Identifier: GPL-3.0-or-later
// LocalConnection between the windows of a book. The engine joins connections only inside one window; the
// bootstrap's LocalConnection methods ask here for what it cannot do (tools/swf/LocalConnectionRelay.h):
// a name connected in this window stays the engine's, a name of another window goes through the host
// (LocalConnectionDuty), which hands the message to that window's page and the status back to this one.
// A key is the name as the engine keys it: lower case (ASCII letters only), and after "localhost:" unless
// it starts with "_" (or, for a send, names its domain).
"use strict";

(() => {
    const own = new Set(); // the keys connected in this window
    const reserved = new Set(["send", "connect", "close", "allowdomain", "allowinsecuredomain", "domain"]);
    function keyOf(name, sending) {
        const lower = String(name).replace(/[A-Z]+/g, (letters) => letters.toLowerCase());
        return lower.startsWith("_") || (sending && lower.includes(":")) ? lower : "localhost:" + lower;
    }
    function connect(name) {
        const key = keyOf(name, false);
        const answer = qorv.askAndWait(qorv.hostUrl("/.qorv-localconnection", "op=connect&key=" + encodeURIComponent(key)));
        // Not "": the engine hands an empty text back to the movie as "null".
        if (answer !== "1") return false;
        own.add(key);
        return key;
    }
    function close(key) {
        own.delete(String(key));
        qorv.tell("localconnection", "close", String(key));
    }
    // "here": the engine sends; "sent": the host carries it, and its status comes as id's; "refused".
    function send(name, method, args, id) {
        const key = keyOf(name, true);
        if (own.has(key)) return "here";
        if (typeof method !== "string" || method === "" || reserved.has(method.toLowerCase())) return "refused";
        let text;
        try {
            text = JSON.stringify(Array.isArray(args) ? args : []);
        } catch (e) {
            return "refused"; // a value JSON cannot hold
        }
        qorv.tell("localconnection", "send", key, method, text, Number(id) || 0);
        return "sent";
    }
    qorv.callable("qorv.lcConnect", connect);
    qorv.callable("qorv.lcSend", send);
    qorv.callable("qorv.lcClose", close);

    qorv.duty("localconnection", {
        // A new movie starts with no connections; the host forgot the last movie's.
        unload: () => own.clear(),
        operations: {
            // The movie is called from a task of its own, never from inside the engine.
            lcDeliver: (op) => setTimeout(() => {
                let args = [];
                try {
                    args = JSON.parse(op[3]);
                } catch (e) {
                    // the host passes what a page made with JSON.stringify
                }
                const taken = qorv.callMovie("__qorv_lcDeliver", String(op[1]), String(op[2]), args) === true;
                qorv.tell("localconnection", "taken", op[4], taken);
            }, 0),
            lcStatus: (op) => setTimeout(() => qorv.callMovie("__qorv_lcStatus", op[1], String(op[2])), 0),
        },
    });
})();
