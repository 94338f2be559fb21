// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/Abc.h"

#include <algorithm>
#include <stdexcept>

namespace swf::abc {

namespace {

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

constexpr std::uint8_t kQName = 0x07;
constexpr std::uint8_t kMultiname = 0x09;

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

Code& Code::getLocal(std::uint32_t index) {
    return index <= 3 ? op(static_cast<std::uint8_t>(0xD0 + index)) : op(0x62).u30(index);
}

Code& Code::setLocal(std::uint32_t index) {
    return index <= 3 ? op(static_cast<std::uint8_t>(0xD4 + index)) : op(0x63).u30(index);
}

std::uint32_t Abc::string(std::string_view text) {
    const auto found = std::find(strings_.begin(), strings_.end(), text);
    if (found != strings_.end()) {
        return count(found - strings_.begin()) + 1;
    }
    strings_.emplace_back(text);
    return count(strings_.size());
}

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

std::uint32_t Abc::multiname(std::string_view name, const std::vector<std::string_view>& packages) {
    std::vector<std::uint32_t> set;
    for (const std::string_view package : packages) {
        set.push_back(packageNamespace(package));
    }
    auto found = std::find(namespaceSets_.begin(), namespaceSets_.end(), set);
    if (found == namespaceSets_.end()) {
        found = namespaceSets_.insert(namespaceSets_.end(), std::move(set));
    }
    return nameIndex({kMultiname, count(found - namespaceSets_.begin()) + 1, string(name)});
}

std::uint32_t Abc::method(std::uint32_t params, const Code& body, std::uint32_t maxStack,
                          std::uint32_t locals, std::uint32_t scopeDepth) {
    const std::uint32_t index = count(methodParams_.size());
    methodParams_.push_back(params);
    bodies_.push_back({index, maxStack, std::max(locals, params + 1), scopeDepth, body.bytes()});
    return index;
}

void Abc::script(std::uint32_t initMethod, const std::vector<std::uint32_t>& names) {
    scripts_.push_back({initMethod, names});
}

std::vector<std::uint8_t> Abc::bytes() const {
    std::vector<std::uint8_t> out{16, 0, 46, 0}; // minor 16, major 46
    const auto u30 = [&out](std::uint32_t value) { writeU30(out, value); };
    u30(0); // ints
    u30(0); // uints
    u30(0); // doubles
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
        if (entry.kind == kQName) {
            u30(entry.nsOrSet);
            u30(entry.name);
        } else {
            u30(entry.name);
            u30(entry.nsOrSet);
        }
    }
    u30(count(methodParams_.size()));
    for (const std::uint32_t params : methodParams_) {
        u30(params);
        u30(0); // return type: any
        for (std::uint32_t i = 0; i < params; ++i) {
            u30(0); // parameter type: any
        }
        u30(0);           // no name
        out.push_back(0); // no flags
    }
    u30(0); // metadata
    u30(0); // classes
    u30(count(scripts_.size()));
    for (const Script& script : scripts_) {
        u30(script.init);
        u30(count(script.names.size()));
        for (const std::uint32_t name : script.names) {
            u30(name);
            out.push_back(0); // a slot
            u30(0);           // numbered by the player
            u30(0);           // of any type
            u30(0);           // no value of its own: the initialiser sets it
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
