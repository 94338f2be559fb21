// SPDX-License-Identifier: GPL-3.0-or-later
// The web: the movies' reads of http and https go to the host (NetworkReads), which makes them without
// the cross-origin checks this page's origin would meet (the movies' own player had none for local
// movies). The web engine cannot hand the host a request's body, so a POST's body goes over the web
// channel first and the request names it by the token the host gave back.
"use strict";

(() => {
    function base64(buffer) {
        const bytes = new Uint8Array(buffer);
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return btoa(text);
    }
    // The request in the query of the host's path. Each value is written with encodeURIComponent: a form's
    // encoding (URLSearchParams) writes a blank as "+", which the host reads as a "+", so a header's
    // blanks ("text/xml; charset=utf-8") would reach the server changed.
    async function readWeb(request) {
        const headers = [];
        request.headers.forEach((value, name) => headers.push([name, value]));
        const query = [["url", request.url], ["method", request.method], ["headers", JSON.stringify(headers)]];
        if (request.method !== "GET" && request.method !== "HEAD") {
            const body = await request.arrayBuffer();
            if (body.byteLength > 0) {
                const token = await qorv.ask("webreads", "keepBody", base64(body));
                if (!token) return qorv.files.responseOf(null, request.url);
                query.push(["body", token]);
            }
        }
        const text = query.map(([name, value]) => name + "=" + encodeURIComponent(value)).join("&");
        return qorv.files.responseOf(await qorv.files.xhr("GET", qorv.hostUrl("/.qorv-net", text), null), request.url);
    }
    qorv.files.route((request, url) =>
        url.protocol === "http:" || url.protocol === "https:" ? readWeb(request) : null);
    qorv.duty("webreads", {});
})();
