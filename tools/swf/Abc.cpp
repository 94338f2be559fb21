// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/Abc.h"

#include <algorithm>
#include <stdexcept>

namespace swf::abc {

namespace {

// Writes seven bits per byte, low bits first, with 0x80 set on every byte except the last: 300
// becomes AC 02. The do-while makes 0 one byte, 00, and values of 2^30 or more throw before
// anything is written.
void writeU30(std::vector<std::uint8_t>& out, std::uint32_t value) {
    if (value >= (1u << 30)) {
        throw std::out_of_range("u30 out of range");
    }
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) {
            byte |= 0x80;
        }
        out.push_back(byte);
    } while (value != 0);
}

// Name kinds, also used by bytes() to pick each entry's field layout.
constexpr std::uint8_t kQName = 0x07;
constexpr std::uint8_t kMultiname = 0x09;
constexpr std::uint8_t kMultinameL = 0x1B;

// Checks a size or position against the u30 limit before narrowing it, so a count never silently
// wraps.
std::uint32_t count(std::size_t n) {
    if (n >= (1u << 30)) {
        throw std::length_error("too many entries");
    }
    return static_cast<std::uint32_t>(n);
}

} // namespace

Code& Code::u8(std::uint8_t value) {
    code_.push_back(value);
    return *this;
}

Code& Code::u30(std::uint32_t value) {
    writeU30(code_, value);
    return *this;
}

// npos marks the label as not yet bound, and the label's id is its slot in bound_.
Label Code::newLabel() {
    bound_.push_back(std::string::npos);
    return Label{bound_.size() - 1};
}

Code& Code::bind(Label label) {
    // at() throws for an id this Code never created. The position recorded is where the next
    // instruction will start.
    bound_.at(label.id) = code_.size();
    // Branches emitted before the label are patched now and removed, so each pending entry is
    // written exactly once.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second == label.id) {
            writeOffset(it->first, code_.size());
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return *this;
}

// A branch's offset counts from the end of its instruction: the three bytes of the offset.
void Code::writeOffset(std::size_t at, std::size_t target) {
    // Example: with the offset field at byte 1 and a target at byte 10, the offset is 10 - 4 = 6.
    // Backward targets give negative values, kept in the three little-endian bytes as two's
    // complement.
    const auto offset =
        static_cast<std::int32_t>(static_cast<std::int64_t>(target) - static_cast<std::int64_t>(at + 3));
    for (int i = 0; i < 3; ++i) {
        code_.at(at + i) = static_cast<std::uint8_t>((static_cast<std::uint32_t>(offset) >> (8 * i)) & 0xFF);
    }
}

Code& Code::branch(std::uint8_t code, Label to) {
    op(code);
    const std::size_t at = code_.size();
    // Three zero bytes reserve the offset so that bind can overwrite them in place later.
    code_.insert(code_.end(), 3, 0);
    // A label that is already bound is resolved at once, and a forward label is queued until bind.
    if (bound_.at(to.id) != std::string::npos) {
        writeOffset(at, bound_[to.id]);
    } else {
        pending_.emplace_back(at, to.id);
    }
    return *this;
}

Code& Code::getLocal(std::uint32_t index) {
    // Locals 0 to 3 have one-byte opcodes (0xD0 to 0xD3 to get, 0xD4 to 0xD7 to set), and higher
    // indexes use the general opcode followed by a u30.
    return index <= 3 ? op(static_cast<std::uint8_t>(0xD0 + index)) : op(0x62).u30(index);
}

Code& Code::setLocal(std::uint32_t index) {
    return index <= 3 ? op(static_cast<std::uint8_t>(0xD4 + index)) : op(0x63).u30(index);
}

// Index 0 of the string pool is implicit, so stored entries are numbered from 1. Equal strings
// share an index, found by a linear search.
std::uint32_t Abc::string(std::string_view text) {
    const auto found = std::find(strings_.begin(), strings_.end(), text);
    if (found != strings_.end()) {
        return count(found - strings_.begin()) + 1;
    }
    strings_.emplace_back(text);
    return count(strings_.size());
}

// Namespaces are keyed by their string index and numbered from 1, so the same package name always
// maps to one namespace.
std::uint32_t Abc::packageNamespace(std::string_view package) {
    const std::uint32_t name = string(package);
    const auto found = std::find(namespaces_.begin(), namespaces_.end(), name);
    if (found != namespaces_.end()) {
        return count(found - namespaces_.begin()) + 1;
    }
    namespaces_.push_back(name);
    return count(namespaces_.size());
}

std::uint32_t Abc::nameIndex(const Name& entry) {
    const auto found = std::find(names_.begin(), names_.end(), entry);
    if (found != names_.end()) {
        return count(found - names_.begin()) + 1;
    }
    names_.push_back(entry);
    return count(names_.size());
}

std::uint32_t Abc::qname(std::string_view package, std::string_view name) {
    return nameIndex({kQName, packageNamespace(package), string(name)});
}

// Sets are compared as ordered vectors, so ["a", "b"] and ["b", "a"] become two separate entries.
std::uint32_t Abc::namespaceSet(const std::vector<std::string_view>& packages) {
    std::vector<std::uint32_t> set;
    set.reserve(packages.size());
    for (const std::string_view package : packages) {
        set.push_back(packageNamespace(package));
    }
    auto found = std::find(namespaceSets_.begin(), namespaceSets_.end(), set);
    if (found == namespaceSets_.end()) {
        found = namespaceSets_.insert(namespaceSets_.end(), std::move(set));
    }
    return count(found - namespaceSets_.begin()) + 1;
}

std::uint32_t Abc::multiname(std::string_view name, const std::vector<std::string_view>& packages) {
    return nameIndex({kMultiname, namespaceSet(packages), string(name)});
}

std::uint32_t Abc::runtimeName(const std::vector<std::string_view>& packages) {
    // The name index is 0 because, for this kind, bytes() writes only the namespace set.
    return nameIndex({kMultinameL, namespaceSet(packages), 0});
}

std::uint32_t Abc::addMethod(Signature signature, const Code& body, std::uint32_t maxStack,
                             std::uint32_t locals, std::uint32_t scopeDepth) {
    const std::uint32_t index = count(methods_.size());
    // Registers are one for this, one per parameter, and one more for a rest array. Two parameters
    // with rest need 4, so a smaller locals count is raised to 4.
    const std::uint32_t registers = count(signature.params.size()) + (signature.rest ? 2 : 1);
    methods_.push_back(std::move(signature));
    // Method and body are appended together, so the body's method field always equals the
    // signature's index.
    bodies_.push_back({index, maxStack, std::max(locals, registers), scopeDepth, body.bytes()});
    return index;
}

std::uint32_t Abc::method(std::uint32_t params, const Code& body, std::uint32_t maxStack,
                          std::uint32_t locals, std::uint32_t scopeDepth) {
    // Every parameter, and the return type, is given type index 0.
    return addMethod(Signature{.params = std::vector<std::uint32_t>(params, 0)}, body, maxStack, locals,
                     scopeDepth);
}

std::uint32_t Abc::method(const Signature& signature, const Code& body, std::uint32_t maxStack,
                          std::uint32_t locals) {
    // This overload always uses a scope depth of 1.
    return addMethod(signature, body, maxStack, locals, 1);
}

// Classes are numbered from 0, unlike the pool entries, which start at 1.
std::uint32_t Abc::addClass(const Class& c) {
    classes_.push_back(c);
    return count(classes_.size() - 1);
}

void Abc::script(std::uint32_t initMethod, const std::vector<std::uint32_t>& names,
                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& classes) {
    scripts_.push_back({initMethod, names, classes});
}

std::vector<std::uint8_t> Abc::bytes() const {
    std::vector<std::uint8_t> out{16, 0, 46, 0}; // minor 16, major 46
    const auto u30 = [&out](std::uint32_t value) { writeU30(out, value); };
    u30(0); // ints
    u30(0); // uints
    u30(0); // doubles
    // The string, namespace, set and name pools each write a count one larger than their contents
    // for the implicit entry 0. The method, class, script and body lists write their exact sizes.
    u30(count(strings_.size() + 1));
    for (const std::string& text : strings_) {
        u30(count(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    u30(count(namespaces_.size() + 1));
    for (const std::uint32_t name : namespaces_) {
        out.push_back(0x16); // package namespace
        u30(name);
    }
    u30(count(namespaceSets_.size() + 1));
    for (const std::vector<std::uint32_t>& set : namespaceSets_) {
        u30(count(set.size()));
        for (const std::uint32_t ns : set) {
            u30(ns);
        }
    }
    u30(count(names_.size() + 1));
    for (const Name& entry : names_) {
        out.push_back(entry.kind);
        // A QName writes its namespace before its name, and a Multiname writes its name before its
        // set.
        if (entry.kind == kQName) {
            u30(entry.nsOrSet);
            u30(entry.name);
        } else if (entry.kind == kMultinameL) {
            u30(entry.nsOrSet);
        } else {
            u30(entry.name);
            u30(entry.nsOrSet);
        }
    }
    u30(count(methods_.size()));
    for (const Signature& signature : methods_) {
        u30(count(signature.params.size()));
        u30(signature.returns);
        for (const std::uint32_t type : signature.params) {
            u30(type);
        }
        u30(0);                                      // no name
        out.push_back(signature.rest ? 0x04 : 0x00); // NEED_REST
    }
    u30(0); // metadata
    u30(count(classes_.size()));
    for (const Class& c : classes_) {
        u30(c.name);
        u30(c.base);
        out.push_back(c.dynamic ? 0x00 : 0x01); // sealed unless dynamic
        u30(0);                                 // no interfaces
        u30(c.constructor);
        u30(count(c.methods.size()));
        for (const Class::Method& m : c.methods) {
            u30(m.name);
            out.push_back(m.overrides ? 0x21 : 0x01); // a method, with ATTR_Override
            u30(0);                                   // no dispatch id
            u30(m.method);
        }
    }
    // Class infos follow all instance infos in the same order, so the i-th class initialiser
    // belongs to the i-th class added.
    for (const Class& c : classes_) {
        u30(c.classInit);
        u30(0); // no static traits
    }
    u30(count(scripts_.size()));
    for (const Script& script : scripts_) {
        u30(script.init);
        // Slots and classes share one trait count, with the slots written first.
        u30(count(script.names.size() + script.classes.size()));
        for (const std::uint32_t name : script.names) {
            u30(name);
            out.push_back(0); // a slot
            u30(0);           // numbered by the player
            u30(0);           // of any type
            u30(0);           // no value of its own: the initialiser sets it
        }
        for (const auto& [name, index] : script.classes) {
            u30(name);
            out.push_back(4); // a class
            u30(0);           // numbered by the player
            u30(index);
        }
    }
    u30(count(bodies_.size()));
    for (const Body& body : bodies_) {
        u30(body.method);
        u30(body.maxStack);
        u30(body.locals);
        u30(0); // initial scope depth
        u30(body.scopeDepth);
        u30(count(body.code.size()));
        out.insert(out.end(), body.code.begin(), body.code.end());
        u30(0); // exceptions
        u30(0); // traits
    }
    return out;
}

} // namespace swf::abc
