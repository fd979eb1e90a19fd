// A prolog is a libxml2 document without a root element, made by the streamed read. Private to
// xml/.
#pragma once

#include "xml/GuardedReader.h"
#include "xml/Prolog.h"

namespace xml {

struct Prolog::Impl {
    DocPtr doc;  // null: no declaration and no node
};

}  // namespace xml
