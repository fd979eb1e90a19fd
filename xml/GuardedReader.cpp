// Reading a file through the platform seam into libxml2's input, and parsing it with the SAX
// handlers that refuse entities and over-long text.
#include "xml/GuardedReader.h"

#include "platform/RunError.h"
#include "platform/System.h"
#include "xml/Allocation.h"
#include "xml/AttributeLimit.h"
#include "xml/Cp1252Encoding.h"
#include "xml/LibXml.h"
#include "xml/XmlErrors.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace xml {
namespace {

constexpr std::size_t kReadPiece = 1 << 16;

xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// The whole file is in the input from the start, as for a document in memory.
int nothingMoreToRead(void*, char*, int) { return 0; }

void ignoreGenericError(void*, const char*, ...) {}
void ignoreStructuredError(void*, xmlErrorPtr) {}

struct InputFree { void operator()(xmlParserInputBufferPtr in) const { xmlFreeParserInputBuffer(in); } };

// The file's bytes in a parser input of their own: read piece by piece, so that they are held
// once, by libxml2, and not a second time by us. Each piece is looked at on its way in: a tag
// with thousands of attributes would keep libxml2 busy for minutes.
xmlParserInputBufferPtr readInput(const std::filesystem::path& file, FirstError& problem) {
    const auto fail = [&](platform::Error error) {
        return platform::RunError("No se puede leer el archivo XML " + platform::pathText(file) + ": " + platform::errorText(error));
    };
    platform::Error error = 0;
    const platform::File opened = platform::File::openExisting(file, platform::Sharing::Everyone, error);
    if (error != 0) throw fail(error);
    std::uint64_t size = 0;
    if (const platform::Error e = opened.size(size)) throw fail(e);
    if (size > INT_MAX)  // libxml2 counts a document's bytes in an int
        throw platform::RunError("No se puede leer el archivo XML " + platform::pathText(file) + ": es demasiado grande");
    std::unique_ptr<xmlParserInputBuffer, InputFree> input(made(xmlAllocParserInputBuffer(XML_CHAR_ENCODING_NONE)));
    AttributeScan attributes;
    std::vector<char> piece(kReadPiece);
    for (std::uint64_t offset = 0; offset < size;) {
        std::size_t done = 0;
        if (const platform::Error e = opened.read(offset, piece.data(), piece.size(), done)) throw fail(e);
        if (done == 0) break;
        if (attributes.feed({piece.data(), done}, problem)) throw notValid(file, problem);
        if (xmlParserInputBufferPush(input.get(), static_cast<int>(done), piece.data()) < 0) outOfMemory();
        offset += done;
    }
    input->readcallback = nothingMoreToRead;
    return input.release();
}

// Entities are how documents reach for outside files and blow up in memory; school documents
// never declare any, so the first declaration stops the load.
void refuseEntity(void* ctxt, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
    refuse(ctxt, "declara la entidad " + orEmpty(chars(name)) + ", y no se admiten entidades");
}

void refuseUnparsedEntity(void* ctxt, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*) {
    refuseEntity(ctxt, name, 0, nullptr, nullptr, nullptr);
}

ParseState& stateOf(void* parserContext) {
    return *static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(parserContext)->_private);
}

bool textTooLong(void* parserContext, int len, xmlElementType type) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(parserContext);
    const xmlNode* last = ctxt->node ? ctxt->node->last : nullptr;
    const std::size_t pending = last && last->type == type ? static_cast<std::size_t>(ctxt->nodelen) : 0;
    std::string phrase = tooLongText(pending + static_cast<std::size_t>(len));
    if (phrase.empty()) return false;
    refuse(ctxt, std::move(phrase));
    return true;
}

void limitedCharacters(void* ctxt, const xmlChar* ch, int len) {
    if (!textTooLong(ctxt, len, XML_TEXT_NODE)) xmlSAX2Characters(ctxt, ch, len);
}

void limitedCData(void* ctxt, const xmlChar* ch, int len) {
    if (!textTooLong(ctxt, len, XML_CDATA_SECTION_NODE)) xmlSAX2CDataBlock(ctxt, ch, len);
}

bool isBlank(const xmlChar* s) {
    if (s == nullptr) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// The next node in document order that is not below `node`, or nullptr.
xmlNodePtr nextOutside(xmlNodePtr node) {
    while (node->next == nullptr) {
        node = node->parent;
        if (node == nullptr || node->type == XML_DOCUMENT_NODE) return nullptr;
    }
    return node->next;
}

// Whitespace between elements is layout, not data. libxml2's blank option keeps it in leaf
// elements, so every text node of blanks goes here; CDATA sections stay. No recursion: a
// document may be deep.
void dropBlankText(xmlDocPtr doc) {
    xmlNodePtr node = doc->children;
    while (node != nullptr) {
        const bool descend = node->type == XML_ELEMENT_NODE && node->children != nullptr;
        xmlNodePtr next = descend ? node->children : nextOutside(node);
        if (node->type == XML_TEXT_NODE && isBlank(node->content)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        node = next;
    }
}

}  // namespace

void prepareLibrary() {
    static const bool ready = [] {
        watchLibraryAllocations();
        xmlInitParser();
        registerCp1252Encoding();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        return true;
    }();
    // libxml2 prints what goes wrong outside an ErrorScope (an allocation that fails while a
    // text is read, say) in English on stderr; the adapter reports every failure itself. These
    // handlers are each thread's own.
    thread_local const bool threadReady = [] {
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
        xmlSetStructuredErrorFunc(nullptr, ignoreStructuredError);
        return true;
    }();
    (void)ready;
    (void)threadReady;
}

ParserPtr guardedParser(ParseState& state) {
    prepareLibrary();
    ParserPtr ctxt(made(xmlNewParserCtxt()));
    ctxt->_private = &state;
    ctxt->sax->entityDecl = refuseEntity;
    ctxt->sax->unparsedEntityDecl = refuseUnparsedEntity;
    return ctxt;
}

void refuse(void* parserContext, std::string phrase) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(parserContext);
    const int line = ctxt->input ? ctxt->input->line : 0;
    const int column = ctxt->input ? ctxt->input->col : 0;
    stateOf(ctxt).problem.keep(line, column, std::move(phrase));
    xmlStopParser(ctxt);
}

std::string tooLongText(std::size_t length) {
    if (length <= kMaxTextBytes) return {};
    return "un texto pasa de " + std::to_string(kMaxTextBytes) + " bytes";
}

DocPtr parseGuarded(const std::filesystem::path& file, xmlParserCtxtPtr ctxt, ParseState& state, int options) {
    FirstError& problem = state.problem;
    // What xmlCtxtReadMemory does, with the input filled from the file directly.
    xmlCtxtReset(ctxt);
    xmlParserInputBufferPtr bytes = readInput(file, problem);
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, bytes, XML_CHAR_ENCODING_NONE);
    if (input == nullptr) {
        xmlFreeParserInputBuffer(bytes);
        outOfMemory();
    }
    inputPush(ctxt, input);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | options);
    input->filename = reinterpret_cast<char*>(xmlStrdup(xml(platform::pathText(file))));
    {
        ErrorScope scope(problem);
        xmlParseDocument(ctxt);
    }
    DocPtr doc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    // A parse that lost an allocation may still give a document, with something missing.
    state.memory.check();
    if (!ctxt->wellFormed) doc.reset();
    if (!problem.set && doc == nullptr) problem.keep(0, 0, "no se ha podido leer");
    if (!problem.set && doc->intSubset && (doc->intSubset->entities || doc->intSubset->pentities))
        problem.keep(0, 0, "declara entidades, y no se admiten entidades");
    if (problem.set) throw notValid(file, problem);
    return doc;
}

DocPtr readGuarded(const std::filesystem::path& file) {
    ParseState state;
    ParserPtr ctxt = guardedParser(state);
    ctxt->sax->characters = limitedCharacters;
    ctxt->sax->cdataBlock = limitedCData;
    DocPtr doc = parseGuarded(file, ctxt.get(), state, XML_PARSE_NOBLANKS);
    dropBlankText(doc.get());
    return doc;
}

}  // namespace xml
