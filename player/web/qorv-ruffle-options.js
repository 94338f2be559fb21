// The Ruffle settings every page of this project plays movies with: the viewer's player page, the
// benchmarks' page of Ruffle alone and the SWF writer's check page. Movies talk to the host through
// fscommand and ExternalInterface (allowScriptAccess); Ruffle's own overlays, menus and link opening stay
// off; the canvas renderer starts sooner than software WebGL where there is no GPU.
"use strict";

window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { polyfills: false };

window.qorvRuffleOptions = Object.freeze({
    allowScriptAccess: true,
    autoplay: "on",
    unmuteOverlay: "hidden",
    splashScreen: false,
    letterbox: "off",
    contextMenu: "off",
    warnOnUnsupportedContent: false,
    openUrlMode: "deny",
    menu: false,
    quality: "high",
    preferredRenderer: "canvas",
    logLevel: "error",
});
