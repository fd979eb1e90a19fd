// The school exchange document as the runs read it, gathered in one streamed pass: the records
// of the blocks under /SERVICIO/BLOQUE_DATOS with the values of their "dato" children, the root's
// name, the school year, and the prolog.
#include "exchange/ExchangeDocument.h"

#include "platform/RunError.h"
#include "text/Clipper.h"
#include "text/Cp1252.h"
#include "xml/StreamReader.h"

#include <algorithm>

namespace exchange {
namespace {

constexpr std::string_view kRootElement = "SERVICIO";
constexpr std::string_view kDataSection = "BLOQUE_DATOS";
constexpr std::string_view kGroupElement = "grupo_datos";
constexpr std::string_view kFieldElement = "dato";
constexpr std::string_view kSeqAttribute = "seq";
constexpr std::size_t kSchoolYearLength = 4;

// Depths below the root: the paths name elements without a namespace, one level each.
enum Depth : std::size_t { kRoot = 1, kData = 2, kBlock = 3, kRecord = 4, kField = 5 };

// An element matches only by its bare name outside any namespace.
bool plain(const xml::StartTag& tag, std::string_view name) { return !tag.inNamespace && tag.name == name; }

}  // namespace

// For seq "X", for example, this gives /SERVICIO/BLOQUE_DATOS/grupo_datos[@seq="X"]/grupo_datos.
std::string blockPath(std::string_view seq) {
    return "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"" + std::string(seq) + "\"]/grupo_datos";
}

const std::vector<BlockReading>& exportReading() {
    using namespace blocks;
    // Each entry pairs a block's seq with how many leading dato positions are kept for each of its
    // records. The list is built once.
    static const std::vector<BlockReading> reading = {
        {MATERIAS, 3}, {ACTIVIDADES, 3}, {EMPLEADOS, 6}, {DEPENDENCIAS, 2},
        {CURSOS_DEL_CENTRO, 2}, {UNIDADES, 3}, {JORNADAS_ESCOLARES, 4}, {TRAMOS_HORARIOS, 5},
    };
    return reading;
}

const std::vector<BlockReading>& importReading() {
    using namespace blocks;
    static const std::vector<BlockReading> reading = {
        {EMPLEADOS, 6}, {UNIDADES, 2}, {DEPENDENCIAS, 2}, {MATERIAS, 3}, {ACTIVIDADES, 3},
    };
    return reading;
}

// Follows the stream down the fixed path, one depth at a time, and keeps what the runs read.
class DocumentReader : public xml::StreamHandler {
public:
    explicit DocumentReader(ExchangeDocument& document) : m_document(document) {}

    xml::Wanted startElement(const xml::StartTag& tag) override {
        switch (tag.depth) {
        case kRoot:
            // m_hasRoot only requires an unprefixed SERVICIO root. Descending further also
            // requires that the root be in no namespace.
            m_document.m_hasRoot = !tag.hasPrefix && tag.name == kRootElement;
            m_rootMatches = plain(tag, kRootElement);
            return {};
        case kData:
            m_inData = m_rootMatches && plain(tag, kDataSection);
            if (!m_inData || m_sawData) return {};
            m_sawData = true;  // the school year is read from the first data section only
            // For the first data section only, asks for its first child's text, with
            // kSchoolYearLength as the length. That text arrives through firstChildText.
            return {false, kSchoolYearLength};
        case kBlock:
            // m_block is reset for every block element, so a seq that is not wanted stops records
            // from being gathered until the next block.
            m_block = nullptr;
            if (m_inData && plain(tag, kGroupElement))
                if (const auto seq = tag.attribute(kSeqAttribute)) m_block = blockFor(*seq);
            return {};
        case kRecord:
            m_inRecord = m_block != nullptr && plain(tag, kGroupElement);
            // A record starts at the current value count, and its dato children are counted as
            // they arrive.
            if (m_inRecord) m_block->records.push_back({valueCount(), 0});
            return {};
        case kField: {
            if (!m_inRecord || !plain(tag, kFieldElement)) return {};
            auto& record = m_block->records.back();
            // Only the first `kept` dato texts are requested and stored. Later ones are counted
            // without being stored, so fieldCount may exceed kept: with kept 3 and five dato
            // children, positions 0 to 2 are stored and fieldCount is 5.
            const bool kept = record.fieldCount < m_block->kept;
            ++record.fieldCount;
            return {kept, 0};
        }
        default: return {};
        }
    }

    void text(std::string_view cp1252) override {
        // Values are packed into one string, with each value's end offset recorded. "ab" then "c",
        // for example, give m_values "abc" and ends {2, 3}.
        m_document.m_values += cp1252;
        m_document.m_valueEnds.push_back(static_cast<std::uint32_t>(m_document.m_values.size()));
    }

    void firstChildText(std::string_view cp1252) override { m_document.m_schoolYear = std::string(cp1252); }

    void endElement(std::size_t depth) override {
        // Closing a section clears its flag, so later siblings outside it are not gathered.
        if (depth == kRecord) m_inRecord = false;
        if (depth == kBlock) m_block = nullptr;
        if (depth == kData) m_inData = false;
    }

private:
    std::uint32_t valueCount() const { return static_cast<std::uint32_t>(m_document.m_valueEnds.size()); }

    ExchangeDocument::Block* blockFor(const std::string& seq) {
        auto& blocks = m_document.m_blocks;
        const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return b.seq == seq; });
        if (found != blocks.end()) return &*found;
        // When every block is read, an unknown seq gets a new block that keeps every position (the
        // maximum size_t). Otherwise that seq is ignored.
        if (!m_document.m_everyBlock) return nullptr;
        blocks.push_back({seq, std::numeric_limits<std::size_t>::max(), {}});
        return &blocks.back();
    }

    ExchangeDocument& m_document;
    bool m_rootMatches = false;
    bool m_inData = false;
    bool m_sawData = false;
    ExchangeDocument::Block* m_block = nullptr;
    bool m_inRecord = false;
};

std::string DocumentRecord::field(std::size_t position) const { return std::string(fieldView(position)); }

std::string_view DocumentRecord::fieldView(std::size_t position) const {
    // Positions past the record's count read empty. Positions within the count but at or beyond
    // `kept` were never stored and throw: with kept 3 and fieldCount 5, position 4 throws and
    // position 6 reads empty.
    if (position >= m_fieldCount) return {};
    const auto& block = m_document->m_blocks[m_block];
    if (position >= block.kept)
        throw platform::RunError("Error interno: la posición " + std::to_string(position) + " de los registros de " +
                                 block.seq + " no se ha leído del documento");
    return m_document->value(m_firstValue + static_cast<std::uint32_t>(position));
}

std::string DocumentRecord::trimmed(std::size_t position) const { return text::AllTrim(fieldView(position)); }

std::string_view DocumentRecord::trimmedView(std::size_t position) const {
    return text::AllTrimView(fieldView(position));
}

ExchangeDocument::ExchangeDocument() = default;

ExchangeDocument ExchangeDocument::load(const std::filesystem::path& file) {
    ExchangeDocument document;
    DocumentReader reader(document);
    document.m_prolog = xml::readStream(file, reader);
    return document;
}

ExchangeDocument ExchangeDocument::load(const std::filesystem::path& file, const std::vector<BlockReading>& reading) {
    ExchangeDocument document;
    document.m_everyBlock = false;
    // Only the listed blocks are gathered. Their seqs are stored in UTF-8, the form that records()
    // compares with.
    for (const auto& block : reading) document.m_blocks.push_back({text::utf8FromCp1252(block.seq), block.positions, {}});
    DocumentReader reader(document);
    document.m_prolog = xml::readStream(file, reader);
    return document;
}

std::vector<DocumentRecord> ExchangeDocument::records(std::string_view seq) const {
    const std::string wanted = text::utf8FromCp1252(seq);
    const auto found = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const Block& b) { return b.seq == wanted; });
    // An unknown seq is simply empty when every block was read. When only listed blocks were read,
    // it means a block that was never requested.
    if (found == m_blocks.end()) {
        if (m_everyBlock) return {};
        throw platform::RunError("Error interno: el bloque " + wanted + " no se ha leído del documento");
    }
    const std::size_t index = static_cast<std::size_t>(found - m_blocks.begin());
    std::vector<DocumentRecord> result;
    result.reserve(found->records.size());
    for (const auto& record : found->records) result.push_back(DocumentRecord(*this, index, record.firstValue, record.fieldCount));
    return result;
}

std::string_view ExchangeDocument::value(std::uint32_t index) const {
    // Each value runs from the previous value's end to its own end. With ends {2, 3}, for example,
    // value(1) is substr(2, 1), which is "c".
    const std::uint32_t begin = index == 0 ? 0 : m_valueEnds[index - 1];
    return std::string_view(m_values).substr(begin, m_valueEnds[index] - begin);
}

}  // namespace exchange
