// Table::create: checks the definitions, writes the new files beside the old ones under
// temporary names and renames them into place, holding the old files locked meanwhile so that
// nobody reads a table while it is replaced.
#include "dbf/Table.h"

#include "dbf/ByteFile.h"
#include "dbf/Header.h"
#include "dbf/ProductionIndex.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "platform/System.h"
#include "platform/TemporaryNames.h"
#include "text/LetterCase.h"

#include <algorithm>
#include <set>

namespace dbf {
namespace {

// These are the limits the definitions are checked against: name lengths and field counts for each
// level, the width of a character field, and the record length.
constexpr std::size_t kMaxNameLevel4 = 10;
constexpr std::size_t kMaxNameLevel7 = 31;
constexpr std::size_t kMaxFieldsLevel4 = 255;
constexpr std::size_t kMaxFieldsLevel7 = 1024;
constexpr int kMaxCharacterWidth = 254;
// These limits apply to an index: the width of a character key field, the number of tags, and the
// length of the index file's stem.
constexpr int kMaxCharacterKey = 100;
constexpr std::size_t kMaxTags = 47;
constexpr std::size_t kMaxIndexFileStem = 16;
constexpr int kMaxRecordLength = 65535;

bool validName(const std::string& name, std::size_t maxLength) {
    // A name starts with an upper-case letter and holds only upper-case letters, digits and '_'.
    // Names are upper-cased before this check, so "codigo_1" passes as "CODIGO_1", while "1CODIGO"
    // and names with non-ASCII letters fail.
    if (name.empty() || name.size() > maxLength || name[0] < 'A' || name[0] > 'Z') return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

TableDef normalised(const TableDef& given) {
    // From here on names are compared upper-cased. A file name without a dot gets ".DBF", so
    // "asignomt" becomes "ASIGNOMT.DBF" and the file name is never empty.
    TableDef def = given;
    def.fileName = text::UpperAscii(def.fileName);
    if (def.fileName.find('.') == std::string::npos) def.fileName += ".DBF";
    for (auto& field : def.fields) field.name = text::UpperAscii(field.name);
    for (auto& index : def.indexes) {
        index.name = text::UpperAscii(index.name);
        index.fields = text::UpperAscii(index.fields);
    }
    return def;
}

// Everything before the last dot is kept: "ASIGNOMT.DBF" gives "ASIGNOMT", and "A.B.DBF" gives
// "A.B".
std::string stemOf(const std::string& fileName) { return fileName.substr(0, fileName.rfind('.')); }

// The first thing wrong with the definitions, or the empty text.
std::string fieldsProblem(const TableDef& def) {
    const bool level7 = def.level == TableLevel::DBase7;
    // A '/', a NUL byte or a leading dot is refused. A name given empty reaches here as ".DBF" and
    // is refused by its leading dot.
    if (def.fileName.find_first_of(std::string("/\0", 2)) != std::string::npos ||
        def.fileName.front() == '.')
        return "el nombre de archivo no es válido";
    if (def.fields.empty()) return "no tiene campos";
    if (def.fields.size() > (level7 ? kMaxFieldsLevel7 : kMaxFieldsLevel4))
        return "tiene demasiados campos";
    std::set<std::string> names;
    // The length starts at 1 for the byte ahead of the fields that marks a record deleted. The
    // widths added are those storedFields gives, so non-character fields count too.
    int recordLength = 1;
    for (const auto& field : def.fields) {
        if (!validName(field.name, level7 ? kMaxNameLevel7 : kMaxNameLevel4))
            return "el nombre de campo «" + text::utf8FromCp1252(field.name) + "» no es válido";
        // Duplicates are found by their upper-cased names.
        if (!names.insert(field.name).second) return "el campo " + field.name + " está repetido";
        if (field.type == FieldType::Character &&
            (field.width < 1 || field.width > kMaxCharacterWidth))
            return "el campo " + field.name + " tiene un ancho fuera de 1..254";
    }
    for (const auto& field : storedFields(def)) recordLength += field.width;
    if (recordLength > kMaxRecordLength) return "sus registros superan 65535 bytes";
    return "";
}

std::string indexesProblem(const TableDef& def) {
    // This check is reached only when the fields are sound, so the lookups below meet unique field
    // names.
    if (def.indexes.empty()) return "";
    if (def.level != TableLevel::DBase4) return "los índices solo se escriben en tablas dBase IV";
    if (def.indexes.size() > kMaxTags) return "tiene más de 47 índices";
    if (stemOf(def.fileName).size() > kMaxIndexFileStem)
        return "su nombre es demasiado largo para un archivo de índice";
    std::set<std::string> tags;
    for (const auto& index : def.indexes) {
        if (!validName(index.name, kMaxNameLevel4))
            return "el nombre de índice «" + text::utf8FromCp1252(index.name) + "» no es válido";
        if (!tags.insert(index.name).second) return "el índice " + index.name + " está repetido";
        // An index names exactly one field. A list or expression of several fields finds none and
        // is refused.
        const auto field = std::find_if(def.fields.begin(), def.fields.end(),
                                        [&](const FieldDef& f) { return f.name == index.fields; });
        if (field == def.fields.end())
            return "el índice " + index.name + " no se refiere a un único campo de la tabla";
        if (field->type == FieldType::Logical)
            return "el índice " + index.name + " está sobre un campo lógico";
        if (field->type == FieldType::Character && field->width > kMaxCharacterKey)
            return "el índice " + index.name + " está sobre un campo de más de 100 caracteres";
    }
    return "";
}

// A file written beside the table under a name no table has, removed unless moved into place.
class TemporaryFile {
public:
    // m_created is set as soon as the file exists, so a failed write removes the partial file. The
    // message names the table, not the temporary name.
    TemporaryFile(const std::filesystem::path& dir, std::string_view bytes,
                  const std::filesystem::path& table, platform::DiskFaults* faults)
        : m_faults(faults) {
        m_path = dir / platform::temporaryName();
        try {
            ByteFile file = ByteFile::createNew(m_path, m_faults);
            m_created = true;
            file.write(0, bytes);
        } catch (const platform::RunError& e) {
            if (m_created) remove();
            throw platform::RunError("No se puede crear la tabla " + platform::pathText(table) + ". " + e.what());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (m_created) remove();
    }

    void moveTo(const std::filesystem::path& target) {
        // On a failed rename m_created stays set, so the destructor removes the temporary file.
        // After a rename it is cleared, so the renamed file is left alone.
        if (const platform::Error error = platform::renameReplacing(m_path, target, m_faults))
            throw platform::RunError("No se puede crear la tabla " + platform::pathText(target) + ": " +
                           platform::errorText(error));
        m_created = false;
    }

private:
    void remove() {
        (void)platform::removeFile(m_path, m_faults);
        m_created = false;
    }

    std::filesystem::path m_path;
    platform::DiskFaults* m_faults;
    bool m_created = false;
};

// Every present file of the table (either name, any letter case), held under an exclusive lock.
std::vector<ByteFile> holdOldFiles(const std::filesystem::path& dir,
                                   const std::vector<std::string>& names,
                                   const std::filesystem::path& table) {
    std::vector<ByteFile> held;
    for (const auto& name : names) {
        // On a file system that tells letter case apart, one name can match several files, and
        // each one is locked. A file that cannot be opened or locked stops the creation, and the
        // files already held are released as the vector is destroyed.
        for (const auto& path : platform::filesIgnoringCase(dir, name)) {
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error)) continue;
            auto opened = ByteFile::openUnlessInUse(path);
            if (opened) held.push_back(std::move(*opened));
            if (!opened || !held.back().tryLock(LockKind::Exclusive))
                throw platform::RunError("La tabla " + platform::pathText(table) + " está en uso y no se puede crear "
                               "de nuevo (" + platform::pathText(path.filename()) + " está abierto).");
        }
    }
    return held;
}

}  // namespace

void Table::create(const std::filesystem::path& dir, const TableDef& given, platform::DiskFaults* faults) {
    // The work runs in this order: definitions checked, folder checked, old files locked, the new
    // table written under a temporary name, the index written and moved into place, the table
    // moved in last, and leftovers removed.
    const TableDef def = normalised(given);
    const auto target = dir / def.fileName;
    std::string problem = fieldsProblem(def);
    if (problem.empty()) problem = indexesProblem(def);
    if (!problem.empty())
        throw platform::RunError("No se puede crear la tabla " + platform::pathText(target) + ": " + problem + ".");
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error))
        throw platform::RunError("No existe la carpeta " + platform::pathText(dir) + ".");

    const std::string indexName = stemOf(def.fileName) + ".MDX";
    // held lives to the end of create, so the old files stay locked while they are replaced.
    const auto held = holdOldFiles(dir, {def.fileName, indexName}, target);
    // One date goes into both the table's header and the index.
    const Date date = today();
    // The new table holds only its header and the end-of-file marker, with no records.
    TemporaryFile table(dir, headerBytes(def, date) + kEndOfFile, target, faults);
    // Without indexes no index file is written, and an old index is removed below.
    if (!def.indexes.empty()) {
        TemporaryFile index(dir, productionIndexBytes(def, date), target, faults);
        index.moveTo(dir / indexName);
    }
    table.moveTo(target);
    // Old files under another letter case, and an index the new table does not have. Where
    // names ignore letter case (Windows), the new file has taken every such name already.
    const auto present = platform::filesIgnoringCase(dir, def.fileName);
    const auto presentIndexes = platform::filesIgnoringCase(dir, indexName);
    for (const auto& old : held) {
        const auto name = platform::fileNameOf(old.path());
        // A file with exactly the new name was replaced by the rename, and so was the old index
        // when the new table has one. Any other held file is removed only when a listing still
        // shows its exact name, so where names ignore letter case, the file the rename wrote under
        // that name is left.
        if (name == def.fileName || (name == indexName && !def.indexes.empty())) continue;
        const auto stillThere = [&](const std::vector<std::filesystem::path>& paths) {
            return std::any_of(paths.begin(), paths.end(),
                               [&](const auto& path) { return platform::fileNameOf(path) == name; });
        };
        if (stillThere(present) || stillThere(presentIndexes)) (void)platform::removeFile(old.path(), faults);
    }
}

}  // namespace dbf
