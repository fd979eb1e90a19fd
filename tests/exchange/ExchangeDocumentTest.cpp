/*
 * These tests check how ExchangeDocument reads an XML file. A record is each grupo_datos inside a
 * grupo_datos block whose seq matches exactly, where the block lies directly under BLOQUE_DATOS
 * under the root SERVICIO. A record's fields are its direct dato children, taken by position and
 * converted to Windows-1252. The school year is the first four characters of the text of the first
 * child of the first data section. A streamed reading is checked against the tree of
 * xml::XmlDocument for unusual documents. A load limited to an export run keeps only the blocks
 * and positions that run reads, and reaching past them raises an internal error.
 */
#include "exchange/ExchangeDocument.h"

#include "platform/RunError.h"
#include "text/Clipper.h"
#include "xml/XmlDocument.h"

#include "support/ErrorOf.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using exchange::DocumentRecord;
using exchange::ExchangeDocument;
using testsupport::errorOf;
using testsupport::ScratchFolder;

// Every call writes to the same doc.xml in the folder, so loops in these tests reuse one file.
ExchangeDocument loadText(const ScratchFolder& dir, const std::string& content) {
    return ExchangeDocument::load(dir.write("doc.xml", content));
}

// A record with no dato gives "" at position 0, as the last case of the fields test shows.
std::vector<std::string> firstFields(const std::vector<DocumentRecord>& records) {
    std::vector<std::string> result;
    for (const auto& r : records) result.push_back(r.field(0));
    return result;
}

// Blocks and records as Veltrana writes them, with the odd cases a reader must not take.
constexpr const char* kBlocks = R"(<?xml version="1.0" encoding="UTF-8"?>
<SERVICIO>
  <BLOQUE_DATOS>
    <grupo_datos seq="MATERIAS">
      <grupo_datos><dato>M1</dato><dato>k1</dato>
        <grupo_datos><dato>nested</dato><dato>x</dato></grupo_datos>
      </grupo_datos>
      <grupo_datos><dato>M2</dato></grupo_datos>
    </grupo_datos>
    <grupo_datos seq="materias"><grupo_datos><dato>lower case</dato></grupo_datos></grupo_datos>
    <grupo_datos seq="MATERIAS "><grupo_datos><dato>trailing blank</dato></grupo_datos></grupo_datos>
    <grupo_datos seq="EMPLEADOS"><grupo_datos><dato>E1</dato></grupo_datos></grupo_datos>
    <grupo_datos seq="MATERIAS"><grupo_datos><dato>M3</dato></grupo_datos></grupo_datos>
  </BLOQUE_DATOS>
  <grupo_datos seq="MATERIAS"><grupo_datos><dato>outside the data section</dato></grupo_datos></grupo_datos>
  <BLOQUE_DATOS>
    <grupo_datos seq="MATERIAS"><grupo_datos><dato>M4</dato></grupo_datos></grupo_datos>
  </BLOQUE_DATOS>
</SERVICIO>
)";

TEST(ExchangeDocument, RecordsComeFromEveryBlockWithExactlyThatSeq) {
    ScratchFolder dir;
    auto doc = loadText(dir, kBlocks);
    // MATERIAS collects M1 and M2 from the first block, M3 from a later block in the same section
    // and M4 from a second BLOQUE_DATOS. It leaves out "nested", a grupo_datos inside a record,
    // and the block placed directly under SERVICIO. "materias" and "MATERIAS " are blocks of their
    // own.
    EXPECT_EQ(firstFields(doc.records("MATERIAS")), (std::vector<std::string>{"M1", "M2", "M3", "M4"}));
    EXPECT_EQ(firstFields(doc.records("materias")), (std::vector<std::string>{"lower case"}));
    EXPECT_EQ(firstFields(doc.records("EMPLEADOS")), (std::vector<std::string>{"E1"}));
    // A seq that no block carries gives an empty list.
    EXPECT_TRUE(doc.records("UNIDADES").empty());
}

TEST(ExchangeDocument, FieldsArePositionsAmongTheDatoChildrenAlone) {
    ScratchFolder dir;
    auto doc = loadText(dir, R"(<SERVICIO><BLOQUE_DATOS><grupo_datos seq="EMPLEADOS">
      <grupo_datos>
        <dato>  clave  </dato><nota>no</nota><dato>&#9;tab </dato>
        <otro><dato>inside a foreign element</dato></otro>
        <dato nombre_dato="X">   </dato><dato><b>a</b> &amp; <b>b</b></dato>
      </grupo_datos>
      <grupo_datos><dato>solo</dato></grupo_datos>
      <grupo_datos/>
    </grupo_datos></BLOQUE_DATOS></SERVICIO>)");
    const auto records = doc.records("EMPLEADOS");
    ASSERT_EQ(records.size(), 3u);
    const DocumentRecord& r = records[0];
    // The count is 4 because only direct dato children count: <nota> is skipped, and the dato
    // inside <otro> is not a field of this record.
    EXPECT_EQ(r.fieldCount(), 4u);
    struct Case { std::size_t position; const char* field; const char* trimmed; };
    // Position 3 joins the text of nested elements and the &amp; reference into "a & b". Positions
    // at or past fieldCount give "" rather than failing.
    const Case cases[] = {
        {0, "  clave  ", "clave"},
        {1, "\ttab ", "\ttab"},  // only blanks are trimmed
        {2, "", ""},             // blanks alone are layout and are gone
        {3, "a & b", "a & b"},
        {4, "", ""},             // a position the record lacks
        {99, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(r.field(c.position), c.field);
        EXPECT_EQ(r.trimmed(c.position), c.trimmed);
    }
    EXPECT_TRUE(records[0].isUsed());
    // According to isUsed, the one-field record "solo" and the empty <grupo_datos/> are not used,
    // while the four-field record is.
    EXPECT_FALSE(records[1].isUsed());
    EXPECT_FALSE(records[2].isUsed());
    EXPECT_EQ(records[2].field(0), "");
}

TEST(ExchangeDocument, FieldsAreReadAsWindows1252) {
    ScratchFolder dir;
    // The input bytes are UTF-8. Characters that Windows-1252 has become its single byte, and one
    // it lacks becomes "?".
    auto doc = loadText(dir, "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"DEPENDENCIAS\"><grupo_datos>"
                             "<dato>Aula \xC3\xB1 \xE2\x82\xAC</dato><dato>\xE2\x88\x9E</dato>"
                             "</grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>");
    const auto records = doc.records("DEPENDENCIAS");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].field(0), "Aula \xF1 \x80");
    EXPECT_EQ(records[0].field(1), "?");
}

TEST(ExchangeDocument, TheSchoolYearIsTheStartOfTheFirstBlocksText) {
    struct Case { const char* name; const char* content; std::optional<std::string> year; };
    // Trace of "year and more": the first child's text concatenates "2023" and "-24" into
    // "2023-24", and its first four characters give "2023". The seq of that first block plays no
    // part. Text shorter than four characters is kept whole, nothing is trimmed (" 202"), and an
    // empty first child gives "" rather than no value. There is no value when the section has only
    // layout whitespace, when there is no BLOQUE_DATOS, or when the root is not SERVICIO.
    const Case cases[] = {
        {"year and more", R"(<SERVICIO><BLOQUE_DATOS>
            <grupo_datos seq="ANNO_ACADEMICO"><dato>2023</dato><dato>-24</dato></grupo_datos>
            <grupo_datos seq="MATERIAS"/></BLOQUE_DATOS></SERVICIO>)", "2023"},
        {"whichever block comes first", R"(<SERVICIO><BLOQUE_DATOS>
            <grupo_datos seq="MATERIAS"><grupo_datos><dato>ABCDEF</dato></grupo_datos></grupo_datos>
            <grupo_datos seq="ANNO_ACADEMICO"><dato>2023</dato></grupo_datos></BLOQUE_DATOS></SERVICIO>)", "ABCD"},
        {"shorter than four", "<SERVICIO><BLOQUE_DATOS><grupo_datos><dato>23</dato></grupo_datos></BLOQUE_DATOS></SERVICIO>",
         "23"},
        {"nothing trimmed", "<SERVICIO><BLOQUE_DATOS><g><dato> 2023</dato></g></BLOQUE_DATOS></SERVICIO>", " 202"},
        {"empty first block", "<SERVICIO><BLOQUE_DATOS><g/><h>2023</h></BLOQUE_DATOS></SERVICIO>", ""},
        {"first of two sections", "<SERVICIO><BLOQUE_DATOS><g>1999</g></BLOQUE_DATOS><BLOQUE_DATOS><g>2023</g>"
         "</BLOQUE_DATOS></SERVICIO>", "1999"},
        {"no block, only layout", "<SERVICIO>\n  <BLOQUE_DATOS>\n  </BLOQUE_DATOS>\n</SERVICIO>", std::nullopt},
        {"no data section", "<SERVICIO><OTRO><g>2023</g></OTRO></SERVICIO>", std::nullopt},
        {"another root", "<HORARIOS><BLOQUE_DATOS><g>2023</g></BLOQUE_DATOS></HORARIOS>", std::nullopt},
    };
    ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = loadText(dir, c.content);
        EXPECT_EQ(doc.schoolYear(), c.year);
    }
}

TEST(ExchangeDocument, TheRootMustBeServicio) {
    ScratchFolder dir;
    // The root's name is compared with case: SERVICIO counts, servicio does not.
    EXPECT_TRUE(loadText(dir, "<SERVICIO/>").hasRoot());
    EXPECT_FALSE(loadText(dir, "<servicio/>").hasRoot());
    const ExchangeDocument empty;  // a document without any root element
    EXPECT_FALSE(empty.hasRoot());
}

// What the tree of the same file gives, by the paths and calls the runs were written against.
struct TreeReading {
    // This is true only when the document element is named exactly SERVICIO.
    bool hasRoot;
    // This stays empty when there is no /SERVICIO/BLOQUE_DATOS or when it has no first child.
    std::optional<std::string> schoolYear;
    std::vector<std::vector<std::string>> records;  // the fields of each record of the block
};

// Builds the reference reading from the whole tree, using the same rules that ExchangeDocument
// must reproduce while streaming. Records are the nodes selected by exchange::blockPath(seq), and
// their fields are the text of each dato child.
TreeReading readByTree(const std::filesystem::path& file, std::string_view seq) {
    auto doc = xml::XmlDocument::load(file);
    TreeReading reading;
    const auto root = doc.documentElement();
    reading.hasRoot = root && root.name() == "SERVICIO";
    if (const auto data = doc.selectSingle("/SERVICIO/BLOQUE_DATOS"))
        if (const auto first = data.firstChild()) reading.schoolYear = text::Left(first.text(), 4);
    for (const auto& record : doc.select(exchange::blockPath(seq))) {
        std::vector<std::string> fields;
        for (const auto& field : record.children("dato")) fields.push_back(field.text());
        reading.records.push_back(fields);
    }
    return reading;
}

// Collects every field of every record up to fieldCount, so it can be compared with the tree's
// lists of dato texts.
std::vector<std::vector<std::string>> fieldsOf(const std::vector<DocumentRecord>& records) {
    std::vector<std::vector<std::string>> result;
    for (const auto& record : records) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < record.fieldCount(); ++i) fields.push_back(record.field(i));
        result.push_back(fields);
    }
    return result;
}

// The streamed reading gives, for documents shaped in every odd way, what the tree gives.
TEST(ExchangeDocument, ReadsWhatTheTreeReads) {
    struct Case { const char* name; const char* content; };
    // These cases cover namespaces, character references and a DTD default on seq, comments,
    // processing instructions and CDATA inside fields, and school years taken from text, comments,
    // instructions and CDATA. Their results are not written down here: the tree reading of the
    // same file is the expected value.
    const Case cases[] = {
        {"default namespace on the root", R"(<SERVICIO xmlns="urn:v"><BLOQUE_DATOS><grupo_datos seq="B">
            <grupo_datos><dato>a</dato><dato>b</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>)"},
        {"prefixed root", R"(<v:SERVICIO xmlns:v="urn:v"><BLOQUE_DATOS><grupo_datos seq="B">
            <grupo_datos><dato>a</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></v:SERVICIO>)"},
        {"namespaced block, record and field", R"(<SERVICIO xmlns:v="urn:v"><BLOQUE_DATOS>
            <v:grupo_datos seq="B"><grupo_datos><dato>no</dato></grupo_datos></v:grupo_datos>
            <grupo_datos seq="B"><v:grupo_datos><dato>no</dato></v:grupo_datos>
              <grupo_datos><v:dato>no</v:dato><dato>s&#237;</dato></grupo_datos></grupo_datos>
            <grupo_datos v:seq="B"><grupo_datos><dato>no</dato></grupo_datos></grupo_datos>
            </BLOQUE_DATOS></SERVICIO>)"},
        {"seq written with references", R"(<SERVICIO><BLOQUE_DATOS>
            <grupo_datos seq="B"><grupo_datos><dato>1</dato></grupo_datos></grupo_datos>
            <grupo_datos seq="&#66;"><grupo_datos><dato>2</dato></grupo_datos></grupo_datos>
            <grupo_datos seq="B&amp;"><grupo_datos><dato>3</dato></grupo_datos></grupo_datos>
            <grupo_datos seq=" B"><grupo_datos><dato>4</dato></grupo_datos></grupo_datos>
            </BLOQUE_DATOS></SERVICIO>)"},
        {"a seq given only by the document type", R"(<!DOCTYPE SERVICIO [<!ATTLIST grupo_datos seq CDATA "B">]>
            <SERVICIO><BLOQUE_DATOS><grupo_datos><grupo_datos><dato>por defecto</dato></grupo_datos></grupo_datos>
            <grupo_datos seq="B"><grupo_datos><dato>dado</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>)"},
        {"text, comments, instructions and CDATA inside fields", R"(<SERVICIO><BLOQUE_DATOS><grupo_datos seq="B">
            <grupo_datos>
              <dato>  <!-- c -->  </dato>
              <dato> a<!-- c --> b </dato>
              <dato>  <?pi x?>x<![CDATA[ ]]>  </dato>
              <dato><![CDATA[a]]><![CDATA[b]]>   <e> </e><e>c<f> d </f></e></dato>
              <dato>&lt;&amp;&gt;&#x20AC;</dato>
            </grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>)"},
        {"school year from a text", "<SERVICIO><BLOQUE_DATOS> 2023-24 <g>x</g></BLOQUE_DATOS></SERVICIO>"},
        {"school year after blanks and before a comment", "<SERVICIO><BLOQUE_DATOS>\n  <!--2023--><g>x</g></BLOQUE_DATOS></SERVICIO>"},
        {"school year from an instruction", "<SERVICIO><BLOQUE_DATOS><?a\xC3\xB1o 2023?></BLOQUE_DATOS></SERVICIO>"},
        {"school year from CDATA", "<SERVICIO><BLOQUE_DATOS><![CDATA[20]]><![CDATA[23x]]><g/></BLOQUE_DATOS></SERVICIO>"},
        {"school year from a whole block", R"(<SERVICIO><BLOQUE_DATOS><grupo_datos seq="B">
            <grupo_datos> <dato> </dato><dato>&#x20AC;1</dato></grupo_datos><!-- x -->
            <grupo_datos><dato>9</dato><dato>8</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>)"},
        {"school year of the first section only", "<SERVICIO><BLOQUE_DATOS/><BLOQUE_DATOS>2023</BLOQUE_DATOS></SERVICIO>"},
        {"data section not under the root's name", "<OTRO><BLOQUE_DATOS>2023<grupo_datos seq=\"B\"><grupo_datos>"
                                                    "<dato>x</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></OTRO>"},
    };
    ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.write("doc.xml", c.content);
        // Every case uses "B" as the block's seq.
        const TreeReading tree = readByTree(file, "B");
        const auto doc = ExchangeDocument::load(file);
        EXPECT_EQ(doc.hasRoot(), tree.hasRoot);
        EXPECT_EQ(doc.schoolYear(), tree.schoolYear);
        EXPECT_EQ(fieldsOf(doc.records("B")), tree.records);
    }
}

// A run reads only its blocks, up to its positions; a record keeps its count of fields whatever
// was read, and reaching past what was read is an internal error, never a silent empty text.
TEST(ExchangeDocument, ALoadForARunKeepsOnlyTheBlocksAndPositionsItReads) {
    ScratchFolder dir;
    const auto file = dir.write("doc.xml", R"(<SERVICIO><BLOQUE_DATOS>
        <grupo_datos seq="UNIDADES"><grupo_datos><dato>U1</dato><dato>1A</dato><dato>C1</dato><dato>extra</dato></grupo_datos></grupo_datos>
        <grupo_datos seq="ALUMNOS"><grupo_datos><dato>no</dato><dato>se lee</dato></grupo_datos></grupo_datos>
        </BLOQUE_DATOS></SERVICIO>)");
    // exportReading() limits which blocks and positions are kept. From what follows, UNIDADES is
    // read up to at least position 2 but not position 3, and ALUMNOS is not read at all.
    const auto doc = ExchangeDocument::load(file, exchange::exportReading());
    const auto units = doc.records(exchange::blocks::UNIDADES);
    ASSERT_EQ(units.size(), 1u);
    // The count stays 4, the number of dato elements in the file, even though not every position
    // was kept.
    EXPECT_EQ(units[0].fieldCount(), 4u);
    EXPECT_EQ(units[0].field(2), "C1");
    // Position 4 is past the record's count, so it gives "" just as in a full load.
    EXPECT_EQ(units[0].field(4), "");
    // Position 3 exists in the record but was not read, so it raises an internal error rather than
    // giving "".
    EXPECT_EQ(errorOf([&] { units[0].field(3); }),
              "Error interno: la posición 3 de los registros de UNIDADES no se ha leído del documento");
    // MATERIAS is among the blocks that are read but is absent from the file, so it gives an empty
    // list. ALUMNOS is present in the file but not read, so it raises an error.
    EXPECT_TRUE(doc.records(exchange::blocks::MATERIAS).empty());
    EXPECT_EQ(errorOf([&] { doc.records("ALUMNOS"); }), "Error interno: el bloque ALUMNOS no se ha leído del documento");
}

}  // namespace
