// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's screen in pixels, which ActionScript 3 movies read as Capabilities.screenResolutionX and Y:
// the player's values script asks for it (tools/swf/PlayerValues.h). ActionScript 2 movies get it from the
// bootstrap movie's parameters, which carry the same figures.
"use strict";

(() => {
    let width = 0;
    let height = 0;
    qorv.callable("qorv.screenWidth", () => width);
    qorv.callable("qorv.screenHeight", () => height);
    qorv.duty("values", {
        bookConfig(config) {
            const parameters = config.parameters || {};
            width = Number(parameters.__qorv_sw) || 0;
            height = Number(parameters.__qorv_sh) || 0;
        },
    });
})();
