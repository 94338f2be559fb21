// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/Abc.h"
#include "tools/swf/LocalConnectionRelay.h"

#include <functional>
#include <utility>

namespace swf {

namespace {

using abc::Code;
using abc::Label;

// The names the relay's code uses.
struct Names {
    // registry is the script slot that the init code fills with the shared state and every method
    // reaches through getLex; runtime is a name whose local part comes from the stack when the
    // code runs, so getProperty, setProperty and deleteProperty with it index an object by a key
    // or id computed at run time.
    explicit Names(abc::Abc& abc)
        : a(abc), externalInterface(abc.qname("flash.external", "ExternalInterface")),
          registry(abc.qname("flash.net", "__qorv_lcRegistry")),
          base(abc.qname("flash.net", "LocalConnection")),
          relay(abc.qname("flash.net", kAs3LocalConnectionName)), runtime(abc.runtimeName({""})) {}
    std::uint32_t pub(const char* name) const { return a.qname("", name); }
    std::uint32_t text(const char* value) const { return a.string(value); }
    // ExternalInterface.call(name, <the arguments the code pushes>)
    void askPage(Code& c, const char* call, std::uint32_t args, const std::function<void()>& pushArgs) const {
        // Pushes the receiver and the call's name, then the caller's arguments, so the property
        // call counts args + 1; the page's answer stays on the stack for the caller to store or
        // pop.
        c.getLex(externalInterface).pushString(text(call));
        pushArgs();
        c.callProperty(pub("call"), args + 1);
    }

    abc::Abc& a;
    std::uint32_t externalInterface, registry, base, relay, runtime;
};

// connect(name): the engine's, then the page's key for it; a name another window has closes the engine's
// connection again and throws.
std::uint32_t connect(const Names& n) {
    // Locals: 0 this, 1 the name, 2 the page's answer. The engine's connect runs first, so a name
    // already taken inside this player throws there and the page is never asked.
    Code c;
    const Label taken = c.newLabel();
    c.getLocal(0).pushScope();
    c.getLocal(0).getLocal(1).callSuperVoid(n.pub("connect"), 1);
    n.askPage(c, kRelayConnect, 1, [&] { c.getLocal(1); });
    c.setLocal(2);
    // Any answer that is not a string (the page's false) counts as a name another window holds.
    c.getLocal(2).typeOf().pushString(n.text("string")).ifStrictNotEqual(taken);
    // connections[key] = this lets deliver find the connection by its key; the key is also kept on
    // the dynamic object for close.
    c.getLex(n.registry).getProperty(n.pub("connections")).getLocal(2).getLocal(0).setProperty(n.runtime);
    c.getLocal(0).getLocal(2).setProperty(n.pub("__qorv_key"));
    c.returnVoid();
    c.bind(taken);
    // The engine's connection made above is closed before the throw, so a failed connect leaves
    // nothing open; the error carries the message and code 2082.
    c.getLocal(0).callSuperVoid(n.pub("close"), 0);
    const std::uint32_t error = n.a.qname("", "ArgumentError");
    c.findPropStrict(error).pushString(
        n.text("Error #2082: Connect failed because the object is already connected."));
    c.pushShort(2082).constructProp(error, 2).throw_();
    return n.a.method({.params = {n.pub("String")}, .returns = n.pub("void")}, c, 6, 3);
}

// close(): the page forgets the key, then the engine's close.
std::uint32_t close(const Names& n) {
    // Local 1 holds the key; a connection that never got one from the page goes straight to the
    // engine's close.
    Code c;
    const Label engine = c.newLabel();
    c.getLocal(0).pushScope();
    c.getLocal(0).getProperty(n.pub("__qorv_key")).setLocal(1);
    c.getLocal(1).ifFalse(engine);
    // The key leaves connections before the page is told, so a delivery for it afterwards answers
    // false.
    c.getLex(n.registry).getProperty(n.pub("connections")).getLocal(1).deleteProperty(n.runtime).pop();
    n.askPage(c, kRelayClose, 1, [&] { c.getLocal(1); });
    c.pop();
    // Clearing the key makes a second close skip the registry and the page and only repeat the
    // engine's close.
    c.getLocal(0).pushNull().setProperty(n.pub("__qorv_key"));
    c.bind(engine);
    c.getLocal(0).callSuperVoid(n.pub("close"), 0);
    c.returnVoid();
    return n.a.method({.params = {}, .returns = n.pub("void")}, c, 4, 2);
}

// send(name, method, ...arguments): to another window through the page (its status comes later by id),
// otherwise the engine's send with the same arguments.
std::uint32_t send(const Names& n) {
    // Locals: 1 the name, 2 the method, 3 the rest arguments as an array, 4 the send id, 5 the
    // page's answer, 6 the registry.
    Code c;
    const Label engine = c.newLabel();
    c.getLocal(0).pushScope();
    c.getLex(n.registry).setLocal(6);
    // Ids count up from the registry's next, which init sets to 0, so the first send gets 1 and
    // each send a new id, whatever the page answers.
    c.getLocal(6).getProperty(n.pub("next")).increment().setLocal(4);
    c.getLocal(6).getLocal(4).setProperty(n.pub("next"));
    n.askPage(c, kRelaySend, 4, [&] { c.getLocal(1).getLocal(2).getLocal(3).getLocal(4); });
    c.setLocal(5);
    // Only "sent" stores the connection in pending under the id, for status to find when the page
    // reports; any other answer falls through to the engine's send.
    c.getLocal(5).pushString(n.text("sent")).ifStrictNotEqual(engine);
    c.getLocal(6).getProperty(n.pub("pending")).getLocal(4).getLocal(0).setProperty(n.runtime);
    c.returnVoid();
    c.bind(engine);
    // super.send.apply(this, [name, method].concat(args)) passes the rest arguments on one by one,
    // as the caller gave them.
    c.getLocal(0).getSuper(n.pub("send")).getLocal(0);
    c.getLocal(1).getLocal(2).newArray(2).getLocal(3).callProperty(n.pub("concat"), 1);
    c.callPropVoid(n.pub("apply"), 2).returnVoid();
    return n.a.method({.params = {n.pub("String"), n.pub("String")}, .returns = n.pub("void"), .rest = true},
                      c, 8, 7);
}

// kRelayDeliverCallback(key, method, arguments): the method of the connection's client with the
// arguments; true when this window has the key connected.
std::uint32_t deliver(const Names& n) {
    // Runs as a function the page calls: locals 1 the key, 2 the method, 3 the argument array; 4
    // to 6 hold the connection, its client and the client's member.
    Code c;
    const Label found = c.newLabel();
    const Label done = c.newLabel();
    c.getLocal(0).pushScope();
    c.getLex(n.registry).getProperty(n.pub("connections")).getLocal(1).getProperty(n.runtime).setLocal(4);
    c.getLocal(4).ifTrue(found);
    c.pushFalse().returnValue();
    c.bind(found);
    c.getLocal(4).getProperty(n.pub("client")).setLocal(5);
    // A missing or non-function member is skipped, yet the answer is still true: it tells the page
    // the key is connected here, not that a method ran.
    c.getLocal(2).getLocal(5).in().ifFalse(done);
    c.getLocal(5).getLocal(2).getProperty(n.runtime).setLocal(6);
    c.getLocal(6).typeOf().pushString(n.text("function")).ifStrictNotEqual(done);
    // fn.apply(client, arguments), so this inside the called method is the client.
    c.getLocal(6).getLocal(5).getLocal(3).callPropVoid(n.pub("apply"), 2);
    c.bind(done);
    c.pushTrue().returnValue();
    return n.a.method(3, c, 4, 7);
}

// kRelayStatusCallback(id, level): a StatusEvent of that level for the send id.
std::uint32_t status(const Names& n) {
    // Locals: 1 the id, 2 the level, 3 the waiting connection, 4 pending.
    Code c;
    const Label done = c.newLabel();
    c.getLocal(0).pushScope();
    c.getLex(n.registry).getProperty(n.pub("pending")).setLocal(4);
    c.getLocal(4).getLocal(1).getProperty(n.runtime).setLocal(3);
    c.getLocal(3).ifFalse(done);
    // The id is removed before the event is dispatched, so a second status for the same id finds
    // nothing and does nothing.
    c.getLocal(4).getLocal(1).deleteProperty(n.runtime).pop();
    const std::uint32_t event = n.a.qname("flash.events", "StatusEvent");
    // new StatusEvent("status", false, false, null, level): not bubbling, not cancelable, no code,
    // the level the page gave.
    c.getLocal(3).findPropStrict(event).pushString(n.text("status")).pushFalse().pushFalse().pushNull();
    c.getLocal(2).constructProp(event, 5).callPropVoid(n.pub("dispatchEvent"), 1);
    c.bind(done);
    c.returnVoid();
    return n.a.method(2, c, 8, 5);
}

} // namespace

// Builds an ABC block holding a dynamic subclass of LocalConnection with the relay's connect,
// close and send, and a script whose init fills the registry and registers deliver and status with
// ExternalInterface.
std::vector<std::uint8_t> actionScript3Relay() {
    abc::Abc a;
    const Names n(a);
    Code constructor;
    constructor.getLocal(0).pushScope().getLocal(0).constructSuper(0).returnVoid();
    Code classInit;
    classInit.getLocal(0).pushScope().returnVoid();
    const std::uint32_t relayClass = a.addClass(abc::Class{
        .name = n.relay,
        .base = n.base,
        .dynamic = true, // the key of its connection goes on the object
        .constructor = a.method(0, constructor, 1, 1),
        .classInit = a.method(0, classInit, 1, 1),
        .methods = {{n.pub("connect"), connect(n), true},
                    {n.pub("close"), close(n), true},
                    {n.pub("send"), send(n), true}},
    });

    Code init;
    init.getLocal(0).pushScope();
    init.getLocal(0);
    // registry = {connections: {}, pending: {}, next: 0}; newObject(3) takes the three name and
    // value pairs pushed before it.
    init.pushString(a.string("connections")).newObject(0).pushString(a.string("pending")).newObject(0);
    init.pushString(a.string("next")).pushByte(0).newObject(3).initProperty(n.registry);
    // newClass takes the base class from the stack, so LocalConnection is looked up first.
    init.getLocal(0).getLex(n.base).newClass(relayClass).initProperty(n.relay);
    for (const auto& [name, method] :
         {std::pair{kRelayDeliverCallback, deliver(n)}, {kRelayStatusCallback, status(n)}}) {
        // deliver and status go to addCallback as function objects, not as methods of the class.
        init.getLex(n.externalInterface).pushString(a.string(name)).newFunction(method);
        init.callPropVoid(n.pub("addCallback"), 2);
    }
    init.returnVoid();
    a.script(a.method(0, init, 8, 1), {n.registry}, {{n.relay, relayClass}});
    return a.bytes();
}

} // namespace swf
