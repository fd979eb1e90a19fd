// A frozen element holds the text that save gives it at its place. Save indents an element's
// children by their depth, unless the element or one above it has text among its children; then
// it writes them as they stand. So what holds a frozen element keeps its place, and no text
// joins or leaves its children.
#include "xml/Freezing.h"

#include "platform/RunError.h"
#include "xml/Allocation.h"
#include "xml/LibXml.h"
#include "xml/XmlErrors.h"

#include <libxml/xmlsave.h>

#include <memory>
#include <string_view>
#include <vector>

namespace xml {
namespace {

// Marks kept in a node's _private, which libxml2 leaves to its user: a frozen element, and an
// element that holds one, with the layout that save gives its children.
char frozenMark;
char holdsFrozenIndentedMark;
char holdsFrozenFlatMark;

bool isTextLike(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE;
}

bool hasTextChild(const xmlNode* element) {
    for (const xmlNode* c = element->children; c != nullptr; c = c->next)
        if (isTextLike(c)) return true;
    return false;
}

struct Layout {
    int level;      // elements above it; the root element has level 0
    bool indented;  // whether save indents its lines
};

// The layout that save gives `element`, which must have a place in the document. Every element
// above it is marked with the layout of its children, worked out once, since it keeps it.
Layout pinAncestors(xmlNodePtr element) {
    std::vector<xmlNodePtr> ancestors;  // nearest first
    xmlNodePtr above = element->parent;
    for (; above != nullptr && above->type == XML_ELEMENT_NODE; above = above->parent) ancestors.push_back(above);
    if (above == nullptr || !isDocument(above))
        throw platform::RunError("Error interno: solo se puede congelar un elemento XML colocado en el documento");
    Layout layout{static_cast<int>(ancestors.size()), kIndentSaved};
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        xmlNodePtr ancestor = *it;
        if (!holdsFrozen(ancestor))
            ancestor->_private = layout.indented && !hasTextChild(ancestor) ? &holdsFrozenIndentedMark : &holdsFrozenFlatMark;
        layout.indented = ancestor->_private == &holdsFrozenIndentedMark;
    }
    return layout;
}

// Where the start tag of a serialised element ends: its first '>' outside a quoted value.
std::size_t startTagLength(std::string_view saved) {
    char quote = 0;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const char c = saved[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

struct OutputFree { void operator()(xmlOutputBufferPtr out) const { xmlOutputBufferClose(out); } };

// What save writes between the start and end tags of `element` at its place, as a text node
// that save writes without escaping it again. Unencodable characters are left to the save's
// encoder, which writes them as character references there as it would have done anyway.
xmlNodePtr savedContent(xmlNodePtr element, const Layout& layout) {
    const MemoryWatch memory;
    std::unique_ptr<xmlOutputBuffer, OutputFree> out(made(xmlAllocOutputBuffer(nullptr)));
    xmlDocPtr doc = element->doc;
    const xmlChar* declared = doc->encoding;
    // A save gives the document an encoding; without one, libxml2 would write every non-ASCII
    // character of an attribute as a reference. No document is passed: never the XHTML rules.
    if (declared == nullptr) doc->encoding = reinterpret_cast<const xmlChar*>("UTF-8");
    xmlNodeDumpOutput(out.get(), nullptr, element, layout.level, layout.indented ? 1 : 0, "UTF-8");
    doc->encoding = declared;
    // The dump goes on quietly when its buffer cannot grow: a cut text is a lack of memory.
    memory.check();
    if (out->error != 0) outOfMemory();
    const std::string_view saved(chars(xmlOutputBufferGetContent(out.get())), xmlOutputBufferGetSize(out.get()));
    const std::string endTag = "</" + qualifiedName(element) + ">";
    const std::size_t start = startTagLength(saved);
    if (start == std::string_view::npos || start + endTag.size() > saved.size() || !saved.ends_with(endTag))
        throw platform::RunError("Error interno: no se ha podido congelar el elemento XML <" + qualifiedName(element) + ">");
    const std::string_view content = saved.substr(start, saved.size() - start - endTag.size());
    xmlNodePtr text = made(xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(content.data()),
                                            static_cast<int>(content.size())));
    text->name = xmlStringTextNoenc;
    return text;
}

}  // namespace

bool isFrozen(const xmlNode* node) { return node->_private == &frozenMark; }

bool holdsFrozen(const xmlNode* node) {
    if (isDocument(node)) {
        const xmlNode* root = xmlDocGetRootElement(node->doc);
        return root != nullptr && (isFrozen(root) || holdsFrozen(root));
    }
    return node->_private == &holdsFrozenIndentedMark || node->_private == &holdsFrozenFlatMark;
}

void keepFrozenInPlace(const xmlNode* parent, const xmlNode* child) {
    if (child->type == XML_ELEMENT_NODE && holdsFrozen(child))
        throw platform::RunError("Error interno: el elemento XML <" + qualifiedName(child) +
                       "> contiene un elemento congelado y no se puede mover ni quitar");
    if (parent != nullptr && !isDocument(parent) && isTextLike(child) && holdsFrozen(parent))
        throw platform::RunError("Error interno: el elemento XML <" + qualifiedName(parent) +
                       "> contiene un elemento congelado y no se le puede añadir ni quitar texto");
}

std::string textOutsideFrozen(const xmlNode* top) {
    std::string utf8;
    const xmlNode* node = top->children;
    while (node != nullptr) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content)
            utf8 += chars(node->content);
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr && !isFrozen(node)) {
            node = node->children;
            continue;
        }
        while (node != top && node->next == nullptr) node = node->parent;
        node = node == top ? nullptr : node->next;
    }
    return utf8;
}

void freezeElement(xmlNodePtr element) {
    const Layout layout = pinAncestors(element);
    if (element->children != nullptr) {
        xmlNodePtr saved = savedContent(element, layout);
        xmlFreeNodeList(element->children);
        element->children = element->last = nullptr;
        linkLast(element, saved);
    }
    element->_private = &frozenMark;
}

}  // namespace xml
