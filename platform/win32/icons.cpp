// Icons are the program's PNG resources of kind "icon"; a handle names one
// resource id for the life of the process.

#include "platform/win32/backend_bridge.h"
#include "platform/win32/resource_data.h"
#include "platform/win32/window_api.h"
#include "platform/win32/window_system.h"

#include <map>
#include <memory>
#include <mutex>

namespace brvl::win32
{

namespace
{

// One token per loaded id; its address is the handle, so handles stay valid
// and distinct without any table lookup by the callers.
struct IconToken
{
    UINT id;
};

struct IconTable
{
    std::mutex mutex;
    std::map<UINT, std::unique_ptr<IconToken>> tokens;
};

IconTable& Icons()
{
    static IconTable table;
    return table;
}

} // namespace

UINT IconResourceId(HICON icon)
{
    if (icon == nullptr)
    {
        return 0;
    }
    IconTable& table = Icons();
    const std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& [id, token] : table.tokens)
    {
        if (reinterpret_cast<const IconToken*>(icon) == token.get())
        {
            return id;
        }
    }
    return 0;
}

HICON WindowIcon(HWND hwnd)
{
    const WindowPtr w = WindowSystem::Instance().Find(hwnd);
    if (!w)
    {
        return nullptr;
    }
    if (w->icon != nullptr)
    {
        return w->icon;
    }
    return w->windowClass ? w->windowClass->icon : nullptr;
}

} // namespace brvl::win32

using namespace brvl::win32;

HICON LoadIconW(HINSTANCE, LPCWSTR name)
{
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // Only resource ids name icons here (MAKEINTRESOURCE keeps them below 0x10000).
    if (value == 0 || value > 0xFFFF)
    {
        return nullptr;
    }
    const UINT id = static_cast<UINT>(value);
    if (!FindResourceData("icon", id))
    {
        return nullptr;
    }
    IconTable& table = Icons();
    const std::lock_guard<std::mutex> lock(table.mutex);
    std::unique_ptr<IconToken>& token = table.tokens[id];
    if (!token)
    {
        token = std::make_unique<IconToken>(IconToken{id});
    }
    return reinterpret_cast<HICON>(token.get());
}
