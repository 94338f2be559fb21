// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/PlayerValues.h"

#include "tools/swf/Abc.h"

#include <algorithm>
#include <array>
#include <utility>

namespace swf {

std::span<const PlayerValue> playerCapabilities() {
    static const std::array<PlayerValue, 23> values{{
        {"avHardwareDisable", false},
        {"hasAccessibility", true},
        {"hasAudio", true},
        {"hasAudioEncoder", true},
        {"hasEmbeddedVideo", true},
        {"hasIME", true},
        {"hasMP3", true},
        {"hasPrinting", true},
        {"hasScreenBroadcast", false},
        {"hasScreenPlayback", true},
        {"hasStreamingAudio", true},
        {"hasStreamingVideo", true},
        {"hasTLS", true},
        {"hasVideoEncoder", true},
        {"isDebugger", false},
        {"isEmbeddedInAcrobat", false},
        {"localFileReadDisable", false},
        {"manufacturer", "Adobe Windows"},
        {"os", "Windows 10"},
        {"playerType", "ActiveX"},
        {"supports32BitProcesses", true},
        {"supports64BitProcesses", true},
        {"windowlessDisable", false},
    }};
    return values;
}

namespace {

// The engine's properties are getters without setters: a value takes their place only once they are
// deleted. The new ones are made read-only below, as the getters were.
void replace(Actions& a, Register object, const char* name, const Actions::Emit& pushValue) {
    a.push({object, name}).deleteMember().pop();
    a.push({object, name});
    pushValue(a);
    a.setMember();
}

void screenSide(Actions& a, Register caps, Register holder, const char* name, const char* field) {
    const Label keep = a.newLabel();
    a.push({holder, field}).getMember().toNumber().push(0).greater().not_().if_(keep);
    replace(a, caps, name, [&](Actions& e) { e.push({holder, field}).getMember().toNumber(); });
    a.bind(keep);
}

} // namespace

void givePlayerValues(Actions& a, Register holder, Register scratch) {
    // var caps = System.capabilities;
    const Label noCapabilities = a.newLabel();
    a.push("System").getVariable().push("capabilities").getMember().storeRegister(scratch.index).pop();
    unlessTypeOf(a, scratch, "object", noCapabilities);
    for (const PlayerValue& one : playerCapabilities()) {
        replace(a, scratch, one.name, [&](Actions& e) { e.push(one.value); });
    }
    replace(a, scratch, "version", [](Actions& e) { e.push(kPlayerVersion); });
    screenSide(a, scratch, holder, "screenResolutionX", kScreenWidthField);
    screenSide(a, scratch, holder, "screenResolutionY", kScreenHeightField);
    replace(a, scratch, "serverString", [&](Actions& e) {
        e.push(kServerStringHead).push({scratch, "screenResolutionX"}).getMember().toString().add2();
        e.push("x").add2().push({scratch, "screenResolutionY"}).getMember().toString().add2();
        e.push(kServerStringMiddle).add2().push({scratch, "language"}).getMember().toString().add2();
        e.push(kServerStringTail).add2();
    });
    setPropFlags(a, scratch, Null{}, 4);
    a.bind(noCapabilities);

    // System.security.sandboxType: a movie on the reader's disk in a desktop program was trusted.
    const Label noSecurity = a.newLabel();
    a.push("System").getVariable().push("security").getMember().storeRegister(scratch.index).pop();
    unlessTypeOf(a, scratch, "object", noSecurity);
    replace(a, scratch, "sandboxType", [](Actions& e) { e.push(kPlayerSandboxType); });
    setPropFlags(a, scratch, "sandboxType", 4);
    a.bind(noSecurity);

    // _global.getVersion = function () { return kPlayerVersion; } (the engine has none), a built-in that
    // for-in does not list
    const Label noGlobal = a.newLabel();
    a.push("_global").getVariable().storeRegister(scratch.index).pop();
    unlessTypeOf(a, scratch, "object", noGlobal);
    Actions version;
    version.push(kPlayerVersion).return_();
    a.push({scratch, "getVersion"}).defineFunction2(Function2{}, version).setMember();
    setPropFlags(a, scratch, "getVersion", 1);
    a.bind(noGlobal);
}

std::vector<std::uint8_t> actionScript3Values() {
    abc::Abc a;
    abc::Code init;
    std::uint32_t pairs = 0;
    const auto name = [&](const char* text) {
        init.pushString(a.string(text));
        ++pairs;
    };
    const std::uint32_t capabilities = a.qname("flash.system", "Capabilities");
    const std::uint32_t security = a.qname("flash.system", "Security");
    const auto engines = [&](std::uint32_t owner, const char* property) {
        name(property);
        init.getLex(owner).getProperty(a.qname("", property));
    };
    const std::uint32_t externalInterface = a.qname("flash.external", "ExternalInterface");
    const auto askPage = [&](const char* call) {
        init.getLex(externalInterface).pushString(a.string(call)).callProperty(a.qname("", "call"), 1);
        init.convertDouble();
    };
    init.getLocal(0).pushScope();
    // The reader's screen, in registers 1 and 2.
    askPage(kAs3ScreenWidthCall);
    init.setLocal(1);
    askPage(kAs3ScreenHeightCall);
    init.setLocal(2);

    init.getLocal(0);
    for (const PlayerValue& one : playerCapabilities()) {
        name(one.name);
        const Value::Variant& value = one.value.variant();
        if (const bool* flag = std::get_if<bool>(&value)) {
            *flag ? init.pushTrue() : init.pushFalse();
        } else {
            init.pushString(a.string(std::get<std::string>(value)));
        }
    }
    name("version");
    init.pushString(a.string(kPlayerVersion));
    name("screenResolutionX");
    init.getLocal(1);
    name("screenResolutionY");
    init.getLocal(2);
    name("serverString");
    init.pushString(a.string(kServerStringHead)).getLocal(1).add().pushString(a.string("x")).add();
    init.getLocal(2).add().pushString(a.string(kServerStringMiddle)).add();
    init.getLex(capabilities).getProperty(a.qname("", "language")).add();
    init.pushString(a.string(kServerStringTail)).add();
    for (const char* property : {"language", "screenDPI", "pixelAspectRatio"}) {
        engines(capabilities, property);
    }
    // What the control gave and the engine only stands in for (each read of it a warning in the log).
    for (const auto& [property, value] : {std::pair{"screenColor", "color"},
                                          {"cpuArchitecture", "x86"},
                                          {"maxLevelIDC", "5.1"},
                                          {"touchscreenType", "none"}}) {
        name(property);
        init.pushString(a.string(value));
    }
    // hasMultiChannelAudio(type): the control on a desktop decoded no multi-channel format (the engine
    // has no such function).
    name("hasMultiChannelAudio");
    abc::Code none;
    none.pushFalse().returnValue();
    init.newFunction(a.method(1, none, 1, 2, 0));
    init.newObject(pairs).initProperty(a.qname("flash.system", kAs3CapabilitiesName));
    std::uint32_t mostPairs = pairs;

    pairs = 0;
    init.getLocal(0);
    name("sandboxType");
    init.pushString(a.string(kPlayerSandboxType));
    for (const char* property :
         {"allowDomain", "allowInsecureDomain", "loadPolicyFile", "showSettings", "APPLICATION",
          "LOCAL_TRUSTED", "LOCAL_WITH_FILE", "LOCAL_WITH_NETWORK", "REMOTE"}) {
        engines(security, property);
    }
    // A movie in a desktop program is in no web page.
    name("pageDomain");
    init.pushNull();
    // Settings the control had and the engine has not: a book that sets them changes nothing.
    name("exactSettings");
    init.pushTrue();
    name("disableAVM1Loading");
    init.pushFalse();
    init.newObject(pairs).initProperty(a.qname("flash.system", kAs3SecurityName));
    init.returnVoid();
    mostPairs = std::max(mostPairs, pairs);

    // The stack holds the global object, the pairs, and two values being added.
    a.script(a.method(0, init, 2 * mostPairs + 3, 3, 1),
             {a.qname("flash.system", kAs3CapabilitiesName), a.qname("flash.system", kAs3SecurityName)});
    return a.bytes();
}

} // namespace swf
