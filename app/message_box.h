#pragma once

#include <string>

// Tells the user text in a message box with an OK button and the icon given
// (MB_ICONERROR, MB_ICONINFORMATION, ...; none by default).
void ShowMessage(const std::wstring& text, unsigned icon = 0);
