/*
 * Answers SystemParametersInfo-style calls from fields that hold the current values, and answers
 * registry DWORD reads from a map keyed by path and value name. Getter actions copy a field out
 * through the pointer and are not logged. Every other action is appended to `sets` before the
 * refusal hook runs, and then updates its field. Registry writes likewise log to `writes` first
 * and store only when not refused, so a test can check both what was attempted and what took
 * effect.
 */
#pragma once
// A scripted stand-in for the signed-in user's system parameters and registry values: it keeps
// the values the input and accessibility settings touch, logs every change, and refuses the
// calls a test names.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win_api/accessibility.h"
#include "win_api/input.h"
#include "win_api/system_parameters.h"

namespace win_test {

// One logged setting call, compared as a whole so a test can match the exact arguments passed.
struct SpiSet {
    std::uint32_t action;
    std::uint32_t ui_param;
    std::uintptr_t pv_number;  // the pointer itself for the actions that carry a number there
    std::uint32_t win_ini;
    bool operator==(const SpiSet&) const = default;
};

class FakeSystemParameters : public win_api::SystemParameters {
public:
    std::uint32_t mouse_speed = 10;
    std::uint32_t wheel_lines = 3;
    std::uint32_t keyboard_delay = 1;
    std::uint32_t keyboard_speed = 31;
    win_api::MouseParams mouse{6, 10, 1};
    win_api::StickyKeysParams sticky{8, 0x1FA};
    win_api::FilterKeysParams filter{24, 0x7E, 1000, 500, 300, 0};
    win_api::ToggleKeysParams toggle{8, 0x3A};
    // Keyed by (path, value name). A missing pair reads as nullopt.
    std::map<std::pair<std::string, std::string>, std::uint32_t> registry;

    std::vector<SpiSet> sets;                       // every setting call, refused ones included
    std::vector<std::string> writes;                // "name=value" of every registry write
    std::function<bool(const SpiSet&)> refuse_set;  // true: the call fails
    // Zero disables refusal, because the check also requires a nonzero action.
    std::uint32_t refuse_get = 0;                   // a getter action that fails
    std::string refuse_write;                       // a value name whose write fails

    // Getters are served first and never reach `sets`. Wheel lines and the keyboard values take
    // their number from ui, mouse speed from the pointer value itself. An action that is neither a
    // handled getter nor a known setter is logged and then fails.
    win_api::Status call(std::uint32_t action, std::uint32_t ui, void* pv, std::uint32_t win_ini) override {
        using namespace win_api;
        if (action == refuse_get && action != 0) return fail("Access is denied. (0x80070005)");
        switch (action) {
            // Copies the three mouse values into the caller's buffer.
            case kSpiGetMouse: std::copy(mouse.begin(), mouse.end(), static_cast<std::uint32_t*>(pv)); return Ok{};
            case kSpiGetMouseSpeed: *static_cast<std::uint32_t*>(pv) = mouse_speed; return Ok{};
            case kSpiGetWheelScrollLines: *static_cast<std::uint32_t*>(pv) = wheel_lines; return Ok{};
            case kSpiGetKeyboardDelay: *static_cast<std::uint32_t*>(pv) = keyboard_delay; return Ok{};
            case kSpiGetKeyboardSpeed: *static_cast<std::uint32_t*>(pv) = keyboard_speed; return Ok{};
            case kSpiGetStickyKeys: return get_struct(sticky, ui, pv);
            case kSpiGetFilterKeys: return get_struct(filter, ui, pv);
            case kSpiGetToggleKeys: return get_struct(toggle, ui, pv);
            default: break;
        }
        // The record is made before the refusal test, so refused calls appear in `sets` too.
        const SpiSet set{action, ui, reinterpret_cast<std::uintptr_t>(pv), win_ini};
        sets.push_back(set);
        if (refuse_set && refuse_set(set)) return fail("The parameter is incorrect. (0x80070057)");
        switch (action) {
            case kSpiSetMouseSpeed: mouse_speed = static_cast<std::uint32_t>(set.pv_number); break;
            case kSpiSetWheelScrollLines: wheel_lines = ui; break;
            case kSpiSetKeyboardDelay: keyboard_delay = ui; break;
            case kSpiSetKeyboardSpeed: keyboard_speed = ui; break;
            case kSpiSetMouse: {
                const auto* p = static_cast<const std::uint32_t*>(pv);
                mouse = {p[0], p[1], p[2]};
                break;
            }
            case kSpiSetStickyKeys: return set_struct(sticky, ui, pv);
            case kSpiSetFilterKeys: return set_struct(filter, ui, pv);
            case kSpiSetToggleKeys: return set_struct(toggle, ui, pv);
            default: return fail("unexpected action " + spi_action_text(action));
        }
        return Ok{};
    }

    std::optional<std::uint32_t> read_dword(std::string_view path, std::string_view name) override {
        auto found = registry.find({std::string(path), std::string(name)});
        if (found == registry.end()) return std::nullopt;
        return found->second;
    }

    // Logged before the refusal check, so a refused write shows in `writes` but leaves `registry`
    // unchanged.
    win_api::Status write_dword(std::string_view path, std::string_view name, std::uint32_t value) override {
        writes.push_back(std::string(name) + "=" + std::to_string(value));
        if (name == refuse_write) return win_api::fail(std::string(name) + ": Access is denied. (0x80070005)");
        registry[{std::string(path), std::string(name)}] = value;
        return win_api::Ok{};
    }

private:
    // The structure calls must name the structure's size both in uiParam and in its first field.
    template <class T>
    static win_api::Status get_struct(const T& value, std::uint32_t ui, void* pv) {
        auto* out = static_cast<T*>(pv);
        // On a size mismatch the caller's buffer is left as it was. The check reads out->size, so
        // the caller must fill it in before the call.
        if (ui != sizeof(T) || out->size != sizeof(T)) return win_api::fail("wrong size");
        *out = value;
        return win_api::Ok{};
    }
    template <class T>
    static win_api::Status set_struct(T& value, std::uint32_t ui, void* pv) {
        const auto* in = static_cast<const T*>(pv);
        if (ui != sizeof(T) || in->size != sizeof(T)) return win_api::fail("wrong size");
        // Copies the whole structure, size field included.
        value = *in;
        return win_api::Ok{};
    }
};

}  // namespace win_test
