// SPDX-License-Identifier: GPL-3.0-or-later
// The player's context menu as books were made for: the movie's own items (ContextMenu.customItems) at the
// top, then the player's items that make sense in a book (zoom in, zoom out and show all, play, rewind,
// forward and back, quality, print; cut, copy and paste over a text field), in the reader's language. Nothing else of Ruffle's
// menu: no full screen, no volume, no debug information, no save manager, no link to Ruffle's site, no
// download of the movie. Escape closes the menu.
//
// Ruffle builds and shows the menu itself; this file only replaces the method that lists its items, on each
// player Ruffle makes. Ruffle's player object is not public, so it is caught as Ruffle binds its
// "contextmenu" handler to it. Ruffle's engine lists its own items first and the movie's after them; its
// own items are told apart by their captions, which qorv-menu-captions.js (written by the build from the
// engine) gives in every language the engine knows.
"use strict";

(() => {
    // The web engine names the reader's language without a region ("ko"), and Ruffle's engine then finds no
    // texts for it (it has "ko-KR") and speaks English. It is handed the language with the region the
    // language is most likely spoken in, which changes nothing else it reads from the language.
    try {
        const locale = new Intl.Locale(navigator.language);
        if (!locale.region) {
            const likely = locale.maximize();
            if (likely.region) {
                const tag = likely.language + "-" + likely.region;
                Object.defineProperty(navigator, "language", { configurable: true, get: () => tag });
            }
        }
    } catch (e) {
        // an unknown language: Ruffle speaks English
    }

    const captions = window.qorvMenuCaptions || null;
    const textItems = ["cut", "copy", "paste", "delete", "select-all"];
    const playerGroups = [["play"], ["rewind"], ["forward", "back"], ["quality-low", "quality-medium", "quality-high"]];
    let shown = null; // the player whose menu was listed last
    let pressedAt = { x: 0, y: 0 }; // where the reader asked for the menu, in the page's coordinates
    window.addEventListener("contextmenu", (event) => {
        pressedAt = { x: event.clientX, y: event.clientY };
    }, true);

    // Whether the movie left a built-in item of its menu on (ContextMenu.builtInItems: "zoom", "print").
    function builtIn(name) {
        if (!qorv.playing()) return false;
        return String(qorv.callMovie("__qorv_get", "_level0.menu.builtInItems." + name)) !== "false";
    }

    function isItem(item, key) {
        return captions !== null && Array.isArray(captions[key]) && captions[key].includes(item.caption);
    }
    function groupAt(listed, at, keys) {
        return keys.every((key, i) => at + i < listed.length && isItem(listed[at + i], key));
    }
    // How many of the engine's items come before the movie's: a text field's items, or the groups the
    // movie left on, in the engine's order. Without captions every item counts as the engine's, which keeps
    // the engine's order.
    function playerItemCount(listed) {
        if (captions === null) return listed.length;
        if (groupAt(listed, 0, textItems)) return textItems.length;
        let at = 0;
        for (const keys of playerGroups) {
            if (groupAt(listed, at, keys)) at += keys.length;
        }
        return at;
    }

    function bookItems(inner) {
        shown = inner;
        if (!inner.instance || !inner.isPlaying) return [];
        const listed = inner.instance.prepare_context_menu();
        const ownItems = playerItemCount(listed);
        const items = [];
        const separate = () => {
            if (items.length > 0 && items[items.length - 1] !== null) items.push(null);
        };
        const add = (index) => {
            const item = listed[index];
            if (item.separatorBefore) separate();
            items.push({
                text: item.caption,
                onClick: async () => inner.instance?.run_context_menu_callback(index),
                enabled: item.enabled,
                checked: item.checked,
            });
        };
        for (let i = ownItems; i < listed.length; ++i) add(i);
        separate();
        // Over a text field the menu is the field's; elsewhere the items of the player's duties (zoom, print)
        // come first or last, each as the movie left it (builtInItems, hideBuiltInItems()).
        const overText = captions !== null && groupAt(listed, 0, textItems);
        const menu = { at: pressedAt, builtIn: (name) => !overText && builtIn(name) };
        const offered = qorv.hook("menuItems", menu);
        for (const group of offered) {
            if (!group.first || group.first.length === 0) continue;
            items.push(...group.first);
            separate();
        }
        for (let i = 0; i < ownItems; ++i) add(i);
        for (const group of offered) {
            if (!group.last || group.last.length === 0) continue;
            separate();
            items.push(...group.last);
        }
        if (items.length > 0 && items[items.length - 1] === null) items.pop();
        // Ruffle shows the menu after asking; an empty one is closed before it is ever drawn.
        if (items.length === 0) {
            queueMicrotask(() => inner.hideContextMenu());
        } else {
            qorv.tell("menu", "shown", items.map((item) => (item === null ? "-" : item.text)).join("|"));
        }
        return items;
    }

    function adopt(inner) {
        if (typeof inner.contextMenuItems !== "function" || typeof inner.hideContextMenu !== "function") return;
        inner.contextMenuItems = function () {
            return bookItems(this);
        };
    }

    const bind = Function.prototype.bind;
    Function.prototype.bind = function (thisArg, ...args) {
        if (this.name === "showContextMenu" && thisArg !== null && typeof thisArg === "object") adopt(thisArg);
        return bind.call(this, thisArg, ...args);
    };

    function menuOpen() {
        const overlay = shown && shown.contextMenuOverlay;
        return !!overlay && overlay.isConnected && !overlay.classList.contains("hidden");
    }
    // Escape closes an open menu and goes no further: the movie sees neither its press nor its release.
    let escapeTaken = false;
    window.addEventListener("keydown", (event) => {
        if (event.key !== "Escape" || !menuOpen()) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        escapeTaken = true;
        shown.hideContextMenu();
    }, true);
    window.addEventListener("keyup", (event) => {
        if (event.key !== "Escape" || !escapeTaken) return;
        escapeTaken = false;
        event.preventDefault();
        event.stopImmediatePropagation();
    }, true);
    qorv.duty("menu", {});
})();
