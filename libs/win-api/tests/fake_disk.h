#pragma once
// A scripted file system for the disk scan and the recycling checks: folders list their entries in
// insertion order, every call can be made to fail, and both clocks move only when told to.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core_model/winpath.h"
#include "disk_access.h"

namespace win_api::testing {

struct FakeNode {
    EntryMetadata meta;
    FileIdentity identity;
    std::vector<std::string> children;  // names; "" stands for an entry the listing reports as an error
    bool metadata_fails = false;
    bool listing_fails = false;
    std::optional<std::string> resolves_to;  // where resolving the path leads (a link)
    std::optional<EntryMetadata> identity_meta;  // what a second open sees, when it differs
};

class FakeDisk : public DiskAccess {
public:
    static constexpr std::uint64_t kNowNs = 133'500'000'000'000'000ull * 100;  // wall clock, ns since 1601

    std::map<std::string, FakeNode> nodes;
    std::map<std::string, std::string> env;
    std::optional<std::string> temp;
    std::chrono::nanoseconds clock_step{0};  // how far the monotonic clock moves per reading
    std::function<void(const std::string&)> on_listed;  // called with each listed path

    // Adds a folder (and links it into its parent when the parent exists).
    FakeNode& folder(const std::string& path) { return add(path, {kAttrDirectory, 0, 0}); }
    FakeNode& file(const std::string& path, std::uint64_t size, std::uint64_t age_seconds = 0) {
        const std::uint64_t written = (kNowNs - age_seconds * 1'000'000'000ull) / 100;
        return add(path, {0x20, size, written});
    }
    FakeNode& add(const std::string& path, EntryMetadata meta) {
        FakeNode& node = nodes[path];
        node.meta = meta;
        node.identity = FileIdentity{42, next_index_++};
        const auto parent_path = core_model::win_path_parent(path);
        const auto name = core_model::win_path_file_name(path);
        if (parent_path && name) {
            auto parent = nodes.find(std::string(*parent_path));
            if (parent != nodes.end()) parent->second.children.emplace_back(*name);
        }
        return node;
    }

    Result<EntryMetadata> read_metadata(const std::string& path) override {
        auto it = nodes.find(path);
        if (it == nodes.end()) return fail("The system cannot find the file specified. (os error 2)");
        if (it->second.metadata_fails) return fail("Access is denied. (os error 5)");
        return it->second.meta;
    }
    Result<std::string> resolve_final_path(const std::string& path) override {
        auto it = nodes.find(path);
        if (it == nodes.end()) return fail("The system cannot find the path specified. (os error 3)");
        return it->second.resolves_to.value_or(path);
    }
    Result<std::unique_ptr<FolderListing>> open_listing(const std::string& folder) override {
        auto it = nodes.find(folder);
        if (it == nodes.end() || it->second.listing_fails) return fail("Access is denied. (os error 5)");
        return std::unique_ptr<FolderListing>(new Listing(*this, folder, it->second.children));
    }
    Result<IdentityRead> file_identity(const std::string& path) override {
        auto it = nodes.find(path);
        if (it == nodes.end()) return fail("The system cannot find the file specified. (os error 2)");
        return IdentityRead{it->second.identity_meta.value_or(it->second.meta), it->second.identity};
    }
    std::optional<std::string> temp_folder() override { return temp; }
    std::optional<std::string> environment(const char* name) override {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    }
    std::uint64_t system_time_ns() override { return kNowNs; }
    std::chrono::nanoseconds monotonic_now() override { return now_ += clock_step; }

private:
    class Listing : public FolderListing {
    public:
        Listing(FakeDisk& disk, std::string folder, std::vector<std::string> names)
            : disk_(disk), folder_(std::move(folder)), names_(std::move(names)) {}
        ListingStep next() override {
            if (at_ == names_.size()) return ListingEnd{};
            const std::string& name = names_[at_++];
            if (name.empty()) return ListingError{};
            if (disk_.on_listed) disk_.on_listed(folder_ + (folder_.back() == '\\' ? "" : "\\") + name);
            return ListedName{name};
        }

    private:
        FakeDisk& disk_;
        std::string folder_;
        std::vector<std::string> names_;
        std::size_t at_ = 0;
    };

    std::uint64_t next_index_ = 1;
    std::chrono::nanoseconds now_{0};
};

}  // namespace win_api::testing
