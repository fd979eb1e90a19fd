// Fuzz target: any bytes as the school exchange document, through the whole export run into an
// exchange directory of its own, with the reference table the build makes. The frame question
// is answered the same way every time. The run ends in an outcome or a RunError; it never leaves
// a temporary file, and a finished run leaves nine tables that open.
#include "FuzzScratch.h"

#include "dbf/Table.h"
#include "exchange/TableCatalogue.h"
#include "export/ExportRun.h"
#include "platform/FileNames.h"
#include "platform/RunError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Refuses the first choice when it can (three frames), then picks the first frame, and the last
// one as well when the list has an even number of frames. Gives up after that.
class ScriptedFrontEnd : public exportrun::FrontEnd {
public:
    void showMessage(const std::string&) override {}
    void setBusy(bool) override {}

    void askFrames(exportrun::FrameQuestion& question) override {
        const std::size_t count = question.items().size();
        ++m_questions;
        if (m_questions == 1 && count >= 3) {
            for (std::size_t i = 0; i < 3; ++i) question.setSelected(i, true);
        } else if (m_questions <= 2 && count > 0) {
            question.setSelected(0, true);
            if (count % 2 == 0) question.setSelected(count - 1, true);
        } else {
            return;
        }
        question.close();
    }

private:
    int m_questions = 0;
};

struct Places {
    fuzzsupport::ScratchFolder folder{"export"};
    std::filesystem::path document = folder.path() / "centro.xml";
    std::filesystem::path exchange = folder.path() / "KTEMP";
    std::filesystem::path reference = platform::programFolder() / exchange::kReferenceTableFile;

    Places() {
        std::filesystem::create_directory(exchange);
        if (!std::filesystem::exists(reference))
            fuzzsupport::broken("the reference table is missing: " + reference.string());
    }
};

void requireNineTables(const std::filesystem::path& exchange) {
    for (const auto table : exchange::exchangeTablesInCreationOrder()) {
        try {
            dbf::Table::open(exchange, table).close();
        } catch (const platform::RunError& e) {
            fuzzsupport::broken(std::string("a finished run left a table that does not open: ") + e.what());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Places places;
    fuzzsupport::ScratchFolder::writeFile(places.document,
                                          std::string_view(reinterpret_cast<const char*>(data), size));
    ScriptedFrontEnd frontEnd;
    run::RunOutcome outcome = run::RunOutcome::Stopped;
    try {
        outcome = exportrun::runExport({places.document, places.exchange, places.reference}, frontEnd);
    } catch (const platform::RunError&) {
    }
    fuzzsupport::requireNoTemporaryFiles(places.exchange);
    if (outcome == run::RunOutcome::Finished) requireNineTables(places.exchange);
    return 0;
}
