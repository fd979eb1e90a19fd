// Reading an XML file as a stream, without building its tree: elements are reported as the
// parser meets them, and only the text a handler asks for is gathered. The guards and messages
// are those of XmlDocument::load. No libxml2 type appears here; text reaches the handler as
// cp1252, names and attribute values as UTF-8.
#pragma once

#include "xml/Prolog.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace xml {

// An element's start tag, valid during the call that reports it.
class StartTag {
public:
    std::size_t depth = 0;         // 1 for the root element
    std::string_view name;         // local name, UTF-8
    bool hasPrefix = false;        // written with a prefix ("x:name")
    bool inNamespace = false;      // in a namespace, a default one included

    // The value of the attribute of this name that has no namespace, as XmlNode::attribute reads
    // it but in UTF-8; nothing when absent.
    std::optional<std::string> attribute(std::string_view attributeName) const;

private:
    friend struct StreamState;
    const void* const* m_attributes = nullptr;  // libxml2's table: five pointers per attribute
    int m_attributeCount = 0;
};

// What the reader gathers for an element it reports.
struct Wanted {
    // The text of the element and its descendants, as XmlNode::text gives it; the descendants are
    // then not reported.
    bool text = false;
    // Up to this many characters of the text of the element's first child node (after blank text
    // is dropped), whichever kind of node it is, as XmlNode::text gives it for that node. The
    // descendants are still reported. One element at a time may ask for it.
    std::size_t firstChildCharacters = 0;
};

class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    virtual Wanted startElement(const StartTag& tag) = 0;
    // The text asked for, when the element ends; before endElement.
    virtual void text(std::string_view cp1252) { (void)cp1252; }
    // The start of the first child's text, once that child has ended; never when there is none.
    virtual void firstChildText(std::string_view cp1252) { (void)cp1252; }
    // Called for every element reported, with the depth it was reported at.
    virtual void endElement(std::size_t depth) { (void)depth; }
};

// Reads the file through `handler` and returns what it holds outside its root element. Throws
// platform::RunError as XmlDocument::load does, with the same words.
Prolog readStream(const std::filesystem::path& file, StreamHandler& handler);

}  // namespace xml
