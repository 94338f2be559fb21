// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/PlayerValues.h"

#include <array>

namespace swf {

// The array is static, so the returned span stays valid after the call; givePlayerValues replaces
// its entries one by one in this order.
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
    // Deleting first drops the engine's getter; setting the same name afterwards makes a plain
    // value property in its place.
    a.push({object, name}).deleteMember().pop();
    a.push({object, name});
    pushValue(a);
    a.setMember();
}

void screenSide(Actions& a, Register caps, Register holder, const char* name, const char* field) {
    const Label keep = a.newLabel();
    // Jumps to keep unless Number(holder[field]) > 0: a missing field gives NaN and "0" gives 0,
    // both leave the engine's value; "1920" replaces it with 1920.
    a.push({holder, field}).getMember().toNumber().push(0).greater().not_().if_(keep);
    // The field is read again when the value is pushed, not reused from the test above.
    replace(a, caps, name, [&](Actions& e) { e.push({holder, field}).getMember().toNumber(); });
    a.bind(keep);
}

} // namespace

void givePlayerValues(Actions& a, Register holder, Register scratch) {
    // var caps = System.capabilities;
    const Label noCapabilities = a.newLabel();
    // storeRegister leaves the value on the stack, so the pop is needed; scratch is overwritten by
    // each of the three sections.
    a.push("System").getVariable().push("capabilities").getMember().storeRegister(scratch.index).pop();
    // Each section is skipped whole when its object is missing, so the others still run.
    unlessTypeOf(a, scratch, "object", noCapabilities);
    for (const PlayerValue& one : playerCapabilities()) {
        replace(a, scratch, one.name, [&](Actions& e) { e.push(one.value); });
    }
    replace(a, scratch, "version", [](Actions& e) { e.push(kPlayerVersion); });
    screenSide(a, scratch, holder, "screenResolutionX", kScreenWidthField);
    screenSide(a, scratch, holder, "screenResolutionY", kScreenHeightField);
    // Built after both screen sides, so it reads the replaced resolution: with 1920 and 1080 the
    // middle reads "1920x1080"; language is still the engine's.
    replace(a, scratch, "serverString", [&](Actions& e) {
        e.push(kServerStringHead).push({scratch, "screenResolutionX"}).getMember().toString().add2();
        e.push("x").add2().push({scratch, "screenResolutionY"}).getMember().toString().add2();
        e.push(kServerStringMiddle).add2().push({scratch, "language"}).getMember().toString().add2();
        e.push(kServerStringTail).add2();
    });
    // A null name list applies flag 4, read-only, to every property of capabilities, the replaced
    // ones included.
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
    // The function is stored as a plain member; setPropFlags on the next line then changes how it
    // is listed.
    a.push({scratch, "getVersion"}).defineFunction2(Function2{}, version).setMember();
    setPropFlags(a, scratch, "getVersion", 1);
    a.bind(noGlobal);
}

} // namespace swf
