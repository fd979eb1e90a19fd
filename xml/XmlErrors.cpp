// The Spanish phrases for libxml2's parser and XPath errors, and the scope that collects them.
#include "xml/XmlErrors.h"

#include "platform/System.h"
#include "xml/LibXml.h"

#include <cstring>
#include <new>

namespace xml {
namespace {

// libxml2 may leave message null; a null haystack counts as no match.
bool contains(const char* haystack, const char* needle) {
    return haystack != nullptr && std::strstr(haystack, needle) != nullptr;
}

// The user reads Spanish: libxml2's English text never reaches the message.
std::string spanishPhrase(const xmlError& e) {
    const std::string s1 = orEmpty(e.str1), s2 = orEmpty(e.str2);
    // Some codes cover several failures, so the English message text is used only to choose among
    // them. A case that finds no match breaks out to fixedPhrase().
    switch (e.code) {
    case XML_ERR_INTERNAL_ERROR:
        if (contains(e.message, "Excessive depth"))
            return "los elementos se anidan en más de " + std::to_string(e.int1) + " niveles";
        break;
    case XML_ERR_NO_MEMORY:
        // libxml2 reports a text over its size limit under the out-of-memory code, so it is told
        // apart by message and named by kMaxTextBytes.
        if (contains(e.message, "huge text node"))
            return "un texto pasa de " + std::to_string(kMaxTextBytes) + " bytes";
        return "no hay memoria suficiente para leerlo";
    case XML_ERR_DOCUMENT_EMPTY:
        // libxml2 uses this code also for content that does not start with an element.
        if (contains(e.message, "Start tag expected"))
            return "no empieza con un elemento XML (falta '<')";
        return "el documento está vacío";
    case XML_ERR_DOCUMENT_END: return "hay contenido después del final del elemento raíz";
    case XML_ERR_INVALID_CHAR:
        // rfind at position 0 is a prefix test: a str1 beginning with "Bytes:" marks bytes that
        // are not UTF-8 in a document whose declaration names no encoding.
        if (s1.rfind("Bytes:", 0) == 0)
            return "el texto no está en UTF-8; la declaración XML debe indicar su codificación";
        // int1 is the code of the refused character, for example "carácter no permitido (código
        // 1)"; with no code the phrase goes without it.
        if (e.int1 > 0) return "carácter no permitido (código " + std::to_string(e.int1) + ")";
        return "carácter no permitido";
    case XML_ERR_UNDECLARED_ENTITY:
    // The warning code reaches this phrase only when libxml2 reports it at error level, since
    // keepFirstError drops every lower level.
    case XML_WAR_UNDECLARED_ENTITY: return "la entidad &" + s1 + "; no está definida";
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
        // Without a name in str1, the generic phrase from fixedPhrase() is used.
        if (!s1.empty()) return "la codificación " + s1 + " no está admitida";
        break;
    case XML_ERR_UNKNOWN_VERSION:
        if (!s1.empty()) return "la versión de XML " + s1 + " no está admitida; debe ser 1.0";
        break;
    case XML_ERR_LT_IN_ATTRIBUTE: return "un valor de atributo contiene '<'";
    case XML_ERR_ATTRIBUTE_NOT_STARTED: return "falta la comilla al principio de un valor de atributo";
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
        if (contains(e.message, "too long"))
            return "un valor de atributo pasa de " + std::to_string(kMaxTextBytes) + " bytes";
        return "falta la comilla al final de un valor de atributo";
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE: return "el atributo " + s1 + " no tiene valor";
    case XML_ERR_ATTRIBUTE_REDEFINED: return "el atributo " + s1 + " está repetido";
    case XML_ERR_COMMENT_NOT_FINISHED: return "un comentario no está cerrado";
    case XML_ERR_CDATA_NOT_FINISHED:
        if (contains(e.message, "too big"))
            return "una sección CDATA pasa de " + std::to_string(kMaxTextBytes) + " bytes";
        return "una sección CDATA no está cerrada";
    case XML_ERR_RESERVED_XML_NAME: return "la declaración XML solo puede ir al principio del archivo";
    case XML_ERR_NAME_REQUIRED:
        if (contains(e.message, "EntityRef"))
            return "un carácter & no empieza ninguna referencia (escríbalo como &amp;)";
        return "falta un nombre de elemento válido";
    case XML_ERR_GT_REQUIRED: return "la etiqueta de apertura <" + s1 + "> no termina con '>'";
    case XML_ERR_TAG_NAME_MISMATCH:
        // str1 is the open tag, str2 the closing one, and int1 the line where the open tag began.
        return "la etiqueta de cierre </" + s2 + "> no corresponde a <" + s1 + "> (abierta en la línea " +
               std::to_string(e.int1) + ")";
    case XML_ERR_TAG_NOT_FINISHED:
        return "el archivo termina sin cerrar la etiqueta <" + s1 + "> (abierta en la línea " +
               std::to_string(e.int1) + ")";
    case XML_ERR_ENTITY_LOOP: return "las referencias de entidad forman un bucle";
    case XML_NS_ERR_UNDEFINED_NAMESPACE: return "el prefijo de espacio de nombres " + s1 + " no está declarado";
    case XML_ERR_INVALID_ENCODING:
    case XML_I18N_CONV_FAILED: return "el contenido no corresponde a la codificación declarada";
    case XML_XPATH_EXPR_ERROR: return "la expresión no es válida";
    case XML_XPATH_UNKNOWN_FUNC_ERROR: return "función desconocida";
    case XML_XPATH_UNDEF_VARIABLE_ERROR: return "variable no definida";
    case XML_XPATH_UNFINISHED_LITERAL_ERROR: return "falta cerrar un texto entre comillas";
    case XML_XPATH_INVALID_PREDICATE_ERROR: return "condición entre corchetes no válida";
    case XML_XPATH_UNDEF_PREFIX_ERROR: return "prefijo de espacio de nombres no declarado";
    default: break;
    }
    return fixedPhrase(e.code);
}

void keepFirstError(void* sink, xmlErrorPtr e) {
    // Warnings never reach the sink. int2 is passed as the column that notValid() prints.
    if (e == nullptr || e->level < XML_ERR_ERROR) return;
    static_cast<FirstError*>(sink)->keep(e->line, e->int2, spanishPhrase(*e));
}

// It replaces libxml2's default generic handler, which prints to stderr, so no English text
// escapes while a scope is active.
void ignoreGenericError(void*, const char*, ...) {}

}  // namespace

// The handlers in place are saved and restored by the destructor, so nested scopes each give back
// the pair that was active before them.
ErrorScope::ErrorScope(FirstError& sink)
    : m_structured(xmlStructuredError), m_structuredContext(xmlStructuredErrorContext),
      m_generic(xmlGenericError), m_genericContext(xmlGenericErrorContext) {
    // The generic handler needs no context, since it ignores everything.
    xmlSetStructuredErrorFunc(&sink, keepFirstError);
    xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
}

ErrorScope::~ErrorScope() {
    xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    xmlSetGenericErrorFunc(m_genericContext, m_generic);
}

platform::RunError notValid(const std::filesystem::path& file, const FirstError& e) {
    std::string where;
    if (e.line > 0)
        where = " (línea " + std::to_string(e.line) + ", columna " + std::to_string(e.column) + ")";
    return platform::RunError("El archivo XML " + platform::pathText(file) + " no es válido" + where + ": " + e.phrase);
}

// The program's one out-of-memory error, which every front end shows in the same words.
void outOfMemory() { throw std::bad_alloc(); }

}  // namespace xml
