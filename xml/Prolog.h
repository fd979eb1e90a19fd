// What a document holds outside its root element: its XML declaration (version, encoding,
// standalone), its document type and the comments and processing instructions before and after
// the root, in order. A streamed read keeps it so that a document can be written anew around
// another root (xml::StreamWriter). No libxml2 type appears here.
#pragma once

#include <memory>

namespace xml {

class Prolog {
public:
    Prolog();  // no declaration and no node: what a document without either has
    Prolog(Prolog&&) noexcept;
    Prolog& operator=(Prolog&&) noexcept;
    ~Prolog();

    struct Impl;
    explicit Prolog(std::unique_ptr<Impl> impl);
    const Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace xml
