// Damaged or hostile table files: each gives one clear message naming the file, never a crash
// or a read past the bytes the file has.
#include "dbf/Table.h"

#include "platform/RunError.h"
#include "support/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace dbftest;

// A sound table: two fields, A C(3) and B N(5,0), two records.
Image soundImage() {
    // Each record is one leading byte plus A's 3 and B's 5, so 9 bytes. The second field gets
    // width 5 and no decimals.
    Image image;
    image.fields = {{"A", 'C', 3}, {"B", 'N', 5}};
    image.records = {" abc    1", " def   22"};
    return image;
}

// The file is taken by value, so `sound` stays whole. The bytes at `at` are overwritten in place,
// so the length stays the same when the replacement fits.
std::string withBytes(std::string file, std::size_t at, const std::string& replacement) {
    return file.replace(at, replacement.size(), replacement);
}

// `file` builds the damaged bytes only when its case runs. `detail` is the part of the expected
// message after the fixed prefix about the file not being a valid table.
struct Damage {
    const char* name;
    std::function<std::string()> file;
    std::string detail;
};

TEST(DamagedTable, EveryDamageIsReportedWithTheFileName) {
    // With the two 9-byte records and one byte after them, the whole file is 116 bytes. The
    // "header length beyond the file" message reports that size.
    const std::string sound = soundImage().file();  // header 32 + 2 * 32 + 1 = 97
    // Here the damage is made on a fresh sound Image before it is serialised, so the rest of the
    // header is still built from the changed fields. The byte patches of withBytes leave the rest
    // of the file as it was.
    const auto image = [](auto change) {
        return [change] {
            Image i = soundImage();
            change(i);
            return i.file();
        };
    };
    // Offset 8 holds the header length and offset 10 the record length, both 16-bit little-endian.
    // A record length counts the leading byte, so these fields need 9. In the last case the
    // character width takes its high byte from the decimals: 255 + 255·256 = 65535, plus 5 for B
    // and 1 gives 65541. The declared length is 255 + 5 + 1 = 261.
    const std::vector<Damage> cases = {
        {"empty file", [] { return std::string(); }, "está vacío"},
        {"truncated header", [=] { return sound.substr(0, 20); },
         "la cabecera está incompleta (20 bytes)"},
        {"truncated level-7 header", [=] { return withBytes(sound, 0, bytes({0x04})).substr(0, 60); },
         "la cabecera está incompleta (60 bytes)"},
        {"unknown version", [=] { return withBytes(sound, 0, bytes({0x07})); },
         "versión desconocida (0x07)"},
        {"text file", [] { return std::string("PROF;DIA;HORA\nANA;1;3\n"); },
         "versión desconocida (0x50)"},
        {"header length beyond the file", [=] { return withBytes(sound, 8, le16(5000)); },
         "la cabecera declara 5000 bytes y el archivo solo tiene 116"},
        {"header length below the minimum", [=] { return withBytes(sound, 8, le16(20)); },
         "la longitud de cabecera (20) es menor que la mínima"},
        {"header shorter than its descriptors", [=] { return withBytes(sound, 8, le16(70)); },
         "la cabecera (70 bytes) es más corta que su lista de campos"},
        {"no 0x0D after the descriptors",
         [=] { return withBytes(withBytes(sound, 8, le16(96)), 96, " "); },
         "la lista de campos no termina con el byte 0x0D dentro de la cabecera"},
        {"zero fields", image([](Image& i) { i.fields.clear(); i.records.clear(); }),
         "no tiene campos"},
        {"field without a name", image([](Image& i) { i.fields[0].name = ""; }),
         "el campo número 1 no tiene nombre"},
        {"width 0", image([](Image& i) { i.fields[1].width = 0; }), "el campo B tiene ancho 0"},
        {"binary integer of the wrong width",
         image([](Image& i) { i.fields[1] = {"B", 'I', 200}; }),
         "el campo B de tipo I tiene ancho 200 y debe tener 4"},
        {"record length longer than the fields", [=] { return withBytes(sound, 10, le16(12)); },
         "la longitud de registro (12) no coincide con la de sus campos (9)"},
        {"fields overflow the record", [=] { return withBytes(sound, 10, le16(4)); },
         "sus campos ocupan 9 bytes por registro y el registro declarado solo tiene 4"},
        {"record length 0", [=] { return withBytes(sound, 10, le16(0)); },
         "sus campos ocupan 9 bytes por registro y el registro declarado solo tiene 0"},
        {"absurd character width (high byte in the decimals)",
         image([](Image& i) { i.fields[0] = {"A", 'C', 255, 255}; }),
         "sus campos ocupan 65541 bytes por registro y el registro declarado solo tiene 261"},
    };
    // Each case writes its file into its own fresh folder, so no earlier case can leave a file
    // behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeBytes(dir / "SOLUC.DBF", c.file());
        // If the damaged table opens without an error, the comparison fails and shows this text.
        // Only RunError is caught, so any other exception fails the test as well.
        std::string message = "(no error)";
        try {
            dbf::Table::open(dir.path(), "SOLUC");
        } catch (const platform::RunError& e) {
            message = e.what();
        }
        // The path in the message is the full path of the file, extension included, so the test
        // fixes that the message names the file.
        EXPECT_EQ(message, "El archivo " + (dir / "SOLUC.DBF").string() +
                               " no es una tabla dBase válida: " + c.detail + ".");
    }
}

}  // namespace
