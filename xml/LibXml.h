// What every part of the XML adapter shares over libxml2: string casts, the limits and the
// layout rule, node kinds. Private to xml/: no header a layer above can see includes it.
#pragma once

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstddef>
#include <string>

namespace xml {

// libxml2 refuses longer attribute values itself, but a text delivered in one piece escapes its
// check; the same limit is applied to text.
inline constexpr std::size_t kMaxTextBytes = XML_MAX_TEXT_LENGTH;
// Saved documents are indented by depth; a frozen element is laid out the same way.
inline constexpr bool kIndentSaved = true;

inline const xmlChar* xml(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
inline const char* chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
inline std::string orEmpty(const char* s) { return s ? std::string(s) : std::string(); }

inline bool isDocument(const xmlNode* node) { return node->type == XML_DOCUMENT_NODE; }

// The element's name as written, with its prefix; UTF-8.
inline std::string qualifiedName(const xmlNode* element) {
    std::string name = element->ns && element->ns->prefix ? chars(element->ns->prefix) + std::string(":") : "";
    return name + chars(element->name);
}

// Links without xmlAddChild, which merges adjacent text nodes and frees the one appended.
inline void linkLast(xmlNodePtr parent, xmlNodePtr child) {
    child->parent = parent;
    child->prev = parent->last;
    child->next = nullptr;
    if (parent->last) parent->last->next = child;
    else parent->children = child;
    parent->last = child;
}

}  // namespace xml
