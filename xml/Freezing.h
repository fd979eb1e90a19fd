// Freezing an element: it becomes the text that save writes for it at its place, and its nodes
// are freed (see XmlNode::freeze). Private to xml/.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace xml {

bool isFrozen(const xmlNode* node);
// Whether a frozen element lies below `node`; for the document node, below or at its root.
bool holdsFrozen(const xmlNode* node);

// Throws when taking `child` from `parent` or adding it there would move what holds a frozen
// element or change the text among its children. `parent` may be null (an unplaced child).
void keepFrozenInPlace(const xmlNode* parent, const xmlNode* child);

// Text of the descendants, as xmlNodeGetContent gives it (UTF-8), passing over frozen elements.
std::string textOutsideFrozen(const xmlNode* top);

// Freezes the element, which must have a place in the document.
void freezeElement(xmlNodePtr element);

}  // namespace xml
