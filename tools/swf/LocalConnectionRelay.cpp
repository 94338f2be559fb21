// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/LocalConnectionRelay.h"

namespace swf {

namespace {

// The connect, send and close bodies read their saved engine methods and the registry from this.
const Register kThis{1};

// A method of LocalConnection.prototype: this in register 1, the arguments after it when asked for.
Function2 method(std::vector<std::string> params, std::uint8_t locals, bool arguments = false) {
    // Only a method built with arguments gets the arguments object. send reads it from register 2,
    // right after this.
    return Function2{.name = "",
                     .params = std::move(params),
                     .localRegisters = locals,
                     .preloadThis = true,
                     .preloadArguments = arguments,
                     .suppressThis = false,
                     .suppressArguments = !arguments};
}

void pushPage(Actions& a, Register registry) {
    // Leaves the page's ExternalInterface from the registry on the stack. Callers push the call's
    // arguments and count before it, then call its "call".
    a.push({registry, "page"}).getMember();
}

// The registry, found from any function: the callbacks may run as functions of a book of version 5, which
// are no closures.
void findRegistry(Actions& a, Register into) {
    // relayLocalConnections stores the registry on the prototype, so a global lookup reaches it
    // where closures do not exist.
    a.push("LocalConnection").getVariable().push("prototype").getMember().push("__qorv_registry").getMember();
    a.storeRegister(into.index).pop();
}

// into = registry[table][key], found from any function; goto none when there is no such object.
void findEntry(Actions& a, Register registry, const char* table, Register key, Register into, Label none) {
    // The registry is checked to be an object before its table is indexed, and the entry is
    // checked after.
    findRegistry(a, registry);
    unlessTypeOf(a, registry, "object", none);
    a.push({registry, table}).getMember().push(key).getMember().storeRegister(into.index).pop();
    unlessTypeOf(a, into, "object", none);
}

Actions connect(const Function2& f) {
    const Register name{f.paramRegister(0)};
    const Register registry{f.localRegister(0)};
    const Register key{f.localRegister(1)};
    Actions a;
    const Label refused = a.newLabel();
    const Label taken = a.newLabel();
    a.push({kThis, "__qorv_registry"}).getMember().storeRegister(registry.index).pop();
    // The engine's own connect runs first. If it refuses, the page is never asked and the method
    // answers false.
    a.push({name, 1, kThis, "__qorv_connect"}).callMethod().not_().if_(refused);
    a.push({name, kRelayConnect, 2});
    pushPage(a, registry);
    // Calls page.call(kRelayConnect, name); the arguments go onto the stack in reverse. A string
    // answer is this window's key for the name.
    a.push("call").callMethod().storeRegister(key.index).pop();
    unlessTypeOf(a, key, "string", taken);
    a.push({kThis, "__qorv_key", key}).setMember();
    // Hides the key from for-in enumeration (flag 1).
    setPropFlags(a, kThis, "__qorv_key", 1);
    // Listing this in connections under its key is what lets deliver find it.
    a.push({registry, "connections"}).getMember().push({key, kThis}).setMember();
    a.push(true).return_();
    // A non-string answer means the name is taken elsewhere. The engine connection just made is
    // closed again and false returned.
    a.bind(taken);
    a.push({0, kThis, "__qorv_close"}).callMethod().pop();
    a.bind(refused);
    a.push(false).return_();
    return a;
}

Actions close(const Function2& f) {
    const Register registry{f.localRegister(0)};
    const Register key{f.localRegister(1)};
    Actions a;
    const Label engine = a.newLabel();
    a.push({kThis, "__qorv_registry"}).getMember().storeRegister(registry.index).pop();
    // Without a key, the connection was never relayed, so only the engine's close runs.
    a.push({kThis, "__qorv_key"}).getMember().storeRegister(key.index).not_().if_(engine);
    a.push({registry, "connections"}).getMember().push(key).deleteMember().pop();
    a.push({key, kRelayClose, 2});
    pushPage(a, registry);
    a.push("call").callMethod().pop();
    a.push({kThis, "__qorv_key"}).deleteMember().pop();
    a.bind(engine);
    // Every path ends with the engine's close and returns its result.
    a.push({0, kThis, "__qorv_close"}).callMethod().return_();
    return a;
}

Actions send(const Function2& f) {
    const Register arguments{2};
    const Register registry{f.localRegister(0)};
    const Register list{f.localRegister(1)};
    const Register i{f.localRegister(2)};
    const Register answer{f.localRegister(3)};
    const Register id{f.localRegister(4)};
    Actions a;
    a.push({kThis, "__qorv_registry"}).getMember().storeRegister(registry.index).pop();
    // list = arguments after the name and the method
    a.push({0, "Array"}).newObject().storeRegister(list.index).pop();
    // Skips the connection name and method name. For example, send("n", "m", a, b) gives list =
    // [a, b].
    a.push(2).storeRegister(i.index).pop();
    const Label next = a.newLabel();
    const Label listed = a.newLabel();
    a.bind(next).push({i, arguments, "length"}).getMember().less2().not_().if_(listed);
    a.push({arguments, i}).getMember().push({1, list, "push"}).callMethod().pop();
    a.push(i).increment().storeRegister(i.index).pop().jump(next);
    a.bind(listed);
    // id = ++registry.next
    a.push({registry, "next"}).getMember().increment().storeRegister(id.index).pop();
    a.push({registry, "next", id}).setMember();
    // Pushed in reverse, so the page sees call(kRelaySend, name, method, list, id). The count 5
    // includes the function name.
    a.push({id, list, arguments, 1}).getMember().push({arguments, 0}).getMember();
    a.push({kRelaySend, 5});
    pushPage(a, registry);
    a.push("call").callMethod().storeRegister(answer.index).pop();
    const Label notSent = a.newLabel();
    const Label engine = a.newLabel();
    // "sent" keeps this under pending[id] so the status callback can reach its onStatus.
    a.push({answer, "sent"}).strictEquals().not_().if_(notSent);
    a.push({registry, "pending"}).getMember().push({id, kThis}).setMember();
    a.push(true).return_();
    a.bind(notSent);
    a.push({answer, "refused"}).strictEquals().not_().if_(engine);
    a.push(false).return_();
    // A name of this window, or no page to ask: the engine's send.
    a.bind(engine);
    // Any other answer falls back to the engine's send, with the original this and arguments.
    a.push({arguments, kThis, 2, kThis, "__qorv_send"}).getMember().push("apply").callMethod().return_();
    return a;
}

// kRelayDeliverCallback(key, method, arguments): the connection's method with the arguments; true when this
// window has the key connected.
Actions deliver(const Function2& f) {
    const Register key{f.paramRegister(0)};
    const Register name{f.paramRegister(1)};
    const Register list{f.paramRegister(2)};
    const Register registry{f.localRegister(0)};
    const Register connection{f.localRegister(1)};
    const Register function{f.localRegister(2)};
    Actions a;
    const Label none = a.newLabel();
    const Label called = a.newLabel();
    findEntry(a, registry, "connections", key, connection, none);
    a.push({connection, name}).getMember().storeRegister(function.index).pop();
    // A missing or non-function method is skipped, but the answer is still true because the key is
    // connected here.
    unlessTypeOf(a, function, "function", called);
    a.push({list, connection, 2, function, "apply"}).callMethod().pop();
    a.bind(called);
    a.push(true).return_();
    a.bind(none);
    a.push(false).return_();
    return a;
}

// kRelayStatusCallback(id, level): the onStatus({level: level}) of the send id.
Actions status(const Function2& f) {
    const Register id{f.paramRegister(0)};
    const Register level{f.paramRegister(1)};
    const Register registry{f.localRegister(0)};
    const Register sender{f.localRegister(1)};
    Actions a;
    const Label none = a.newLabel();
    findEntry(a, registry, "pending", id, sender, none);
    // The entry is removed before onStatus runs, so each id reports at most once. An unknown id
    // does nothing.
    a.push({registry, "pending"}).getMember().push(id).deleteMember().pop();
    a.push({"level", level, 1}).initObject().push({1, sender, "onStatus"}).callMethod().pop();
    a.bind(none);
    return a;
}

} // namespace

void makeRelayRegistry(Actions& a, Register registry) {
    // Builds {connections: {}, pending: {}, next: 0, page: ExternalInterface} from four name/value
    // pairs.
    a.push({"connections", 0, "Object"}).newObject().push({"pending", 0, "Object"}).newObject();
    a.push({"next", 0, "page", "flash"}).getVariable().push("external").getMember();
    a.push("ExternalInterface").getMember().push(4).initObject().storeRegister(registry.index).pop();
}

void relayLocalConnections(Actions& a, Register registry, Register scratch) {
    const Label skip = a.newLabel();
    unlessTypeOf(a, registry, "object", skip);
    a.push("LocalConnection").getVariable().typeOf().push("function").strictEquals().not_().if_(skip);
    a.push("LocalConnection").getVariable().push("prototype").getMember().storeRegister(scratch.index).pop();
    // Running a second time would save the wrappers as the engine methods, and each wrapper would
    // then call itself.
    a.push({scratch, "__qorv_send"}).getMember().if_(skip); // already given
    a.push({scratch, "__qorv_registry", registry}).setMember();
    // The engine's methods are saved under __qorv_ names before being replaced, since the wrappers
    // call them.
    for (const char* name : {"connect", "send", "close"}) {
        a.push({scratch, std::string("__qorv_") + name, scratch, name}).getMember().setMember();
    }
    // The local register counts match the registers each body uses: connect 2, send 5, close 2.
    const Function2 connectMethod = method({"name"}, 2);
    a.push({scratch, "connect"}).defineFunction2(connectMethod, connect(connectMethod)).setMember();
    const Function2 sendMethod = method({}, 5, true);
    a.push({scratch, "send"}).defineFunction2(sendMethod, send(sendMethod)).setMember();
    const Function2 closeMethod = method({}, 2);
    a.push({scratch, "close"}).defineFunction2(closeMethod, close(closeMethod)).setMember();
    // Hides the wrappers, the saved methods and the registry from enumeration of the prototype.
    setPropFlags(a, scratch, "connect,send,close,__qorv_registry,__qorv_connect,__qorv_send,__qorv_close", 1);
    a.bind(skip);
}

void addRelayCallbacks(Actions& a) {
    // The three locals hold the registry, the connection and the method found; status uses two for
    // the registry and the sender.
    const Function2 deliverFunction{.name = "", .params = {"key", "method", "args"}, .localRegisters = 3};
    a.addCallback(kRelayDeliverCallback,
                  [&](Actions& e) { e.defineFunction2(deliverFunction, deliver(deliverFunction)); });
    const Function2 statusFunction{.name = "", .params = {"id", "level"}, .localRegisters = 2};
    a.addCallback(kRelayStatusCallback,
                  [&](Actions& e) { e.defineFunction2(statusFunction, status(statusFunction)); });
}

} // namespace swf
