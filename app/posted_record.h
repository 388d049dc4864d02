#pragma once

#include "platform/win32/window_api.h"

#include <memory>

// A worker's heap record for the view: the receiver frees it once posted. When
// the post fails (the window is gone) nobody else will, so it is freed here.
template <typename Record>
bool PostRecord(HWND window, UINT message, std::unique_ptr<Record> record)
{
    if (::PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(record.get())))
    {
        record.release();
        return true;
    }
    return false;
}

// The deleter the queue calls for a record whose window died before it was
// dispatched.
template <typename Record> void FreePostedRecord(WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<Record*>(lParam);
}
