// SPDX-License-Identifier: GPL-3.0-or-later
// Text from an input method (Korean, Japanese, Chinese) for the movie's text fields.
//
// Ruffle takes keys from a keydown listener on the window and text from a hidden <input> in the player's
// shadow root, which it focuses while an editable field of the movie has the focus. On every "input" event
// of that hidden input it sends each character of the input's value as a key to the movie and clears the
// value, also in the middle of a composition. Clearing cancels the composition; the web engine then resets
// the input method, which commits its preedit, so every jamo of a Hangul syllable reaches the movie twice
// and no syllable is ever composed.
//
// So, in the capture phase (before Ruffle's own listeners, composition and input events cross the open
// shadow root):
// - the hidden input's "input" events never reach Ruffle; the composition is left to the input method;
// - keys the input method is composing with (keyCode 229, "Process") never reach Ruffle either;
// - on "compositionend" the committed text goes to the movie as one keydown/keyup pair per character,
//   with that character as the key, which is what Ruffle understands as typed text; the hidden input keeps
//   its value until it loses the focus (see below);
// - text inserted without a composition goes to the movie the same way;
// - while composing, the preedit is shown in a box of the page at the place where the reader last
//   pointed into the player (the field being typed in), since Ruffle cannot draw it in the field.
"use strict";

(() => {
    let composing = null; // { player, input } while a composition runs in a player's hidden input
    let lastPoint = null; // { player, x, y }: the reader's last press into a player, in page pixels
    let box = null;

    // The hidden text input of a Ruffle player the event comes from, with its player element.
    function playerInput(event) {
        const first = event.composedPath()[0];
        if (!(first instanceof HTMLInputElement)) return null;
        const root = first.getRootNode();
        if (!(root instanceof ShadowRoot) || !root.host || root.host.localName !== "ruffle-player") return null;
        return { player: root.host, input: first };
    }

    function sendText(player, text) {
        for (const character of text) {
            for (const type of ["keydown", "keyup"]) {
                player.dispatchEvent(new KeyboardEvent(type, { key: character, bubbles: true }));
            }
        }
    }

    function preeditBox() {
        if (box === null) {
            box = document.createElement("div");
            box.id = "qorv-preedit";
            box.setAttribute("aria-hidden", "true");
            Object.assign(box.style, {
                position: "fixed", zIndex: "2147483647", display: "none", pointerEvents: "none",
                padding: "1px 3px", font: "20px NanumGothic, sans-serif", color: "#000", background: "#fff",
                border: "1px solid #000", textDecoration: "underline", whiteSpace: "pre",
            });
            document.body.appendChild(box);
        }
        return box;
    }

    function showPreedit(player, text) {
        const b = preeditBox();
        if (text === "") {
            b.style.display = "none";
            return;
        }
        const area = player.getBoundingClientRect();
        const at = lastPoint && lastPoint.player === player
            ? lastPoint
            : { x: area.left + area.width / 2, y: area.top + area.height / 2 };
        b.textContent = text;
        b.style.display = "block";
        // Just right of the point, kept inside the player.
        const left = Math.max(area.left, Math.min(at.x + 4, area.right - b.offsetWidth));
        const top = Math.max(area.top, Math.min(at.y - b.offsetHeight / 2, area.bottom - b.offsetHeight));
        b.style.left = left + "px";
        b.style.top = top + "px";
    }

    function hidePreedit() {
        if (box !== null) box.style.display = "none";
    }

    window.addEventListener("pointerdown", (event) => {
        const player = event.composedPath().find((n) => n.localName === "ruffle-player");
        lastPoint = player ? { player, x: event.clientX, y: event.clientY } : null;
    }, true);

    window.addEventListener("compositionstart", (event) => {
        const source = playerInput(event);
        if (source === null) return;
        composing = source;
        event.stopImmediatePropagation();
    }, true);

    window.addEventListener("compositionupdate", (event) => {
        const source = playerInput(event);
        if (source === null) return;
        event.stopImmediatePropagation();
        showPreedit(source.player, event.data || "");
    }, true);

    window.addEventListener("compositionend", (event) => {
        const source = playerInput(event);
        if (source === null) return;
        event.stopImmediatePropagation();
        composing = null;
        hidePreedit();
        sendText(source.player, event.data || "");
    }, true);

    window.addEventListener("input", (event) => {
        const source = playerInput(event);
        if (source === null) return;
        event.stopImmediatePropagation();
        if (event.isComposing || composing !== null) return;
        // Text that came without a composition: an input method committing directly, a paste. Only the
        // inserted text: the value still holds what earlier compositions committed.
        if (typeof event.data === "string") {
            sendText(source.player, event.data);
        } else if (event.dataTransfer) {
            sendText(source.player, event.dataTransfer.getData("text/plain"));
        }
    }, true);

    // The hidden input keeps what was committed into it while it has the focus: changing its value while
    // the input method may still be composing, even right after a composition ended, makes the web engine
    // cancel the next composition. It is emptied when it loses the focus.
    window.addEventListener("focusout", (event) => {
        const source = playerInput(event);
        if (source !== null && composing === null) source.input.value = "";
        if (source !== null) hidePreedit();
    }, true);

    // Keys an input method is composing with belong to it, not to the movie.
    for (const type of ["keydown", "keyup"]) {
        window.addEventListener(type, (event) => {
            if (event.isComposing || event.keyCode === 229) event.stopImmediatePropagation();
        }, true);
    }
})();
