// Reading and writing the header of a dBase table: version byte, counts, lengths, language
// driver, field descriptors. Everything read here comes from files we do not trust.
#include "dbf/Header.h"

#include "platform/RunError.h"
#include "platform/System.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace dbf {
namespace {

// Bytes before the first field descriptor, and the size of each descriptor, for the short layouts
// and for level 7. Both parseDescriptors and headerBytes step by these, so reader and writer agree
// on where each descriptor starts.
constexpr int kShortHeader = 32;      // levels III, IV, 5 and FoxPro
constexpr int kLevel7Header = 68;
constexpr int kShortDescriptor = 32;
constexpr int kLevel7Descriptor = 48;
constexpr int kLevel7NameSize = 32;
// Written at byte 32 of level 7 headers without its NUL. codePageOfDriverName reads it back as
// Cp1252 because its prefix is neither DB437 nor DB850.
constexpr char kLevel7DriverName[] = "DBWINWE0";  // code page 1252, Western Europe

enum class Family { DBase, Level7, FoxPro };

// Reads four bytes at `at` with no bounds check, so callers first make sure the bytes reach `at +
// 3`. parseHeader does this by checking the minimum header size before any read.
std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Gives 0 to 65535. Each byte goes through unsigned char, so a byte such as 0xFF is not
// sign-extended.
int le16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

void putLe16(std::string& b, std::size_t at, int value) {
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Masking with 0xFF keeps the text to "0x" plus two digits, well inside the eight-character
// buffer.
std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

// Version bytes seen in the wild: dBase III, IV and 5 (with and without memo, SQL tables),
// dBase level 7, and FoxBASE / FoxPro / Visual FoxPro.
bool familyOf(std::uint8_t version, Family& family) {
    switch (version) {
    case 0x03: case 0x83: case 0x8B: case 0x43: case 0x63: case 0xCB: case 0xE5:
        family = Family::DBase;
        return true;
    case 0x04: case 0x8C:
        family = Family::Level7;
        return true;
    case 0x30: case 0x31: case 0x32: case 0xF5: case 0xFB:
        family = Family::FoxPro;
        return true;
    default:
        return false;
    }
}

// Language driver IDs of the DOS code pages 437 and 850; every other ID (and 0) is taken as
// Windows 1252, the code page of the tables Horavia and this program write.
text::CodePage codePageOfDriver(std::uint8_t id) {
    switch (id) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18:
    case 0x19: case 0x1B:
        return text::CodePage::Cp437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A:
    case 0x1D: case 0x25: case 0x37:
        return text::CodePage::Cp850;
    default:
        return text::CodePage::Cp1252;
    }
}

// Level 7 names its driver ("DBWINWE0", "DB850ES0", "DB437US0") instead of using byte 29.
text::CodePage codePageOfDriverName(std::string_view name) {
    // Only the first five characters decide. A shorter or empty name falls through to Cp1252.
    if (name.substr(0, 5) == "DB437") return text::CodePage::Cp437;
    if (name.substr(0, 5) == "DB850") return text::CodePage::Cp850;
    return text::CodePage::Cp1252;
}

std::string zeroTerminated(std::string_view bytes) {
    return std::string(bytes.substr(0, bytes.find('\0')));
}

[[noreturn]] void damaged(const std::filesystem::path& file, const std::string& detail) {
    throw platform::RunError("El archivo " + platform::pathText(file) + " no es una tabla dBase válida: " + detail +
                   ".");
}

std::string shownName(const std::string& name) { return text::utf8FromCp1252(name); }

// Printable ASCII other than space is shown as the letter itself. Any other type byte, such as
// 0x00, is shown as hexByte text so the message stays readable.
std::string shownType(char type) {
    const auto code = static_cast<unsigned char>(type);
    return code > 0x20 && code < 0x7F ? std::string(1, type) : hexByte(code);
}

// 0 means the type accepts any non-zero width.
int requiredWidth(char type) {
    switch (type) {
    case 'I': case '+': return 4;
    case 'O': case 'B': case '@': case 'T': case 'Y': return 8;
    default: return 0;
    }
}

// The level 7 layout keeps a 32-byte name, then type, width and decimals at 32..34. The short
// layouts keep an 11-byte name, then type at 11, width at 16 and decimals at 17. `number` is
// 1-based and appears only in messages.
Field parseDescriptor(std::string_view d, Family family, std::size_t number,
                      const std::filesystem::path& file) {
    Field field;
    if (family == Family::Level7) {
        field.name = zeroTerminated(d.substr(0, kLevel7NameSize));
        field.type = d[32];
        field.width = static_cast<unsigned char>(d[33]);
        field.decimals = static_cast<unsigned char>(d[34]);
    } else {
        field.name = zeroTerminated(d.substr(0, 11));
        field.type = d[11];
        field.width = static_cast<unsigned char>(d[16]);
        field.decimals = static_cast<unsigned char>(d[17]);
    }
    while (!field.name.empty() && field.name.back() == ' ') field.name.pop_back();
    if (field.name.empty())
        damaged(file, "el campo número " + std::to_string(number) + " no tiene nombre");
    // FoxPro and Clipper keep the high byte of a long character width in the decimals byte.
    if (field.type == 'C' && field.decimals > 0) {
        // For example, width byte 44 with decimals byte 1 gives 44 + 256 = 300 characters.
        field.width += 256 * field.decimals;
        field.decimals = 0;
    }
    // This is checked after the high byte is folded in, so a C field of exactly 256 (width byte 0,
    // decimals byte 1) is accepted.
    if (field.width == 0) damaged(file, "el campo " + shownName(field.name) + " tiene ancho 0");
    const int required = requiredWidth(field.type);
    if (required != 0 && field.width != required)
        damaged(file, "el campo " + shownName(field.name) + " de tipo " +
                          shownType(field.type) + " tiene ancho " +
                          std::to_string(field.width) + " y debe tener " +
                          std::to_string(required));
    return field;
}

std::vector<Field> parseDescriptors(std::string_view bytes, Family family, int headerLength,
                                    const std::filesystem::path& file) {
    // Descriptors are walked from the end of the fixed part until the 0x0D terminator. The
    // declared header length bounds the walk, and parseHeader has already kept that length within
    // the bytes given.
    const std::size_t size = family == Family::Level7 ? kLevel7Descriptor : kShortDescriptor;
    std::size_t at = family == Family::Level7 ? kLevel7Header : kShortHeader;
    const auto end = static_cast<std::size_t>(headerLength);
    std::vector<Field> fields;
    while (true) {
        // This is checked before bytes[at] is read, so a header with no terminator inside its
        // declared length fails instead of reading past it.
        if (at >= end)
            damaged(file, "la lista de campos no termina con el byte 0x0D dentro de la "
                          "cabecera");
        if (bytes[at] == kFieldsEnd) break;
        // The terminator must fall on a descriptor boundary. A partial descriptor at the header
        // end is an error.
        if (at + size > end)
            damaged(file, "la cabecera (" + std::to_string(headerLength) +
                              " bytes) es más corta que su lista de campos");
        fields.push_back(parseDescriptor(bytes.substr(at, size), family, fields.size() + 1, file));
        at += size;
    }
    if (fields.empty()) damaged(file, "no tiene campos");
    return fields;
}

void placeFields(Header& header, const std::filesystem::path& file) {
    // `used` counts the flag byte but offsets do not. Widths 10 and 4 give offsets 0 and 10 and a
    // total of 15, which must equal recordLength. long long keeps the sum of many widths from
    // overflowing.
    long long used = 1;  // the deletion flag
    for (auto& field : header.fields) {
        field.offset = static_cast<int>(used - 1);
        used += field.width;
    }
    if (used > header.recordLength)
        damaged(file, "sus campos ocupan " + std::to_string(used) +
                          " bytes por registro y el registro declarado solo tiene " +
                          std::to_string(header.recordLength));
    if (used != header.recordLength)
        damaged(file, "la longitud de registro (" + std::to_string(header.recordLength) +
                          ") no coincide con la de sus campos (" + std::to_string(used) + ")");
}

}  // namespace

Date today() {
    const std::tm local = platform::localNow();
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Header parseHeader(std::string_view bytes, const std::filesystem::path& file) {
    if (bytes.empty()) damaged(file, "está vacío");
    Header header;
    header.version = static_cast<std::uint8_t>(bytes[0]);
    Family family{};
    if (!familyOf(header.version, family))
        damaged(file, "versión desconocida (" + hexByte(header.version) + ")");
    // The minimum covers the fixed part, so the reads of bytes 4..11, 28 and 29, and the level 7
    // name at 32..63, stay inside the view.
    const std::size_t minimum = family == Family::Level7 ? kLevel7Header : kShortHeader;
    if (bytes.size() < minimum)
        damaged(file, "la cabecera está incompleta (" + std::to_string(bytes.size()) +
                          " bytes)");
    // Only level 7 uses the order-preserving binary form. dBase and FoxPro both get plain
    // little-endian.
    header.binary = family == Family::Level7 ? BinaryNumbers::Level7 : BinaryNumbers::LittleEndian;
    header.declaredRecords = le32(bytes, 4);
    header.headerLength = le16(bytes, 8);
    header.recordLength = le16(bytes, 10);
    header.productionIndex = bytes[28] != 0;
    // One byte beyond the fixed part is needed for the 0x0D terminator. For a short header, 32 is
    // refused and 33 is the least accepted.
    if (header.headerLength < static_cast<int>(minimum) + 1)
        damaged(file, "la longitud de cabecera (" + std::to_string(header.headerLength) +
                          ") es menor que la mínima");
    if (static_cast<std::size_t>(header.headerLength) > bytes.size())
        damaged(file, "la cabecera declara " + std::to_string(header.headerLength) +
                          " bytes y el archivo solo tiene " + std::to_string(bytes.size()));
    const auto driver = static_cast<std::uint8_t>(bytes[29]);
    // Level 7 writes 0 at byte 29 and names its driver at byte 32. A non-zero byte, or any other
    // family, uses the numeric ID.
    header.codePage = driver == 0 && family == Family::Level7
                          ? codePageOfDriverName(zeroTerminated(bytes.substr(32, 32)))
                          : codePageOfDriver(driver);
    // Offsets are set after all descriptors are parsed, since placeFields needs every width to
    // compare the sum with the record length.
    header.fields = parseDescriptors(bytes, family, header.headerLength, file);
    placeFields(header, file);
    return header;
}

std::vector<Field> storedFields(const TableDef& def) {
    const bool level7 = def.level == TableLevel::DBase7;
    std::vector<Field> fields;
    int offset = 0;
    for (const auto& f : def.fields) {
        Field field{f.name, 'C', f.width, 0, offset};
        switch (f.type) {
        case FieldType::Character: break;
        case FieldType::Logical: field.type = 'L'; field.width = 1; break;
        case FieldType::Integer:
            field.type = level7 ? 'I' : 'N';
            field.width = level7 ? 4 : kIntegerWidth;
            break;
        case FieldType::Float:
            field.type = level7 ? 'O' : 'N';
            field.width = level7 ? 8 : kFloatWidth;
            field.decimals = level7 ? 0 : kFloatDecimals;
            break;
        }
        offset += field.width;
        fields.push_back(field);
    }
    return fields;
}

// One byte each, with the year counted from 1900: 2024 becomes 124.
std::string dateBytes(Date date) {
    return {static_cast<char>(date.year - 1900), static_cast<char>(date.month),
            static_cast<char>(date.day)};
}

// The record count at bytes 4..7 stays zero from the zero-filled string. At level 4 with three
// fields, the length is 32 + 3 * 32 + 1 = 129 bytes.
std::string headerBytes(const TableDef& def, Date date) {
    const bool level7 = def.level == TableLevel::DBase7;
    const auto fields = storedFields(def);
    const int start = level7 ? kLevel7Header : kShortHeader;
    const int descriptor = level7 ? kLevel7Descriptor : kShortDescriptor;
    const int headerLength = start + descriptor * static_cast<int>(fields.size()) + 1;
    // Starts at 1 for the deletion flag, the same total that placeFields demands on reading.
    int recordLength = 1;
    for (const auto& field : fields) recordLength += field.width;

    std::string bytes(static_cast<std::size_t>(headerLength), '\0');
    bytes[0] = level7 ? 0x04 : 0x03;
    bytes.replace(1, 3, dateBytes(date));
    putLe16(bytes, 8, headerLength);
    putLe16(bytes, 10, recordLength);
    // parseHeader reads this flag back as productionIndex, and RecordStore refuses to modify a
    // table that has it.
    bytes[28] = def.indexes.empty() ? 0 : 1;
    // Level 7 names its language driver instead, as BDE writes it.
    bytes[29] = level7 ? 0 : static_cast<char>(kLanguageDriverWEurope);
    // Subtracting one leaves out the literal's NUL. The zero bytes after the name end it for
    // zeroTerminated.
    if (level7) bytes.replace(32, sizeof kLevel7DriverName - 1, kLevel7DriverName);

    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto at = static_cast<std::size_t>(start) + i * static_cast<std::size_t>(descriptor);
        const auto& field = fields[i];
        bool ownTag = false;
        // A field gets the tag flag when some index's fields text equals its name exactly.
        for (const auto& index : def.indexes) ownTag = ownTag || index.fields == field.name;
        bytes.replace(at, field.name.size(), field.name);
        const std::size_t typeAt = level7 ? 32 : 11;
        const std::size_t widthAt = level7 ? 33 : 16;
        const std::size_t tagFlagAt = level7 ? 37 : 31;
        bytes[at + typeAt] = field.type;
        bytes[at + widthAt] = static_cast<char>(field.width);
        // Decimals sit right after the width in both layouts, at 17 or 34, where parseDescriptor
        // reads them.
        bytes[at + widthAt + 1] = static_cast<char>(field.decimals);
        bytes[at + tagFlagAt] = ownTag ? 1 : 0;
    }
    // The last byte is at start + descriptor * count, exactly where parseDescriptors expects the
    // terminator.
    bytes.back() = kFieldsEnd;
    return bytes;
}

}  // namespace dbf
