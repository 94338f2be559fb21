// SPDX-License-Identifier: GPL-3.0-or-later
// Printing (PrintDuty on the host): the pictures of the pages a print takes, the books' PrintJob, and the
// menu's Print item.
"use strict";

(() => {
    // ---- printing: what the movie prints is taken from the player's picture of the stage, drawn once more
    // at the resolution the paper needs (the engine draws at the device pixel ratio it reads each frame,
    // which the page raises for one frame), and goes to the host as PNG pictures, one a page.
    const maxCapturePixels = 36 * 1024 * 1024;
    let printJob = null; // the pages of a PrintJob between a start() that answered true and send()
    let capturing = false;

    function movieCanvas() {
        const movie = qorv.movie();
        const root = movie && movie.element && movie.element.shadowRoot;
        return root ? root.querySelector("canvas") : null;
    }
    function stageNumber(name) {
        const value = Number(qorv.callMovie("__qorv_get", name));
        return Number.isFinite(value) ? value : 0;
    }
    // How the engine lays the movie's stage out on the canvas: canvas pixels per stage pixel and where the
    // stage's corner is, as its scale mode and alignment say.
    function stageLayout(canvas, ratio) {
        const movie = qorv.movie();
        const stageWidth = movie.stageWidth || stageNumber("Stage.width");
        const stageHeight = movie.stageHeight || stageNumber("Stage.height");
        const mode = String(qorv.callMovie("__qorv_get", "Stage.scaleMode") || "showAll").toLowerCase();
        const align = String(qorv.callMovie("__qorv_get", "Stage.align") || "").toUpperCase();
        const width = canvas.clientWidth * ratio;
        const height = canvas.clientHeight * ratio;
        let sx = width / stageWidth;
        let sy = height / stageHeight;
        if (mode === "noscale") sx = sy = ratio;
        else if (mode === "showall") sx = sy = Math.min(sx, sy);
        else if (mode === "noborder") sx = sy = Math.max(sx, sy);
        const spareX = width - stageWidth * sx;
        const spareY = height - stageHeight * sy;
        return {
            stageWidth, stageHeight, sx, sy,
            x: align.includes("L") ? 0 : align.includes("R") ? spareX : spareX / 2,
            y: align.includes("T") ? 0 : align.includes("B") ? spareY : spareY / 2,
        };
    }
    function levelOf(target) {
        const text = String(target ?? "");
        if (/^\d+$/.test(text)) return "_level" + text;
        return text;
    }
    // A page's rectangle on the stage: the stage for a level printed whole, else where the clip (or the
    // part of it the movie named) shows.
    function pageRectangle(page, layout) {
        const stage = [0, 0, layout.stageWidth, layout.stageHeight];
        const target = levelOf(page.target);
        const isLevel = /^_level\d+$/.test(target);
        if (page.job ? !(page.area && typeof page.area === "object") : isLevel && page.area === "movie") return stage;
        const found = qorv.callMovie("__qorv_bounds", target, page.job ? page.area : null);
        if (!Array.isArray(found) || found.length !== 4 || !found.every(Number.isFinite)) return null;
        const [xMin, yMin, xMax, yMax] = found;
        if (!(xMax > xMin && yMax > yMin)) return null;
        return [xMin, yMin, xMax, yMax];
    }
    function nextFrame() {
        return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    }
    // The device pixel ratio the engine reads each frame, raised for a zoomed stage (so that it stays sharp)
    // and for the frame a print is taken from. The page's own property is put back when neither is on.
    const ratioScales = { zoom: 1, capture: 1 };
    const nativeRatio = (() => {
        for (let owner = window; owner; owner = Object.getPrototypeOf(owner)) {
            const descriptor = Object.getOwnPropertyDescriptor(owner, "devicePixelRatio");
            if (descriptor) return { owner, descriptor };
        }
        return null;
    })();
    function realRatio() {
        if (!nativeRatio) return 1;
        const { descriptor } = nativeRatio;
        const value = descriptor.get ? descriptor.get.call(window) : descriptor.value;
        return Number(value) > 0 ? Number(value) : 1;
    }
    function setRatio(kind, scale) {
        ratioScales[kind] = scale;
        const total = ratioScales.zoom * ratioScales.capture;
        if (total !== 1) {
            Object.defineProperty(window, "devicePixelRatio", { configurable: true, get: () => realRatio() * total });
        } else if (nativeRatio && nativeRatio.owner === window) {
            Object.defineProperty(window, "devicePixelRatio", nativeRatio.descriptor);
        } else {
            delete window.devicePixelRatio;
        }
    }
    function ratioBound(canvas, base) {
        return Math.sqrt(maxCapturePixels / Math.max(1, canvas.clientWidth * canvas.clientHeight * base * base));
    }
    // Draws the stage again at `ratio` times the canvas's resolution (or as near as the size bound lets)
    // and calls take(canvas, ratioUsed) in the frame it has been drawn in.
    async function drawnAt(canvas, ratio, take) {
        const base = window.devicePixelRatio;
        const used = Math.max(1, Math.min(ratio, ratioBound(canvas, base)));
        const wanted = Math.floor(canvas.clientWidth * base * used);
        if (used > 1) setRatio("capture", used);
        try {
            // The engine sees the new ratio at its next frame, resizes its canvas and draws it at once; a
            // suspended or hidden player does not, and is taken as it is.
            for (let i = 0; i < 60 && used > 1 && canvas.width !== wanted; ++i) await nextFrame();
            return take(canvas, canvas.width === wanted ? base * used : canvas.width / Math.max(1, canvas.clientWidth));
        } finally {
            setRatio("capture", 1);
        }
    }

    function captured(token, pages, problem) {
        qorv.tell("print", "captured", token, pages, problem);
    }

    // pages: [{target, area, job}]; paper: the printable part of the sheet in inches; dpi wanted.
    async function capture(token, pages, paper, dpi) {
        const canvas = movieCanvas();
        if (!canvas || !qorv.playing() || capturing) {
            captured(token, [], capturing ? "busy" : "no movie");
            return;
        }
        capturing = true;
        try {
            const base = window.devicePixelRatio;
            const layout = stageLayout(canvas, base);
            const rectangles = pages.map((page) => pageRectangle(page, layout));
            // The ratio at which the largest page fills the paper at the resolution wanted.
            let ratio = 1;
            for (const r of rectangles) {
                if (!r) continue;
                const width = (r[2] - r[0]) * layout.sx;
                const height = (r[3] - r[1]) * layout.sy;
                const fit = Math.min((paper.width * dpi) / width, (paper.height * dpi) / height);
                ratio = Math.max(ratio, fit);
            }
            const images = await drawnAt(canvas, ratio, (drawn, drawnRatio) => {
                const at = stageLayout(drawn, drawnRatio);
                const taken = new Map(); // pages of the same rectangle are one picture
                return rectangles.map((r) => {
                    if (!r) return "";
                    const key = r.join(",");
                    if (taken.has(key)) return taken.get(key);
                    const x = Math.max(0, Math.floor(at.x + r[0] * at.sx));
                    const y = Math.max(0, Math.floor(at.y + r[1] * at.sy));
                    const right = Math.min(drawn.width, Math.ceil(at.x + r[2] * at.sx));
                    const bottom = Math.min(drawn.height, Math.ceil(at.y + r[3] * at.sy));
                    if (right <= x || bottom <= y) return "";
                    const picture = document.createElement("canvas");
                    picture.width = right - x;
                    picture.height = bottom - y;
                    picture.getContext("2d").drawImage(drawn, x, y, picture.width, picture.height, 0, 0, picture.width, picture.height);
                    const url = picture.toDataURL("image/png");
                    taken.set(key, url.substring(url.indexOf(",") + 1));
                    return taken.get(key);
                });
            });
            captured(token, images, "");
        } catch (e) {
            captured(token, [], String(e));
        } finally {
            capturing = false;
        }
    }
    // The PrintJob of the books (given to them by the bootstrap movie). start() waits for the reader's
    // choice in the print dialog, as Flash's did; the pages are taken once the script that sent them is over.
    function printStart() {
        printJob = null;
        const answer = askPrint("op=start");
        if (answer === null) return null;
        try {
            const paper = JSON.parse(answer);
            printJob = { pages: [], paper };
            return paper;
        } catch (e) {
            return null;
        }
    }
    function printAdd(target, area, options, frame) {
        if (!printJob) return false;
        const text = String(target ?? "");
        if (text === "" || text === "undefined" || text === "null") return false;
        // Every page is a picture of a sheet: a job holds as many as the host takes, and no more.
        if (printJob.pages.length >= (Number(printJob.paper.maxPages) || 0)) {
            if (!printJob.refused) qorv.tell("print", "pageRefused", printJob.pages.length + 1);
            printJob.refused = true;
            return false;
        }
        // Every page goes as a picture of the frame shown: printAsBitmap and frameNum change nothing here.
        printJob.pages.push({ target: text, area: area ?? null, job: true });
        return true;
    }
    function printSend() {
        const job = printJob;
        printJob = null;
        if (!job) return;
        setTimeout(() => capture("job", job.pages, job.paper.printable, job.paper.dpi), 0);
    }
    function askPrint(query) {
        return qorv.askAndWait(qorv.hostUrl("/.qorv-print", query));
    }

    // The player's own items the engine does not have, in the reader's language (Flash's words).
    const printCaption = /^ko\b/i.test(navigator.language) ? "인쇄..." : "Print...";
    qorv.duty("print", {
        operations: {
            capture: (op) => setTimeout(() => capture(op[1].token, op[1].pages, op[1].paper, op[1].dpi), 0),
        },
        // Print last in the player's menu, unless the movie turned it off (builtInItems.print).
        menuItems: (menu) => (menu.builtIn("print")
            ? { last: [{ text: printCaption, onClick: async () => qorv.tell("print", "menu"), enabled: true, checked: false }] }
            : {}),
    });
    // The books' PrintJob class in the bootstrap movie calls these by name.
    qorv.callable("qorv.printStart", printStart);
    qorv.callable("qorv.printAdd", printAdd);
    qorv.callable("qorv.printSend", printSend);
    // For the zoom, which shares the drawing ratio with the pictures.
    qorv.printing = { movieCanvas, setRatio, realRatio, ratioBound };
})();
