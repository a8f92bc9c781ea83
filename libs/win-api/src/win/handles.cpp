// Release of owned kernel handles and COM task memory.
#include "win_api/handles.h"

#include <objbase.h>

namespace win_api {

void close_handle(HANDLE handle) {
    if (!CloseHandle(handle)) (void)GetLastError();  // nothing to do about a failed close
}

void CoTaskMemFreeFn::operator()(void* p) const { CoTaskMemFree(p); }

}  // namespace win_api
