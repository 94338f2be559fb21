// SPDX-License-Identifier: GPL-3.0-or-later
// A movie's ExternalInterface.call runs nothing in this page. The engine makes a function of the name the
// movie calls (new Function("return (" + name + ")(...arguments)")), so a book could run any script here
// with the page's own powers; the control the books were made for handed such a call to its host, and this
// host has no answer for it: the movie gets null, and the call is named in the log. Only the functions the
// page's own bootstrap movie calls (qorv.callable) are found, by their exact names. The page's security
// policy forbids every other way a text becomes script (eval, timers with a text); this is the one the
// engine takes, handled before the policy would throw.
"use strict";

(() => {
    const RealFunction = window.Function;
    const callable = new Map();
    const engineCall = /^return \(([\s\S]*)\)\(\.\.\.arguments\);$/;
    function calledBy(text) {
        const found = engineCall.exec(String(text));
        if (!found) return null;
        const name = found[1];
        const own = callable.get(name);
        if (own) return own;
        qorv.log("ExternalInterface.call not run (the host has no answer): " + name.substring(0, 300).replace(/[\u0000-\u001f]/g, " "));
        return () => null;
    }
    function guard(args) {
        if (args.length === 1) {
            const call = calledBy(args[0]);
            if (call) return call;
        }
        return null;
    }
    window.Function = new Proxy(RealFunction, {
        construct(target, args, newTarget) {
            return guard(args) || Reflect.construct(target, args, newTarget);
        },
        apply(target, self, args) {
            return guard(args) || Reflect.apply(target, self, args);
        },
    });
    qorv.callable = (name, fn) => callable.set(name, fn);
    qorv.callable("qorv.handedOver", qorv.handedOver);
    qorv.duty("calls", {});
})();
