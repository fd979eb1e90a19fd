// The exchange folder's transaction on a disk in memory: a new set put in place whole or not at
// all, whatever change fails or ends the run; the next run undoing what a dead one left half
// done, and removing its temporary files but not those of a writer still at work.
#include "exchange/ExchangeFolder.h"

#include "exchange/support/MemoryFolderFiles.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using exchange::ExchangeFolder;
using exchangetest::Faults;
using exchangetest::MemoryDisk;
using exchangetest::MemoryFolderFiles;
using exchangetest::RunDied;
using Image = std::map<std::string, std::string>;

const fs::path kDir = fs::path("/memoria") / "KTEMP";

// The earlier export: one table under a name in lower case, and JORNADAS.DBF, which no export
// keeps.
const Image kOldSet = {{"ASIGT.DBF", "asigt 1"}, {"proft.dbf", "proft 1"}, {"JORNADAS.DBF", "jornadas 1"}};
const Image kNewSet = {{"ASIGT.DBF", "asigt 2"}, {"PROFT.DBF", "proft 2"}, {"AULAT.DBF", "aulat 2"}};

std::shared_ptr<MemoryDisk> diskWithTheOldSet() {
    auto disk = std::make_shared<MemoryDisk>();
    disk->folders.insert(kDir);
    for (const auto& [name, bytes] : kOldSet) disk->files[kDir / name] = bytes;
    return disk;
}

ExchangeFolder take(const std::shared_ptr<MemoryDisk>& disk, Faults faults = {}) {
    return ExchangeFolder::take(kDir, ExchangeFolder::Use::Writing, std::make_unique<MemoryFolderFiles>(disk, faults));
}

// An export: the new set written in the hidden folder, then put in place.
void exportTheNewSet(const std::shared_ptr<MemoryDisk>& disk, Faults faults = {}) {
    auto folder = take(disk, faults);
    const fs::path staging = folder.newSetFolder();
    for (const auto& [name, bytes] : kNewSet) disk->files[staging / name] = bytes;
    folder.putNewSetInPlace({"JORNADAS.DBF"});
}

// What an export that ran into `faults` said, or "" when it finished; "(murió)" when it died.
std::string exportWith(const std::shared_ptr<MemoryDisk>& disk, Faults faults) {
    try {
        exportTheNewSet(disk, faults);
    } catch (const platform::RunError& e) {
        return e.what();
    } catch (const RunDied&) {
        return "(murió)";
    }
    return "";
}

// Without the program's hidden entries.
Image visible(Image image) {
    std::erase_if(image, [](const auto& entry) { return entry.first.front() == '.'; });
    return image;
}

// The notes of the next run that takes the folder, which then holds nothing hidden.
std::vector<std::string> nextRunNotes(const std::shared_ptr<MemoryDisk>& disk) {
    const auto folder = take(disk);
    return folder.notes();
}

TEST(ExchangeFolder, ANewSetTakesThePlaceOfTheOldOneUnderAnyLetterCase) {
    const auto disk = diskWithTheOldSet();
    exportTheNewSet(disk);
    EXPECT_EQ(disk->imageOf(kDir), kNewSet);
    EXPECT_FALSE(disk->locked);
    EXPECT_EQ(nextRunNotes(disk), std::vector<std::string>{});
}

// Each change of the export fails in turn (the disk is full just then); the run says why and
// the folder holds the earlier set, with nothing of the run left.
TEST(ExchangeFolder, AChangeThatFailsAnywhereLeavesTheOldSetExactly) {
    const std::string nothingChanged = ": no queda espacio en el disco. No se ha modificado ninguna tabla.";
    int failures = 0;
    for (int change = 1;; ++change) {
        SCOPED_TRACE("the change that fails: " + std::to_string(change));
        const auto disk = diskWithTheOldSet();
        const std::string said = exportWith(disk, {change, false, 0});
        if (said.empty()) {
            // A failure while it removes its hidden folder leaves it to the next run.
            const bool past = disk->imageOf(kDir) == kNewSet;
            EXPECT_EQ(nextRunNotes(disk).size(), past ? 0u : 1u);
            EXPECT_EQ(disk->imageOf(kDir), kNewSet);
            if (past) break;
            continue;
        }
        ++failures;
        EXPECT_TRUE(said.ends_with(nothingChanged)) << said;
        EXPECT_EQ(disk->imageOf(kDir), kOldSet);
        EXPECT_EQ(nextRunNotes(disk), std::vector<std::string>{});
    }
    EXPECT_GT(failures, 8) << "the hidden folder, the journal and the renames of three tables";
}

// From one change on, every change fails: the failed put-in-place cannot even be undone, and
// its journal stays. The next run, on a healthy disk, undoes it from the journal.
TEST(ExchangeFolder, ACommitThatCannotBeUndoneIsUndoneByTheNextRun) {
    int undoneLater = 0;
    for (int change = 1;; ++change) {
        SCOPED_TRACE("changes fail from " + std::to_string(change));
        const auto disk = diskWithTheOldSet();
        if (exportWith(disk, {change, true, 0}).empty()) {
            if (disk->imageOf(kDir) == kNewSet) break;
            nextRunNotes(disk);
            EXPECT_EQ(disk->imageOf(kDir), kNewSet) << "the new set stood; its hidden folder goes";
            continue;
        }
        const bool mixed = visible(disk->imageOf(kDir)) != kOldSet;
        const auto notes = nextRunNotes(disk);
        EXPECT_EQ(disk->imageOf(kDir), kOldSet);
        if (mixed) {
            ++undoneLater;
            EXPECT_EQ(notes, std::vector<std::string>{
                                 "Una exportación anterior se interrumpió mientras colocaba sus tablas; se ha "
                                 "deshecho, y la carpeta de intercambio tiene otra vez las tablas de la "
                                 "exportación anterior a ella."});
        }
    }
    EXPECT_GT(undoneLater, 0) << "some failures come among the renames";
}

// The run dies before each of its changes in turn. The next run finds one whole set (the old
// one, or the new one once the journal was gone) and nothing hidden.
TEST(ExchangeFolder, ARunThatDiesAnywhereLeavesOneWholeSetAfterTheNextRun) {
    int oldStood = 0, newStood = 0, undone = 0;
    for (int change = 1;; ++change) {
        SCOPED_TRACE("the run dies before change " + std::to_string(change));
        const auto disk = diskWithTheOldSet();
        const std::string said = exportWith(disk, {0, false, change});
        if (said.empty()) break;
        ASSERT_EQ(said, "(murió)");
        EXPECT_FALSE(disk->locked) << "the lock goes with the run";
        const Image left = visible(disk->imageOf(kDir));
        const bool mixed = left != kOldSet && left != kNewSet;
        const auto notes = nextRunNotes(disk);
        const Image after = disk->imageOf(kDir);
        EXPECT_TRUE(after == kOldSet || after == kNewSet);
        if (mixed) {
            ++undone;
            EXPECT_EQ(after, kOldSet);
        }
        (after == kOldSet ? oldStood : newStood) += 1;
        if (change > 1) {
            EXPECT_EQ(notes.size(), 1u) << "the hidden folder of the dead run is removed, and said";
        }
    }
    EXPECT_GT(oldStood, 0);
    EXPECT_GT(newStood, 0) << "some deaths come after the journal went";
    EXPECT_GT(undone, 0) << "some deaths come among the renames";
}

// A run that dies while it undoes what a dead run left: the run after it undoes the rest.
TEST(ExchangeFolder, UndoingTwiceGivesTheSameFolder) {
    for (int deathAmongRenames = 1; deathAmongRenames < 12; ++deathAmongRenames) {
        const auto disk = diskWithTheOldSet();
        // Hidden folder, journal (written, renamed): the renames start at the fourth change.
        if (exportWith(disk, {0, false, 3 + deathAmongRenames}).empty()) break;
        for (int dyingUndo = 1; dyingUndo < 8; ++dyingUndo) {
            SCOPED_TRACE(std::to_string(deathAmongRenames) + "/" + std::to_string(dyingUndo));
            auto copy = std::make_shared<MemoryDisk>(*disk);
            try {
                take(copy, {0, false, dyingUndo});
            } catch (const RunDied&) {
            }
            nextRunNotes(copy);
            const Image after = copy->imageOf(kDir);
            EXPECT_TRUE(after == kOldSet || after == kNewSet);
        }
    }
}

TEST(ExchangeFolder, TemporaryFilesOfDeadRunsGoThoseOfALiveWriterStay) {
    const auto disk = diskWithTheOldSet();
    const fs::path dead = kDir / ".~dzd-4711-0.tmp";
    const fs::path live = kDir / ".~dzd-4712-3.tmp";
    const fs::path deadExport = kDir / ".~dzd-exportando-4713-0";
    disk->files[dead] = "medio resultado";
    disk->files[live] = "escribiéndose";
    disk->liveTemporaries.insert(live);
    disk->folders.insert(deadExport);
    disk->files[deadExport / "ASIGT.DBF"] = "asigt a medias";
    EXPECT_EQ(nextRunNotes(disk), std::vector<std::string>{
                                      "Se han borrado los archivos temporales que dejó en la carpeta de "
                                      "intercambio una conversión que no terminó."});
    Image expected = kOldSet;
    expected[".~dzd-4712-3.tmp"] = "escribiéndose";
    EXPECT_EQ(disk->imageOf(kDir), expected);
}

// Without a journal it can read, a hidden folder does not say what to undo: nothing is moved.
TEST(ExchangeFolder, AJournalThatCannotBeReadLeavesTheTablesAlone) {
    const auto disk = diskWithTheOldSet();
    const fs::path deadExport = kDir / ".~dzd-exportando-4713-0";
    disk->folders.insert(deadExport);
    disk->files[deadExport / "~diario"] = "dzd-diario 1\n1\tASIGT.DBF\tAS";  // cut short
    disk->files[deadExport / ".old-0-0"] = "asigt 0";
    nextRunNotes(disk);
    Image expected = kOldSet;
    expected[".~dzd-exportando-4713-0"] = "(carpeta)";
    EXPECT_EQ(disk->imageOf(kDir), expected);
    EXPECT_EQ(disk->imageOf(deadExport).size(), 2u);
}

TEST(ExchangeFolder, ATableAnotherProgramHoldsStopsTheCommitBeforeAnyChange) {
    const auto disk = diskWithTheOldSet();
    disk->heldByOthers.insert(kDir / "proft.dbf");
    EXPECT_EQ(exportWith(disk, {}), "La tabla " + platform::pathText(kDir / "proft.dbf") +
                                        " está en uso y no se puede sustituir. No se ha modificado ninguna tabla.");
    EXPECT_EQ(disk->imageOf(kDir), kOldSet);
}

TEST(ExchangeFolder, ASecondRunIsRefusedWhileTheFirstHoldsTheFolder) {
    const auto disk = diskWithTheOldSet();
    const auto first = take(disk);
    std::string said;
    try {
        take(disk);
    } catch (const platform::RunError& e) {
        said = e.what();
    }
    EXPECT_EQ(said, "Otra conversión está usando la carpeta de intercambio " + platform::pathText(kDir) +
                        ". Espere a que termine y vuelva a intentarlo; no se ha modificado nada.");
}

}  // namespace
