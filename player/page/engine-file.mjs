// SPDX-License-Identifier: GPL-3.0-or-later
// Writes qorv-engine.js for the player page: the name of the WebAssembly file Ruffle's loader fetches on an
// engine with the WebAssembly extensions (every engine the viewer runs on has them), so that the page can
// fetch and compile it the moment it runs, before it has a movie to play. Ruffle's bundle picks one of its
// two engine files with `extensions ? new URL(load(A), base) : new URL(load(B), base)`, and module A says
// `exports = publicPath + "<hash>.wasm"`. When the bundle does not read that way the page learns nothing
// and Ruffle loads its engine as it always does.
// Usage: node engine-file.mjs OUTPUT ruffle.js
import { readFileSync, writeFileSync } from "node:fs";

const [output, bundle] = process.argv.slice(2);
const text = readFileSync(bundle, "utf8");
let file = null;
const choice = /\?new URL\(\w+\((\d+)\),\w+\.b\):new URL\(\w+\((\d+)\),\w+\.b\)/.exec(text);
if (choice) {
    const module = new RegExp("[,{]" + choice[1] + "\\(\\w+,\\w+,\\w+\\)\\{\\w+\\.exports=\\w+\\.p\\+\"([0-9A-Za-z_.-]+\\.wasm)\"\\}").exec(text);
    if (module) file = module[1];
}
if (file === null) console.error(`engine-file: the engine file is not named in ${bundle} as expected; the page will not fetch it early`);
writeFileSync(output, "// SPDX-License-Identifier: GPL-3.0-or-later\n// Written by the build (player/engine-file.mjs) from Ruffle's bundle.\n" +
                      "window.qorvEngineFile = " + JSON.stringify(file) + ";\n");
