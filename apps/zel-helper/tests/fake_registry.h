/*
 * An in-memory registry that stands in for the machine registry in tests. A map of key paths to
 * named, typed values holds the state; the 32-bit view is a separate "32:"-prefixed path. Each
 * open, create, set and delete is appended to the log. The failing_keys and failing_writes sets
 * make chosen paths or values fail. Keys handed out by open_machine_key or create_machine_key read
 * and write the owning FakeRegistry's maps through a reference, so the registry must outlive them.
 */
#pragma once
// An in-memory HKEY_LOCAL_MACHINE for the registry seam: keys by view and path, values with their
// types, a log of what was opened, created, written and removed, and keys or writes set to fail.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "machine_registry.h"
#include "win_api/reg.h"

namespace zel_helper::testing {

// Tests seed state with put_dword or put_string, run the code under test, then inspect keys, log
// and the dword or string getters.
class FakeRegistry final : public MachineRegistry {
public:
    // One stored value: the registry type code and the raw bytes, compared field by field so tests
    // can check both.
    struct Value {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        bool operator==(const Value&) const = default;
    };
    // "32:" before the path for the 32-bit view.
    std::map<std::string, std::map<std::string, Value>> keys;
    // Entries read "open P", "create P", "set P|name" or "delete P|name", appended before any
    // failure check, so refused attempts are logged too.
    std::vector<std::string> log;
    std::set<std::string> failing_keys;    // opening or creating fails
    std::set<std::string> failing_writes;  // "path|name"

    // A "32:" prefix is added only when the access mask carries kKeyWow64_32, and only
    // open_machine_key calls this; created keys always land under the bare path.
    static std::string place(std::string_view path, std::uint32_t access) {
        return ((access & kKeyWow64_32) ? "32:" : "") + std::string(path);
    }
    void put_dword(const std::string& key, const std::string& name, std::uint32_t v) {
        // Stores the four bytes least significant first; 0x01020304 becomes {0x04, 0x03, 0x02,
        // 0x01}.
        keys[key][name] = {kRegDword, {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}};
    }
    void put_string(const std::string& key, const std::string& name, const std::string& text, std::uint32_t type = kRegSz) {
        keys[key][name] = {type, win_api::reg_string_bytes(text)};
    }
    const Value* value(const std::string& key, const std::string& name) const {
        auto k = keys.find(key);
        if (k == keys.end()) return nullptr;
        auto v = k->second.find(name);
        return v == k->second.end() ? nullptr : &v->second;
    }
    // Returns nothing for a missing value or for any type other than kRegDword, so a string stored
    // under the name does not read as a number.
    std::optional<std::uint32_t> dword(const std::string& key, const std::string& name) const {
        const Value* v = value(key, name);
        if (!v || v->type != kRegDword) return std::nullopt;
        return win_api::dword_from_bytes(v->data);
    }
    // Unlike dword, this does not check the type and decodes whatever bytes are stored.
    std::optional<std::string> string(const std::string& key, const std::string& name) const {
        const Value* v = value(key, name);
        if (!v) return std::nullopt;
        return win_api::reg_string_from_bytes(v->data);
    }

    std::string error_text(std::uint32_t code) override { return "error " + std::to_string(code); }

    // Checks failing_keys before existence, so a key listed there fails with "denied" even when it
    // holds values; an absent key fails with the not-found code's text.
    win_api::Result<std::unique_ptr<MachineKey>> open_machine_key(std::string_view path, std::uint32_t access) override {
        const std::string at = place(path, access);
        log.push_back("open " + at);
        if (failing_keys.count(at)) return win_api::fail("denied " + at);
        if (!keys.count(at)) return win_api::fail(error_text(kErrorFileNotFound));
        return std::unique_ptr<MachineKey>(new Key(*this, at));
    }
    // keys[at] adds an empty key only if it is absent and keeps the values of an existing one;
    // failing_keys is matched against the unprefixed path.
    win_api::Result<std::unique_ptr<MachineKey>> create_machine_key(std::string_view path) override {
        const std::string at(path);
        log.push_back("create " + at);
        if (failing_keys.count(at)) return win_api::fail("denied " + at);
        keys[at];
        return std::unique_ptr<MachineKey>(new Key(*this, at));
    }

private:
    // Holds a reference to the registry and the resolved path; every call goes straight to the
    // shared maps, so writes are visible at once through the getters.
    class Key final : public MachineKey {
    public:
        Key(FakeRegistry& registry, std::string at) : registry_(registry), at_(std::move(at)) {}
        // When "path|name" is in failing_writes, the log gets the attempt but no value is stored.
        win_api::Status set_value(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) override {
            registry_.log.push_back("set " + at_ + "|" + std::string(name));
            if (registry_.failing_writes.count(at_ + "|" + std::string(name))) return win_api::fail("write refused");
            registry_.keys[at_][std::string(name)] = {type, std::vector<std::uint8_t>(data.begin(), data.end())};
            return win_api::Ok{};
        }
        // Returns a raw code rather than a Result: 5 for a refused write, kErrorFileNotFound when
        // the name was absent, 0 when a value was erased.
        std::uint32_t delete_value(std::string_view name) override {
            registry_.log.push_back("delete " + at_ + "|" + std::string(name));
            if (registry_.failing_writes.count(at_ + "|" + std::string(name))) return 5;
            return registry_.keys[at_].erase(std::string(name)) ? 0 : kErrorFileNotFound;
        }
        // Accepts both kRegSz and kRegExpandSz with 0; any other stored type gets 1630, and a
        // missing name gets kErrorFileNotFound.
        std::uint32_t check_text_value(std::string_view name) override {
            const Value* v = registry_.value(at_, std::string(name));
            if (!v) return kErrorFileNotFound;
            return (v->type == kRegSz || v->type == kRegExpandSz) ? 0 : 1630;
        }
        // Stricter than check_text_value: only kRegSz is read. Data longer than buffer_bytes fails
        // with code 234's text, so a 10-byte value read with an 8-byte buffer fails.
        win_api::Result<std::string> read_string(std::string_view name, std::size_t buffer_bytes) override {
            const Value* v = registry_.value(at_, std::string(name));
            if (!v) return win_api::fail(registry_.error_text(kErrorFileNotFound));
            if (v->type != kRegSz) return win_api::fail(registry_.error_text(1630));
            if (v->data.size() > buffer_bytes) return win_api::fail(registry_.error_text(234));
            return win_api::reg_string_from_bytes(v->data);
        }
        std::optional<std::uint32_t> read_dword(std::string_view name) override {
            return registry_.dword(at_, std::string(name));
        }

    private:
        FakeRegistry& registry_;
        std::string at_;
    };
};

}  // namespace zel_helper::testing
