// Reading an XML file element by element without building its tree, for files too large to hold
// as a document (a district's result runs to hundreds of megabytes). The same guards as a
// document's load: no network, no external entity, no entity declaration, the depth and text
// limits. No libxml2 type appears here; text crosses as cp1252, like XmlDocument's.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xml {

struct StreamedAttribute {
    std::string name;   // as written, without prefix
    std::string value;  // cp1252
};

class ElementHandler {
public:
    virtual ~ElementHandler() = default;
    // An element starts. `name` is its local name; its attributes come in the order written.
    virtual void opened(std::string_view name, const std::vector<StreamedAttribute>& attributes) = 0;
    // The element ends; `text` is the character data directly inside it (its children's not
    // included), cp1252, untouched.
    virtual void closed(std::string_view name, const std::string& text) = 0;
};

// Reads the file from start to end, calling `handler` in document order. Throws
// platform::RunError naming the file (and the line and column) when it cannot be read or is not
// well-formed; whatever the handler throws stops the reading and comes out unchanged.
void streamElements(const std::filesystem::path& file, ElementHandler& handler);

// The value of the attribute with this name; empty when there is none.
std::string attributeValue(const std::vector<StreamedAttribute>& attributes, std::string_view name);

}  // namespace xml
