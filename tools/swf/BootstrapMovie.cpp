// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/BootstrapMovie.h"

#include "tools/swf/LocalConnectionRelay.h"
#include "tools/swf/PlayerValues.h"
#include "tools/swf/SwfWriter.h"

namespace swf {

namespace {

// Ruffle runs the listener as a function of the book's version: for a book of version 5 it is no closure
// and sees only what version 5 has. So it finds everything it needs on its listener object (this):
// vars (name, value, name, value, ...), first (where the pairs after $version start) and page
// (ExternalInterface).
//
// onLoadComplete(target): called the moment the book has become level 0 (target), after Ruffle has copied
// every key of the old level 0 (the stand-in it showed while the book's file arrived), own and inherited,
// onto the new one, and before the book's first frame. A fresh level 0 has no enumerable keys but its
// variables, so every key listed is deleted; then the variables come back in a fresh level 0's order:
//   for (k in target) delete target[k];
//   target.__proto__ = the book's MovieClip.prototype (below);
//   pairs [0, this.first); target.$version = kPlayerVersion; pairs [this.first, this.vars.length);
//   this.page.call(kBootstrapHandedOverFunction);
Actions handOver(const Function2& f) {
    const Register self{1};
    const Register target{f.paramRegister(0)};
    const Register key{f.localRegister(0)};
    const Register i{f.localRegister(2)};
    Actions a;
    a.push(target).enumerate2();
    const Label nextKey = a.newLabel();
    const Label keysDone = a.newLabel();
    a.bind(nextKey).storeRegister(key.index).push(Null{}).equals2().if_(keysDone);
    a.push({target, key}).deleteMember().pop().jump(nextKey);
    a.bind(keysDone);

    // Ruffle keeps two sets of built-in objects, one for versions up to 6 and one for later versions, and
    // the copy gave level 0 the bootstrap's MovieClip.prototype. The right one is that of a clip of the book;
    // for a book of version 5 this function runs as one of version 5, which has no createEmptyMovieClip but
    // sees the book's own MovieClip:
    //   if (target.createEmptyMovieClip) {
    //       var probe = target.createEmptyMovieClip(<probe>, 1048575);
    //       target.__proto__ = probe.__proto__;
    //       probe.removeMovieClip();
    //   } else target.__proto__ = MovieClip.prototype;
    const Label noClips = a.newLabel();
    const Label protoDone = a.newLabel();
    a.push({target, "createEmptyMovieClip"}).getMember().not_().if_(noClips);
    a.push({1048575, kBootstrapProbeClip, 2, target, "createEmptyMovieClip"}).callMethod();
    a.storeRegister(key.index).pop();
    a.push({target, "__proto__", key, "__proto__"}).getMember().setMember();
    a.push({0, key, "removeMovieClip"}).callMethod().pop().jump(protoDone);
    a.bind(noClips);
    a.push({target, "__proto__", "MovieClip"}).getVariable().push("prototype").getMember().setMember();
    a.bind(protoDone);

    const auto pushVars = [&] { a.push({self, "vars"}).getMember(); };
    // target[vars[i]] = vars[i + 1] for i in [i, end) by twos
    const auto definePairs = [&](const Actions::Emit& pushEnd) {
        const Label loop = a.newLabel();
        const Label done = a.newLabel();
        a.bind(loop).push(i);
        pushEnd(a);
        a.less2().not_().if_(done);
        a.push(target);
        pushVars();
        a.push(i).getMember();
        pushVars();
        a.push(i).increment().getMember().setMember();
        a.push(i).increment().increment().storeRegister(i.index).pop().jump(loop);
        a.bind(done);
    };
    a.push(0).storeRegister(i.index).pop();
    definePairs([&](Actions& e) { e.push({self, "first"}).getMember(); });
    a.push({target, "$version", kPlayerVersion}).setMember();
    definePairs([&](Actions& e) { e.push({self, "vars"}).getMember().push("length").getMember(); });
    a.push({kBootstrapHandedOverFunction, 1, self, "page"}).getMember().push("call").callMethod().pop();
    return a;
}

void pushExternalInterface(Actions& a) {
    a.push("flash").getVariable().push("external").getMember().push("ExternalInterface").getMember();
}

// ExternalInterface.addCallback(name, null, function); the function is on the stack.
void addCallback(Actions& a, const char* name) {
    a.push({Null{}, name, 3});
    pushExternalInterface(a);
    a.push("addCallback").callMethod().pop();
}

// What each of the engine's two sets of built-in objects gets, from the code that runs with it: the
// player's values (the screen size on the bootstrap's level 0, in its register) and the LocalConnection
// relay (its registry in its register). scratch is a register the code may use.
void prepareBuiltIns(Actions& a, Register level0, Register registry, Register scratch) {
    givePlayerValues(a, level0, scratch);
    relayLocalConnections(a, registry, scratch);
}

const Function2 kBoot{.name = "", .params = {}, .localRegisters = 4};

// kBootstrapBoundsCallback(path, area): where the clip named by path shows area (a rectangle of its own
// coordinates, {xMin, yMin, xMax, yMax}; its own bounds when area is no object) on the stage, as
// [xMin, yMin, xMax, yMax] in stage pixels; null when path names no clip.
Actions bounds(const Function2& f) {
    const Register path{f.paramRegister(0)};
    const Register area{f.paramRegister(1)};
    const Register clip{f.localRegister(0)};
    const Register low{f.localRegister(1)};
    const Register high{f.localRegister(2)};
    Actions a;
    const Label isClip = a.newLabel();
    a.push(path).getVariable().storeRegister(clip.index).pop();
    a.push(clip).typeOf().push("movieclip").strictEquals().if_(isClip);
    a.push(Null{}).return_();
    a.bind(isClip);
    const Label haveArea = a.newLabel();
    a.push(area).typeOf().push("object").strictEquals().if_(haveArea);
    a.push({0, clip, "getBounds"}).callMethod().storeRegister(area.index).pop();
    a.bind(haveArea);
    // corner = {x: area[x], y: area[y]}; clip.localToGlobal(corner)
    const auto corner = [&](Register point, const char* x, const char* y) {
        a.push({"x", area, x}).getMember().push({"y", area, y}).getMember().push(2).initObject();
        a.storeRegister(point.index).pop();
        a.push({point, 1, clip, "localToGlobal"}).callMethod().pop();
    };
    corner(low, "xMin", "yMin");
    corner(high, "xMax", "yMax");
    a.push({high, "y"}).getMember().push({high, "x"}).getMember();
    a.push({low, "y"}).getMember().push({low, "x"}).getMember();
    a.push(4).initArray().return_();
    return a;
}

// The PrintJob class of the books of version 7 and later (the engine's does nothing), which hands its
// calls to the page: start() asks for the print dialog and takes over the paper the reader chose,
// addPage() and send() only after a start() that answered true.
//   _global.PrintJob = function () {};
//   PrintJob.prototype.__qorv_page = ExternalInterface;
//   start = function () { this.__qorv_started = false; var r = page.call(kBootstrapPrintStart);
//                         if (typeof r != "object") return false; this.paperWidth = r.paperWidth; ...
//                         this.__qorv_started = true; return true; }
//   addPage = function (target, area, options, frame) { if (!this.__qorv_started) return false;
//                         return page.call(kBootstrapPrintAdd, String(target), area, options, frame) ===
//                         true; }
//   send = function () { if (!this.__qorv_started) return false; this.__qorv_started = false;
//                        page.call(kBootstrapPrintSend); }
void definePrintJob(Actions& a, Register proto) {
    a.push({"_global"}).getVariable().push("PrintJob").defineFunction2(Function2{}, Actions{});
    a.storeRegister(proto.index).setMember();
    a.push(proto).push("prototype").getMember().storeRegister(proto.index).pop();
    a.push({proto, "__qorv_page"});
    pushExternalInterface(a);
    a.setMember();

    const Function2 method{
        .name = "", .params = {}, .localRegisters = 1, .preloadThis = true, .suppressThis = false};
    const Register self{1};
    const auto callPage = [&](Actions& body, const char* function, int arguments) {
        body.push({function, arguments + 1, self, "__qorv_page"}).getMember().push("call").callMethod();
    };
    const auto returnUnlessStarted = [&](Actions& body) {
        const Label started = body.newLabel();
        body.push({self, "__qorv_started"}).getMember().if_(started);
        body.push(false).return_();
        body.bind(started);
    };

    Actions start;
    const Register answer{method.localRegister(0)};
    start.push({self, "__qorv_started", false}).setMember();
    callPage(start, kBootstrapPrintStart, 0);
    start.storeRegister(answer.index).pop();
    const Label chosen = start.newLabel();
    start.push(answer).typeOf().push("object").strictEquals().if_(chosen);
    start.push(false).return_();
    start.bind(chosen);
    for (const char* field : {"paperWidth", "paperHeight", "pageWidth", "pageHeight", "orientation"}) {
        start.push({self, field, answer, field}).getMember().setMember();
    }
    start.push({self, "__qorv_started", true}).setMember();
    start.push(true).return_();
    a.push({proto, "start"}).defineFunction2(method, start).setMember();

    const Function2 addPageFunction{.name = "",
                                    .params = {"target", "area", "options", "frame"},
                                    .preloadThis = true,
                                    .suppressThis = false};
    Actions addPage;
    returnUnlessStarted(addPage);
    addPage.push({Register{addPageFunction.paramRegister(3)}, Register{addPageFunction.paramRegister(2)},
                  Register{addPageFunction.paramRegister(1)}, Register{addPageFunction.paramRegister(0)}});
    addPage.toString();
    callPage(addPage, kBootstrapPrintAdd, 4);
    addPage.push(true).strictEquals().return_();
    a.push({proto, "addPage"}).defineFunction2(addPageFunction, addPage).setMember();

    Actions send;
    returnUnlessStarted(send);
    send.push({self, "__qorv_started", false}).setMember();
    callPage(send, kBootstrapPrintSend, 0);
    send.pop();
    a.push({proto, "send"}).defineFunction2(method, send).setMember();
}

// Called once in the first frame.
Actions boot() {
    const Register i{kBoot.localRegister(0)};
    const Register listener{kBoot.localRegister(1)};
    const Register scratch{kBoot.localRegister(2)};
    const Register registry{kBoot.localRegister(3)};
    Actions a;
    a.push({0, "Object"}).newObject().storeRegister(listener.index).pop();
    a.push({listener, "vars", 0, "Array"}).newObject().setMember();
    a.push({listener, "first", kBootstrapFirstCount}).getVariable().toNumber().push(2).multiply().setMember();
    a.push(listener).push("page");
    pushExternalInterface(a);
    a.setMember();

    // for (i = 0; i < Number(__qorv_count); ++i) vars.push(eval(__qorv_k + i), eval(__qorv_v + i));
    a.push(0).storeRegister(i.index).pop();
    const Label loop = a.newLabel();
    const Label done = a.newLabel();
    a.bind(loop).push({i, kBootstrapVariableCount}).getVariable().toNumber().less2().not_().if_(done);
    a.push({kBootstrapValuePrefix, i}).add2().getVariable();
    a.push({kBootstrapNamePrefix, i}).add2().getVariable();
    a.push({2, listener, "vars"}).getMember().push("push").callMethod().pop();
    a.push(i).increment().storeRegister(i.index).pop().jump(loop);
    a.bind(done);

    // set(name, value) sets a variable and answers true; get(name) answers a variable's value.
    Function2 set{.name = "", .params = {"name", "value"}};
    Actions setBody;
    setBody.push({Register{set.paramRegister(0)}, Register{set.paramRegister(1)}}).setVariable();
    setBody.push(true).return_();
    a.defineFunction2(set, setBody);
    addCallback(a, kBootstrapSetCallback);

    Function2 get{.name = "", .params = {"name"}};
    Actions getBody;
    getBody.push(Register{get.paramRegister(0)}).getVariable().return_();
    a.defineFunction2(get, getBody);
    addCallback(a, kBootstrapGetCallback);

    Function2 boundsFunction{.name = "", .params = {"path", "area"}, .localRegisters = 3};
    a.defineFunction2(boundsFunction, bounds(boundsFunction));
    addCallback(a, kBootstrapBoundsCallback);
    definePrintJob(a, i);

    // The player's values in this movie's set of built-in objects (that of the books of version 7 and
    // later); the values movie gives them to the other set.
    // LocalConnection between the book's windows, in both sets too: the values movie finds the registry
    // on this level 0.
    a.push("_level0").getVariable().storeRegister(i.index).pop();
    makeRelayRegistry(a, registry);
    a.push({i, kBootstrapRelayRegistry, registry}).setMember();
    prepareBuiltIns(a, i, registry, scratch);
    addRelayCallbacks(a);

    // listener.onLoadComplete = handOver; var loader = new MovieClipLoader(); loader.addListener(listener);
    Function2 complete{
        .name = "", .params = {"target"}, .localRegisters = 3, .preloadThis = true, .suppressThis = false};
    a.push({listener, "onLoadComplete"}).defineFunction2(complete, handOver(complete)).setMember();
    a.push({0, "MovieClipLoader"}).newObject().storeRegister(i.index).pop();
    a.push({listener, 1, i, "addListener"}).callMethod().pop();
    const Label noBook = a.newLabel();
    a.push(kBootstrapBookVariable).getVariable().not_().if_(noBook);

    // Without a values movie (the movie checks of tools/swf run none) the book at once:
    //   if (!__qorv_values) { loader.loadClip(__qorv_book, 0); return; }
    const Label withValues = a.newLabel();
    a.push(kBootstrapValuesVariable).getVariable().if_(withValues);
    a.push({0, kBootstrapBookVariable}).getVariable().push({2, i, "loadClip"}).callMethod().pop();
    a.push(Undefined{}).return_();
    a.bind(withValues);
    // The values movie first, into a clip of this level 0 that the book replaces, then the book:
    //   var start = {loader: loader, book: __qorv_book};
    //   start.onLoadInit = start.onLoadError = function () { this.loader.loadClip(this.book, 0); };
    //   var values = new MovieClipLoader(); values.addListener(start);
    //   values.loadClip(__qorv_values, createEmptyMovieClip(kBootstrapValuesClip, 1));
    // The listener runs as a function of the values movie's version, so it uses only what it is given.
    a.push({"loader", i, "book", kBootstrapBookVariable}).getVariable().push(2).initObject();
    a.storeRegister(listener.index).pop();
    const Function2 start{.name = "", .params = {}, .preloadThis = true, .suppressThis = false};
    Actions startBody;
    const Register self{1};
    startBody.push({0, self, "book"}).getMember().push({2, self, "loader"}).getMember();
    startBody.push("loadClip").callMethod().pop();
    a.push({listener, "onLoadInit"})
        .defineFunction2(start, startBody)
        .storeRegister(scratch.index)
        .setMember();
    a.push({listener, "onLoadError", scratch}).setMember();
    a.push({0, "MovieClipLoader"}).newObject().storeRegister(i.index).pop();
    a.push({listener, 1, i, "addListener"}).callMethod().pop();
    a.push({1, kBootstrapValuesClip, 2, "_level0"}).getVariable().push("createEmptyMovieClip").callMethod();
    a.push({kBootstrapValuesVariable}).getVariable().push({2, i, "loadClip"}).callMethod().pop();
    a.bind(noBook);
    return a;
}

} // namespace

std::vector<std::uint8_t> valuesMovie() {
    SwfWriter movie(Stage{100, 100, 24.0, 6});
    Actions frame;
    const Register level0{1};
    const Register registry{2};
    frame.push("_level0").getVariable().storeRegister(level0.index).pop();
    frame.push({level0, kBootstrapRelayRegistry}).getMember().storeRegister(registry.index).pop();
    prepareBuiltIns(frame, level0, registry, Register{3});
    frame.stop();
    movie.doAction(frame);
    movie.showFrame();
    return movie.finish();
}

std::vector<std::uint8_t> bootstrapMovie() {
    SwfWriter movie(Stage{800, 600, 24.0, 8});
    movie.setBackgroundColor(Color::rgb(0xFFFFFF));

    Actions frame;
    frame.push(0).defineFunction2(kBoot, boot());
    frame.push(Undefined{}).callMethod().pop();
    frame.stop();

    movie.doAction(frame);
    movie.showFrame();
    return movie.finish();
}

} // namespace swf
