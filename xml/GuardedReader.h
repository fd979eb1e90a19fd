// The guarded parse of an XML file: no network, no external entity, no DTD, no entity
// declaration at all; libxml2's depth limit, our own limits on text and on a start tag's
// attributes; libxml2's allocations watched. The tree load and the streamed read both go through it, so both refuse the same documents with the same words.
// Private to xml/.
#pragma once

#include "xml/Allocation.h"
#include "xml/XmlErrors.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <memory>
#include <string>

namespace xml {

struct DocFree { void operator()(xmlDocPtr d) const { xmlFreeDoc(d); } };
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

struct ParserFree { void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); } };
using ParserPtr = std::unique_ptr<xmlParserCtxt, ParserFree>;

// What a parse's SAX handlers reach through the parser's _private: the first problem met. A
// reader with more state of its own derives from it. Made before the parser, so that the watch
// on libxml2's memory sees every allocation of the parse.
struct ParseState {
    FirstError problem;
    MemoryWatch memory;
};

// Before any use of libxml2 on a thread: once per process, libxml2's allocations watched, our
// windows-1252 handler, the loader that loads nothing; once per thread, libxml2's own error
// printing silenced.
void prepareLibrary();

// A parser context whose SAX handlers refuse every entity declaration; `state` is its _private.
ParserPtr guardedParser(ParseState& state);

// Keeps `phrase` as the problem, placed at the parser's position, and stops the parse.
void refuse(void* parserContext, std::string phrase);

// The phrase for a text of `length` bytes that passes the limit, or empty when it does not.
std::string tooLongText(std::size_t length);

// Parses the whole file with `ctxt` (handlers set) and libxml2's `options` on top of no network,
// keeping its bytes in memory once. Returns the document the SAX handlers built. Throws
// platform::RunError naming the file (and the line and column of the first problem) when it
// cannot be read or is refused.
DocPtr parseGuarded(const std::filesystem::path& file, xmlParserCtxtPtr ctxt, ParseState& state, int options);

// The tree of the file, with whitespace-only text between elements dropped.
DocPtr readGuarded(const std::filesystem::path& file);

}  // namespace xml
