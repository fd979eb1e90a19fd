// The document: a guarded load, XPath selection with compiled expressions kept, new elements,
// and the ownership of every node, placed or not.
#include "xml/XmlDocument.h"

#include "platform/RunError.h"
#include "text/Cp1252.h"
#include "xml/Allocation.h"
#include "xml/Cp1252Encoding.h"
#include "xml/Freezing.h"
#include "xml/GuardedReader.h"
#include "xml/LibXml.h"
#include "xml/XmlDocumentImpl.h"
#include "xml/XmlErrors.h"

namespace xml {
namespace {

// When the cache holds 64 expressions, compile() frees them all and empties it before adding the
// new one, so it never holds more than 64: the 65th distinct path leaves a cache of one.
constexpr std::size_t kMaxCachedPaths = 64;

}  // namespace

// Placed loose nodes are freed by xmlFreeDoc with the rest of the tree, so only those still
// without a parent are freed here; freeing a placed one here as well would free it twice.
XmlDocument::Impl::~Impl() {
    for (auto& entry : compiled) xmlXPathFreeCompExpr(entry.second);
    if (xpath) xmlXPathFreeContext(xpath);
    for (xmlNodePtr n : loose)
        if (n->parent == nullptr) xmlFreeNode(n);
    xmlFreeDoc(doc);
}

xmlXPathCompExprPtr XmlDocument::Impl::compile(const std::string& path) {
    if (auto it = compiled.find(path); it != compiled.end()) return it->second;
    // One context serves every expression of the document; select() points it at its own context
    // node before each evaluation.
    if (xpath == nullptr) xpath = made(xmlXPathNewContext(doc));
    const MemoryWatch memory;
    xmlXPathCompExprPtr expr = xmlXPathCtxtCompile(xpath, xml(path));
    // An expression that comes back while an allocation was lost is freed rather than cached, and
    // memory.check() reports the loss.
    if (expr != nullptr && memory.failed()) {
        // libxml2 may hand back an expression it could not build whole; evaluating it crashes.
        xmlXPathFreeCompExpr(expr);
        memory.check();
    }
    // A null result means the expression did not compile; select() turns it into a RunError
    // carrying the first error phrase collected.
    if (expr == nullptr) return nullptr;
    // The whole cache goes, not one entry. This is possible because select() evaluates its
    // expression right after compile(), before any other compile can run.
    if (compiled.size() >= kMaxCachedPaths) {
        for (auto& entry : compiled) xmlXPathFreeCompExpr(entry.second);
        compiled.clear();
    }
    compiled.emplace(path, expr);
    return expr;
}

std::vector<XmlNode> XmlDocument::Impl::select(xmlNodePtr context, std::string_view xpathText) {
    // Expressions arrive as cp1252 and libxml2 compiles UTF-8; the converted text is also the
    // cache key.
    const std::string path = text::utf8FromCp1252(xpathText);
    FirstError error;
    ErrorScope scope(error);
    const MemoryWatch memory;
    xmlXPathCompExprPtr expr = compile(path);
    xmlXPathObjectPtr result = nullptr;
    if (expr != nullptr) {
        xmlXPathSetContextNode(context, xpath);
        result = xmlXPathCompiledEval(expr, xpath);
    }
    // memory.check() comes first, so a lost allocation is reported as such rather than as an
    // invalid expression.
    if (result == nullptr) {
        memory.check();
        throw platform::RunError("La expresión XPath " + path + " no es válida: " +
                       (error.set ? error.phrase : std::string("error desconocido")));
    }
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> guard(result, xmlXPathFreeObject);
    memory.check();  // a node set that could not grow holds fewer nodes than it should
    // A path such as count(dato) gives a number, not nodes, and is refused here.
    if (result->type != XPATH_NODESET)
        throw platform::RunError("La expresión XPath " + path + " no selecciona nodos");
    std::vector<XmlNode> nodes;
    // An empty match can leave nodesetval null; that gives an empty vector.
    if (const xmlNodeSet* set = result->nodesetval) {
        nodes.reserve(static_cast<std::size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            const xmlNodePtr node = set->nodeTab[i];
            // Namespace nodes are copies that die with the result. What a frozen element
            // holds (its attributes, its saved text) is no longer part of the tree.
            if (node->type == XML_NAMESPACE_DECL || (node->parent && isFrozen(node->parent))) continue;
            nodes.push_back(handle(node));
        }
    }
    return nodes;
}

XmlDocument::Impl& implOf(const std::unique_ptr<XmlDocument::Impl>& impl) {
    if (!impl) throw platform::RunError("Error interno: el documento XML ya no está disponible");
    return *impl;
}

// Impl::handle() stamps owner into every XmlNode, so the moves below repoint it at the XmlDocument
// that now holds the Impl.
XmlDocument::XmlDocument(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { m_impl->owner = this; }

XmlDocument::XmlDocument(XmlDocument&& other) noexcept : m_impl(std::move(other.m_impl)) {
    if (m_impl) m_impl->owner = this;
}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
    m_impl = std::move(other.m_impl);
    if (m_impl) m_impl->owner = this;
    return *this;
}

XmlDocument::~XmlDocument() = default;

XmlDocument XmlDocument::load(const std::filesystem::path& file) {
    DocPtr doc = readGuarded(file);
    // From here the Impl owns the document, and its destructor frees it.
    auto impl = std::make_unique<Impl>(doc.release());
    return XmlDocument(std::move(impl));
}

XmlNode XmlDocument::documentNode() {
    auto& impl = implOf(m_impl);
    // libxml2 lays out xmlDoc with the same leading fields as xmlNode, so the document can serve
    // as a node and as an XPath context.
    return impl.handle(reinterpret_cast<xmlNodePtr>(impl.doc));
}

XmlNode XmlDocument::documentElement() const {
    auto& impl = implOf(m_impl);
    // With no root element, the null pointer becomes the default "no node" handle.
    return impl.handle(xmlDocGetRootElement(impl.doc));
}

std::vector<XmlNode> XmlDocument::select(std::string_view xpath) { return documentNode().select(xpath); }

XmlNode XmlDocument::selectSingle(std::string_view xpath) { return documentNode().selectSingle(xpath); }

XmlNode XmlDocument::createElement(std::string_view name) {
    auto& impl = implOf(m_impl);
    const std::string utf8 = checkedName(name);
    xmlNodePtr element = made(xmlNewDocNode(impl.doc, nullptr, xml(utf8), nullptr));
    // Kept in loose so that the destructor frees it if it is never placed in the tree.
    impl.loose.insert(element);
    return impl.handle(element);
}

}  // namespace xml
