// Node handles: reading names, text and attributes as cp1252, selecting, and building the tree,
// with every misuse of a handle an error instead of a crash.
#include "xml/XmlDocument.h"

#include "platform/RunError.h"
#include "text/Cp1252.h"
#include "xml/Allocation.h"
#include "xml/Cp1252Encoding.h"
#include "xml/Freezing.h"
#include "xml/LibXml.h"
#include "xml/XmlDocumentImpl.h"
#include "xml/XmlErrors.h"

namespace xml {
namespace {

// Turns a handle into its libxml2 node and is the first step of each method below, so a null
// handle or a frozen node raises a RunError instead of being used.
xmlNodePtr nodeOf(void* handle) {
    if (handle == nullptr) throw platform::RunError("Error interno: se ha usado un nodo XML inexistente");
    auto node = static_cast<xmlNodePtr>(handle);
    if (isFrozen(node))
        throw platform::RunError("Error interno: el elemento XML <" + qualifiedName(node) + "> está congelado y ya no se puede usar");
    return node;
}

xmlNodePtr elementOf(void* handle) {
    xmlNodePtr node = nodeOf(handle);
    if (node->type != XML_ELEMENT_NODE) throw platform::RunError("Error interno: el nodo XML no es un elemento");
    return node;
}

// Only elements and the document node may take children.
bool mayHoldChildren(const xmlNode* node) { return node->type == XML_ELEMENT_NODE || isDocument(node); }

bool mayBeAppended(const xmlNode* child, const xmlNode* parent) {
    switch (child->type) {
    case XML_ELEMENT_NODE:
        // An element goes under the document only while the document has no root element, which
        // keeps it to at most one root.
        return !isDocument(parent) || xmlDocGetRootElement(parent->doc) == nullptr;
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return true;
    case XML_TEXT_NODE:
    // Text and CDATA are refused directly under the document; any other node type is refused
    // everywhere.
    case XML_CDATA_SECTION_NODE: return !isDocument(parent);
    default: return false;
    }
}

// Each pass unlinks the current first child, which moves element->children on, and records it in
// loose instead of freeing it, so its handles stay valid.
void unlinkChildren(xmlNodePtr element) {
    auto& impl = XmlDocument::Impl::of(element);
    while (xmlNodePtr child = element->children) {
        xmlUnlinkNode(child);
        impl.loose.insert(child);
    }
}

}  // namespace

std::string XmlNode::name() const {
    const xmlNode* node = nodeOf(m_node);
    if (node->type != XML_ELEMENT_NODE) return {};
    // A namespaced element yields "prefix:local", e.g. "xs:element"; a non-element yields an empty
    // string.
    if (node->ns && node->ns->prefix) return toCp1252(node->ns->prefix) + ":" + toCp1252(node->name);
    return toCp1252(node->name);
}

std::string XmlNode::text() const {
    xmlNodePtr node = nodeOf(m_node);
    if (holdsFrozen(node)) return toCp1252(xml(textOutsideFrozen(node)));
    const MemoryWatch memory;
    xmlChar* content = xmlNodeGetContent(node);
    // The content is converted and freed before memory.check(), so nothing stays allocated if the
    // check throws.
    std::string result = toCp1252(content);
    xmlFree(content);
    memory.check();
    return result;
}

std::string XmlNode::attribute(std::string_view name) const {
    const xmlNode* node = nodeOf(m_node);
    if (node->type != XML_ELEMENT_NODE) return {};
    // The cp1252 name is compared in UTF-8, and only attributes without a namespace match; a
    // missing attribute and a non-element both give "", the same as an empty value.
    const std::string wanted = text::utf8FromCp1252(name);
    for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next) {
        if (a->ns == nullptr && wanted == chars(a->name)) {
            const MemoryWatch memory;
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            std::string result = toCp1252(value);
            xmlFree(value);
            memory.check();
            return result;
        }
    }
    return {};
}

std::vector<XmlNode> XmlNode::select(std::string_view xpath) const {
    xmlNodePtr node = nodeOf(m_node);
    return XmlDocument::Impl::of(node).select(node, xpath);
}

XmlNode XmlNode::selectSingle(std::string_view xpath) const {
    auto nodes = select(xpath);
    // The first match in the order select returns, or an empty handle when nothing matches.
    return nodes.empty() ? XmlNode() : nodes.front();
}

std::vector<XmlNode> XmlNode::children(std::string_view elementName) const {
    xmlNodePtr node = nodeOf(m_node);
    const auto& impl = XmlDocument::Impl::of(node);
    const std::string wanted = text::utf8FromCp1252(elementName);
    std::vector<XmlNode> found;
    // Only direct children match: elements without a namespace whose name is exactly the one asked
    // for.
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && c->ns == nullptr && wanted == chars(c->name))
            found.push_back(impl.handle(c));
    return found;
}

XmlNode XmlNode::firstChild() const {
    xmlNodePtr node = nodeOf(m_node);
    // The first child of any type, text and comments included.
    return XmlDocument::Impl::of(node).handle(node->children);
}

void XmlNode::removeChild(XmlNode child) {
    xmlNodePtr parent = nodeOf(m_node);
    xmlNodePtr c = nodeOf(child.m_node);
    // An attribute's parent is its element, so the type test keeps attributes from passing as
    // children.
    if (c->parent != parent || c->type == XML_ATTRIBUTE_NODE)
        throw platform::RunError("Error interno: el nodo XML que se quita no es hijo de este nodo");
    keepFrozenInPlace(parent, c);
    xmlUnlinkNode(c);
    // The node stays alive in loose, so its handle can be appended again later.
    XmlDocument::Impl::of(parent).loose.insert(c);
}

void XmlNode::appendChild(XmlNode child) {
    xmlNodePtr parent = nodeOf(m_node);
    xmlNodePtr c = nodeOf(child.m_node);
    if (c->doc != parent->doc) throw platform::RunError("Error interno: el nodo XML pertenece a otro documento");
    if (!mayHoldChildren(parent) || !mayBeAppended(c, parent))
        throw platform::RunError("Error interno: ese nodo XML no se puede añadir aquí");
    // Walking up from parent: meeting c means c is parent or one of its ancestors, and linking it
    // would make a cycle.
    for (const xmlNode* p = parent; p != nullptr; p = p->parent)
        if (p == c) throw platform::RunError("Error interno: un nodo XML no se puede añadir dentro de sí mismo");
    keepFrozenInPlace(c->parent, c);
    keepFrozenInPlace(parent, c);
    // A loose node has no parent, so only a node still in the tree needs unlinking.
    if (c->parent != nullptr) xmlUnlinkNode(c);
    // Back in the tree, the node no longer belongs in loose.
    XmlDocument::Impl::of(parent).loose.erase(c);
    linkLast(parent, c);
}

void XmlNode::setAttribute(std::string_view name, std::string_view value) {
    xmlNodePtr element = elementOf(m_node);
    const std::string utf8Name = checkedName(name);
    const std::string utf8Value = toXmlText(value);
    // xmlSetProp replaces an existing value of the same name; a null result becomes the
    // out-of-memory error.
    made(xmlSetProp(element, xml(utf8Name), xml(utf8Value)));
}

void XmlNode::setAttributeUtf8(std::string_view name, std::string_view utf8Value) {
    xmlNodePtr element = elementOf(m_node);
    // The value is already UTF-8, so it skips the cp1252 conversion that setAttribute does.
    const std::string safe = toXmlTextFromUtf8(utf8Value);
    made(xmlSetProp(element, xml(checkedName(name)), xml(safe)));
}

void XmlNode::setAttribute(std::string_view name, std::int64_t value) {
    // The number is written in decimal, e.g. -42 as "-42".
    setAttribute(name, std::to_string(value));
}

void XmlNode::setText(std::string_view value) {
    xmlNodePtr element = elementOf(m_node);
    if (holdsFrozen(element))
        throw platform::RunError("Error interno: el elemento XML <" + qualifiedName(element) +
                       "> contiene un elemento congelado y no se puede cambiar su texto");
    // Replacing the children would unlink the frozen element too, which is why the check above
    // refuses that case first.
    unlinkChildren(element);
    // An empty value leaves the element with no children rather than an empty text node.
    if (value.empty()) return;
    // A text node, never parsed: "A & B <x>" must stay exactly that.
    const std::string utf8 = toXmlText(value);
    linkLast(element, made(xmlNewDocText(element->doc, xml(utf8))));
}

// Only elements can be frozen; elementOf throws for any other node.
void XmlNode::freeze() { freezeElement(elementOf(m_node)); }

}  // namespace xml
