// What an XmlDocument holds: the libxml2 document, its compiled XPath expressions and the nodes
// that have no place in its tree. Private to xml/.
#pragma once

#include "xml/XmlDocument.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace xml {

struct XmlDocument::Impl {
    xmlDocPtr doc = nullptr;
    XmlDocument* owner = nullptr;
    xmlXPathContextPtr xpath = nullptr;
    std::unordered_map<std::string, xmlXPathCompExprPtr> compiled;
    // Created or removed nodes that have no place in a tree now. Handles to them stay valid;
    // they are freed with the document.
    std::unordered_set<xmlNodePtr> loose;

    explicit Impl(xmlDocPtr d) : doc(d) { doc->_private = this; }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();

    static Impl& of(const xmlNode* node) { return *static_cast<Impl*>(node->doc->_private); }

    XmlNode handle(xmlNodePtr node) const { return node ? XmlNode(node, owner) : XmlNode(); }

    // Matches of the cp1252 expression in document order, with `context` as the context node.
    std::vector<XmlNode> select(xmlNodePtr context, std::string_view xpathText);

private:
    xmlXPathCompExprPtr compile(const std::string& path);
};

// The document's state; a platform::RunError once the document has been moved from.
XmlDocument::Impl& implOf(const std::unique_ptr<XmlDocument::Impl>& impl);

}  // namespace xml
