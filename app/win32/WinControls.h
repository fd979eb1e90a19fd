// What both Win32 windows are built from: UTF-8 and the API's UTF-16, fonts sized as the forms
// give them, the panels' colour gradients, the buttons' glyphs, controls placed in pixels, and a
// dialog made without a resource template.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app::win32 {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);
// A window's text as UTF-8.
std::string windowText(HWND window);

// A font of `pixels` height (the character's, as the forms give it: a negative LOGFONT height).
HFONT makeFont(const wchar_t* face, int pixels, bool bold, bool italic = false, bool underline = false);

// The panels' vertical gradient over `area`: `start` at the top, `middle` halfway, `end` at the
// bottom.
void paintGradient(HDC dc, const RECT& area, COLORREF start, COLORREF middle, COLORREF end);

// The buttons' small glyphs, drawn at run time: a green check mark and a dark cross.
enum class Glyph { Check, Cross };
HICON makeGlyph(Glyph glyph, int size);

// A child control at `x`,`y` of `width`×`height` pixels in its parent's client area.
HWND createControl(HWND parent, int id, const wchar_t* windowClass, std::string_view text, DWORD style,
                   int x, int y, int width, int height, HFONT font, DWORD exStyle = 0);

// Resizes a window so that its client area is `width`×`height`, keeping its frame.
void setClientSize(HWND window, int width, int height);

// Places `window` centred over `over` (or the middle of the primary monitor's work area when
// `over` is null or hidden), and wholly inside that monitor's work area.
void placeOver(HWND window, HWND over);

// A dialog without controls, with a caption, a close box and the forms' font (MS Sans Serif 8 pt);
// the procedure creates its controls in WM_INITDIALOG. The first runs it modally, the second
// creates it hidden and modeless.
INT_PTR showEmptyDialog(HWND owner, const wchar_t* caption, DLGPROC procedure, LPARAM parameter);
HWND createEmptyDialog(HWND owner, const wchar_t* caption, DLGPROC procedure, LPARAM parameter);

// True when the program runs under Wine, whose window drawing differs from Windows' in places.
bool runningUnderWine();

}  // namespace app::win32
