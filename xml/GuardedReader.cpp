// Reading a whole file through the platform seam and parsing it with the SAX handlers that
// refuse entities and over-long text.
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

namespace xml {
namespace {

xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void ignoreGenericError(void*, const char*, ...) {}
void ignoreStructuredError(void*, xmlErrorPtr) {}

std::string readWholeFile(const std::filesystem::path& file) {
    const auto fail = [&](platform::Error error) {
        return platform::RunError("No se puede leer el archivo XML " + platform::pathText(file) + ": " + platform::errorText(error));
    };
    platform::Error error = 0;
    const platform::File opened = platform::File::openExisting(file, platform::Sharing::Everyone, error);
    if (error != 0) throw fail(error);
    std::uint64_t size = 0;
    if (const platform::Error e = opened.size(size)) throw fail(e);
    if (size > INT_MAX)  // xmlCtxtReadMemory's limit
        throw platform::RunError("No se puede leer el archivo XML " + platform::pathText(file) + ": es demasiado grande");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    if (const platform::Error e = opened.read(0, bytes.data(), bytes.size(), done)) throw fail(e);
    bytes.resize(done);
    return bytes;
}

FirstError& loadProblem(void* parserContext) {
    return *static_cast<FirstError*>(static_cast<xmlParserCtxtPtr>(parserContext)->_private);
}

void refuse(void* parserContext, std::string phrase) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(parserContext);
    const int line = ctxt->input ? ctxt->input->line : 0;
    const int column = ctxt->input ? ctxt->input->col : 0;
    loadProblem(ctxt).keep(line, column, std::move(phrase));
    xmlStopParser(ctxt);
}

// Entities are how documents reach for outside files and blow up in memory; school documents
// never declare any, so the first declaration stops the load.
void refuseEntity(void* ctxt, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
    refuse(ctxt, "declara la entidad " + orEmpty(chars(name)) + ", y no se admiten entidades");
}

void refuseUnparsedEntity(void* ctxt, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*) {
    refuseEntity(ctxt, name, 0, nullptr, nullptr, nullptr);
}

bool textTooLong(void* parserContext, int len, xmlElementType type) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(parserContext);
    const xmlNode* last = ctxt->node ? ctxt->node->last : nullptr;
    const std::size_t pending = last && last->type == type ? static_cast<std::size_t>(ctxt->nodelen) : 0;
    if (pending + static_cast<std::size_t>(len) <= kMaxTextBytes) return false;
    refuse(ctxt, "un texto pasa de " + std::to_string(kMaxTextBytes) + " bytes");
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

struct ParserFree { void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); } };

DocPtr parse(const std::filesystem::path& file, const std::string& bytes) {
    FirstError problem;
    if (tooManyAttributes(bytes, problem)) throw notValid(file, problem);
    ErrorScope scope(problem);
    const MemoryWatch memory;
    std::unique_ptr<xmlParserCtxt, ParserFree> ctxt(made(xmlNewParserCtxt()));
    ctxt->_private = &problem;
    ctxt->sax->entityDecl = refuseEntity;
    ctxt->sax->unparsedEntityDecl = refuseUnparsedEntity;
    ctxt->sax->characters = limitedCharacters;
    ctxt->sax->cdataBlock = limitedCData;
    DocPtr doc(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                 platform::pathText(file).c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    // A parse that lost an allocation may still give a document, with something missing.
    memory.check();
    if (!problem.set && doc == nullptr) problem.keep(0, 0, "no se ha podido leer");
    if (!problem.set && doc->intSubset && (doc->intSubset->entities || doc->intSubset->pentities))
        problem.keep(0, 0, "declara entidades, y no se admiten entidades");
    if (problem.set) throw notValid(file, problem);
    return doc;
}

}  // namespace

void prepareLibrary() {
    static const bool ready = [] {
        watchLibraryAllocations();
        xmlInitParser();
        // libxml2 prints what goes wrong outside an ErrorScope (an allocation that fails while a
        // text is read, say) in English on stderr; the adapter reports every failure itself.
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
        xmlSetStructuredErrorFunc(nullptr, ignoreStructuredError);
        registerCp1252Encoding();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        return true;
    }();
    (void)ready;
}

DocPtr readGuarded(const std::filesystem::path& file) {
    prepareLibrary();
    const std::string bytes = readWholeFile(file);
    DocPtr doc = parse(file, bytes);
    dropBlankText(doc.get());
    return doc;
}

}  // namespace xml
