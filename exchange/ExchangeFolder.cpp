// Taking the exchange folder for a run: the lock, the cleanup after dead runs, one listing.
#include "exchange/ExchangeFolder.h"

#include "exchange/StagedTables.h"
#include "exchange/TableCatalogue.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"
#include "platform/TemporaryNames.h"

#include <algorithm>

namespace exchange {
namespace {

namespace fs = std::filesystem;

std::string folded(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// What a run may look for or clean up: dBase tables and index files, and the program's own
// hidden files. Whatever else a folder holds (it may be thousands of files) is passed over.
bool ofInterest(std::string_view name) {
    if (!name.empty() && name.front() == '.') return true;
    if (name.size() < 4) return false;
    const std::string extension = folded(name.substr(name.size() - 4));
    return extension == ".dbf" || extension == ".mdx";
}

// The temporary files earlier versions wrote each table under: ".ASIGNOMT.DBF.<process>-<n>.tmp".
bool isEarlierTableTemporary(std::string_view name) {
    for (const auto table : exchangeTablesInCreationOrder())
        for (const char* extension : {".DBF", ".MDX"})
            if (platform::isEarlierTemporaryName(name, std::string(table) + extension)) return true;
    return false;
}

}  // namespace

ExchangeFolder::ExchangeFolder(fs::path dir, platform::FolderLock lock)
    : m_dir(std::move(dir)), m_lock(std::move(lock)) {
    if (m_lock.held()) m_lockCleanup = std::make_unique<platform::CleanupOnInterrupt>(m_dir / kRunLockFile);
}

ExchangeFolder ExchangeFolder::take(const fs::path& dir, Use use) {
    std::error_code error;
    const auto status = fs::status(dir, error);
    if (!fs::exists(status))
        throw platform::RunError("No existe la carpeta de intercambio " + platform::pathText(dir) + ".");
    if (!fs::is_directory(status))
        throw platform::RunError("La carpeta de intercambio " + platform::pathText(dir) +
                       " no es una carpeta: es un archivo. Indique la carpeta donde Horavia lee "
                       "y escribe sus tablas.");
    platform::FolderLock lock;
    platform::Error lockError = 0;
    switch (platform::FolderLock::tryTake(dir / kRunLockFile, lock, lockError)) {
    case platform::FolderLock::Result::Busy:
        throw platform::RunError("Otra conversión está usando la carpeta de intercambio " +
                       platform::pathText(dir) + ". Espere a que termine y vuelva a intentarlo; no se "
                       "ha modificado nada.");
    case platform::FolderLock::Result::Failed:
        if (const auto kind = fs::symlink_status(dir / kRunLockFile, error);
            fs::exists(kind) && !fs::is_regular_file(kind))
            throw platform::RunError("En la carpeta de intercambio " + platform::pathText(dir) + " hay " +
                                     std::string(fs::is_symlink(kind) ? "un enlace" : "algo que no es un archivo") +
                                     " con el nombre del archivo de bloqueo de las conversiones, " +
                                     std::string(kRunLockFile) + ", y el programa no lo sigue ni lo toca. "
                                     "Bórrelo y vuelva a intentarlo; no se ha modificado nada.");
        // Where nobody may write, no export can run beside a reading run.
        if (use == Use::Reading && platform::isAccessDenied(lockError)) {
            ExchangeFolder folder(dir, platform::FolderLock());
            folder.relist();
            return folder;
        }
        throw platform::RunError("No se puede escribir en la carpeta de intercambio " + platform::pathText(dir) +
                       ": " + platform::errorText(lockError) + ". No se ha modificado nada.");
    case platform::FolderLock::Result::Taken:
        break;
    }
    ExchangeFolder folder(dir, std::move(lock));
    folder.relist();
    folder.cleanUpAfterDeadRuns();
    return folder;
}

// Only what this program makes, and only now that no run of it holds the folder: the hidden
// folders of exports and the temporary files, of this version and earlier ones, each by its exact
// name; a hidden file of the user's that merely looks like one stays.
void ExchangeFolder::cleanUpAfterDeadRuns() {
    bool undone = false;
    int removed = 0;
    for (const auto& [key, names] : m_byFoldedName) {
        for (const auto& name : names) {
            const fs::path path = m_dir / platform::pathFromUtf8(name);
            std::error_code error;
            if (StagedTables::isStagingName(name) && fs::is_directory(fs::symlink_status(path, error))) {
                undone = StagedTables::recoverAbandoned(m_dir, path) || undone;
                ++removed;
            } else if ((platform::isTemporaryName(name) || isEarlierTableTemporary(name)) &&
                       fs::is_regular_file(fs::symlink_status(path, error))) {
                if (platform::removeIfAbandoned(path)) ++removed;
            }
        }
    }
    if (undone)
        m_notes.push_back("Una exportación anterior se interrumpió mientras colocaba sus tablas; se "
                          "ha deshecho, y la carpeta de intercambio tiene otra vez las tablas de "
                          "la exportación anterior a ella.");
    else if (removed > 0)
        m_notes.push_back("Se han borrado los archivos temporales que dejó en la carpeta de "
                          "intercambio una conversión que no terminó.");
    if (removed > 0) relist();
}

void ExchangeFolder::relist() {
    m_byFoldedName.clear();
    std::error_code error;
    for (fs::directory_iterator it(m_dir, error), end; !error && it != end; it.increment(error)) {
        std::string name = platform::fileNameOf(it->path());
        if (ofInterest(name)) m_byFoldedName[folded(name)].push_back(std::move(name));
    }
    if (error)
        throw platform::RunError("No se puede leer la carpeta de intercambio " + platform::pathText(m_dir) + ": " +
                       platform::errorText(error) + ".");
    for (auto& [key, names] : m_byFoldedName) std::sort(names.begin(), names.end());
}

std::vector<fs::path> ExchangeFolder::variants(std::string_view fileName) const {
    std::vector<fs::path> paths;
    const auto found = m_byFoldedName.find(folded(fileName));
    if (found == m_byFoldedName.end()) return paths;
    for (const auto& name : found->second) paths.push_back(m_dir / platform::pathFromUtf8(name));
    return paths;
}

std::optional<fs::path> ExchangeFolder::find(std::string_view fileName) const {
    const auto paths = variants(fileName);
    if (paths.empty()) return std::nullopt;
    if (paths.size() > 1) {
        std::string names;
        for (std::size_t i = 0; i < paths.size(); ++i)
            names += (i == 0 ? "" : i + 1 == paths.size() ? " y " : ", ") +
                     platform::pathText(paths[i].filename());
        throw platform::RunError("En la carpeta de intercambio " + platform::pathText(m_dir) + " hay " +
                       std::to_string(paths.size()) + " archivos " + std::string(fileName) +
                       " que solo se distinguen por mayúsculas y minúsculas: " + names +
                       ". No se sabe cuál vale; deje solo uno.");
    }
    return paths.front();
}

}  // namespace exchange
