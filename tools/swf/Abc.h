// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A writer for the smallest ActionScript 3 byte code (ABC) a movie needs: scripts whose initialiser runs
// when its DoABC tag is read (or, in a lazy tag, when one of its names is first looked up), the global
// names they define, and functions they make with newfunction. Names are package-qualified names
// ("flash.net", "URLLoader") or a name looked up in several packages; there are no classes of its own. The
// opcodes are the AVM2's; the writer checks nothing a player would not.
namespace swf::abc {

class Code {
public:
    Code& getLocal(std::uint32_t index);
    Code& setLocal(std::uint32_t index);
    Code& pushScope() { return op(0x30); }
    Code& pushString(std::uint32_t string) { return op(0x2C).u30(string); }
    Code& pushByte(std::int8_t value) { return op(0x24).u8(static_cast<std::uint8_t>(value)); }
    Code& pushTrue() { return op(0x26); }
    Code& pushFalse() { return op(0x27); }
    Code& pushNull() { return op(0x20); }
    Code& dup() { return op(0x2A); }
    Code& pop() { return op(0x29); }
    Code& swap() { return op(0x2B); }
    Code& add() { return op(0xA0); }
    Code& convertString() { return op(0x70); }
    Code& convertDouble() { return op(0x75); }
    // An object of the pairs on the stack: name, value, name, value, ...
    Code& newObject(std::uint32_t pairs) { return op(0x55).u30(pairs); }
    Code& findPropStrict(std::uint32_t name) { return op(0x5D).u30(name); }
    Code& getLex(std::uint32_t name) { return op(0x60).u30(name); }
    Code& getProperty(std::uint32_t name) { return op(0x66).u30(name); }
    Code& setProperty(std::uint32_t name) { return op(0x61).u30(name); }
    Code& initProperty(std::uint32_t name) { return op(0x68).u30(name); }
    Code& constructProp(std::uint32_t name, std::uint32_t args) { return op(0x4A).u30(name).u30(args); }
    Code& callProperty(std::uint32_t name, std::uint32_t args) { return op(0x46).u30(name).u30(args); }
    Code& callPropVoid(std::uint32_t name, std::uint32_t args) { return op(0x4F).u30(name).u30(args); }
    Code& newFunction(std::uint32_t method) { return op(0x40).u30(method); }
    Code& returnVoid() { return op(0x47); }
    Code& returnValue() { return op(0x48); }

    Code& op(std::uint8_t code) { return u8(code); }
    Code& u8(std::uint8_t value);
    Code& u30(std::uint32_t value);
    const std::vector<std::uint8_t>& bytes() const { return code_; }

private:
    std::vector<std::uint8_t> code_;
};

class Abc {
public:
    // Indices into the constant pools; the same text gives the same index.
    std::uint32_t string(std::string_view text);
    std::uint32_t qname(std::string_view package, std::string_view name);
    // A name looked up in each of the packages, as a compiler writes a name a file imports.
    std::uint32_t multiname(std::string_view name, const std::vector<std::string_view>& packages);
    // A function of params parameters; its body may use locals registers (this and the parameters
    // included) and scopeDepth scopes beyond the one it is made in.
    std::uint32_t method(std::uint32_t params, const Code& body, std::uint32_t maxStack, std::uint32_t locals,
                         std::uint32_t scopeDepth = 1);
    // The script, whose initialiser is the method given; the last one is run when the tag is read. It
    // defines the global names given (qnames), which its initialiser sets.
    void script(std::uint32_t initMethod, const std::vector<std::uint32_t>& names = {});

    std::vector<std::uint8_t> bytes() const;

private:
    struct Name {
        std::uint8_t kind;
        std::uint32_t nsOrSet, name; // a namespace of a QName, a namespace set of a Multiname
        bool operator==(const Name&) const = default;
    };
    std::uint32_t packageNamespace(std::string_view package);
    std::uint32_t nameIndex(const Name& entry);

    struct Body {
        std::uint32_t method, maxStack, locals, scopeDepth;
        std::vector<std::uint8_t> code;
    };
    std::vector<std::string> strings_;
    std::vector<std::uint32_t> namespaces_; // string index of each package namespace
    std::vector<std::vector<std::uint32_t>> namespaceSets_;
    std::vector<Name> names_;
    std::vector<std::uint32_t> methodParams_;
    std::vector<Body> bodies_;
    struct Script {
        std::uint32_t init;
        std::vector<std::uint32_t> names;
    };
    std::vector<Script> scripts_;
};

} // namespace swf::abc
