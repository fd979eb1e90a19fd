// Conversions between a field's stored bytes and the values the steps read and write: dBase
// numeric text, the binary numbers of level 7 and FoxPro, logicals, dates and code-page text.
#include "dbf/FieldValue.h"

#include "dbf/NumberText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace dbf {
namespace {

// Level-7 integers are stored XORed with this top bit: 0 becomes bytes 80 00 00 00 and -1
// (FFFFFFFF) becomes 7F FF FF FF; the same XOR undoes it on reading.
constexpr std::uint32_t kIntegerSignFlip = 0x80000000u;
// For level-7 doubles, non-negative values are stored with this bit set and negative ones with
// every bit inverted; reading tests this bit to tell which was done.
constexpr std::uint64_t kDoubleSign = 0x8000000000000000ull;

std::string_view trimTrailing(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

std::string_view trimBoth(std::string_view s) {
    s = trimTrailing(s);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    return s;
}

// What a type letter stores.
enum class Kind { Text, Numeric, Logical, Date, Integer32, Double, Currency, Nothing };

// Maps the field's type letter to how its bytes are stored; any letter not listed is treated as
// text.
Kind kindOf(const Field& field) {
    switch (field.type) {
    case 'C': return Kind::Text;
    case 'N': case 'F': return Kind::Numeric;
    case 'L': return Kind::Logical;
    case 'D': return Kind::Date;
    case 'I': case '+': return Kind::Integer32;
    case 'O': return Kind::Double;
    // Type 'B' is read as a binary double only at width 8; at any other width it stores nothing
    // read here.
    case 'B': return field.width == 8 ? Kind::Double : Kind::Nothing;  // dBase 5: binary memo
    case 'Y': return Kind::Currency;
    case 'M': case 'G': case 'P': case '@': case 'T': case '0': case 'Q': case 'W':
        return Kind::Nothing;  // memos, timestamps, FoxPro system bytes: not needed, not read
    default: return Kind::Text;
    }
}

// Order matters: NaN and infinities give OutOfRange first, then fractions such as 2.5 give
// NotWhole, and only then is the int32 range tested, so 3e9 gives OutOfRange.
Read<std::int32_t> wholeFromDouble(double value) {
    if (!std::isfinite(value)) return {0, Problem::OutOfRange};
    if (std::trunc(value) != value) return {0, Problem::NotWhole};
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return {0, Problem::OutOfRange};
    return {static_cast<std::int32_t>(value), Problem::None};
}

// A blank number reads as 0 with no problem; a canonical text containing '.' is refused as
// NotWhole without looking at its value.
Read<std::int32_t> wholeFromNumber(const NumberText& number) {
    if (number.state == NumberText::State::Blank) return {};
    if (number.state == NumberText::State::Invalid) return {0, Problem::NotANumber};
    if (number.canonical.find('.') != std::string::npos) return {0, Problem::NotWhole};
    // An exponent form is judged from the parsed double rather than from its digits.
    if (number.canonical.find('e') != std::string::npos) return wholeFromDouble(number.value);
    std::int32_t value = 0;
    const auto* first = number.canonical.data();
    const auto result = std::from_chars(first, first + number.canonical.size(), value);
    // from_chars fails when the digits exceed int32, as "3000000000" does, and that is reported as
    // OutOfRange.
    if (result.ec != std::errc()) return {0, Problem::OutOfRange};
    return {value, Problem::None};
}

// Folds bytes first to last, so bytes 01 02 give 0x0102.
std::uint64_t bigEndian(std::string_view raw) {
    std::uint64_t value = 0;
    for (const char c : raw) value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

std::uint64_t littleEndian(std::string_view raw) {
    std::uint64_t value = 0;
    for (auto i = raw.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(raw[i]);
    return value;
}

// Writes the lowest byte into slot[width-1] and moves left; bits beyond `width` bytes are dropped.
void putBigEndian(std::uint64_t value, int width, char* slot) {
    for (int i = width - 1; i >= 0; --i, value >>= 8) slot[i] = static_cast<char>(value & 0xFF);
}

void putLittleEndian(std::uint64_t value, int width, char* slot) {
    for (int i = 0; i < width; ++i, value >>= 8) slot[i] = static_cast<char>(value & 0xFF);
}

bool allZero(std::string_view raw) { return raw.find_first_not_of('\0') == std::string_view::npos; }

// Nothing when the field is null (level 7 keeps all-zero bytes for null).
std::optional<double> binaryValue(const Field& field, Storage storage, std::string_view raw) {
    const bool level7 = storage.binary == BinaryNumbers::Level7;
    switch (kindOf(field)) {
    case Kind::Integer32:
        if (level7) {
            if (allZero(raw)) return std::nullopt;
            return static_cast<std::int32_t>(
                static_cast<std::uint32_t>(bigEndian(raw)) ^ kIntegerSignFlip);
        }
        // Non-level-7 integers are plain little-endian two's complement and have no null: all-zero
        // bytes read as 0.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(littleEndian(raw)));
    case Kind::Double: {
        if (!level7) return std::bit_cast<double>(littleEndian(raw));
        if (allZero(raw)) return std::nullopt;
        const std::uint64_t bits = bigEndian(raw);
        // Undoes putDouble: a set top bit marks a stored non-negative value, so clearing it
        // restores the bits; otherwise every bit was inverted, and inverting again restores the
        // negative value.
        return std::bit_cast<double>(bits & kDoubleSign ? bits & ~kDoubleSign : ~bits);
    }
    case Kind::Currency:
        // Currency is a signed 64-bit little-endian count of ten-thousandths: a stored 12345 reads
        // as 1.2345.
        return static_cast<double>(static_cast<std::int64_t>(littleEndian(raw))) / 10000.0;
    default:
        return std::nullopt;
    }
}

void putInteger32(std::int32_t value, Storage storage, char* slot) {
    const auto bits = static_cast<std::uint32_t>(value);
    if (storage.binary == BinaryNumbers::Level7)
        putBigEndian(bits ^ kIntegerSignFlip, 4, slot);
    else
        putLittleEndian(bits, 4, slot);
}

void putDouble(double value, Storage storage, char* slot) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (storage.binary == BinaryNumbers::Level7)
        putBigEndian(value >= 0 ? bits | kDoubleSign : ~bits, 8, slot);
    else
        putLittleEndian(bits, 8, slot);
}

// Reverse tables from cp1252, built once on first use by running each byte through the forward
// conversion; any page other than 437 gets the 850 table.
const std::array<char, 256>& cp1252To(text::CodePage codePage) {
    static const auto build = [](text::CodePage page) {
        std::array<char, 256> table{};
        table.fill('?');
        // Going from 255 down means that when two code-page bytes convert to the same cp1252
        // character, the lower byte is written last and wins.
        for (int b = 255; b >= 0; --b) {
            const std::string mapped =
                text::cp1252FromCodePage(std::string(1, static_cast<char>(b)), page);
            // A byte converting to '?' has no cp1252 equivalent and is skipped, so characters
            // nothing maps to stay '?' from the fill; the '?' byte itself is kept.
            if (mapped[0] != '?' || b == '?')
                table[static_cast<unsigned char>(mapped[0])] = static_cast<char>(b);
        }
        return table;
    };
    static const auto to437 = build(text::CodePage::Cp437);
    static const auto to850 = build(text::CodePage::Cp850);
    return codePage == text::CodePage::Cp437 ? to437 : to850;
}

std::string toCodePage(std::string_view cp1252, text::CodePage codePage) {
    std::string out(cp1252);
    if (codePage == text::CodePage::Cp1252) return out;
    const auto& table = cp1252To(codePage);
    for (char& c : out) c = table[static_cast<unsigned char>(c)];
    return out;
}

// Left-aligns and pads with blanks to the field width; with `mayCut` a longer value is cut to the
// width, otherwise TooWide is returned before anything is written.
Problem putText(std::string_view value, const Field& field, char* slot, bool mayCut) {
    const auto width = static_cast<std::size_t>(field.width);
    if (value.size() > width && !mayCut) return Problem::TooWide;
    const std::size_t used = std::min(value.size(), width);
    std::memcpy(slot, value.data(), used);
    std::memset(slot + used, ' ', width - used);
    return Problem::None;
}

// Pads on the left, so "42" in a width of 5 becomes three blanks then "42"; a text longer than the
// width is refused before the slot is touched.
Problem putRightAligned(const std::string& digits, const Field& field, char* slot) {
    const auto width = static_cast<std::size_t>(field.width);
    if (digits.size() > width) return Problem::TooWide;
    std::memset(slot, ' ', width - digits.size());
    std::memcpy(slot + width - digits.size(), digits.data(), digits.size());
    return Problem::None;
}

// Stored digits run year, month, day, so "12345678" comes out as "78/56/1234"; blank or all-zero
// text reads as empty and any other text is returned trimmed but unchanged.
std::string dateText(std::string_view raw) {
    const std::string_view text = trimBoth(raw);
    if (text.empty() || text == "00000000") return "";
    if (text.size() != 8 || !allDigits(text)) return std::string(text);
    return std::string(text.substr(6, 2)) + "/" + std::string(text.substr(4, 2)) + "/" +
           std::string(text.substr(0, 4));
}

// Only empty text, stored as blanks, or the exact dd/mm/yyyy shape with digits is accepted;
// "12/34/5678" is stored as "56783412".
Problem putDate(std::string_view value, const Field& field, char* slot) {
    if (value.empty()) return putText("", field, slot, false);
    if (value.size() == 10 && value[2] == '/' && value[5] == '/') {
        const std::string digits = std::string(value.substr(6, 4)) +
                                   std::string(value.substr(3, 2)) +
                                   std::string(value.substr(0, 2));
        if (allDigits(digits)) return putText(digits, field, slot, false);
    }
    return Problem::NotADate;
}

// A blank number blanks the whole field; an invalid one is NotANumber and an infinite one
// OutOfRange, all before the field type is consulted.
Problem putNumber(const NumberText& number, const Field& field, Storage storage, char* slot) {
    if (number.state == NumberText::State::Blank) {
        writeBlank(field, slot);
        return Problem::None;
    }
    if (number.state == NumberText::State::Invalid) return Problem::NotANumber;
    if (!number.finite) return Problem::OutOfRange;
    switch (kindOf(field)) {
    case Kind::Numeric:
        // A plain integer text goes in digit for digit, keeping digits a double could lose; a
        // point, an exponent or a field with decimals sends it through fixedText with the field's
        // decimal count.
        if (field.decimals == 0 && number.canonical.find_first_of(".e") == std::string::npos)
            return putRightAligned(number.canonical, field, slot);
        return putRightAligned(fixedText(number.value, field.decimals), field, slot);
    case Kind::Integer32: {
        // Integer fields take only whole numbers within int32; the slot is written only when there
        // is no problem.
        const auto whole = wholeFromNumber(number);
        if (whole.problem == Problem::None) putInteger32(whole.value, storage, slot);
        return whole.problem;
    }
    case Kind::Double:
        putDouble(number.value, storage, slot);
        return Problem::None;
    default:
        return Problem::WrongType;
    }
}

}  // namespace

// Each kind becomes the cp1252 text the steps see; the binary kinds go through their double value,
// and a level-7 null gives empty text.
std::string readText(const Field& field, Storage storage, std::string_view raw) {
    switch (kindOf(field)) {
    case Kind::Text:
        return text::cp1252FromCodePage(trimTrailing(raw), storage.codePage);
    case Kind::Numeric: {
        const NumberText number = parseNumberText(raw);
        // A numeric field that does not parse is shown as its trimmed bytes converted from the
        // table's code page, so its odd content stays visible.
        if (number.state == NumberText::State::Invalid)
            return text::cp1252FromCodePage(trimBoth(raw), storage.codePage);
        return number.canonical;
    }
    case Kind::Logical: {
        // Only the first byte decides; anything other than the listed letters, such as a blank or
        // '?', reads as empty text.
        const char c = raw.empty() ? ' ' : raw[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return "True";
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return "False";
        return "";
    }
    case Kind::Date:
        return dateText(raw);
    case Kind::Integer32: case Kind::Double: case Kind::Currency: {
        const auto value = binaryValue(field, storage, raw);
        return value ? shortestText(*value) : "";
    }
    case Kind::Nothing:
        return "";
    }
    return "";
}

// Blank, unparsable and infinite numeric text all give nothing, as do kinds that hold no number.
std::optional<double> numericValue(const Field& field, Storage storage, std::string_view raw) {
    switch (kindOf(field)) {
    case Kind::Numeric: {
        const NumberText number = parseNumberText(raw);
        if (number.state != NumberText::State::Valid || !number.finite) return std::nullopt;
        return number.value;
    }
    case Kind::Integer32: case Kind::Double: case Kind::Currency:
        return binaryValue(field, storage, raw);
    default:
        return std::nullopt;
    }
}

// Only type 'C' qualifies, not the other letters that kindOf also treats as text.
std::optional<std::string_view> textInPlace(const Field& field, Storage storage, std::string_view raw) {
    if (field.type == 'C' && storage.codePage == text::CodePage::Cp1252) return trimTrailing(raw);
    return std::nullopt;
}

bool textEquals(const Field& field, Storage storage, std::string_view raw, std::string_view value) {
    if (const auto inPlace = textInPlace(field, storage, raw)) return *inPlace == value;
    return readText(field, storage, raw) == value;
}

namespace {

// Whole numbers as tables mostly hold them: up to nine digits, perhaps after '-', with blanks
// (or NULs) around. They are read here without the general parse, to the value it gives; nothing
// when the text is of another form.
std::optional<std::int32_t> plainWhole(std::string_view raw) {
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    while (!raw.empty() && blank(raw.back())) raw.remove_suffix(1);
    while (!raw.empty() && blank(raw.front())) raw.remove_prefix(1);
    const bool negative = !raw.empty() && raw.front() == '-';
    if (negative) raw.remove_prefix(1);
    // Nine digits reach at most 999999999, inside int32, so the loop cannot overflow; longer text,
    // and a lone '-', are left to the general parse.
    if (raw.empty() || raw.size() > 9) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : raw) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

}  // namespace

// Text and numeric fields try the plain form first, so " -42 " gives -42, and fall back to the
// general parse for forms such as "+5" or "1.0".
Read<std::int32_t> readInteger(const Field& field, Storage storage, std::string_view raw) {
    switch (kindOf(field)) {
    case Kind::Text: case Kind::Numeric:
        if (const auto whole = plainWhole(raw)) return {*whole, Problem::None};
        return wholeFromNumber(parseNumberText(raw));
    case Kind::Integer32: case Kind::Double: case Kind::Currency: {
        const auto value = binaryValue(field, storage, raw);
        // A null binary value reads as 0 with no problem; a double with a fraction gives NotWhole.
        return value ? wholeFromDouble(*value) : Read<std::int32_t>{};
    }
    default:
        return {0, Problem::WrongType};
    }
}

Read<double> readNumber(const Field& field, Storage storage, std::string_view raw) {
    switch (kindOf(field)) {
    case Kind::Text: case Kind::Numeric: {
        const NumberText number = parseNumberText(raw);
        if (number.state == NumberText::State::Invalid) return {0, Problem::NotANumber};
        if (!number.finite) return {0, Problem::OutOfRange};
        return {number.value, Problem::None};
    }
    case Kind::Integer32: case Kind::Double: case Kind::Currency:
        return {binaryValue(field, storage, raw).value_or(0.0), Problem::None};
    default:
        return {0, Problem::WrongType};
    }
}

Read<bool> readLogical(const Field& field, Storage storage, std::string_view raw) {
    switch (kindOf(field)) {
    case Kind::Logical:
        return {readText(field, storage, raw) == "True", Problem::None};
    case Kind::Text: {
        // Only trailing padding is removed, so text with a leading blank reads false; a first
        // letter T, t, Y or y gives true and anything else false.
        const std::string_view text = trimTrailing(raw);
        const char c = text.empty() ? ' ' : text[0];
        return {c == 'T' || c == 't' || c == 'Y' || c == 'y', Problem::None};
    }
    default:
        return {false, Problem::WrongType};
    }
}

Problem writeText(const Field& field, Storage storage, std::string_view value, char* slot) {
    switch (kindOf(field)) {
    case Kind::Text:
        // Text is converted into the table's code page and cut to the field width without a
        // problem.
        return putText(toCodePage(value, storage.codePage), field, slot, true);
    // Currency is not listed, so text written to a currency field is WrongType.
    case Kind::Numeric: case Kind::Integer32: case Kind::Double:
        return putNumber(parseNumberText(value), field, storage, slot);
    case Kind::Logical: {
        const char c = value.empty() ? ' ' : value[0];
        // Only the first byte of the slot is set; an empty value stores a blank, and letters other
        // than T, t, Y, y, F, f, N and n are refused.
        if (c == ' ') *slot = ' ';
        else if (c == 'T' || c == 't' || c == 'Y' || c == 'y') *slot = 'T';
        else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') *slot = 'F';
        else return Problem::NotLogical;
        return Problem::None;
    }
    case Kind::Date:
        return putDate(value, field, slot);
    default:
        return Problem::WrongType;
    }
}

Problem writeInteger(const Field& field, Storage storage, std::int32_t value, char* slot) {
    switch (kindOf(field)) {
    case Kind::Text:
        return putText(std::to_string(value), field, slot, false);
    case Kind::Numeric:
        return putRightAligned(field.decimals == 0 ? std::to_string(value)
                                                   : fixedText(value, field.decimals),
                               field, slot);
    case Kind::Integer32:
        putInteger32(value, storage, slot);
        return Problem::None;
    case Kind::Double:
        putDouble(value, storage, slot);
        return Problem::None;
    default:
        return Problem::WrongType;
    }
}

Problem writeFloat(const Field& field, Storage storage, double value, char* slot) {
    // Non-finite values are refused as NotANumber for every field type, before the type is looked
    // at.
    if (!std::isfinite(value)) return Problem::NotANumber;
    switch (kindOf(field)) {
    case Kind::Text:
        return putText(shortestText(value), field, slot, false);
    case Kind::Numeric:
        return putRightAligned(fixedText(value, field.decimals), field, slot);
    case Kind::Integer32: {
        const auto whole = wholeFromDouble(value);
        if (whole.problem == Problem::None) putInteger32(whole.value, storage, slot);
        return whole.problem;
    }
    case Kind::Double:
        putDouble(value, storage, slot);
        return Problem::None;
    default:
        return Problem::WrongType;
    }
}

// The storage goes unused: a logical is one letter whatever the table's number format.
Problem writeLogical(const Field& field, Storage, bool value, char* slot) {
    switch (kindOf(field)) {
    case Kind::Logical:
        *slot = value ? 'T' : 'F';
        return Problem::None;
    case Kind::Text:
        return putText(value ? "T" : "F", field, slot, false);
    default:
        return Problem::WrongType;
    }
}

// Binary kinds are filled with NULs, which level 7 reads as null; other Nothing-kind fields get
// NULs unless their width is 10, in which case they get blanks like text fields.
void writeBlank(const Field& field, char* slot) {
    const Kind kind = kindOf(field);
    const bool binary = kind == Kind::Integer32 || kind == Kind::Double ||
                        kind == Kind::Currency || (kind == Kind::Nothing && field.width != 10);
    std::memset(slot, binary ? '\0' : ' ', static_cast<std::size_t>(field.width));
}

std::string problemText(Problem problem) {
    switch (problem) {
    case Problem::None: return "";
    case Problem::NotANumber: return "no es un número";
    case Problem::NotWhole: return "no es un número entero";
    case Problem::OutOfRange: return "queda fuera del intervalo admitido";
    case Problem::NotLogical: return "no es un valor lógico";
    case Problem::NotADate: return "no es una fecha dd/mm/aaaa";
    case Problem::TooWide: return "no cabe en el ancho del campo";
    case Problem::WrongType: return "no corresponde al tipo del campo";
    }
    return "";
}

}  // namespace dbf
