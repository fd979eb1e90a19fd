/*
 * Builds the setup every export test runs against: a unique temporary folder holding the document,
 * a KTEMP exchange directory and a programa/NIVELEX.DBF reference table, with helpers to write
 * files and read table rows back as UTF-8. Each run rewrites the same document path from blocks
 * and runs the export with the fixture's recording front end and hooks. Because the folders
 * persist for the fixture's lifetime, every run sees the exchange tables the previous one left.
 * The front end answers frame questions from a queue of codes, one answer per question.
 */
#include "ExportFixture.h"

#include "dbf/Table.h"
#include "platform/RunError.h"
#include "support/UniqueFolder.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace exporttest {

TempDir::TempDir() {
    m_path = testsupport::makeUniqueFolder("export");
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing. A folder that cannot be removed
    // is simply left behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

Block oneFrame() {
    return {"JORNADAS_ESCOLARES", {{"ORD", "Ordinario", "01/09/2026", "30/06/2027"}}};
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
    // The stream state is checked after writing, so both a failed open and a failed write throw
    // with the file's name.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeReferenceTable(const std::filesystem::path& file, const std::vector<ReferenceRow>& rows) {
    using namespace dbf;
    TableDef def;
    def.fileName = file.filename().string();
    // These are the three fields the run reads from the program's table. The text values are
    // converted from UTF-8 to CP1252 before they are stored.
    def.fields = {{"X_OFERTAMATRIG", FieldType::Integer, 0},
                  {"NIVEL_ABREV", FieldType::Character, 5},
                  {"ESTUDIO", FieldType::Character, 100}};
    def.level = TableLevel::DBase7;
    // create only makes the empty table. Rows are added on the opened table, each with append, the
    // field setters and then post.
    Table::create(file.parent_path(), def);
    auto table = Table::open(file.parent_path(), def.fileName);
    for (const auto& row : rows) {
        table.append();
        table.setInteger("X_OFERTAMATRIG", row.key);
        table.setText("NIVEL_ABREV", text::cp1252FromUtf8(row.nivel));
        table.setText("ESTUDIO", text::cp1252FromUtf8(row.estudio));
        table.post();
    }
    table.close();
}

std::vector<std::string> rows(const std::filesystem::path& dir, const std::string& table,
                              const std::vector<std::string>& fields) {
    auto opened = dbf::Table::open(dir, table);
    std::vector<std::string> all;
    for (opened.first(); !opened.atEnd(); opened.next()) {
        std::string row;
        // The separator comes before every field but the first, so the fields {"A", "B"} give
        // "a|b".
        for (std::size_t i = 0; i < fields.size(); ++i)
            row += (i ? "|" : "") + text::utf8FromCp1252(opened.text(fields[i]));
        all.push_back(row);
    }
    return all;
}

void RecordingFrontEnd::askFrames(exportrun::FrameQuestion& question) {
    ++questions;
    // The question is counted even when no answer is queued. It is then left open, which the run
    // takes as the choice given up.
    if (answers.empty()) return;
    const auto codes = answers.front();
    answers.pop_front();
    // Each item is compared with every code converted to CP1252. All matching items are selected,
    // codes that match nothing are ignored, and the question is closed once.
    for (std::size_t i = 0; i < question.items().size(); ++i)
        for (const auto& code : codes)
            if (question.items()[i] == text::cp1252FromUtf8(code)) question.setSelected(i, true);
    question.close();
}

// The paths are built from m_temp, which the class declares before them, so the folder exists when
// these initializers run.
ExportFixture::ExportFixture()
    : m_exchange(m_temp.path() / "KTEMP"),
      m_document(m_temp.path() / "centro.xml"),
      m_reference(m_temp.path() / "programa" / "NIVELEX.DBF") {
    std::filesystem::create_directories(m_exchange);
    std::filesystem::create_directories(m_reference.parent_path());
    // One row lacks nivel and another lacks estudio, so the reference table also contains rows
    // with an empty text field.
    writeReferenceTable(m_reference, {{3001, "ESO", "Educación Secundaria Obligatoria"},
                                      {3002, "", "Bachillerato"},
                                      {3003, "FP", ""}});
}

exportrun::ExportSettings ExportFixture::settings() const {
    return {m_document, m_exchange, m_reference, std::nullopt, hooks};
}

run::RunOutcome ExportFixture::run(const std::vector<Block>& blocks) {
    return runXml(schoolXml(blocks));
}

run::RunOutcome ExportFixture::runXml(const std::string& xml) {
    // Each run overwrites the same document, so later runs replace its content but keep its path.
    writeFile(m_document, xml);
    return exportrun::runExport(settings(), frontEnd);
}

}  // namespace exporttest
