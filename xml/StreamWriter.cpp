// The streamed save: libxml2 writes the declaration's encoding and the prolog's nodes, we write
// the elements the way its formatted save lays them out (children indented by depth when an
// element holds elements only; a text written as it stands, escaped as libxml2 escapes it), and
// libxml2's encoder turns the whole into the document's encoding. Its UTF-8 encoder copies bytes
// as they are, so a UTF-8 document's elements go to the file without it.
#include "xml/StreamWriter.h"

#include "platform/ReplacingFile.h"
#include "platform/RunError.h"
#include "xml/Allocation.h"
#include "xml/Cp1252Encoding.h"
#include "xml/Escaping.h"
#include "xml/GuardedReader.h"
#include "xml/LibXml.h"
#include "xml/PrologImpl.h"

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace xml {
namespace {

constexpr std::size_t kFlushBytes = 1 << 18;
// libxml2's save indents by two blanks a level, and no deeper than 30 levels.
constexpr std::size_t kIndentBlanks = 2;
constexpr std::size_t kDeepestIndent = 30;

int writeOut(void* file, const char* data, int length) {
    return static_cast<platform::ReplacingFile*>(file)->write(data, static_cast<std::size_t>(length)) ? length : -1;
}

int keepOpen(void*) { return 0; }  // the platform::ReplacingFile closes it

char* put(char* out, std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

// The bytes not written yet. Room is made before bytes are put in, without being filled first.
class PendingBytes {
public:
    explicit PendingBytes(std::size_t room) : m_bytes(room, '\0') {}
    const char* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }

    // At least `most` bytes to put in at the end; taken() then tells where they end.
    char* room(std::size_t most) {
        if (m_bytes.size() - m_size < most) m_bytes.resize(std::max(2 * m_bytes.size(), m_size + most));
        return m_bytes.data() + m_size;
    }
    void taken(const char* end) { m_size = static_cast<std::size_t>(end - m_bytes.data()); }

    PendingBytes& operator+=(std::string_view bytes) {
        taken(put(room(bytes.size()), bytes));
        return *this;
    }
    PendingBytes& operator+=(char c) {
        *room(1) = c;
        ++m_size;
        return *this;
    }
    void append(std::size_t count, char c) {
        std::memset(room(count), c, count);
        m_size += count;
    }

private:
    std::string m_bytes;  // all of it room; the first m_size bytes pending
    std::size_t m_size = 0;
};

// cp1252 text, escaped, at the end of `out`.
void appendEscapedCp1252(PendingBytes& out, std::string_view cp1252, const EscapeTable& table) {
    out.taken(putEscaped(out.room(mostEscaped(cp1252.size())), cp1252, table));
}

// The declaration as libxml2's save writes it for this document.
std::string declaration(const xmlDoc& doc, const std::string& encoding) {
    std::string text = "<?xml version=\"" + std::string(doc.version ? chars(doc.version) : "1.0") + "\"";
    text += " encoding=\"" + encoding + "\"";
    if (doc.standalone == 0) text += " standalone=\"no\"";
    if (doc.standalone == 1) text += " standalone=\"yes\"";
    return text + "?>\n";
}

template <typename Word>
bool sameWordAt(const char* a, const char* b, std::size_t at) {
    Word x = 0, y = 0;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x == y;
}

// Names are short: compared a word at a time (the last word overlapping the one before it) they
// are compared sooner than by a call to memcmp.
bool sameBytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8)
            if (!sameWordAt<std::uint64_t>(a.data(), b.data(), at)) return false;
        return sameWordAt<std::uint64_t>(a.data(), b.data(), size - 8);
    }
    if (size >= 4)
        return sameWordAt<std::uint32_t>(a.data(), b.data(), 0) &&
               sameWordAt<std::uint32_t>(a.data(), b.data(), size - 4);
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

struct OpenElement {
    std::string name;  // UTF-8
    bool hasChildren = false;
    bool hasText = false;
};

// The bytes of a leaf that its names and depth fix, made once: the indent and the start tag up
// to its value's quote, and the end tag with its line's end.
struct LeafShape {
    std::string name;       // cp1252, as given
    std::string attribute;  // cp1252, as given
    std::string start;
    std::string end;
};

}  // namespace

struct StreamWriter::Impl {
    // An encoder that lost an allocation may write a shorter text and go on.
    MemoryWatch memory;
    platform::ReplacingFile file;
    xmlOutputBufferPtr out = nullptr;
    FirstError error;
    PendingBytes pending{2 * kFlushBytes};  // UTF-8, not yet handed to the encoder (or to the file)
    const EscapeTable& textTable = textBytes();
    const EscapeTable& attributeTable = attributeBytes();
    // Past the prolog of a UTF-8 document: pending goes straight to the file.
    bool direct = false;
    std::vector<OpenElement> open;
    bool inStartTag = false;
    bool rootWritten = false;
    std::deque<std::pair<std::string, std::string>> names;  // cp1252 -> checked UTF-8; kept in place

    Impl(const std::filesystem::path& target, platform::DiskFaults* faults) : file(target, faults) {}
    ~Impl() {
        if (out != nullptr) {
            ErrorScope scope(error);
            xmlOutputBufferClose(out);
        }
    }

    // Names repeat on every element; each is checked once.
    std::size_t nameIndex(std::string_view cp1252) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i].first == cp1252) return i;
        names.emplace_back(std::string(cp1252), checkedName(cp1252));
        return names.size() - 1;
    }
    const std::string& nameOf(std::string_view cp1252) { return names[nameIndex(cp1252)].second; }
    // The same, looking first where the name was found the last time `slot` was used.
    const std::string& nameOf(std::string_view cp1252, std::size_t& slot) {
        if (slot >= names.size() || !sameBytes(names[slot].first, cp1252)) slot = nameIndex(cp1252);
        return names[slot].second;
    }
    // Where startElement() and attribute() found their names last.
    std::size_t elementName = 0;
    std::size_t attributeName = 0;
    // One long document writes the same few leaves; they are looked for among those of their depth.
    std::vector<std::vector<LeafShape>> leavesByDepth;

    // A failed write shows in file.failed(), which finish() looks at first.
    void flush() {
        if (pending.empty()) return;
        if (direct) {
            file.write(pending.data(), pending.size());
        } else {
            ErrorScope scope(error);
            xmlOutputBufferWrite(out, static_cast<int>(pending.size()), pending.data());
        }
        pending.clear();
    }

    void maybeFlush() {
        if (pending.size() >= kFlushBytes) flush();
    }

    void indent(std::size_t level) { pending.append(kIndentBlanks * std::min(level, kDeepestIndent), ' '); }

    void closeStartTag() {
        if (!inStartTag) return;
        pending += '>';
        inStartTag = false;
    }

    // An element that holds text takes no children.
    void refuseChildAfterText() const {
        const OpenElement& parent = open.back();
        if (parent.hasText)
            throw platform::RunError("Error interno: el elemento XML <" + parent.name + "> ya tiene texto");
    }

    // A new child of the open element starts on a line of its own, once the parent's start tag is
    // closed.
    void startChildLine() {
        closeStartTag();
        OpenElement& parent = open.back();
        if (!parent.hasChildren) pending += '\n';
        parent.hasChildren = true;
    }

    void beginChild() {
        refuseChildAfterText();
        startChildLine();
        indent(open.size());
    }

    const LeafShape& leafShape(std::string_view name, std::string_view attribute);
    const LeafShape& newLeafShape(std::string_view name, std::string_view attribute);

    OpenElement& current(const char* what) {
        if (open.empty() || !inStartTag)
            throw platform::RunError(std::string("Error interno: ") + what + " fuera de la etiqueta de apertura de un elemento XML");
        return open.back();
    }

    void start(const xml::Prolog& prolog);
};

const LeafShape& StreamWriter::Impl::leafShape(std::string_view name, std::string_view attribute) {
    if (open.size() < leavesByDepth.size()) {
        for (const LeafShape& shape : leavesByDepth[open.size()]) {
            if (sameBytes(shape.name, name) && sameBytes(shape.attribute, attribute)) {
                refuseChildAfterText();
                return shape;
            }
        }
    }
    return newLeafShape(name, attribute);
}

const LeafShape& StreamWriter::Impl::newLeafShape(std::string_view name, std::string_view attribute) {
    if (leavesByDepth.size() <= open.size()) leavesByDepth.resize(open.size() + 1);
    // Checked in the order startElement() and attribute() check them.
    const std::string& checked = nameOf(name);
    refuseChildAfterText();
    const std::string& checkedAttribute = nameOf(attribute);
    LeafShape shape{std::string(name), std::string(attribute), {}, {}};
    shape.start.assign(kIndentBlanks * std::min(open.size(), kDeepestIndent), ' ');
    shape.start += '<' + checked + ' ' + checkedAttribute + "=\"";
    shape.end = "</" + checked + ">\n";
    return leavesByDepth[open.size()].emplace_back(std::move(shape));
}

void StreamWriter::Impl::start(const xml::Prolog& prolog) {
    const xmlDoc* doc = prolog.impl().doc.get();
    // standalone -1: the document had no declaration; then none is written, and UTF-8 needs none.
    const bool declared = doc != nullptr && doc->standalone != -1;
    const std::string encoding = declared && doc->encoding ? chars(doc->encoding) : "UTF-8";
    xmlCharEncodingHandlerPtr encoder = nullptr;
    {
        ErrorScope scope(error);
        encoder = xmlFindCharEncodingHandler(encoding.c_str());
        if (encoder != nullptr) out = xmlOutputBufferCreateIO(writeOut, keepOpen, &file, encoder);
    }
    if (encoder == nullptr) throw file.failure("no se puede escribir en la codificación " + encoding);
    if (out == nullptr) outOfMemory();
    if (declared) pending += declaration(*doc, encoding);
    if (doc != nullptr) {
        for (xmlNodePtr node = doc->children; node != nullptr; node = node->next) {
            flush();
            {
                ErrorScope scope(error);
                // No document is passed: never the XHTML rules, as the whole save never uses them.
                xmlNodeDumpOutput(out, nullptr, node, 0, 1, "UTF-8");
            }
            pending += '\n';
        }
    }
    // Another handler of UTF-8 (iconv's, under another name) keeps the encoder.
    if (std::strcmp(encoder->name, "UTF-8") == 0) {
        flush();
        {
            ErrorScope scope(error);
            xmlOutputBufferFlush(out);
        }
        direct = true;
    }
}

StreamWriter::StreamWriter(const std::filesystem::path& file, const Prolog& prolog, platform::DiskFaults* faults) {
    prepareLibrary();
    m_impl = std::make_unique<Impl>(file, faults);
    m_impl->start(prolog);
}

StreamWriter::~StreamWriter() = default;

void StreamWriter::startElement(std::string_view name) {
    Impl& w = *m_impl;
    const std::string& checked = w.nameOf(name, w.elementName);
    if (w.open.empty()) {
        if (w.rootWritten) throw platform::RunError("Error interno: el documento XML ya tiene elemento raíz");
    } else {
        w.beginChild();
    }
    w.pending += '<';
    w.pending += checked;
    w.open.push_back({checked, false, false});
    w.inStartTag = true;
}

void StreamWriter::attributeUtf8(std::string_view name, std::string_view utf8Value) {
    Impl& w = *m_impl;
    w.current("un atributo");
    const std::string& checked = w.nameOf(name);
    w.pending += ' ';
    w.pending += checked;
    w.pending += "=\"";
    std::string escaped;
    appendEscapedAttribute(escaped, utf8Value);
    w.pending += escaped;
    w.pending += '"';
}

void StreamWriter::attribute(std::string_view name, std::string_view value) {
    Impl& w = *m_impl;
    w.current("un atributo");
    const std::string& checked = w.nameOf(name, w.attributeName);
    w.pending += ' ';
    w.pending += checked;
    w.pending += "=\"";
    appendEscapedCp1252(w.pending, value, w.attributeTable);
    w.pending += '"';
}

void StreamWriter::attribute(std::string_view name, std::int64_t value) { attribute(name, std::to_string(value)); }

void StreamWriter::text(std::string_view value) {
    Impl& w = *m_impl;
    OpenElement& element = w.current("un texto");
    if (value.empty()) return;
    w.closeStartTag();
    element.hasText = true;
    appendEscapedCp1252(w.pending, value, w.textTable);
}

void StreamWriter::endElement() {
    Impl& w = *m_impl;
    if (w.open.empty()) throw platform::RunError("Error interno: no hay ningún elemento XML abierto");
    const OpenElement element = std::move(w.open.back());
    w.open.pop_back();
    if (w.inStartTag) {
        w.pending += "/>";
        w.inStartTag = false;
    } else {
        if (element.hasChildren) w.indent(w.open.size());
        w.pending += "</";
        w.pending += element.name;
        w.pending += '>';
    }
    // Every child of an element that holds elements ends its line, and so does the root.
    w.pending += '\n';
    if (w.open.empty()) w.rootWritten = true;
    w.maybeFlush();
}

void StreamWriter::leafElement(std::string_view name, std::string_view attributeName,
                               std::string_view attributeValue, std::string_view value) {
    Impl& w = *m_impl;
    if (w.open.empty()) {
        startElement(name);
        attribute(attributeName, attributeValue);
        text(value);
        endElement();
        return;
    }
    const LeafShape& shape = w.leafShape(name, attributeName);
    w.startChildLine();
    char* out = w.pending.room(shape.start.size() + mostEscaped(attributeValue.size()) + mostEscaped(value.size()) +
                               shape.end.size() + 4);
    out = put(out, shape.start);
    out = putEscaped(out, attributeValue, w.attributeTable);
    if (value.empty()) {
        out = put(out, "\"/>\n");
    } else {
        out = put(out, "\">");
        out = putEscaped(out, value, w.textTable);
        out = put(out, shape.end);
    }
    w.pending.taken(out);
    w.maybeFlush();
}

void StreamWriter::finish() {
    Impl& w = *m_impl;
    if (!w.open.empty() || !w.rootWritten)
        throw platform::RunError("Error interno: el documento XML no está terminado");
    w.flush();
    int closed = 0;
    {
        ErrorScope scope(w.error);
        closed = xmlOutputBufferClose(w.out);
        w.out = nullptr;
    }
    if (w.file.failed()) throw w.file.failure();
    w.memory.check();
    if (closed < 0) throw w.file.failure(w.error.set ? w.error.phrase : "error al escribir el XML");
    w.file.commit();
}

}  // namespace xml
