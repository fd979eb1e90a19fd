// Saving a document whole, in the encoding of its declaration, through a replacing file so that
// a failed save leaves the target as it was.
#include "xml/XmlDocument.h"

#include "platform/ReplacingFile.h"
#include "xml/Allocation.h"
#include "xml/LibXml.h"
#include "xml/XmlDocumentImpl.h"
#include "xml/XmlErrors.h"

#include <libxml/xmlsave.h>

namespace xml {
namespace {

int writeOut(void* file, const char* data, int length) {
    return static_cast<platform::ReplacingFile*>(file)->write(data, static_cast<std::size_t>(length)) ? length : -1;
}

int keepOpen(void*) { return 0; }  // the platform::ReplacingFile closes it

}  // namespace

void XmlDocument::save(const std::filesystem::path& file, platform::DiskFaults* faults) {
    auto& impl = implOf(m_impl);
    // standalone -1: the loaded file had no declaration; then none is written, and UTF-8 needs none.
    const bool declared = impl.doc->standalone != -1;
    const char* encoding = declared && impl.doc->encoding ? chars(impl.doc->encoding) : "UTF-8";
    const int options = (kIndentSaved ? XML_SAVE_FORMAT : 0) | XML_SAVE_NO_XHTML | (declared ? 0 : XML_SAVE_NO_DECL);

    platform::ReplacingFile out(file, faults);
    FirstError error;
    {
        ErrorScope scope(error);
        const MemoryWatch memory;
        xmlSaveCtxtPtr save = xmlSaveToIO(writeOut, keepOpen, &out, encoding, options);
        if (save == nullptr) error.keep(0, 0, "no se puede escribir en la codificación " + std::string(encoding));
        const long saved = save ? xmlSaveDoc(save, impl.doc) : -1;
        const int closed = save ? xmlSaveClose(save) : -1;
        if (out.failed()) throw out.failure();
        memory.check();
        if (saved < 0 || closed < 0) throw out.failure(error.set ? error.phrase : "error al escribir el XML");
    }
    out.commit();
}

}  // namespace xml
