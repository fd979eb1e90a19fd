// The guarded load of an XML file: no network, no external entity, no DTD, no entity
// declaration at all; libxml2's depth limit and our own limit on text; whitespace-only text
// between elements dropped. Private to xml/.
#pragma once

#include <libxml/tree.h>

#include <filesystem>
#include <memory>

namespace xml {

struct DocFree { void operator()(xmlDocPtr d) const { xmlFreeDoc(d); } };
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Once per process, before any parse: the cp1252 handler, and no external entity ever loaded.
void prepareLibrary();

// Reads and parses the file. Throws platform::RunError naming the file (and the line and column
// of the first problem) when it cannot be read or is refused.
DocPtr readGuarded(const std::filesystem::path& file);

}  // namespace xml
