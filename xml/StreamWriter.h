// Writing an XML document as a stream: the declaration and the nodes of a prolog, then a root
// element written element by element, so that a document of any size costs only what is being
// written. The bytes are those XmlDocument::save writes for the same tree. No libxml2 type
// appears here; names and text are cp1252, as for XmlNode.
#pragma once

#include "xml/Prolog.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace platform {
class DiskFaults;
}

namespace xml {

class StreamWriter {
public:
    // Starts the file, beside `file` under a temporary name: the declaration of `prolog` (none
    // when the document it comes from had none) and its nodes, in the encoding the declaration
    // names (UTF-8 without one). Throws platform::RunError naming `file` when it cannot be written.
    // Every change to the disk goes past `faults` when there are any.
    StreamWriter(const std::filesystem::path& file, const Prolog& prolog, platform::DiskFaults* faults = nullptr);
    // Without finish(), the file stays as it was.
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // An element inside the one open (or the root), to be closed by endElement(). Its content is
    // either other elements or one text, never both.
    void startElement(std::string_view name);
    // Attributes, right after startElement.
    void attribute(std::string_view name, std::string_view value);
    void attribute(std::string_view name, std::int64_t value);
    void attributeUtf8(std::string_view name, std::string_view utf8Value);  // every character kept
    // The content of the open element: exactly this text (an empty one adds nothing).
    void text(std::string_view value);
    void endElement();
    // startElement(name), attribute(attributeName, attributeValue), text(value) and endElement()
    // at once: the same bytes, for the many small elements of a long document.
    void leafElement(std::string_view name, std::string_view attributeName, std::string_view attributeValue,
                     std::string_view value);

    // Ends the document, which must have its root closed, and puts it in the place of `file`.
    // Throws std::bad_alloc when libxml2 lost an allocation while the document was written.
    void finish();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace xml
