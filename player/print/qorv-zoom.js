// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom, as the player's menu has it (Zoom In, Zoom Out, Show All).
"use strict";

(() => {
    // ---- zoom, as the player's menu has it: the stage's picture is enlarged around the point the reader
    // right-clicked, at most 16 times, and moved with the mouse wheel (with Shift across); the movie's
    // stage, its size and its mouse coordinates stay what they are unzoomed, and clicks reach it where the
    // reader sees things (the engine takes mouse positions in the canvas's own coordinates).
    const maxZoom = 16;
    let zoom = { scale: 1, x: 0, y: 0 };
    function zoomed() {
        return zoom.scale > 1;
    }
    const { movieCanvas, setRatio, realRatio, ratioBound } = qorv.printing;
    function applyZoom() {
        const canvas = movieCanvas();
        if (!canvas) return;
        const width = canvas.clientWidth;
        const height = canvas.clientHeight;
        zoom.x = Math.min(0, Math.max(width - width * zoom.scale, zoom.x));
        zoom.y = Math.min(0, Math.max(height - height * zoom.scale, zoom.y));
        canvas.style.transformOrigin = "0 0";
        canvas.style.transform = zoomed() ? `translate(${zoom.x}px, ${zoom.y}px) scale(${zoom.scale})` : "";
        setRatio("zoom", Math.max(1, Math.min(zoom.scale, ratioBound(canvas, realRatio()))));
    }
    function zoomAt(factor, clientX, clientY) {
        const canvas = movieCanvas();
        if (!canvas) return;
        const box = canvas.parentElement ? canvas.parentElement.getBoundingClientRect() : { left: 0, top: 0 };
        const x = clientX - box.left;
        const y = clientY - box.top;
        const next = Math.max(1, Math.min(maxZoom, zoom.scale * factor));
        // The stage point under the reader's pointer stays under it.
        zoom = { scale: next, x: x - ((x - zoom.x) / zoom.scale) * next, y: y - ((y - zoom.y) / zoom.scale) * next };
        applyZoom();
    }
    function showAll() {
        zoom = { scale: 1, x: 0, y: 0 };
        applyZoom();
    }
    window.addEventListener("wheel", (event) => {
        if (!zoomed()) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        const across = event.shiftKey && event.deltaX === 0;
        zoom.x -= across ? event.deltaY : event.deltaX;
        zoom.y -= across ? 0 : event.deltaY;
        applyZoom();
    }, { capture: true, passive: false });
    window.addEventListener("resize", () => {
        if (zoomed()) applyZoom();
    });

    const korean = /^ko\b/i.test(navigator.language);
    const captions = korean
        ? { zoomIn: "확대", zoomOut: "축소", showAll: "모두 표시" }
        : { zoomIn: "Zoom In", zoomOut: "Zoom Out", showAll: "Show All" };
    qorv.duty("zoom", {
        unload: () => {
            zoom = { scale: 1, x: 0, y: 0 };
            setRatio("zoom", 1);
        },
        // The zoom items first in the player's menu, unless the movie turned them off (builtInItems.zoom).
        menuItems: (menu) => {
            if (!menu.builtIn("zoom")) return {};
            const at = menu.at;
            const item = (text, act, enabled) => ({ text, onClick: async () => act(), enabled, checked: false });
            return {
                first: [
                    item(captions.zoomIn, () => zoomAt(2, at.x, at.y), zoom.scale < maxZoom),
                    item(captions.zoomOut, () => zoomAt(0.5, at.x, at.y), zoom.scale > 1),
                    item(captions.showAll, showAll, zoom.scale > 1),
                ],
            };
        },
    });
    qorv.zoomScale = () => zoom.scale;
})();
