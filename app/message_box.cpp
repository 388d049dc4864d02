/*
 * Shows a modal OK message box with the caller's icon flag.
 */
#include "app/message_box.h"

#include "platform/mfc/afx_message_box.h"

void ShowMessage(const std::wstring& text, unsigned icon)
{
    AfxMessageBox(text.c_str(), MB_OK | icon);
}
