// SPDX-License-Identifier: GPL-3.0-or-later
// Links: Ruffle opens a movie's link with window.open, with a form it sends, or by navigating this page.
// Each goes to the host instead (LinkDuty), which opens it in the reader's programs or refuses it; the
// page itself never leaves (the host also refuses every navigation it did not start).
"use strict";

(() => {
    function openLink(url) {
        qorv.tell("links", "open", String(url));
    }
    function absolute(url) {
        try {
            return new URL(String(url ?? ""), document.baseURI).href;
        } catch (e) {
            return String(url ?? "");
        }
    }
    window.open = function (url) {
        openLink(absolute(url));
        return null;
    };
    // A link with variables (getURL with "GET" or "POST"): its fields go in the address's query, as a
    // browser sends a GET form. The reader's browser is handed an address, never a body.
    HTMLFormElement.prototype.submit = function () {
        const fields = new URLSearchParams();
        for (const input of this.querySelectorAll("input")) {
            if (input.name) fields.append(input.name, input.value);
        }
        const action = this.getAttribute("action") || "";
        const get = (this.getAttribute("method") || "get").toLowerCase() === "get";
        this.remove();
        let target;
        try {
            target = new URL(action, document.baseURI);
        } catch (e) {
            openLink(action);
            return;
        }
        const query = fields.toString();
        if (get) target.search = query;
        else if (query) target.search = target.search ? target.search.substring(1) + "&" + query : query;
        openLink(target.href);
    };
    if (window.navigation) {
        window.navigation.addEventListener("navigate", (event) => {
            if (!event.cancelable || event.hashChange) return;
            event.preventDefault();
            openLink(event.destination.url);
        });
    }

    qorv.duty("links", {
        config: (config) => {
            // Links go to the host (above); a "javascript:" address, which Ruffle would run in this page,
            // is renamed so that it goes there too, and is refused.
            config.openUrlMode = "allow";
            config.urlRewriteRules = [[/^javascript:/i, "qorv-refused:javascript:"]];
        },
    });
})();
