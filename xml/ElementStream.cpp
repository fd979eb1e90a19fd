// libxml2's push parser fed the file in pieces through the platform seam, with SAX handlers that
// build nothing: each element's own text is gathered while it is open and handed over when it
// closes.
#include "xml/ElementStream.h"

#include "platform/RunError.h"
#include "platform/System.h"
#include "text/Cp1252.h"
#include "xml/Allocation.h"
#include "xml/AttributeLimit.h"
#include "xml/GuardedReader.h"
#include "xml/LibXml.h"
#include "xml/XmlErrors.h"

#include <libxml/SAX2.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>

namespace xml {
namespace {

constexpr std::size_t kPiece = 1 << 16;

struct StreamState : ParseState {
    explicit StreamState(ElementHandler& h) : handler(h) {}
    ElementHandler& handler;
    std::exception_ptr thrown;       // what the handler threw, to come out once libxml2 has returned
    std::vector<std::string> texts;  // the text of every open element, innermost last
    std::vector<StreamedAttribute> attributes;
};

StreamState& stateOf(void* parserContext) {
    return static_cast<StreamState&>(*static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(parserContext)->_private));
}

void stop(void* parserContext, std::exception_ptr thrown) {
    auto& state = stateOf(parserContext);
    if (!state.thrown) state.thrown = std::move(thrown);
    xmlStopParser(static_cast<xmlParserCtxtPtr>(parserContext));
}

void refuseEntity(void* ctxt, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
    refuse(ctxt, "declara la entidad " + orEmpty(chars(name)) + ", y no se admiten entidades");
}

void refuseUnparsedEntity(void* ctxt, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*) {
    refuseEntity(ctxt, name, 0, nullptr, nullptr, nullptr);
}

// A value as written, references and all ("A&#38;B"): the parser leaves them to the handler.
std::string attributeText(void* ctxt, const xmlChar* start, const xmlChar* end) {
    const auto length = static_cast<int>(end - start);
    if (std::find(start, end, '&') == end) return text::cp1252FromUtf8(std::string_view(chars(start), static_cast<std::size_t>(length)));
    std::unique_ptr<xmlChar, void (*)(void*)> decoded(
        made(xmlStringLenDecodeEntities(static_cast<xmlParserCtxtPtr>(ctxt), start, length, XML_SUBSTITUTE_REF, 0, 0, 0)),
        xmlFree);
    return text::cp1252FromUtf8(chars(decoded.get()));
}

void started(void* ctxt, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
             int attributeCount, int, const xmlChar** attributes) {
    auto& state = stateOf(ctxt);
    try {
        state.attributes.clear();
        // Five pointers per attribute: local name, prefix, URI, value start, value end.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** a = attributes + 5 * i;
            state.attributes.push_back({chars(a[0]), attributeText(ctxt, a[3], a[4])});
        }
        state.texts.emplace_back();
        state.handler.opened(chars(localName), state.attributes);
    } catch (...) {
        stop(ctxt, std::current_exception());
    }
}

void ended(void* ctxt, const xmlChar* localName, const xmlChar*, const xmlChar*) {
    auto& state = stateOf(ctxt);
    if (state.texts.empty()) return;
    try {
        const std::string text = text::cp1252FromUtf8(state.texts.back());
        state.texts.pop_back();
        state.handler.closed(chars(localName), text);
    } catch (...) {
        stop(ctxt, std::current_exception());
    }
}

void characters(void* ctxt, const xmlChar* ch, int len) {
    auto& state = stateOf(ctxt);
    if (state.texts.empty()) return;
    std::string& text = state.texts.back();
    if (text.size() + static_cast<std::size_t>(len) > kMaxTextBytes) {
        refuse(ctxt, tooLongText(text.size() + static_cast<std::size_t>(len)));
        return;
    }
    try {
        text.append(chars(ch), static_cast<std::size_t>(len));
    } catch (...) {
        stop(ctxt, std::current_exception());
    }
}

xmlSAXHandler handlers() {
    xmlSAXHandler sax{};
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = started;
    sax.endElementNs = ended;
    sax.characters = characters;
    sax.ignorableWhitespace = characters;
    sax.cdataBlock = characters;
    sax.entityDecl = refuseEntity;
    sax.unparsedEntityDecl = refuseUnparsedEntity;
    // Nothing of the document is kept: comments and processing instructions are passed over.
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    return sax;
}

struct PushParserFree {
    void operator()(xmlParserCtxtPtr c) const {
        if (c->myDoc) xmlFreeDoc(c->myDoc);
        xmlFreeParserCtxt(c);
    }
};
using PushParserPtr = std::unique_ptr<xmlParserCtxt, PushParserFree>;

platform::RunError unreadable(const std::filesystem::path& file, platform::Error error) {
    return platform::RunError("No se puede leer el archivo XML " + platform::pathText(file) + ": " +
                              platform::errorText(error));
}

// The next piece of the file; empty at its end.
std::size_t readPiece(const platform::File& opened, const std::filesystem::path& file, std::uint64_t& offset,
                      std::vector<char>& piece) {
    std::size_t done = 0;
    if (const platform::Error e = opened.read(offset, piece.data(), piece.size(), done)) throw unreadable(file, e);
    offset += done;
    return done;
}

// libxml2's push parser calls a file that does not start with markup "empty"; say what it is,
// as a document's load does. Only 8-bit text is looked at: UTF-16 goes to the parser as it is.
void refuseTextBeforeMarkup(const std::vector<char>& piece, std::size_t size, FirstError& problem) {
    std::size_t at = size >= 3 && piece[0] == '\xEF' && piece[1] == '\xBB' && piece[2] == '\xBF' ? 3 : 0;
    int line = 1, column = 1;
    for (; at < size && (piece[at] == ' ' || piece[at] == '\t' || piece[at] == '\r' || piece[at] == '\n'); ++at) {
        column = piece[at] == '\n' ? 1 : column + 1;
        if (piece[at] == '\n') ++line;
    }
    const auto byte = static_cast<unsigned char>(at < size ? piece[at] : '<');
    if (byte != '<' && byte != 0 && byte != 0xFE && byte != 0xFF)
        problem.keep(line, column, "no empieza con un elemento XML (falta '<')");
}

}  // namespace

std::string attributeValue(const std::vector<StreamedAttribute>& attributes, std::string_view name) {
    for (const auto& attribute : attributes)
        if (attribute.name == name) return attribute.value;
    return {};
}

void streamElements(const std::filesystem::path& file, ElementHandler& handler) {
    prepareLibrary();
    platform::Error error = 0;
    const platform::File opened = platform::File::openExisting(file, platform::Sharing::Everyone, error);
    if (error != 0) throw unreadable(file, error);

    StreamState state(handler);
    ErrorScope scope(state.problem);
    // Each piece is looked at before the parser has it: a tag with thousands of attributes
    // would keep libxml2 busy for minutes.
    AttributeScan attributes;
    std::vector<char> piece(kPiece);
    std::uint64_t offset = 0;
    std::size_t size = readPiece(opened, file, offset, piece);
    if (size == 0) state.problem.keep(0, 0, "el documento está vacío");
    refuseTextBeforeMarkup(piece, size, state.problem);
    attributes.feed({piece.data(), size}, state.problem);
    if (state.problem.set) throw notValid(file, state.problem);
    xmlSAXHandler sax = handlers();
    PushParserPtr ctxt(made(xmlCreatePushParserCtxt(&sax, nullptr, piece.data(), static_cast<int>(size),
                                                platform::pathText(file).c_str())));
    ctxt->_private = static_cast<ParseState*>(&state);
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET);
    // The first piece went with the parser's creation, for it to tell the encoding.
    while (!state.thrown && !state.problem.set) {
        size = readPiece(opened, file, offset, piece);
        if (attributes.feed({piece.data(), size}, state.problem)) break;
        if (xmlParseChunk(ctxt.get(), piece.data(), static_cast<int>(size), size == 0 ? 1 : 0) != 0 || size == 0) break;
    }
    if (state.thrown) std::rethrow_exception(state.thrown);
    state.memory.check();
    if (!state.problem.set && !ctxt->wellFormed) state.problem.keep(0, 0, "no se ha podido leer");
    if (state.problem.set) throw notValid(file, state.problem);
}

}  // namespace xml
