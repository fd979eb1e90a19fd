// libxml2's errors in Spanish: the first error of a parse, an XPath evaluation or a save is kept
// with its place and turned into the sentence the user reads. Private to xml/.
#pragma once

#include "platform/RunError.h"

#include <libxml/xmlerror.h>

#include <filesystem>
#include <string>

namespace xml {

// The first error met while an ErrorScope is active; later ones are mostly its consequences.
struct FirstError {
    bool set = false;
    int line = 0;
    int column = 0;
    std::string phrase;

    void keep(int l, int c, std::string p) {
        if (set) return;
        set = true;
        line = l;
        column = c;
        phrase = std::move(p);
    }
};

// While alive, every libxml2 error of this thread goes to `sink`, and nothing reaches stderr.
class ErrorScope {
public:
    explicit ErrorScope(FirstError& sink);
    ~ErrorScope();
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

private:
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
};

// The Spanish phrase for one of libxml2's error codes, without the details the error carries;
// for a code without a phrase of its own, a Spanish sentence that gives its number.
std::string fixedPhrase(int code);

// "El archivo XML ... no es válido (línea L, columna C): phrase".
platform::RunError notValid(const std::filesystem::path& file, const FirstError& e);

[[noreturn]] void outOfMemory();

// What libxml2 made, or the out-of-memory error when it made nothing.
template <typename T>
T* made(T* p) {
    if (p == nullptr) outOfMemory();
    return p;
}

}  // namespace xml
