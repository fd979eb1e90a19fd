// A folder of kept copies, newest first: each entry is a numbered folder holding the files it
// keeps (under their own names, with their dates), a record of facts about them, and optionally
// a text. An entry is written under a temporary name and only joins the others, in one rename,
// once it is whole. The caller holds whatever lock keeps other runs out of the folder.
#pragma once

#include "platform/System.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace exchange {

// One kept entry as it is on disk.
struct KeptEntry {
    std::filesystem::path folder;
    std::map<std::string, std::string> facts;  // the entry's record (UTF-8)
    std::string text;                          // the entry's text; empty when none
    std::vector<std::string> files;            // the kept files' names, sorted
    std::uint64_t bytes = 0;                   // the kept files together
    std::filesystem::path file(const std::string& name) const;
};

class HistoryStore {
public:
    // `folder` need not exist yet: it is made by the first entry.
    explicit HistoryStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return m_folder; }

    // The whole entries, newest first. A folder that does not exist holds none.
    std::vector<KeptEntry> entries() const;
    // Every byte the kept files of all entries take.
    std::uint64_t bytes() const;

    // An entry being written. Without keep() it goes, and nothing changed.
    class Pending {
    public:
        Pending(Pending&& other) noexcept;
        Pending& operator=(Pending&&) = delete;
        Pending(const Pending&) = delete;
        ~Pending();

        // A copy of `file`, byte for byte and with its date; throws platform::RunError naming it.
        void copy(const std::filesystem::path& file);
        void setFact(const std::string& key, const std::string& value);
        void setText(const std::string& text);
        bool empty() const { return m_files.empty(); }
        const std::filesystem::path& folder() const { return m_dir; }
        const std::vector<std::string>& files() const { return m_files; }

        // Writes its record and text: from here on it is whole, and a run that dies leaves it
        // for recoverInterrupted() to keep. Throws platform::RunError when they cannot be written.
        void seal();
        // Makes it the newest entry, unless it keeps nothing or exactly the files the newest
        // entry keeps already; then keeps the newest `limit` entries. True when the newest entry
        // now holds these files, false when there was nothing to keep. Seals it first when
        // needed. An entry that cannot join the others now stays sealed for
        // recoverInterrupted().
        bool keep(std::size_t limit);

    private:
        friend class HistoryStore;
        Pending(std::filesystem::path storeFolder, std::filesystem::path dir);
        std::filesystem::path m_storeFolder;
        std::filesystem::path m_dir;
        std::map<std::string, std::string> m_facts;
        std::string m_text;
        std::vector<std::string> m_files;
        // Until it is whole, an interruption takes the entry with it.
        std::vector<std::unique_ptr<platform::CleanupOnInterrupt>> m_cleanup;
        bool m_sealed = false;
        bool m_done = false;
    };

    // Makes the folder (hidden where the system marks such things) and a new pending entry in it;
    // throws platform::RunError when the folder cannot take it.
    Pending begin();

    // What a run that died while keeping left: a whole entry joins the others, a part of one goes.
    void recoverInterrupted();

private:
    std::filesystem::path m_folder;
};

// Copies `from` to the new file `to`, byte for byte, and gives it the same date.
platform::Error copyFileKeepingDate(const std::filesystem::path& from, const std::filesystem::path& to);

// "dd/mm/aaaa hh:mm", local time, of a file's date; empty when it cannot be read.
std::string shownFileDate(const std::filesystem::path& file);
// The current local time the same way.
std::string shownNow();
// "12 KB", "3,4 MB": a size as a person reads it.
std::string shownSize(std::uint64_t bytes);
// The key=value lines of a small UTF-8 file (an INI file's sections are passed over); nothing
// when it cannot be read.
std::optional<std::map<std::string, std::string>> readFacts(const std::filesystem::path& file);

}  // namespace exchange
