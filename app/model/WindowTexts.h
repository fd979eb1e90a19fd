// What every window of the program shows the same way, whatever toolkit draws it.
#pragma once

namespace app {

// The program's version, from the build.
inline constexpr char kVersion[] = CONVERTER_VERSION;

// The caption of every message box and of the program's taskbar entry.
inline constexpr char kApplicationTitle[] = "DuzezErozaraDiruzidu";
inline constexpr char kMainCaption[] = "Exportar e importar datos entre Horavia y Veltrana";
// The open dialog OpenDialogXML says which conversion the document is chosen for: with both
// buttons called OK, the title is where a slip of the keyboard shows.
inline constexpr char kExportDocumentTitle[] = "Archivo XML para exportar";
inline constexpr char kImportDocumentTitle[] = "Archivo XML para importar";
// The help topics of the main window and of the frame dialog in VELTRANA.chm.
inline constexpr int kHelpContextMainWindow = 3;
inline constexpr int kHelpContextFrameDialog = 5;

}  // namespace app
