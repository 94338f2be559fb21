// SPDX-License-Identifier: GPL-3.0-or-later
// The web: the movies' reads of http and https go to the host (NetworkReads), which makes them without
// the cross-origin checks this page's origin would meet (the movies' own player had none for local
// movies). The web engine cannot hand the host a request's body, so a POST's body goes over the web
// channel first and the request names it by the token the host gave back.
"use strict";

(() => {
    const networkUrl = qorv.hostUrl("/.qorv-net");
    function base64(buffer) {
        const bytes = new Uint8Array(buffer);
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return btoa(text);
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
                const token = await qorv.ask("webreads", "keepBody", base64(body));
                if (!token) return qorv.files.responseOf(null, request.url);
                query.set("body", token);
            }
        }
        return qorv.files.responseOf(await qorv.files.xhr("GET", networkUrl + "?" + query.toString(), null), request.url);
    }
    qorv.files.route((request, url) =>
        url.protocol === "http:" || url.protocol === "https:" ? readWeb(request) : null);
    qorv.duty("webreads", {});
})();
