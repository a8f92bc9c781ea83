/*
 * Snapshots a registry key tree into memory when a SavedKey is built and writes it back when it is
 * destroyed, so each instance guards one root and path for one test scope. The snapshot is a
 * recursive Tree: named values with their raw type and bytes, plus named child trees. capture
 * fills it and refill replays it. Restoring empties and refills the keys that survived and deletes
 * only subkeys absent from the snapshot. The free helpers below create the key if needed and write
 * or delete single values, ignoring failures.
 */
#pragma once
// Keeps a registry key tree as it was before a test and puts it back afterwards, so that tests
// may write the real per-user and machine locations the readers use.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace win_test {

class SavedKey {
public:
    SavedKey(HKEY root, std::wstring path) : root_(root), path_(std::move(path)) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root_, path_.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            // tree_ stays null when the key cannot be opened for reading; restore treats that as a
            // key that did not exist and removes it.
            tree_ = std::make_unique<Tree>(capture(key));
            RegCloseKey(key);
        }
    }
    // Copying is disabled so that only one owner restores a given key on destruction.
    SavedKey(const SavedKey&) = delete;
    SavedKey& operator=(const SavedKey&) = delete;
    ~SavedKey() { restore(); }

    // Removes the key and everything below it (the saved copy is kept). Not for keys that
    // Windows itself holds open.
    void remove() const { RegDeleteTreeW(root_, path_.c_str()); RegDeleteKeyW(root_, path_.c_str()); }

    // Puts the saved contents back in place: a key that existed is emptied and refilled rather
    // than recreated, because Windows components keep handles to keys such as
    // "Control Panel\Desktop" open and would go on writing to a deleted one.
    void restore() const {
        if (!tree_) {
            remove();
            return;
        }
        HKEY key = nullptr;
        if (RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            refill(key, *tree_);
            RegCloseKey(key);
        }
    }

private:
    struct Value {
        std::wstring name;
        DWORD type = 0;
        std::vector<BYTE> data;
    };
    struct Tree {
        std::vector<Value> values;
        std::vector<std::pair<std::wstring, Tree>> children;
    };

    static Tree capture(HKEY key) {
        Tree tree;
        for (DWORD i = 0;; ++i) {
            // The name buffers match the registry's limits on value and key name lengths,
            // including the terminating NUL.
            wchar_t name[16384];
            DWORD name_len = 16384;
            DWORD type = 0;
            DWORD size = 0;
            // This first call passes no data buffer and only asks for the type and byte size of
            // the value.
            if (RegEnumValueW(key, i, name, &name_len, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            Value value{std::wstring(name, name_len), type, std::vector<BYTE>(size)};
            // The first call overwrote name_len with the name's length, so the buffer size is set
            // again before fetching the data.
            name_len = 16384;
            RegEnumValueW(key, i, name, &name_len, nullptr, &type, value.data.data(), &size);
            // The second call reports the bytes actually written, which can be fewer than the size
            // first reported.
            value.data.resize(size);
            tree.values.push_back(std::move(value));
        }
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD name_len = 256;
            if (RegEnumKeyExW(key, i, name, &name_len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            HKEY child = nullptr;
            if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
                tree.children.emplace_back(std::wstring(name, name_len), capture(child));
                RegCloseKey(child);
            }
        }
        return tree;
    }

    static void refill(HKEY key, const Tree& tree) {
        Tree now = capture(key);
        // Every current value is deleted first, so a value added during the test and absent from
        // the snapshot does not survive.
        for (const auto& value : now.values) RegDeleteValueW(key, value.name.c_str());
        for (const auto& [name, child] : now.children) {
            bool kept = false;
            // A subkey found in both trees is kept and refilled below, so open handles to it stay
            // valid.
            for (const auto& saved : tree.children) kept = kept || saved.first == name;
            if (!kept) {
                RegDeleteTreeW(key, name.c_str());
                RegDeleteKeyW(key, name.c_str());
            }
        }
        for (const auto& value : tree.values) {
            RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
        }
        for (const auto& [name, child_tree] : tree.children) {
            HKEY child = nullptr;
            // Saved children that are missing are created again, existing ones are opened, and
            // both are refilled recursively.
            if (RegCreateKeyExW(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr) == ERROR_SUCCESS) {
                refill(child, child_tree);
                RegCloseKey(child);
            }
        }
    }

    HKEY root_;
    std::wstring path_;
    std::unique_ptr<Tree> tree_;
};

inline void set_dword(HKEY root, const std::wstring& path, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

inline void set_raw(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

inline void set_text(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& text) {
    // The byte count includes the terminating NUL, so "ab" is stored as 6 bytes.
    set_raw(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

inline void delete_value(HKEY root, const std::wstring& path, const wchar_t* name) {
    RegDeleteKeyValueW(root, path.c_str(), name);
}

inline void create_key(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) == ERROR_SUCCESS) RegCloseKey(key);
}

}  // namespace win_test
