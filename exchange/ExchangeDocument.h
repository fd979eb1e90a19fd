// The school exchange document as the runs read it: blocks selected by their seq value,
// records visited by index, fields by their position among a record's "dato" children. The
// document is read once, as a stream; what the runs read of it is kept in a compact form (the
// values of every block one after another in one text), and what stands outside its root
// element for a document written anew around another root.
#pragma once

#include "xml/Prolog.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

namespace blocks {
inline constexpr std::string_view MATERIAS = "MATERIAS";
inline constexpr std::string_view ACTIVIDADES = "ACTIVIDADES";
inline constexpr std::string_view EMPLEADOS = "EMPLEADOS";
inline constexpr std::string_view DEPENDENCIAS = "DEPENDENCIAS";
inline constexpr std::string_view CURSOS_DEL_CENTRO = "CURSOS_DEL_CENTRO";
inline constexpr std::string_view UNIDADES = "UNIDADES";
inline constexpr std::string_view JORNADAS_ESCOLARES = "JORNADAS_ESCOLARES";
inline constexpr std::string_view TRAMOS_HORARIOS = "TRAMOS_HORARIOS";
}  // namespace blocks

// /SERVICIO/BLOQUE_DATOS/grupo_datos[@seq="<seq>"]/grupo_datos
std::string blockPath(std::string_view seq);

// A block that a reader of the document takes, and how many positions of its records it reads
// (from 0). Every record's number of fields is kept whatever it reads.
struct BlockReading {
    std::string_view seq;
    std::size_t positions = std::numeric_limits<std::size_t>::max();
};

// The blocks and positions that the export run, its steps and its frame question read.
const std::vector<BlockReading>& exportReading();
// Those that the import run reads: the ones that name things for its warnings and page.
const std::vector<BlockReading>& importReading();

class ExchangeDocument;

// One record: its "dato" children, in document order. Valid while its document lives.
class DocumentRecord {
public:
    std::size_t fieldCount() const { return m_fieldCount; }
    // The steps that build codes use a record only when it has two or more fields.
    bool isUsed() const { return m_fieldCount >= 2; }
    // The field's text in cp1252, untrimmed; a position the record lacks reads as "". Reading a
    // position that the document was not loaded for is an internal error.
    std::string field(std::size_t position) const;
    // The same, trimmed with AllTrim.
    std::string trimmed(std::size_t position) const;
    // The same as views into the document, valid while it lives.
    std::string_view fieldView(std::size_t position) const;
    std::string_view trimmedView(std::size_t position) const;

private:
    friend class ExchangeDocument;
    DocumentRecord(const ExchangeDocument& document, std::size_t block, std::uint32_t firstValue,
                   std::uint32_t fieldCount)
        : m_document(&document), m_block(block), m_firstValue(firstValue), m_fieldCount(fieldCount) {}
    const ExchangeDocument* m_document;
    std::size_t m_block;
    std::uint32_t m_firstValue;
    std::uint32_t m_fieldCount;
};

class ExchangeDocument {
public:
    ExchangeDocument();  // a document with nothing in it, not even a root element

    // Reads every block of the data section, every position.
    static ExchangeDocument load(const std::filesystem::path& file);
    // Reads only these blocks, up to their positions; asking for the records of another block is
    // an internal error.
    static ExchangeDocument load(const std::filesystem::path& file, const std::vector<BlockReading>& reading);

    // The records of every block whose seq is exactly `seq`, in document order.
    std::vector<DocumentRecord> records(std::string_view seq) const;

    bool hasRoot() const { return m_hasRoot; }  // the document element is SERVICIO

    // The first four characters (or fewer) of the text of the first child of
    // /SERVICIO/BLOQUE_DATOS; nothing is trimmed. Nothing when the document has no such node
    // or the node has no child.
    std::optional<std::string> schoolYear() const { return m_schoolYear; }

    // What the document holds outside its root element.
    const xml::Prolog& prolog() const { return m_prolog; }

private:
    friend class DocumentRecord;
    friend class DocumentReader;

    struct Block {
        std::string seq;  // UTF-8
        std::size_t kept = 0;
        struct Record {
            std::uint32_t firstValue;
            std::uint32_t fieldCount;
        };
        std::vector<Record> records;
    };

    std::string_view value(std::uint32_t index) const;

    bool m_everyBlock = true;
    bool m_hasRoot = false;
    std::optional<std::string> m_schoolYear;
    std::vector<Block> m_blocks;                // in the order they are first met
    // cp1252, one after another; never past 4 GiB, since the document itself may not pass 2 GiB.
    std::string m_values;
    std::vector<std::uint32_t> m_valueEnds;     // where each value ends in m_values
    xml::Prolog m_prolog;
};

}  // namespace exchange
