// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A writer for the smallest ActionScript 3 byte code (ABC) a movie needs: scripts whose initialiser runs
// when its DoABC tag is read (or, in a lazy tag, when one of its names is first looked up), the global
// names and classes they define, and functions they make with newfunction. Names are package-qualified
// names ("flash.net", "URLLoader"), a name looked up in several packages, or one given at run time. The
// opcodes are the AVM2's; the writer checks nothing a player would not.
namespace swf::abc {

// A jump target inside one Code.
struct Label {
    std::size_t id = 0;
};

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
    Code& pushShort(std::int16_t value) { return op(0x25).u30(static_cast<std::uint16_t>(value)); }
    Code& dup() { return op(0x2A); }
    Code& pop() { return op(0x29); }
    Code& swap() { return op(0x2B); }
    Code& add() { return op(0xA0); }
    Code& increment() { return op(0x91); }
    Code& typeOf() { return op(0x95); }
    // name, object: whether the object has a property of that name
    Code& in() { return op(0xB4); }
    Code& throw_() { return op(0x03); }
    Code& convertString() { return op(0x70); }
    Code& convertDouble() { return op(0x75); }
    // An object of the pairs on the stack: name, value, name, value, ...
    Code& newObject(std::uint32_t pairs) { return op(0x55).u30(pairs); }
    Code& newArray(std::uint32_t values) { return op(0x56).u30(values); }
    // The class of the ABC's class index, whose base class is on the stack.
    Code& newClass(std::uint32_t index) { return op(0x58).u30(index); }
    Code& findPropStrict(std::uint32_t name) { return op(0x5D).u30(name); }
    Code& getLex(std::uint32_t name) { return op(0x60).u30(name); }
    Code& getProperty(std::uint32_t name) { return op(0x66).u30(name); }
    Code& setProperty(std::uint32_t name) { return op(0x61).u30(name); }
    Code& initProperty(std::uint32_t name) { return op(0x68).u30(name); }
    Code& deleteProperty(std::uint32_t name) { return op(0x6A).u30(name); }
    // The base class's method of that name, bound to the object on the stack.
    Code& getSuper(std::uint32_t name) { return op(0x04).u30(name); }
    Code& callSuperVoid(std::uint32_t name, std::uint32_t args) { return op(0x4E).u30(name).u30(args); }
    Code& constructSuper(std::uint32_t args) { return op(0x49).u30(args); }
    Code& constructProp(std::uint32_t name, std::uint32_t args) { return op(0x4A).u30(name).u30(args); }
    Code& callProperty(std::uint32_t name, std::uint32_t args) { return op(0x46).u30(name).u30(args); }
    Code& callPropVoid(std::uint32_t name, std::uint32_t args) { return op(0x4F).u30(name).u30(args); }
    Code& newFunction(std::uint32_t method) { return op(0x40).u30(method); }
    Code& returnVoid() { return op(0x47); }
    Code& returnValue() { return op(0x48); }

    Label newLabel();
    Code& bind(Label label);
    Code& jump(Label to) { return branch(0x10, to); }
    Code& ifTrue(Label to) { return branch(0x11, to); }
    Code& ifFalse(Label to) { return branch(0x12, to); }
    // Jumps unless the two values on the stack are strictly equal.
    Code& ifStrictNotEqual(Label to) { return branch(0x1A, to); }

    Code& op(std::uint8_t code) { return u8(code); }
    Code& u8(std::uint8_t value);
    Code& u30(std::uint32_t value);
    const std::vector<std::uint8_t>& bytes() const { return code_; }

private:
    Code& branch(std::uint8_t code, Label to);
    void writeOffset(std::size_t at, std::size_t target);

    std::vector<std::uint8_t> code_;
    std::vector<std::size_t> bound_;                           // each label's offset, or npos
    std::vector<std::pair<std::size_t, std::size_t>> pending_; // a branch's offset field, its label
};

// A class of the ABC's own: its name and base class (multiname indices), whether its objects take
// properties of any name, its constructor and its methods.
struct Class {
    struct Method {
        std::uint32_t name;
        std::uint32_t method;
        bool overrides = false; // a method of the base class of the same name
    };
    std::uint32_t name = 0;
    std::uint32_t base = 0;
    bool dynamic = false;
    std::uint32_t constructor = 0; // a method whose body calls constructSuper
    std::uint32_t classInit = 0;
    std::vector<Method> methods;
};

class Abc {
public:
    // Indices into the constant pools; the same text gives the same index.
    std::uint32_t string(std::string_view text);
    std::uint32_t qname(std::string_view package, std::string_view name);
    // A name looked up in each of the packages, as a compiler writes a name a file imports.
    std::uint32_t multiname(std::string_view name, const std::vector<std::string_view>& packages);
    // A name the code gives at run time (on the stack), looked up in the packages.
    std::uint32_t runtimeName(const std::vector<std::string_view>& packages);
    // A function of params parameters; its body may use locals registers (this and the parameters
    // included) and scopeDepth scopes beyond the one it is made in.
    std::uint32_t method(std::uint32_t params, const Code& body, std::uint32_t maxStack, std::uint32_t locals,
                         std::uint32_t scopeDepth = 1);
    // A method with the types of a signature (names of classes, 0 for any; "void"), as an override of a
    // class of the engine's must have: its parameters, its return type, and whether the arguments after
    // them come as an array in the register after the parameters.
    struct Signature {
        std::vector<std::uint32_t> params{};
        std::uint32_t returns = 0;
        bool rest = false;
    };
    std::uint32_t method(const Signature& signature, const Code& body, std::uint32_t maxStack,
                         std::uint32_t locals);
    // A class; the answer is its index for newClass, which a script's initialiser calls.
    std::uint32_t addClass(const Class& c);
    // The script, whose initialiser is the method given; the last one is run when the tag is read. It
    // defines the global names given (qnames), which its initialiser sets, and the classes given (name,
    // class index), which its initialiser makes with newClass and sets.
    void script(std::uint32_t initMethod, const std::vector<std::uint32_t>& names = {},
                const std::vector<std::pair<std::uint32_t, std::uint32_t>>& classes = {});

    std::vector<std::uint8_t> bytes() const;

private:
    struct Name {
        std::uint8_t kind;
        std::uint32_t nsOrSet, name; // a namespace of a QName, a namespace set of a Multiname
        bool operator==(const Name&) const = default;
    };
    std::uint32_t packageNamespace(std::string_view package);
    std::uint32_t nameIndex(const Name& entry);
    std::uint32_t namespaceSet(const std::vector<std::string_view>& packages);
    std::uint32_t addMethod(Signature signature, const Code& body, std::uint32_t maxStack,
                            std::uint32_t locals, std::uint32_t scopeDepth);

    struct Body {
        std::uint32_t method, maxStack, locals, scopeDepth;
        std::vector<std::uint8_t> code;
    };
    std::vector<std::string> strings_;
    std::vector<std::uint32_t> namespaces_; // string index of each package namespace
    std::vector<std::vector<std::uint32_t>> namespaceSets_;
    std::vector<Name> names_;
    std::vector<Signature> methods_;
    std::vector<Class> classes_;
    std::vector<Body> bodies_;
    struct Script {
        std::uint32_t init;
        std::vector<std::uint32_t> names;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> classes;
    };
    std::vector<Script> scripts_;
};

} // namespace swf::abc
