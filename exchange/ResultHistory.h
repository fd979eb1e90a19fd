// The earlier results of an import, kept in the user's data folder, one folder per result file:
// every import keeps the result it replaces, and a kept result can be put back in its place. A
// restore keeps in turn what it replaces, so it can be undone.
#pragma once

#include "exchange/HistoryStore.h"
#include "platform/System.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// How many earlier results of one document are kept.
inline constexpr std::size_t kKeptResults = 10;

// One kept result, as the history lists it.
struct KeptResult {
    std::size_t number = 0;     // 1 is the newest
    std::string writtenAt;      // when it was written ("dd/mm/aaaa hh:mm")
    std::string replacedAt;     // when it was replaced
    std::int64_t teachers = -1; // teacher groups in it; -1 when not told
    std::int64_t lessons = -1;  // lessons (activities) in it; -1 when not told
    std::string changes;        // what the run that replaced it changed; empty when not told
    std::uint64_t bytes = 0;
    // "resultado del 09/09/2024 10:15, con 812 clases de 40 profesores": how a message names it.
    std::string title() const;
};

struct RestoredResult {
    KeptResult restored;        // the result now in place, as it was listed
    bool replacedKept = false;  // what was there went into the history as result 1
};

class ResultHistory {
public:
    // DuzezErozaraDiruzidu/resultados in the user's data folder.
    static std::filesystem::path defaultFolder();

    // The history of the result written at `resultFile`, under `keptResults`.
    explicit ResultHistory(const std::filesystem::path& resultFile,
                           const std::filesystem::path& keptResults = defaultFolder());

    const std::filesystem::path& resultFile() const { return m_resultFile; }
    const std::filesystem::path& folder() const { return m_store.folder(); }
    // Newest first; none when nothing was ever replaced.
    std::vector<KeptResult> results() const;
    std::uint64_t bytes() const { return m_store.bytes(); }

    // A whole copy of the result now in place, made before it is replaced, with `changes`;
    // keep() once the new one is in place. It holds the result's lock, which keeps every other
    // import or restore of the same result out, until it goes. Without keep() the copy goes.
    class Keeping {
    public:
        Keeping(Keeping&&) noexcept;
        Keeping& operator=(Keeping&&) = delete;
        ~Keeping();
        // True when the history now holds the earlier result as its newest entry.
        bool keep();

    private:
        friend class ResultHistory;
        Keeping() = default;
        Keeping(std::unique_ptr<platform::FolderLock> lock, HistoryStore::Pending pending);
        std::unique_ptr<platform::FolderLock> m_lock;
        std::optional<HistoryStore::Pending> m_pending;
    };

    // Nothing is made when there is no result yet. Throws platform::RunError, saying that nothing
    // was replaced, when another run holds the result or the copy cannot be made.
    Keeping prepare(const std::string& changes = {});

    // Puts result `number` back in place of the result file, which is kept first. Throws
    // platform::RunError when there is no such result or it cannot be put back; the result file
    // is then as it was.
    RestoredResult restore(std::size_t number);

    // How the result now in place is named in a question ("resultado del …, con … clases");
    // empty when there is none.
    std::string currentTitle() const;

    // Every result file of which earlier results are kept, by the path it is written at.
    static std::vector<std::filesystem::path> resultsWithHistory(
        const std::filesystem::path& keptResults = defaultFolder());

private:
    Keeping prepareLocked(std::unique_ptr<platform::FolderLock> lock, const std::string& changes);
    std::unique_ptr<platform::FolderLock> lock();

    std::filesystem::path m_resultFile;
    HistoryStore m_store;
};

}  // namespace exchange
