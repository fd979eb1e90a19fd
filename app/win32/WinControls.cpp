// The pieces both Win32 windows are built from, with GDI and the window manager's calls.
#include "app/win32/WinControls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace app::win32 {

// On an empty input the function returns at once. Otherwise the first call asks for the UTF-16
// length, and the second fills a string of exactly that length, with no terminator inside it.
std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
    return result;
}

// The same two calls as in wide, in the other direction. An empty input gives an empty string
// without calling the API.
std::string utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

std::string windowText(HWND window) {
    // The +1 leaves room for GetWindowTextW's terminator. The string is then cut to the count
    // actually copied, which can be shorter than the reported length.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return utf8(text);
}

HFONT makeFont(const wchar_t* face, int pixels, bool bold, bool italic, bool underline) {
    LOGFONTW font{};
    // A negative lfHeight asks for the character height rather than the cell height. The face name
    // is copied into the zeroed LOGFONTW, at most LF_FACESIZE - 1 characters, so it always ends in
    // a zero.
    font.lfHeight = -pixels;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

void paintGradient(HDC dc, const RECT& area, COLORREF start, COLORREF middle, COLORREF end) {
    // TRIVERTEX colours are 16-bit per channel, so each 8-bit value is shifted into the high byte;
    // 0xA6 becomes 0xA600.
    const auto vertex = [](LONG x, LONG y, COLORREF colour) {
        TRIVERTEX v{};
        v.x = x;
        v.y = y;
        v.Red = static_cast<COLOR16>(GetRValue(colour) << 8);
        v.Green = static_cast<COLOR16>(GetGValue(colour) << 8);
        v.Blue = static_cast<COLOR16>(GetBValue(colour) << 8);
        return v;
    };
    // Two vertical rectangles meet at half, start to middle above and middle to end below. With
    // {0, 0, 369, 281}, half is 140.
    const LONG half = area.top + (area.bottom - area.top) / 2;
    TRIVERTEX vertices[] = {vertex(area.left, area.top, start), vertex(area.right, half, middle),
                            vertex(area.left, half, middle), vertex(area.right, area.bottom, end)};
    GRADIENT_RECT rects[] = {{0, 1}, {2, 3}};
    GradientFill(dc, vertices, 4, rects, 2, GRADIENT_FILL_RECT_V);
}

// Drawn with GDI on a 32-bit bitmap; the pixels drawn become opaque, the rest transparent.
HICON makeGlyph(Glyph glyph, int size) {
    // A negative height gives a top-down DIB. The pixels start all zero, which is black with alpha
    // 0, and so transparent.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    std::fill(pixels, pixels + size * size, 0u);

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, colour);
    // The strokes are laid out on a 16-pixel grid and scaled up. A size of 16 or less gives scale
    // 1, and 32 gives 2, so the check's pen is 6 pixels wide at size 32.
    const int scale = std::max(1, size / 16);
    const bool check = glyph == Glyph::Check;
    HPEN pen = CreatePen(PS_SOLID, (check ? 3 : 2) * scale, check ? RGB(0, 150, 0) : RGB(48, 48, 48));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const auto at = [scale](int v) { return v * scale; };
    if (check) {
        const POINT mark[] = {{at(3), at(8)}, {at(6), at(11)}, {at(13), at(4)}};
        Polyline(dc, mark, 3);
    } else {
        MoveToEx(dc, at(4), at(4), nullptr);
        LineTo(dc, at(12), at(12));
        MoveToEx(dc, at(11), at(4), nullptr);
        LineTo(dc, at(3), at(12));
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    // GdiFlush makes sure the drawing has reached the DIB bits before they are read. Any pixel the
    // pen touched has a non-zero colour and becomes fully opaque; the others keep alpha 0.
    GdiFlush();
    for (int i = 0; i < size * size; ++i)
        if ((pixels[i] & 0xFFFFFFu) != 0) pixels[i] |= 0xFF000000u;

    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO icon{};
    icon.fIcon = TRUE;
    icon.hbmColor = colour;
    icon.hbmMask = mask;
    // CreateIconIndirect copies both bitmaps, so they are deleted right after. The caller owns the
    // returned icon, which is null if the DIB could not be made.
    HICON result = CreateIconIndirect(&icon);
    DeleteObject(mask);
    DeleteObject(colour);
    return result;
}

HWND createControl(HWND parent, int id, const wchar_t* windowClass, std::string_view text, DWORD style,
                   int x, int y, int width, int height, HFONT font, DWORD exStyle) {
    // For a child window the HMENU argument carries the control's id. That id is what GetDlgItem
    // and WM_COMMAND use.
    HWND control = CreateWindowExW(exStyle, windowClass, wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y,
                                   width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    // The font is set without a redraw, since the control has only just been created. The caller
    // keeps ownership of the font.
    if (control != nullptr && font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void setClientSize(HWND window, int width, int height) {
    RECT frame{0, 0, width, height};
    // The frame is computed from the window's current styles, without a menu. The outer size is
    // then set, keeping the position and z-order.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void placeOver(HWND window, HWND over) {
    // A hidden window is treated like no window, so the dialog is centred on the primary monitor's
    // work area instead.
    if (over != nullptr && !IsWindowVisible(over)) over = nullptr;
    HMONITOR monitor = over != nullptr ? MonitorFromWindow(over, MONITOR_DEFAULTTONEAREST)
                                       : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO screen{};
    screen.cbSize = sizeof(screen);
    if (!GetMonitorInfoW(monitor, &screen)) return;
    const RECT& area = screen.rcWork;
    RECT centreOf = area;
    if (over != nullptr) GetWindowRect(over, &centreOf);
    RECT own{};
    GetWindowRect(window, &own);
    const LONG width = own.right - own.left, height = own.bottom - own.top;
    LONG x = (centreOf.left + centreOf.right) / 2 - width / 2;
    LONG y = (centreOf.top + centreOf.bottom) / 2 - height / 2;
    // The upper bound never falls below the lower one, so a window wider than the work area is put
    // at its left edge. For example, with a work area 0..1920, a 400-pixel window centred over x =
    // 1900 would start at 1700 and is clamped to 1520.
    x = std::clamp(x, area.left, std::max(area.left, area.right - width));
    y = std::clamp(y, area.top, std::max(area.top, area.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// DLGTEMPLATE, then no menu, the standard dialog class, the caption and the font, in WORDs.
std::vector<WORD> emptyTemplate(const wchar_t* caption) {
    // The template has no items and a position and size of zero. setClientSize and placeOver set
    // the size and position from WM_INITDIALOG.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE head{};
    // DS_SETFONT is what requires the point size and face name to follow the caption.
    head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    std::memcpy(words.data(), &head, sizeof(head));
    words.push_back(0);  // no menu
    words.push_back(0);  // the dialog class
    // Each wchar_t is one 16-bit WORD on Windows. The zero pushed next ends the string.
    for (const wchar_t* c = caption; *c != L'\0'; ++c) words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
    words.push_back(8);  // points
    for (const wchar_t* c = L"MS Sans Serif"; *c != L'\0'; ++c) words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
    return words;
}

}  // namespace

// The template vector lives until DialogBoxIndirectParamW returns, which for a modal dialog is
// after EndDialog. The return value is the result passed to EndDialog.
INT_PTR showEmptyDialog(HWND owner, const wchar_t* caption, DLGPROC procedure, LPARAM parameter) {
    const std::vector<WORD> words = emptyTemplate(caption);
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                   owner, procedure, parameter);
}

HWND createEmptyDialog(HWND owner, const wchar_t* caption, DLGPROC procedure, LPARAM parameter) {
    const std::vector<WORD> words = emptyTemplate(caption);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                      owner, procedure, parameter);
}

// Only Wine's ntdll exports wine_get_version. The function looks for that export in the ntdll
// already loaded into the process.
bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace app::win32
