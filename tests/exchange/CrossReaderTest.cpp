// Tables written by the engine, read back by independent readers from Debian's packages:
// python3-dbfread, GDAL's ogrinfo and Perl's XBase (table and production index). A reader that
// is missing or says anything else fails the test.
#include "dbf/Table.h"

#include "exchange/TableCatalogue.h"
#include "support/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace dbftest;
using dbf::FieldType;
using dbf::Table;
using dbf::TableLevel;

// Accented letters, the euro sign and curly quotes (cp1252 0x80..0x9F), negative and extreme
// numbers, and a row where nothing is written.
void writeSampleTable(const fs::path& dir) {
    // The table is dBase IV level with no indexes; its widths come from the engine, and each
    // reader reports them: the Logical width 0 shows as L 1, the Integer as N 11 0 and the Float
    // as N 20 4.
    Table::create(dir, {"CRUCE.DBF",
                        {{"NOMBRE", FieldType::Character, 20},
                         {"ACTIVO", FieldType::Logical, 0},
                         {"NUM", FieldType::Integer, 0},
                         {"HORAS", FieldType::Float, 0}},
                        {},
                        TableLevel::DBase4});
    Table table = Table::open(dir, "CRUCE");
    table.append();
    // The literal is split after \xF1 because a hex escape would otherwise swallow the following
    // "a" as another hex digit. The readers are expected to show these cp1252 bytes as the
    // accented text in their output.
    table.setText("NOMBRE", "Pe\xF1" "a \xC1ngel \x80 \x93q\x94");
    table.setLogical("ACTIVO", true);
    table.setInteger("NUM", -42);
    table.setFloat("HORAS", 3.5);
    table.append();
    table.setText("NOMBRE", "x");
    table.setLogical("ACTIVO", false);
    // 2147483647 is the largest 32-bit int, and it must fit in the 11 digits the readers see for
    // NUM.
    table.setInteger("NUM", 2147483647);
    // The negative value with three decimals is checked against the 4 decimals of HORAS: ogrinfo
    // prints -1234567.8910.
    table.setFloat("HORAS", -1234567.891);
    // The third row is appended and nothing is set in it, so the readers must see it as empty: ''
    // or None in dbfread, (null) in ogrinfo.
    table.append();
    table.close();
}

// Runs a shell command and returns its output. A non-zero status is reported with EXPECT rather
// than ASSERT, so the output is still compared and the failure message carries both the command
// and what it printed.
std::string run(const std::string& command) {
    int status = 0;
    const std::string output = runCommand(command, status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

// The Python script prints the encoding, each field's name, type, width and decimals, and then
// each record. The whole output must match exactly.
TEST(CrossReader, DbfreadReadsNamesTypesWidthsAndValues) {
    TempDir dir;
    writeSampleTable(dir.path());
    const std::string output =
        run(std::string(PYTHON3) + " " + shellQuoted(std::string(TOOLS_DIR) + "/dump_with_dbfread.py") +
            " " + shellQuoted((dir / "CRUCE.DBF").string()));
    EXPECT_EQ(output,
              "encoding cp1252\n"
              "field NOMBRE C 20 0\n"
              "field ACTIVO L 1 0\n"
              "field NUM N 11 0\n"
              "field HORAS N 20 4\n"
              "record NOMBRE='Peña Ángel € “q”' | ACTIVO=True | NUM=-42 | HORAS=3.5\n"
              "record NOMBRE='x' | ACTIVO=False | NUM=2147483647 | HORAS=-1234567.891\n"
              "record NOMBRE='' | ACTIVO=None | NUM=None | HORAS=None\n");
}

TEST(CrossReader, OgrinfoReadsNamesTypesWidthsAndValues) {
    TempDir dir;
    writeSampleTable(dir.path());
    // -ro opens read-only, -al lists every layer with its features, and -nomd leaves out metadata.
    const std::string output =
        run("ogrinfo -ro -al -nomd " + shellQuoted((dir / "CRUCE.DBF").string()));
    // Whatever ogrinfo prints before the layer is cut off, and only the text from "Layer name:" on
    // is compared.
    const auto layer = output.find("Layer name:");
    ASSERT_NE(layer, std::string::npos) << output;
    EXPECT_EQ(output.substr(layer),
              "Layer name: CRUCE\n"
              "Geometry: None\n"
              "Feature Count: 3\n"
              "Layer SRS WKT:\n"
              "(unknown)\n"
              "NOMBRE: String (20.0)\n"
              "ACTIVO: String (1.0)\n"
              "NUM: Integer64 (11.0)\n"
              "HORAS: Real (20.4)\n"
              "OGRFeature(CRUCE):0\n"
              "  NOMBRE (String) = Peña Ángel € “q”\n"
              "  ACTIVO (String) = T\n"
              "  NUM (Integer64) = -42\n"
              "  HORAS (Real) = 3.5000\n"
              "\n"
              "OGRFeature(CRUCE):1\n"
              "  NOMBRE (String) = x\n"
              "  ACTIVO (String) = F\n"
              "  NUM (Integer64) = 2147483647\n"
              "  HORAS (Real) = -1234567.8910\n"
              "\n"
              "OGRFeature(CRUCE):2\n"
              "  NOMBRE (String) = (null)\n"
              "  ACTIVO (String) = (null)\n"
              "  NUM (Integer64) = (null)\n"
              "  HORAS (Real) = (null)\n"
              "\n");
}

TEST(CrossReader, XBaseOpensEmptyDiashorast2AndListsItsTagOrden) {
    TempDir dir;
    // Written twice: the second export run replaces the index with a new one.
    exchange::createExchangeTable(dir.path(), exchange::tables::DIASHORAST2);
    // The same exchange table is created twice in one folder, so the second creation must leave a
    // table and index that the Perl reader still opens, with the single tag ORDEN.
    exchange::createExchangeTable(dir.path(), exchange::tables::DIASHORAST2);
    const std::string output =
        run("perl " + shellQuoted(std::string(TOOLS_DIR) + "/list_mdx_tags.pl") + " " +
            shellQuoted((dir / "DIASHORAST2.DBF").string()) + " " +
            shellQuoted((dir / "DIASHORAST2.MDX").string()));
    // In this tag item_length is key_length plus 4 (12+4=16), and keys_per_node × item_length is
    // 63×16=1008.
    EXPECT_EQ(output,
              "fields DIHO,CODDIHO,DIA,TEXTODIA,HORA,TEXTOHOR,HORADESDE,HORAHASTA,MINUTOS,MARCO,"
              "MARCOXML,ORDEN\n"
              "records 0\n"
              "tag ORDEN type N key_length 12 keys_per_node 63 item_length 16 keys 0\n");
}

TEST(CrossReader, XBaseListsEveryTagOfATableWithSeveralIndexes) {
    TempDir dir;
    // The three tags are declared in the order PESO, CODIGO, ORDEN, but the expected listing gives
    // them by name. The character tag's numbers match the numeric ones' pattern: 8+4=12, and
    // 84×12=1008.
    Table::create(dir.path(), {"VARIOS.DBF",
                               {{"CODIGO", FieldType::Character, 8},
                                {"ORDEN", FieldType::Integer, 0},
                                {"PESO", FieldType::Float, 0}},
                               {{"PESO", "PESO"}, {"CODIGO", "CODIGO"}, {"ORDEN", "ORDEN"}},
                               TableLevel::DBase4});
    const std::string output =
        run("perl " + shellQuoted(std::string(TOOLS_DIR) + "/list_mdx_tags.pl") + " " +
            shellQuoted((dir / "VARIOS.DBF").string()) + " " +
            shellQuoted((dir / "VARIOS.MDX").string()));
    EXPECT_EQ(output,
              "fields CODIGO,ORDEN,PESO\n"
              "records 0\n"
              "tag CODIGO type C key_length 8 keys_per_node 84 item_length 12 keys 0\n"
              "tag ORDEN type N key_length 12 keys_per_node 63 item_length 16 keys 0\n"
              "tag PESO type N key_length 12 keys_per_node 63 item_length 16 keys 0\n");
}

}  // namespace
