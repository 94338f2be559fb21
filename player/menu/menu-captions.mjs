// SPDX-License-Identifier: GPL-3.0-or-later
// Writes qorv-menu-captions.js for the player page: the captions Ruffle's engine gives the items it puts in
// a movie's context menu itself, in every language the engine was built with, read from the engine's
// WebAssembly files (its translations are kept there as text, "context-menu-play = Play" a line).
// Usage: node menu-captions.mjs OUTPUT ENGINE.wasm...
import { readFileSync, writeFileSync } from "node:fs";

const [output, ...engines] = process.argv.slice(2);
const keys = ["play", "rewind", "forward", "back", "quality-low", "quality-medium", "quality-high",
              "cut", "copy", "paste", "delete", "select-all"];
const found = Object.fromEntries(keys.map((key) => [key, new Set()]));
for (const engine of engines) {
    const bytes = readFileSync(engine).toString("latin1");
    for (const [, key, caption] of bytes.matchAll(/context-menu-([a-z-]+) = ([^\n\0]*)\n/g)) {
        if (key in found) found[key].add(Buffer.from(caption, "latin1").toString("utf8").trim());
    }
}
const missing = keys.filter((key) => found[key].size === 0);
if (missing.length > 0) {
    console.error(`menu-captions: no captions for ${missing.join(", ")} in ${engines.join(" ")}`);
    process.exit(1);
}
const table = Object.fromEntries(keys.map((key) => [key, [...found[key]].sort()]));
// The captions are Ruffle's translations, and keep Ruffle's licence.
writeFileSync(output, "// SPDX-License-Identifier: MIT OR Apache-2.0\n" +
                      "// Written by the build (player/menu-captions.mjs) from Ruffle's engine: the captions of its own\n" +
                      "// context menu items in every language it knows (Ruffle's translations, under Ruffle's licence).\n" +
                      "window.qorvMenuCaptions = " + JSON.stringify(table) + ";\n");
