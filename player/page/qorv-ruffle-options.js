// SPDX-License-Identifier: GPL-3.0-or-later
// The Ruffle settings every page of this project plays movies with: the viewer's player page, the
// benchmarks' page of Ruffle alone and the SWF writer's check page. Movies talk to the host through
// fscommand and ExternalInterface (allowScriptAccess); Ruffle's own overlays and link opening stay off; the
// context menu is on, as books expect it (the viewer's page trims it in qorv-menu.js); the canvas renderer
// starts sooner than software WebGL where there is no GPU.
"use strict";

window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { polyfills: false };

window.qorvRuffleOptions = Object.freeze({
    allowScriptAccess: true,
    autoplay: "on",
    unmuteOverlay: "hidden",
    splashScreen: false,
    letterbox: "off",
    contextMenu: "on",
    warnOnUnsupportedContent: false,
    openUrlMode: "deny",
    menu: true,
    quality: "high",
    preferredRenderer: "canvas",
    logLevel: "error",
});
