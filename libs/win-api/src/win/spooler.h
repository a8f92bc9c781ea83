#pragma once
// The print spooler's entry points and the two operations over them, so that they can be driven
// with stand-in functions.
#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string_view>
#include <vector>

#include "win/system_library.h"
#include "win_api/printers.h"
#include "win_api/result.h"

namespace win_api {

// The spooler's entry points; winspool is not among Windows' known DLLs.
struct Spooler {
    std::optional<SystemLibrary> library;  // empty for stand-in entry points
    decltype(&EnumPrintersW) enum_printers = nullptr;
    decltype(&GetDefaultPrinterW) get_default = nullptr;
    decltype(&SetDefaultPrinterW) set_default = nullptr;

    static Result<Spooler> load() {
        auto library = SystemLibrary::load(L"winspool.drv");
        if (!library) return fail(library.error());
        Spooler s;
        const SystemLibrary& lib = s.library.emplace(std::move(*library));
        bool all = lib.bind(s.enum_printers, "EnumPrintersW");
        all = lib.bind(s.get_default, "GetDefaultPrinterW") && all;
        all = lib.bind(s.set_default, "SetDefaultPrinterW") && all;
        if (!all) return fail(missing_function_text("The print spooler"));
        return s;
    }
};

Result<std::vector<PrinterInfo>> list_printers_with(const Spooler& spooler);
Status set_default_printer_with(const Spooler& spooler, std::string_view name);

}  // namespace win_api
